// The prepared document: rebuilding pages, the page cache, page edits, appending another
// prepared report and drawing a page.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPreviewPages_rebuild.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxXMLSerializer.h"

namespace {
// Nesting of prepared objects followed when a page is rebuilt.
constexpr Integer kMaxObjectDepth = 1000;

// Tells pages stored in full under their class name from pages named after a source page, which
// hold only objects and their differences.
bool IsWholePageName(const String& Name) {
  return CompareText(Name, u"TfrxReportPage") == 0 || CompareText(Name, u"TfrxDMPPage") == 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Page cache

void TfrxPreviewPages::LetGoReadBack(TCacheEntry& Entry) {
  // Frees the content of an element that was loaded only to rebuild its page. An element that is
  // no longer unloadable, as after ModifyPage, is left alone, since clearing it would lose the
  // edit.
  TfrxXMLItem* item = Entry.ReadBack;
  Entry.ReadBack = nullptr;
  // Its stored copy still holds what was read: clearing makes it not loaded again.
  if (item && item->Unloadable() && item->Loaded()) item->Clear();
}

void TfrxPreviewPages::ClearPageCache() {
  // Has to run while the elements that ReadBack points to still exist. Pages held through a shared
  // pointer outlive the cache; bare pointers from GetPage do not keep theirs alive.
  for (TCacheEntry& e : FPageCache) LetGoReadBack(e);
  FPageCache.clear();
}

void TfrxPreviewPages::DropCachedPage() {
  TCacheEntry e = std::move(FPageCache.back());
  FPageCache.pop_back();
  if (e.ReadBack) {
    LetGoReadBack(e);
  } else if (FReport && FReport->EngineOptions()->UseFileCache()) {
    TfrxXMLItem* pages = PagesItem();
    if (e.Index >= 0 && e.Index < pages->Count()) {
      TfrxXMLItem* item = pages->Items(e.Index);
      // With the file cache on, the element of a dropped page leaves memory too, but only if it
      // may be loaded again; whole pages stay.
      if (item->Unloadable()) FXMLDoc->UnloadItem(item);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Rebuilding

TfrxReportPage* TfrxPreviewPages::SourcePageOfElement(const String& Name, Integer& N) const {
  // "Page3" gives N = 3 and that source page if there are at least four. "Page" alone or a bad
  // number gives null with N = -1; a number out of range gives null but stays in N. The page still
  // belongs to FSourcePages.
  N = -1;
  if (Name.size() < 5 || CompareText(Name.substr(0, 4), u"page") != 0) return nullptr;
  N = StrToIntDef(Name.substr(4), -1);
  if (N < 0 || N >= SourcePageCount()) return nullptr;
  return FSourcePages[static_cast<size_t>(N)].get();
}

void TfrxPreviewPages::RebuildObjects(TfrxXMLItem* Item, TfrxComponent* Parent, TfrxXMLSerializer& xs,
                                      Integer Depth) {
  // Works depth first: each child element becomes a component under Parent, which is then the
  // parent for the element's own children. The limit turns endless nesting in a damaged file into
  // an exception instead of an exhausted stack.
  if (Depth > kMaxObjectDepth)
    throw TfrxInvalidXMLException(u"The prepared page nests its objects deeper than " + IntToStr(kMaxObjectDepth) +
                                  u" levels");
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfrxXMLItem* x = Item->Items(i);
    // The element's name is an alias, resolved by the templates when they are in use and by the
    // dictionary otherwise. No source means that the element holds a whole object.
    auto* src = FTemplates ? FTemplates->Source(x->Name()) : ObjectAs<TfrxComponent>(FDictionary->GetObject(x->Name()));
    // An object of the dictionary has its class at hand; only a whole object stored under
    // its class name is looked up by that name.
    TClass cls = src ? src->ClassType() : GetClass(x->Name());
    if (!cls) throw EClassNotFound(u"Class " + x->Name() + u" not found");
    // Pages, reports and other roots cannot stand inside a page.
    if (!cls->InheritsFrom(TfrxComponent::StaticClass()) || cls->InheritsFrom(TfrxPage::StaticClass()) ||
        cls->InheritsFrom(TfrxReport::StaticClass()))
      throw EClassNotFound(u"Class " + String(src ? String(src->ClassName()) : x->Name()) +
                           u" cannot stand on a prepared page");
    TfrxComponent* c;
    if (src && FOldFormat) {
      // The source's property line was written by this program: only the element's own
      // attributes come from the old-format file.
      xs.OldFormat = false;
      c = xs.ReadComponentStr(Parent, src->BaseName(), true);
      xs.OldFormat = true;
      if (!c) continue;
      c->SetIsLoading(true);
      try {
        // The element's attributes go over the values taken from the source. The loading flag set
        // around this step must also be cleared when it throws.
        xs.XMLToObj(x->Text(), c);
        xs.FixupReferences();
      } catch (...) {
        c->SetIsLoading(false);
        throw;
      }
      c->SetIsLoading(false);
      c->Loaded();
      c->SetName(src->Name());
      // A picture view left without a graphic by its property lines gets it from the picture
      // cache.
      if (auto* pv = ObjectAs<TfrxPictureView>(c))
        if (!pv->Picture()->Graphic()) FPictureCache->GetPicture(pv);
    } else if (src) {
      // The source's property line ("class attributes"), then the object's own differences.
      c = FTemplates ? FTemplates->Build(src, Parent, x->Text(), xs) : nullptr;
      // Build may return null, and then the object is read from its property lines instead.
      if (!c) {
        const String& line = src->StoredBaseName();
        // For a line "TfrxMemoView Left=..." the blank is at 12, so the attributes begin at 13; a
        // line with only a class name gives none. The view points into the source's stored line,
        // which must stay unchanged while it is read.
        const size_t blank = line.find(u' ');
        const StringView attrs = blank == String::npos ? StringView() : StringView(line).substr(blank + 1);
        c = xs.ReadComponentAttrs(Parent, cls, attrs, x->Text());
      }
      c->SetName(src->Name());
      if (auto* pv = ObjectAs<TfrxPictureView>(c))
        if (!pv->Picture()->Graphic()) FPictureCache->GetPicture(pv);
    } else {
      c = xs.ReadComponentStr(Parent, x->Name() + u" " + x->Text(), true);
      // Skipping an element that gives no component also skips everything nested in it.
      if (!c) continue;
    }
    RebuildObjects(x, c, xs, Depth + 1);
  }
}

TfrxReportPage* TfrxPreviewPages::RebuildPage(Integer Index) {
  // Index must be a valid page number. The caller owns the returned page; until the release at the
  // end, the unique_ptr frees it if any step throws.
  TfrxXMLItem* item = PagesItem()->Items(Index);
  if (!item->Loaded()) FXMLDoc->LoadItem(item);
  const String& name = item->Name();
  std::unique_ptr<TfrxReportPage> page;
  TfrxXMLSerializer xs(nullptr);
  xs.OldFormat = FOldFormat;
  if (IsWholePageName(name)) {
    if (CompareText(name, u"TfrxDMPPage") == 0)
      page.reset(new TfrxDMPPage(nullptr));
    else
      page.reset(new TfrxReportPage(nullptr));
    xs.SetOwner(page.get());
    xs.ReadRootComponent(page.get(), item);
  } else {
    Integer n;
    TfrxReportPage* src = SourcePageOfElement(name, n);
    if (!src)
      throw TfrxInvalidXMLException(u"Prepared page " + IntToStr(Index + 1) + u" (\"" + name.substr(0, 40) +
                                    u"\") names no source page of the document");
    // Creating through the source's own class keeps a dot matrix page a dot matrix page.
    page.reset(static_cast<TfrxReportPage*>(src->ClassType()->Create(nullptr)));
    if (FTemplates)
      FTemplates->AssignPage(page.get(), src);
    else
      page->Assign(src);
    page->SetName(src->Name());
    xs.SetOwner(page.get());
    RebuildObjects(item, page.get(), xs, 0);
  }
  // Alignment needs all the children in place, so it follows both ways of filling the page.
  page->AlignChildren();
  return page.release();
}

// The result is not held for the caller: it lasts only while the cache or another holder keeps the
// page. Code that may empty the cache in the meantime needs HoldPage.
TfrxReportPage* TfrxPreviewPages::GetPage(Integer Index) { return HoldPage(Index).get(); }

std::shared_ptr<TfrxReportPage> TfrxPreviewPages::HoldPage(Integer Index) {
  WritePendingBounds();
  if (Count() == 0) return nullptr;
  if (!EngineRunning()) {
    for (size_t i = 0; i < FPageCache.size(); ++i)
      if (FPageCache[i].Index == Index) {
        // A hit changes places with the front entry. With pages 5, 4, 3 cached, asking for 3 gives
        // 3, 4, 5, and page 5 is the next to be dropped.
        std::swap(FPageCache[0], FPageCache[i]);
        return FPageCache[0].Page;
      }
  }
  // While the engine runs it may still add to a page it reads, so only a page read back
  // afterwards lets its element go again.
  TfrxXMLItem* item = PagesItem()->Items(Index);
  // This must be decided before RebuildPage, which loads the element and so would make it look as
  // if it had been in memory all along.
  TfrxXMLItem* readBack = !EngineRunning() && item->Unloadable() && !item->Loaded() ? item : nullptr;
  std::shared_ptr<TfrxReportPage> page(RebuildPage(Index));
  FPageCache.insert(FPageCache.begin(), TCacheEntry{Index, page, readBack});
  const Integer limit = FReport ? FReport->PreviewOptions()->FPagesInCache : 50;
  // One page stays cached even with a limit of 0. Dropping an entry cannot free the page being
  // returned, because the local shared pointer holds it.
  if (FPageCache.size() > 1 && static_cast<Integer>(FPageCache.size()) > limit) DropCachedPage();
  return page;
}

TPoint TfrxPreviewPages::GetPageSize(Integer Index) {
  // Takes the size from the source page where there is one, which avoids rebuilding. A page stored
  // whole has to be rebuilt and is held until its size has been read.
  if (Index < 0 || Index >= Count()) return TPoint{0, 0};
  TfrxXMLItem* item = PagesItem()->Items(Index);
  Integer n;
  TfrxReportPage* page = IsWholePageName(item->Name()) ? nullptr : SourcePageOfElement(item->Name(), n);
  std::shared_ptr<TfrxReportPage> rebuilt;
  if (!page) {
    rebuilt = HoldPage(Index);
    page = rebuilt.get();
  }
  if (!page) return TPoint{0, 0};
  return TPoint{frxRound(page->Width()), frxRound(page->Height())};
}

// ---------------------------------------------------------------------------------------
// Page edits

void TfrxPreviewPages::AddEmptyPage(Integer Index) {
  WritePendingBounds();
  TfrxXMLItem* pages = PagesItem();
  if (Index < 0 || Index >= pages->Count()) return;
  auto* item = new TfrxXMLItem;
  // Taking the name of the page at Index makes the new one rebuild as the same kind of page,
  // without prepared objects.
  item->SetName(pages->Items(Index)->Name());
  pages->InsertItem(Index, item);
  ++FEditCount;
  // Cache entries are found by page number, and the insertion shifts the numbers.
  ClearPageCache();
}

void TfrxPreviewPages::DeletePage(Integer Index) {
  WritePendingBounds();
  TfrxXMLItem* pages = PagesItem();
  // The last remaining page cannot be deleted.
  if (pages->Count() < 2 || Index < 0 || Index >= pages->Count()) return;
  ++FEditCount;
  // The cache goes first, since one of its entries may still point at the element deleted next.
  ClearPageCache();
  delete pages->Items(Index);
}

void TfrxPreviewPages::ModifyPage(Integer Index, TfrxReportPage* Page) {
  WritePendingBounds();
  TfrxXMLItem* pages = PagesItem();
  if (!Page || Index < 0 || Index >= pages->Count()) return;
  TfrxXMLItem* item = pages->Items(Index);
  if (!item->Loaded()) FXMLDoc->LoadItem(item);
  // The edited content exists only in memory, so the element must no longer be unloaded or
  // replaced by its stored copy.
  item->SetUnloadable(false);
  item->Clear();
  item->SetText(String());
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(Page);
  xs.WriteRootComponent(Page, true, item);
  // The class name marks the element as a whole page, so RebuildPage reads it in full instead of
  // looking for a source page.
  item->SetName(String(Page->ClassName()));
  ++FEditCount;
  // Page may be one of the cache's own pages: it is written before the cache lets it go.
  ClearPageCache();
}

// ---------------------------------------------------------------------------------------
// Appending another prepared report

namespace {
void CopyOutline(TfrxCustomOutline* From, TfrxCustomOutline* To, TfrxPreviewPages* Pages, Integer Base,
                 Integer Depth) {
  // Entries below the depth limit are left out without an error.
  if (Depth > frxMaxOutlineDepth) return;
  for (Integer i = 0; i < From->Count(); ++i) {
    String text;
    Integer page = 0, top = 0;
    From->GetItem(i, text, page, top);
    // AddItem takes no page number, so the current page carries it: with Base 10, an entry for
    // page 2 is added while page 12 is current.
    Pages->SetCurPage(Base + page);
    To->AddItem(text, top);
    From->LevelDown(i);
    CopyOutline(From, To, Pages, Base, Depth + 1);
    From->LevelUp();
    // To needs a step up without a matching LevelDown, because AddItem leaves it inside the new
    // entry.
    To->LevelUp();
  }
}
}  // namespace

void TfrxPreviewPages::AddFrom(TfrxReport* Report) {
  WritePendingBounds();
  auto* other = Report ? ObjectAs<TfrxPreviewPages>(Report->PreviewPages()) : nullptr;
  // Appending a document to itself is refused: its page count would grow with every page added,
  // and the loop below would not end.
  if (!other || other == this) return;
  // Taken before any page is added, as it is the offset for the copied anchors and outline. With
  // 10 pages here, the other document's page 2 becomes 12.
  const Integer base = Count();
  TfrxXMLItem* pages = PagesItem();
  ++FEditCount;
  for (Integer i = 0; i < other->Count(); ++i) {
    const std::shared_ptr<TfrxReportPage> held = other->HoldPage(i);
    TfrxReportPage* p = held.get();
    if (!p) continue;
    TfrxXMLItem* item = pages->Add();
    TfrxXMLSerializer xs(nullptr);
    xs.SetOwner(p);
    xs.WriteRootComponent(p, true, item);
    // Appended pages are stored whole, because their aliases mean something only in the other
    // document's dictionary.
    item->SetName(String(p->ClassName()));
    item->SetUnloadable(false);
  }
  TfrxXMLItem* from = other->XMLDoc()->Root()->FindItem(u"anchors");
  TfrxXMLItem* to = RootChild(u"anchors");
  for (Integer i = 0; i < from->Count(); ++i) {
    TfrxXMLItem* a = from->Items(i);
    TfrxXMLItem* b = to->Add(u"item");
    b->SetText(a->Text());
    // The other attributes were copied with the text and only the page is changed; an unreadable
    // number counts as 0 and leads to the first appended page.
    b->SetProp(u"page", IntToStr(base + StrToIntDef(a->GetProp(u"page"), 0)));
  }
  FOutline->LevelRoot();
  other->Outline()->LevelRoot();
  CopyOutline(other->Outline(), FOutline.get(), this, base, 0);
  FOutline->LevelRoot();
  if (other->Count() > 0) {
    other->SetCurPage(other->Count() - 1);
    FLastY = other->GetLastY(0);
    other->SetCurPage(-1);
  }
  // Copying the outline moved the current page about, so it is set to the last page here.
  FCurPage = Count() - 1;
  ClearPageCache();
}

// ---------------------------------------------------------------------------------------
// Drawing

namespace {
// Swaps the left and right margins for the time of drawing an even page.
struct TMirror {
  TfrxReportPage* Page = nullptr;
  void Swap() { std::swap(Left, Right); }
  Extended Left = 0, Right = 0;
  ~TMirror() {
    // The page is shared with the cache, so its margins must be put back even when drawing throws.
    // Page stays null when nothing was swapped.
    if (Page) {
      Page->SetLeftMargin(Left);
      Page->SetRightMargin(Right);
    }
  }
};

struct TClipRestore {
  TCanvas* Canvas = nullptr;
  Integer Level = 0;
  ~TClipRestore() {
    // A null Canvas means that no state was saved, as when printing.
    if (Canvas) Canvas->RestoreDC(Level);
  }
};
}  // namespace

void TfrxPreviewPages::DrawPage(Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                                Extended OffsetY) {
  const std::shared_ptr<TfrxReportPage> held = HoldPage(Index);
  TfrxReportPage* page = held.get();
  if (!page || !Canvas) return;
  TMirror mirror;
  // Index counts from 0, so the odd index 1 is page 2, an even page.
  if (page->MirrorMargins() && Index % 2 == 1) {
    mirror.Left = page->LeftMargin();
    mirror.Right = page->RightMargin();
    mirror.Page = page;
    page->SetLeftMargin(mirror.Right);
    page->SetRightMargin(mirror.Left);
  }
  const bool printing = ObjectAs<TfrxPrinterCanvas>(Canvas) != nullptr;
  const bool metafile = ObjectAs<TMetafileCanvas>(Canvas) != nullptr || Canvas->IsMetafile();
  // What can be seen: the canvas's clip, or its whole surface, narrowed to the paper below.
  TRect visible{};
  Canvas->GetClipBox(visible);
  TClipRestore clip;
  if (!printing) {
    clip.Level = Canvas->SaveDC();
    clip.Canvas = Canvas;
    Canvas->IntersectClipRect(frxRound(OffsetX), frxRound(OffsetY),
                              frxRound(page->PaperWidth() * fr01cm * ScaleX + OffsetX - 1),
                              frxRound(page->PaperHeight() * fr01cm * ScaleY + OffsetY - 1));
  }
  page->SetIsPrinting(printing);
  page->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  // The page itself is drawn from the corner of the paper, its objects from the corner inside the
  // margins.
  OffsetX += page->LeftMargin() * fr01cm * ScaleX;
  OffsetY += page->TopMargin() * fr01cm * ScaleY;
  TRect box{};
  Canvas->GetClipBox(box);
  box.Left = std::max(box.Left, visible.Left);
  box.Top = std::max(box.Top, visible.Top);
  box.Right = std::min(box.Right, visible.Right);
  box.Bottom = std::min(box.Bottom, visible.Bottom);
  // The sums below are made in 64 bits, so large offsets cannot overflow them.
  const Int64 ox = frxRound(OffsetX), oy = frxRound(OffsetY);
  const Integer total = Count();
  TList* all = page->AllObjects();
  std::vector<TfrxView*> views;
  views.reserve(static_cast<size_t>(all->Count()));
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(all->Items(i)))) views.push_back(v);
  for (TfrxView* v : views) {
    if (printing && !v->Printable()) continue;
    // A metafile may be played back later at another size or clip, so nothing is left out of it.
    if (!metafile) {
      const Extended l = v->AbsLeft(), t = v->AbsTop();
      // Bounds are widened by 20 pixels on each side: Left 100 and Width 50 at scale 2 give 180 to
      // 320, plus the offset. A line of zero width therefore still spans 40 pixels and is drawn.
      const Int64 x0 = Int64(frxRound(l * ScaleX - 20)) + ox, y0 = Int64(frxRound(t * ScaleY - 20)) + oy;
      const Int64 x1 = Int64(frxRound((l + v->Width()) * ScaleX + 20)) + ox;
      const Int64 y1 = Int64(frxRound((t + v->Height()) * ScaleY + 20)) + oy;
      if (x1 <= box.Left || x0 >= box.Right || y1 <= box.Top || y0 >= box.Bottom || x0 >= x1 || y0 >= y1) continue;
    }
    v->SetIsPrinting(printing);
    if (auto* m = ObjectAs<TfrxCustomMemoView>(v)) {
      // These values belong to the current run rather than to the page, so each memo gets them
      // just before it draws.
      m->FTotalPages = total;
      m->FCopyNo = FCopyNo;
      m->FPrintScale = FPrintScale;
    }
    try {
      v->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    } catch (...) {
      // The view may be drawn again from the cache for the screen, so the printing flag must not
      // stay set after a failure.
      v->SetIsPrinting(false);
      throw;
    }
    v->SetIsPrinting(false);
  }
}
