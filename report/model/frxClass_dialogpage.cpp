// Dialog pages: a page that is a dialog window shown before the report is built. The page
// and its window are kept in step (position, outer and client size, caption, colour, font);
// the window's events run the page's script events through the report.
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypeInfo.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

namespace {
// The page's Tag while its window is created under thread-safe mode.
constexpr Integer kThreadSafeTag = 318;
}  // namespace

FENWIC_IMPLEMENT_CLASS(TfrxDialogForm, TForm)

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
// TfrxDialogForm

TfrxDialogForm::TfrxDialogForm(TComponent* AOwner) : TForm(nullptr) {
  FThreadSafe = AOwner && AOwner->Tag() == kThreadSafeTag;
  if (FThreadSafe) return;  // the form resource is not read in thread-safe mode
  SetCaption(String());
  SetClientWidth(115);
  SetClientHeight(59);
  SetColor(clBtnFace);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  SetKeyPreview(true);
  // Refuses to close until a dialog page replaces this handler when it initializes.
  OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
}

void TfrxDialogForm::WMExitSizeMove() {
  TForm::WMExitSizeMove();
  CallEvent(FOnModify, this);
}

// ---------------------------------------------------------------------------------------
// TfrxDialogPage

TfrxDialogPage::TfrxDialogPage(TComponent* AOwner) : TfrxPage(AOwner) {
  FFont->SetName(u"Tahoma");
  FFont->SetSize(8);
  // The window reads the page's Tag: 318 asks it not to read its form resource.
  const Integer savedTag = Tag();
  TfrxReport* r = Report();
  SetTag(r && r->EngineOptions()->EnableThreadSafe() ? kThreadSafeTag : 0);
  try {
    FForm = new TfrxDialogForm(this);
  } catch (...) {
    SetTag(savedTag);
    throw;
  }
  SetTag(savedTag);
  FForm->SetShowHint(true);
  FForm->SetFont(FFont.get());
  FForm->SetCaption(FCaption);
  FForm->SetColor(FColor);
  CopyBoundsFromWindow();
}

TfrxDialogPage::~TfrxDialogPage() {
  // The controls of the page live in the window: free them before it.
  std::unique_lock<std::recursive_mutex> lock;
  if (frxReportLock) lock = std::unique_lock<std::recursive_mutex>(*frxReportLock);
  Clear();
  delete FForm;
  FForm = nullptr;
}

String TfrxDialogPage::GetDescription() const { return GetResourceTable()->Get(u"obDlgPage"); }

void TfrxDialogPage::CopyBoundsFromWindow() {
  TfrxPage::SetLeft(FForm->Left());
  TfrxPage::SetTop(FForm->Top());
  TfrxPage::SetWidth(FForm->Width());
  TfrxPage::SetHeight(FForm->Height());
}

void TfrxDialogPage::SetLeft(Extended Value) {
  TfrxPage::SetLeft(Value);
  FForm->SetLeft(frxRound(FLeft));
}

void TfrxDialogPage::SetTop(Extended Value) {
  TfrxPage::SetTop(Value);
  FForm->SetTop(frxRound(FTop));
}

void TfrxDialogPage::SetWidth(Extended Value) {
  TfrxPage::SetWidth(Value);
  // While loading, a stored client width decides the window's size.
  if (!(IsLoading() && FClientWidth != 0)) FForm->SetWidth(frxRound(FWidth));
}

void TfrxDialogPage::SetHeight(Extended Value) {
  TfrxPage::SetHeight(Value);
  if (!(IsLoading() && FClientHeight != 0)) FForm->SetHeight(frxRound(FHeight));
}

Extended TfrxDialogPage::ClientWidth() const { return FForm->ClientWidth(); }
Extended TfrxDialogPage::ClientHeight() const { return FForm->ClientHeight(); }

void TfrxDialogPage::SetClientWidth(Extended Value) {
  FForm->SetClientWidth(frxRound(Value));
  FClientWidth = Value;
  TfrxPage::SetWidth(FForm->Width());
}

void TfrxDialogPage::SetClientHeight(Extended Value) {
  FForm->SetClientHeight(frxRound(Value));
  FClientHeight = Value;
  TfrxPage::SetHeight(FForm->Height());
}

void TfrxDialogPage::SetCaption(const String& V) {
  FCaption = V;
  FForm->SetCaption(V);
}

void TfrxDialogPage::SetColor(TColor V) {
  FColor = V;
  FForm->SetColor(V);
}

void TfrxDialogPage::FontChanged(TObject* Sender) {
  TfrxPage::FontChanged(Sender);
  if (FForm) FForm->SetFont(FFont.get());
}

TModalResult TfrxDialogPage::ModalResult() const { return FForm->ModalResult(); }
void TfrxDialogPage::SetModalResult(TModalResult V) { FForm->SetModalResult(V); }

void TfrxDialogPage::Initialize() {
  if (FForm->Visible()) FForm->Hide();
  FForm->SetPosition(FPosition);
  FForm->SetWindowState(FWindowState);
  FForm->OnActivate = [this](TObject* Sender) { DoActivate(Sender); };
  FForm->OnClick = [this](TObject* Sender) { DoClick(Sender); };
  FForm->OnCloseQuery = [this](TObject* Sender, bool& CanClose) { DoCloseQuery(Sender, CanClose); };
  FForm->OnDeactivate = [this](TObject* Sender) { DoDeactivate(Sender); };
  FForm->OnHide = [this](TObject* Sender) { DoHide(Sender); };
  FForm->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { DoKeyDown(Sender, Key, Shift); };
  FForm->OnKeyPress = [this](TObject* Sender, Char& Key) { DoKeyPress(Sender, Key); };
  FForm->OnKeyUp = [this](TObject* Sender, Word& Key, TShiftState Shift) { DoKeyUp(Sender, Key, Shift); };
  FForm->OnShow = [this](TObject* Sender) { DoShow(Sender); };
  FForm->OnResize = [this](TObject* Sender) { DoResize(Sender); };
  FForm->OnMouseMove = [this](TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    DoMouseMove(Sender, Shift, X, Y);
  };
}

TModalResult TfrxDialogPage::ShowModal() {
  Initialize();
  FForm->SetBorderStyle(FBorderStyle);
  FForm->SetFormStyle(fsNormal);
  FForm->FOnModify = [this](TObject*) { CopyBoundsFromWindow(); };
  TModalResult result = mrNone;
  try {
    result = FForm->ShowModal();
  } catch (...) {
    FForm->SetFormStyle(fsStayOnTop);
    throw;
  }
  FForm->SetFormStyle(fsStayOnTop);
  return result;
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
  // The focus change of the active control is announced before the script's OnShow.
  if (TWinControl* active = FForm->ActiveControl()) FForm->SetFocusedControl(active);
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
