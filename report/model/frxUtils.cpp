/*
 * Provides independent helpers for the report code: number and page-range parsing, temporary
 * files, hexadecimal text, component names, bracketed expressions, message boxes and picture
 * drawing. Most keep no state and work on their arguments alone. The exception is
 * frxFindGlobalModule, a lookup function that has to be installed before LocateComponentByPath can
 * resolve names with dots. Routines that fill a string list clear it first, and the drawing
 * routines put a changed stretch mode back when they end.
 */
#include "report/model/frxUtils.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/classes/Classes.h"
#include "platform/rtl/Checksum.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/classes/DialogService.h"
#include "report/model/frxRes.h"

namespace {
// Walks from the object's class up through its parents and compares names, so descendants match
// too and this code needs no declaration of the classes it asks for. A null object matches
// nothing.
bool IsClassNamed(const TObject* obj, StringView name) {
  if (!obj) return false;
  for (TClass c = obj->ClassType(); c; c = c->Parent)
    if (name == c->Name) return true;
  return false;
}
bool IsReport(const TObject* obj) { return IsClassNamed(obj, u"TfrxReport"); }
// The owners that qualify a component's name: forms, data modules and frames (classes of the
// user interface, known here by name).
bool IsFormOrDataModule(const TObject* obj) {
  return IsClassNamed(obj, u"TCustomForm") || IsClassNamed(obj, u"TDataModule");
}
bool IsFrame(const TObject* obj) { return IsClassNamed(obj, u"TFrame"); }
}  // namespace

// --- geometry -------------------------------------------------------------------------------

TfrxRect MakeFloatRect(Extended Left, Extended Top, Extended Right, Extended Bottom) {
  return TfrxRect{Left, Top, Right, Bottom};
}

TfrxPoint MakeFloatPoint(Extended X, Extended Y) { return TfrxPoint{X, Y}; }

bool TfrxRectArea::InterceptsX(const TfrxRectArea* a) const { return a->X < X1 - 1e-4L && a->X1 > X + 1e-4L; }

bool TfrxRectArea::InterceptsY(const TfrxRectArea* a) const { return a->Y < Y1 - 1e-4L && a->Y1 > Y + 1e-4L; }

TfrxRectArea* TfrxRectArea::InterceptX(const TfrxRectArea* a) const {
  if (!InterceptsX(a)) return nullptr;
  // The overlap runs from the larger left edge to the smaller right edge: 0..10 and 5..20 give
  // 5..10. The vertical extent is set to 0 and carries no meaning.
  return new TfrxRectArea(Max(X, a->X), 0, Min(X1, a->X1), 0);
}

TfrxRectArea* TfrxRectArea::InterceptY(const TfrxRectArea* a) const {
  if (!InterceptsY(a)) return nullptr;
  return new TfrxRectArea(0, Max(Y, a->Y), 0, Min(Y1, a->Y1));
}

// --- numbers --------------------------------------------------------------------------------

Extended TextToNumber(const String& Text) {
  String s;
  s.reserve(Text.size());
  // Both marks become the separator StrToFloat expects in the current locale. "1 234,5" is read as
  // 1234.5, but "1.234,5" ends up with two separators and is refused.
  const Char sep = FormatSettings.DecimalSeparator;
  for (Char c : Text) {
    if (c == u' ') continue;
    s.push_back(c == u'.' || c == u',' ? sep : c);
  }
  return StrToFloat(s);
}

bool IsNumberText(const String& Text) {
  // Tries the real conversion, so the answer always agrees with TextToNumber. Exceptions other
  // than EConvertError pass through.
  try {
    TextToNumber(Text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

String NumberToText(Extended Value) {
  // Infinity equals its own truncation and would pass as a whole number without the isfinite test.
  // 3 gives "3", and 2.5 gives "2.50" with the locale's separator.
  if (std::isfinite(Value) && Value == std::trunc(Value)) return FloatToStr(Value);
  return Format(u"%2.2f", {Value});
}

String FormatFixedPoint(Integer Digits, Char DecimalSeparator, Extended Value) {
  // Starts from the invariant settings, so the user's locale has no influence. With 2 digits and a
  // comma, 1234.5 becomes "1234,50".
  TFormatSettings fs = InvariantFormatSettings();
  fs.DecimalSeparator = DecimalSeparator;
  return FloatToStrF(Value, ffFixed, 18, Digits, fs);
}

// --- page ranges ----------------------------------------------------------------------------

void ExpandPageRanges(const String& Text, TStrings* List, Integer Total) {
  List->Clear();
  String s;
  for (Char c : Text)
    if (c != u' ') s.push_back(c);
  // Blank text leaves the cleared list empty, which stands for all pages.
  if (s.empty()) return;
  // An open range gets its end here: "8-" with a Total of 12 is read as "8-12".
  if (s.back() == u'-') s += IntToStr(Total);
  // Numbers are handed over when a comma is met, so the added comma makes the loop handle the last
  // part as well.
  s.push_back(u',');
  String number;
  Integer rangeStart = 0;
  bool range = false;
  List->BeginUpdate();
  try {
    for (Char c : s) {
      if (c == u'-') {
        // The digits before the hyphen are the start of the range. With none, as in "-5", StrToInt
        // raises EConvertError.
        rangeStart = StrToInt(number);
        number.clear();
        range = true;
      } else if (c == u',') {
        Integer last = StrToInt(number);
        number.clear();
        if (range) {
          // Pages behind the last one do not exist; stopping there keeps a range such as
          // "1-999999999" from filling memory. A range wholly behind the last page keeps its
          // first number, so that the list is not empty (an empty list means all pages).
          const Integer stop = Min(last, Max(Total, rangeStart));
          // With a Total of 10, "8-30" stops at 10 and gives 8, 9 and 10. "20-30" has the limit
          // Max(10, 20) = 20 and gives the single entry 20.
          for (Integer i = rangeStart; i <= stop; ++i) List->Add(IntToStr(i));
        } else {
          List->Add(IntToStr(last));
        }
        range = false;
      } else {
        number.push_back(c);
      }
    }
  } catch (...) {
    // Closes the update before the error goes on. Numbers added before the faulty part stay in the
    // list.
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
}

// --- files ----------------------------------------------------------------------------------

String QueryTempFolder() {
  // The full path, however long: a shortened path would name another folder.
  return GetTempPath();
}

String CreateTempFileName() { return CreateTempFileInFolder(String()); }

String CreateTempFileInFolder(const String& Folder) {
  // A given folder is brought to the platform's path form and gets its trailing delimiter; the
  // temporary folder already has one.
  String dir = Folder.empty() ? QueryTempFolder() : IncludeTrailingPathDelimiter(ToUnixPath(Folder));
  // Tested first so that the message can name the folder.
  if (!DirectoryExists(dir))
    throw EInOutError(u"Cannot create a temporary file in \"" + dir + u"\": the folder does not exist");
  return GetTempFileName(dir, u"fr");
}

void frxSaveThroughTempFile(const String& FileName, const std::function<void(TStream*)>& Write,
                            TWholeFileMode Mode) {
  WriteWholeFile(FileName, Write, Mode);
}

String QueryExeFileName() { return ParamStr(0); }

String QueryExeFolder() { return ExtractFilePath(QueryExeFileName()); }

String ToBackslashPath(const String& Text) {
  String s = Text;
  for (Char& c : s)
    if (c == u'/') c = u'\\';
  return s;
}

// --- streams and texts ----------------------------------------------------------------------

Cardinal ComputeStreamChecksum(TStream* Stream) { return CRC32Stream(Stream); }

String EncodeStreamHex(TStream* Stream) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  // Rewinds, so the text covers the whole stream wherever the caller had left it.
  Stream->SetPosition(0);
  std::string bytes = Stream->ReadAllBytes();
  String out(bytes.size() * 2, u'0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The unsigned value keeps both table indexes within 0 to 15. The byte 0xAF gives 10 and 15,
    // written as "AF".
    auto b = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = kDigits[b >> 4];
    out[2 * i + 1] = kDigits[b & 15];
  }
  return out;
}

void DecodeStreamHex(const String& Text, TStream* Stream) {
  auto hex = [](Char c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  // The bytes start as zeros, and an odd last digit is ignored. "0AFFxx01" makes four bytes: 0A
  // and FF are converted, the loop stops at "xx", and the last two stay 0.
  std::string bytes(Text.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = hex(Text[2 * i]), lo = hex(Text[2 * i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes[i] = static_cast<char>(hi * 16 + lo);
  }
  Stream->SetPosition(0);
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void SplitToStrings(const String& Text, TStrings* List, Char Separator) {
  List->Clear();
  size_t start = 0;
  const size_t n = Text.size();
  while (start < n) {
    size_t p = Text.find(Separator, start);
    // Without a further separator the part runs to the end of the text. "a;;b;" gives "a", "" and
    // "b": after the last separator start equals n, and the loop ends without adding an empty
    // part.
    if (p == String::npos) p = n;
    List->Add(Text.substr(start, p - start));
    start = p + 1;
  }
}

String ColorToHtmlHex(TColor Color) {
  // System colours are resolved to real ones first. The parts are taken out one by one because a
  // colour value holds red in its lowest byte, whereas HTML text begins with red.
  TColorRef c = ColorToRGB(Color);
  return Format(u"#%.2x%.2x%.2x", {Integer(GetRValue(c)), Integer(GetGValue(c)), Integer(GetBValue(c))});
}

// --- components -----------------------------------------------------------------------------

String QualifiedComponentName(TComponent* Owner, TComponent* Component) {
  if (!Component) return String();
  TComponent* own = Component->Owner();
  // The bare name is enough when the component has no owner, belongs to Owner itself, or belongs
  // to the owner of the report passed as Owner. LocateComponentByPath searches these same two
  // places for a name without dots.
  if (!own || own == Owner || (IsReport(Owner) && own == Owner->Owner())) return Component->Name();
  if (IsFormOrDataModule(own)) return own->Name() + u"." + Component->Name();
  if (IsFrame(own)) {
    // A component on a frame needs both levels, as in "Form1.Frame1.Edit1"; a frame without an
    // owner gives just its own name as prefix.
    if (own->Owner()) return own->Owner()->Name() + u"." + own->Name() + u"." + Component->Name();
    return own->Name() + u"." + Component->Name();
  }
  // Any other kind of owner has no qualified form, and the empty string tells the caller so.
  return String();
}

// Empty until a lookup is installed. It is tested before use, since calling an empty std::function
// throws.
std::function<TComponent*(const String& Name)> frxFindGlobalModule;

TComponent* LocateComponentByPath(TComponent* Owner, const String& Name) {
  try {
    size_t dot = Name.find(u'.');
    if (dot == String::npos) {
      TComponent* found = Owner ? Owner->FindComponent(Name) : nullptr;
      // A report also sees the components of its own owner, but those of the report come first.
      if (!found && IsReport(Owner) && Owner->Owner()) found = Owner->Owner()->FindComponent(Name);
      return found;
    }
    // Names are at most 255 characters; a longer part names nothing.
    auto tooLong = [](const String& part) { return part.size() > 255; };
    // "Form1.Frame1.Edit1" is split at its first dot into "Form1" and "Frame1.Edit1". The rest is
    // split once more below, and further dots would stay in the component name.
    String first = Name.substr(0, dot), rest = Name.substr(dot + 1);
    if (tooLong(first)) return nullptr;
    TComponent* module = frxFindGlobalModule ? frxFindGlobalModule(first) : nullptr;
    if (!module) return nullptr;
    size_t dot2 = rest.find(u'.');
    if (dot2 == String::npos) return tooLong(rest) ? nullptr : module->FindComponent(rest);
    String frameName = rest.substr(0, dot2), componentName = rest.substr(dot2 + 1);
    if (tooLong(frameName) || tooLong(componentName)) return nullptr;
    TComponent* frame = module->FindComponent(frameName);
    return frame ? frame->FindComponent(componentName) : nullptr;
  } catch (const Exception&) {
    throw EClassNotFound(u"Missing " + Name);
  }
}

void FindBracketedExpression(const String& Text, const String& OpenDelim, const String& CloseDelim,
                             String& Result, Integer& End, Integer& Start) {
  // The results for "nothing found" are set first: an empty Result and End equal to Start. A Start
  // outside the text, counted from 1, returns with these.
  Result.clear();
  End = Start;
  const Integer len = static_cast<Integer>(Text.size());
  if (len == 0 || Start > len || Start < 1) return;
  // The first character decides most positions without comparing the whole delimiter.
  auto at = [&](Integer i, const String& d) {
    // An empty delimiter matches nowhere, which also keeps d[0] from being read on an empty
    // string.
    return !d.empty() && Text[static_cast<size_t>(i - 1)] == d[0] &&
           Text.compare(static_cast<size_t>(i - 1), d.size(), d) == 0;
  };
  Integer depth = 0;
  bool dq = false, sq = false;
  Integer i = Start;
  for (;;) {
    Char c = Text[static_cast<size_t>(i - 1)];
    // Each kind of quote counts only outside the other kind. In ["]"] the quoted bracket is
    // skipped and the last one closes the expression.
    if (c == u'"' && !sq) {
      dq = !dq;
    } else if (c == u'\'' && !dq) {
      sq = !sq;
    } else if (!dq && !sq) {
      if (at(i, OpenDelim)) {
        if (depth == 0) Start = i;
        ++depth;
      } else if (at(i, CloseDelim)) {
        --depth;
      }
    }
    // Depth is still 0 after the first character unless an opening delimiter stands at Start, so
    // the search ends at once there. For "[a[1]]" the depth goes 1, 2, 1, 0 and the loop stops at
    // position 6.
    if (depth == 0 || i >= len) break;
    ++i;
  }
  Integer from = Start + static_cast<Integer>(OpenDelim.size());
  // For "[a[1]]" from is 2 and i is 6, which gives the four characters "a[1]". For "[]" both are 2
  // and Result stays empty.
  if (i - from > 0) Result = Text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(i - from));
  // i is at the first character of the closing delimiter, so the rest of its length is added. In
  // "<%x%>" i is 4 and End becomes 5.
  if (i != Start) End = i + static_cast<Integer>(CloseDelim.size()) - 1;
}

// --- messages -------------------------------------------------------------------------------

namespace {
// Shows a message box with the platform's flags through the dialog service.
Integer ShowMessageBox(const String& Text, const String& Caption, Integer Flags) {
  // Waits for the dialog service's answer and returns the button chosen; the error and info boxes
  // drop it.
  return DialogService()->Execute(MessageBoxRequest(Text, Caption, Flags)).Result;
}
}  // namespace

void ShowErrorBox(const String& Text) { ShowMessageBox(Text, GetResourceTable()->Get(u"mbError"), MB_ICONERROR); }

Integer ShowConfirmBox(const String& Text, Integer Buttons) {
  return ShowMessageBox(Text, GetResourceTable()->Get(u"mbConfirm"), MB_ICONQUESTION | Buttons);
}

void ShowInfoBox(const String& Text) { ShowMessageBox(Text, GetResourceTable()->Get(u"mbInfo"), MB_ICONINFORMATION); }

void ReportErrorBySilentMode(TfrxSilentMode Mode, const String& Message) {
  switch (Mode) {
    case simMessageBoxes: ShowErrorBox(Message); break;
    case simSilent: break;
    // Raises a new exception holding the text alone; the class of the first error is not kept.
    case simReThrow: throw Exception(Message);
  }
}

// --- pictures -------------------------------------------------------------------------------

void DrawBitmapMasked(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  TImageList list(Bitmap->Width(), Bitmap->Height());
  // With clDefault the image list takes the colour of the bottom-left pixel as the one to leave
  // out.
  list.AddMasked(Bitmap, clDefault);
  list.Draw(Canvas, X, Y, 0);
}

namespace {
// Sets the canvas's stretch mode for the time of one drawing and puts the old one back.
struct StretchModeScope {
  // SetStretchBltMode returns the previous mode, which is kept for the destructor. The canvas must
  // outlive this object.
  StretchModeScope(TCanvas* canvas, int mode) : Canvas(canvas), Old(canvas->SetStretchBltMode(mode)) {}
  ~StretchModeScope() { Canvas->SetStretchBltMode(Old); }
  // A copy would put the old mode back a second time, possibly in the middle of a drawing.
  StretchModeScope(const StretchModeScope&) = delete;
  StretchModeScope& operator=(const StretchModeScope&) = delete;
  TCanvas* Canvas;
  int Old;
};
// Smooth scaling, except for monochrome bitmaps, whose pixels stay black or white.
int SmoothStretchMode(const TBitmap* b) { return b->PixelFormat() == pf1bit ? BLACKONWHITE : HALFTONE; }
}  // namespace

void DrawGraphicStretched(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic, TColor TransparentColor,
                          bool Transparent, bool HighQuality, bool Printing) {
  if (!Graphic || Graphic->Empty()) return;
  // The canvas keeps this white brush after the call.
  Canvas->Brush()->SetColor(clWhite);
  const bool isBitmap = Graphic->Is<TBitmap>();
  // Metafiles are always drawn directly. Other pictures take the detour over a bitmap for
  // printing, for high quality, or when they are transparent but no bitmap, since the transparent
  // colour is set on a TBitmap.
  if (!Graphic->Is<TMetafile>() && (Printing || (Transparent && !isBitmap) || HighQuality)) {
    // Render the picture at its own size on the transparent colour first.
    TBitmap bmp(Graphic->Width(), Graphic->Height(), Printing ? pf32bit : pf24bit);
    // The fill comes before the picture, so places the picture leaves open show TransparentColor
    // and are left out with it when the bitmap is drawn.
    bmp.Canvas()->Brush()->SetColor(TransparentColor);
    bmp.Canvas()->FillRect(Bounds(0, 0, bmp.Width(), bmp.Height()));
    bmp.Canvas()->Draw(0, 0, Graphic);
    if (Transparent) {
      bmp.SetTransparentColor(TransparentColor);
      bmp.SetTransparent(true);
    }
    StretchModeScope mode(Canvas, HALFTONE);
    Canvas->StretchDraw(Rect, &bmp);
    return;
  }
  // These settings are made on the caller's picture itself and remain there after drawing.
  Graphic->SetTransparent(Transparent);
  // Stays empty, and the canvas mode unchanged, unless a transparent bitmap is drawn. Declared
  // outside the block so that the mode still holds during StretchDraw below.
  std::optional<StretchModeScope> mode;
  if (Transparent && isBitmap) {
    auto* b = static_cast<TBitmap*>(Graphic);
    b->SetTransparentColor(TransparentColor);
    mode.emplace(Canvas, SmoothStretchMode(b));
  }
  Canvas->StretchDraw(Rect, Graphic);
}

void SplitStripToImageList(TBitmap* Strip, Integer CellWidth, Integer CellHeight, TImageList* DisabledList,
                           TImageList* List) {
  if (!Strip || CellWidth <= 0 || CellHeight <= 0 || !List) return;
  TBitmap cell(CellWidth, CellHeight, pf24bit);
  const TRect cellRect = Bounds(0, 0, CellWidth, CellHeight);
  // Copies one cell out of the strip into the shared bitmap and adds it; the colour left out is
  // taken from each cell's own bottom-left pixel.
  auto take = [&](Integer x, Integer y, TImageList* to) {
    cell.Canvas()->CopyRect(cellRect, Strip->Canvas(), Bounds(x, y, CellWidth, CellHeight));
    to->AddMasked(&cell, clDefault);
  };
  for (Integer y = 0; y < Strip->Height(); y += CellHeight) {
    Integer x = 0;
    // With 16-pixel cells in a strip 64 wide, x = 0 and 32 go to List and x = 16 and 48 to
    // DisabledList, so two lists that start out empty hold a picture and its disabled copy at the
    // same index. Without DisabledList all four go to List.
    while (x < Strip->Width()) {
      take(x, y, List);
      x += CellWidth;
      if (DisabledList) {
        take(x, y, DisabledList);
        x += CellWidth;
      }
    }
  }
}
