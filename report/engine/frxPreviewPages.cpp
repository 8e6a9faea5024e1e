// The prepared document: dictionary, outline, anchors, the life of a run, source pages,
// adding pages and objects, cut and paste, and logical page numbers.
#include "report/engine/frxPreviewPages.h"

#include <array>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxXMLSerializer.h"

// Keeps a prepared report as an XML tree, with branches for pages, outline, anchors and logical
// page numbers. Template pages are first copied as source pages, and each copied object gets a
// short alias in the dictionary. A printed object then becomes an element named by that alias and
// holding its differences from the source, and later scans go from element name through the
// dictionary back to the source object. A run goes through Initialize and BeginPass, through
// ClearFirstPassPages between two passes, and ends in Finish. During a first pass element texts
// may wait in FPendingBounds, so WritePendingBounds must run before attributes are read or
// elements moved.
FENWIC_IMPLEMENT_CLASS(TfrxDictionary, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxOutline, TfrxCustomOutline)
FENWIC_IMPLEMENT_CLASS(TfrxPreviewPages, TfrxCustomPreviewPages)

namespace {
// Folds A to Z alone; other letters, accented ones included, compare by their code.
Char LowerAscii(Char c) { return c >= u'A' && c <= u'Z' ? Char(c + 32) : c; }

// An integer attribute, Default when it is missing or not a number.
Integer IntProp(const TfrxXMLItem* Item, const String& Name, Integer Default) {
  if (!Item->PropExists(Name)) return Default;
  return StrToIntDef(Item->GetProp(Name), Default);
}

// A number attribute ("." or "," as decimal separator); Default when missing. A text that is
// not a finite number raises EConvertError naming the attribute.
Extended NumProp(const TfrxXMLItem* Item, const String& Name, Extended Default) {
  if (!Item->PropExists(Name)) return Default;
  const String s = Item->GetProp(Name);
  Extended v = 0;
  try {
    v = TextToNumber(s);
  } catch (const EConvertError&) {
    // The quoted text is cut to 40 characters, so that a long damaged value does not swamp the
    // message.
    throw EConvertError(u"The attribute " + Name + u"=\"" + s.substr(0, 40) + u"\" of the prepared element \"" +
                        Item->Name() + u"\" is not a number");
  }
  // The test is made on a double, so a number too large for that type is refused as well.
  if (!std::isfinite(static_cast<double>(v)))
    throw EConvertError(u"The attribute " + Name + u" of the prepared element \"" + Item->Name() +
                        u"\" is not a finite number");
  return v;
}

// Does no escaping: free text must go through EscapeXMLText first, as AddItem and AddAnchor do, or
// a quote in it would end the attribute early.
String Attr(const String& Name, const String& Value) { return Name + u"=\"" + Value + u"\""; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Dictionary

bool TfrxDictionary::TCaseLess::operator()(const String& A, const String& B) const {
  // Orders by the folded characters and, when one name begins the other, by length. "B1" and "b1"
  // are therefore the same key, and "b1" comes before "b10".
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const Char a = LowerAscii(A[i]), b = LowerAscii(B[i]);
    if (a != b) return a < b;
  }
  return A.size() < B.size();
}

void TfrxDictionary::Clear() {
  FNames.clear();
  FSourceNames.clear();
}

// The source record is appended first, since the name stores its index, which is the new size less
// one. Adding a known name again points it at the new record; the old record stays in the list,
// because removing it would shift the other indexes.
void TfrxDictionary::Add(const String& Name, const String& SourceName, TObject* Obj) {
  FSourceNames.push_back({SourceName, Obj});
  FNames[Name] = {Name, static_cast<Integer>(FSourceNames.size()) - 1};
}

String TfrxDictionary::AddUnique(const String& Base, const String& SourceName, TObject* Obj) {
  String name = CreateUniqueName(Base);
  Add(name, SourceName, Obj);
  return name;
}

// Finds a free number with few lookups by halving down from 10000 to a used one, then counting up
// to a free one. With b1 to b50 taken it goes 10000, 5000, and so on to 78 and 39, stops there and
// climbs to b51. With none taken it reaches 1. Gaps in the numbering may leave a lower number
// unused, but the result is still free.
String TfrxDictionary::CreateUniqueName(const String& Base) const {
  Integer i = 10000;
  while (i > 1 && !Find(Base + IntToStr(i))) i /= 2;
  while (Find(Base + IntToStr(i))) ++i;
  return Base + IntToStr(i);
}

const TfrxDictionary::TSource* TfrxDictionary::Find(const String& Name) const {
  auto it = FNames.find(Name);
  return it == FNames.end() ? nullptr : &FSourceNames[static_cast<size_t>(it->second.Index)];
}

// Gives null for an unknown name, which the page scans rely on to pass over elements that have no
// source object.
TObject* TfrxDictionary::GetObject(const String& Name) const {
  const TSource* s = Find(Name);
  return s ? s->Obj : nullptr;
}

String TfrxDictionary::GetSourceName(const String& Name) const {
  const TSource* s = Find(Name);
  return s ? s->Name : String();
}

// ---------------------------------------------------------------------------------------
// Outline

TfrxOutline::TfrxOutline(TfrxCustomPreviewPages* APreviewPages) : TfrxCustomOutline(APreviewPages) {}

TfrxXMLItem* TfrxOutline::Root() {
  auto* pp = ObjectAs<TfrxPreviewPages>(FPreviewPages);
  return pp ? pp->FXMLDoc->Root()->FindItem(u"outline") : nullptr;
}

// Counts the children of the current position. Before a position is set the answer is 0, even if
// the outline has entries, so LevelRoot comes first when reading.
Integer TfrxOutline::GetCount() { return FCurItem ? FCurItem->Count() : 0; }

// The new entry becomes the current position, so the next AddItem nests inside it. Adding A and
// then B puts B below A; a LevelUp between them makes them siblings. The page is stored as the
// zero-based current page.
void TfrxOutline::AddItem(const String& Text, Integer Top) {
  if (!FCurItem) FCurItem = Root();
  TfrxXMLItem* item = FCurItem->Add(u"item");
  item->SetText(Attr(u"text", EscapeXMLText(Text)) + u" " + Attr(u"page", IntToStr(FPreviewPages->CurPage())) +
                u" " + Attr(u"top", IntToStr(Top)));
  FCurItem = item;
}

void TfrxOutline::LevelDown(Integer Index) {
  if (!FCurItem) FCurItem = Root();
  FCurItem = FCurItem->Items(Index);
}

void TfrxOutline::LevelRoot() { FCurItem = Root(); }

void TfrxOutline::LevelUp() {
  if (!FCurItem) {
    FCurItem = Root();
    return;
  }
  // Stops at the outline's own root, so the position cannot climb into the other branches of the
  // document.
  if (FCurItem != Root() && FCurItem->Parent()) FCurItem = FCurItem->Parent();
}

// Page and Top are also the defaults: an entry without a readable number leaves the caller's
// values as they were.
void TfrxOutline::GetItem(Integer Index, String& Text, Integer& Page, Integer& Top) {
  if (!FCurItem) FCurItem = Root();
  TfrxXMLItem* item = FCurItem->Items(Index);
  Text = item->GetProp(u"text");
  Page = IntProp(item, u"page", Page);
  Top = IntProp(item, u"top", Top);
}

namespace {
// Moves an entry and its descendants one page on and changes each top by the same amount, which
// keeps their distances. The depth limit bounds the recursion; entries below it are left
// unchanged.
void ShiftSubtree(TfrxXMLItem* Item, Integer Correction, Integer Depth) {
  if (Depth > frxMaxOutlineDepth) return;
  Item->SetProp(u"page", IntToStr(IntProp(Item, u"page", 0) + 1));
  Item->SetProp(u"top", IntToStr(IntProp(Item, u"top", 0) + Correction));
  for (Integer i = 0; i < Item->Count(); ++i) ShiftSubtree(Item->Items(i), Correction, Depth + 1);
}
}  // namespace

// Used when a block moves to the next page: From is the mark taken with GetCurPosition before the
// block was added. The sibling right after it lands on NewTop and its subtree follows. If that
// sibling had top 700 and NewTop is 40, the correction is -660, and a child at 720 goes to 60.
void TfrxOutline::ShiftItems(TfrxXMLItem* From, Integer NewTop) {
  if (!From || !From->Parent()) return;
  TfrxXMLItem* parent = From->Parent();
  const Integer i = parent->IndexOf(From) + 1;
  // An entry that is not found has index -1, so i is 0 here; the second test covers a From with no
  // sibling after it.
  if (i <= 0 || i >= parent->Count()) return;
  TfrxXMLItem* next = parent->Items(i);
  ShiftSubtree(next, NewTop - IntProp(next, u"top", 0), 0);
}

TfrxXMLItem* TfrxOutline::GetCurPosition() {
  if (!FCurItem || FCurItem->Count() == 0) return nullptr;
  return FCurItem->Items(FCurItem->Count() - 1);
}

// ---------------------------------------------------------------------------------------
// Prepared document: creation and the life of a run

TfrxPreviewPages::TfrxPreviewPages(TfrxReport* AReport) : TfrxCustomPreviewPages(AReport) {
  FOutline = std::make_unique<TfrxOutline>(this);
  FDictionary = std::make_unique<TfrxDictionary>();
  FXMLDoc = std::make_unique<TfrxXMLDocument>();
  FXMLDoc->Root()->SetName(u"preparedreport");
  FPictureCache = std::make_unique<TfrxPictureCache>();
  // -1 means no current page; AddPage increments it, so the first page gets index 0.
  FCurPage = -1;
  FLastY = 0;
}

TfrxPreviewPages::~TfrxPreviewPages() {
  ClearPageCache();
  FSourcePages.clear();
}

TfrxXMLItem* TfrxPreviewPages::RootChild(const String& Name) { return FXMLDoc->Root()->FindItem(Name); }

// Keeps the pages branch at hand, since it is needed for nearly every operation on a page. The
// pointer must be dropped before the branch is freed, because the test reads through it.
TfrxXMLItem* TfrxPreviewPages::PagesItem() {
  TfrxXMLItem* root = FXMLDoc->Root();
  if (!FPagesItem || FPagesItem->Parent() != root) FPagesItem = root->FindItem(u"previewpages");
  return FPagesItem;
}

// Reads a page back when AddPage has moved it out of memory, so callers can use its elements
// directly. They must handle null, which is returned while there is no current page.
TfrxXMLItem* TfrxPreviewPages::CurPageItem() {
  TfrxXMLItem* pages = PagesItem();
  if (FCurPage < 0 || FCurPage >= pages->Count()) return nullptr;
  TfrxXMLItem* item = pages->Items(FCurPage);
  if (!item->Loaded()) FXMLDoc->LoadItem(item);
  return item;
}

Integer TfrxPreviewPages::GetCount() { return PagesItem()->Count(); }

bool TfrxPreviewPages::EngineRunning() const { return FEngine && FEngine->Running(); }

// Without an engine the document counts as being in its final pass, so objects added then are
// written in full.
bool TfrxPreviewPages::FinalPass() const { return !FEngine || FEngine->FinalPass(); }

void TfrxPreviewPages::ProgressStart() {
  if (FReport) FReport->InternalOnProgressStart(ptRunning);
}

void TfrxPreviewPages::Progress(Integer Value) {
  if (FReport) FReport->InternalOnProgress(ptRunning, Value);
}

void TfrxPreviewPages::ProgressStop() {
  if (FReport) FReport->InternalOnProgressStop(ptRunning);
}

void TfrxPreviewPages::Clear() {
  FPendingBounds.clear();
  ++FEditCount;
  ClearPageCache();
  FSourcePages.clear();
  // This pointer and the outline position both lead into the tree that FXMLDoc->Clear frees below,
  // so both are dropped first.
  FPagesItem = nullptr;
  FOutline->SetCurItem(nullptr);
  FXMLDoc->Clear();
  FXMLDoc->Root()->SetName(u"preparedreport");
  FXMLDoc->Root()->SetText(String());
  FDictionary->Clear();
  FPictureCache->Clear();
  FCurPage = -1;
  FXMLSize = 0;
  FLastY = 0;
  FOldFormat = false;
}

void TfrxPreviewPages::Initialize() {
  WritePendingBounds();
  // The engine may add to pages the cache has read back: they leave the cache unchanged first.
  ++FEditCount;
  ClearPageCache();
  if (FReport) {
    FPictureCache->SetUseFileCache(FReport->PreviewOptions()->FPictureCacheInFile);
    FPictureCache->SetTempDir(FReport->EngineOptions()->TempDir());
    FXMLDoc->TempDir = FReport->EngineOptions()->TempDir();
  }
  ProgressStart();
}

// Notes where the existing document ends, so that ClearFirstPassPages can cut back to that point.
// With three pages, the last holding 12 objects, it keeps page index 2 and object index 12. On an
// empty document the page index is -1 and the other two marks are not used.
void TfrxPreviewPages::BeginPass() {
  FFirstPageIndex = Count() - 1;
  if (FFirstPageIndex >= 0) {
    TfrxXMLItem* page = PagesItem()->Items(FFirstPageIndex);
    // The page is loaded first, so that Count covers the objects it held before the run.
    if (!page->Loaded()) FXMLDoc->LoadItem(page);
    FFirstObjectIndex = page->Count();
    FFirstOutlineIndex = static_cast<TfrxOutline*>(FOutline.get())->Root()->Count();
  }
  ResetLogicalPageNumber();
}

void TfrxPreviewPages::ClearFirstPassPages() {
  // Every element still waiting for its text is one of the first pass's, dropped here.
  FPendingBounds.clear();
  ++FEditCount;
  ClearPageCache();
  FOutline->SetCurItem(nullptr);
  TfrxXMLItem* root = FXMLDoc->Root();
  if (FFirstPageIndex == -1) {
    for (Integer i = 0; i < root->Count(); ++i) {
      TfrxXMLItem* item = root->Items(i);
      // These two branches carry first-pass results into the final pass: anchor pages can be
      // looked up before their anchors are printed again, and the page numbers already have their
      // totals.
      if (CompareText(item->Name(), u"anchors") != 0 && CompareText(item->Name(), u"logicalpagenumbers") != 0)
        item->Clear();
    }
  } else {
    // The run was appended to an existing document, so only what lies past the marks of BeginPass
    // goes: objects on the old last page, the pages after it and new top-level outline entries.
    // Deleting an element also takes it out of its parent, which is what ends these loops.
    TfrxXMLItem* pages = PagesItem();
    if (FFirstPageIndex < pages->Count()) {
      TfrxXMLItem* page = pages->Items(FFirstPageIndex);
      if (!page->Loaded()) FXMLDoc->LoadItem(page);
      while (page->Count() > FFirstObjectIndex) delete page->Items(page->Count() - 1);
    }
    while (pages->Count() > FFirstPageIndex + 1) delete pages->Items(pages->Count() - 1);
    TfrxXMLItem* outline = static_cast<TfrxOutline*>(FOutline.get())->Root();
    while (outline->Count() > FFirstOutlineIndex && outline->Count() > 0) delete outline->Items(outline->Count() - 1);
  }
  // Must precede the change of FCurPage, since it walks from FCurPage down to FFirstPageIndex to
  // write the totals and would have no pages to visit afterwards.
  ResetLogicalPageNumber();
  FCurPage = FFirstPageIndex;
  FXMLSize = 0;
}

void TfrxPreviewPages::Finish() {
  // A run that stopped within the first pass leaves its pages as they are.
  WritePendingBounds();
  FLastY = 0;
  ClearPageCache();
  // Cuts the link to the template pages. SourcePageIndexOf no longer finds these copies, so a
  // later run works with source pages that it adds itself.
  for (auto& p : FSourcePages) p->SetOriginalComponent(nullptr);
  ProgressStop();
}

// ---------------------------------------------------------------------------------------
// Source pages

Integer TfrxPreviewPages::SourcePageIndexOf(TfrxComponent* Page) const {
  // After Finish the copies have a null original, so without this test a null Page would match one
  // of them.
  if (!Page) return -1;
  for (size_t i = 0; i < FSourcePages.size(); ++i)
    if (FSourcePages[i]->OriginalComponent() == Page) return static_cast<Integer>(i);
  return -1;
}

namespace {
// A new object of Template's class below Parent with Template's properties (a picture
// view's picture left out) and name.
TfrxComponent* CopyObject(TfrxComponent* Template, TfrxComponent* Parent) {
  auto* c = static_cast<TfrxComponent*>(Template->ClassType()->Create(Parent));
  if (auto* pv = ObjectAs<TfrxPictureView>(Template)) {
    // With the flag off, Assign leaves the picture behind. The flag belongs to the template
    // object, so it is restored on the failure path too, where the unfinished copy is also
    // deleted.
    const bool stored = pv->FIsPictureStored;
    pv->FIsPictureStored = false;
    try {
      c->Assign(Template);
    } catch (...) {
      pv->FIsPictureStored = stored;
      delete c;
      throw;
    }
    pv->FIsPictureStored = stored;
  } else {
    try {
      c->Assign(Template);
    } catch (...) {
      delete c;
      throw;
    }
  }
  return c;
}

// Copies the preview-visible objects level by level and points each copy at its template object,
// the link AddSourcePage uses next. An object that is not preview-visible gets AddSourceObjects
// instead, and its children are not visited.
void CopyTree(TfrxComponent* Template, TfrxComponent* Copy) {
  TList* objs = Template->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(objs->Items(i));
    if (!c->frComponentStyle().Contains(csPreviewVisible)) {
      c->AddSourceObjects();
      continue;
    }
    TfrxComponent* c2 = CopyObject(c, Copy);
    c2->SetName(c->Name());
    c2->SetOriginalComponent(c);
    CopyTree(c, c2);
  }
}

// The alias stem of a source object: "b" for bands, else the first letter of its base name.
String AliasBase(TfrxComponent* c) {
  // The stem is short because the alias becomes the name of each element printed from the object.
  // A base name of "Memo" gives "m", and the dictionary adds the number.
  if (c->InheritsFrom(TfrxBand::StaticClass())) return u"b";
  const String base = c->BaseName();
  return base.empty() ? String() : String(1, LowerAscii(base[0]));
}

// The property line a source object carries for rebuilding prepared objects.
String SourceLine(TfrxComponent* c, TfrxXMLSerializer& xs) {
  if (c->frComponentStyle().Contains(csDefaultDiff)) return String(c->ClassName());
  return xs.WriteComponentStr(c);
}

void ClearMemoData(TfrxComponent* c) {
  if (auto* m = ObjectAs<TfrxCustomMemoView>(c)) {
    m->SetDataSet(nullptr);
    m->SetDataField(String());
  }
}
}  // namespace

// Copies a template page and links both sides. Each copy keeps the template object as its
// original, which BandExists compares with, while the template object gets the copy as its
// original, which DoAdd takes as the base for differences. This has to happen before objects of
// the page are added; an object with no original is written out completely.
void TfrxPreviewPages::AddSourcePage(TfrxReportPage* Page) {
  std::unique_ptr<TfrxReportPage> copy(static_cast<TfrxReportPage*>(Page->ClassType()->Create(nullptr)));
  copy->Assign(Page);
  copy->SetName(Page->Name());
  CopyTree(Page, copy.get());
  copy->SetOriginalComponent(Page);
  TfrxReportPage* p = copy.get();
  FSourcePages.push_back(std::move(copy));
  // The new page is already in the list, so count less one is its index: objects of the first page
  // are recorded as "Page0." and their name.
  const String prefix = u"Page" + IntToStr(SourcePageCount() - 1) + u".";
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(p);
  for (TfrxComponent* c2 : frxListCopy<TfrxComponent>(p->AllObjects())) {
    TfrxComponent* c = c2->OriginalComponent();
    c->SetOriginalComponent(c2);
    const String alias = FDictionary->AddUnique(AliasBase(c2), prefix + c2->Name(), c2);
    // Done before the property line is made, so that the line does not tie prepared objects to a
    // dataset.
    ClearMemoData(c2);
    // From here on the copy's BaseName holds its property line, so AliasBase has to read the real
    // base name before this.
    c2->SetBaseName(SourceLine(c2, xs));
    c2->SetAliasName(alias);
    c->SetAliasName(alias);
  }
}

// Serves objects that appear after their page was copied. The object goes to the newest source
// page without its children, under a fresh name, and then has a source and an alias like the
// others. Without source pages nothing happens.
void TfrxPreviewPages::AddToSourcePage(TfrxComponent* Obj) {
  if (FSourcePages.empty()) return;
  TfrxReportPage* p = FSourcePages.back().get();
  TfrxComponent* c2 = CopyObject(Obj, p);
  c2->CreateUniqueName();
  const String alias =
      FDictionary->AddUnique(AliasBase(c2), u"Page" + IntToStr(SourcePageCount() - 1) + u"." + c2->Name(), c2);
  ClearMemoData(c2);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(p);
  c2->SetBaseName(SourceLine(c2, xs));
  Obj->SetOriginalComponent(c2);
  c2->SetAliasName(alias);
  Obj->SetAliasName(alias);
}

// Turns the given size into the millimetres a page uses: 793.7 divided by 3.77953 is about 210. A
// page that is not among the sources changes the newest source page.
void TfrxPreviewPages::UpdatePageDimensions(TfrxReportPage* Page, Extended Width, Extended Height) {
  if (FSourcePages.empty()) return;
  Integer i = SourcePageIndexOf(Page);
  TfrxReportPage* p = FSourcePages[i >= 0 ? static_cast<size_t>(i) : FSourcePages.size() - 1].get();
  const Extended w = Width / 3.77953L, h = Height / 3.77953L;
  p->SetSizeAndDimensions(256, w, h);
  // The property line of the page carries the new size, so every page built from it has it.
  TfrxXMLItem line;
  String text = p->BaseName();
  // The line is a class name, a blank and the attributes. Only the attributes go into the helper
  // element, where SetProp can replace them; a line with no blank has none.
  const size_t blank = text.find(u' ');
  line.SetText(blank == String::npos ? String() : text.substr(blank + 1));
  line.SetProp(u"PaperSize", u"256");
  line.SetProp(u"PaperWidth", FloatToStr(w));
  line.SetProp(u"PaperHeight", FloatToStr(h));
  p->SetBaseName(String(p->ClassName()) + u" " + line.Text());
}

// ---------------------------------------------------------------------------------------
// Pages and objects

void TfrxPreviewPages::AddPage(TfrxReportPage* Page) {
  TfrxXMLItem* pages = PagesItem();
  // MaxMemSize is in megabytes, so a setting of 10 starts unloading once the estimate passes
  // 10485760.
  if (FReport && FReport->EngineOptions()->UseFileCache() &&
      FXMLSize > Int64(FReport->EngineOptions()->MaxMemSize()) * 1048576) {
    WritePendingBounds();
    // Goes back from the page before the last one, which itself stays in memory. A page already
    // unloaded ends the walk, since earlier rounds have dealt with the pages before it.
    for (Integer i = pages->Count() - 2; i >= 0; --i) {
      TfrxXMLItem* item = pages->Items(i);
      if (!item->Loaded()) break;
      if (item->Unloadable()) FXMLDoc->UnloadItem(item);
    }
    FXMLSize = 0;
  }
  ++FCurPage;
  // Unless apAdd was asked for, a following page that exists is reused: from page index 1 of four
  // pages, output continues on index 2. No element and no logical number is added then.
  if (FCurPage < pages->Count() && FAddPageAction != apAdd) return;
  // The name records which source page the new page is built from: "page0" refers to the first
  // one.
  TfrxXMLItem* item = pages->Add(u"page" + IntToStr(SourcePageIndexOf(Page)));
  if (pages->Count() > 2) item->SetUnloadable(true);
  Progress(FCurPage + 1);
  // apAdd holds for one page only. The new page was put at the end, so FCurPage moves there even
  // if the run stood on an earlier page.
  FAddPageAction = apWriteOver;
  FCurPage = pages->Count() - 1;
  IncLogicalPageNumber();
}

namespace {
// What each element adds to the estimate besides its name and text: an element's size before
// elements were made compact (128 bytes) and 16. Kept, so that a report starts unloading pages
// at the same point under the same MaxMemSize as before; the estimate now errs on the safe
// side of the memory really held.
constexpr Int64 kElementEstimate = 128 + 16;
}  // namespace

// Writes one object as an element and goes on to its children. Without a source, or on a whole
// page, the element has the class name and complete properties; otherwise it has the alias and the
// differences. An invisible object is left out together with its children.
void TfrxPreviewPages::DoAdd(TfrxComponent* c, TfrxXMLItem* Parent, bool WholePage) {
  if (!c->Visible() || !c->frComponentStyle().Contains(csPreviewVisible)) return;
  TfrxXMLItem* item = Parent->Add();
  TfrxComponent* src = c->OriginalComponent();
  String text;
  if (!src || WholePage) {
    item->SetName(String(c->ClassName()));
    text = c->AllDiff(nullptr);
  } else {
    if (const String* shared = c->SharedAliasName())
      item->SetSharedName(shared);
    else
      item->SetName(c->AliasName());
    // With the file cache on, the text is written at once, because AddPage decides on unloading by
    // FXMLSize, and waiting elements are not counted in it yet.
    if (!FinalPass() && !(FReport && FReport->EngineOptions()->UseFileCache())) {
      // The first pass of two: the text waits (WritePendingBounds); nothing within is kept.
      FPendingBounds.push_back({item, src, c->Left(), c->Top(), c->Width(), c->Height(), c->DiffsTopAlways(),
                                c->DiffsNoWidth(), String()});
      // The bounds and the state are copied now, since the engine may change the object before the
      // text is written.
      c->AddStateDiff(FPendingBounds.back().State, src);
      return;
    }
    // A first pass is read back for positions only, so the base class's differences are enough and
    // those of the object's own class are not worked out.
    if (!FinalPass())
      text = c->TfrxComponent::Diff(src);
    else if (c->frComponentStyle().Contains(csDefaultDiff))
      text = c->AllDiff(src);
    else
      text = c->Diff(src);
  }
  item->SetText(text);
  FXMLSize += Int64(item->Name().size() + text.size()) + kElementEstimate;
  // The buffer is moved away here, so text must not be used after this point.
  TfrxComponent::KeepDiffRoom(std::move(text));
  // The first pass of two only counts pages: the engine reads back where the bands were put
  // (the last Y, keeping together, moving a block to a new column) but nothing within them.
  if (src && !WholePage && !FinalPass()) return;
  TList* objs = c->Objects();
  // Room for all of them at once: a band's children are its objects, known here.
  item->ReserveChildren(objs->Count());
  for (Integer i = 0; i < objs->Count(); ++i) DoAdd(static_cast<TfrxComponent*>(objs->Items(i)), item, WholePage);
}

void TfrxPreviewPages::AddObject(TfrxComponent* Obj) {
  TfrxXMLItem* page = CurPageItem();
  if (!page || !Obj) return;
  // A page of the document's own ("page" + source page index) holds differences; a whole page
  // ("TfrxReportPage" or "TfrxDMPPage", in any case) holds complete objects.
  const String& name = page->Name();
  // The first letter settles the usual case cheaply: "page0" fails on it, and no full comparison
  // is made.
  const bool whole = !name.empty() && (name[0] == u'T' || name[0] == u't') &&
                     (CompareText(name, u"TfrxReportPage") == 0 || CompareText(name, u"TfrxDMPPage") == 0);
  DoAdd(Obj, page, whole);
}

void TfrxPreviewPages::AddPicture(TfrxComponent* Picture) {
  if (auto* pv = ObjectAs<TfrxPictureView>(Picture)) FPictureCache->AddPicture(pv);
}

// Gives the waiting elements their text, bounds first and then the saved state, and counts them in
// the size estimate. The records hold plain pointers to elements and source objects, so it must
// run while both still exist. With an empty list it does nothing, so extra calls do no harm.
void TfrxPreviewPages::WritePendingBounds() {
  for (TPendingBounds& p : FPendingBounds) {
    String text;
    text.reserve(96);
    TfrxComponent::AddBoundsDiff(text, p.Left, p.Top, p.Width, p.Height, p.TopAlways, p.NoWidth, p.Source);
    text += p.State;
    p.Item->SetText(text);
    FXMLSize += Int64(p.Item->Name().size() + text.size()) + kElementEstimate;
  }
  FPendingBounds.clear();
}

// The number of elements on the page is also the index the next one will get, which makes it the
// mark to hand to CutObjects.
Integer TfrxPreviewPages::GetCurPosition() {
  TfrxXMLItem* page = CurPageItem();
  return page ? page->Count() : 0;
}

// Moves the elements from APosition to the end of the page into the "cutted" branch. AddItem takes
// the element off the page, so the index stays the same and the page shrinks: with 10 elements and
// position 7, three are moved in their order. A negative position moves none.
void TfrxPreviewPages::CutObjects(Integer APosition) {
  WritePendingBounds();
  TfrxXMLItem* page = CurPageItem();
  if (!page) return;
  TfrxXMLItem* cut = RootChild(u"cutted");
  while (APosition >= 0 && APosition < page->Count()) cut->AddItem(page->Items(APosition));
}

void TfrxPreviewPages::PasteObjects(Extended X, Extended Y) {
  TfrxXMLItem* root = FXMLDoc->Root();
  const Integer ci = root->Find(u"cutted");
  if (ci < 0) return;
  TfrxXMLItem* cut = root->Items(ci);
  TfrxXMLItem* page = CurPageItem();
  if (cut->Count() > 0 && page) {
    TfrxXMLItem* first = cut->Items(0);
    // The offsets are worked out before the loop changes the first element. The first one lands on
    // X, Y and the rest keep their distance: if it was at 900 and Y is 100, an element at 950 goes
    // to 150.
    const Extended dx = X - NumProp(first, u"l", 0);
    const Extended dy = Y - NumProp(first, u"t", 0);
    while (cut->Count() > 0) {
      TfrxXMLItem* item = cut->Items(0);
      item->SetProp(u"l", FloatToStr(NumProp(item, u"l", 0) + dx));
      item->SetProp(u"t", FloatToStr(NumProp(item, u"t", 0) + dy));
      page->AddItem(item);
    }
  }
  // The branch goes after each paste, so the next cut starts empty.
  delete cut;
}

namespace {
// The dictionary's objects for the names of a page's elements, for one scan of the page. The
// elements share a few names, and the elements of one name mostly share one copy of it (short
// element names are shared): a name is looked up once, then known by its copy's address.
class TElementSources {
 public:
  // Compares addresses of names, so an object of this class is good for one scan during which the
  // page's elements stay in place.
  explicit TElementSources(const TfrxDictionary& D) : FDictionary(D) {}
  TObject* operator()(const String& Name) {
    for (size_t i = 0; i < FCount; ++i)
      if (FSeen[i].first == &Name) return FSeen[i].second;
    TObject* obj = FDictionary.GetObject(Name);
    // A null result is remembered too. When the 16 places are full, further names are simply
    // looked up each time; an equal name at another address costs one more lookup and nothing
    // else.
    if (FCount < FSeen.size()) FSeen[FCount++] = {&Name, obj};
    return obj;
  }

 private:
  const TfrxDictionary& FDictionary;
  std::array<std::pair<const String*, TObject*>, 16> FSeen{};
  size_t FCount = 0;
};
}  // namespace

// Finds the lowest bottom edge among the bands of the current page: a band at 100 with height 18
// gives 118. Position 0 takes in the whole page, and another value only the bands of that column.
// Page headers and report titles count for each column, while page footers and overlays never do.
Extended TfrxPreviewPages::GetLastY(Extended ColumnPosition) {
  // The positions are read from the element texts, so the waiting ones must be written first.
  WritePendingBounds();
  Extended result = 0;
  if (TfrxXMLItem* page = CurPageItem()) {
    TElementSources sources(*FDictionary);
    for (Integer i = 0; i < page->Count(); ++i) {
      TfrxXMLItem* item = page->Items(i);
      auto* band = ObjectAs<TfrxBand>(sources(item->Name()));
      if (!band || band->Is<TfrxPageFooter>() || band->Is<TfrxOverlay>()) continue;
      // An element holds only what differs from its source, so a missing value is taken from the
      // source band. The same goes for top and height below.
      const Extended left = NumProp(item, u"l", band->Left());
      if (ColumnPosition == 0 || std::fabs(static_cast<double>(ColumnPosition - left)) < 0.001 ||
          band->Is<TfrxPageHeader>() || band->Is<TfrxReportTitle>()) {
        const Extended bottom = NumProp(item, u"t", band->Top()) + NumProp(item, u"h", band->Height());
        if (bottom > result) result = bottom;
      }
    }
  }
  // When no band counts, the position remembered in FLastY is used.
  if (result == 0 && FLastY != 0) result = FLastY;
  return result;
}

// Only element names are read, and DoAdd sets those at once, so waiting texts need not be written
// first. For page and column footers one of the same kind is enough, even if it comes from another
// source page.
bool TfrxPreviewPages::BandExists(TfrxBand* Band) {
  TfrxXMLItem* page = CurPageItem();
  if (!page || !Band) return false;
  const bool footer = Band->Is<TfrxPageFooter>(), colFooter = Band->Is<TfrxColumnFooter>();
  TElementSources sources(*FDictionary);
  for (Integer i = 0; i < page->Count(); ++i) {
    auto* src = ObjectAs<TfrxComponent>(sources(page->Items(i)->Name()));
    if (!src) continue;
    if (src->OriginalComponent() == Band) return true;
    if (footer && src->Is<TfrxPageFooter>()) return true;
    if (colFooter && src->Is<TfrxColumnFooter>()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Logical page numbers

void TfrxPreviewPages::IncLogicalPageNumber() {
  // The final pass of two uses the numbers of the first pass, which ClearFirstPassPages keeps;
  // adding here would give each page a second entry.
  if (FEngine && FEngine->DoublePass() && FEngine->FinalPass()) return;
  ++FLogicalPageN;
  RootChild(u"logicalpagenumbers")->Add(u"page")->SetText(Attr(u"n", IntToStr(FLogicalPageN)));
}

// Ends a group of logical pages by writing its total into its entries, going back to the one
// numbered 1. With numbers 1, 2, 3 and the counter at 3, those three entries get a total of 3 and
// the next page starts at 1. The walk stops at FFirstPageIndex, so pages from before the run keep
// their totals.
void TfrxPreviewPages::ResetLogicalPageNumber() {
  if (FEngine && FEngine->DoublePass() && FEngine->FinalPass()) return;
  TfrxXMLItem* numbers = RootChild(u"logicalpagenumbers");
  for (Integer i = FCurPage; i > FFirstPageIndex; --i) {
    if (i < 0 || i >= numbers->Count()) continue;
    TfrxXMLItem* item = numbers->Items(i);
    item->SetProp(u"t", IntToStr(FLogicalPageN));
    if (item->GetProp(u"n") == u"1") break;
  }
  FLogicalPageN = 0;
}

// Entries are found by page index, which works because AddPage adds one entry for each new page. A
// page without an entry is numbered by its distance from FFirstPage.
Integer TfrxPreviewPages::GetLogicalPageNo() {
  TfrxXMLItem* numbers = RootChild(u"logicalpagenumbers");
  if (FCurPage >= 0 && FCurPage < numbers->Count()) return IntProp(numbers->Items(FCurPage), u"n", 0);
  return FCurPage - FFirstPage + 1;
}

// The total is 0 until ResetLogicalPageNumber has closed the page's group, so it is known in
// advance only in the second of two passes.
Integer TfrxPreviewPages::GetLogicalTotalPages() {
  TfrxXMLItem* numbers = RootChild(u"logicalpagenumbers");
  if (FCurPage >= 0 && FCurPage < numbers->Count()) return IntProp(numbers->Items(FCurPage), u"t", 0);
  return (FEngine ? FEngine->TotalPages() : 0) - FFirstPage;
}

// ---------------------------------------------------------------------------------------
// Anchors

void TfrxPreviewPages::AddAnchor(const String& Text) {
  const Integer top = FEngine ? frxRound(FEngine->CurY()) : 0;
  RootChild(u"anchors")->Add(u"item")->SetText(Attr(u"text", EscapeXMLText(Text)) + u" " +
                                                Attr(u"page", IntToStr(FCurPage)) + u" " +
                                                Attr(u"top", IntToStr(top)));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const String& Text) {
  TfrxXMLItem* anchors = RootChild(u"anchors");
  // Searches from the end, so the latest anchor with a text wins, and one added in the final pass
  // goes before its first-pass counterpart.
  for (Integer i = anchors->Count() - 1; i >= 0; --i)
    if (AnsiCompareText(anchors->Items(i)->GetProp(u"text"), Text) == 0) return anchors->Items(i);
  return nullptr;
}

// Anchors store zero-based pages and callers get one-based ones; an unknown text gives page 1.
Integer TfrxPreviewPages::GetAnchorPage(const String& Text) {
  TfrxXMLItem* item = FindAnchor(Text);
  return item ? IntProp(item, u"page", 0) + 1 : 1;
}

// Gives -1 when there are no anchors, and ShiftAnchors, which starts one after the given index,
// then begins with the first.
Integer TfrxPreviewPages::GetAnchorCurPosition() { return RootChild(u"anchors")->Count() - 1; }

// Moves the anchors added after From to the next page and keeps their distances. With NewTop 50,
// tops of 600 and 640 become 50 and 90.
void TfrxPreviewPages::ShiftAnchors(Integer From, Integer NewTop) {
  TfrxXMLItem* anchors = RootChild(u"anchors");
  const Integer i = From + 1;
  if (i < 0 || i >= anchors->Count()) return;
  // Read before the loop, which overwrites this very value in its first round.
  const Integer first = IntProp(anchors->Items(i), u"top", 0);
  for (Integer k = i; k < anchors->Count(); ++k) {
    TfrxXMLItem* item = anchors->Items(k);
    item->SetProp(u"page", IntToStr(IntProp(item, u"page", 0) + 1));
    item->SetProp(u"top", IntToStr(NewTop + IntProp(item, u"top", 0) - first));
  }
}
