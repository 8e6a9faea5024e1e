// The series classes: points and their lists, settings, copies and published properties.
#include <algorithm>
#include <cmath>

#include "platform/chart/Chart.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Stores a series as parallel arrays, with one entry per point in each value list and in the
// labels, colours and null flags. Apart from AddNull, which appends directly, the Add methods end
// in InsertPoint, which asks InsertIndex for a position and writes there in every array.
// Insertion, Delete and Clear must treat all the arrays alike, because an index checked against
// the X list's length is then used in the others. Kinds with extra lists register them in their
// constructors, before the first point.
[[noreturn]] void IndexError(Integer Index) { throw EListError(Format(SListIndexError, {Index})); }
}  // namespace

// ---------------------------------------------------------------------------------------
// Value lists, pointer, marks

FENWIC_PUBLISHED(TChartValueList, TPersistent) {
  P.Prop(u"DateTime", &TChartValueList::DateTime, &TChartValueList::SetDateTime).Default(false);
  P.Prop(u"Order", &TChartValueList::Order, &TChartValueList::SetOrder).Default(loNone);
}

TChartValueList::TChartValueList(TChartSeries* Owner, const String& Name) : FOwner(Owner), FName(Name) {}

TPersistent* TChartValueList::GetOwner() const { return FOwner; }

// Copies the settings only; values, name and owner stay, so TChartSeries::Assign copies FValues
// separately.
void TChartValueList::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartValueList>(Source);
  if (!s) return TPersistent::Assign(Source);
  FDateTime = s->FDateTime;
  FOrder = s->FOrder;
}

double TChartValueList::Value(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FValues[size_t(Index)];
}

// Overwrites in place and moves no point. In a sorted X list the new value must still fit between
// its neighbours, as InsertIndex relies on the order.
void TChartValueList::SetValue(Integer Index, double Value) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  FValues[size_t(Index)] = Value;
}

double TChartValueList::MinValue() const {
  double r = 0;
  // The flag lets the first finite value replace the initial 0: {5, 3} gives 3, not 0. The list
  // knows nothing of null flags, so the 0 stored for a gap counts too.
  bool any = false;
  for (double v : FValues)
    if (std::isfinite(v) && (!any || v < r)) r = v, any = true;
  return r;
}

double TChartValueList::MaxValue() const {
  double r = 0;
  bool any = false;
  for (double v : FValues)
    if (std::isfinite(v) && (!any || v > r)) r = v, any = true;
  return r;
}

double TChartValueList::Total() const {
  long double t = 0;
  for (double v : FValues)
    if (std::isfinite(v)) t += v;
  // The sum can leave the range of double although each term is finite: 1e308 + 1e308 yields 0
  // here instead of infinity.
  return std::isfinite(double(t)) ? double(t) : 0;
}

FENWIC_PUBLISHED(TSeriesPointer, TPersistent) {
  P.Prop(u"HorizSize", &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize).Default(4);
  P.Prop(u"Style", &TSeriesPointer::Style, &TSeriesPointer::SetStyle).Default(psRectangle);
  P.Prop(u"VertSize", &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize).Default(4);
  // No single default fits: line and area series hide the pointer in their constructors, while the
  // other kinds leave it visible.
  P.Prop(u"Visible", &TSeriesPointer::Visible, &TSeriesPointer::SetVisible).NoDefault();
}

void TSeriesPointer::Assign(const TObject* Source) {
  auto* s = SourceAs<TSeriesPointer>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FStyle = s->FStyle;
  FHorizSize = s->FHorizSize;
  FVertSize = s->FVertSize;
}

FENWIC_PUBLISHED(TSeriesMarks, TPersistent) {
  P.Prop(u"Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont);
  P.Prop(u"Style", &TSeriesMarks::Style, &TSeriesMarks::SetStyle).Default(smsLabel);
  P.Prop(u"Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible).Default(false);
}

TSeriesMarks::TSeriesMarks() : FFont(std::make_unique<TFont>()) {
  FFont->SetName(u"Arial");
  FFont->SetSize(8);
}

TSeriesMarks::~TSeriesMarks() = default;

void TSeriesMarks::Assign(const TObject* Source) {
  auto* s = SourceAs<TSeriesMarks>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FStyle = s->FStyle;
  FFont->Assign(s->FFont.get());
}

// ---------------------------------------------------------------------------------------
// TChartSeries

FENWIC_PUBLISHED(TChartSeries, TComponent) {
  P.Prop(u"Active", &TChartSeries::Active, &TChartSeries::SetActive).Default(true);
  P.Prop(u"ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(false);
  P.Prop(u"HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis).Default(aBottomAxis);
  P.Prop(u"Marks", &TChartSeries::Marks, &TChartSeries::SetMarks);
  P.Prop(u"ParentChart", &TChartSeries::ParentChart, &TChartSeries::SetParentChart).Stored(false);
  P.Prop(u"SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"ShowInLegend", &TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend).Default(true);
  P.Prop(u"Title", &TChartSeries::Title, &TChartSeries::SetTitle);
  P.Prop(u"VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis).Default(aLeftAxis);
  // The setter goes through TChartValueList::Assign, so it takes over DateTime and Order but no
  // points.
  P.Prop(u"XValues", &TChartSeries::XValues, &TChartSeries::SetXValues);
  P.Prop(u"YValues", &TChartSeries::YValues, &TChartSeries::SetYValues);
}

// X and Y lists are ready before AddSeries runs, but the constructors of derived kinds have not
// run yet. AddSeries must therefore not rely on their extra lists, pens, pointers or virtual
// methods.
TChartSeries::TChartSeries(TComponent* AOwner)
    : TComponent(AOwner),
      FMarks(std::make_unique<TSeriesMarks>()),
      FXValues(std::make_unique<TChartValueList>(this, u"X")),
      FYValues(std::make_unique<TChartValueList>(this, u"Y")) {
  FXValues->SetOrder(loAscending);
  FLists = {FXValues.get(), FYValues.get()};
  // A series owned by a chart belongs to it.
  if (auto* chart = ObjectAs<TCustomChart>(AOwner)) chart->AddSeries(this);
}

TChartSeries::~TChartSeries() {
  if (FParentChart) FParentChart->RemoveSeries(this);
}

void TChartSeries::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartSeries>(Source);
  if (!s) return TComponent::Assign(Source);
  FActive = s->FActive;
  FTitle = s->FTitle;
  FSeriesColor = s->FSeriesColor;
  FColorEachPoint = s->FColorEachPoint;
  FShowInLegend = s->FShowInLegend;
  FHorizAxis = s->FHorizAxis;
  FVertAxis = s->FVertAxis;
  FMarks->Assign(s->FMarks.get());
  // Lists and points when the kinds agree.
  if (s->FLists.size() == FLists.size()) {
    // Agreement means the same number of lists, not the same class: Gantt and arrow series have
    // four each and can exchange points, while a line (2) takes only the settings of a bubble
    // series (3) and keeps its own points.
    for (size_t i = 0; i < FLists.size(); ++i) {
      FLists[i]->Assign(s->FLists[i]);
      FLists[i]->FValues = s->FLists[i]->FValues;
    }
    FLabels = s->FLabels;
    FColors = s->FColors;
    FNulls = s->FNulls;
  }
}

// FExtraLists owns the list and FLists refers to it; the unique_ptr keeps its address stable, so
// kinds may store the returned pointer. Call it while the series has no points, because a new list
// starts empty and would be shorter than the others.
TChartValueList* TChartSeries::AddValueList(const String& Name) {
  FExtraLists.push_back(std::make_unique<TChartValueList>(this, Name));
  FLists.push_back(FExtraLists.back().get());
  return FLists.back();
}

// Moving from one chart to another calls only the new chart's AddSeries, so leaving the old chart
// is up to that method.
void TChartSeries::SetParentChart(TCustomChart* Value) {
  if (Value == FParentChart) return;
  if (Value) Value->AddSeries(this);
  else if (FParentChart) FParentChart->RemoveSeries(this);
}

TComponent* TChartSeries::GetParentComponent() const { return FParentChart; }

void TChartSeries::SetParentComponent(TComponent* Value) {
  if (auto* chart = ObjectAs<TCustomChart>(Value)) SetParentChart(chart);
}

void TChartSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Without this, the destructor would call RemoveSeries on a chart that is already going away.
  if (Operation == opRemove && AComponent == FParentChart) FParentChart = nullptr;
}

void TChartSeries::Clear() {
  for (TChartValueList* l : FLists) l->FValues.clear();
  FLabels.clear();
  FColors.clear();
  FNulls.clear();
}

// Only the X list's Order is read. Comparing with the last value first makes points that arrive in
// order a plain append; the binary search needs a list that is already sorted.
Integer TChartSeries::InsertIndex(double X) const {
  const auto& v = FXValues->FValues;
  switch (FXValues->Order()) {
    case loAscending:
      // After the equal values, so that equal X keep the order they came in.
      if (v.empty() || !(X < v.back())) return Count();
      // With X values 1, 2, 2, 5, a new 2 gets index 3.
      return Integer(std::upper_bound(v.begin(), v.end(), X) - v.begin());
    case loDescending:
      if (v.empty() || !(X > v.back())) return Count();
      return Integer(std::upper_bound(v.begin(), v.end(), X, std::greater<double>()) - v.begin());
    default:
      return Count();
  }
}

Integer TChartSeries::InsertPoint(double X, double Y, const std::vector<double>& Extra, const String& Label,
                                  TColor Color, bool Null) {
  // NaN and infinite values are gaps, as null points.
  bool finite = std::isfinite(X) && std::isfinite(Y);
  for (double e : Extra) finite = finite && std::isfinite(e);
  if (!finite) Null = true;
  if (!std::isfinite(X)) X = Count();
  // Fixed before the first insertion, because Count() follows the X list and would be one higher
  // after it.
  Integer at = std::isnan(X) ? Count() : InsertIndex(X);
  const size_t pos = size_t(at);
  FXValues->FValues.insert(FXValues->FValues.begin() + pos, X);
  FYValues->FValues.insert(FYValues->FValues.begin() + pos, std::isfinite(Y) ? Y : 0.0);
  for (size_t k = 2; k < FLists.size(); ++k) {
    // Extra values follow the order of the AddValueList calls, starting at index 2 after X and Y;
    // those not given become 0. AddXY on a bubble series passes none, so its radius is 0.
    double e = k - 2 < Extra.size() ? Extra[k - 2] : 0.0;
    FLists[k]->FValues.insert(FLists[k]->FValues.begin() + pos, std::isfinite(e) ? e : 0.0);
  }
  FLabels.insert(FLabels.begin() + pos, Label);
  FColors.insert(FColors.begin() + pos, Color);
  FNulls.insert(FNulls.begin() + pos, Null);
  return at;
}

Integer TChartSeries::Add(double Value, const String& Label, TColor Color) {
  // This is the point count, not the last X plus one. On a line with X values 0, 1, 2, after
  // Delete(0) the next Add uses 2 again and lands behind the existing 2.
  double index = Count();
  if (HorizontalValues()) return InsertPoint(Value, index, {}, Label, Color, false);
  return InsertPoint(index, Value, {}, Label, Color, false);
}

Integer TChartSeries::AddXY(double X, double Y, const String& Label, TColor Color) {
  return InsertPoint(X, Y, {}, Label, Color, false);
}

Integer TChartSeries::AddNull(const String& Label) {
  // A gap goes after the points added so far, whatever their X values.
  double x = Count() == 0 ? 0 : FXValues->FValues.back();
  const size_t at = FXValues->FValues.size();
  for (TChartValueList* l : FLists) l->FValues.push_back(l == FXValues.get() ? x : 0.0);
  FLabels.push_back(Label);
  FColors.push_back(clTeeColor);
  FNulls.push_back(true);
  return Integer(at);
}

void TChartSeries::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  const size_t i = size_t(Index);
  for (TChartValueList* l : FLists) l->FValues.erase(l->FValues.begin() + i);
  FLabels.erase(FLabels.begin() + i);
  FColors.erase(FColors.begin() + i);
  FNulls.erase(FNulls.begin() + i);
}

const String& TChartSeries::XLabel(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FLabels[size_t(Index)];
}

void TChartSeries::SetXLabel(Integer Index, const String& Value) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  FLabels[size_t(Index)] = Value;
}

TColor TChartSeries::PointColor(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FColors[size_t(Index)];
}

// Takes the first that applies: the point's own colour, the palette by index with FColorEachPoint,
// the series colour, palette entry 0. An automatic point 3 gets ChartPaletteColor(3) with
// FColorEachPoint, whatever the series colour.
TColor TChartSeries::ValueColor(Integer Index) const {
  TColor c = PointColor(Index);
  if (c != clTeeColor) return c;
  if (FColorEachPoint) return ChartPaletteColor(Index);
  return FSeriesColor == clTeeColor ? ChartPaletteColor(0) : FSeriesColor;
}

bool TChartSeries::IsNull(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FNulls[size_t(Index)];
}

// ---------------------------------------------------------------------------------------
// The kinds

FENWIC_PUBLISHED(TCustomSeries, TChartSeries) {
  P.Prop(u"LinePen", &TCustomSeries::LinePen, &TCustomSeries::SetLinePen);
  P.Prop(u"Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer);
  P.Prop(u"Stairs", &TCustomSeries::Stairs, &TCustomSeries::SetStairs).Default(false);
}

TCustomSeries::TCustomSeries(TComponent* AOwner)
    : TChartSeries(AOwner), FLinePen(std::make_unique<TChartPen>()), FPointer(std::make_unique<TSeriesPointer>(true)) {}

TCustomSeries::~TCustomSeries() = default;

// The base copies the common part even from a series of another kind; pen, pointer and stairs
// follow only if the source has them. The Assign methods of the other kinds work the same way.
void TCustomSeries::Assign(const TObject* Source) {
  TChartSeries::Assign(Source);
  if (auto* s = SourceAs<TCustomSeries>(Source)) {
    FLinePen->Assign(s->FLinePen.get());
    FPointer->Assign(s->FPointer.get());
    FStairs = s->FStairs;
  }
}

FENWIC_PUBLISHED(TLineSeries, TCustomSeries) {}

TLineSeries::TLineSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FPointer->SetVisible(false);
  FLinePen->SetWidth(2);
}

FENWIC_PUBLISHED(TPointSeries, TCustomSeries) {}

TPointSeries::TPointSeries(TComponent* AOwner) : TCustomSeries(AOwner) { FLinePen->SetVisible(false); }

FENWIC_PUBLISHED(TAreaSeries, TCustomSeries) {
  P.Prop(u"MultiArea", &TAreaSeries::MultiArea, &TAreaSeries::SetMultiArea).Default(maNone);
}

TAreaSeries::TAreaSeries(TComponent* AOwner) : TCustomSeries(AOwner) { FPointer->SetVisible(false); }

void TAreaSeries::Assign(const TObject* Source) {
  TCustomSeries::Assign(Source);
  if (auto* s = SourceAs<TAreaSeries>(Source)) FMultiArea = s->FMultiArea;
}

FENWIC_PUBLISHED(TFastLineSeries, TChartSeries) {
  P.Prop(u"LinePen", &TFastLineSeries::LinePen, &TFastLineSeries::SetLinePen);
}

TFastLineSeries::TFastLineSeries(TComponent* AOwner) : TChartSeries(AOwner), FLinePen(std::make_unique<TChartPen>()) {}

TFastLineSeries::~TFastLineSeries() = default;

void TFastLineSeries::Assign(const TObject* Source) {
  TChartSeries::Assign(Source);
  if (auto* s = SourceAs<TFastLineSeries>(Source)) FLinePen->Assign(s->FLinePen.get());
}

FENWIC_PUBLISHED(TCustomBarSeries, TChartSeries) {
  P.Prop(u"BarStyle", &TCustomBarSeries::BarStyle, &TCustomBarSeries::SetBarStyle).Default(bsRectangle);
  P.Prop(u"BarWidthPercent", &TCustomBarSeries::BarWidthPercent, &TCustomBarSeries::SetBarWidthPercent).Default(70);
  P.Prop(u"MultiBar", &TCustomBarSeries::MultiBar, &TCustomBarSeries::SetMultiBar).Default(TMultiBar::mbSide);
}

TCustomBarSeries::TCustomBarSeries(TComponent* AOwner) : TChartSeries(AOwner) {}

void TCustomBarSeries::Assign(const TObject* Source) {
  TChartSeries::Assign(Source);
  if (auto* s = SourceAs<TCustomBarSeries>(Source)) {
    FBarStyle = s->FBarStyle;
    FMultiBar = s->FMultiBar;
    FBarWidthPercent = s->FBarWidthPercent;
  }
}

FENWIC_PUBLISHED(TBarSeries, TCustomBarSeries) {}

FENWIC_PUBLISHED(THorizBarSeries, TCustomBarSeries) {}

THorizBarSeries::THorizBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner) {
  // Points come in by their Y position; the values are the X list.
  FXValues->SetOrder(loNone);
  FYValues->SetOrder(loAscending);
}

FENWIC_PUBLISHED(TCircledSeries, TChartSeries) {}

// Without an order AddXY appends, so slices follow the sequence in which they were added, whatever
// their X.
TCircledSeries::TCircledSeries(TComponent* AOwner) : TChartSeries(AOwner) { FXValues->SetOrder(loNone); }

FENWIC_PUBLISHED(TPieSeries, TCircledSeries) {}

// Lets ValueColor pick a palette entry by index for slices with an automatic colour; otherwise
// they would share the series colour.
TPieSeries::TPieSeries(TComponent* AOwner) : TCircledSeries(AOwner) { FColorEachPoint = true; }

// Fills both vectors with one entry per point, so slices and points share indexes. Values 1, -3, a
// null point and 4 total 8 and give sweeps 45, 135, 0 and 180 with starts 0, 45, 180 and 180.
void TPieSeries::SliceAngles(std::vector<double>& Start, std::vector<double>& Sweep) const {
  const Integer n = Count();
  Start.assign(size_t(n), 0);
  Sweep.assign(size_t(n), 0);
  long double total = 0;
  // Null points are skipped by their flag, since InsertPoint keeps a finite Y for a point whose X
  // was not finite.
  for (Integer i = 0; i < n; ++i)
    if (!FNulls[size_t(i)]) total += std::fabs(FYValues->Values()[size_t(i)]);
  double angle = 0;
  for (Integer i = 0; i < n; ++i) {
    Start[size_t(i)] = angle;
    // Start is already set, so a skipped point holds the angle where the next slice begins. A
    // total of 0 would otherwise be a divisor below.
    if (FNulls[size_t(i)] || !(total > 0) || !std::isfinite(double(total))) continue;
    double sweep = double(360.0L * std::fabs(FYValues->Values()[size_t(i)]) / total);
    Sweep[size_t(i)] = sweep;
    angle += sweep;
  }
}

FENWIC_PUBLISHED(TGanttSeries, TCustomSeries) {
  P.Prop(u"EndValues", &TGanttSeries::EndValues, &TGanttSeries::SetEndValues);
  P.Prop(u"NextTask", &TGanttSeries::NextTask, &TGanttSeries::SetNextTask);
  P.Prop(u"StartValues", &TGanttSeries::StartValues, &TGanttSeries::SetStartValues);
}

TGanttSeries::TGanttSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  // Tasks are appended, so adding one never shifts the indexes that NextTask holds.
  FXValues->SetOrder(loNone);
  // These two calls must stay in this order, because AddGantt passes its extra values as {End,
  // -1}.
  FEndValues = AddValueList(u"End");
  FNextTask = AddValueList(u"NextTask");
  FPointer->SetVertSize(6);
}

// AddGantt(2, 5, 1) stores X 2, Y 1, end 5 and next task -1. A link is set afterwards through
// NextTask, using the index returned for the other task.
Integer TGanttSeries::AddGantt(double Start, double End, double Y, const String& Label, TColor Color) {
  return InsertPoint(Start, Y, {End, -1}, Label, Color, false);
}

FENWIC_PUBLISHED(TArrowSeries, TCustomSeries) {
  P.Prop(u"EndXValues", &TArrowSeries::EndXValues, &TArrowSeries::SetEndXValues);
  P.Prop(u"EndYValues", &TArrowSeries::EndYValues, &TArrowSeries::SetEndYValues);
}

TArrowSeries::TArrowSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FXValues->SetOrder(loNone);
  FEndX = AddValueList(u"EndX");
  FEndY = AddValueList(u"EndY");
}

// AddArrow(1, 2, 4, 6) stores X 1, Y 2, EndX 4 and EndY 6; one coordinate that is not finite makes
// the whole arrow a null point.
Integer TArrowSeries::AddArrow(double X0, double Y0, double X1, double Y1, const String& Label, TColor Color) {
  return InsertPoint(X0, Y0, {X1, Y1}, Label, Color, false);
}

FENWIC_PUBLISHED(TBubbleSeries, TCustomSeries) {
  P.Prop(u"RadiusValues", &TBubbleSeries::RadiusValues, &TBubbleSeries::SetRadiusValues);
}

TBubbleSeries::TBubbleSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FRadius = AddValueList(u"Radius");
  FPointer->SetStyle(psCircle);
}

// X stays ascending here, so with bubbles at X 1 and 5, one added at 3 returns index 1 and moves
// the last to index 2.
Integer TBubbleSeries::AddBubble(double X, double Y, double Radius, const String& Label, TColor Color) {
  return InsertPoint(X, Y, {Radius}, Label, Color, false);
}

FENWIC_PUBLISHED(TChartShape, TChartSeries) {
  P.Prop(u"Font", &TChartShape::Font, &TChartShape::SetFont);
  P.Prop(u"Style", &TChartShape::Style, &TChartShape::SetStyle).Default(cssRectangle);
  P.Prop(u"Text", &TChartShape::Text, &TChartShape::SetText);
  P.Prop(u"X0", &TChartShape::X0, &TChartShape::SetX0);
  P.Prop(u"X1", &TChartShape::X1, &TChartShape::SetX1);
  P.Prop(u"Y0", &TChartShape::Y0, &TChartShape::SetY0);
  P.Prop(u"Y1", &TChartShape::Y1, &TChartShape::SetY1);
}

TChartShape::TChartShape(TComponent* AOwner)
    : TChartSeries(AOwner), FText(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {
  // Corners are told apart by point index, so points must not be sorted. In ascending order,
  // SetX0(5) and then SetX1(9) would insert the second point's initial X of 0 before the 5, and
  // the 9 would overwrite the 5.
  FXValues->SetOrder(loNone);
  FFont->SetName(u"Arial");
  FFont->SetSize(8);
}

TChartShape::~TChartShape() = default;

void TChartShape::Assign(const TObject* Source) {
  TChartSeries::Assign(Source);
  if (auto* s = SourceAs<TChartShape>(Source)) {
    FStyle = s->FStyle;
    FText->Assign(s->FText.get());
    FFont->Assign(s->FFont.get());
  }
}

double TChartShape::Corner(Integer Index, bool X) const {
  // A corner that has no point yet reads as 0.
  if (Index >= Count()) return 0;
  return (X ? FXValues : FYValues)->FValues[size_t(Index)];
}

// Adds points at (0, 0) until the corner exists, then overwrites one coordinate. SetX1(9) on an
// empty shape makes two points and leaves X0, Y0 and Y1 at 0. A value that is not finite is stored
// as 0 without marking the point null.
void TChartShape::SetCorner(Integer Index, bool X, double Value) {
  while (Count() <= Index) InsertPoint(0, 0, {}, String(), clTeeColor, false);
  (X ? FXValues : FYValues)->FValues[size_t(Index)] = std::isfinite(Value) ? Value : 0.0;
}
