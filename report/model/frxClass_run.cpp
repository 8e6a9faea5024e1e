// The report run: preparing (script, engine, the reload that discards what the run changed),
// showing the preview, printing, exporting, opening the designer, and the progress the
// engine, printing and exporting report.
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRunHooks.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"

// ---------------------------------------------------------------------------------------
// Preparing

namespace {

// Shows Window modally through Show, then frees it and clears Link, the report's pointer to
// it, also where showing throws. A window whose close action freed it already (its deferred
// release ran while the messages were handled) is not freed a second time.
template <class TLink, class TShow>
void ShowModalThenFree(TComponent* Window, TLink*& Link, TShow Show) {
  struct TFree {
    TLink*& L;
    TComponent* W;
    THandle32 H;
    ~TFree() {
      if (TObject::FromHandle(H) == W) delete W;
      L = nullptr;
    }
  } free{Link, Window, Window->Handle()};
  Show();
}

}  // namespace

void TfrxReport::CheckReportDataSets() {
  for (Integer i = 0; i < FDataSets->Count(); ++i) {
    TfrxDataSetItem* item = FDataSets->Items(i);
    if (!item->DataSet())
      FErrors->Add(Format(GetResourceTable()->Get(u"clDSNotExist"), {item->DataSetName()}));
  }
}

bool TfrxReport::PrepareReport(bool ClearLastReport) {
  if (ClearLastReport) FPreviewPages->Clear();
  FErrors->Clear();
  FTerminated = false;
  bool result = false;

  CheckReportDataSets();
  if (FErrors->Count() == 0) {
    const String password = FReportOptions->Password();
    const bool destroyForms = FEngineOptions->DestroyForms();
    const Integer splicingLine = FPrintOptions->FSplicingLine;
    // The template is saved before the run and read back after it, so whatever the script
    // changed (and every dialog form it made) is discarded. The temporary file goes on every
    // path; it is declared before the stream, which is closed first.
    struct TTempFile {
      String Name;
      ~TTempFile() {
        if (!Name.empty()) DeleteFile(Name);
      }
    } tempFile;
    std::unique_ptr<TStream> work;
    if (destroyForms) {
      if (FEngineOptions->UseFileCache()) {
        tempFile.Name = CreateTempFileInFolder(FEngineOptions->TempDir());
        work = std::make_unique<TFileStream>(tempFile.Name, fmCreate);
      } else {
        work = std::make_unique<TMemoryStream>();
      }
      FReportOptions->SetPassword(String());
      try {
        SaveToStream(work.get(), true, false, false);
      } catch (...) {
        FReportOptions->SetPassword(password);
        throw;
      }
    }

    bool closePreview = false;
    try {
      if (OnBeginDoc) OnBeginDoc(this);
      if (PrepareScript()) {
        if (OnAfterScriptCompile) OnAfterScriptCompile(this);
        if (FScript->Statement() && FScript->Statement()->Count() > 0) FScript->Execute();
        const bool ran = !FTerminated && FEngine->Run();
        if (ran) {
          if (OnEndDoc) OnEndDoc(this);
          result = true;
        } else {
          closePreview = true;
        }
      }
    } catch (const Exception& E) {
      FErrors->Add(E.Message());
      closePreview = true;
    }
    // A compile error leaves the preview open (its error is in Errors already).
    if (closePreview && FPreviewForm) FPreviewForm->CloseWindow();

    if (destroyForms) {
      const String errors = FErrors->Text();
      FReloading = true;
      struct TRestore {
        TfrxReport* R;
        const String& Password;
        Integer Splicing;
        ~TRestore() {
          R->FReloading = false;
          R->FReportOptions->SetPassword(Password);
          R->FPrintOptions->FSplicingLine = Splicing;
        }
      };
      {
        TRestore restore{this, password, splicingLine};
        work->SetPosition(0);
        LoadFromStream(work.get());
      }
      work.reset();
      FErrors->SetText(errors);
    }
  }

  if (FErrors->Count() > 0) {
    result = false;
    ReportErrorBySilentMode(this, GetResourceTable()->Get(u"clErrors") + u"\r\n" + FErrors->Text());
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// Showing, printing, exporting

void TfrxReport::ShowReport(bool ClearLastReport) {
  if (ClearLastReport) FPreviewPages->Clear();
  if (FOldStyleProgress) {
    if (PrepareReport(false)) ShowPreparedReport();
    return;
  }
  // The timer is made on first use: a report that is never shown needs no event loop.
  if (!FTimer && frxMakeReportTimer) FTimer = frxMakeReportTimer(50, [this] { PrepareOnTimer(); });
  if (!FTimer) {
    // No event loop would build the pages after the window shows: build them first.
    if (PrepareReport(false)) ShowPreparedReport();
    return;
  }
  FTimer->SetEnabled(true);
  ShowPreparedReport();
}

void TfrxReport::PrepareOnTimer() {
  if (FTimer) FTimer->SetEnabled(false);
  PrepareReport(false);
}

void TfrxReport::ShowPreparedReport() {
  SetPreviewForm(nullptr);
  if (FPreview) {
    FPreview->SetReport(this);
    FPreview->SetPreviewPages(FPreviewPages.get());
    FPreview->Init();
    return;
  }
  if (!frxPreviewFormClass) throw EInvalidOperation(u"The report preview window is not available");
  IfrxPreviewForm* form = frxPreviewFormClass();
  SetPreviewForm(form);
  // The window tells the report when it goes, so a modeless one closed by the user leaves
  // nothing behind that points at it.
  TComponent* formComponent = FPreviewFormComponent;
  formComponent->FreeNotification(this);
  IfrxPreview* inner = form->PreviewLink();
  FPreview = inner;
  FPreviewComponent = inner ? inner->LinkComponent() : nullptr;
  if (inner) {
    inner->SetReport(this);
    inner->SetPreviewPages(FPreviewPages.get());
    FPreviewComponent->FreeNotification(this);
  }
  form->Init();
  if (OnPreview) OnPreview(this);
  if (FPreviewOptions->FMaximized) form->SetWindowPosition(poDesigned);
  if (FPreviewOptions->FModal) {
    ShowModalThenFree(formComponent, FPreviewForm, [form] { form->ShowWindowModal(); });
    FPreviewFormComponent = nullptr;
  } else {
    // Every top-level window has its own task-bar button here; MDIChild changes nothing.
    form->SetFreeOnClose(true);
    form->ShowWindow();
  }
}

bool TfrxReport::Print() { return FPreviewPages->Print(); }

bool TfrxReport::Export(TfrxCustomExportFilter* Filter) { return FPreviewPages->Export(Filter); }

// ---------------------------------------------------------------------------------------
// Designing

namespace {

void PrepareDataSetsForDesign(TfrxReport* Report) {
  TList* all = Report->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* ds = ObjectAs<TfrxCustomDBDataSet>(static_cast<TObject*>(all->Items(i)))) ds->BeforeStartReport();
}

}  // namespace

void TfrxReport::DesignReport(bool Modal, bool MDIChild) {
  if (FDesigner || !frxDesignerClass) return;
  FScript->ClearItems(this);
  PrepareDataSetsForDesign(this);
  FModified = false;
  IfrxDesigner* designer = frxDesignerClass(nullptr, this, false);
  FDesigner = designer;
  if (MDIChild) designer->SetWindowStyle(fsMDIChild);
  designer->QueueStartUp();
  if (Modal) {
    ShowModalThenFree(designer->LinkComponent(), FDesigner, [designer] { designer->ShowWindowModal(true); });
  } else {
    designer->ShowWindow();
  }
}

void TfrxReport::DesignReport(TObject*, TObject*) {
  if (FDesigner) FDesigner->BringWindowToFront();
}

void TfrxReport::DesignReportInPanel(TComponent* Panel) {
  if (FDesigner || !frxDesignerClass || !Panel) return;
  FScript->ClearItems(this);
  PrepareDataSetsForDesign(this);
  FModified = false;
  IfrxDesigner* designer = frxDesignerClass(nullptr, this, false);
  FDesigner = designer;
  designer->QueueStartUp();
  designer->EmbedIn(Panel);
}

bool TfrxReport::DesignPreviewPage() {
  if (FDesigner || !frxDesignerClass) return false;
  IfrxDesigner* designer = frxDesignerClass(nullptr, this, true);
  FDesigner = designer;
  ShowModalThenFree(designer->LinkComponent(), FDesigner, [designer] { designer->ShowWindowModal(false); });
  return FModified;
}

// ---------------------------------------------------------------------------------------
// Progress

std::function<std::unique_ptr<TfrxProgressIndicator>()> frxShowProgressWindow;
std::function<void()> frxProcessPendingEvents;
std::function<std::unique_ptr<TfrxReportTimer>(Cardinal Interval, std::function<void()> OnTimer)>
    frxMakeReportTimer;

void TfrxReport::FreeProgress() {
  // Forgotten before it goes: closing the window may run events that ask the report.
  std::unique_ptr<TfrxProgressIndicator> p = std::move(FProgress);
}

void TfrxReport::InternalOnProgressStart(TfrxProgressType ProgressType) {
  if (FEngineOptions->EnableThreadSafe()) return;
  if (OnProgressStart) OnProgressStart(this, ProgressType, 0);
  if ((FOldStyleProgress || ProgressType != ptRunning) && FShowProgress) {
    FreeProgress();
    if (frxShowProgressWindow) FProgress = frxShowProgressWindow();
  }
  if (FPreview && ProgressType == ptRunning) FPreview->InternalOnProgressStart(this, ProgressType, 0);
  if (frxProcessPendingEvents) frxProcessPendingEvents();
}

void TfrxReport::InternalOnProgress(TfrxProgressType ProgressType, Integer Progress) {
  if (FEngineOptions->EnableThreadSafe()) return;
  if (OnProgress) OnProgress(this, ProgressType, Progress);
  if ((FOldStyleProgress || ProgressType != ptRunning) && FShowProgress && FProgress) {
    String key;
    switch (ProgressType) {
      case ptRunning: key = FEngine->FinalPass() ? u"prRunning" : u"prRunningFirst"; break;
      case ptExporting: key = u"prExporting"; break;
      case ptPrinting: key = u"prPrinting"; break;
    }
    FProgress->SetMessage(Format(GetResourceTable()->Get(key), {Progress}));
    if (FProgress->Terminated()) SetTerminated(true);
  }
  if (FPreview && ProgressType == ptRunning) FPreview->InternalOnProgress(this, ProgressType, Progress - 1);
  if (frxProcessPendingEvents) frxProcessPendingEvents();
}

void TfrxReport::InternalOnProgressStop(TfrxProgressType ProgressType) {
  if (FEngineOptions->EnableThreadSafe()) return;
  if (OnProgressStop) OnProgressStop(this, ProgressType, 0);
  if ((FOldStyleProgress || ProgressType != ptRunning) && FShowProgress) FreeProgress();
  if (FPreview && ProgressType == ptRunning) FPreview->InternalOnProgressStop(this, ProgressType, 0);
  if (frxProcessPendingEvents) frxProcessPendingEvents();
}

void TfrxReport::SetProgressMessage(const String& Value, bool Ishint) {
  if (FEngineOptions->EnableThreadSafe()) return;
  if (FOldStyleProgress && FEngine->Running() && FShowProgress && FProgress) FProgress->SetMessage(Value);
  if (FPreviewForm) FPreviewForm->SetMessageText(Value, Ishint);
  if (frxProcessPendingEvents) frxProcessPendingEvents();
}
