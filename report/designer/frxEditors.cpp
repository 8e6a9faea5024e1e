// The designer's property editors: units, datasets and fields, dialogs and value lists.
#include "report/designer/frxEditors.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditStrings.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxLocSizeXProperty, TfrxFloatProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxLocSizeYProperty, TfrxLocSizeXProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxPaperXProperty, TfrxFloatProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxPaperYProperty, TfrxPaperXProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataSetProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataFieldProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxMemoProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxFrameProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxPictureProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxBitmapProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxStringsProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxDisplayFormatProperty, TfrxStringProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxPrinterProperty, TfrxStringProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxPaperProperty, TfrxIntegerProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxStyleProperty, TfrxStringProperty)

namespace {

String Res(const char16_t* Key) { return GetResourceTable()->Get(Key); }

// The designer window's units; a designer without a window of its own (or none) has no units
// and shows the report's own unit, pixels.
TfrxDesignerUnits UnitsOf(TfrxCustomDesigner* Designer) {
  if (auto* d = ObjectAs<TfrxDesignerForm>(Designer)) return d->Units();
  return duPixels;
}

// A shown value: whole values as a plain number, others with two decimals. A value that a
// conversion there and back left a rounding error away from a whole number counts as whole
// (2 cm typed shows as 2 again, not as 2.00).
String UnitText(Extended V) {
  const Extended whole = std::round(V);
  if (std::isfinite(V) && std::fabs(V - whole) <= 1e-9L * std::max<Extended>(1, std::fabs(V)))
    return NumberToText(whole == 0 ? 0 : whole);
  return NumberToText(V);
}

// A typed number ("." or "," as the separator, blanks ignored). A value no double can hold
// (infinite, not a number, or beyond the double range) is refused as a conversion error: the
// property would otherwise take a value that no template or drawing can use.
[[noreturn]] void NotANumber(const String& Text) {
  // A long text is quoted by its start only, so that the message stays readable.
  const String shown = Text.size() > 40 ? Text.substr(0, 40) + u"..." : Text;
  throw EConvertError(Format(u"'%s' is not a valid floating point value", {shown}));
}

Extended TypedNumber(const String& Text) {
  Extended v;
  try {
    v = TextToNumber(Text);
  } catch (const EConvertError&) {
    if (Text.size() > 40) NotANumber(Text);
    throw;
  }
  if (!std::isfinite(v) || std::fabs(v) > DBL_MAX) NotANumber(Text);
  return v;
}

// A converted value that must still fit a double.
Extended Checked(Extended V, const String& Text) {
  if (!std::isfinite(V) || std::fabs(V) > DBL_MAX) NotANumber(Text);
  return V;
}

// After a dataset or data field is chosen: a memo with both shows the field expression.
void RewriteMemoText(TObject* First) {
  auto* memo = ObjectAs<TfrxCustomMemoView>(First);
  if (!memo || !memo->DataSet() || memo->DataField().empty()) return;
  memo->SetText(u"[" + memo->DataSet()->UserName() + u".\"" + memo->DataField() + u"\"]");
}

// The edited object's report, else the designer's.
TfrxReport* ReportOf(TfrxPropertyEditor* E) {
  if (TfrxComponent* c = E->frComponent())
    if (TfrxReport* r = c->Report()) return r;
  return E->Designer() ? E->Designer()->Report() : nullptr;
}

bool MayModify(TObject* Obj) {
  auto* c = ObjectAs<TfrxComponent>(Obj);
  return !c || !c->Restrictions().Contains(rfDontModify);
}

// The dialogs belong to the designer (when it is a component) and are freed after use.
TComponent* DialogOwner(TfrxCustomDesigner* Designer) { return Designer; }

}  // namespace

// --- units

String TfrxLocSizeXProperty::GetValue() {
  Extended v = GetFloatValue();
  switch (UnitsOf(Designer())) {
    case duCM: v = v / 96 * 2.54L; break;
    case duInches: v = v / 96; break;
    case duPixels: break;
    case duChars: v = v / FRatio; break;
  }
  return UnitText(v);
}

void TfrxLocSizeXProperty::SetValue(const String& Value) {
  Extended v = TypedNumber(Value);
  switch (UnitsOf(Designer())) {
    case duCM: v = v * 96 / 2.54L; break;
    case duInches: v = v * 96; break;
    case duPixels: break;
    case duChars: v = v * FRatio; break;
  }
  SetFloatValue(Checked(v, Value));
}

String TfrxPaperXProperty::GetValue() {
  Extended v = GetFloatValue();
  switch (UnitsOf(Designer())) {
    case duCM: v = v / 10; break;
    case duInches: v = v / 25.4L; break;
    case duPixels: v = v * 96 / 25.4L; break;
    case duChars: v = v * 96 / 25.4L / FRatio; break;
  }
  return UnitText(v);
}

void TfrxPaperXProperty::SetValue(const String& Value) {
  Extended v = TypedNumber(Value);
  switch (UnitsOf(Designer())) {
    case duCM: v = v * 10; break;
    case duInches: v = v * 25.4L; break;
    case duPixels: v = v * 25.4L / 96; break;
    case duChars: v = v * 25.4L / 96 * FRatio; break;
  }
  SetFloatValue(Checked(v, Value));
}

// --- datasets and fields

TfrxPropertyAttributes TfrxDataSetProperty::GetAttributes() { return {paValueList, paMultiSelect}; }

String TfrxDataSetProperty::GetValue() {
  auto* ds = ObjectAs<TfrxDataSet>(GetObjectProp(Component(), PropInfo()));
  TfrxComponent* c = frComponent();
  TfrxReport* report = c ? c->Report() : nullptr;
  if (ds && report) return report->GetAlias(ds);
  return Res(u"prNotAssigned");
}

void TfrxDataSetProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  TfrxReport* report = ReportOf(this);
  if (!report) return;
  TStringList list;
  report->GetDataSetList(&list);
  for (Integer i = 0; i < list.Count(); ++i)
    if (list.Objects(i) != Component()) AddValue(list.Strings(i));
}

void TfrxDataSetProperty::SetValue(const String& Value) {
  TfrxDataSet* ds = nullptr;
  if (!Value.empty()) {
    TfrxReport* report = ReportOf(this);
    ds = report ? report->GetDataset(Value) : nullptr;
    if (!ds) InvalidValue();
  }
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FProps[i]->IsWritable()) SetObjectProp(FObjects[i], FProps[i], ds);
  RewriteMemoText(Component());
}

TfrxPropertyAttributes TfrxDataFieldProperty::GetAttributes() { return {paValueList, paMultiSelect}; }
String TfrxDataFieldProperty::GetValue() { return GetStrValue(); }

void TfrxDataFieldProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  auto* view = ObjectAs<TfrxView>(Component());
  if (!view || !view->DataSet()) return;
  TStringList fields;
  view->DataSet()->GetFieldList(&fields);
  for (Integer i = 0; i < fields.Count(); ++i) AddValue(fields.Strings(i));
}

void TfrxDataFieldProperty::SetValue(const String& Value) {
  SetStrValue(Value);
  RewriteMemoText(Component());
}

// --- dialogs

TfrxPropertyAttributes TfrxMemoProperty::GetAttributes() { return {paDialog, paReadOnly}; }

bool TfrxMemoProperty::Edit() {
  auto* memo = ObjectAs<TfrxCustomMemoView>(Component());
  if (!memo) return false;
  std::unique_ptr<TfrxMemoEditorForm> dlg(new TfrxMemoEditorForm(DialogOwner(Designer())));
  dlg->SetMemoView(memo);
  if (dlg->ShowModal() != mrOk) return false;
  // A memo bound to a data field shows the field's expression and would write it over the new
  // text at the next drawing: a changed text unbinds it, as the surface's text editor does.
  if (dlg->Text() != memo->Text()) memo->SetDataField(String());
  memo->SetText(dlg->Text());
  return true;
}

TfrxPropertyAttributes TfrxFrameProperty::GetAttributes() { return {paDialog, paMultiSelect, paReadOnly}; }

bool TfrxFrameProperty::Edit() {
  auto* frame = ObjectAs<TfrxFrame>(GetObjectProp(Component(), PropInfo()));
  if (!frame) return false;
  std::unique_ptr<TfrxFrameEditorForm> dlg(new TfrxFrameEditorForm(DialogOwner(Designer())));
  dlg->SetFrame(frame);
  if (dlg->ShowModal() != mrOk) return false;
  // Every edited object takes the frame (the first one alone would leave a multiple
  // selection half changed), except those that may not be modified.
  for (size_t i = 0; i < FObjects.size(); ++i) {
    if (!MayModify(FObjects[i])) continue;
    if (auto* f = ObjectAs<TfrxFrame>(GetObjectProp(FObjects[i], FProps[i]))) f->Assign(dlg->Frame());
  }
  return true;
}

TfrxPropertyAttributes TfrxPictureProperty::GetAttributes() { return {paDialog, paReadOnly}; }

String TfrxPictureProperty::GetValue() {
  auto* pic = ObjectAs<TPicture>(GetObjectProp(Component(), PropInfo()));
  return pic && pic->Graphic() ? Res(u"prPict") : Res(u"prNotAssigned");
}

bool TfrxPictureProperty::Edit() {
  auto* pic = ObjectAs<TPicture>(GetObjectProp(Component(), PropInfo()));
  if (!pic) return false;
  std::unique_ptr<TfrxPictureEditorForm> dlg(new TfrxPictureEditorForm(DialogOwner(Designer())));
  dlg->Image->Picture()->Assign(pic);
  if (dlg->ShowModal() != mrOk) return false;
  pic->Assign(dlg->Image->Picture());
  return true;
}

TfrxPropertyAttributes TfrxBitmapProperty::GetAttributes() { return {paDialog, paReadOnly}; }
String TfrxBitmapProperty::GetValue() { return Res(u"prPict"); }

bool TfrxBitmapProperty::Edit() {
  auto* bmp = ObjectAs<TBitmap>(GetObjectProp(Component(), PropInfo()));
  if (!bmp) return false;
  std::unique_ptr<TfrxPictureEditorForm> dlg(new TfrxPictureEditorForm(DialogOwner(Designer())));
  dlg->Image->Picture()->Assign(bmp);
  if (dlg->ShowModal() != mrOk) return false;
  // Whatever kind of picture the dialog holds now, the property keeps a bitmap of it.
  TBitmap converted;
  converted.Assign(dlg->Image->Picture()->Graphic());
  bmp->Assign(&converted);
  return true;
}

TfrxPropertyAttributes TfrxStringsProperty::GetAttributes() { return {paDialog, paReadOnly}; }

bool TfrxStringsProperty::Edit() {
  auto* lines = ObjectAs<TStrings>(GetObjectProp(Component(), PropInfo()));
  if (!lines) return false;
  std::unique_ptr<TfrxStringsEditorForm> dlg(new TfrxStringsEditorForm(DialogOwner(Designer())));
  dlg->Memo->Lines()->Assign(lines);
  if (dlg->ShowModal() != mrOk) return false;
  lines->Assign(dlg->Memo->Lines());
  return true;
}

TfrxPropertyAttributes TfrxDisplayFormatProperty::GetAttributes() { return {paDialog, paMultiSelect, paReadOnly}; }
String TfrxDisplayFormatProperty::GetValue() { return String(); }

bool TfrxDisplayFormatProperty::Edit() {
  auto* format = ObjectAs<TfrxFormat>(GetObjectProp(Component(), PropInfo()));
  if (!format) return false;
  std::unique_ptr<TfrxFormatEditorForm> dlg(new TfrxFormatEditorForm(DialogOwner(Designer())));
  dlg->SetFormat(format);
  if (dlg->ShowModal() != mrOk) return false;
  // The designer's selection; without a designer, the edited objects.
  std::vector<TObject*> targets;
  if (Designer() && Designer()->SelectedObjects()) {
    TList* sel = Designer()->SelectedObjects();
    for (Integer i = 0; i < sel->Count(); ++i) targets.push_back(static_cast<TObject*>(sel->Items(i)));
  } else {
    targets = FObjects;
  }
  for (TObject* o : targets) {
    auto* memo = ObjectAs<TfrxCustomMemoView>(o);
    if (memo && MayModify(memo)) memo->SetDisplayFormat(dlg->Format());
  }
  return true;
}

// --- value lists

TfrxPropertyAttributes TfrxPrinterProperty::GetAttributes() { return {paValueList}; }

void TfrxPrinterProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  AddValue(Res(u"prDefault"));
  if (TStrings* names = GetPrinterList()->Printers())
    for (Integer i = 0; i < names->Count(); ++i) AddValue(names->Strings(i));
}

TfrxPropertyAttributes TfrxPaperProperty::GetAttributes() { return {paValueList}; }

String TfrxPaperProperty::GetValue() {
  TfrxCustomPrinter* printer = GetPrinterList()->Printer();
  if (!printer || printer->Papers()->Count() == 0) return TfrxIntegerProperty::GetValue();
  Integer i = printer->PaperIndex(static_cast<Integer>(GetOrdValue()));
  if (i < 0) i = printer->PaperIndex(DMPAPER_USER);
  if (i < 0) return TfrxIntegerProperty::GetValue();
  return printer->Papers()->Strings(i);
}

void TfrxPaperProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  if (TfrxCustomPrinter* printer = GetPrinterList()->Printer())
    for (Integer i = 0; i < printer->Papers()->Count(); ++i) AddValue(printer->Papers()->Strings(i));
}

void TfrxPaperProperty::SetValue(const String& Value) {
  TfrxCustomPrinter* printer = GetPrinterList()->Printer();
  // Without a printer or papers there are no names: the number itself is typed.
  if (!printer || printer->Papers()->Count() == 0) return TfrxIntegerProperty::SetValue(Value);
  SetOrdValue(printer->PaperNameToNumber(Value));
}

TfrxPropertyAttributes TfrxStyleProperty::GetAttributes() { return {paValueList, paMultiSelect}; }

void TfrxStyleProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  TfrxReport* report = ReportOf(this);
  if (!report) return;
  TStringList names;
  report->Styles()->GetList(&names);
  for (Integer i = 0; i < names.Count(); ++i) AddValue(names.Strings(i));
}
