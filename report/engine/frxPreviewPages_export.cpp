// The prepared document: the export driver, which hands the pages and their objects to an
// export filter, and the preview's object links (hit test, cursor, hints, links, clicks and
// drill-down headers).
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPreviewPages_rebuild.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

namespace {
constexpr Extended kUnitsPerMM = 3.77953L;
// Characters 2 to 256 of a link: what follows its "@" or "#".
constexpr size_t kLinkTargetLength = 255;

template <class T>
T* ItemAs(const TList* List, Integer Index) {
  return ObjectAs<T>(static_cast<TObject*>(List->Items(Index)));
}

// Runs the closing steps of an export one after the other, each also when an earlier one
// raised; the first error is kept.
class TClosingSteps {
 public:
  template <class F>
  void Run(F&& Step) {
    try {
      Step();
    } catch (...) {
      if (!FFirst) FFirst = std::current_exception();
    }
  }
  void RethrowFirst() {
    if (FFirst) std::rethrow_exception(FFirst);
  }

 private:
  std::exception_ptr FFirst;
};

// The hit test of the preview's pointer: the page's objects from the last of AllObjects to
// the first (children before their parent, the later sibling first), so that the object
// painted on top is met first; it stops at the first view under the pointer. Absolute
// positions are summed along the walk exactly as AbsLeft and AbsTop sum them, without
// walking up the tree for every object.
class THitWalk {
 public:
  THitWalk(Integer X, Integer Y, Extended Scale, Integer OffsetX, Integer OffsetY, TfrxCustomPreview* HintsOff)
      : FX(X), FY(Y), FScale(Scale), FOffsetX(OffsetX), FOffsetY(OffsetY), FHintsOff(HintsOff) {}

  // The view under the pointer, nil when none; the drill-down group header under it.
  TfrxView* Found = nullptr;
  TfrxGroupHeader* Drill = nullptr;

  // True once the view is found.
  bool Walk(const TfrxComponent* Parent) {
    const TList* children = Parent->ChildrenIfAny();
    if (!children) return false;
    FChain.push_back(Parent);
    bool found = false;
    for (Integer i = children->Count() - 1; i >= 0 && !found; --i) {
      auto* c = static_cast<TfrxComponent*>(static_cast<TObject*>(children->Items(i)));
      found = Walk(c) || Visit(c);
    }
    FChain.pop_back();
    return found;
  }

 private:
  bool Visit(TfrxComponent* C) {
    auto* v = ObjectAs<TfrxView>(C);
    if (!v) {
      if (auto* header = ObjectAs<TfrxGroupHeader>(C); header && header->DrillDown() && Hit(C)) Drill = header;
      return false;
    }
    if (!Hit(v)) {
      // The hint of a view the pointer is not over goes away.
      if (FHintsOff && v->ShowHint()) FHintsOff->SetShowHint(false);
      return false;
    }
    if (auto* header = ObjectAs<TfrxGroupHeader>(v->Parent()); header && header->DrillDown()) Drill = header;
    Found = v;
    return true;
  }
  // The device rectangle (right and bottom edges excluded) holds the pointer.
  bool Hit(const TfrxComponent* C) const {
    Extended l = C->Left(), t = C->Top();
    for (size_t k = FChain.size(); k-- > 0;) {
      l += FChain[k]->Left();
      t += FChain[k]->Top();
    }
    const Int64 x0 = Int64(frxRound(l * FScale)) + FOffsetX;
    if (FX < x0) return false;
    const Int64 x1 = Int64(frxRound((l + C->Width()) * FScale)) + FOffsetX;
    if (FX >= x1) return false;
    const Int64 y0 = Int64(frxRound(t * FScale)) + FOffsetY;
    if (FY < y0) return false;
    const Int64 y1 = Int64(frxRound((t + C->Height()) * FScale)) + FOffsetY;
    return FY < y1;
  }

  const Int64 FX, FY;
  const Extended FScale;
  const Int64 FOffsetX, FOffsetY;
  TfrxCustomPreview* FHintsOff;
  // The ancestors of the objects being visited, the page first.
  std::vector<const TfrxComponent*> FChain;
};

// Links the shell may open: web pages and mail. Anything else (files, programs, other
// schemes) could start a program from a report file, so it is only shown.
bool IsShellLink(const String& URL) {
  for (const char16_t* scheme : {u"http:", u"https:", u"mailto:"}) {
    const String s = scheme;
    if (URL.size() >= s.size() && CompareText(URL.substr(0, s.size()), s) == 0) return true;
  }
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Export driver

struct TfrxPreviewPages::TExportRun {
  TfrxCustomExportFilter* Filter = nullptr;
  // Empty: every page; else Selected[i] tells whether page i (0-based) is in the list.
  std::vector<char> Selected;
  // Where text objects with AutoWidth are drawn once to take their width (made on first use).
  std::unique_ptr<TBitmap> Bitmap;
  Integer Total = 0;
  bool DataOnly = false, Suppress = false, Progress = false;
};

bool TfrxPreviewPages::Export(TfrxCustomExportFilter* Filter) {
  WritePendingBounds();
  FCopyNo = 0;
  if (!Filter || !FReport) return false;
  Filter->SetCreationTime(Now());
  Filter->SetReport(FReport);
  if (Filter->ShowDialog() && Filter->ShowModal() != mrOk) return false;
  if (Filter->CurPage())
    Filter->SetPageNumbers(FReport->Preview() ? IntToStr(FCurPreviewPage) : String(u"1"));
  bool result = true;
  FReport->SetTerminated(false);
  TExportRun run;
  run.Filter = Filter;
  run.Total = Count();
  try {
    TStringList list;
    ExpandPageRanges(Filter->PageNumbers(), &list, run.Total);
    if (list.Count() > 0) {
      run.Selected.assign(static_cast<size_t>(run.Total), 0);
      for (Integer k = 0; k < list.Count(); ++k) {
        const Integer n = StrToIntDef(list.Strings(k), 0);
        if (n >= 1 && n <= run.Total) run.Selected[static_cast<size_t>(n - 1)] = 1;
      }
    }
    result = RunExport(run);
  } catch (const EExportTerminated&) {
    // The user cancelled: the pages handed over so far stand.
  } catch (const Exception& e) {
    result = false;
    FReport->Errors()->Add(e.Message());
    // What this export met, not the errors of earlier runs and exports the list still holds;
    // a file that could not be written is said as the filters say it themselves.
    ReportErrorBySilentMode(FReport, dynamic_cast<const EFileWriteError*>(&e)
                                         ? e.Message()
                                         : GetResourceTable()->Get(u"clErrors") + u"\r\n" + e.Message());
  }
  return result;
}

bool TfrxPreviewPages::RunExport(TExportRun& Run) {
  TfrxCustomExportFilter* filter = Run.Filter;
  filter->SetOutputFailed(false);
  if (filter->OnBeginExport) filter->OnBeginExport(filter);
  bool started = false;
  try {
    started = filter->Start();
  } catch (...) {
    // Start may have opened the output before it failed: the filter still closes it.
    TClosingSteps closing;
    closing.Run([&] { filter->Finish(); });
    throw;
  }
  // A filter that refuses to start has written nothing: the export fails quietly.
  if (!started) return false;
  Run.DataOnly = filter->DataOnly();
  Run.Suppress = filter->SuppressPageHeadersFooters();
  Run.Progress = filter->ShowProgress();
  // The pages' objects are built from templates of their source objects while the export
  // runs (a source object's property line is read once instead of once for every page).
  TfrxPreparedObjectTemplates templates(FDictionary.get());
  struct TTemplatesScope {
    TfrxPreparedObjectTemplates*& Slot;
    TfrxPreparedObjectTemplates* Previous;
    ~TTemplatesScope() { Slot = Previous; }
  } templatesScope{FTemplates, FTemplates};
  FTemplates = &templates;
  TfrxCustomPreview* preview = FReport->Preview();
  auto close = [&](TClosingSteps& closing) {
    if (preview) {
      closing.Run([&] { preview->HideMessage(); });
      closing.Run([&] { preview->Refresh(); });
    }
    if (Run.Progress) closing.Run([&] { FReport->InternalOnProgressStop(ptExporting); });
    closing.Run([&] { filter->Finish(); });
  };
  try {
    if (preview) {
      preview->Lock();
      preview->Refresh();
    }
    if (Run.Progress) FReport->InternalOnProgressStart(ptExporting);
    for (Integer i = 0; i < Run.Total; ++i) {
      ExportPage(i, Run);
      // The progress window's cancel button and the preview are served between pages.
      if (Application) Application->ProcessMessages();
    }
  } catch (...) {
    TClosingSteps closing;
    close(closing);
    throw;
  }
  TClosingSteps closing;
  close(closing);
  closing.RethrowFirst();
  // A filter that reported an error of its own has not written its output whole.
  return !filter->OutputFailed();
}

void TfrxPreviewPages::ExportPage(Integer Index, TExportRun& Run) {
  if (!Run.Selected.empty() && !Run.Selected[static_cast<size_t>(Index)]) return;
  // Held: the filter and the progress window may handle events, and what those run (a page
  // drawn, a print) may empty the cache while the page is exported.
  const std::shared_ptr<TfrxReportPage> held = HoldPage(Index);
  TfrxReportPage* page = held.get();
  if (!page) return;
  if (Run.Progress) FReport->InternalOnProgress(ptExporting, Index + 1);
  TfrxCustomExportFilter* filter = Run.Filter;
  filter->StartPage(page, Index);
  // After the page: with a preview it stays cached and is drawn at its paper corner again;
  // without one the cache is emptied, so an export holds one rebuilt page at a time.
  auto release = [&] {
    if (!FReport->Preview()) {
      ClearPageCache();
    } else {
      page->SetLeft(0);
      page->SetTop(0);
    }
  };
  try {
    const Extended left = page->MirrorMargins() && Index % 2 == 1 ? page->RightMargin() : page->LeftMargin();
    page->SetLeft(left * kUnitsPerMM);
    page->SetTop(page->TopMargin() * kUnitsPerMM);
    {
      auto background = std::make_unique<TfrxPictureView>(nullptr);
      background->SetName(frxPageBackgroundName);
      background->SetColor(page->Color());
      background->SetFrame(page->Frame());
      background->SetPicture(page->BackPicture());
      background->SetStretched(true);
      background->SetKeepAspectRatio(false);
      background->SetBounds(page->Left(), page->Top(),
                            page->Width() - (page->LeftMargin() + page->RightMargin()) * kUnitsPerMM,
                            page->Height() - (page->TopMargin() + page->BottomMargin()) * kUnitsPerMM);
      ExportOneObject(background.get(), Run);
    }
    const TList* objects = page->Objects();
    const bool first = Index == 0, last = Index == Run.Total - 1;
    for (Integer k = 0; k < objects->Count(); ++k) {
      TfrxComponent* c = ItemAs<TfrxComponent>(objects, k);
      if (!c) continue;
      if (Run.Suppress && ((!first && ObjectAs<TfrxPageHeader>(c)) || (!last && ObjectAs<TfrxPageFooter>(c))))
        continue;
      ExportOneObject(c, Run);
      // The band's own objects; objects nested deeper travel with their container.
      if (const TList* children = c->ChildrenIfAny())
        for (Integer j = 0; j < children->Count(); ++j)
          if (TfrxComponent* o = ItemAs<TfrxComponent>(children, j)) ExportOneObject(o, Run);
    }
  } catch (...) {
    TClosingSteps closing;
    closing.Run([&] { filter->FinishPage(page, Index); });
    closing.Run(release);
    throw;
  }
  TClosingSteps closing;
  closing.Run([&] { filter->FinishPage(page, Index); });
  closing.Run(release);
  closing.RethrowFirst();
}

void TfrxPreviewPages::ExportOneObject(TfrxComponent* Obj, TExportRun& Run) {
  if (Run.DataOnly && !ObjectAs<TfrxDataBand>(Obj->Parent())) return;
  if (auto* m = ObjectAs<TfrxCustomMemoView>(Obj)) {
    if (m->Highlight()->Active()) m->SetFont(m->Highlight()->Font());
    m->FTotalPages = Run.Total;
    m->FCopyNo = 1;
    m->ExtractMacros();
    if (m->AutoWidth()) {
      if (!Run.Bitmap) Run.Bitmap = std::make_unique<TBitmap>(1, 1);
      m->Draw(Run.Bitmap->Canvas(), 1, 1, 0, 0);
    }
  }
  Run.Filter->ExportObject(Obj);
  if (FReport->Terminated()) throw EExportTerminated();
}

// ---------------------------------------------------------------------------------------
// Object links

void TfrxPreviewPages::ObjectOver(Integer Index, Integer X, Integer Y, TMouseButton Button, TShiftState Shift,
                                  Extended Scale, Extended OffsetX, Extended OffsetY, bool Click, TCursor& Cursor,
                                  bool DBClick) {
  if (!FReport || Index < 0 || Index >= Count() || EngineRunning()) return;
  // Held to the end: the status texts below let the window handle its events, and a command
  // they run (a print, an export, a page edit, a search) may empty the page cache meanwhile.
  std::shared_ptr<TfrxReportPage> held;
  try {
    held = HoldPage(Index);
  } catch (const Exception&) {
    // A damaged page of a loaded file: the pointer over it does nothing.
    return;
  }
  TfrxReportPage* page = held.get();
  if (!page) return;
  const Int64 edits = FEditCount;
  const Extended margin = page->MirrorMargins() && Index % 2 == 1 ? page->RightMargin() : page->LeftMargin();
  OffsetX += Scale * kUnitsPerMM * margin;
  OffsetY += Scale * kUnitsPerMM * page->TopMargin();
  FReport->SetProgressMessage(String(), false);
  FReport->SetProgressMessage(String(), true);
  TfrxCustomPreview* preview = FReport->Preview();
  const bool reportHints = preview && preview->UseReportHints();
  THitWalk walk(X, Y, Scale, frxRound(OffsetX), frxRound(OffsetY), reportHints ? preview : nullptr);
  walk.Walk(page);
  TfrxGroupHeader* drill = walk.Drill;
  if (TfrxView* v = walk.Found) {
    if (v->Cursor() != crDefault) Cursor = v->Cursor();
    const String url = v->URL();
    if (!url.empty()) {
      FReport->SetProgressMessage(url, false);
      if (v->Cursor() == crDefault) Cursor = crHandPoint;
    }
    if (!v->Hint().empty() && v->ShowHint() && reportHints) {
      const String& text = v->Hint();
      const size_t bar = text.find(u'|');
      const String shortPart = bar == String::npos ? text : text.substr(0, bar);
      const String longPart = bar == String::npos ? text : text.substr(bar + 1);
      FReport->SetProgressMessage(longPart, true);
      preview->SetHint(shortPart);
      preview->SetShowHint(true);
    }
    if (!Click || drill) {
      if (FReport->OnMouseOverObject) FReport->OnMouseOverObject(v);
    } else {
      if (!url.empty()) {
        const String target = url.substr(1, kLinkTargetLength);
        if (url[0] == u'@') {
          // A page number that is not a whole number is a broken link: the click does nothing.
          Integer n = 0;
          if (!TryStrToInt(target, n)) return;
          if (preview) preview->SetPageNo(n);
        } else if (url[0] == u'#') {
          if (TfrxXMLItem* anchor = FindAnchor(target)) {
            Integer p = 0, top = 0;
            if (!TryStrToInt(anchor->GetProp(u"page"), p) || !TryStrToInt(anchor->GetProp(u"top"), top) ||
                p == std::numeric_limits<Integer>::max())
              return;
            if (preview) preview->SetPosition(p + 1, top);
          }
        } else if (IsShellLink(url)) {
          ShellExecute(nullptr, String(), url, String(), String(), SW_SHOWNORMAL);
        }
      }
      bool modified = false;
      FReport->DoPreviewClick(v, Button, Shift, modified, DBClick);
      if (modified) {
        // Stores the changed page, unless the document changed under it meanwhile (a page
        // added or deleted, another report built): then Index may name another page.
        if (FEditCount == edits) ModifyPage(Index, page);
        if (preview) preview->Invalidate();
      }
    }
  }

  if (drill) {
    Cursor = crHandPoint;
    if (Click && Button == mbLeft) {
      TStrings* state = FReport->DrillState();
      const Integer k = state->IndexOf(drill->DrillName());
      if (k < 0)
        state->Add(drill->DrillName());
      else
        state->Delete(k);
      if (preview) preview->RefreshReport();
    }
  }
}
