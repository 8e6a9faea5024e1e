// The object inspector's model: the property editors, the property lists (one object or the
// properties common to a selection), the component editor base's menu items and the view
// editor.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

// Turns the published properties of an object or a selection into rows of text that can be shown
// and edited. TfrxPropertyList::SetComponent walks an object's properties, chooses an editor class
// by kind or from the registry, and nests sub-lists for sets and held objects.
// BuildCommonPropertyList reduces such lists to the rows a selection shares and hands their
// editors the objects of the whole selection. An editor reads its value from Component() and
// writes to every writable object it holds. The initial editors must be registered before a list
// is filled, or the defaults by kind are used.
FENWIC_IMPLEMENT_CREATABLE(TfrxPropertyEditor, TObject)
FENWIC_IMPLEMENT_CREATABLE(TfrxIntegerProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxFloatProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxCharProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxStringProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxEnumProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxBooleanProperty, TfrxEnumProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxSetProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxSetElementProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxClassProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxComponentProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxNameProperty, TfrxStringProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxColorProperty, TfrxIntegerProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxFontProperty, TfrxClassProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxFontNameProperty, TfrxStringProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxFontCharsetProperty, TfrxIntegerProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxModalResultProperty, TfrxIntegerProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxShortCutProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxCursorProperty, TfrxIntegerProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxDateTimeProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxDateProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxTimeProperty, TfrxPropertyEditor)
FENWIC_IMPLEMENT_CLASS(TfrxContextMenuEditor, TfrxComponentEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxViewEditor, TfrxContextMenuEditor)

namespace {

// What an editor allows unless it overrides GetAttributes: it may serve several objects at once.
const TfrxPropertyAttributes kMulti{paMultiSelect};

struct TNamed {
  const char16_t* Name;
  Integer Value;
};

// A charset outside this table is shown and typed as a plain number.
const TNamed kCharsets[] = {
    {u"ANSI_CHARSET", ANSI_CHARSET},         {u"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {u"SYMBOL_CHARSET", SYMBOL_CHARSET},     {u"MAC_CHARSET", MAC_CHARSET},
    {u"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}, {u"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {u"JOHAB_CHARSET", JOHAB_CHARSET},       {u"GB2312_CHARSET", GB2312_CHARSET},
    {u"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET}, {u"GREEK_CHARSET", GREEK_CHARSET},
    {u"TURKISH_CHARSET", TURKISH_CHARSET},   {u"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
    {u"HEBREW_CHARSET", HEBREW_CHARSET},     {u"ARABIC_CHARSET", ARABIC_CHARSET},
    {u"BALTIC_CHARSET", BALTIC_CHARSET},     {u"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {u"THAI_CHARSET", THAI_CHARSET},         {u"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {u"OEM_CHARSET", OEM_CHARSET},
};

const TNamed kCursors[] = {
    {u"crDefault", crDefault},     {u"crNone", crNone},         {u"crArrow", crArrow},
    {u"crCross", crCross},         {u"crIBeam", crIBeam},       {u"crSizeNESW", crSizeNESW},
    {u"crSizeNS", crSizeNS},       {u"crSizeNWSE", crSizeNWSE}, {u"crSizeWE", crSizeWE},
    {u"crUpArrow", crUpArrow},     {u"crHourGlass", crHourGlass}, {u"crDrag", crDrag},
    {u"crNoDrop", crNoDrop},       {u"crHSplit", crHSplit},     {u"crVSplit", crVSplit},
    {u"crMultiDrag", crMultiDrag}, {u"crSQLWait", crSQLWait},   {u"crNo", crNo},
    {u"crAppStart", crAppStart},   {u"crHelp", crHelp},         {u"crHandPoint", crHandPoint},
    {u"crSizeAll", crSizeAll},
};

// The position is the value, from mrNone at 0 to mrYesToAll at 14, so the order is fixed. GetValue
// and SetValue write the bound 14 out and must follow if the table grows.
const char16_t* const kModalResults[] = {u"mrNone",  u"mrOk",    u"mrCancel",   u"mrAbort",     u"mrRetry",
                                         u"mrIgnore", u"mrYes",  u"mrNo",       u"mrClose",     u"mrHelp",
                                         u"mrTryAgain", u"mrContinue", u"mrAll", u"mrNoToAll", u"mrYesToAll"};

// Finds the first entry with this value. Name is left untouched when there is none, so callers
// test the result and show the number instead.
template <size_t N>
bool NameOf(const TNamed (&Table)[N], Integer Value, String& Name) {
  for (const TNamed& e : Table)
    if (e.Value == Value) {
      Name = e.Name;
      return true;
    }
  return false;
}
// Compares names without regard to case. Value is not set on failure, so it may be read only after
// a true result.
template <size_t N>
bool ValueOf(const TNamed (&Table)[N], const String& Name, Integer& Value) {
  for (const TNamed& e : Table)
    if (SameText(Name, e.Name)) {
      Value = e.Value;
      return true;
    }
  return false;
}

// A decimal ("$" hexadecimal) integer that fits 32 bits, else the conversion error.
Integer StrToInt32(const String& S) {
  // Parsed in 64 bits so that the range can be tested: 2147483648 is refused here instead of
  // wrapping to a negative number.
  const Int64 v = StrToInt64(S);
  if (v < -2147483648LL || v > 2147483647LL)
    throw EConvertError(Format(u"'%s' is not a valid integer value", {S}));
  return static_cast<Integer>(v);
}

// A property without type information gives an empty name.
String PropTypeName(PPropInfo P) { return P->PropType ? P->PropType->Name : String(); }

}  // namespace

// --- base

TfrxPropertyEditor::~TfrxPropertyEditor() = default;

// Does not return. The SetValue methods rely on this to stop before they write to an object.
void TfrxPropertyEditor::InvalidValue() { throw Exception(GetResourceTable()->Get(u"prInvProp")); }

// FObjects and FProps run in parallel: entry i of one belongs to entry i of the other. Objects of
// different classes each bring their own property description, so the two must grow together.
void TfrxPropertyEditor::AddObject(TObject* Obj, PPropInfo Prop) {
  FObjects.push_back(Obj);
  FProps.push_back(Prop);
}

void TfrxPropertyEditor::AddValue(const String& S) {
  if (!FValues) FValues = std::make_unique<TStringList>();
  FValues->Add(S);
}

TfrxComponent* TfrxPropertyEditor::frComponent() const { return ObjectAs<TfrxComponent>(Component()); }

// The default edit steps to the next value of the list and wraps round. With three values, index 2
// goes to 0, and a present value that is not in the list also goes to 0. An editor without values
// reports false and changes nothing.
bool TfrxPropertyEditor::Edit() {
  // Needed before Values() is used, as the list does not exist until it has been filled once.
  GetValues();
  if (Values()->Count() == 0) return false;
  const Integer i = Values()->IndexOf(GetValue());
  const Integer next = (i < 0 || i >= Values()->Count() - 1) ? 0 : i + 1;
  SetValue(Values()->Strings(next));
  return true;
}

TfrxPropertyAttributes TfrxPropertyEditor::GetAttributes() { return kMulti; }
String TfrxPropertyEditor::GetName() { return PropInfo() ? PropInfo()->Name : String(); }
Integer TfrxPropertyEditor::GetExtraLBSize() { return FItemHeight + 2; }
String TfrxPropertyEditor::GetValue() { return u"(Unknown)"; }
// Ignores the text, so an editor kind has to override this for typing to take effect.
void TfrxPropertyEditor::SetValue(const String&) {}

// Overrides call this first and then add their values. Clearing keeps a second call from doubling
// the list, and the sort order is set before the values arrive so that each is inserted in its
// place.
void TfrxPropertyEditor::GetValues() {
  if (!FValues) FValues = std::make_unique<TStringList>();
  FValues->Clear();
  FValues->SetSorted(GetAttributes().Contains(paSortList));
}

// The canvas an owner-drawn value list paints on (the inspector's list box), nil for a
// control without one.
static TCanvas* frxControlCanvas(TControl* Control) {
  if (auto* l = ObjectAs<TCustomListBox>(Control)) return l->Canvas();
  if (auto* w = ObjectAs<TCustomControl>(Control)) return w->Canvas();
  return nullptr;
}

void TfrxPropertyEditor::OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) {
  TCanvas* c = frxControlCanvas(Control);
  // Nothing is drawn for a control without a canvas, before the list is filled, or for an index
  // outside it.
  if (!c || !FValues || Index < 0 || Index >= FValues->Count()) return;
  c->FillRect(ARect);
  // The text leaves FItemHeight + 4 pixels free on the left for the picture that overrides paint
  // there.
  c->TextOut(ARect.Left + FItemHeight + 4, ARect.Top + 1, FValues->Strings(Index));
}

void TfrxPropertyEditor::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  Canvas->TextOut(ARect.Left + FItemHeight - 2, ARect.Top, GetValue());
  // The grey pen stays set for the override that draws its box next; TfrxColorProperty::OnDrawItem
  // outlines its colour box with it.
  Canvas->Pen()->SetColor(RGB(128, 128, 128));
}

// Reads Component() alone, so for a selection with differing values the row shows that one
// object's value.
Int64 TfrxPropertyEditor::GetOrdValue() const { return GetOrdProp(Component(), PropInfo()); }
Extended TfrxPropertyEditor::GetFloatValue() const { return GetFloatProp(Component(), PropInfo()); }
String TfrxPropertyEditor::GetStrValue() const { return GetStrProp(Component(), PropInfo()); }

// Writes the same value to every object, each through its own property description. Read-only
// properties are passed over without an error.
void TfrxPropertyEditor::SetOrdValue(Int64 V) {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FProps[i]->IsWritable()) SetOrdProp(FObjects[i], FProps[i], V);
}
void TfrxPropertyEditor::SetFloatValue(Extended V) {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FProps[i]->IsWritable()) SetFloatProp(FObjects[i], FProps[i], V);
}
void TfrxPropertyEditor::SetStrValue(const String& V) {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FProps[i]->IsWritable()) SetStrProp(FObjects[i], FProps[i], V);
}

// --- simple kinds

String TfrxIntegerProperty::GetValue() { return IntToStr(static_cast<Integer>(GetOrdValue())); }
// The text is converted before SetOrdValue runs, so bad input raises while all objects still have
// their old value.
void TfrxIntegerProperty::SetValue(const String& Value) { SetOrdValue(StrToInt32(Value)); }

String TfrxFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }
void TfrxFloatProperty::SetValue(const String& Value) {
  String s = Trim(Value);
  // Both signs become the locale's decimal separator, so "1.5" and "1,5" read alike. Thousands
  // separators are therefore not understood: "1,234" means 1.234.
  for (Char& ch : s)
    if (ch == u'.' || ch == u',') ch = FormatSettings.DecimalSeparator;
  SetFloatValue(StrToFloat(s));
}

String TfrxCharProperty::GetValue() {
  const Int64 ch = GetOrdValue();
  // Codes 33 to 255 are shown as the character itself, others by number: a space appears as "#32".
  if (ch >= 33 && ch <= 255) return String(1, static_cast<Char>(ch));
  return u"#" + IntToStr(static_cast<Integer>(ch));
}
void TfrxCharProperty::SetValue(const String& Value) {
  Int64 code = 0;
  // Empty text stores code 0. A single character stands for itself, even "#" or a digit, so "5"
  // stores the character 5 and not code 5; "#65" stores A.
  if (Value.empty()) code = 0;
  else if (Value.size() == 1) code = Value[0];
  else if (Value[0] == u'#') {
    if (!TryStrToInt64(Value.substr(1), code)) InvalidValue();
  } else {
    InvalidValue();
  }
  const PTypeInfo t = PropInfo()->PropType;
  // The upper bound comes from the property's type, or is 65535 when the type gives none.
  const Int64 hi = t && t->MaxValue > 0 ? t->MaxValue : 65535;
  if (code < 0 || code > hi) InvalidValue();
  SetOrdValue(code);
}

String TfrxStringProperty::GetValue() { return GetStrValue(); }
void TfrxStringProperty::SetValue(const String& Value) { SetStrValue(Value); }

TfrxPropertyAttributes TfrxEnumProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
String TfrxEnumProperty::GetValue() {
  return GetEnumName(PropInfo()->PropType, static_cast<Integer>(GetOrdValue()));
}
void TfrxEnumProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  // Added in ordinal order; whether the list keeps that order depends on paSortList in
  // GetAttributes, which TfrxBooleanProperty leaves out.
  for (const String& n : PropInfo()->PropType->EnumNames) AddValue(n);
}
void TfrxEnumProperty::SetValue(const String& Value) {
  // A name the type does not know gives a negative result.
  const Integer v = GetEnumValue(PropInfo()->PropType, Value);
  if (v < 0) InvalidValue();
  SetOrdValue(v);
}

// The row as a whole is read-only; the set is changed through the member rows FillProperties puts
// below it.
TfrxPropertyAttributes TfrxSetProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }
String TfrxSetProperty::GetValue() {
  const PTypeInfo t = PropInfo()->PropType;
  const Int64 v = GetOrdValue();
  String r;
  // Bit i stands for the member name at index i: value 5 lists the first and third names, parted
  // by a comma. Without an element type the text is "[]".
  if (t->CompType)
    for (size_t i = 0; i < t->CompType->EnumNames.size(); ++i)
      if (v & (Int64(1) << i)) {
        if (!r.empty()) r += u",";
        r += t->CompType->EnumNames[i];
      }
  return u"[" + r + u"]";
}

TfrxPropertyAttributes TfrxSetElementProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
// The row is named after the member and not after the property, which all member rows of a set
// share.
String TfrxSetElementProperty::GetName() {
  const PTypeInfo t = PropInfo()->PropType;
  return t->CompType ? GetEnumName(t->CompType, FElement) : String();
}
String TfrxSetElementProperty::GetValue() { return (GetOrdValue() & (Int64(1) << FElement)) ? u"True" : u"False"; }
void TfrxSetElementProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  AddValue(u"False");
  AddValue(u"True");
}
void TfrxSetElementProperty::SetValue(const String& Value) {
  // Left without a value on purpose of the last branch below: InvalidValue throws, so the loop is
  // reached only with it set.
  bool on;
  if (SameText(Value, u"True")) on = true;
  else if (SameText(Value, u"False")) on = false;
  else InvalidValue();
  // Each object keeps its other members.
  for (size_t i = 0; i < FObjects.size(); ++i) {
    if (!FProps[i]->IsWritable()) continue;
    Int64 v = GetOrdProp(FObjects[i], FProps[i]);
    // For element 1 the mask is 2: switching on turns 5 into 7, switching off turns 7 back into 5.
    v = on ? (v | (Int64(1) << FElement)) : (v & ~(Int64(1) << FElement));
    SetOrdProp(FObjects[i], FProps[i], v);
  }
}

TfrxPropertyAttributes TfrxClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }
// Shows the declared type and not the contents, for example "(TFont)".
String TfrxClassProperty::GetValue() { return u"(" + PropTypeName(PropInfo()) + u")"; }

TfrxPropertyAttributes TfrxComponentProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
// A missing object, or one that is not a component, is shown as empty text.
String TfrxComponentProperty::GetValue() {
  auto* c = ObjectAs<TComponent>(GetObjectProp(Component(), PropInfo()));
  return c ? c->Name() : String();
}
void TfrxComponentProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  TfrxComponent* self = frComponent();
  if (!self) return;
  // Offers the objects of the component's page, or those below the component itself when it has no
  // page. SetValue searches the whole report, so a name typed from another page is accepted as
  // well.
  TfrxComponent* scope = ObjectAs<TfrxReportComponent>(self) && self->Page() ? self->Page() : self;
  TClass cls = GetObjectPropClass(PropInfo());
  TList* all = scope->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* o = ObjectAs<TfrxComponent>(static_cast<TObject*>(all->Items(i)));
    // Leaves out the component itself, objects of the wrong class and objects without a name,
    // which could not be found again by text.
    if (o && o != self && (!cls || o->InheritsFrom(cls)) && !o->Name().empty()) AddValue(o->Name());
  }
}
void TfrxComponentProperty::SetValue(const String& Value) {
  // Stays null for empty text, which clears the reference.
  TObject* target = nullptr;
  if (!Value.empty()) {
    TfrxComponent* self = frComponent();
    TfrxReport* report = self ? self->Report() : nullptr;
    // Without a report the search starts at the component itself.
    TfrxComponent* found = report ? report->FindObject(Value) : (self ? self->FindObject(Value) : nullptr);
    TClass cls = GetObjectPropClass(PropInfo());
    // An unknown name or a wrong class is refused before the loop, so no object is changed.
    if (!found || (cls && !found->InheritsFrom(cls))) InvalidValue();
    target = found;
  }
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FProps[i]->IsWritable()) SetObjectProp(FObjects[i], FProps[i], target);
}

// Without paMultiSelect, FillCommonProperties drops the row as soon as several objects are
// compared, so one name cannot be given to a whole selection.
TfrxPropertyAttributes TfrxNameProperty::GetAttributes() { return {}; }

// --- colours, fonts and the other named integers

TfrxPropertyAttributes TfrxColorProperty::GetAttributes() { return {paValueList, paMultiSelect, paOwnerDraw}; }
String TfrxColorProperty::GetValue() { return ColorToString(static_cast<TColor>(GetOrdValue())); }
void TfrxColorProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  GetColorValues([this](const String& s) { AddValue(s); });
}
void TfrxColorProperty::SetValue(const String& Value) {
  Integer c;
  // Colour names are tried first; other text must be a number, such as "$0000FF" for red.
  if (IdentToColor(Value, c)) SetOrdValue(c);
  else SetOrdValue(StrToInt32(Value));
}
bool TfrxColorProperty::Edit() {
  TColorDialog dlg(nullptr);
  dlg.SetColor(static_cast<TColor>(GetOrdValue()));
  // Cancelling leaves all objects as they are and reports no change.
  if (!dlg.Execute()) return false;
  SetOrdValue(dlg.Color());
  return true;
}
void TfrxColorProperty::OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) {
  TCanvas* c = frxControlCanvas(Control);
  if (!c || !Values() || Index < 0 || Index >= Values()->Count()) return;
  // Draws the text and clears the row, so it has to come before the colour box.
  TfrxPropertyEditor::OnDrawLBItem(Control, Index, ARect);
  // Put back afterwards, because the base clears the next row with this same brush.
  const TColor saved = c->Brush()->Color();
  c->Brush()->SetColor(StringToColor(Values()->Strings(Index)));
  c->Rectangle(ARect.Left + 2, ARect.Top + 2, ARect.Left + FItemHeight, ARect.Bottom - 2);
  c->Brush()->SetColor(saved);
}
void TfrxColorProperty::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  TfrxPropertyEditor::OnDrawItem(Canvas, ARect);
  const TColor saved = Canvas->Brush()->Color();
  Canvas->Brush()->SetColor(static_cast<TColor>(GetOrdValue()));
  // The box ends at FItemHeight - 4, two pixels before the text the base has drawn.
  Canvas->Rectangle(ARect.Left, ARect.Top + 1, ARect.Left + FItemHeight - 4, ARect.Bottom - 1);
  Canvas->Brush()->SetColor(saved);
}

TfrxPropertyAttributes TfrxFontProperty::GetAttributes() {
  return {paDialog, paMultiSelect, paSubProperties, paReadOnly};
}
bool TfrxFontProperty::Edit() {
  auto* font = ObjectAs<TFont>(GetObjectProp(Component(), PropInfo()));
  // Component() decides whether the dialog opens; without a font there is nothing to start from.
  if (!font) return false;
  TFontDialog dlg(nullptr);
  dlg.Font()->Assign(font);
  dlg.SetDevice(fdBoth);
  dlg.SetOptions(dlg.Options() + TFontDialogOptions{fdForceFontExist});
  if (!dlg.Execute()) return false;
  // Copies the chosen settings into each object's own font, so the objects do not come to share
  // one. Objects without a font are passed over.
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (auto* f = ObjectAs<TFont>(GetObjectProp(FObjects[i], FProps[i]))) f->Assign(dlg.Font());
  return true;
}

TfrxPropertyAttributes TfrxFontNameProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
void TfrxFontNameProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  if (TStrings* fonts = Screen->Fonts())
    for (Integer i = 0; i < fonts->Count(); ++i) AddValue(fonts->Strings(i));
}

TfrxPropertyAttributes TfrxFontCharsetProperty::GetAttributes() {
  return {paValueList, paSortList, paMultiSelect};
}
String TfrxFontCharsetProperty::GetValue() {
  const Integer v = static_cast<Integer>(GetOrdValue());
  String n;
  // A value without a name is shown as its number, which SetValue reads back.
  return NameOf(kCharsets, v, n) ? n : IntToStr(v);
}
void TfrxFontCharsetProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  for (const TNamed& e : kCharsets) AddValue(e.Name);
}
void TfrxFontCharsetProperty::SetValue(const String& Value) {
  Integer v;
  // StrToInt32 runs only when no name matches, and raises if the text is not a number either.
  SetOrdValue(ValueOf(kCharsets, Value, v) ? v : StrToInt32(Value));
}

TfrxPropertyAttributes TfrxModalResultProperty::GetAttributes() { return {paValueList, paMultiSelect}; }
String TfrxModalResultProperty::GetValue() {
  const Int64 v = GetOrdValue();
  // The bounds guard the array; results outside it, such as 100, are shown as numbers.
  if (v >= 0 && v <= 14) return kModalResults[v];
  return IntToStr(static_cast<Integer>(v));
}
void TfrxModalResultProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  for (const char16_t* n : kModalResults) AddValue(n);
}
void TfrxModalResultProperty::SetValue(const String& Value) {
  // Empty text means mrNone.
  if (Value.empty()) return SetOrdValue(0);
  for (Integer i = 0; i <= 14; ++i)
    if (SameText(Value, kModalResults[i])) return SetOrdValue(i);
  // Any other 32-bit number is allowed, so a dialog may use results that have no name here.
  SetOrdValue(StrToInt32(Value));
}

TfrxPropertyAttributes TfrxShortCutProperty::GetAttributes() { return {paValueList, paMultiSelect}; }
String TfrxShortCutProperty::GetValue() {
  const Int64 v = GetOrdValue();
  // Zero means no shortcut and needs its own text, which SetValue accepts again.
  return v == 0 ? String(u"(None)") : ShortCutToText(static_cast<TShortCut>(v));
}
void TfrxShortCutProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  AddValue(u"(None)");
  // Builds each entry with ShortCutToText, as GetValue does, so that the present value can be
  // found in the list by its text.
  auto add = [this](Word key, TShiftState shift) { AddValue(ShortCutToText(ShortCut(key, shift))); };
  for (Word k = 'A'; k <= 'Z'; ++k) add(k, {ssCtrl});
  for (Word k = 'A'; k <= 'Z'; ++k) add(k, {ssCtrl, ssAlt});
  for (Word k = VK_F1; k <= VK_F12; ++k) add(k, {});
  for (Word k = VK_F1; k <= VK_F12; ++k) add(k, {ssCtrl});
  for (Word k = VK_F1; k <= VK_F12; ++k) add(k, {ssShift});
  for (Word k = VK_F1; k <= VK_F12; ++k) add(k, {ssShift, ssCtrl});
  add(VK_INSERT, {});
  add(VK_INSERT, {ssShift});
  add(VK_INSERT, {ssCtrl});
  add(VK_DELETE, {});
  add(VK_DELETE, {ssShift});
  add(VK_DELETE, {ssCtrl});
  add(VK_BACK, {ssAlt});
  add(VK_BACK, {ssShift, ssAlt});
}
void TfrxShortCutProperty::SetValue(const String& Value) {
  // "(None)" is matched exactly, including case.
  if (Value.empty() || Value == u"(None)") return SetOrdValue(0);
  const TShortCut sc = TextToShortCut(Value);
  // TextToShortCut answers 0 for text it cannot read; without this test a typing error would clear
  // the shortcut.
  if (sc == 0) InvalidValue();
  SetOrdValue(sc);
}

TfrxPropertyAttributes TfrxCursorProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
String TfrxCursorProperty::GetValue() {
  const Integer v = static_cast<Integer>(GetOrdValue());
  String n;
  // As with charsets, a cursor number that has no name is shown as the number.
  return NameOf(kCursors, v, n) ? n : IntToStr(v);
}
void TfrxCursorProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  for (const TNamed& e : kCursors)
    if (Values()->IndexOf(e.Name) < 0) AddValue(e.Name);
}
void TfrxCursorProperty::SetValue(const String& Value) {
  Integer v;
  SetOrdValue(ValueOf(kCursors, Value, v) ? v : StrToInt32(Value));
}

String TfrxDateTimeProperty::GetValue() {
  // Zero and empty text stand for each other in the date and time editors.
  const Extended v = GetFloatValue();
  return v == 0 ? String() : DateTimeToStr(v);
}
void TfrxDateTimeProperty::SetValue(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToDateTime(Value)); }
String TfrxDateProperty::GetValue() {
  const Extended v = GetFloatValue();
  return v == 0 ? String() : DateToStr(v);
}
void TfrxDateProperty::SetValue(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToDate(Value)); }
String TfrxTimeProperty::GetValue() {
  const Extended v = GetFloatValue();
  // The same rule applies to a time of day, so midnight, stored as 0, is shown as empty text.
  return v == 0 ? String() : TimeToStr(v);
}
void TfrxTimeProperty::SetValue(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToTime(Value)); }

// --- property lists

TfrxPropertyList::~TfrxPropertyList() = default;

// The list owns its items. Each is allocated separately, so the returned pointer stays valid while
// further items are added, until the item is deleted.
TfrxPropertyItem* TfrxPropertyList::Add() {
  FItems.push_back(std::make_unique<TfrxPropertyItem>());
  return FItems.back().get();
}

TfrxPropertyItem* TfrxPropertyList::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

void TfrxPropertyList::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  // Frees the item together with its editor and sub-list; later items move up by one.
  FItems.erase(FItems.begin() + Index);
}

// Hands an item with its editor and sub-list to the end of Dest without making them anew. Pointers
// to the item stay valid.
void TfrxPropertyList::MoveItem(Integer Index, TfrxPropertyList* Dest) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  std::unique_ptr<TfrxPropertyItem> item = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  // The sub-list would otherwise still name the old list as its parent.
  if (item->FSubProperty) item->FSubProperty->FParent = Dest;
  Dest->FItems.push_back(std::move(item));
}

// Clears the rows of the former object before filling in the new ones; null leaves the list empty.
void TfrxPropertyList::SetComponent(TObject* Value) {
  FComponent = Value;
  Clear();
  if (Value) FillProperties(Value);
}

// Makes one row for each property that has an editor. The kind gives a default editor class, a
// matching registry entry replaces it, and a property with neither gets no row. Sets and held
// objects get a sub-list as well.
void TfrxPropertyList::FillProperties(TObject* AClass) {
  for (PPropInfo p : GetSortedPropList(AClass->ClassType())) {
    TClass editorClass = nullptr;
    switch (p->Kind()) {
      case tkInteger: editorClass = TfrxIntegerProperty::StaticClass(); break;
      case tkChar:
      case tkWChar: editorClass = TfrxCharProperty::StaticClass(); break;
      case tkEnumeration: editorClass = TfrxEnumProperty::StaticClass(); break;
      case tkFloat: editorClass = TfrxFloatProperty::StaticClass(); break;
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString: editorClass = TfrxStringProperty::StaticClass(); break;
      case tkSet: editorClass = TfrxSetProperty::StaticClass(); break;
      case tkClass: {
        TClass cls = GetObjectPropClass(p);
        // Components are tested first because TComponent descends from TPersistent: the other way
        // round, references to components would become read-only rows instead of a choice of
        // names.
        if (cls && cls->InheritsFrom(TComponent::StaticClass())) editorClass = TfrxComponentProperty::StaticClass();
        else if (cls && (cls->InheritsFrom(TPersistent::StaticClass()) || cls->InheritsFrom(TStrings::StaticClass())))
          editorClass = TfrxClassProperty::StaticClass();
        break;
      }
      default: break;
    }
    TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
    const Integer entry = reg->GetPropertyEditor(p->PropType, AClass, p->Name);
    // The registry also reaches kinds without a default editor, so registering a class can make
    // such a property appear.
    if (entry >= 0) editorClass = reg->GetPropertyEditorItem(entry)->EditorClass;
    if (!editorClass) continue;
    TObject* made = editorClass->Create(nullptr);
    auto* editor = ObjectAs<TfrxPropertyEditor>(made);
    // A registered class may be of another kind; the object made from it is freed before the
    // exception, as no item owns it yet.
    if (!editor) {
      delete made;
      throw EInvalidCast(u"Not a property editor class: " + String(editorClass->Name));
    }
    TfrxPropertyItem* item = Add();
    // From here the item owns the editor.
    item->FEditor.reset(editor);
    editor->SetDesigner(FDesigner);
    editor->AddObject(AClass, p);
    if (p->Kind() == tkSet) {
      item->FSubProperty = std::make_unique<TfrxPropertyList>(FDesigner);
      item->FSubProperty->FParent = this;
      // One row per member, both bounds included. The member editors hold the set's owner and the
      // same property, and the sub-list gets no component of its own; MapObjects tells sets from
      // held objects by that.
      if (const PTypeInfo elem = p->PropType->CompType)
        for (Int64 i = elem->MinValue; i <= elem->MaxValue; ++i) {
          auto* e = new TfrxSetElementProperty();
          e->SetDesigner(FDesigner);
          e->AddObject(AClass, p);
          e->SetElement(static_cast<Integer>(i));
          item->FSubProperty->Add()->FEditor.reset(e);
        }
    } else if (p->Kind() == tkClass) {
      TObject* sub = GetObjectProp(AClass, p);
      // A component is only referred to, so its properties are not listed below the row. Other
      // objects are expanded recursively through SetComponent.
      if (sub && !ObjectAs<TComponent>(sub)) {
        auto list = std::make_unique<TfrxPropertyList>(FDesigner);
        list->FParent = this;
        list->SetComponent(sub);
        // An object without any rows leaves no empty sub-list behind.
        if (list->Count() > 0) item->FSubProperty = std::move(list);
      }
    }
  }
}

// Keeps the items that allow several objects and that PropertyList has too (same kind and
// the same name, case-sensitive); sub-lists are reduced the same way.
void TfrxPropertyList::FillCommonProperties(TfrxPropertyList* PropertyList) {
  // Runs backwards so that deleting a row does not shift those still to be visited.
  for (Integer i = Count() - 1; i >= 0; --i) {
    TfrxPropertyItem* item = Items(i);
    TfrxPropertyEditor* e = item->Editor();
    TfrxPropertyItem* match = nullptr;
    if (e->GetAttributes().Contains(paMultiSelect))
      for (const auto& other : PropertyList->FItems) {
        // The member rows of one set carry the same property, so GetName is compared too;
        // otherwise every member would match the first.
        PPropInfo a = e->PropInfo();
        PPropInfo b = other->Editor()->PropInfo();
        if (a->Kind() == b->Kind() && a->Name == b->Name && e->GetName() == other->Editor()->GetName()) {
          match = other.get();
          break;
        }
      }
    if (!match) {
      Delete(i);
      continue;
    }
    if (item->FSubProperty) {
      // A row can match while only one side has a sub-list, for example when the other object's
      // property holds nothing; the sub-list is then dropped and the row stays.
      if (match->FSubProperty) item->FSubProperty->FillCommonProperties(match->FSubProperty.get());
      else item->FSubProperty.reset();
    }
  }
}

// Adds the objects of the matching editors of PropertyList (already reduced to the same
// items in the same order) to this list's editors, sub-lists included.
void TfrxPropertyList::AddObjects(TfrxPropertyList* PropertyList) {
  // Rows are paired by position alone, so both lists must have been reduced to the same rows
  // beforehand.
  const Integer n = std::min(Count(), PropertyList->Count());
  for (Integer i = 0; i < n; ++i) {
    TfrxPropertyItem* mine = Items(i);
    TfrxPropertyItem* theirs = PropertyList->Items(i);
    TfrxPropertyEditor* e = theirs->Editor();
    for (Integer k = 0; k < e->ObjectCount(); ++k) mine->Editor()->AddObject(e->Objects(k), e->Props(k));
    if (mine->FSubProperty && theirs->FSubProperty) mine->FSubProperty->AddObjects(theirs->FSubProperty.get());
  }
}

namespace {

// What decides the rows of an object's property list: its class and, for every property that
// holds an object, whether that object is missing, a component, or an object of some class
// whose own properties are listed (the same way, recursively). An editor's kind, name and
// attributes follow from its class and property alone, so two objects of one shape give
// lists that differ only in the objects their editors hold.
using TShapeKey = std::vector<const void*>;

// Bounds the recursion of AppendShape. An object nested deeper gets no shape, and
// BuildCommonPropertyList builds a list of its own for it.
constexpr Integer kMaxShapeDepth = 16;

bool AppendShape(TObject* Obj, TShapeKey& Key, Integer Depth) {
  if (Depth > kMaxShapeDepth) return false;
  TClass cls = Obj->ClassType();
  Key.push_back(cls);
  // Only the addresses matter: being static they are the same in every call, and they differ from
  // each other, from null and from class pointers.
  static const char kNone = 0, kComponent = 0;
  for (PPropInfo p : GetSortedPropList(cls)) {
    if (p->Kind() != tkClass) continue;
    TObject* sub = GetObjectProp(Obj, p);
    if (!sub) Key.push_back(&kNone);
    else if (ObjectAs<TComponent>(sub)) Key.push_back(&kComponent);
    else if (!AppendShape(sub, Key, Depth + 1)) return false;
  }
  // Closes the entries of this object, so that those of a nested object cannot run into those of
  // its owner.
  Key.push_back(nullptr);
  return true;
}

// Pairs each editor of Mine with the object of Obj that the same row of Theirs (the list of an
// object of Obj's shape, Rep) holds, in the order AddObjects would add them. False when the
// lists do not line up as the shapes promise; nothing is added then.
bool MapObjects(TfrxPropertyList* Mine, TfrxPropertyList* Theirs, TObject* Rep, TObject* Obj,
                std::vector<std::pair<TfrxPropertyEditor*, std::pair<TObject*, PPropInfo>>>& Out) {
  // Both lists must already be reduced, as for AddObjects.
  const Integer n = std::min(Mine->Count(), Theirs->Count());
  for (Integer i = 0; i < n; ++i) {
    TfrxPropertyItem* mine = Mine->Items(i);
    TfrxPropertyItem* theirs = Theirs->Items(i);
    TfrxPropertyEditor* e = theirs->Editor();
    for (Integer k = 0; k < e->ObjectCount(); ++k) {
      // Each row must hold the representative itself, otherwise putting Obj in its place would be
      // wrong.
      if (e->Objects(k) != Rep) return false;
      Out.push_back({mine->Editor(), {Obj, e->Props(k)}});
    }
    if (mine->SubProperty() && theirs->SubProperty()) {
      TfrxPropertyList* sub = theirs->SubProperty();
      // A sub-list with a component belongs to a held object, one without to a set.
      if (sub->Component()) {
        // The rows of an object held by the property.
        PPropInfo p = e->PropInfo();
        if (!p) return false;
        TObject* objSub = GetObjectProp(Obj, p);
        // Obj must hold an object of the same class here, or the property descriptions of the
        // sub-list would not fit it.
        if (!objSub || objSub->ClassType() != sub->Component()->ClassType()) return false;
        // One level down, the held objects take the places of Rep and Obj.
        if (!MapObjects(mine->SubProperty(), sub, sub->Component(), objSub, Out)) return false;
      } else if (!MapObjects(mine->SubProperty(), sub, Rep, Obj, Out)) {
        // The members of a set: the editors hold the owner of the set.
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TfrxPropertyList* BuildCommonPropertyList(const std::vector<TObject*>& List, TfrxCustomDesigner* Designer) {
  // An empty selection gives null; otherwise the caller receives a new list and owns it.
  if (List.empty()) return nullptr;
  auto build = [Designer](TObject* O) {
    auto l = std::make_unique<TfrxPropertyList>(Designer);
    l->SetComponent(O);
    return l;
  };
  // A list is built for the first object of each shape (and for a second object of the first
  // object's shape, which the first list is reduced against); every other object's editors are
  // those of its shape's list, holding its own objects. The result is the one the lists of all
  // objects give, without building a list per object.
  const size_t n = List.size();
  std::vector<Integer> shapeOf(n, -1);  // index into reps, -1: the object has a list of its own
  std::vector<size_t> reps;             // objects whose list is built
  {
    std::map<TShapeKey, Integer> shapes;
    TShapeKey key;
    for (size_t i = 0; i < n; ++i) {
      key.clear();
      // A null entry or one nested too deeply keeps -1. The list built for a null entry is empty,
      // which leaves no common rows.
      if (!List[i] || !AppendShape(List[i], key, 0)) continue;
      // The size of reps before the push is the index the new representative gets. The key is
      // copied into the map, so the buffer can be reused.
      auto [it, added] = shapes.try_emplace(key, static_cast<Integer>(reps.size()));
      if (added) reps.push_back(i);
      shapeOf[i] = it->second;
    }
  }
  std::vector<std::unique_ptr<TfrxPropertyList>> lists(n);
  for (size_t r : reps) lists[r] = build(List[r]);
  // Every object without a shape gets a list; so does the first object's peer of its own shape,
  // onto which the later objects of that shape map (the first list itself is being reduced).
  size_t peer = 0;
  // Take shapes A, A, B, A, B: lists are built for objects 0, 1 and 2. Object 1 becomes the peer,
  // object 3 maps onto its list, and object 4 onto the list of object 2.
  for (size_t i = 1; i < n; ++i) {
    if (shapeOf[i] == -1) {
      lists[i] = build(List[i]);
    } else if (shapeOf[0] >= 0 && shapeOf[i] == shapeOf[0]) {
      // Zero means no peer yet, as index 0 is the first object itself.
      if (peer == 0) {
        peer = i;
        lists[i] = build(List[i]);
        shapeOf[i] = -1;
      } else {
        // Packs the peer's index below -1: peer 3 is stored as -5, and -2 - (-5) gives 3 again.
        shapeOf[i] = -2 - static_cast<Integer>(peer);
      }
    }
  }
  // shapeOf: >= 0 maps onto reps[...]; -1 has a list; <= -2 maps onto the peer's list.
  if (!lists[0]) lists[0] = build(List[0]);
  TfrxPropertyList* first = lists[0].get();
  // Reduces the first list against all others before they are reduced against it. In a single pass
  // the first list could still lose rows later, and the positions AddObjects relies on would no
  // longer agree.
  for (size_t i = 1; i < n; ++i)
    if (lists[i]) first->FillCommonProperties(lists[i].get());
  for (size_t i = 1; i < n; ++i)
    if (lists[i]) lists[i]->FillCommonProperties(first);
  std::vector<std::pair<TfrxPropertyEditor*, std::pair<TObject*, PPropInfo>>> mapped;
  // Goes through the selection in order, so the editors hold the objects in that order too.
  for (size_t i = 1; i < n; ++i) {
    if (lists[i]) {
      first->AddObjects(lists[i].get());
      continue;
    }
    const size_t src = shapeOf[i] >= 0 ? reps[static_cast<size_t>(shapeOf[i])] : static_cast<size_t>(-2 - shapeOf[i]);
    mapped.clear();
    // List 0 is ruled out as a source because its editors already hold objects other than its own.
    if (src != 0 && lists[src] && MapObjects(first, lists[src].get(), List[src], List[i], mapped)) {
      for (auto& [editor, op] : mapped) editor->AddObject(op.first, op.second);
    } else {
      // Not lined up as the shape promised: the object's own list, as for any object.
      std::unique_ptr<TfrxPropertyList> own = build(List[i]);
      // The first list is final by now, so reducing against it is enough to bring the rows into
      // line.
      own->FillCommonProperties(first);
      first->AddObjects(own.get());
    }
  }
  // The caller takes over the first list; the others are freed here with their editors.
  return lists[0].release();
}

// --- initial registry entries

namespace {
// Used for unregistering, so it has to name each editor class that
// frxRegisterInitialPropertyEditors registers.
std::vector<TClass> InitialEditorClasses() {
  return {TfrxNameProperty::StaticClass(),     TfrxColorProperty::StaticClass(),
          TfrxFontProperty::StaticClass(),     TfrxFontNameProperty::StaticClass(),
          TfrxFontCharsetProperty::StaticClass(), TfrxModalResultProperty::StaticClass(),
          TfrxShortCutProperty::StaticClass(), TfrxCursorProperty::StaticClass(),
          TfrxDateTimeProperty::StaticClass(), TfrxDateProperty::StaticClass(),
          TfrxTimeProperty::StaticClass()};
}
}  // namespace

void frxRegisterInitialPropertyEditors() {
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  // The colour editor's entry serves as the sign that the set is registered, so a second call adds
  // no duplicates.
  for (Integer i = 0; i < reg->Count(); ++i)
    if (reg->GetPropertyEditorItem(i)->EditorClass == TfrxColorProperty::StaticClass()) return;
  // The cursor and modal-result descriptors are made with the controls' published lists.
  GetPropList(TButton::StaticClass());
  // Types this platform does not name separately are left out.
  auto type = [reg](const char16_t* n, TClass editor) {
    // A type that is not found is skipped and keeps the default editor of its kind.
    if (PTypeInfo t = FindTypeInfo(n)) reg->Register(t, nullptr, String(), editor);
  };
  // Component names are plain strings here: the entry names the property of every component.
  if (PTypeInfo t = FindTypeInfo(u"TComponentName"))
    reg->Register(t, nullptr, u"Name", TfrxNameProperty::StaticClass());
  else
    reg->Register(TypeInfo<String>(), TComponent::StaticClass(), u"Name", TfrxNameProperty::StaticClass());
  reg->Register(TypeInfo_TColor(), nullptr, String(), TfrxColorProperty::StaticClass());
  reg->Register(ClassTypeInfo(TFont::StaticClass()), nullptr, String(), TfrxFontProperty::StaticClass());
  // Font names and charsets have plain string and integer types, so these entries are tied to
  // TFont and the property name; by type alone they would take over other strings and integers.
  reg->Register(TypeInfo<String>(), TFont::StaticClass(), u"Name", TfrxFontNameProperty::StaticClass());
  reg->Register(TypeInfo<Integer>(), TFont::StaticClass(), u"Charset", TfrxFontCharsetProperty::StaticClass());
  type(u"TModalResult", TfrxModalResultProperty::StaticClass());
  type(u"TShortCut", TfrxShortCutProperty::StaticClass());
  type(u"TCursor", TfrxCursorProperty::StaticClass());
  reg->Register(TypeInfo_TDateTime(), nullptr, String(), TfrxDateTimeProperty::StaticClass());
  reg->Register(TypeInfo_TDate(), nullptr, String(), TfrxDateProperty::StaticClass());
  reg->Register(TypeInfo_TTime(), nullptr, String(), TfrxTimeProperty::StaticClass());
}

void frxUnregisterInitialPropertyEditors() {
  if (TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry())
    for (TClass c : InitialEditorClasses()) reg->UnRegister(c);
}

// --- component editors

TMenuItem* TfrxContextMenuEditor::AddMenuItem(const String& Caption, Integer Tag, bool Checked) {
  auto* menu = ObjectAs<TMenu>(FMenu);
  // Without a menu no item is made and the result is null, so callers must test it before use.
  if (!menu) return nullptr;
  // The menu owns the item and frees it.
  auto* item = new TMenuItem(menu);
  item->SetCaption(Caption);
  item->SetTag(Tag);
  item->SetChecked(Checked);
  menu->Items()->Add(item);
  return item;
}

void TfrxViewEditor::GetMenuItems() {
  auto* v = ObjectAs<TfrxView>(Component());
  if (!v) return;
  TfrxResources* res = GetResourceTable();
  // The tags 50 to 53 are what Execute switches on, so both must change together. The check marks
  // show the state of Component() alone, while Execute acts on the whole selection.
  AddMenuItem(res->Get(u"mvShift"), 50, v->ShiftMode() == smAlways);
  AddMenuItem(res->Get(u"mvShiftOver"), 51, v->ShiftMode() == smWhenOverlapped);
  AddMenuItem(res->Get(u"mvVisible"), 52, v->Visible());
  AddMenuItem(res->Get(u"mvPrintable"), 53, v->Printable());
}

bool TfrxViewEditor::Execute(Integer Tag, bool Checked) {
  // Other tags and a missing designer are reported as no change.
  if (Tag < 50 || Tag > 53 || !Designer()) return false;
  bool changed = false;
  TList* sel = Designer()->SelectedObjects();
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(sel->Items(i)));
    // Views that may not be modified are skipped and do not count as a change.
    if (!v || v->Restrictions().Contains(rfDontModify)) continue;
    switch (Tag) {
      // The two shift items set one property: checking one replaces the other, and unchecking
      // either gives smDontShift.
      case 50: v->SetShiftMode(Checked ? smAlways : smDontShift); break;
      case 51: v->SetShiftMode(Checked ? smWhenOverlapped : smDontShift); break;
      case 52: v->SetVisible(Checked); break;
      case 53: v->SetPrintable(Checked); break;
    }
    // Set for every view written to, even if it already had that value.
    changed = true;
  }
  return changed;
}
