// The report's lists as templates keep them: the datasets it uses and its styles.
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

// Manages two collections: one passes start and stop calls on to the report's datasets, the other
// holds named styles, each owning a font and a frame. Style names are matched without regard to
// case, both when a name is set and when one is looked up. The published properties go through the
// setters, so a name set that way gets the duplicate check.
FENWIC_PUBLISHED(TfrxStyleItem, TCollectionItem) {
  using S = TfrxStyleItem;
  P.Prop(u"Name", &S::Name, &S::SetName);
  P.Prop(u"Color", &S::Color, &S::SetColor).Type(TypeInfo_TColor());
  P.Prop(u"Font", &S::Font, &S::SetFont);
  P.Prop(u"Frame", &S::Frame, &S::SetFrame);
}

FENWIC_IMPLEMENT_CLASS(TfrxStyles, TCollection)

// ---------------------------------------------------------------------------------------
// Datasets

void TfrxReportDataSets::Delete(const String& Name) {
  // Deleting the item also takes it out of the collection; an unknown name changes nothing.
  if (TfrxDataSetItem* item = Find(Name)) delete item;
}

void TfrxReportDataSets::Initialize() {
  for (Integer i = 0; i < Count(); ++i)
    if (TfrxDataSet* ds = Items(i)->DataSet()) {
      // The dataset gets its report first, so the reference is in place when Initialize runs.
      ds->SetReportRef(FReport);
      ds->Initialize();
    }
}

void TfrxReportDataSets::Finalize() {
  for (Integer i = 0; i < Count(); ++i)
    if (TfrxDataSet* ds = Items(i)->DataSet()) ds->Finalize();
}

// ---------------------------------------------------------------------------------------
// Styles

TfrxStyleItem::TfrxStyleItem(TCollection* Collection) : TCollectionItem(Collection), FColor(clNone) {
  FFont = std::make_unique<TFont>();
  FFont->SetPixelsPerInch(96);
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
  FFont->SetCharset(DEFAULT_CHARSET);
  FFrame = std::make_unique<TfrxFrame>();
}

TfrxStyleItem::~TfrxStyleItem() = default;

void TfrxStyleItem::Assign(const TObject* Source) {
  const auto* s = ObjectAs<TfrxStyleItem>(const_cast<TObject*>(Source));
  if (!s) return;
  // Written straight to the field, bypassing SetName's duplicate check, so a copy within one
  // collection shares its source's name.
  FName = s->FName;
  FColor = s->FColor;
  FFont->Assign(s->FFont.get());
  FFrame->Assign(s->FFrame.get());
}

void TfrxStyleItem::SetName(const String& Value) {
  if (TCollection* c = Collection())
    for (Integer i = 0; i < c->Count(); ++i) {
      // The item itself is skipped, so changing only the case of its own name works.
      auto* other = static_cast<TfrxStyleItem*>(c->Items(i));
      if (other != this && AnsiCompareText(other->FName, Value) == 0)
        throw Exception(GetResourceTable()->Get(u"clDupName"));
    }
  FName = Value;
}

// Copies into the owned font; the caller keeps Value.
void TfrxStyleItem::SetFont(TFont* Value) { FFont->Assign(Value); }

void TfrxStyleItem::SetFrame(TfrxFrame* Value) { FFrame->Assign(Value); }

void TfrxStyleItem::CreateUniqueName() {
  auto* styles = ObjectAs<TfrxStyles>(Collection());
  // Takes the lowest free number: with Style1 and Style3 present, the result is Style2.
  for (Integer n = 1;; ++n) {
    const String name = u"Style" + IntToStr(n);
    if (!styles || !styles->Find(name)) {
      FName = name;
      return;
    }
  }
}

TfrxStyles::TfrxStyles(TfrxReport* AReport) : TCollection(TfrxStyleItem::StaticClass()), FReport(AReport) {}

TfrxStyleItem* TfrxStyles::Add() { return static_cast<TfrxStyleItem*>(TCollection::Add()); }

TfrxStyleItem* TfrxStyles::Find(const String& Name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Name(), Name) == 0) return Items(i);
  return nullptr;
}

void TfrxStyles::GetList(TStrings* List) const {
  List->Clear();
  for (Integer i = 0; i < Count(); ++i) List->Add(Items(i)->Name());
}
