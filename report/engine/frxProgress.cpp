/*
 * Shows a small borderless progress window and keeps the form that was active beneath it disabled
 * meanwhile. The constructor remembers and disables that form; hiding or destroying the window
 * enables it again through EnableActiveForm. Execute resets the state and shows the window, then
 * the caller advances it with Tick or SetPosition. SetPosition also pumps the message queue, which
 * lets a click on Cancel arrive in the middle of a loop. The click only sets FTerminated and
 * closes the window, so the loop has to read the flag and stop itself.
 */
#include "report/engine/frxProgress.h"

#include "platform/ui/Windows.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CLASS(TfrxProgress, TForm)

TfrxProgress::TfrxProgress(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  // Qualified because this class declares its own SetPosition(Integer), the bar position, which
  // hides the form's.
  TForm::SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetPixelsPerInch(96);
  SetScaled(false);
  SetClientWidth(271);
  SetClientHeight(101);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alClient);
  Panel1->SetBevelWidth(2);
  Panel1->SetCaption(String());

  LMessage = new TLabel(this);
  LMessage->SetParent(Panel1);
  LMessage->SetAutoSize(false);
  LMessage->SetBounds(16, 11, 237, 20);
  LMessage->SetAlignment(taCenter);
  LMessage->Font()->SetName(u"Tahoma");
  LMessage->Font()->SetSize(8);

  Bar = new TProgressBar(this);
  Bar->SetParent(Panel1);
  Bar->SetBounds(16, 37, 237, 17);
  Bar->SetStep(1);
  Bar->SetMin(0);
  Bar->SetMax(100);
  Bar->SetPosition(0);

  CancelB = new TButton(this);
  CancelB->SetParent(Panel1);
  CancelB->SetBounds(100, 64, 75, 25);
  CancelB->SetCaption(GetResourceTable()->GetTextById(2));
  CancelB->Font()->SetName(u"Tahoma");
  CancelB->Font()->SetSize(8);
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  CancelB->OnClick = [this](TObject*) { SetTerminated(true); };

  // The window has no caption: it is dragged by its whole client area.
  auto down = [this](TControl* c) {
    c->OnMouseDown = [this, c](TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
      if (Button != mbLeft) return;
      FDragging = true;
      FDragStart = c->ClientToScreen(Point(X, Y));
      FDragOrigin = Point(Left(), Top());
    };
    c->OnMouseMove = [this, c](TObject*, TShiftState Shift, Integer X, Integer Y) {
      // The button state is tested besides the flag, so a mouse-up that never reached the control
      // does not leave the window following the pointer.
      if (!FDragging || !Shift.Contains(ssLeft)) return;
      TPoint p = c->ClientToScreen(Point(X, Y));
      // Works in screen coordinates, as client coordinates shift with the window. Pressed at (500,
      // 300) with the window at (400, 250), a move to (510, 295) puts it at (410, 245).
      SetBounds(FDragOrigin.X + p.X - FDragStart.X, FDragOrigin.Y + p.Y - FDragStart.Y, Width(), Height());
    };
    c->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, Integer, Integer) { FDragging = false; };
  };
  down(Panel1);
  down(LMessage);

  if (frxRightToLeftUI()) {
    SetBiDiMode(bdRightToLeft);
    frxMirrorControls(this);
  }

  FActiveForm = Screen ? Screen->ActiveForm() : nullptr;
  if (FActiveForm == this) FActiveForm = nullptr;
  if (FActiveForm) {
    // Asks for Notification when that form is destroyed, so the pointer is cleared before
    // EnableActiveForm could use it.
    FActiveForm->FreeNotification(this);
    FActiveForm->SetEnabled(false);
  }
}

TfrxProgress::~TfrxProgress() { EnableActiveForm(); }

void TfrxProgress::EnableActiveForm() {
  if (!FActiveForm) return;
  // Enabling comes before SetFocus because a disabled window cannot take the keyboard focus.
  FActiveForm->SetEnabled(true);
  // The window the progress stood over takes the keyboard back, when the progress window had
  // taken it.
  if (FTookFocus && FActiveForm->Visible() && !FActiveForm->IsDestroying()) FActiveForm->SetFocus();
  // The destructor calls this again after DoHide; with the flag cleared, that second call does not
  // pull the focus back once more.
  FTookFocus = false;
}

void TfrxProgress::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActiveForm) FActiveForm = nullptr;
}

void TfrxProgress::DoHide() {
  TForm::DoHide();
  EnableActiveForm();
}

void TfrxProgress::Execute(Integer MaxValue, const String& Msg, bool Canceled, bool Progress) {
  FTerminated = false;
  CancelB->SetVisible(Canceled);
  SetShowProgress(Progress);
  Bar->SetMin(0);
  Bar->SetMax(MaxValue);
  FPosition = 0;
  Bar->SetPosition(0);
  SetMessage(Msg);
  Show();
  FTookFocus = FTookFocus || (Screen && Screen->ActiveForm() == this);
  if (FActiveForm && Screen) {
    // Fully visible on the screen of the form it belongs to (one work area here).
    TRect area = Screen->WorkAreaRect();
    // Right and bottom are clamped first, left and top last, so a window larger than the area
    // keeps its top left corner visible. With a right edge of 1920, a window 271 wide at 1700
    // moves to 1649.
    Integer l = Left(), t = Top();
    if (l + Width() > area.Right) l = area.Right - Width();
    if (t + Height() > area.Bottom) t = area.Bottom - Height();
    if (l < area.Left) l = area.Left;
    if (t < area.Top) t = area.Top;
    if (l != Left() || t != Top()) SetBounds(l, t, Width(), Height());
  }
  if (Application) Application->ProcessMessages();
}

void TfrxProgress::SetPosition(Integer Value) {
  FPosition = Value;
  Bar->SetPosition(Value);
  BringToFront();
  if (Application) Application->ProcessMessages();
}

void TfrxProgress::Tick() {
  // With a maximum of 100, a tick at 99 moves to 100 and further ticks do nothing, not even pump
  // messages.
  if (FPosition >= Bar->Min() && FPosition < Bar->Max()) SetPosition(FPosition + 1);
}

void TfrxProgress::SetMessage(const String& Value) {
  FMessage = Value;
  LMessage->SetCaption(Value);
  LMessage->Repaint();
}

void TfrxProgress::SetShowProgress(bool Value) {
  FShowProgress = Value;
  Bar->SetVisible(Value);
  // With the bar, the label spans 15 to 35, just above the bar at 37; without it, the label drops
  // into the bar's place.
  LMessage->SetTop(Value ? 15 : 35);
}

void TfrxProgress::SetTerminated(bool Value) {
  FTerminated = Value;
  if (Value) Close();
}
