// Start-up and shut-down of the report engine library.
#include "report/engine/frxEngineStartup.h"

#include <memory>

#include "report/engine/frxDialogWindows.h"
#include "report/engine/frxEngine.h"
#include "report/engine/frxPassword.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxProgress.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxChm.h"
#include "report/model/frxClassHooks.h"
#include "report/model/frxClass_startup.h"
#include "report/model/frxPasswordHook.h"
#include "report/model/frxRes.h"
#include "report/model/frxRunHooks.h"
#include "report/model/frxUtils.h"
#include "script/host/fs_ihoststartup.h"

namespace {
// Connects the report model to this library by filling the model's hooks, which are factories and
// callbacks held in shared variables, with implementations for the engine, prepared pages,
// outline, preview, printers, password prompt, progress window, timers and dialogs. Model code
// then reaches these only through the hooks. Start-up fills them and registers two classes for
// scripts; shut-down empties the hooks and unregisters the classes. The flag below guards both, so
// a repeated start or a shut-down without a start returns at once. It is not a counter: one
// shut-down undoes any number of starts.
bool gStarted = false;

// The progress window as the report's progress indicator.
class TfrxProgressWindowIndicator final : public TfrxProgressIndicator {
 public:
  // The window gets no owner, so FWindow alone frees it, together with the indicator. Execute runs
  // here, so an indicator is in use as soon as it exists.
  TfrxProgressWindowIndicator() : FWindow(new TfrxProgress(nullptr)) { FWindow->Execute(0, String(), true, false); }
  const String& Message() const override { return FWindow->Message(); }
  void SetMessage(const String& Value) override { FWindow->SetMessage(Value); }
  bool Terminated() const override { return FWindow->Terminated(); }
  void SetTerminated(bool Value) override { FWindow->SetTerminated(Value); }

 private:
  std::unique_ptr<TfrxProgress> FWindow;
};

// A timer of the toolkit's event loop.
class TfrxEventLoopTimer final : public TfrxReportTimer {
 public:
  TfrxEventLoopTimer(Cardinal Interval, std::function<void()> OnTimer) : FTimer(nullptr) {
    // Switched off before the interval and handler are set, so no tick can arrive half configured.
    // The timer stays off until the caller calls SetEnabled(true).
    FTimer.SetEnabled(false);
    FTimer.SetInterval(Interval);
    // The callback is moved into the handler and so lives as long as FTimer. The sender is dropped
    // because the callback takes no arguments.
    FTimer.SetOnTimer([OnTimer = std::move(OnTimer)](TObject*) { OnTimer(); });
  }
  bool Enabled() const override { return FTimer.Enabled(); }
  void SetEnabled(bool Value) override { FTimer.SetEnabled(Value); }
  Cardinal Interval() const override { return FTimer.Interval(); }

 private:
  TTimer FTimer;
};

// The application's form or data module by name: the screen's forms first, then the forms and
// data modules the application owns.
TComponent* FindFormOrDataModule(const String& Name) {
  // Either global may be null, in which case its search is skipped. SameText ignores case, and the
  // first match wins.
  if (Screen)
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (SameText(Screen->Forms(i)->Name(), Name)) return Screen->Forms(i);
  if (Application)
    for (Integer i = 0; i < Application->ComponentCount(); ++i) {
      TComponent* c = Application->Components(i);
      // The application can own other kinds of components; one with the same name but another type
      // is passed over.
      if ((c->Is<TCustomForm>() || c->Is<TDataModule>()) && SameText(c->Name(), Name)) return c;
    }
  return nullptr;
}

}  // namespace

void frxEngineStartup() {
  if (gStarted) return;
  // The cursors of the preview and the designer.
  frxLoadCursor(crHand, "frxHAND", 9, 0);
  frxLoadCursor(crZoom, "frxZOOM", 12, 12);
  frxLoadCursor(crFormat, "frxFORMAT", 2, 1);
  if (frxStartupTrace) frxStartupTrace("Cursors");
  // Report scripts reach forms, dialogs, graphics and automation objects.
  fsHostStartup();
  TfrxPrinterHooks& h = frxPrinterHooks();
  // The printer list is fetched inside each lambda, so installing the hooks does not touch it and
  // each call asks the printer selected at that moment.
  h.DefPaper = [] { return GetPrinterList()->Printer()->DefPaper(); };
  h.DefPaperWidth = [] { return GetPrinterList()->Printer()->DefPaperWidth(); };
  h.DefPaperHeight = [] { return GetPrinterList()->Printer()->DefPaperHeight(); };
  h.DefOrientation = [] { return GetPrinterList()->Printer()->DefOrientation(); };
  h.FindStandardPaper = [](Integer PaperSize, Extended& Width, Extended& Height) {
    return FindStandardPaper(PaperSize, Width, Height);
  };
  h.SelectPrinter = [](const String& PrinterName) {
    TfrxPrinters* list = GetPrinterList();
    Integer i = list->IndexOf(PrinterName);
    // An unknown name returns false and leaves the selected printer as it was.
    if (i == -1) return false;
    list->SetPrinterIndex(i);
    return true;
  };
  frxEngineClass = frxCreateEngine;
  frxPreviewPagesClass = [](TfrxReport* AReport) -> TfrxCustomPreviewPages* { return new TfrxPreviewPages(AReport); };
  frxOutlineClass = [](TfrxCustomPreviewPages* APreviewPages) -> TfrxCustomOutline* {
    return new TfrxOutline(APreviewPages);
  };
  frxPreviewFormClass = frxCreatePreviewForm;
  frxAskPassword = [](String& Password) {
    // Owned by the application, freed in every case.
    std::unique_ptr<TfrxPasswordForm> form(new TfrxPasswordForm(Application));
    // Unless the dialog is confirmed, the caller's string is left untouched and the result is
    // false.
    if (form->ShowModal() != mrOk) return false;
    Password = form->PasswordE->Text();
    return true;
  };
  frxSetPreviewControlClass(TfrxCustomPreview::StaticClass());
  frxShowProgressWindow = [] { return std::unique_ptr<TfrxProgressIndicator>(new TfrxProgressWindowIndicator); };
  frxMakeReportTimer = [](Cardinal Interval, std::function<void()> OnTimer) {
    return std::unique_ptr<TfrxReportTimer>(new TfrxEventLoopTimer(Interval, std::move(OnTimer)));
  };
  frxDialogWindowClass = frxCreateDialogWindow;
  frxProcessPendingEvents = [] { Application->ProcessMessages(); };
  frxOpenHelpFile = [](const String& File) { OpenDocument(File); };
  frxFindGlobalModule = FindFormOrDataModule;
  // Scripts find the engine and outline classes by name in the class registry.
  RegisterClasses({TfrxEngine::StaticClass(), TfrxOutline::StaticClass()});
  // Set last, so a start that an exception cuts short is run in full by the next call.
  gStarted = true;
}

void frxEngineShutdown() {
  if (!gStarted) return;
  // Assigning a default-made structure drops every printer hook at once, so one added at start-up
  // needs no line of its own here. The separate variables below do: each new one must also be
  // cleared.
  frxPrinterHooks() = TfrxPrinterHooks();
  frxEngineClass = nullptr;
  frxPreviewPagesClass = nullptr;
  frxOutlineClass = nullptr;
  frxPreviewFormClass = nullptr;
  frxAskPassword = nullptr;
  frxSetPreviewControlClass(nullptr);
  frxShowProgressWindow = nullptr;
  frxMakeReportTimer = nullptr;
  frxDialogWindowClass = nullptr;
  frxProcessPendingEvents = nullptr;
  frxOpenHelpFile = nullptr;
  frxFindGlobalModule = nullptr;
  frxFreeHiddenParentForm();
  UnRegisterClass(TfrxEngine::StaticClass());
  UnRegisterClass(TfrxOutline::StaticClass());
  // Lets a later start install everything again.
  gStarted = false;
}

bool frxEngineStarted() { return gStarted; }
