/*
 * Publishes the chart object to the script interpreter. The constructor enters the enumerations,
 * classes and members in a script's symbol table, and later accesses come back to CallMethod or
 * GetProp as an instance, the class that declared the member and an upper-case name. An indexed
 * read arrives as "NAME.GET", with the index as parameter 0. Both dispatchers pass the instance
 * through Self before using it. Register gives the interpreter a factory that makes one module per
 * script.
 */
#include "report/model/frxChartRTTI.h"

#include "report/model/frxChart.h"
#include "script/fs_iclassesrtti.h"

namespace frxChartRTTI {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {

template <class T>
T* Self(TObject* Instance, TClass ClassType, const String& Name) {
  // The interpreter's own check comes first; the test against T is separate because the cast below
  // relies on T, not on the class the caller passed.
  TObject* o = fsCheckInstance(Instance, ClassType, Name);
  if (!o->InheritsFrom(T::StaticClass()))
    throw EInvalidCast(String(ClassType->Name) + u"." + Name + u" called on an object of class " +
                       String(o->ClassType()->Name));
  return static_cast<T*>(o);
}

String JoinNames(PTypeInfo T) {
  String r;
  for (const String& n : T->EnumNames) {
    // The separator goes in only once there is text, so an empty enumeration gives an empty
    // string.
    if (!r.empty()) r += u", ";
    r += n;
  }
  return r;
}

}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // Both lambdas hold this module's pointer, so the module must outlive the script's use of these
  // entries.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  TfsScript* s = AScript;

  s->AddEnum(u"TfrxSeriesDataType", JoinNames(TypeInfo<TfrxSeriesDataType>()));
  s->AddEnum(u"TfrxChartSeries", JoinNames(TypeInfo<TfrxChartSeries>()));

  s->AddClass(TfrxSeriesItem::StaticClass(), u"TPersistent");
  if (TfsClassVariable* c = s->AddClass(TfrxSeriesData::StaticClass(), u"TPersistent")) {
    c->AddMethod(u"function Add: TfrxSeriesItem", call);
    c->AddDefaultProperty(u"Items", u"Integer", u"TfrxSeriesItem", call, true);
  }
  if (TfsClassVariable* c = s->AddClass(TfrxChartView::StaticClass(), u"TfrxView")) {
    c->AddProperty(u"Chart", u"TChart", get);
    c->AddIndexProperty(u"Series", u"Integer", u"TChartSeries", call, true);
    c->AddProperty(u"SeriesData", u"TfrxSeriesData", get);
    c->AddProperty(u"SeriesCount", u"Integer", get);
    c->AddMethod(u"procedure AddSeries(ASeries:TfrxChartSeries)", call);
  }
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  // Procedures such as ADDSERIES, and names without a branch, return this 0.
  Variant Result(0);
  const String& m = MethodName;
  // An exact comparison with the declaring class; an instance of a derived class still passes
  // Self.
  if (ClassType == TfrxSeriesData::StaticClass()) {
    if (m == u"ADD")
      Result = ObjectToVar(Self<TfrxSeriesData>(Instance, ClassType, m)->Add());
    else if (m == u"ITEMS.GET")
      Result = ObjectToVar(Self<TfrxSeriesData>(Instance, ClassType, m)->Items(Caller->GetVParam(0).AsInteger()));
  } else if (ClassType == TfrxChartView::StaticClass()) {
    if (m == u"SERIES.GET") {
      TCustomChart* chart = Self<TfrxChartView>(Instance, ClassType, m)->Chart();
      Result = ObjectToVar(chart->Series(Caller->GetVParam(0).AsInteger()));
    } else if (m == u"ADDSERIES") {
      const Integer kind = Caller->GetVParam(0).AsInteger();
      Self<TfrxChartView>(Instance, ClassType, m)->AddSeries(static_cast<TfrxChartSeries>(kind));
    }
  }
  return Result;
}

Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  Variant Result(0);
  if (ClassType == TfrxChartView::StaticClass()) {
    const String& p = PropName;
    if (p == u"CHART")
      Result = ObjectToVar(Self<TfrxChartView>(Instance, ClassType, p)->Chart());
    else if (p == u"SERIESCOUNT")
      Result = Variant(Self<TfrxChartView>(Instance, ClassType, p)->Chart()->SeriesCount());
    else if (p == u"SERIESDATA")
      Result = ObjectToVar(Self<TfrxChartView>(Instance, ClassType, p)->SeriesData());
  }
  return Result;
}

void Register() {
  fsRegisterModule(u"frxChartRTTI", [](TfsScript* s) -> TfsRTTIModule* { return new TFunctions(s); },
                   u"fs_ichartrtti");
}

void Unregister() { fsUnregisterModule(u"frxChartRTTI"); }

}  // namespace frxChartRTTI
