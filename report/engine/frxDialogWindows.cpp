// The window of a dialog page, the native control of a dialog control and the hidden parent
// window of controls that are on no dialog page.
#include "report/engine/frxDialogWindows.h"

namespace {
// The page's Tag while its window is created under thread-safe mode.
constexpr Integer kThreadSafeTag = 318;
}  // namespace

// Puts dialog pages and dialog controls on screen. A page works through a window object that
// forwards to a form it owns, and a dialog control works through a peer that forwards to a native
// control it owns. Events travel the other way, from the form into the page's handlers, once
// Initialize has hooked them, so Initialize has to run before ShowModal. Controls with neither a
// parent control nor a page window sit on one hidden form, which a file-level pointer shares and
// which must let go of its controls before it is freed.
FENWIC_IMPLEMENT_CLASS(TfrxDialogForm, TForm)
FENWIC_IMPLEMENT_CLASS(TParentForm, TForm)

// ---------------------------------------------------------------------------------------
// TfrxDialogForm

TfrxDialogForm::TfrxDialogForm(TComponent* AOwner) : TForm(nullptr) {
  // AOwner is only asked for its Tag; TForm gets nullptr, so the component does not free this
  // form. A null AOwner counts as not thread-safe.
  FThreadSafe = AOwner && AOwner->Tag() == kThreadSafeTag;
  // Such a form keeps TForm's own defaults and gets no refusing close-query handler below; its
  // handlers come from Initialize alone.
  if (FThreadSafe) return;  // the form resource is not read in thread-safe mode
  SetCaption(String());
  SetClientWidth(115);
  SetClientHeight(59);
  SetColor(clBtnFace);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  // The form sees keys before the focused control does, so the page's key handlers also run while
  // a control has the focus.
  SetKeyPreview(true);
  // Refuses to close until a dialog page replaces this handler when it initializes.
  OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
}

void TfrxDialogForm::WMExitSizeMove() {
  TForm::WMExitSizeMove();
  // Windows reports the end of a move or resize once, when the user lets go, so the page copies
  // the final bounds and not each step between.
  CallEvent(FOnModify, this);
}

// ---------------------------------------------------------------------------------------
// The window of a dialog page

// A dialog page's window over a TfrxDialogForm it owns; the form's events run the page's
// handlers.
class TfrxDialogFormWindow : public TfrxDialogWindow {
 public:
  explicit TfrxDialogFormWindow(TfrxDialogPage* Page) : FPage(Page), FForm(new TfrxDialogForm(Page)) {
    FForm->SetShowHint(true);
  }
  // The page is no owner of the form although it was passed to its constructor, so the form has to
  // be deleted here.
  ~TfrxDialogFormWindow() override { delete FForm; }
  TForm* Form() const override { return FForm; }
  Integer Left() const override { return FForm->Left(); }
  Integer Top() const override { return FForm->Top(); }
  Integer Width() const override { return FForm->Width(); }
  Integer Height() const override { return FForm->Height(); }
  void SetLeft(Integer Value) override { FForm->SetLeft(Value); }
  void SetTop(Integer Value) override { FForm->SetTop(Value); }
  void SetWidth(Integer Value) override { FForm->SetWidth(Value); }
  void SetHeight(Integer Value) override { FForm->SetHeight(Value); }
  Integer ClientWidth() const override { return FForm->ClientWidth(); }
  Integer ClientHeight() const override { return FForm->ClientHeight(); }
  void SetClientWidth(Integer Value) override { FForm->SetClientWidth(Value); }
  void SetClientHeight(Integer Value) override { FForm->SetClientHeight(Value); }
  void SetCaption(const String& Value) override { FForm->SetCaption(Value); }
  void SetColor(TColor Value) override { FForm->SetColor(Value); }
  void SetFont(TFont* Value) override { FForm->SetFont(Value); }
  TModalResult ModalResult() const override { return FForm->ModalResult(); }
  void SetModalResult(TModalResult Value) override { FForm->SetModalResult(Value); }

  void Initialize() override {
    TfrxDialogPage* p = FPage;
    TfrxDialogForm* f = FForm;
    // On a repeated call the handlers of the previous call are still hooked while the form is
    // hidden here.
    if (f->Visible()) f->Hide();
    f->SetPosition(p->Position());
    f->SetWindowState(p->WindowState());
    // The handlers hold plain pointers to the page and the form, so the page must live as long as
    // the form can raise events. Each assignment replaces the handler before it, so calling
    // Initialize again does not run page handlers twice.
    f->OnActivate = [p](TObject* Sender) { p->DoActivate(Sender); };
    f->OnClick = [p](TObject* Sender) { p->DoClick(Sender); };
    // Takes the place of the handler that refuses every close; from here on the page decides
    // through CanClose.
    f->OnCloseQuery = [p](TObject* Sender, bool& CanClose) { p->DoCloseQuery(Sender, CanClose); };
    f->OnDeactivate = [p](TObject* Sender) { p->DoDeactivate(Sender); };
    f->OnHide = [p](TObject* Sender) { p->DoHide(Sender); };
    f->OnKeyDown = [p](TObject* Sender, Word& Key, TShiftState Shift) { p->DoKeyDown(Sender, Key, Shift); };
    f->OnKeyPress = [p](TObject* Sender, Char& Key) { p->DoKeyPress(Sender, Key); };
    f->OnKeyUp = [p](TObject* Sender, Word& Key, TShiftState Shift) { p->DoKeyUp(Sender, Key, Shift); };
    f->OnShow = [p, f](TObject* Sender) {
      // The focus change of the active control is announced before the script's OnShow.
      if (TWinControl* active = f->ActiveControl()) f->SetFocusedControl(active);
      p->DoShow(Sender);
    };
    f->OnResize = [p](TObject* Sender) { p->DoResize(Sender); };
    f->OnMouseMove = [p](TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
      p->DoMouseMove(Sender, Shift, X, Y);
    };
  }

  TModalResult ShowModal() override {
    TfrxDialogPage* p = FPage;
    FForm->SetBorderStyle(p->BorderStyle());
    FForm->SetFormStyle(fsNormal);
    // Hooked only now, so moves by the user reach the page's stored bounds from the first modal
    // showing on.
    FForm->FOnModify = [p](TObject*) { p->CopyBoundsFromWindow(); };
    TModalResult result = mrNone;
    // The form is fsNormal only for the modal loop. Both ways out put fsStayOnTop back, and an
    // exception goes on to the caller afterwards.
    try {
      result = FForm->ShowModal();
    } catch (...) {
      FForm->SetFormStyle(fsStayOnTop);
      throw;
    }
    FForm->SetFormStyle(fsStayOnTop);
    return result;
  }

 private:
  TfrxDialogPage* FPage;
  TfrxDialogForm* FForm;  // owned
};

TfrxDialogWindow* frxCreateDialogWindow(TfrxDialogPage* Page) { return new TfrxDialogFormWindow(Page); }

// ---------------------------------------------------------------------------------------
// The native control of a dialog control

namespace {

// Forwards to one native control of any kind. Tab stop and focus exist only on a TWinControl, so
// those calls test the type first and do nothing for other controls.
class TfrxNativeControlPeer : public TfrxDialogControlPeer {
 public:
  explicit TfrxNativeControlPeer(TControl* AControl) : FControl(AControl) {}
  // The peer owns the control, so code that handed one over must not delete it as well.
  ~TfrxNativeControlPeer() override { delete FControl; }
  TControl* Control() const override { return FControl; }
  void Place(TControl* ParentControl, TForm* Window) override {
    // A given ParentControl decides alone: if it is no TWinControl, target is null and the control
    // goes to the hidden form, not to Window.
    TWinControl* target = ParentControl ? ObjectAs<TWinControl>(ParentControl) : Window;
    if (!target) target = GetHiddenParentForm();
    FControl->SetParent(target);
  }
  void SetBounds(Integer L, Integer T, Integer W, Integer H) override { FControl->SetBounds(L, T, W, H); }
  void SetLeft(Integer Value) override { FControl->SetLeft(Value); }
  void SetTop(Integer Value) override { FControl->SetTop(Value); }
  void SetWidth(Integer Value) override { FControl->SetWidth(Value); }
  void SetHeight(Integer Value) override { FControl->SetHeight(Value); }
  void SetVisible(bool Value) override { FControl->SetVisible(Value); }
  void SetFont(TFont* Value) override { FControl->SetFont(Value); }
  void SetParentFont(bool Value) override { FControl->SetParentFont(Value); }
  // A control with csSetCaption takes its Name as caption by default; callers can ask this before
  // they rename it.
  bool CaptionFollowsName() const override { return FControl->ControlStyle().Contains(csSetCaption); }
  String Caption() const override { return FControl->Caption(); }
  void SetCaption(const String& Value) override { FControl->SetCaption(Value); }
  TColor Color() const override { return FControl->Color(); }
  void SetColor(TColor Value) override { FControl->SetColor(Value); }
  bool Enabled() const override { return FControl->Enabled(); }
  void SetEnabled(bool Value) override { FControl->SetEnabled(Value); }
  String Hint() const override { return FControl->Hint(); }
  void SetHint(const String& Value) override { FControl->SetHint(Value); }
  bool ShowHint() const override { return FControl->ShowHint(); }
  void SetShowHint(bool Value) override { FControl->SetShowHint(Value); }
  bool TabStop() const override {
    auto* w = ObjectAs<TWinControl>(FControl);
    // Controls without a window report true whatever was set, because SetTabStop stores nothing
    // for them.
    return w ? w->TabStop() : true;
  }
  void SetTabStop(bool Value) override {
    if (auto* w = ObjectAs<TWinControl>(FControl)) w->SetTabStop(Value);
  }
  void SetFocus() override {
    if (auto* w = ObjectAs<TWinControl>(FControl)) w->SetFocus();
  }
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y) override { FControl->PaintTo(Canvas, X, Y); }

 private:
  TControl* FControl;  // owned
};

}  // namespace

std::unique_ptr<TfrxDialogControlPeer> frxControlPeer(TControl* AControl) {
  if (!AControl) return nullptr;
  return std::make_unique<TfrxNativeControlPeer>(AControl);
}

// ---------------------------------------------------------------------------------------
// The hidden parent form

namespace {
TParentForm* gHiddenParentForm = nullptr;
}

TParentForm::TParentForm(TComponent* AOwner) : TForm(AOwner) {}

void TParentForm::CreateControlWindow(TWinControl* Control) {
  // HandleNeeded makes the window handle only when there is none yet, so repeated calls do no
  // harm.
  if (Control) Control->HandleNeeded();
}

void TParentForm::ReleaseControlWindow(TWinControl* Control) {
  // A control that has meanwhile moved to another parent stays there.
  if (Control && Control->Parent() == this) Control->SetParent(nullptr);
}

TParentForm* GetHiddenParentForm() {
  if (!gHiddenParentForm) gHiddenParentForm = new TParentForm(nullptr);
  return gHiddenParentForm;
}

void ReleaseParentedControls() {
  // Losing its parent takes a control off the list, so the loop below takes index 0 until the
  // count is zero. Counting the index up would skip controls: after the first of three is gone,
  // index 1 is the former third.
  if (!gHiddenParentForm) return;
  while (gHiddenParentForm->ControlCount() > 0) gHiddenParentForm->Controls(0)->SetParent(nullptr);
}

void frxFreeHiddenParentForm() {
  if (!gHiddenParentForm) return;
  // A parent window frees the controls still on it when it is destroyed. These belong to their
  // peers, which would delete them a second time, so the form is emptied first.
  ReleaseParentedControls();
  delete gHiddenParentForm;
  // With the pointer cleared, a later GetHiddenParentForm makes a new form and does not return the
  // deleted one.
  gHiddenParentForm = nullptr;
}
