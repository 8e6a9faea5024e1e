// The export matrix's objects and styles, the style list, the queries, the pages and the
// font character sets.
#include "report/export/frxExportMatrix.h"

#include <cstring>
#include <functional>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Lists.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"

// Stores what the table-like exports read back from the matrix: objects with their text, one
// shared copy of each distinct style, and the page records. An object keeps its text packed in one
// string until a caller asks for the list, and from then on the list alone holds the lines. Styles
// are looked up by a hash of their fields and listed only when no equal one is found, so objects
// refer to them by index. AddPage runs after the objects of a page, because it turns the height
// reached so far into the offset of the next page. The queries go from a cell to an object index
// and from the object to its style index.
FENWIC_IMPLEMENT_CLASS(TfrxIEMStyle, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxIEMObject, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxIEMatrix, TObject)

// ---------------------------------------------------------------------------------------
// TfrxIEMStyle

TfrxIEMStyle::TfrxIEMStyle() : Font(std::make_unique<TFont>()), FDisplayFormat(std::make_unique<TfrxFormat>()) {
  // The kind and both strings take part in StyleHash and SameStyle, so every new style starts from
  // the same values here; otherwise styles equal in all else would be listed apart.
  FDisplayFormat->SetDecimalSeparator(String());
  FDisplayFormat->SetFormatStr(String());
  FDisplayFormat->SetKind(fkText);
}

TfrxIEMStyle::~TfrxIEMStyle() = default;

// Nil or the style itself changes nothing. A new field has to be added here as well as in
// StyleHash and SameStyle, since the registering methods build their styles with this copy.
void TfrxIEMStyle::Assign(const TfrxIEMStyle* Style) {
  if (!Style || Style == this) return;
  Font->Assign(Style->Font.get());
  LineSpacing = Style->LineSpacing;
  VAlign = Style->VAlign;
  HAlign = Style->HAlign;
  FrameTyp = Style->FrameTyp;
  FrameWidth = Style->FrameWidth;
  FrameColor = Style->FrameColor;
  FrameStyle = Style->FrameStyle;
  Color = Style->Color;
  Rotation = Style->Rotation;
  BrushStyle = Style->BrushStyle;
  ParagraphGap = Style->ParagraphGap;
  GapX = Style->GapX;
  GapY = Style->GapY;
  CharSpacing = Style->CharSpacing;
  WordBreak = Style->WordBreak;
  Charset = Style->Charset;
  FDisplayFormat->Assign(Style->FDisplayFormat.get());
  WordWrap = Style->WordWrap;
}

void TfrxIEMStyle::SetDisplayFormat(const TfrxFormat* Value) { FDisplayFormat->Assign(Value); }

// ---------------------------------------------------------------------------------------
// TfrxIEMObject

TfrxIEMObject::TfrxIEMObject() = default;
TfrxIEMObject::~TfrxIEMObject() = default;

// Unpacks the lines on the first call, which is why a const method changes the mutable members.
// The line "ab" is stored as the four characters 2, 0, a, b: two for the length, low half first,
// then the text.
TfrxWideStrings* TfrxIEMObject::Memo() const {
  if (!FMemo) {
    FMemo = std::make_unique<TfrxWideStrings>();
    const String& p = FPackedMemo;
    size_t i = 0;
    while (i + 2 <= p.size()) {
      const size_t n = size_t(p[i]) | (size_t(p[i + 1]) << 16);
      i += 2;
      // A length that reaches past the end of the string stops the loop, so substr never gets a
      // broken record.
      if (n > p.size() - i) break;
      FMemo->Add(p.substr(i, n));
      i += n;
    }
    // Swapping with an empty string gives the memory back. From here FMemo is the only holder of
    // the lines, and views from PeekMemoLines point to freed text.
    String().swap(FPackedMemo);
  }
  return FMemo.get();
}

void TfrxIEMObject::SetMemo(const TStrings* Value) {
  // Copying the object's own list onto itself is skipped. The test for nil matters: with no list
  // made, nil equals FMemo.get(), yet the call still has to clear the packed text.
  if (Value == FMemo.get() && Value) return;
  const Integer count = Value ? Value->Count() : 0;
  // Packing is possible only while no list exists and no line has an attached object, since the
  // packed form has no place for one.
  bool plain = !FMemo;
  for (Integer i = 0; i < count && plain; ++i) plain = Value->Objects(i) == nullptr;
  if (!plain) {
    // Lines that carry objects, or a list already handed out, are copied into the list.
    if (Value)
      Memo()->Assign(Value);
    else
      Memo()->Clear();
    return;
  }
  FPackedMemo.clear();
  for (Integer i = 0; i < count; ++i) {
    const String line = Value->Strings(i);
    const size_t n = line.size();
    // The length is split into 16-bit halves so that lines above 65535 characters fit: 70000 is
    // stored as 4464 and 1, and read back as 4464 + 1 * 65536.
    FPackedMemo += Char(n & 0xFFFF);
    FPackedMemo += Char((n >> 16) & 0xFFFF);
    FPackedMemo += line;
  }
}

// Walks the packed records as Memo does, but copies nothing. The views stay valid only as long as
// the packed string does, so a call of Memo() on this object ends them too.
bool TfrxIEMObject::PeekMemoLines(std::vector<StringView>& Lines) const {
  Lines.clear();
  if (FMemo) return false;
  const String& p = FPackedMemo;
  size_t i = 0;
  while (i + 2 <= p.size()) {
    const size_t n = size_t(p[i]) | (size_t(p[i + 1]) << 16);
    i += 2;
    if (n > p.size() - i) break;
    Lines.emplace_back(p.data() + i, n);
    i += n;
  }
  return true;
}

// A single empty line counts as a line: it is packed as two zero characters, so the string is not
// empty.
bool TfrxIEMObject::HasMemoLines() const { return FMemo ? FMemo->Count() > 0 : !FPackedMemo.empty(); }

// With a list made, the lines are copied and the list is emptied but kept, so a pointer handed out
// by Memo() still works. Without one, the packed string is moved and no line is copied.
void TfrxIEMObject::MoveMemoTo(TfrxIEMObject* To) {
  if (!To || To == this) return;
  if (FMemo) {
    To->SetMemo(FMemo.get());
    FMemo->Clear();
    return;
  }
  if (To->FMemo) {
    // Memo() prefers an existing list, so a list left in To would hide the text moved in below. A
    // pointer taken earlier from To->Memo() is invalid after this.
    To->FMemo.reset();
  }
  To->FPackedMemo = std::move(FPackedMemo);
  // A moved-from string has no guaranteed content; the swap makes sure this object really has no
  // lines left.
  String().swap(FPackedMemo);
}

void TfrxIEMObject::SetImage(TBitmap* V) {
  // Resetting to the picture already held would free it and leave the object pointing to freed
  // memory.
  if (V != FImage.get()) FImage.reset(V);
}

// Makes an empty metafile on first use, so merely calling this turns HasMetafile() true. A caller
// that only wants to know should ask HasMetafile().
TMetafile* TfrxIEMObject::Metafile() const {
  if (!FMetafile) FMetafile = std::make_unique<TMetafile>();
  return FMetafile.get();
}

// ---------------------------------------------------------------------------------------
// Styles

namespace {

// Zero and minus zero hash alike, as they compare equal.
size_t HashFloat(long double v) {
  if (v == 0) return 0;
  // Values that differ only beyond double precision get the same hash; SameStyle then tells them
  // apart at full precision.
  double d = static_cast<double>(v);
  return std::hash<double>()(d);
}

// The result depends on the order of the calls, so the same two values swapped between GapX and
// GapY normally give different hashes.
void Mix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// The hash of exactly the fields that SameStyle compares.
size_t StyleHash(const TfrxIEMStyle& s) {
  // A field hashed here but not compared in SameStyle would send equal styles to different hashes
  // and list them twice. A field compared but not hashed would only cause more collisions.
  size_t h = 0;
  Mix(h, std::hash<Integer>()(s.Font->Size()));
  Mix(h, s.HAlign);
  Mix(h, s.VAlign);
  Mix(h, std::hash<Integer>()(s.Font->Color()));
  Mix(h, std::hash<String>()(s.Font->Name()));
  Mix(h, size_t(s.Font->Style().Bits()));
  Mix(h, size_t(s.FrameTyp.Bits()));
  Mix(h, HashFloat(s.FrameWidth));
  Mix(h, std::hash<Integer>()(s.FrameColor));
  Mix(h, s.FrameStyle);
  Mix(h, std::hash<Integer>()(s.Color));
  Mix(h, s.DisplayFormat()->Kind());
  Mix(h, std::hash<String>()(s.DisplayFormat()->DecimalSeparator()));
  Mix(h, std::hash<String>()(s.DisplayFormat()->FormatStr()));
  Mix(h, HashFloat(s.LineSpacing));
  Mix(h, HashFloat(s.GapX));
  Mix(h, HashFloat(s.GapY));
  Mix(h, HashFloat(s.ParagraphGap));
  Mix(h, HashFloat(s.CharSpacing));
  Mix(h, std::hash<Integer>()(s.Charset));
  Mix(h, s.WordBreak);
  Mix(h, std::hash<Integer>()(s.Rotation));
  Mix(h, s.WordWrap);
  Mix(h, s.BrushStyle);
  return h;
}

// Styles are one when they agree in these fields; the font's character set and the display
// format's thousand separator do not count.
bool SameStyle(const TfrxIEMStyle& a, const TfrxIEMStyle& b) {
  // Sizes and gaps are compared exactly, without tolerance: frame widths of 1 and 1.001 make two
  // styles.
  return a.Font->Size() == b.Font->Size() && a.HAlign == b.HAlign && a.VAlign == b.VAlign &&
         a.Font->Color() == b.Font->Color() && a.Font->Name() == b.Font->Name() &&
         a.Font->Style() == b.Font->Style() && a.FrameTyp == b.FrameTyp && a.FrameWidth == b.FrameWidth &&
         a.FrameColor == b.FrameColor && a.FrameStyle == b.FrameStyle && a.Color == b.Color &&
         a.DisplayFormat()->Kind() == b.DisplayFormat()->Kind() &&
         a.DisplayFormat()->DecimalSeparator() == b.DisplayFormat()->DecimalSeparator() &&
         a.DisplayFormat()->FormatStr() == b.DisplayFormat()->FormatStr() && a.LineSpacing == b.LineSpacing &&
         a.GapX == b.GapX && a.GapY == b.GapY && a.ParagraphGap == b.ParagraphGap &&
         a.CharSpacing == b.CharSpacing && a.Charset == b.Charset && a.WordBreak == b.WordBreak &&
         a.Rotation == b.Rotation && a.WordWrap == b.WordWrap && a.BrushStyle == b.BrushStyle;
}

}  // namespace

Integer TfrxIEMatrix::FindStyle(const TfrxIEMStyle& Style, size_t Hash) const {
  // The first listed style that equals it: equal styles are never listed twice, but a
  // caller may have changed a listed one, so the lowest matching index wins.
  Integer found = -1;
  auto range = FStyleIndex.equal_range(Hash);
  for (auto it = range.first; it != range.second; ++it) {
    const Integer i = it->second;
    // The index keeps the hash a style had when it was listed, so the contents are compared again
    // here. Entries under one hash come in no promised index order; with matches at 5 and 2 the
    // loop has to go on to reach 2.
    if (i < static_cast<Integer>(FIEMStyleList.size()) && (found < 0 || i < found) &&
        SameStyle(*FIEMStyleList[size_t(i)], Style))
      found = i;
  }
  return found;
}

// Style must not be nil and must not be listed already, as the matrix would then own it twice.
// When an equal style is found, the one passed in is freed on return, so the caller goes on with
// the index only.
Integer TfrxIEMatrix::FindOrAddStyle(TfrxIEMStyle* Style) {
  std::unique_ptr<TfrxIEMStyle> owned(Style);
  const size_t h = StyleHash(*Style);
  const Integer found = FindStyle(*Style, h);
  if (found >= 0) return found;
  const Integer index = static_cast<Integer>(FIEMStyleList.size());
  FIEMStyleList.push_back(std::move(owned));
  FStyleIndex.emplace(h, index);
  return index;
}

// Leaves Style with the caller and allocates only when nothing equal is listed, which suits one
// style reused for many objects.
Integer TfrxIEMatrix::FindOrAddStyleCopy(const TfrxIEMStyle& Style) {
  const size_t h = StyleHash(Style);
  const Integer found = FindStyle(Style, h);
  if (found >= 0) return found;
  auto copy = std::make_unique<TfrxIEMStyle>();
  copy->Assign(&Style);
  const Integer index = static_cast<Integer>(FIEMStyleList.size());
  FIEMStyleList.push_back(std::move(copy));
  // The hash of the original serves for the copy because Assign copies every field that StyleHash
  // reads.
  FStyleIndex.emplace(h, index);
  return index;
}

// Works on a copy because the listed style may be shared by other objects, whose frames would
// change with it. If Sides are those Style already has, the lookup finds the equal listed style
// and adds nothing.
Integer TfrxIEMatrix::StyleWithSides(const TfrxIEMStyle* Style, TfrxFrameTypes Sides) {
  auto* s = new TfrxIEMStyle();
  s->Assign(Style);
  s->FrameTyp = Sides;
  return FindOrAddStyle(s);
}

Integer TfrxIEMatrix::StyleWithColor(const TfrxIEMStyle* Style, TColor Color) {
  auto* s = new TfrxIEMStyle();
  s->Assign(Style);
  s->Color = Color;
  return FindOrAddStyle(s);
}

namespace {

// The font character set whose code page is the system ANSI code page (1251 gives
// RUSSIAN_CHARSET, 1252 ANSI_CHARSET ...); ANSI_CHARSET when none has it.
Integer CharsetOfSystemCodePage() {
  static constexpr TFontCharset kCharsets[] = {
      ANSI_CHARSET,   EASTEUROPE_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET,   TURKISH_CHARSET,
      HEBREW_CHARSET, ARABIC_CHARSET,     BALTIC_CHARSET,  VIETNAMESE_CHARSET, THAI_CHARSET,
      SHIFTJIS_CHARSET, HANGEUL_CHARSET,  GB2312_CHARSET,  CHINESEBIG5_CHARSET, JOHAB_CHARSET,
      MAC_CHARSET};
  const Word acp = GetACP();
  // The order of the table decides when several character sets share a code page: the first one
  // wins.
  for (TFontCharset c : kCharsets)
    if (CharsetToCodePage(c) == acp) return c;
  return ANSI_CHARSET;
}

}  // namespace

// Nil gives 0. The value does not depend on the face, so the cache by name only saves repeating
// the search through the character sets.
Integer TfrxIEMatrix::GetFontCharset(TFont* Font) {
  if (!Font) return 0;
  auto it = FFontList.find(Font->Name());
  if (it != FFontList.end()) return it->second;
  // The faces this system uses are Unicode fonts: the character set a face reports for
  // text is that of the system's ANSI code page.
  const Integer result = CharsetOfSystemCodePage();
  FFontList.emplace(Font->Name(), result);
  return result;
}

// ---------------------------------------------------------------------------------------
// Life cycle and pages

TfrxIEMatrix::TfrxIEMatrix(bool UseFileCache, const String& TempDir) {}

TfrxIEMatrix::~TfrxIEMatrix() { Clear(); }

// Pointers handed out for objects, styles and pages are invalid after this. The style list and its
// hash index have to be emptied together, because the index holds positions in that list.
void TfrxIEMatrix::Clear() {
  FIEMObjectList.clear();
  FIEMStyleList.clear();
  FStyleIndex.clear();
  FXPos.clear();
  FYPos.clear();
  FPages.clear();
  FFontList.clear();
  FMatrix.clear();
  // clear() alone keeps the capacity, and the grid can be the largest block the matrix holds.
  FMatrix.shrink_to_fit();
  FDeltaY = 0;
}

void TfrxIEMatrix::AddPage(TPrinterOrientation Orientation, Extended Width, Extended Height, Extended LeftMargin,
                           Extended TopMargin, Extended RightMargin, Extended BottomMargin, bool MirrorMargins,
                           Integer Index) {
  // The height reached so far becomes both the end of this page and the offset of the next. With
  // FMaxHeight at 1000, the page break and FDeltaY are both 1000, so calling this before the
  // page's objects are taken would record the break too high up.
  FDeltaY = FMaxHeight;
  auto page = std::make_unique<TfrxIEMPage>();
  page->Value = FMaxHeight;
  page->Orientation = Orientation;
  page->Width = Width;
  page->Height = Height;
  page->TopMargin = TopMargin;
  page->BottomMargin = BottomMargin;
  // Margins of 40 left and 20 right are stored as 20 and 40 for Index 1, and unchanged for Index 0
  // or 2.
  if (MirrorMargins && (Index % 2) != 0) {
    page->LeftMargin = RightMargin;
    page->RightMargin = LeftMargin;
    page->MirrorMargin = true;
  } else {
    page->LeftMargin = LeftMargin;
    page->RightMargin = RightMargin;
    page->MirrorMargin = false;
  }
  FPages.push_back(std::move(page));
}

// ---------------------------------------------------------------------------------------
// Queries

Integer TfrxIEMatrix::GetCell(Integer x, Integer y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return -1;
  // The grid is stored row by row: with a width of 10, cell (2, 3) is entry 32. The product is
  // formed in size_t because a large grid could overflow Integer.
  const size_t i = size_t(x) + size_t(y) * size_t(FWidth);
  // Clear empties the cells but leaves the width and height, so a position inside the old extents
  // still needs this check.
  return i < FMatrix.size() ? FMatrix[i] : -1;
}

// An empty cell holds -1, which the range check turns into nil, so callers need not test GetCell
// first.
TfrxIEMObject* TfrxIEMatrix::GetObject(Integer x, Integer y) const {
  const Integer id = GetCell(x, y);
  if (id < 0 || id >= GetObjectsCount()) return nullptr;
  return FIEMObjectList[size_t(id)].Obj.get();
}

TfrxIEMStyle* TfrxIEMatrix::GetStyle(Integer x, Integer y) const {
  TfrxIEMObject* obj = GetObject(x, y);
  if (!obj) return nullptr;
  const Integer i = obj->StyleIndex();
  // Objects without a style of their own (dialog controls) have none here either.
  if (i < 0 || i >= GetStylesCount()) return nullptr;
  return FIEMStyleList[size_t(i)].get();
}

Extended TfrxIEMatrix::GetCellXPos(Integer x) const {
  if (x < 0 || x >= static_cast<Integer>(FXPos.size())) ListIndexError(x);
  return FXPos[size_t(x)].Value;
}

Extended TfrxIEMatrix::GetCellYPos(Integer y) const {
  if (y < 0 || y >= static_cast<Integer>(FYPos.size())) ListIndexError(y);
  return FYPos[size_t(y)].Value;
}

TfrxIEMObject* TfrxIEMatrix::GetObjectById(Integer ObjIndex) const {
  if (ObjIndex < 0) ListIndexError(ObjIndex);
  if (ObjIndex >= GetObjectsCount()) return nullptr;
  return FIEMObjectList[size_t(ObjIndex)].Obj.get();
}

// The position is in cells: first column and row, then the number of columns and rows covered.
// Unlike GetObjectById, an index past the count raises too, since there is no value to return for
// it.
void TfrxIEMatrix::GetObjectPos(Integer ObjIndex, Integer& x, Integer& y, Integer& dx, Integer& dy) const {
  if (ObjIndex < 0 || ObjIndex >= GetObjectsCount()) ListIndexError(ObjIndex);
  const TfrxIEMObjectList& e = FIEMObjectList[size_t(ObjIndex)];
  x = e.x;
  y = e.y;
  dx = e.dx;
  dy = e.dy;
}

// Uses the object's own place in report units, not its cells, so it does not depend on the grid.
// Nil gives an empty rectangle.
TfrxRect TfrxIEMatrix::GetObjectBounds(const TfrxIEMObject* Obj) const {
  if (!Obj) return TfrxRect{};
  return MakeFloatRect(Obj->Left(), Obj->Top(), Obj->Left() + Obj->Width(), Obj->Top() + Obj->Height());
}

TfrxIEMStyle* TfrxIEMatrix::GetStyleById(Integer StyleIndex) const {
  if (StyleIndex < 0 || StyleIndex >= GetStylesCount()) ListIndexError(StyleIndex);
  return FIEMStyleList[size_t(StyleIndex)].get();
}

namespace {
// A page query: nil at or past the count; a negative index raises unless NegativeIsNil.
TfrxIEMPage* PageAt(const std::vector<std::unique_ptr<TfrxIEMPage>>& Pages, Integer Index, bool NegativeIsNil) {
  if (Index < 0) {
    if (NegativeIsNil) return nullptr;
    ListIndexError(Index);
  }
  if (Index >= static_cast<Integer>(Pages.size())) return nullptr;
  return Pages[size_t(Index)].get();
}
}  // namespace

Extended TfrxIEMatrix::GetPageBreak(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->Value : 0;
}
Extended TfrxIEMatrix::GetPageWidth(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->Width : 0;
}
Extended TfrxIEMatrix::GetPageHeight(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->Height : 0;
}
// A negative index gives 0 here, while the other three margins raise for it.
Extended TfrxIEMatrix::GetPageLMargin(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, true);
  return p ? p->LeftMargin : 0;
}
Extended TfrxIEMatrix::GetPageTMargin(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->TopMargin : 0;
}
Extended TfrxIEMatrix::GetPageRMargin(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->RightMargin : 0;
}
Extended TfrxIEMatrix::GetPageBMargin(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->BottomMargin : 0;
}
TPrinterOrientation TfrxIEMatrix::GetPageOrientation(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, false);
  return p ? p->Orientation : poPortrait;
}
bool TfrxIEMatrix::GetPageMirrorMargin(Integer Page) const {
  TfrxIEMPage* p = PageAt(FPages, Page, true);
  return p ? p->MirrorMargin : false;
}
// The page stays owned by the matrix and is valid until Clear.
TfrxIEMPage* TfrxIEMatrix::GetIEPages(Integer Index) const { return PageAt(FPages, Index, true); }

// ---------------------------------------------------------------------------------------
// Progress of Prepare

void TfrxIEMatrix::ProgressStart() {
  // The setting is read only here. The other two steps go by whether the window exists, so
  // changing ShowProgress during a run neither breaks a tick nor leaves the window open.
  if (!FShowProgress) return;
  FProgress = std::make_unique<TfrxProgress>(nullptr);
  FProgress->Execute(11, GetResourceTable()->Get(u"ProgressWait"), false, true);
}

void TfrxIEMatrix::ProgressTick() {
  if (FProgress) FProgress->Tick();
}

// Frees the window; harmless when none was opened.
void TfrxIEMatrix::ProgressStop() { FProgress.reset(); }
