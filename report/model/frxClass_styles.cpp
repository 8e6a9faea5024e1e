// Styles at work: text objects taking their style, style files (".fs3") and style sheets.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "report/model/frxClass.h"
#include "report/model/frxXMLSerializer.h"

// Applies named styles to text objects and reads and writes style collections as XML, singly or
// gathered in a sheet. A collection file has a "style" root with one "item" per style; a sheet
// file has a "stylesheet" root holding such "style" elements, and both go through the same
// item-level load and save. Loading replaces the old contents, gathers errors for each item and,
// for a collection tied to a report, finally restyles the report's text objects.
FENWIC_IMPLEMENT_CLASS(TfrxStyleSheet, TObject)

// ---------------------------------------------------------------------------------------
// Text objects

void TfrxCustomMemoView::SetStyle(const String& V) {
  FStyle = V;
  // While a template is read, the stored colour, font and frame are what the object has.
  TfrxReport* r = Report();
  // The name is kept even if no style matches it, since ApplyStyle ignores a null style.
  if (r && !r->XMLSerializer()) ApplyStyle(r->Styles()->Find(FStyle));
}

void TfrxCustomMemoView::ApplyStyle(TfrxStyleItem* Style) {
  if (!Style) return;
  SetColor(Style->Color());
  SetFont(Style->Font());
  SetFrame(Style->Frame());
}

// ---------------------------------------------------------------------------------------
// Style collections

void TfrxStyles::Apply() {
  // Collections made by a style sheet have no report, so loading them restyles nothing.
  if (!FReport) return;
  TList* all = FReport->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* memo = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(all->Items(i)));
    if (!memo) continue;
    // Setting the same name again looks the style up afresh and copies its current colour, font
    // and frame. A memo whose style has gone loses the name, so it holds no reference to a missing
    // style.
    if (Find(memo->Style()))
      memo->SetStyle(memo->Style());
    else
      memo->SetStyle(String());
  }
}

void TfrxStyles::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TfrxStyles::LoadFromStream(TStream* Stream) {
  Clear();
  // Cleared here because LoadFromXMLItem only appends to the error list.
  FErrors->Clear();
  TfrxXMLDocument doc;
  doc.LoadFromStream(Stream);
  // With any other root name the collection stays empty and no error is added.
  if (SameText(doc.Root()->Name(), u"style")) LoadFromXMLItem(doc.Root(), doc.OldVersion());
}

void TfrxStyles::LoadFromXMLItem(TfrxXMLItem* Item, bool OldXMLFormat) {
  Clear();
  FName = Item->GetProp(u"Name");
  TfrxXMLSerializer ser(nullptr);
  ser.OldFormat = OldXMLFormat;
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfrxXMLItem* child = Item->Items(i);
    if (!SameText(child->Name(), u"item")) continue;
    TfrxStyleItem* style = Add();
    // A failing item costs only itself: its message is recorded, the style already added stays in
    // the list, and the loop goes on with the next item.
    try {
      ser.XMLToObj(child->Text(), style);
    } catch (const Exception& e) {
      ser.Errors()->Add(e.Message());
    }
  }
  FErrors->AddStrings(ser.Errors());
  Apply();
}

void TfrxStyles::SaveToFile(const String& FileName) const {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); }, TWholeFileMode::Durable);
}

void TfrxStyles::SaveToStream(TStream* Stream) const {
  TfrxXMLDocument doc;
  doc.AutoIndent = true;
  SaveToXMLItem(doc.Root());
  doc.SaveToStream(Stream);
}

void TfrxStyles::SaveToXMLItem(TfrxXMLItem* Item) const {
  TfrxXMLSerializer ser(nullptr);
  Item->SetName(u"style");
  Item->SetProp(u"Name", FName);
  for (Integer i = 0; i < Count(); ++i) Item->Add(u"item")->SetText(ser.ObjToXML(Items(i)));
}

// ---------------------------------------------------------------------------------------
// Style sheets

TfrxStyleSheet::TfrxStyleSheet() = default;
TfrxStyleSheet::~TfrxStyleSheet() = default;

void TfrxStyleSheet::Clear() { FItems.clear(); }

void TfrxStyleSheet::Delete(Integer Index) {
  Items(Index);  // range check
  FItems.erase(FItems.begin() + Index);
}

TfrxStyles* TfrxStyleSheet::Add() {
  FItems.push_back(std::make_unique<TfrxStyles>(nullptr));
  return FItems.back().get();
}

TfrxStyles* TfrxStyleSheet::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)].get();
}

TfrxStyles* TfrxStyleSheet::Find(const String& Name) const {
  // The comparison ignores case, and with duplicate names the lowest index wins.
  const Integer i = IndexOf(Name);
  return i >= 0 ? FItems[static_cast<size_t>(i)].get() : nullptr;
}

Integer TfrxStyleSheet::IndexOf(const String& Name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(FItems[static_cast<size_t>(i)]->Name(), Name) == 0) return i;
  return -1;
}

void TfrxStyleSheet::GetList(TStrings* List) const {
  List->Clear();
  for (const auto& s : FItems) List->Add(s->Name());
}

void TfrxStyleSheet::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TfrxStyleSheet::LoadFromStream(TStream* Stream) {
  // The old collections go before parsing, so a stream that fails to parse leaves the sheet empty.
  Clear();
  FErrors->Clear();
  TfrxXMLDocument doc;
  doc.LoadFromStream(Stream);
  TfrxXMLItem* root = doc.Root();
  if (!SameText(root->Name(), u"stylesheet")) return;
  for (Integer i = 0; i < root->Count(); ++i) {
    TfrxXMLItem* child = root->Items(i);
    if (!SameText(child->Name(), u"style")) continue;
    TfrxStyles* s = Add();
    s->LoadFromXMLItem(child, doc.OldVersion());
    // Each collection keeps its own errors; the sheet's list joins them in file order.
    FErrors->AddStrings(s->Errors());
  }
}

void TfrxStyleSheet::SaveToFile(const String& FileName) const {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); }, TWholeFileMode::Durable);
}

void TfrxStyleSheet::SaveToStream(TStream* Stream) const {
  TfrxXMLDocument doc;
  doc.AutoIndent = true;
  doc.Root()->SetName(u"stylesheet");
  // The child is added unnamed, and SaveToXMLItem then names it "style", the name LoadFromStream
  // looks for.
  for (const auto& s : FItems) s->SaveToXMLItem(doc.Root()->Add());
  doc.SaveToStream(Stream);
}
