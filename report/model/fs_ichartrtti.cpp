/*
 * Makes chart enumerations, classes and a few series members known to a script and carries the
 * script's use of those members over to the chart objects. The constructor does the declaring and
 * binds the members to three lambdas, which lead to CallMethod, GetProp and SetProp. These choose
 * a branch by the class a member was declared on and then by its upper-case name, and reach the
 * object through Self, which raises before a wrong pointer can be used. Register supplies a
 * factory that makes a TFunctions for a given script, and Unregister names the same module to
 * withdraw it.
 */
#include "report/model/fs_ichartrtti.h"

#include "platform/chart/Chart.h"
#include "script/fs_iclassesrtti.h"

namespace fs_ichartrtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {

// The instance a member was reached through, checked for life and class.
template <class T>
T* Self(TObject* Instance, TClass ClassType, const String& Name) {
  // Raises on a null instance, so o can be dereferenced below.
  TObject* o = fsCheckInstance(Instance, ClassType, Name);
  // The static_cast at the end checks nothing by itself, so an object of another class has to be
  // turned away here. The message gives both the declaring class and the object's real one.
  if (!o->InheritsFrom(T::StaticClass()))
    throw EInvalidCast(String(ClassType->Name) + u"." + Name + u" called on an object of class " +
                       String(o->ClassType()->Name));
  return static_cast<T*>(o);
}

}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // The lambdas hold a bare this, so the module must still exist whenever the script uses a member
  // bound to them.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  auto set = [this](TObject* i, TClass c, const String& n, const Variant& v) { SetProp(i, c, n, v); };
  TfsScript* s = AScript;

  s->AddType(u"TChartValue", fvtFloat);
  s->AddEnum(u"TLegendStyle", u"lsAuto, lsSeries, lsValues, lsLastValues");
  s->AddEnum(u"TLegendAlignment", u"laLeft, laRight, laTop, laBottom");
  s->AddEnum(u"TLegendTextStyle",
             u"ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent,ltsRightPercent, ltsXValue");
  s->AddEnum(u"TChartListOrder", u"loNone, loAscending, loDescending");
  s->AddEnum(u"TGradientDirection", u"gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft");
  s->AddEnum(u"TSeriesMarksStyle",
             u"smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, smsPercentTotal, "
             u"smsLabelPercentTotal, smsXValue");
  s->AddEnum(u"TAxisLabelStyle", u"talAuto, talNone, talValue, talMark, talText");
  s->AddEnum(u"THorizAxis", u"aTopAxis, aBottomAxis");
  s->AddEnum(u"TVertAxis", u"aLeftAxis, aRightAxis");
  s->AddEnum(u"TTeeBackImageMode", u"pbmStretch, pbmTile, pbmCenter");
  s->AddEnum(u"TPanningMode", u"pmNone, pmHorizontal, pmVertical, pmBoth");
  s->AddEnum(u"TSeriesPointerStyle",
             u"psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond, "
             u"psSmallDot");
  s->AddEnum(u"TMultiArea", u"maNone, maStacked, maStacked100");
  s->AddEnum(u"TMultiBar", u"mbNone, mbSide, mbStacked, mbStacked100");
  s->AddEnum(u"TBarStyle", u"bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient");
  s->AddEnum(u"TPenEndStyle", u"esRound, esSquare, esFlat");
  s->AddEnum(u"TPenMode",
             u"pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, "
             u"pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor");
  s->AddEnum(u"TPenStyle", u"psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");

  // A base class declared in this constructor is added before the classes that name it:
  // TChartSeries, then TCustomSeries, then TLineSeries. Keep that order when adding a class.
  s->AddClass(TChartValueList::StaticClass(), u"TPersistent");
  s->AddClass(TChartAxisTitle::StaticClass(), u"TPersistent");
  s->AddClass(TChartAxis::StaticClass(), u"TPersistent");
  s->AddClass(TCustomChartLegend::StaticClass(), u"TPersistent");
  s->AddClass(TChartLegend::StaticClass(), u"TCustomChartLegend");
  s->AddClass(TSeriesMarks::StaticClass(), u"TPersistent");
  s->AddClass(TTeeGradient::StaticClass(), u"TPersistent");
  s->AddClass(TChartWall::StaticClass(), u"TPersistent");
  s->AddClass(TChartBrush::StaticClass(), u"TBrush");
  s->AddClass(TChartTitle::StaticClass(), u"TPersistent");
  s->AddClass(TView3DOptions::StaticClass(), u"TPersistent");
  s->AddClass(TChartPen::StaticClass(), u"TComponent");
  // If AddClass returns null, the members stay undeclared and the constructor goes on with the
  // next class.
  if (TfsClassVariable* c = s->AddClass(TChartSeries::StaticClass(), u"TComponent")) {
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure Delete(Index: Integer)", call);
    c->AddMethod(u"function Count: Integer", call);
    c->AddMethod(u"procedure Add(const AValue: Double; const ALabel: String; AColor: TColor)", call);
    c->AddProperty(u"Active", u"Boolean", get, set);
  }
  s->AddClass(TSeriesPointer::StaticClass(), u"TPersistent");
  s->AddClass(TCustomSeries::StaticClass(), u"TChartSeries");
  s->AddClass(TLineSeries::StaticClass(), u"TCustomSeries");
  s->AddClass(TPointSeries::StaticClass(), u"TCustomSeries");
  s->AddClass(TAreaSeries::StaticClass(), u"TCustomSeries");
  if (TfsClassVariable* c = s->AddClass(TCustomBarSeries::StaticClass(), u"TChartSeries"))
    c->AddProperty(u"Title", u"String", get, set);
  s->AddClass(TBarSeries::StaticClass(), u"TCustomBarSeries");
  s->AddClass(THorizBarSeries::StaticClass(), u"TCustomBarSeries");
  s->AddClass(TCircledSeries::StaticClass(), u"TChartSeries");
  s->AddClass(TPieSeries::StaticClass(), u"TCircledSeries");
  s->AddClass(TFastLineSeries::StaticClass(), u"TChartSeries");
  s->AddClass(TCustomChart::StaticClass(), u"TComponent");
  s->AddClass(TChart::StaticClass(), u"TCustomChart");
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  // Procedures, and names that match no branch, return this 0.
  Variant Result(0);
  const String& m = MethodName;
  // This compares for the exact class, not for descent. A call on a TBarSeries object must
  // therefore arrive with TChartSeries, where the method was declared; with any other class
  // nothing runs.
  if (ClassType == TChartSeries::StaticClass()) {
    // Names are matched in upper case although the constructor declares them as Clear or Add, so a
    // new branch must be spelled in capitals.
    if (m == u"CLEAR") {
      Self<TChartSeries>(Instance, ClassType, m)->Clear();
    } else if (m == u"ADD") {
      // The series is checked before the arguments are read, so a nil series is reported ahead of
      // a bad argument.
      auto* s = Self<TChartSeries>(Instance, ClassType, m);
      const double value = static_cast<double>(Caller->GetVParam(0).AsExtended());
      const String label = VarToStr(Caller->GetVParam(1));
      const TColor color = Caller->GetVParam(2).AsInteger();
      s->Add(value, label, color);
    } else if (m == u"DELETE") {
      Self<TChartSeries>(Instance, ClassType, m)->Delete(Caller->GetVParam(0).AsInteger());
    } else if (m == u"COUNT") {
      // Count is the length of the series' list of X values: three X values give 3.
      Result = Variant(Self<TChartSeries>(Instance, ClassType, m)->XValues()->Count());
    }
  }
  return Result;
}

Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  Variant Result(0);
  if (ClassType == TChartSeries::StaticClass()) {
    if (PropName == u"ACTIVE") Result = Variant(Self<TChartSeries>(Instance, ClassType, PropName)->Active());
  } else if (ClassType == TCustomBarSeries::StaticClass()) {
    // Title is declared on TCustomBarSeries, so it is answered in this branch and not in the one
    // for TChartSeries.
    if (PropName == u"TITLE") Result = Variant(Self<TCustomBarSeries>(Instance, ClassType, PropName)->Title());
  }
  return Result;
}

// Mirrors GetProp branch by branch. A name or class without a branch leaves the object as it was
// and raises nothing.
void TFunctions::SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
  if (ClassType == TChartSeries::StaticClass()) {
    if (PropName == u"ACTIVE") Self<TChartSeries>(Instance, ClassType, PropName)->SetActive(Value.AsBoolean());
  } else if (ClassType == TCustomBarSeries::StaticClass()) {
    if (PropName == u"TITLE") Self<TCustomBarSeries>(Instance, ClassType, PropName)->SetTitle(VarToStr(Value));
  }
}

void Register() {
  // The factory returns a bare new object, which nothing here frees.
  fsRegisterModule(u"fs_ichartrtti", [](TfsScript* s) -> TfsRTTIModule* { return new TFunctions(s); },
                   u"frxChBoxRTTI");
}

// The name must stay the same as the one given in Register.
void Unregister() { fsUnregisterModule(u"fs_ichartrtti"); }

}  // namespace fs_ichartrtti
