// The window bases of the report's services: the slots a concrete preview, preview window or
// designer implements raise EAbstractError here; what the report asks of them through its
// interfaces is done with the window's own members.
#include "report/engine/frxServiceWindows.h"

FENWIC_IMPLEMENT_CLASS(TfrxCustomPreview, TCustomControl)
FENWIC_IMPLEMENT_CLASS(TfrxCustomPreviewForm, TForm)
FENWIC_IMPLEMENT_CLASS(TfrxCustomDesigner, TForm)
FENWIC_IMPLEMENT_CLASS(TfrxCustomWizard, TComponent)

#define FRX_ABSTRACT(Sig, Name) \
  Sig { frxAbstractError(this, Name); }

// ---------------------------------------------------------------------------------------
// Preview control and window

FRX_ABSTRACT(void TfrxCustomPreview::Init(), "Init")
FRX_ABSTRACT(void TfrxCustomPreview::Lock(), "Lock")
FRX_ABSTRACT(void TfrxCustomPreview::Unlock(), "Unlock")
FRX_ABSTRACT(void TfrxCustomPreview::RefreshReport(), "RefreshReport")
FRX_ABSTRACT(void TfrxCustomPreview::InternalOnProgressStart(TfrxReport*, TfrxProgressType, Integer),
             "InternalOnProgressStart")
FRX_ABSTRACT(void TfrxCustomPreview::InternalOnProgress(TfrxReport*, TfrxProgressType, Integer), "InternalOnProgress")
FRX_ABSTRACT(void TfrxCustomPreview::InternalOnProgressStop(TfrxReport*, TfrxProgressType, Integer),
             "InternalOnProgressStop")
FRX_ABSTRACT(TfrxCustomPreview* TfrxCustomPreviewForm::Preview(), "Preview")
FRX_ABSTRACT(void TfrxCustomPreviewForm::Init(), "Init")
FRX_ABSTRACT(void TfrxCustomPreviewForm::SetMessageText(const String&, bool), "SetMessageText")

// ---------------------------------------------------------------------------------------
// Designer and wizard

TfrxCustomDesigner::TfrxCustomDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner)
    : TForm(AOwner), FReport(AReport), FIsPreviewDesigner(APreviewDesigner) {
  // The designer owns both lists; Objects() and SelectedObjects() hand out raw pointers that are
  // valid only as long as it lives.
  FObjects = std::make_unique<TList>();
  FSelectedObjects = std::make_unique<TList>();
}

TfrxCustomDesigner::~TfrxCustomDesigner() = default;

void TfrxCustomDesigner::SetModified(bool Value) {
  FModified = Value;
  // Only true is passed on: clearing the designer's flag leaves the report marked as modified. A
  // designer without a report just keeps its own flag.
  if (Value && FReport) FReport->SetModified(true);
}

// These slots have bodies instead of being pure virtual, so a derived designer may leave some out
// and still be created. The ones with a result contain no return statement and so rely on
// frxAbstractError raising.
FRX_ABSTRACT(String TfrxCustomDesigner::GetCode(), "GetCode")
FRX_ABSTRACT(String TfrxCustomDesigner::InsertExpression(const String&), "InsertExpression")
FRX_ABSTRACT(void TfrxCustomDesigner::Lock(), "Lock")
FRX_ABSTRACT(void TfrxCustomDesigner::ReloadPages(Integer), "ReloadPages")
FRX_ABSTRACT(void TfrxCustomDesigner::ReloadReport(), "ReloadReport")
FRX_ABSTRACT(void TfrxCustomDesigner::UpdateDataTree(), "UpdateDataTree")
FRX_ABSTRACT(void TfrxCustomDesigner::UpdatePage(), "UpdatePage")

void TfrxCustomDesigner::QueueStartUp() {
  // The lambda calls the virtual method when the queue reaches it, so a derived designer's
  // WMStartUp runs after the code that created the designer has moved on.
  PostCall([this] { WMStartUp(); });
}

void TfrxCustomDesigner::ShowWindowModal(bool Drain) {
  ShowModal();
  // Handles what is still queued once the modal loop has ended, before the caller continues.
  if (Drain) Application->ProcessMessages();
}

void TfrxCustomDesigner::EmbedIn(TComponent* Panel) {
  // A Panel that is null or not a windowed control ends the method here with nothing moved.
  auto* parent = ObjectAs<TWinControl>(Panel);
  if (!parent) return;
  SetParentForm(::GetParentForm(parent, false));
  // Run by hand because this window itself is not shown here, and before the move, while the
  // controls are still its children. The loop below takes index 0 each time, as giving a control a
  // new parent removes it from this list.
  if (OnShow) OnShow(this);
  while (ControlCount() > 0) Controls(0)->SetParent(parent);
}

TfrxCustomWizard::TfrxCustomWizard(TComponent* AOwner) : TComponent(AOwner) {
  // An owner that is not a designer leaves both FDesigner and FReport null, so wizard code has to
  // allow for that. The report is read once, at construction.
  FDesigner = ObjectAs<TfrxCustomDesigner>(AOwner);
  FReport = FDesigner ? FDesigner->Report() : nullptr;
}

FRX_ABSTRACT(bool TfrxCustomWizard::Execute(), "Execute")
