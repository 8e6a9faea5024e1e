// Dialog components (icons on a page), dialog controls (wrappers of native controls on a
// dialog page) and the pages; dialog pages: frxClass_dialogpage.cpp.
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"

// Draws non-visual components as icons, keeps dialog controls in step with their native controls,
// and sets up the page classes. A dialog control stores each published value itself and passes it
// on to its peer when it has one. Caption, colour, enabled state, hint and tab stop are read back
// from the peer first, because the user may have changed them there. A descendant hands its peer
// to InitControl, which places it and copies the current geometry, visibility and font; later
// parent changes go through PlaceControl again.
FENWIC_IMPLEMENT_CLASS(TfrxDialogComponent, TfrxReportComponent)
FENWIC_PUBLISHED(TfrxDialogControl, TfrxReportComponent) {
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  // Written only when the control has its own font; one taken from the parent is left out of the
  // stored report.
  P.Prop(u"Font", &TfrxComponent::Font, &TfrxComponent::SetFont)
      .Stored(std::function<bool(const TfrxDialogControl*)>([](const TfrxDialogControl* c) { return !c->ParentFont(); }));
  P.Prop(u"GroupIndex", &TfrxComponent::GroupIndex, &TfrxComponent::SetGroupIndex).Default(0);
  P.Prop(u"ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(true);
  P.Prop(u"Enabled", &TfrxDialogControl::Enabled, &TfrxDialogControl::SetEnabled).Default(true);
  P.Prop(u"Hint", &TfrxDialogControl::Hint, &TfrxDialogControl::SetHint);
  P.Prop(u"ShowHint", &TfrxDialogControl::ShowHint, &TfrxDialogControl::SetShowHint).Default(false);
  P.Prop(u"Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(true);
}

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
  // Drawing puts the size back to 28 x 28, so a size that was loaded or set by hand does not last.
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
  // Only an entry for exactly this class matches, not one for an ancestor. An unregistered class
  // keeps -1 and gets no picture.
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
  // Centres the name under the icon. A wider name sticks out on both sides: at 60 pixels, (28 -
  // 60) / 2 = -16, so it starts 16 pixels left of the icon.
  Canvas->TextOut(x + (28 - w) / 2, y + 28 + 4, Name());
}

void TfrxDialogComponent::DefineProperties(TFiler* Filer) {
  TfrxReportComponent::DefineProperties(Filer);
  if (!Report()) return;
  // Positions are stored as whole numbers, so a left of 10.6 is written as 11 and read back as 11.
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

// The order matters: members are destroyed before the base class destructor runs, so children left
// to that destructor would outlive this peer.
TfrxDialogControl::~TfrxDialogControl() {
  // The children's controls live inside this control: free them first.
  Clear();
  FPeer.reset();
}

// Caption, colour, enabled state, hints and tab stop are not copied. Once the peer is set, their
// getters return what the peer holds, not values kept earlier.
void TfrxDialogControl::InitControl(std::unique_ptr<TfrxDialogControlPeer> APeer) {
  FPeer = std::move(APeer);
  if (!FPeer) return;
  PlaceControl();
  FPeer->SetBounds(frxRound(FLeft), frxRound(FTop), frxRound(FWidth), frxRound(FHeight));
  FPeer->SetVisible(FVisible);
  FPeer->SetFont(FFont.get());
  // Comes after the font because, in VCL controls, assigning a font turns ParentFont off.
  FPeer->SetParentFont(FParentFont);
}

// A parent that is neither a dialog control nor a dialog page, or no parent at all, leaves both
// pointers null, and the peer then uses its hidden window.
void TfrxDialogControl::PlaceControl() {
  if (!FPeer) return;
  TControl* parentControl = nullptr;
  TForm* window = nullptr;
  if (auto* pc = ObjectAs<TfrxDialogControl>(FParent)) {
    parentControl = pc->Control();
  } else if (auto* page = ObjectAs<TfrxDialogPage>(FParent)) {
    // This can create the page's window if it does not exist yet.
    window = page->DialogForm();
  }
  FPeer->Place(parentControl, window);
}

void TfrxDialogControl::SetParent(TfrxComponent* AParent) {
  // The base call comes first because PlaceControl reads FParent.
  TfrxReportComponent::SetParent(AParent);
  PlaceControl();
}

void TfrxDialogControl::SetLeft(Extended Value) {
  TfrxReportComponent::SetLeft(Value);
  // The component keeps the fraction and only the native control gets whole pixels.
  if (FPeer) FPeer->SetLeft(frxRound(FLeft));
}

void TfrxDialogControl::SetTop(Extended Value) {
  TfrxReportComponent::SetTop(Value);
  if (FPeer) FPeer->SetTop(frxRound(FTop));
}

void TfrxDialogControl::SetWidth(Extended Value) {
  TfrxReportComponent::SetWidth(Value);
  if (FPeer) FPeer->SetWidth(frxRound(FWidth));
}

void TfrxDialogControl::SetHeight(Extended Value) {
  TfrxReportComponent::SetHeight(Value);
  if (FPeer) FPeer->SetHeight(frxRound(FHeight));
}

void TfrxDialogControl::SetVisible(bool Value) {
  TfrxReportComponent::SetVisible(Value);
  if (FPeer) FPeer->SetVisible(Value);
}

void TfrxDialogControl::FontChanged(TObject* Sender) {
  TfrxReportComponent::FontChanged(Sender);
  if (FPeer) FPeer->SetFont(FFont.get());
}

void TfrxDialogControl::SetParentFont(bool Value) {
  TfrxReportComponent::SetParentFont(Value);
  if (FPeer) FPeer->SetParentFont(Value);
}

void TfrxDialogControl::SetName(const String& NewName) {
  const String old = Name();
  TfrxReportComponent::SetName(NewName);
  // A caption still equal to the old name follows a rename: "Button1" becomes "Button2", while
  // "OK" stays. The old name must therefore be read before the base call changes it. Nothing
  // follows during loading, so naming a component then leaves its caption alone.
  if (FPeer && FPeer->CaptionFollowsName() && FPeer->Caption() == old && !IsLoading()) FPeer->SetCaption(NewName);
}

String TfrxDialogControl::Caption() const { return FPeer ? FPeer->Caption() : FCaption; }
void TfrxDialogControl::SetCaption(const String& Value) {
  FCaption = Value;
  if (FPeer) FPeer->SetCaption(Value);
}
TColor TfrxDialogControl::Color() const { return FPeer ? FPeer->Color() : FColor; }
void TfrxDialogControl::SetColor(TColor Value) {
  FColor = Value;
  if (FPeer) FPeer->SetColor(Value);
}
bool TfrxDialogControl::Enabled() const { return FPeer ? FPeer->Enabled() : FEnabled; }
void TfrxDialogControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (FPeer) FPeer->SetEnabled(Value);
}
String TfrxDialogControl::Hint() const { return FPeer ? FPeer->Hint() : FHint; }
void TfrxDialogControl::SetHint(const String& Value) {
  FHint = Value;
  if (FPeer) FPeer->SetHint(Value);
}
bool TfrxDialogControl::ShowHint() const { return FPeer ? FPeer->ShowHint() : FShowHint; }
void TfrxDialogControl::SetShowHint(bool Value) {
  FShowHint = Value;
  if (FPeer) FPeer->SetShowHint(Value);
}
bool TfrxDialogControl::TabStop() const { return FPeer ? FPeer->TabStop() : FTabStop; }
void TfrxDialogControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (FPeer) FPeer->SetTabStop(Value);
}
void TfrxDialogControl::SetFocus() {
  if (FPeer) FPeer->SetFocus();
}

void TfrxDialogControl::Draw(TCanvas* Canvas, Extended, Extended, Extended, Extended) {
  if (!FPeer) return;
  const Integer w = frxRound(FWidth), h = frxRound(FHeight);
  // Sizes are checked after rounding, so a width of 0.4 counts as 0 and no empty bitmap is made.
  if (w <= 0 || h <= 0) return;
  // The control paints into an off-screen bitmap first; the face colour shows wherever it paints
  // nothing.
  TBitmap bmp(w, h, pf24bit);
  bmp.Canvas()->Brush()->SetColor(clBtnFace);
  bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  Canvas->Lock();
  try {
    FPeer->PaintTo(bmp.Canvas(), 0, 0);
    Canvas->Draw(frxRound(AbsLeft()), frxRound(AbsTop()), &bmp);
  } catch (...) {
    // Releases the lock before passing the exception on, otherwise the canvas would stay locked.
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
