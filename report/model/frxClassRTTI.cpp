/*
 * Makes the report object model usable from scripts. The constructor enters constants,
 * enumerations, classes and global functions in a script's symbol table, binding each member to
 * one of three lambdas that lead to CallMethod, GetProp or SetProp. Those dispatchers pick a
 * branch by the class that declared the member, then by its upper-case name, and convert between
 * script variants and the library's types. A declaration and its branch must therefore be changed
 * together. Register gives the interpreter a factory that makes one such module per script.
 */
#include "report/model/frxClassRTTI.h"

#include <cmath>

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxVariables.h"
#include "script/fs_iclassesrtti.h"

namespace frxClassRTTI {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {

// Short readers for the script's arguments, counted from 0. This one goes through VarToStr, so an
// argument that is no string is taken as its text; the next two use the variant's numeric
// conversions.
String S(TfsMethodHelper* c, Integer i) { return VarToStr(c->GetVParam(i)); }
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }
Extended F(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsExtended(); }

// The instance a member was reached through, checked for life and class.
template <class T>
T* Self(TObject* Instance, TClass ClassType, const String& Name) {
  // Two checks guard the cast. fsCheckInstance tests the instance against the class the member was
  // declared on, and the InheritsFrom test below compares it with T, the type the static_cast
  // relies on. A mismatch raises an error naming the member and the object's real class.
  TObject* o = fsCheckInstance(Instance, ClassType, Name);
  if (!o->InheritsFrom(T::StaticClass()))
    throw EInvalidCast(String(ClassType->Name) + u"." + Name + u" called on an object of class " +
                       String(o->ClassType()->Name));
  return static_cast<T*>(o);
}

// Turns the type's list of names into the comma-separated text that AddEnum and AddEnumSet take,
// such as "a, b, c". The names keep the order of EnumNames, and an empty list gives an empty
// string.
String JoinNames(PTypeInfo T) {
  String r;
  for (const String& n : T->EnumNames) {
    if (!r.empty()) r += u", ";
    r += n;
  }
  return r;
}

template <class E>
void AddLibEnum(TfsScript* s, const char16_t* Name) {
  // The names are read from the type information at run time, so a value added to the library's
  // enumeration reaches scripts without a second list to maintain here.
  s->AddEnum(Name, JoinNames(TypeInfo<E>()));
}
template <class E>
void AddLibSet(TfsScript* s, const char16_t* Name) {
  // E is the element type, while Name is the set type that scripts see: TfrxFrameType supplies the
  // names for TfrxFrameTypes.
  s->AddEnumSet(Name, JoinNames(TypeInfo<E>()));
}

// A read-only name of an enumeration type with an explicit value (names kept for scripts
// written against older lists).
void AddEnumValue(TfsScript* s, const String& Typ, const String& Name, Integer Value) {
  // A name that is already known is left as it stands, so this can add a missing name but never
  // redefine a value that came from the library's own list.
  if (s->Find(Name)) return;
  auto* v = new TfsVariable(Name, fvtEnum, Typ);
  v->SetValue(Variant(Value));
  v->SetIsReadOnly(true);
  s->Add(Name, v);
}

// The number the date formatter prints for Fmt.
Integer DatePart(const Variant& Date, const char16_t* Fmt) {
  // Formats the date and reads the text back as a number. For 5 March 2024, "d" gives 5, "m" gives
  // 3 and "yyyy" gives 2024. Fmt must name a single numeric part, since a format with separators
  // or month names would not convert.
  return StrToInt(FormatDateTime(Fmt, static_cast<TDateTime>(Date.AsExtended())));
}

// Finds the prepared pages for an engine: its own first, then those of its report. The result is
// never null, because having neither raises an error, so callers use it without a test.
TfrxCustomPreviewPages* PagesOf(TfrxCustomEngine* e) {
  if (e->PreviewPages()) return e->PreviewPages();
  if (e->Report() && e->Report()->PreviewPages()) return e->Report()->PreviewPages();
  throw EInvalidOperation(u"The engine has no prepared pages");
}

}  // namespace

// Fills the symbol table of one script. Classes are entered with their parent given by name, and
// the library's own parents come before their descendants: TfrxView before TfrxStretcheable, and
// that before TfrxCustomMemoView. Keep this order when adding a class. Where AddClass returns
// null, the members of that class are skipped.
TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // These three lambdas carry every member declared below. They capture this module, not the
  // script, so the module must stay alive for as long as the script can call them.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  auto set = [this](TObject* i, TClass c, const String& n, const Variant& v) { SetProp(i, c, n, v); };
  TfsScript* s = AScript;

  // Report units are 96 to the inch, so a centimetre is 96 / 2.54 = 37.7953 units and a millimetre
  // a tenth of that, 3.77953. In the same way fr01in is a tenth of fr1in: 9.6 against 96.
  s->AddConst(u"fr01cm", u"Extended", Variant(Extended(3.77953L)));
  s->AddConst(u"fr1cm", u"Extended", Variant(Extended(37.7953L)));
  s->AddConst(u"fr01in", u"Extended", Variant(Extended(9.6L)));
  s->AddConst(u"fr1in", u"Extended", Variant(Extended(96)));
  s->AddConst(u"fr1CharX", u"Extended", Variant(Extended(9.6L)));
  s->AddConst(u"fr1CharY", u"Extended", Variant(Extended(17)));
  s->AddConst(u"clTransparent", u"Integer", Variant(Integer(clNone)));
  s->AddConst(u"crHand", u"Integer", Variant(Integer(150)));
  s->AddConst(u"crZoom", u"Integer", Variant(Integer(151)));
  s->AddConst(u"crFormat", u"Integer", Variant(Integer(152)));

  // The enumerations come from the library's own types, so a script value is always the
  // library's value of the same name.
  AddLibEnum<TfrxStretchMode>(s, u"TfrxStretchMode");
  AddLibEnum<TfrxShiftMode>(s, u"TfrxShiftMode");
  AddLibEnum<TfrxDuplexMode>(s, u"TfrxDuplexMode");
  AddLibEnum<TfrxAlign>(s, u"TfrxAlign");
  AddLibEnum<TfrxFrameStyle>(s, u"TfrxFrameStyle");
  AddLibSet<TfrxFrameType>(s, u"TfrxFrameTypes");
  AddLibEnum<TfrxHAlign>(s, u"TfrxHAlign");
  AddLibEnum<TfrxVAlign>(s, u"TfrxVAlign");
  AddLibSet<TfrxRestriction>(s, u"TfrxRestrictions");
  AddLibEnum<TfrxShapeKind>(s, u"TfrxShapeKind");
  AddLibSet<TfrxPreviewButton>(s, u"TfrxPreviewButtons");
  // The older name pbTree stands for the set bit of pbOutline. Members of a set are bit masks
  // here, so the ordinal is shifted: an ordinal of 3 would give 1 << 3 = 8.
  AddEnumValue(s, u"TfrxPreviewButtons", u"pbTree", Integer(1) << pbOutline);
  // The value 0 has no bit, so scripts that still put pbRefresh in a set compile and the set stays
  // as it was.
  AddEnumValue(s, u"TfrxPreviewButtons", u"pbRefresh", 0);
  AddLibEnum<TfrxZoomMode>(s, u"TfrxZoomMode");
  AddLibEnum<TfrxPrintPages>(s, u"TfrxPrintPages");
  AddLibSet<TfrxDMPFontStyle>(s, u"TfrxDMPFontStyles");
  AddLibEnum<TfrxRangeBegin>(s, u"TfrxRangeBegin");
  AddLibEnum<TfrxRangeEnd>(s, u"TfrxRangeEnd");
  AddLibEnum<TfrxFieldType>(s, u"TfrxFieldType");
  AddLibEnum<TfrxFormatKind>(s, u"TfrxFormatKind");

  s->AddClass(TJPEGImage::StaticClass(), u"TGraphic");
  s->AddClass(TPngImage::StaticClass(), u"TGraphic");
  // The report library's wide string list goes by "TWideStrings" in scripts: its entry is
  // the list class itself, entered under that name, so every list (a text object's Lines
  // included) passes the instance checks.
  if (s->FindClass(u"TPersistent") && !s->Find(u"TWideStrings")) {
    // Built by hand because the script name differs from the class's own name. The name set on the
    // entry and the key it is added under must agree. The guard above also requires TPersistent to
    // be known already, and skips the whole block if the name is taken.
    auto* c = new TfsClassVariable(TfrxWideStrings::StaticClass(), u"TPersistent");
    c->SetProg(s);
    c->SetTypeName(u"TWideStrings");
    s->Add(u"TWideStrings", c);
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"function Add(const S: string): Integer", call);
    c->AddMethod(u"function AddObject(const S: string; AObject: TObject): Integer", call);
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure Delete(Index: Integer)", call);
    c->AddMethod(u"function IndexOf(const S: string): Integer", call);
    c->AddMethod(u"procedure Insert(Index: Integer; const S: string)", call);
    c->AddMethod(u"procedure LoadFromFile(const FileName: string)", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    c->AddMethod(u"procedure SaveToFile(const FileName: string)", call);
    c->AddMethod(u"procedure SaveToStream(Stream: TStream)", call);
    c->AddProperty(u"Count", u"Integer", get);
    c->AddProperty(u"Text", u"string", get, set);
    // Objects and Strings are writable, so CallMethod has both a GET and a SET branch for them.
    // The index is parameter 0 and, on a write, the new value is parameter 1. Indexed properties
    // declared with a final true have only a GET branch.
    c->AddIndexProperty(u"Objects", u"Integer", u"TObject", call);
    c->AddDefaultProperty(u"Strings", u"Integer", u"string", call);
  }
  // The members are declared on the base dataset, so the user and database datasets entered below
  // need none of their own: their calls reach the TfrxDataSet branch, and the library's virtual
  // methods do the rest.
  if (TfsClassVariable* c = s->AddClass(TfrxDataSet::StaticClass(), u"TComponent")) {
    c->AddMethod(u"procedure Open", call);
    c->AddMethod(u"procedure Close", call);
    c->AddMethod(u"procedure First", call);
    c->AddMethod(u"procedure Next", call);
    c->AddMethod(u"procedure Prior", call);
    c->AddMethod(u"function Eof: Boolean", call);
    c->AddMethod(u"function FieldsCount: Integer", call);
    c->AddMethod(u"function HasField(const fName: String): Boolean", call);
    c->AddMethod(u"function IsBlobField(const fName: String): Boolean", call);
    c->AddMethod(u"function RecordCount: Integer", call);
    c->AddMethod(u"procedure GetFieldList(List: TStrings)", call);
    c->AddProperty(u"RecNo", u"Integer", get);
    c->AddIndexProperty(u"DisplayText", u"String", u"String", call, true);
    c->AddIndexProperty(u"DisplayWidth", u"String", u"Integer", call, true);
    c->AddIndexProperty(u"FieldType", u"String", u"TfrxFieldType", call, true);
    c->AddIndexProperty(u"Value", u"String", u"Variant", call, true);
  }
  s->AddClass(TfrxUserDataSet::StaticClass(), u"TfrxDataSet");
  s->AddClass(TfrxCustomDBDataSet::StaticClass(), u"TfrxDataSet");
  if (TfsClassVariable* c = s->AddClass(TfrxComponent::StaticClass(), u"TComponent")) {
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"function FindObject(s: String): TfrxComponent", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    // SaveChildren is optional for the script writer, but CallMethod reads parameter 1 on every
    // call. It relies on the default written in this declaration.
    c->AddMethod(u"procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)", call);
    c->AddMethod(u"procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)", call);
    c->AddProperty(u"Objects", u"TList", get);
    c->AddProperty(u"AllObjects", u"TList", get);
    c->AddProperty(u"Parent", u"TfrxComponent", get, set);
    c->AddProperty(u"Page", u"TfrxPage", get);
    c->AddProperty(u"AbsLeft", u"Extended", get);
    c->AddProperty(u"AbsTop", u"Extended", get);
  }
  s->AddClass(TfrxReportComponent::StaticClass(), u"TfrxComponent");
  s->AddClass(TfrxDialogComponent::StaticClass(), u"TfrxReportComponent");
  if (TfsClassVariable* c = s->AddClass(TfrxDialogControl::StaticClass(), u"TfrxReportComponent"))
    c->AddMethod(u"procedure SetFocus", call);
  s->AddClass(TfrxFrameLine::StaticClass(), u"TPersistent");
  s->AddClass(TfrxFrame::StaticClass(), u"TPersistent");
  if (TfsClassVariable* c = s->AddClass(TfrxView::StaticClass(), u"TfrxReportComponent"))
    c->AddProperty(u"TagStr", u"String", get, set);
  s->AddClass(TfrxShapeView::StaticClass(), u"TfrxView");
  if (TfsClassVariable* c = s->AddClass(TfrxStretcheable::StaticClass(), u"TfrxView"))
    c->AddMethod(u"function CalcHeight: Extended", call);
  s->AddClass(TfrxHighlight::StaticClass(), u"TPersistent");
  s->AddClass(TfrxFormat::StaticClass(), u"TPersistent");
  // Text, AnsiText and Lines are three ways to the same object's text, and each has its own branch
  // in GetProp and SetProp. Value is declared without a setter and is read-only for scripts.
  if (TfsClassVariable* c = s->AddClass(TfrxCustomMemoView::StaticClass(), u"TfrxStretcheable")) {
    c->AddMethod(u"function CalcWidth: Extended", call);
    c->AddProperty(u"Text", u"String", get, set);
    c->AddProperty(u"AnsiText", u"String", get, set);
    c->AddProperty(u"Lines", u"TWideStrings", get, set);
    c->AddProperty(u"Value", u"Variant", get);
  }
  s->AddClass(TfrxMemoView::StaticClass(), u"TfrxCustomMemoView");
  s->AddClass(TfrxSysMemoView::StaticClass(), u"TfrxCustomMemoView");
  s->AddClass(TfrxDMPMemoView::StaticClass(), u"TfrxCustomMemoView");
  s->AddClass(TfrxCustomLineView::StaticClass(), u"TfrxStretcheable");
  s->AddClass(TfrxLineView::StaticClass(), u"TfrxCustomLineView");
  s->AddClass(TfrxDMPLineView::StaticClass(), u"TfrxCustomLineView");
  s->AddClass(TfrxDMPCommand::StaticClass(), u"TfrxView");
  if (TfsClassVariable* c = s->AddClass(TfrxPictureView::StaticClass(), u"TfrxView"))
    c->AddMethod(u"procedure LoadFromFile(filename: String)", call);
  s->AddClass(TfrxSubreport::StaticClass(), u"TfrxView");
  if (TfsClassVariable* c = s->AddClass(TfrxBand::StaticClass(), u"TfrxReportComponent"))
    c->AddProperty(u"Overflow", u"Boolean", get);
  s->AddClass(TfrxDataBand::StaticClass(), u"TfrxBand");
  s->AddClass(TfrxHeader::StaticClass(), u"TfrxBand");
  s->AddClass(TfrxFooter::StaticClass(), u"TfrxBand");
  // The six data band levels differ only in their class, so they are entered in a loop under
  // TfrxDataBand, which must already be in the table.
  for (TClass d : {TfrxMasterData::StaticClass(), TfrxDetailData::StaticClass(), TfrxSubdetailData::StaticClass(),
                   TfrxDataBand4::StaticClass(), TfrxDataBand5::StaticClass(), TfrxDataBand6::StaticClass()})
    s->AddClass(d, u"TfrxDataBand");
  for (TClass b : {TfrxPageHeader::StaticClass(), TfrxPageFooter::StaticClass(), TfrxColumnHeader::StaticClass(),
                   TfrxColumnFooter::StaticClass(), TfrxGroupHeader::StaticClass(), TfrxGroupFooter::StaticClass(),
                   TfrxReportTitle::StaticClass(), TfrxReportSummary::StaticClass(), TfrxChild::StaticClass(),
                   TfrxOverlay::StaticClass()})
    s->AddClass(b, u"TfrxBand");
  s->AddClass(TfrxPage::StaticClass(), u"TfrxComponent");
  s->AddClass(TfrxReportPage::StaticClass(), u"TfrxPage");
  if (TfsClassVariable* c = s->AddClass(TfrxDialogPage::StaticClass(), u"TfrxPage")) {
    c->AddMethod(u"function ShowModal: Integer", call);
    c->AddProperty(u"ModalResult", u"Integer", get, set);
  }
  s->AddClass(TfrxDMPPage::StaticClass(), u"TfrxReportPage");
  s->AddClass(TfrxDataPage::StaticClass(), u"TfrxPage");
  if (TfsClassVariable* c = s->AddClass(TfrxEngineOptions::StaticClass(), u"TPersistent"))
    c->AddProperty(u"DestroyForms", u"Boolean", get, set);
  s->AddClass(TfrxPrintOptions::StaticClass(), u"TPersistent");
  s->AddClass(TfrxPreviewOptions::StaticClass(), u"TPersistent");
  s->AddClass(TfrxReportOptions::StaticClass(), u"TPersistent");
  s->AddClass(TfrxVariable::StaticClass(), u"TCollectionItem");
  if (TfsClassVariable* c = s->AddClass(TfrxVariables::StaticClass(), u"TCollection")) {
    c->AddConstructor(u"constructor Create", call);
    // Indexed by name here, whereas TfrxArray below declares a Variant index and so takes keys of
    // other types. Both properties are writable and have GET and SET branches.
    c->AddDefaultProperty(u"Variables", u"String", u"Variant", call);
  }
  s->AddClass(TfrxStyleItem::StaticClass(), u"TCollectionItem");
  if (TfsClassVariable* c = s->AddClass(TfrxStyles::StaticClass(), u"TCollection")) {
    c->AddConstructor(u"constructor Create(AReport: TfrxReport)", call);
    c->AddDefaultProperty(u"Items", u"Integer", u"TfrxStyleItem", call, true);
    c->AddMethod(u"function Add: TfrxStyleItem", call);
    c->AddMethod(u"function Find(const Name: String): TfrxStyleItem", call);
    c->AddMethod(u"procedure Apply", call);
    c->AddMethod(u"procedure GetList(List: TStrings)", call);
    c->AddMethod(u"procedure LoadFromFile(const FileName: String)", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    c->AddMethod(u"procedure SaveToFile(const FileName: String)", call);
    c->AddMethod(u"procedure SaveToStream(Stream: TStream)", call);
  }
  if (TfsClassVariable* c = s->AddClass(TfrxArray::StaticClass(), u"TCollection")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddDefaultProperty(u"Variables", u"Variant", u"Variant", call);
  }
  if (TfsClassVariable* c = s->AddClass(TfrxReport::StaticClass(), u"TfrxComponent")) {
    c->AddMethod(u"function Calc(const Expr: String): Variant", call);
    c->AddMethod(u"function GetDataset(const Alias: String): TfrxDataset", call);
    c->AddMethod(u"function LoadFromFile(const FileName: String): Boolean", call);
    c->AddMethod(u"procedure SaveToFile(const FileName: String)", call);
    c->AddMethod(u"procedure ShowReport", call);
    c->AddProperty(u"Terminated", u"Boolean", get, set);
    c->AddProperty(u"Variables", u"TfrxVariables", get);
    c->AddProperty(u"Styles", u"TfrxStyles", get);
  }
  // The engine's members are declared on the abstract base. A concrete engine class, when one is
  // found by name below, is entered as its descendant and needs no members or branch of its own.
  if (TfsClassVariable* c = s->AddClass(TfrxCustomEngine::StaticClass(), u"TPersistent")) {
    c->AddMethod(u"procedure AddAnchor(const Text: String)", call);
    c->AddMethod(u"function GetAnchorPage(const Text: String): Integer", call);
    c->AddMethod(u"procedure NewPage", call);
    c->AddMethod(u"procedure NewColumn", call);
    c->AddMethod(u"procedure ShowBand(Band: TfrxBand)", call);
    c->AddMethod(u"procedure StopReport", call);
    c->AddMethod(u"function FreeSpace: Extended", call);
  }
  // The engine and outline classes live in the engine library, which registers them.
  if (TClass e = GetClass(u"TfrxEngine"); e && e->InheritsFrom(TfrxCustomEngine::StaticClass()))
    s->AddClass(e, u"TfrxCustomEngine");
  if (TfsClassVariable* c = s->AddClass(TfrxCustomOutline::StaticClass(), u"TPersistent")) {
    c->AddMethod(u"procedure AddItem(const Text: String)", call);
    c->AddMethod(u"procedure LevelRoot", call);
    c->AddMethod(u"procedure LevelUp", call);
  }
  // Looked up by name, since the model cannot refer to a class of the engine library directly. If
  // no such class is registered, scripts see only the base outline. The ancestry test makes sure
  // that the parent named in the entry is the real one.
  if (TClass o = GetClass(u"TfrxOutline"); o && o->InheritsFrom(TfrxCustomOutline::StaticClass()))
    s->AddClass(o, u"TfrxCustomOutline");

  // The process-wide variables object is entered as it is, so all scripts share it. A script built
  // while the pointer is still null has no such name.
  if (frxGlobalVariables) s->AddObject(u"frxGlobalVariables", frxGlobalVariables);

  // Functions without a class. They match none of the class branches in CallMethod, and the date
  // functions are handled at the end of that chain by name alone.
  s->AddMethod(u"function DayOf(Date: TDateTime): Integer", call, u"ctDate");
  s->AddMethod(u"function MonthOf(Date: TDateTime): Integer", call, u"ctDate");
  s->AddMethod(u"function YearOf(Date: TDateTime): Integer", call, u"ctDate");
  s->AddMethod(u"function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", call, u"ctOther");
  s->AddMethod(u"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", call, u"ctAggregate");
  s->AddMethod(u"function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", call, u"ctAggregate");
  s->AddMethod(u"function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", call, u"ctAggregate");
  s->AddMethod(u"function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", call, u"ctAggregate");
  s->AddMethod(u"function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", call, u"ctAggregate");
}

// Runs a script's call of a method, a constructor or an indexed property. ClassType is compared
// exactly and is the class the member was declared on, not the instance's own class: FindObject on
// a memo arrives with TfrxComponent. A procedure, or a name without a branch, returns 0.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  Variant Result(0);

  if (ClassType == TfrxWideStrings::StaticClass()) {
    // Constructors are handled before Self, because the instance check expects a living object and
    // none exists yet. The same order holds for the other classes with a CREATE branch, so keep
    // CREATE first when adding one.
    if (m == u"CREATE") return fsConstructed(new TfrxWideStrings());
    // Checked once for the whole branch; every method below can use the pointer without a further
    // test.
    auto* l = Self<TfrxWideStrings>(Instance, ClassType, m);
    if (m == u"ADD") Result = Variant(l->Add(S(c, 0)));
    else if (m == u"ADDOBJECT") Result = Variant(l->AddObject(S(c, 0), fsObjectArg(c, 1, TObject::StaticClass(), false)));
    else if (m == u"CLEAR") l->Clear();
    else if (m == u"DELETE") l->Delete(I(c, 0));
    else if (m == u"INDEXOF") Result = Variant(l->IndexOf(S(c, 0)));
    else if (m == u"INSERT") l->Insert(I(c, 0), S(c, 1));
    else if (m == u"LOADFROMFILE") l->LoadFromFile(S(c, 0));
    else if (m == u"LOADFROMSTREAM") l->LoadFromStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"SAVETOFILE") l->SaveToFile(S(c, 0));
    else if (m == u"SAVETOSTREAM") l->SaveToStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"OBJECTS.GET") Result = ObjectToVar(l->Objects(I(c, 0)));
    else if (m == u"OBJECTS.SET") l->SetObjects(I(c, 0), fsObjectArg(c, 1, TObject::StaticClass(), false));
    else if (m == u"STRINGS.GET") Result = Variant(l->Strings(I(c, 0)));
    else if (m == u"STRINGS.SET") l->SetStrings(I(c, 0), S(c, 1));
  } else if (ClassType == TfrxDataSet::StaticClass()) {
    // Navigation calls go straight to the dataset and move its current record, which the report
    // itself may also be using. Field members take the field's name as parameter 0. An enumeration
    // result such as the field type goes back to the script as its ordinal.
    auto* d = Self<TfrxDataSet>(Instance, ClassType, m);
    if (m == u"OPEN") d->Open();
    else if (m == u"CLOSE") d->Close();
    else if (m == u"FIRST") d->First();
    else if (m == u"NEXT") d->Next();
    else if (m == u"PRIOR") d->Prior();
    else if (m == u"EOF") Result = Variant(d->Eof());
    else if (m == u"FIELDSCOUNT") Result = Variant(d->FieldsCount());
    else if (m == u"HASFIELD") Result = Variant(d->HasField(S(c, 0)));
    else if (m == u"ISBLOBFIELD") Result = Variant(d->IsBlobField(S(c, 0)));
    else if (m == u"RECORDCOUNT") Result = Variant(d->RecordCount());
    else if (m == u"GETFIELDLIST") d->GetFieldList(fsObjectArgAs<TStrings>(c, 0));
    else if (m == u"DISPLAYTEXT.GET") Result = Variant(d->GetDisplayText(S(c, 0)));
    else if (m == u"DISPLAYWIDTH.GET") Result = Variant(d->GetDisplayWidth(S(c, 0)));
    else if (m == u"FIELDTYPE.GET") Result = Variant(Integer(d->GetFieldType(S(c, 0))));
    else if (m == u"VALUE.GET") Result = d->GetValue(S(c, 0));
  } else if (ClassType == TfrxComponent::StaticClass()) {
    auto* o = Self<TfrxComponent>(Instance, ClassType, m);
    if (m == u"CLEAR") o->Clear();
    else if (m == u"FINDOBJECT") Result = ObjectToVar(o->FindObject(S(c, 0)));
    else if (m == u"LOADFROMSTREAM") o->LoadFromStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"SAVETOSTREAM") o->SaveToStream(fsObjectArgAs<TStream>(c, 0), c->GetVParam(1).AsBoolean());
    else if (m == u"SETBOUNDS") o->SetBounds(F(c, 0), F(c, 1), F(c, 2), F(c, 3));
  } else if (ClassType == TfrxDialogControl::StaticClass()) {
    auto* o = Self<TfrxDialogControl>(Instance, ClassType, m);
    if (m == u"SETFOCUS") o->SetFocus();
  } else if (ClassType == TfrxStretcheable::StaticClass()) {
    if (m == u"CALCHEIGHT") Result = Variant(Self<TfrxStretcheable>(Instance, ClassType, m)->CalcHeight());
  } else if (ClassType == TfrxCustomMemoView::StaticClass()) {
    if (m == u"CALCWIDTH") Result = Variant(Self<TfrxCustomMemoView>(Instance, ClassType, m)->CalcWidth());
  } else if (ClassType == TfrxPictureView::StaticClass()) {
    // The instance is checked before the name, so even an unknown method name raises an error when
    // the object is not a picture.
    auto* p = Self<TfrxPictureView>(Instance, ClassType, m);
    if (m == u"LOADFROMFILE") p->Picture()->LoadFromFile(S(c, 0));
  } else if (ClassType == TfrxDialogPage::StaticClass()) {
    if (m == u"SHOWMODAL") Result = Variant(Integer(Self<TfrxDialogPage>(Instance, ClassType, m)->ShowModal()));
  } else if (ClassType == TfrxVariables::StaticClass()) {
    if (m == u"CREATE") return fsConstructed(new TfrxVariables());
    auto* v = Self<TfrxVariables>(Instance, ClassType, m);
    if (m == u"VARIABLES.GET") Result = v->GetVariable(S(c, 0));
    else if (m == u"VARIABLES.SET") v->SetVariable(S(c, 0), c->GetVParam(1));
  } else if (ClassType == TfrxArray::StaticClass()) {
    if (m == u"CREATE") return fsConstructed(new TfrxArray());
    auto* v = Self<TfrxArray>(Instance, ClassType, m);
    // The key is passed on as a Variant, unlike in the TfrxVariables branch, which turns it into
    // text first. Converting it here would make the number 1 and the text "1" the same key.
    if (m == u"VARIABLES.GET") Result = v->GetVariable(c->GetVParam(0));
    else if (m == u"VARIABLES.SET") v->SetVariable(c->GetVParam(0), c->GetVParam(1));
  } else if (ClassType == TfrxReport::StaticClass()) {
    auto* r = Self<TfrxReport>(Instance, ClassType, m);
    if (m == u"CALC") Result = r->Calc(S(c, 0), frxCalcFromScript);
    else if (m == u"GETDATASET") Result = ObjectToVar(r->GetDataset(S(c, 0)));
    else if (m == u"LOADFROMFILE") Result = Variant(r->LoadFromFile(S(c, 0)));
    else if (m == u"SAVETOFILE") r->SaveToFile(S(c, 0));
    else if (m == u"SHOWREPORT") r->ShowReport();
  } else if (ClassType == TfrxCustomEngine::StaticClass()) {
    // The anchor calls are declared on the engine, but anchors are kept by the prepared pages, so
    // those two go through PagesOf and raise an error when there are none. The other calls act on
    // the engine itself.
    auto* e = Self<TfrxCustomEngine>(Instance, ClassType, m);
    if (m == u"ADDANCHOR") PagesOf(e)->AddAnchor(S(c, 0));
    else if (m == u"GETANCHORPAGE") Result = Variant(PagesOf(e)->GetAnchorPage(S(c, 0)));
    else if (m == u"NEWPAGE") e->NewPage();
    else if (m == u"NEWCOLUMN") e->NewColumn();
    else if (m == u"SHOWBAND") e->ShowBand(fsObjectArgAs<TfrxBand>(c, 0));
    else if (m == u"STOPREPORT") e->StopReport();
    else if (m == u"FREESPACE") Result = Variant(e->FreeSpace());
  } else if (ClassType == TfrxCustomOutline::StaticClass()) {
    auto* o = Self<TfrxCustomOutline>(Instance, ClassType, m);
    if (m == u"ADDITEM") {
      // A script gives only the text of an outline item. Its vertical position is the engine's
      // current one, rounded to a whole number, so 120.4 is stored as 120. Without an engine there
      // is no position to take, hence the error.
      TfrxCustomEngine* e = o->Engine();
      if (!e) throw EInvalidOperation(u"The outline has no engine");
      o->AddItem(S(c, 0), static_cast<Integer>(Round(e->CurY())));
    } else if (m == u"LEVELROOT") {
      o->LevelRoot();
    } else if (m == u"LEVELUP") {
      o->LevelUp();
    }
  } else if (ClassType == TfrxStyles::StaticClass()) {
    // The report that is to own the styles is the constructor's only argument, so its class is
    // checked before the object is made.
    if (m == u"CREATE") return fsConstructed(new TfrxStyles(fsObjectArgAs<TfrxReport>(c, 0, false)));
    auto* st = Self<TfrxStyles>(Instance, ClassType, m);
    if (m == u"ITEMS.GET") {
      const Integer i = I(c, 0);
      // The index is tested here so that a script gets a list error with the number it used. With
      // three styles, 0 to 2 are accepted, while -1 and 3 raise.
      if (i < 0 || i >= st->Count()) throw EListError(Format(u"List index out of bounds (%d)", {i}));
      Result = ObjectToVar(st->Items(i));
    } else if (m == u"ADD") Result = ObjectToVar(st->Add());
    else if (m == u"FIND") Result = ObjectToVar(st->Find(S(c, 0)));
    else if (m == u"APPLY") st->Apply();
    else if (m == u"GETLIST") st->GetList(fsObjectArgAs<TStrings>(c, 0));
    else if (m == u"LOADFROMFILE") st->LoadFromFile(S(c, 0));
    else if (m == u"LOADFROMSTREAM") st->LoadFromStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"SAVETOFILE") st->SaveToFile(S(c, 0));
    else if (m == u"SAVETOSTREAM") st->SaveToStream(fsObjectArgAs<TStream>(c, 0));
  } else if (m == u"DAYOF") {
    // Reached only when no class branch matched, so the instance plays no part. The format decides
    // which part of the date comes back.
    Result = Variant(DatePart(c->GetVParam(0), u"d"));
  } else if (m == u"MONTHOF") {
    Result = Variant(DatePart(c->GetVParam(0), u"m"));
  } else if (m == u"YEAROF") {
    Result = Variant(DatePart(c->GetVParam(0), u"yyyy"));
  }
  return Result;
}

// Reads a plain property. Every match returns at once, and a name without a branch falls through
// to the 0 at the end. Objects are wrapped by ObjectToVar, and enumerations go out as integers.
Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  const String& p = PropName;
  if (ClassType == TfrxWideStrings::StaticClass()) {
    auto* l = Self<TfrxWideStrings>(Instance, ClassType, p);
    if (p == u"COUNT") return Variant(l->Count());
    if (p == u"TEXT") return Variant(l->Text());
  } else if (ClassType == TfrxDataSet::StaticClass()) {
    if (p == u"RECNO") return Variant(Self<TfrxDataSet>(Instance, ClassType, p)->RecNo());
  } else if (ClassType == TfrxComponent::StaticClass()) {
    // The check precedes all six names, so each of them can use the pointer directly. Parent and
    // Page are passed to ObjectToVar as they come, with no test for null in this branch.
    auto* o = Self<TfrxComponent>(Instance, ClassType, p);
    if (p == u"OBJECTS") return ObjectToVar(o->Objects());
    if (p == u"ALLOBJECTS") return ObjectToVar(o->AllObjects());
    if (p == u"PARENT") return ObjectToVar(o->Parent());
    if (p == u"PAGE") return ObjectToVar(o->Page());
    if (p == u"ABSLEFT") return Variant(o->AbsLeft());
    if (p == u"ABSTOP") return Variant(o->AbsTop());
  } else if (ClassType == TfrxView::StaticClass()) {
    if (p == u"TAGSTR") return Variant(Self<TfrxView>(Instance, ClassType, p)->TagStr());
  } else if (ClassType == TfrxCustomMemoView::StaticClass()) {
    auto* mv = Self<TfrxCustomMemoView>(Instance, ClassType, p);
    if (p == u"TEXT") return Variant(mv->Text());
    // Built with FromAnsi, unlike Text above, so the script receives 8-bit text and not a wide
    // string. SetProp treats the two kinds differently when text is assigned to Text.
    if (p == u"ANSITEXT") return Variant::FromAnsi(mv->AnsiText());
    if (p == u"LINES") return ObjectToVar(mv->Lines());
    // The value is returned as the Variant the memo holds, so a number stays a number and is not
    // turned into its displayed text.
    if (p == u"VALUE") return mv->Value();
  } else if (ClassType == TfrxBand::StaticClass()) {
    if (p == u"OVERFLOW") return Variant(Self<TfrxBand>(Instance, ClassType, p)->Overflow());
  } else if (ClassType == TfrxDialogPage::StaticClass()) {
    if (p == u"MODALRESULT") return Variant(Integer(Self<TfrxDialogPage>(Instance, ClassType, p)->ModalResult()));
  } else if (ClassType == TfrxReport::StaticClass()) {
    auto* r = Self<TfrxReport>(Instance, ClassType, p);
    if (p == u"TERMINATED") return Variant(r->Terminated());
    if (p == u"VARIABLES") return ObjectToVar(r->Variables());
    if (p == u"STYLES") return ObjectToVar(r->Styles());
  } else if (ClassType == TfrxEngineOptions::StaticClass()) {
    if (p == u"DESTROYFORMS") return Variant(Self<TfrxEngineOptions>(Instance, ClassType, p)->DestroyForms());
  }
  return Variant(0);
}

// Writes a plain property. Every property declared with the set lambda needs a branch here,
// because a name that matches nothing is ignored without an error. Conversions from the script's
// Variant happen in the branch, before the library's setter is called.
void TFunctions::SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
  const String& p = PropName;
  if (ClassType == TfrxWideStrings::StaticClass()) {
    if (p == u"TEXT") Self<TfrxWideStrings>(Instance, ClassType, p)->SetText(VarToStr(Value));
  } else if (ClassType == TfrxComponent::StaticClass()) {
    // The value is checked to be a TfrxComponent before the cast. The library's own SetParent does
    // the move, so the component lists of the old and the new parent are its concern, not this
    // method's.
    if (p == u"PARENT")
      Self<TfrxComponent>(Instance, ClassType, p)
          ->SetParent(static_cast<TfrxComponent*>(fsObjectValue(Value, TfrxComponent::StaticClass(), p, false)));
  } else if (ClassType == TfrxView::StaticClass()) {
    if (p == u"TAGSTR") Self<TfrxView>(Instance, ClassType, p)->SetTagStr(VarToStr(Value));
  } else if (ClassType == TfrxCustomMemoView::StaticClass()) {
    auto* mv = Self<TfrxCustomMemoView>(Instance, ClassType, p);
    if (p == u"TEXT") {
      // 8-bit text is read in the code page of the font's character set.
      const Integer cs = mv->Font()->Charset();
      // Decoding needs both conditions: a font with a specific character set and a value that
      // really is 8-bit text. The mask strips the variant's flag bits before the types are
      // compared. With character set 204 (Russian), byte 0xCF becomes the Cyrillic capital Pe;
      // wide strings, numbers and default-charset fonts take the plain conversion.
      if (cs != frxDEFAULT_CHARSET && (Value.VarType() & varTypeMask) == varString)
        mv->SetText(DecodeCharsetText(Value.AsAnsiString(), cs, 0));
      else
        mv->SetText(VarToStr(Value));
    } else if (p == u"ANSITEXT") {
      mv->SetAnsiText(Value.AsAnsiString());
    } else if (p == u"LINES") {
      // Any string list is accepted, not only the wide one that GetProp hands out. The lines are
      // copied into the memo's own list, so the memo keeps its list object, and the script's list
      // stays separate and can change or be freed afterwards.
      auto* src = static_cast<TStrings*>(fsObjectValue(Value, TStrings::StaticClass(), p));
      mv->Lines()->Assign(src);
    }
  } else if (ClassType == TfrxDialogPage::StaticClass()) {
    // The script passes a plain integer, matching the integer that GetProp and SHOWMODAL give
    // back.
    if (p == u"MODALRESULT") Self<TfrxDialogPage>(Instance, ClassType, p)->SetModalResult(Value.AsInteger());
  } else if (ClassType == TfrxReport::StaticClass()) {
    if (p == u"TERMINATED") Self<TfrxReport>(Instance, ClassType, p)->SetTerminated(Value.AsBoolean());
  } else if (ClassType == TfrxEngineOptions::StaticClass()) {
    if (p == u"DESTROYFORMS") Self<TfrxEngineOptions>(Instance, ClassType, p)->SetDestroyForms(Value.AsBoolean());
  }
}

// Registers a factory, not a module: the lambda captures nothing and makes a new TFunctions for
// the script it is given. The last argument names the module this one follows. The order matters
// because the constructor refers to parents such as TPersistent and TComponent that it does not
// enter itself.
void Register() {
  fsRegisterModule(u"frxClassRTTI", [](TfsScript* s) -> TfsRTTIModule* { return new TFunctions(s); },
                   u"fs_iformsrtti");
}

// The name must be the one used in Register, since it is the only key by which the module is
// found.
void Unregister() { fsUnregisterModule(u"frxClassRTTI"); }

}  // namespace frxClassRTTI
