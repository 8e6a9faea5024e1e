// Dialog pages: a page that is a dialog window shown before the report is built. The page
// and its window are kept in step (position, outer and client size, caption, colour, font);
// the window's events run the page's script events through the report. Without the report
// engine the page has a stand-in for its window that keeps the bounds a window would have.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

TfrxDialogWindowClass frxDialogWindowClass = nullptr;

namespace {
// The page's Tag while its window is created under thread-safe mode.
constexpr Integer kThreadSafeTag = 318;

// The window of a dialog page while there is no user interface: it keeps the outer bounds and
// derives the client size as a window with a sizeable frame does (a frame 16 pixels wide in
// all and 39 high with the caption), starting at the size a new dialog window has.
class TfrxDialogWindowStandIn : public TfrxDialogWindow {
 public:
  explicit TfrxDialogWindowStandIn(bool ThreadSafe) {
    // A window made in thread-safe mode skips its resource and keeps the toolkit's default
    // client size.
    FWidth = (ThreadSafe ? 320 : 115) + kFrameWidth;
    FHeight = (ThreadSafe ? 240 : 59) + kFrameHeight;
  }
  TForm* Form() const override { return nullptr; }
  Integer Left() const override { return FLeft; }
  Integer Top() const override { return FTop; }
  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetLeft(Integer Value) override { FLeft = Value; }
  void SetTop(Integer Value) override { FTop = Value; }
  void SetWidth(Integer Value) override { FWidth = Value; }
  void SetHeight(Integer Value) override { FHeight = Value; }
  Integer ClientWidth() const override { return std::max(0, FWidth - kFrameWidth); }
  Integer ClientHeight() const override { return std::max(0, FHeight - kFrameHeight); }
  void SetClientWidth(Integer Value) override { FWidth = Value + kFrameWidth; }
  void SetClientHeight(Integer Value) override { FHeight = Value + kFrameHeight; }
  void SetCaption(const String&) override {}
  void SetColor(TColor) override {}
  void SetFont(TFont*) override {}
  TModalResult ModalResult() const override { return FModalResult; }
  void SetModalResult(TModalResult Value) override { FModalResult = Value; }
  void Initialize() override {}
  TModalResult ShowModal() override { throw EInvalidOperation(String(frxNoEngineText)); }

 private:
  static constexpr Integer kFrameWidth = 16, kFrameHeight = 39;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TModalResult FModalResult = mrNone;
};
}  // namespace

FENWIC_PUBLISHED(TfrxDialogPage, TfrxPage) {
  using D = TfrxDialogPage;
  P.Prop(u"BorderStyle", &D::BorderStyle, &D::SetBorderStyle).Default(bsSizeable);
  P.Prop(u"Caption", &D::Caption, &D::SetCaption);
  P.Prop(u"Color", &D::Color, &D::SetColor).Type(TypeInfo_TColor()).Default(clBtnFace);
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  P.Prop(u"ClientHeight", &D::ClientHeight, &D::SetClientHeight);
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"Position", &D::Position, &D::SetPosition).Default(poScreenCenter);
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  P.Prop(u"ClientWidth", &D::ClientWidth, &D::SetClientWidth);
  P.Prop(u"WindowState", &D::WindowState, &D::SetWindowState).Default(wsNormal);
  P.Field(u"OnActivate", &D::OnActivate).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnClick", &D::OnClick).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnDeactivate", &D::OnDeactivate).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnHide", &D::OnHide).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnKeyDown", &D::OnKeyDown).Type(TypeInfo_TfrxKeyEvent());
  P.Field(u"OnKeyPress", &D::OnKeyPress).Type(TypeInfo_TfrxKeyPressEvent());
  P.Field(u"OnKeyUp", &D::OnKeyUp).Type(TypeInfo_TfrxKeyEvent());
  P.Field(u"OnResize", &D::OnResize).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnShow", &D::OnShow).Type(TypeInfo_TfrxNotifyEvent());
  P.Field(u"OnCloseQuery", &D::OnCloseQuery).Type(TypeInfo_TfrxCloseQueryEvent());
}

// ---------------------------------------------------------------------------------------
// TfrxDialogPage

TfrxDialogPage::TfrxDialogPage(TComponent* AOwner) : TfrxPage(AOwner) {
  FFont->SetName(u"Tahoma");
  FFont->SetSize(8);
  MakeWindow();
  if (!FWindow) {
    TfrxReport* r = Report();
    FWindow = std::make_unique<TfrxDialogWindowStandIn>(r && r->EngineOptions()->EnableThreadSafe());
  }
  CopyBoundsFromWindow();
}

TfrxDialogPage::~TfrxDialogPage() {
  // The controls of the page live in the window: free them before it.
  std::unique_lock<std::recursive_mutex> lock;
  if (frxReportLock) lock = std::unique_lock<std::recursive_mutex>(*frxReportLock);
  Clear();
  FWindow.reset();
}

void TfrxDialogPage::MakeWindow() {
  if (!frxDialogWindowClass || (FWindow && FWindow->Form())) return;
  // The window reads the page's Tag: 318 asks it not to read its form resource.
  const Integer savedTag = Tag();
  TfrxReport* r = Report();
  SetTag(r && r->EngineOptions()->EnableThreadSafe() ? kThreadSafeTag : 0);
  std::unique_ptr<TfrxDialogWindow> window;
  try {
    window.reset(frxDialogWindowClass(this));
  } catch (...) {
    SetTag(savedTag);
    throw;
  }
  SetTag(savedTag);
  if (!window) return;
  if (FWindow) {
    // A window replacing the stand-in takes its bounds: those the window would have had.
    const TfrxDialogWindow& old = *FWindow;
    window->SetLeft(old.Left());
    window->SetTop(old.Top());
    window->SetWidth(old.Width());
    window->SetHeight(old.Height());
    if (old.ModalResult() != mrNone) window->SetModalResult(old.ModalResult());
  }
  window->SetFont(FFont.get());
  window->SetCaption(FCaption);
  window->SetColor(FColor);
  FWindow = std::move(window);
}

TfrxDialogWindow* TfrxDialogPage::Window() {
  MakeWindow();
  return FWindow.get();
}

TForm* TfrxDialogPage::DialogForm() { return Window()->Form(); }

String TfrxDialogPage::GetDescription() const { return GetResourceTable()->Get(u"obDlgPage"); }

void TfrxDialogPage::CopyBoundsFromWindow() {
  TfrxPage::SetLeft(FWindow->Left());
  TfrxPage::SetTop(FWindow->Top());
  TfrxPage::SetWidth(FWindow->Width());
  TfrxPage::SetHeight(FWindow->Height());
}

void TfrxDialogPage::SetLeft(Extended Value) {
  TfrxPage::SetLeft(Value);
  FWindow->SetLeft(frxRound(FLeft));
}

void TfrxDialogPage::SetTop(Extended Value) {
  TfrxPage::SetTop(Value);
  FWindow->SetTop(frxRound(FTop));
}

void TfrxDialogPage::SetWidth(Extended Value) {
  TfrxPage::SetWidth(Value);
  // While loading, a stored client width decides the window's size.
  if (!(IsLoading() && FClientWidth != 0)) FWindow->SetWidth(frxRound(FWidth));
}

void TfrxDialogPage::SetHeight(Extended Value) {
  TfrxPage::SetHeight(Value);
  if (!(IsLoading() && FClientHeight != 0)) FWindow->SetHeight(frxRound(FHeight));
}

Extended TfrxDialogPage::ClientWidth() const { return FWindow->ClientWidth(); }
Extended TfrxDialogPage::ClientHeight() const { return FWindow->ClientHeight(); }

void TfrxDialogPage::SetClientWidth(Extended Value) {
  FWindow->SetClientWidth(frxRound(Value));
  FClientWidth = Value;
  TfrxPage::SetWidth(FWindow->Width());
}

void TfrxDialogPage::SetClientHeight(Extended Value) {
  FWindow->SetClientHeight(frxRound(Value));
  FClientHeight = Value;
  TfrxPage::SetHeight(FWindow->Height());
}

void TfrxDialogPage::SetCaption(const String& V) {
  FCaption = V;
  FWindow->SetCaption(V);
}

void TfrxDialogPage::SetColor(TColor V) {
  FColor = V;
  FWindow->SetColor(V);
}

void TfrxDialogPage::FontChanged(TObject* Sender) {
  TfrxPage::FontChanged(Sender);
  if (FWindow) FWindow->SetFont(FFont.get());
}

TModalResult TfrxDialogPage::ModalResult() const { return FWindow->ModalResult(); }
void TfrxDialogPage::SetModalResult(TModalResult V) { FWindow->SetModalResult(V); }

void TfrxDialogPage::Initialize() { Window()->Initialize(); }

TModalResult TfrxDialogPage::ShowModal() {
  TfrxDialogWindow* window = Window();
  window->Initialize();
  return window->ShowModal();
}

// --- the window's events

void TfrxDialogPage::DoActivate(TObject* Sender) {
  CopyBoundsFromWindow();
  TfrxReport* r = Report();
  if (r && !OnActivate.empty()) r->DoNotifyEvent(Sender, OnActivate, true);
  TList* all = AllObjects();
  std::vector<TfrxDialogControl*> controls;
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* c = ObjectAs<TfrxDialogControl>(static_cast<TObject*>(all->Items(i)))) controls.push_back(c);
  for (TfrxDialogControl* c : controls)
    if (c->FOnActivate) c->FOnActivate(this);
}

void TfrxDialogPage::DoClick(TObject* Sender) {
  TfrxReport* r = Report();
  if (r && !OnClick.empty()) r->DoNotifyEvent(Sender, OnClick, true);
}

void TfrxDialogPage::DoDeactivate(TObject* Sender) {
  TfrxReport* r = Report();
  if (r && !OnDeactivate.empty()) r->DoNotifyEvent(Sender, OnDeactivate, true);
}

void TfrxDialogPage::DoHide(TObject* Sender) {
  TfrxReport* r = Report();
  if (r && !OnHide.empty()) r->DoNotifyEvent(Sender, OnHide, true);
}

void TfrxDialogPage::DoShow(TObject* Sender) {
  TfrxReport* r = Report();
  if (r && !OnShow.empty()) r->DoNotifyEvent(Sender, OnShow, true);
}

void TfrxDialogPage::DoResize(TObject* Sender) {
  TfrxReport* r = Report();
  if (r && !OnResize.empty()) r->DoNotifyEvent(Sender, OnResize, true);
}

void TfrxDialogPage::DoCloseQuery(TObject* Sender, bool& CanClose) {
  TfrxReport* r = Report();
  if (!r || OnCloseQuery.empty()) return;
  Variant params = VarArrayOf({Variant::FromObject(Sender), Variant(CanClose)});
  r->DoParamEvent(OnCloseQuery, params, true);
  CanClose = params[1].AsBoolean();
}

void TfrxDialogPage::DoKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  TfrxReport* r = Report();
  if (!r || OnKeyDown.empty()) return;
  Variant params = VarArrayOf({Variant::FromObject(Sender), Variant(Integer(Key)), Variant(PackShiftState(Shift))});
  r->DoParamEvent(OnKeyDown, params, true);
  Key = static_cast<Word>(params[1].AsInteger());
}

void TfrxDialogPage::DoKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
  TfrxReport* r = Report();
  if (!r || OnKeyUp.empty()) return;
  Variant params = VarArrayOf({Variant::FromObject(Sender), Variant(Integer(Key)), Variant(PackShiftState(Shift))});
  r->DoParamEvent(OnKeyUp, params, true);
  Key = static_cast<Word>(params[1].AsInteger());
}

void TfrxDialogPage::DoKeyPress(TObject* Sender, Char& Key) {
  TfrxReport* r = Report();
  if (!r || OnKeyPress.empty()) return;
  Variant params = VarArrayOf({Variant::FromObject(Sender), Variant(String(1, Key))});
  r->DoParamEvent(OnKeyPress, params, true);
  const String s = VarToStr(params[1]);
  Key = s.empty() ? Char(0) : s[0];
}

void TfrxDialogPage::DoMouseMove(TObject*, TShiftState, Integer, Integer) {
  if (TfrxReport* r = Report()) r->SetProgressMessage(String(), true);
}
