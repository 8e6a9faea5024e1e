/*
 * Publishes the properties of the test classes and holds their larger methods. The
 * FENWIC_PUBLISHED blocks tie property names to fields, getters and setters, and streams reach the
 * objects through those names. The secret integer and the blob are not published and go through
 * DefineProperties instead. TTstShape creates and frees its own sub-objects, while its link to
 * another shape rests on SetBuddy and Notification working as a pair.
 */
#include "fixtures.h"

FENWIC_PUBLISHED(TTstFont, TPersistent) {
  P.Field(u"Name", &TTstFont::FName);
  P.Field(u"Size", &TTstFont::FSize).Default(10);
  P.Field(u"Style", &TTstFont::FStyle).Default(TTstStyles{});
}

// A source that is not a TTstFont, null included, falls through to the base, which raises
// EConvertError.
void TTstFont::Assign(const TObject* Source) {
  if (auto* f = ObjectAs<TTstFont>(const_cast<TObject*>(Source))) {
    FName = f->FName;
    FSize = f->FSize;
    FStyle = f->FStyle;
    return;
  }
  TPersistent::Assign(Source);
}

FENWIC_PUBLISHED(TTstItem, TCollectionItem) {
  P.Field(u"Text", &TTstItem::FText);
  P.Field(u"Value", &TTstItem::FValue).Default(0);
}

// The base constructor has already joined the collection here, so the item can record it.
TTstItem::TTstItem(TCollection* Collection) : TCollectionItem(Collection) { SeenCollection = this->Collection(); }

void TTstItem::Assign(const TObject* Source) {
  if (auto* i = ObjectAs<TTstItem>(const_cast<TObject*>(Source))) {
    FText = i->FText;
    FValue = i->FValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

FENWIC_PUBLISHED(TTstShape, TComponent) {
  P.Prop(u"Left", &TTstShape::GetLeft, &TTstShape::SetLeft).Default(0);
  P.Field(u"Visible", &TTstShape::FVisible).Default(true);
  P.Field(u"Align", &TTstShape::FAlign).Default(taNone);
  P.Field(u"Styles", &TTstShape::FStyles).Default(TTstStyles{});
  P.Field(u"Ratio", &TTstShape::FRatio);
  // Carries the TTstColor type rather than plain Integer, so constants registered for that type
  // apply to this property.
  P.Field(u"Color", &TTstShape::FColor).Type(TypeInfo_TTstColor()).Default(0);
  P.Field(u"Caption", &TTstShape::FCaption);
  P.Prop(u"Font", &TTstShape::FFont, &TTstShape::SetFont);
  P.Prop(u"Buddy", &TTstShape::FBuddy, &TTstShape::SetBuddy);
  P.Field(u"OnClick", &TTstShape::FOnClick);
  P.Field(u"Data", &TTstShape::FData);
  P.Field(u"Big", &TTstShape::FBig);
  P.Field(u"HotKey", &TTstShape::FHotKey).Default(0);
  P.Prop(u"Kind", &TTstShape::GetKind);
  P.Field(u"OnBeforePrint", &TTstShape::FOnBeforePrint).Type(TypeInfo_TTstScriptEvent());
  P.Prop(u"Lines", &TTstShape::FLines, &TTstShape::SetLines);
  P.Prop(u"Items", &TTstShape::FItems);
}

TTstShape::TTstShape(TComponent* AOwner) : TComponent(AOwner) {
  FFont = new TTstFont;
  FLines = new TStringList;
  FItems = new TCollection(TTstItem::StaticClass(), this);
}

TTstShape::~TTstShape() {
  delete FItems;
  delete FLines;
  delete FFont;
}

void TTstShape::SetBuddy(TTstShape* v) {
  FBuddy = v;
  // Asks v to report its own destruction, even when another component owns it; Notification then
  // clears FBuddy.
  if (v) v->FreeNotification(this);
}

void TTstShape::Notification(TComponent* AComponent, TOperation Operation) {
  // Logged before the base call, which passes the event on to owned components, so the log shows
  // owner first.
  if (Log)
    Log->push_back(StringToUtf8(Name()) + (Operation == opInsert ? " insert " : " remove ") +
                   StringToUtf8(AComponent->Name()));
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TTstShape::Loaded() {
  TComponent::Loaded();
  ++LoadedCalls;
}

void TTstShape::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineProperty(
      u"Secret", [this](TReader* r) { FSecret = r->ReadInteger(); },
      [this](TWriter* w) { w->WriteInteger(FSecret); }, FSecret != 0);
  Filer->DefineBinaryProperty(
      u"Blob",
      [this](TStream* s) { FBlob = s->ReadAllBytes(); },
      [this](TStream* s) { s->WriteBytes(FBlob); }, !FBlob.empty());
}

FENWIC_PUBLISHED(TTstRect, TTstShape) {
  P.Field(u"Corner", &TTstRect::FCorner).Default(3);
  // The inherited default of true gives way to a test that holds just when FVisible is false.
  P.Republish(u"Visible").NoDefault().Stored(&TTstRect::IsVisibleStored);
  P.Republish(u"Ratio").Stored(false);
}

FENWIC_IMPLEMENT_CREATABLE(TTstPanel, TTstShape)

void TTstPanel::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

// Fonts and items are left out because their owners create them, not a class name in the stream.
void RegisterTestClasses() { RegisterClasses({TTstShape::StaticClass(), TTstRect::StaticClass(), TTstPanel::StaticClass()}); }
