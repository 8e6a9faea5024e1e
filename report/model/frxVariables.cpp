// Report variables and the process-wide variable list.
#include "report/model/frxVariables.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "report/model/frxXML.h"
#include "report/model/frxXMLSerializer.h"

// Keeps named values in one flat, ordered list and moves them to and from XML. A category is an
// entry whose name starts with a blank, and it owns the entries after it up to the next such
// entry, so order carries meaning. Loading parses a document, then rebuilds the list item by item
// and gathers errors; saving walks the list in order, which keeps the grouping. The keyed array
// for scripts reuses the entry type without categories.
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

// The cast holds because the constructor gives TCollection the TfrxVariable class to create.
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
  // A new entry goes to the end of the list, so it falls into the last category; a new name with a
  // leading blank opens a category there.
  TfrxVariable* v = i >= 0 ? Items(i) : Add();
  if (i < 0) v->SetName(Index);
  v->SetValue(Value);
}

// ---------------------------------------------------------------------------------------
// Categories

bool TfrxVariables::IsCategory(const TfrxVariable* Item) {
  return !Item->Name().empty() && Item->Name()[0] == u' ';
}

void TfrxVariables::GetCategoriesList(TStrings* List, bool ClearList) const {
  if (ClearList) List->Clear();
  for (Integer i = 0; i < Count(); ++i)
    if (IsCategory(Items(i))) List->Add(Copy(Items(i)->Name(), 2, 255));
}

void TfrxVariables::GetVariablesList(const String& Category, TStrings* List) const {
  List->Clear();
  Integer i = 0;
  if (!Category.empty()) {
    i = IndexOf(u" " + Category);
    if (i < 0) return;
    ++i;
  }
  for (; i < Count(); ++i) {
    const String& name = Items(i)->Name();
    // An empty name ends the listing too, although IsCategory is false for it.
    if (name.empty() || name[0] == u' ') break;
    List->Add(name);
  }
}

// With " A", "x", " B", "y", adding "z" to "A" starts at 1, passes "x", stops at " B" and inserts
// at 2.
void TfrxVariables::AddVariable(const String& ACategory, const String& AName, const Variant& AValue) {
  const Integer cat = IndexOf(u" " + ACategory);
  if (cat < 0) return;
  // The search covers the whole list, so a variable found under another category gets the value
  // but stays where it is.
  const Integer existing = IndexOf(AName);
  if (existing >= 0) {
    Items(existing)->SetValue(AValue);
    return;
  }
  Integer at = cat + 1;
  while (at < Count() && !IsCategory(Items(at))) ++at;
  TfrxVariable* v = at < Count() ? Insert(at) : Add();
  v->SetName(AName);
  v->SetValue(AValue);
}

void TfrxVariables::DeleteCategory(const String& Name) {
  const Integer cat = IndexOf(u" " + Name);
  if (cat < 0) return;
  // Each deletion moves the next entry down to cat, so the index must not advance.
  Delete(cat);
  while (cat < Count() && !IsCategory(Items(cat))) Delete(cat);
}

// Given a name with its leading blank, this removes the category entry alone, and its variables
// then follow on from the category before.
void TfrxVariables::DeleteVariable(const String& Name) {
  const Integer i = IndexOf(Name);
  if (i >= 0) Delete(i);
}

// ---------------------------------------------------------------------------------------
// Variable files

void TfrxVariables::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TfrxVariables::LoadFromStream(TStream* Stream) {
  // Emptied before parsing, so a document that fails to parse leaves no old entries behind.
  Clear();
  FErrors->Clear();
  TfrxXMLDocument doc;
  doc.LoadFromStream(Stream);
  // The old format means an XML header with version 1.0 and no standalone attribute;
  // SaveToStream's header has one, so its files read as the new format.
  if (SameText(doc.Root()->Name(), u"variables")) LoadFromXMLItem(doc.Root(), doc.OldVersion());
}

void TfrxVariables::LoadFromXMLItem(TfrxXMLItem* Item, bool OldXMLFormat) {
  Clear();
  TfrxXMLSerializer ser(nullptr);
  ser.OldFormat = OldXMLFormat;
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfrxXMLItem* child = Item->Items(i);
    if (!SameText(child->Name(), u"item")) continue;
    TfrxVariable* v = Add();
    try {
      ser.XMLToObj(child->Text(), v);
    } catch (const Exception& e) {
      // The entry was added before parsing, so it stays in the list with whatever was set before
      // the error.
      ser.Errors()->Add(e.Message());
    }
  }
  FErrors->AddStrings(ser.Errors());
}

void TfrxVariables::SaveToFile(const String& FileName) const {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); }, TWholeFileMode::Durable);
}

void TfrxVariables::SaveToStream(TStream* Stream) const {
  TfrxXMLDocument doc;
  doc.AutoIndent = true;
  doc.Root()->SetName(u"variables");
  SaveToXMLItem(doc.Root());
  doc.SaveToStream(Stream);
}

void TfrxVariables::SaveToXMLItem(TfrxXMLItem* Item) const {
  TfrxXMLSerializer ser(nullptr);
  for (Integer i = 0; i < Count(); ++i) {
    TfrxXMLItem* child = Item->Add(u"item");
    child->SetText(ser.ObjToXML(Items(i)));
  }
}

// ---------------------------------------------------------------------------------------
// TfrxArray

FENWIC_IMPLEMENT_CLASS(TfrxArray, TCollection)

TfrxArray::TfrxArray() : TCollection(TfrxVariable::StaticClass()) {}

Integer TfrxArray::IndexOf(const Variant& Name) const {
  // Keys meet as text, so the number 1 and the string "1" reach the same entry.
  const String key = VarToStr(Name);
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Name(), key) == 0) return i;
  return -1;
}

Variant TfrxArray::GetVariable(const Variant& Index) const {
  const Integer i = IndexOf(Index);
  return i >= 0 ? Items(i)->Value() : Variant::Null();
}

void TfrxArray::SetVariable(const Variant& Index, const Variant& Value) {
  const Integer i = IndexOf(Index);
  TfrxVariable* v = i >= 0 ? Items(i) : static_cast<TfrxVariable*>(TCollection::Add());
  if (i < 0) v->SetName(VarToStr(Index));
  v->SetValue(Value);
}
