// Dialog components (icons on a page), dialog controls (native controls on a dialog page),
// the pages and the hidden parent window of controls that are on no dialog page.
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CLASS(TfrxDialogComponent, TfrxReportComponent)
FENWIC_PUBLISHED(TfrxDialogControl, TfrxReportComponent) {
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  P.Prop(u"Font", &TfrxComponent::Font, &TfrxComponent::SetFont)
      .Stored(std::function<bool(const TfrxDialogControl*)>([](const TfrxDialogControl* c) { return !c->ParentFont(); }));
  P.Prop(u"GroupIndex", &TfrxComponent::GroupIndex, &TfrxComponent::SetGroupIndex).Default(0);
  P.Prop(u"ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(true);
  P.Prop(u"Enabled", &TfrxDialogControl::Enabled, &TfrxDialogControl::SetEnabled).Default(true);
  P.Prop(u"Hint", &TfrxDialogControl::Hint, &TfrxDialogControl::SetHint);
  P.Prop(u"ShowHint", &TfrxDialogControl::ShowHint, &TfrxDialogControl::SetShowHint).Default(false);
  P.Prop(u"Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(true);
}
FENWIC_IMPLEMENT_CLASS(TParentForm, TForm)

// ---------------------------------------------------------------------------------------
// TfrxDialogComponent

TfrxDialogComponent::TfrxDialogComponent(TComponent* AOwner) : TfrxReportComponent(AOwner) {
  FComponentStyle.Exclude(csPreviewVisible);
  SetWidth(28);
  SetHeight(28);
}

TfrxDialogComponent::~TfrxDialogComponent() {
  delete FComponent;
  FComponent = nullptr;
}

void TfrxDialogComponent::Draw(TCanvas* Canvas, Extended, Extended, Extended, Extended) {
  SetWidth(28);
  SetHeight(28);
  const Integer x = frxRound(FLeft), y = frxRound(FTop);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  TRect r = Rect(x, y, x + 28, y + 28);
  Canvas->FillRect(r);
  Canvas->DrawEdge(r, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
  // The palette image of this class.
  Integer image = -1;
  TfrxObjectCollection* reg = GetObjectRegistry();
  for (Integer i = 0; i < reg->Count(); ++i)
    if (reg->Items(i)->ClassRef == ClassType()) {
      image = reg->Items(i)->ButtonImageIndex;
      break;
    }
  TImageList* images = GetResourceTable()->ObjectImages();
  if (image >= 0 && image < images->Count()) images->Draw(Canvas, x + 6, y + 6, image);
  Canvas->Font()->SetName(u"Tahoma");
  Canvas->Font()->SetSize(8);
  Canvas->Font()->SetStyle({});
  Canvas->Font()->SetColor(clBlack);
  Canvas->Brush()->SetColor(clWindow);
  const Integer w = Canvas->TextWidth(Name());
  Canvas->TextOut(x + (28 - w) / 2, y + 28 + 4, Name());
}

void TfrxDialogComponent::DefineProperties(TFiler* Filer) {
  TfrxReportComponent::DefineProperties(Filer);
  if (!Report()) return;
  Filer->DefineProperty(
      u"pLeft", [this](TReader* R) { SetLeft(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(frxRound(FLeft)); }, true);
  Filer->DefineProperty(
      u"pTop", [this](TReader* R) { SetTop(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(frxRound(FTop)); }, true);
}

// ---------------------------------------------------------------------------------------
// TfrxDialogControl

TfrxDialogControl::TfrxDialogControl(TComponent* AOwner) : TfrxReportComponent(AOwner) {}

TfrxDialogControl::~TfrxDialogControl() {
  // The children's controls live inside this control: free them first.
  Clear();
  delete FControl;
  FControl = nullptr;
}

void TfrxDialogControl::InitControl(TControl* AControl) {
  FControl = AControl;
  if (!FControl) return;
  PlaceControl();
  FControl->SetBounds(frxRound(FLeft), frxRound(FTop), frxRound(FWidth), frxRound(FHeight));
  FControl->SetVisible(FVisible);
  FControl->SetFont(FFont.get());
  FControl->SetParentFont(FParentFont);
}

void TfrxDialogControl::PlaceControl() {
  if (!FControl) return;
  TWinControl* target = nullptr;
  if (auto* pc = ObjectAs<TfrxDialogControl>(FParent)) {
    target = ObjectAs<TWinControl>(pc->Control());
  } else if (auto* page = ObjectAs<TfrxDialogPage>(FParent)) {
    target = page->DialogForm();
  }
  if (!target) target = GetHiddenParentForm();
  FControl->SetParent(target);
}

void TfrxDialogControl::SetParent(TfrxComponent* AParent) {
  TfrxReportComponent::SetParent(AParent);
  PlaceControl();
}

void TfrxDialogControl::SetLeft(Extended Value) {
  TfrxReportComponent::SetLeft(Value);
  if (FControl) FControl->SetLeft(frxRound(FLeft));
}

void TfrxDialogControl::SetTop(Extended Value) {
  TfrxReportComponent::SetTop(Value);
  if (FControl) FControl->SetTop(frxRound(FTop));
}

void TfrxDialogControl::SetWidth(Extended Value) {
  TfrxReportComponent::SetWidth(Value);
  if (FControl) FControl->SetWidth(frxRound(FWidth));
}

void TfrxDialogControl::SetHeight(Extended Value) {
  TfrxReportComponent::SetHeight(Value);
  if (FControl) FControl->SetHeight(frxRound(FHeight));
}

void TfrxDialogControl::SetVisible(bool Value) {
  TfrxReportComponent::SetVisible(Value);
  if (FControl) FControl->SetVisible(Value);
}

void TfrxDialogControl::FontChanged(TObject* Sender) {
  TfrxReportComponent::FontChanged(Sender);
  if (FControl) FControl->SetFont(FFont.get());
}

void TfrxDialogControl::SetParentFont(bool Value) {
  TfrxReportComponent::SetParentFont(Value);
  if (FControl) FControl->SetParentFont(Value);
}

void TfrxDialogControl::SetName(const String& NewName) {
  const String old = Name();
  TfrxReportComponent::SetName(NewName);
  if (FControl && FControl->ControlStyle().Contains(csSetCaption) && FControl->Caption() == old && !IsLoading())
    FControl->SetCaption(NewName);
}

String TfrxDialogControl::Caption() const { return FControl ? FControl->Caption() : String(); }
void TfrxDialogControl::SetCaption(const String& Value) {
  if (FControl) FControl->SetCaption(Value);
}
TColor TfrxDialogControl::Color() const { return FControl ? FControl->Color() : clNone; }
void TfrxDialogControl::SetColor(TColor Value) {
  if (FControl) FControl->SetColor(Value);
}
bool TfrxDialogControl::Enabled() const { return FControl ? FControl->Enabled() : true; }
void TfrxDialogControl::SetEnabled(bool Value) {
  if (FControl) FControl->SetEnabled(Value);
}
String TfrxDialogControl::Hint() const { return FControl ? FControl->Hint() : String(); }
void TfrxDialogControl::SetHint(const String& Value) {
  if (FControl) FControl->SetHint(Value);
}
bool TfrxDialogControl::ShowHint() const { return FControl && FControl->ShowHint(); }
void TfrxDialogControl::SetShowHint(bool Value) {
  if (FControl) FControl->SetShowHint(Value);
}
bool TfrxDialogControl::TabStop() const {
  auto* w = ObjectAs<TWinControl>(FControl);
  return w ? w->TabStop() : true;
}
void TfrxDialogControl::SetTabStop(bool Value) {
  if (auto* w = ObjectAs<TWinControl>(FControl)) w->SetTabStop(Value);
}

void TfrxDialogControl::Draw(TCanvas* Canvas, Extended, Extended, Extended, Extended) {
  if (!FControl) return;
  const Integer w = frxRound(FWidth), h = frxRound(FHeight);
  if (w <= 0 || h <= 0) return;
  TBitmap bmp(w, h, pf24bit);
  bmp.Canvas()->Brush()->SetColor(clBtnFace);
  bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  Canvas->Lock();
  try {
    FControl->PaintTo(bmp.Canvas(), 0, 0);
    Canvas->Draw(frxRound(AbsLeft()), frxRound(AbsTop()), &bmp);
  } catch (...) {
    Canvas->Unlock();
    throw;
  }
  Canvas->Unlock();
}

// ---------------------------------------------------------------------------------------
// Pages

FENWIC_PUBLISHED(TfrxPage, TfrxComponent) {
  P.Prop(u"Font", &TfrxComponent::Font, &TfrxComponent::SetFont)
      .Stored(std::function<bool(const TfrxPage*)>([](const TfrxPage* p) { return !p->ParentFont(); }));
  P.Prop(u"Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(true);
}

TfrxPage::TfrxPage(TComponent* AOwner) : TfrxComponent(AOwner) {}

FENWIC_PUBLISHED(TfrxDataPage, TfrxPage) {
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
}

TfrxDataPage::TfrxDataPage(TComponent* AOwner) : TfrxPage(AOwner) {
  SetWidth(1000);
  SetHeight(1000);
}

String TfrxDataPage::GetDescription() const { return GetResourceTable()->Get(u"obDataPage"); }

// TfrxDialogPage and its window: frxClass_dialogpage.cpp.

// ---------------------------------------------------------------------------------------
// The hidden parent form

namespace {
TParentForm* gHiddenParentForm = nullptr;
}

TParentForm::TParentForm(TComponent* AOwner) : TForm(AOwner) {}

void TParentForm::CreateControlWindow(TWinControl* Control) {
  if (Control) Control->HandleNeeded();
}

void TParentForm::ReleaseControlWindow(TWinControl* Control) {
  if (Control && Control->Parent() == this) Control->SetParent(nullptr);
}

TParentForm* GetHiddenParentForm() {
  if (!gHiddenParentForm) gHiddenParentForm = new TParentForm(nullptr);
  return gHiddenParentForm;
}

void ReleaseParentedControls() {
  if (!gHiddenParentForm) return;
  while (gHiddenParentForm->ControlCount() > 0) gHiddenParentForm->Controls(0)->SetParent(nullptr);
}

// Frees the hidden form (shut-down).
void frxFreeHiddenParentForm() {
  if (!gHiddenParentForm) return;
  ReleaseParentedControls();
  delete gHiddenParentForm;
  gHiddenParentForm = nullptr;
}

bool frxHiddenParentFormExists() { return gHiddenParentForm != nullptr; }

