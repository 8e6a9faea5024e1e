#pragma once
// The series helpers of the chart object: per series kind, the meaning of the six value
// slots (GetParamNames) and how one point is added from six value texts (AddValues); and
// FillSeries, which turns a binding's collected values into the points of its series (with
// TopN and sorting).
#include <memory>

#include "platform/chart/Chart.h"
#include "report/model/frxChart.h"

class TfrxSeriesHelper : public TObject {
  FENWIC_CLASS(TfrxSeriesHelper, TObject)
 public:
  TfrxSeriesHelper() = default;
  // The slot names separated by ";".
  virtual String GetParamNames() = 0;
  // Adds one point from the slot texts (a null point when the kind's value slots are null).
  // Texts that do not convert raise the conversion error; colour texts never fail.
  virtual void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                         const String& v4, const String& v5, const String& v6, TfrxSeriesXType XType) = 0;
};

// "Label;Y;X (optional);Color (optional)"
class TfrxStdSeriesHelper : public TfrxSeriesHelper {
  FENWIC_CLASS(TfrxStdSeriesHelper, TfrxSeriesHelper)
 public:
  String GetParamNames() override;
  void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3, const String& v4,
                 const String& v5, const String& v6, TfrxSeriesXType XType) override;
};

// "Label;Pie;Color (optional)"
class TfrxPieSeriesHelper : public TfrxSeriesHelper {
  FENWIC_CLASS(TfrxPieSeriesHelper, TfrxSeriesHelper)
 public:
  String GetParamNames() override;
  void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3, const String& v4,
                 const String& v5, const String& v6, TfrxSeriesXType XType) override;
};

// "Label;Start;End;Y;Next task"
class TfrxGanttSeriesHelper : public TfrxSeriesHelper {
  FENWIC_CLASS(TfrxGanttSeriesHelper, TfrxSeriesHelper)
 public:
  String GetParamNames() override;
  void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3, const String& v4,
                 const String& v5, const String& v6, TfrxSeriesXType XType) override;
};

// "Label;X0;Y0;X1;Y1;Color (optional)"
class TfrxArrowSeriesHelper : public TfrxSeriesHelper {
  FENWIC_CLASS(TfrxArrowSeriesHelper, TfrxSeriesHelper)
 public:
  String GetParamNames() override;
  void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3, const String& v4,
                 const String& v5, const String& v6, TfrxSeriesXType XType) override;
};

// "Label;X;Y;Radius;Color (optional)"
class TfrxBubbleSeriesHelper : public TfrxSeriesHelper {
  FENWIC_CLASS(TfrxBubbleSeriesHelper, TfrxSeriesHelper)
 public:
  String GetParamNames() override;
  void AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3, const String& v4,
                 const String& v5, const String& v6, TfrxSeriesXType XType) override;
};

// The two tables, indexed by csLine .. csChartShape.
constexpr Integer frxChartSeriesKinds = 11;
using TfrxClassGetter = TClass (*)();
extern const TfrxClassGetter frxSeriesClasses[frxChartSeriesKinds];
extern const TfrxClassGetter frxSeriesHelpers[frxChartSeriesKinds];

// A new helper of the table's class for the series' exact class; the standard helper for any
// other class. The caller frees it.
std::unique_ptr<TfrxSeriesHelper> CreateSeriesHelper(TChartSeries* Series);

// Whether a value text stands for no value: empty, or "NULL" in any letter case.
bool frxIsNullValue(const String& Text);
// A colour text through the colour parser (names such as clRed, numbers); an empty or
// unreadable text gives the automatic colour clTeeColor.
TColor frxChartColor(const String& Text);

// Clears the series and adds a point per entry of Values2 of the item (none when Values2 is
// empty), after TopN (which leaves the item's SortOrder at soDescending) or sorting.
void FillSeries(TChartSeries* Series, TfrxSeriesItem* Item);
