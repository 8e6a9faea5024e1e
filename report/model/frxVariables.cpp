// Report variables and the process-wide variable list.
#include "report/model/frxVariables.h"

#include "platform/rtl/SysUtils.h"

TfrxVariables* frxGlobalVariables = nullptr;

FENWIC_PUBLISHED(TfrxVariable, TCollectionItem) {
  P.Prop(u"Name", &TfrxVariable::Name, &TfrxVariable::SetName);
  P.Prop(u"Value", &TfrxVariable::Value, &TfrxVariable::SetValue);
}

FENWIC_IMPLEMENT_CLASS(TfrxVariables, TCollection)

TfrxVariable::TfrxVariable(TCollection* Collection) : TCollectionItem(Collection), FValue(Variant::Null()) {}

void TfrxVariable::Assign(const TObject* Source) {
  const auto* v = ObjectAs<TfrxVariable>(const_cast<TObject*>(Source));
  if (!v) return;
  FName = v->FName;
  FValue = v->FValue;
}

TfrxVariables::TfrxVariables() : TCollection(TfrxVariable::StaticClass()) {}

TfrxVariable* TfrxVariables::Add() { return static_cast<TfrxVariable*>(TCollection::Add()); }

TfrxVariable* TfrxVariables::Insert(Integer Index) { return static_cast<TfrxVariable*>(TCollection::Insert(Index)); }

Integer TfrxVariables::IndexOf(const String& Name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Name(), Name) == 0) return i;
  return -1;
}

Variant TfrxVariables::GetVariable(const String& Index) const {
  const Integer i = IndexOf(Index);
  return i >= 0 ? Items(i)->Value() : Variant::Null();
}

void TfrxVariables::SetVariable(const String& Index, const Variant& Value) {
  const Integer i = IndexOf(Index);
  TfrxVariable* v = i >= 0 ? Items(i) : Add();
  if (i < 0) v->SetName(Index);
  v->SetValue(Value);
}
