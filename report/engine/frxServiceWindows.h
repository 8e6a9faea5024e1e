#pragma once
// The window bases of the report's services: the preview control, the preview window and the
// designer window (with the base of the designer's wizards). The report model reaches them
// through the interfaces they implement (IfrxPreview, IfrxPreviewForm, IfrxDesigner of
// report/model/frxClass_services.h); the engine's preview and the designer library derive
// from them (frxServiceWindows.cpp).
#include <memory>

#include "platform/ui/Forms.h"
#include "report/model/frxClass.h"

class TfrxCustomPreview : public TCustomControl, public IfrxPreview {
  FENWIC_CLASS(TfrxCustomPreview, TCustomControl)
 public:
  explicit TfrxCustomPreview(TComponent* AOwner) : TCustomControl(AOwner) {}
  void Init() override;
  virtual void Lock();
  virtual void Unlock();
  virtual void RefreshReport();
  void InternalOnProgressStart(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  void InternalOnProgress(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  void InternalOnProgressStop(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  // What the prepared document's export driver and link handling ask of the preview; the
  // preview control overrides them, the defaults do nothing. PageNo is the 1-based current
  // page; SetPosition shows page PageN (1-based) scrolled to Top (report units); HideMessage
  // removes the message the control shows over the pages. Hint and ShowHint set the hint
  // shown over the workspace (the defaults store it on the control). Invalidate and Repaint
  // are the control's own virtual members.
  virtual Integer PageNo() { return 0; }
  virtual void SetPageNo(Integer Value) {}
  virtual void SetPosition(Integer PageN, Integer Top) {}
  virtual void HideMessage() {}
  virtual void SetHint(const String& Value) { TCustomControl::SetHint(Value); }
  virtual void SetShowHint(bool Value) { TCustomControl::SetShowHint(Value); }

  TComponent* LinkComponent() override { return this; }
  TfrxCustomPreview* PreviewControl() override { return this; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* V) override { FPreviewPages = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) override { FReport = V; }
  bool UseReportHints() const { return FUseReportHints; }
  void SetUseReportHints(bool V) { FUseReportHints = V; }

 protected:
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  TfrxReport* FReport = nullptr;
  bool FUseReportHints = false;
};

// The preview window the report opens (implemented with the preview window): its inner
// preview control, Init, the status text and whether it frees itself when closed. The
// report shows it with ShowModal or Show and closes it with Close.
class TfrxCustomPreviewForm : public TForm, public IfrxPreviewForm {
  FENWIC_CLASS(TfrxCustomPreviewForm, TForm)
 public:
  explicit TfrxCustomPreviewForm(TComponent* AOwner) : TForm(AOwner) {}
  virtual TfrxCustomPreview* Preview();
  void Init() override;
  void SetMessageText(const String& Value, bool IsHint = false) override;
  bool FreeOnClose() const { return FFreeOnClose; }
  void SetFreeOnClose(bool Value) override { FFreeOnClose = Value; }

  TComponent* LinkComponent() override { return this; }
  TfrxCustomPreviewForm* PreviewWindow() override { return this; }
  IfrxPreview* PreviewLink() override { return Preview(); }
  void SetWindowPosition(TPosition Value) override { SetPosition(Value); }
  void ShowWindow() override { Show(); }
  void ShowWindowModal() override { ShowModal(); }
  void CloseWindow() override { Close(); }

 protected:
  bool FFreeOnClose = false;
};

class TfrxCustomDesigner : public TForm, public IfrxDesigner {
  FENWIC_CLASS(TfrxCustomDesigner, TForm)
 public:
  TfrxCustomDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner = false);
  ~TfrxCustomDesigner() override;

  // Stores the flag; true also sets the report's Modified.
  virtual void SetModified(bool Value);
  virtual void SetPage(TfrxPage* Value) { FPage = Value; }
  virtual String GetCode();
  virtual String InsertExpression(const String& Expr);
  virtual void Lock();
  virtual void ReloadPages(Integer Index);
  virtual void ReloadReport();
  void UpdateDataTree() override;
  virtual void UpdatePage();
  // Queued by the report right after it creates the designer (the message WM_USER + 1):
  // the designer raises its start-up screen hook here.
  virtual void WMStartUp() {}

  TComponent* LinkComponent() override { return this; }
  TfrxCustomDesigner* DesignerWindow() override { return this; }
  void QueueStartUp() override;
  void SetWindowStyle(TFormStyle Value) override { SetFormStyle(Value); }
  void BringWindowToFront() override { BringToFront(); }
  void ShowWindow() override { Show(); }
  void ShowWindowModal(bool Drain) override;
  void EmbedIn(TComponent* Panel) override;

  bool IsPreviewDesigner() const { return FIsPreviewDesigner; }
  bool Modified() const { return FModified; }
  TList* Objects() const { return FObjects.get(); }
  TfrxReport* Report() const { return FReport; }
  TList* SelectedObjects() const { return FSelectedObjects.get(); }
  TfrxPage* Page() const { return FPage; }
  String Code() { return GetCode(); }
  bool UseObjectFont() const { return FUseObjectFont; }
  void SetUseObjectFont(bool V) { FUseObjectFont = V; }
  const String& MemoFontName() const { return FMemoFontName; }
  void SetMemoFontName(const String& V) { FMemoFontName = V; }
  Integer MemoFontSize() const { return FMemoFontSize; }
  void SetMemoFontSize(Integer V) { FMemoFontSize = V; }
  TCustomForm* ParentForm() const { return FParentForm; }
  void SetParentForm(TCustomForm* V) { FParentForm = V; }

 protected:
  TfrxReport* FReport;
  bool FIsPreviewDesigner;
  String FMemoFontName;
  Integer FMemoFontSize = 0;
  bool FUseObjectFont = false;
  TCustomForm* FParentForm = nullptr;
  bool FModified = false;
  std::unique_ptr<TList> FObjects;
  TfrxPage* FPage = nullptr;
  std::unique_ptr<TList> FSelectedObjects;
};

// A report wizard of the designer's New... gallery.
class TfrxCustomWizard : public TComponent {
  FENWIC_CLASS(TfrxCustomWizard, TComponent)
 public:
  // AOwner is the designer; Report is the designer's report.
  explicit TfrxCustomWizard(TComponent* AOwner);
  virtual String GetDescription() const { return String(); }
  virtual bool Execute();
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  TfrxReport* Report() const { return FReport; }

 protected:
  TfrxCustomDesigner* FDesigner = nullptr;
  TfrxReport* FReport = nullptr;
};
