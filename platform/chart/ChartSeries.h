#pragma once
// The series classes of the chart control (included by Chart.h).
#include <memory>
#include <vector>

#include "platform/chart/Chart.h"

// One list of values of a series (X, Y, Gantt ends, arrow ends, bubble radii ...). All lists
// of a series have one entry per point.
class TChartValueList : public TPersistent {
  FENWIC_CLASS(TChartValueList, TPersistent)
 public:
  TChartValueList(TChartSeries* Owner, const String& Name);
  void Assign(const TObject* Source) override;
  TPersistent* GetOwner() const override;

  const String& Name() const { return FName; }
  // The values are dates and times (days since 1899-12-30).
  FENWIC_CHART_VALUE(bool, DateTime)
  // Points added with AddXY are kept in this order of this list's values.
  FENWIC_CHART_VALUE(TChartListOrder, Order)
  Integer Count() const { return static_cast<Integer>(FValues.size()); }
  // Raise EListError outside 0..Count-1.
  double Value(Integer Index) const;
  void SetValue(Integer Index, double Value);
  double operator[](Integer Index) const { return Value(Index); }
  // The smallest and largest finite value (0 when there is none).
  double MinValue() const;
  double MaxValue() const;
  double Total() const;
  // All values in point order.
  const std::vector<double>& Values() const { return FValues; }

 private:
  friend class TChartSeries;
  friend class TChartShape;
  TChartSeries* FOwner;
  String FName;
  bool FDateTime = false;
  TChartListOrder FOrder = loNone;
  std::vector<double> FValues;
};

// How points appear on a line, point, Gantt or bubble series.
class TSeriesPointer : public TPersistent {
  FENWIC_CLASS(TSeriesPointer, TPersistent)
 public:
  explicit TSeriesPointer(bool Visible = true) : FVisible(Visible) {}
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(TSeriesPointerStyle, Style)
  // Half the width and height in pixels.
  FENWIC_CHART_VALUE(Integer, HorizSize)
  FENWIC_CHART_VALUE(Integer, VertSize)

 private:
  bool FVisible;
  TSeriesPointerStyle FStyle = psRectangle;
  Integer FHorizSize = 4;
  Integer FVertSize = 4;
};

// Texts drawn beside the points.
class TSeriesMarks : public TPersistent {
  FENWIC_CLASS(TSeriesMarks, TPersistent)
 public:
  TSeriesMarks();
  ~TSeriesMarks() override;
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(TSeriesMarksStyle, Style)
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

 private:
  bool FVisible = false;
  TSeriesMarksStyle FStyle = smsLabel;
  std::unique_ptr<TFont> FFont;
};

// The base of every series: the points (value lists, labels, colours, null flags) and the
// common settings.
class TChartSeries : public TComponent {
  FENWIC_CLASS(TChartSeries, TComponent)
 public:
  explicit TChartSeries(TComponent* AOwner);
  ~TChartSeries() override;
  void Assign(const TObject* Source) override;

  FENWIC_CHART_VALUE(bool, Active)
  FENWIC_CHART_VALUE(String, Title)
  // The series' colour (clTeeColor until a chart gives it one of its palette).
  FENWIC_CHART_VALUE(TColor, SeriesColor)
  // Every point in its own palette colour (points with an automatic colour).
  FENWIC_CHART_VALUE(bool, ColorEachPoint)
  FENWIC_CHART_VALUE(bool, ShowInLegend)
  FENWIC_CHART_VALUE(THorizAxis, HorizAxis)
  FENWIC_CHART_VALUE(TVertAxis, VertAxis)
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* Value) { FMarks->Assign(Value); }
  TChartValueList* XValues() const { return FXValues.get(); }
  TChartValueList* YValues() const { return FYValues.get(); }
  void SetXValues(TChartValueList* Value) { FXValues->Assign(Value); }
  void SetYValues(TChartValueList* Value) { FYValues->Assign(Value); }
  TCustomChart* ParentChart() const { return FParentChart; }
  // Attaches the series to a chart (nullptr detaches it).
  void SetParentChart(TCustomChart* Value);

  // --- points ---
  void Clear();
  // A point at X = its index; returns the index of the new point.
  Integer Add(double Value, const String& Label = String(), TColor Color = clTeeColor);
  // A point at (X, Y), placed by the X list's Order; returns its index.
  Integer AddXY(double X, double Y, const String& Label = String(), TColor Color = clTeeColor);
  // A point without a value (a gap) after the points added so far; returns its index.
  Integer AddNull(const String& Label = String());
  // Raises EListError outside 0..Count-1.
  void Delete(Integer Index);
  // The number of points (the length of the X list).
  Integer Count() const { return FXValues->Count(); }
  const String& XLabel(Integer Index) const;
  void SetXLabel(Integer Index, const String& Value);
  // The point's colour as stored (clTeeColor: automatic).
  TColor PointColor(Integer Index) const;
  // The colour the point is drawn in.
  TColor ValueColor(Integer Index) const;
  bool IsNull(Integer Index) const;
  // The main value of a point (Y, or the X list for horizontal bars).
  virtual TChartValueList* MandatoryValueList() const { return FYValues.get(); }
  // The kind's value lists beyond X and Y (Gantt ends, arrow ends, radii).
  const std::vector<TChartValueList*>& ValueLists() const { return FLists; }

  friend class TCustomChart;
  // Component streaming: a series is a child of its chart.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // --- for the chart's drawing (TChartPainter) ---
  // Whether the series is placed on axes (pies are not).
  virtual bool UsesAxes() const { return true; }
  // Whether the main values run along the horizontal axis.
  virtual bool HorizontalValues() const { return false; }
  // Widens the horizontal and vertical ranges by this series' points.
  virtual void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const;
  virtual void DrawValues(TChartPainter& P) = 0;

 protected:
  // Inserts a point at Index in every list with the given values of the extra lists.
  Integer InsertPoint(double X, double Y, const std::vector<double>& Extra, const String& Label, TColor Color,
                      bool Null);
  // Registers an extra value list (in declaration order).
  TChartValueList* AddValueList(const String& Name);
  // The index at which a point with this X goes (by the X list's order).
  Integer InsertIndex(double X) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool FActive = true;
  String FTitle;
  TColor FSeriesColor = clTeeColor;
  bool FColorEachPoint = false;
  bool FShowInLegend = true;
  THorizAxis FHorizAxis = aBottomAxis;
  TVertAxis FVertAxis = aLeftAxis;
  std::unique_ptr<TSeriesMarks> FMarks;
  std::unique_ptr<TChartValueList> FXValues, FYValues;
  std::vector<std::unique_ptr<TChartValueList>> FExtraLists;
  std::vector<TChartValueList*> FLists;  // X, Y and the extra lists
  std::vector<String> FLabels;
  std::vector<TColor> FColors;
  std::vector<bool> FNulls;
  TCustomChart* FParentChart = nullptr;
};

// Series drawn through their points with a line pen and pointers.
class TCustomSeries : public TChartSeries {
  FENWIC_CLASS(TCustomSeries, TChartSeries)
 public:
  explicit TCustomSeries(TComponent* AOwner);
  ~TCustomSeries() override;
  void Assign(const TObject* Source) override;
  TChartPen* LinePen() const { return FLinePen.get(); }
  void SetLinePen(TChartPen* Value) { FLinePen->Assign(Value); }
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  // Lines go horizontally, then vertically, from point to point.
  FENWIC_CHART_VALUE(bool, Stairs)
  void DrawValues(TChartPainter& P) override;

 protected:
  std::unique_ptr<TChartPen> FLinePen;
  std::unique_ptr<TSeriesPointer> FPointer;
  bool FStairs = false;
};

class TLineSeries : public TCustomSeries {
  FENWIC_CLASS(TLineSeries, TCustomSeries)
 public:
  explicit TLineSeries(TComponent* AOwner);
};

class TPointSeries : public TCustomSeries {
  FENWIC_CLASS(TPointSeries, TCustomSeries)
 public:
  explicit TPointSeries(TComponent* AOwner);
};

class TAreaSeries : public TCustomSeries {
  FENWIC_CLASS(TAreaSeries, TCustomSeries)
 public:
  explicit TAreaSeries(TComponent* AOwner);
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(TMultiArea, MultiArea)
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  TMultiArea FMultiArea = maNone;
};

// A plain line without pointers or depth, for many points.
class TFastLineSeries : public TChartSeries {
  FENWIC_CLASS(TFastLineSeries, TChartSeries)
 public:
  explicit TFastLineSeries(TComponent* AOwner);
  ~TFastLineSeries() override;
  void Assign(const TObject* Source) override;
  TChartPen* LinePen() const { return FLinePen.get(); }
  void SetLinePen(TChartPen* Value) { FLinePen->Assign(Value); }
  void DrawValues(TChartPainter& P) override;

 private:
  std::unique_ptr<TChartPen> FLinePen;
};

class TCustomBarSeries : public TChartSeries {
  FENWIC_CLASS(TCustomBarSeries, TChartSeries)
 public:
  explicit TCustomBarSeries(TComponent* AOwner);
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(TBarStyle, BarStyle)
  // How bar series of the same kind share a category: overlapping, side by side, stacked,
  // stacked to 100 %.
  FENWIC_CHART_VALUE(TMultiBar, MultiBar)
  // The bars' width in percent of a category's width.
  FENWIC_CHART_VALUE(Integer, BarWidthPercent)
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  TBarStyle FBarStyle = bsRectangle;
  TMultiBar FMultiBar = TMultiBar::mbSide;
  Integer FBarWidthPercent = 70;
};

class TBarSeries : public TCustomBarSeries {
  FENWIC_CLASS(TBarSeries, TCustomBarSeries)
 public:
  explicit TBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner) {}
};

class THorizBarSeries : public TCustomBarSeries {
  FENWIC_CLASS(THorizBarSeries, TCustomBarSeries)
 public:
  explicit THorizBarSeries(TComponent* AOwner);
  bool HorizontalValues() const override { return true; }
  TChartValueList* MandatoryValueList() const override { return FXValues.get(); }
};

class TCircledSeries : public TChartSeries {
  FENWIC_CLASS(TCircledSeries, TChartSeries)
 public:
  explicit TCircledSeries(TComponent* AOwner);
  bool UsesAxes() const override { return false; }
};

// Slices of a circle in proportion to the absolute values, counter-clockwise from the right.
class TPieSeries : public TCircledSeries {
  FENWIC_CLASS(TPieSeries, TCircledSeries)
 public:
  explicit TPieSeries(TComponent* AOwner);
  void DrawValues(TChartPainter& P) override;
  // The start and sweep (degrees) of each point's slice (null and zero points sweep 0).
  void SliceAngles(std::vector<double>& Start, std::vector<double>& Sweep) const;
};

// Horizontal bars from a start to an end value at a Y position, linked to a next task.
class TGanttSeries : public TCustomSeries {
  FENWIC_CLASS(TGanttSeries, TCustomSeries)
 public:
  explicit TGanttSeries(TComponent* AOwner);
  TChartValueList* StartValues() const { return FXValues.get(); }
  TChartValueList* EndValues() const { return FEndValues; }
  // The index of the task each task leads to (-1: none); writable per point.
  TChartValueList* NextTask() const { return FNextTask; }
  void SetStartValues(TChartValueList* Value) { FXValues->Assign(Value); }
  void SetEndValues(TChartValueList* Value) { FEndValues->Assign(Value); }
  void SetNextTask(TChartValueList* Value) { FNextTask->Assign(Value); }
  Integer AddGantt(double Start, double End, double Y, const String& Label = String(), TColor Color = clTeeColor);
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  TChartValueList* FEndValues;
  TChartValueList* FNextTask;
};

class TArrowSeries : public TCustomSeries {
  FENWIC_CLASS(TArrowSeries, TCustomSeries)
 public:
  explicit TArrowSeries(TComponent* AOwner);
  TChartValueList* StartXValues() const { return FXValues.get(); }
  TChartValueList* StartYValues() const { return FYValues.get(); }
  TChartValueList* EndXValues() const { return FEndX; }
  TChartValueList* EndYValues() const { return FEndY; }
  void SetEndXValues(TChartValueList* Value) { FEndX->Assign(Value); }
  void SetEndYValues(TChartValueList* Value) { FEndY->Assign(Value); }
  Integer AddArrow(double X0, double Y0, double X1, double Y1, const String& Label = String(),
                   TColor Color = clTeeColor);
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  TChartValueList* FEndX;
  TChartValueList* FEndY;
};

// Circles at (X, Y) whose radius is given in units of the vertical axis.
class TBubbleSeries : public TCustomSeries {
  FENWIC_CLASS(TBubbleSeries, TCustomSeries)
 public:
  explicit TBubbleSeries(TComponent* AOwner);
  TChartValueList* RadiusValues() const { return FRadius; }
  void SetRadiusValues(TChartValueList* Value) { FRadius->Assign(Value); }
  Integer AddBubble(double X, double Y, double Radius, const String& Label = String(), TColor Color = clTeeColor);
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  TChartValueList* FRadius;
};

// A figure between two corners (points 0 and 1) in axis units, with a text inside.
class TChartShape : public TChartSeries {
  FENWIC_CLASS(TChartShape, TChartSeries)
 public:
  explicit TChartShape(TComponent* AOwner);
  ~TChartShape() override;
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(TChartShapeStyle, Style)
  double X0() const { return Corner(0, true); }
  double Y0() const { return Corner(0, false); }
  double X1() const { return Corner(1, true); }
  double Y1() const { return Corner(1, false); }
  void SetX0(double Value) { SetCorner(0, true, Value); }
  void SetY0(double Value) { SetCorner(0, false, Value); }
  void SetX1(double Value) { SetCorner(1, true, Value); }
  void SetY1(double Value) { SetCorner(1, false, Value); }
  TStrings* Text() const { return FText.get(); }
  void SetText(TStrings* Value) { FText->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  void CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const override;
  void DrawValues(TChartPainter& P) override;

 private:
  double Corner(Integer Index, bool X) const;
  void SetCorner(Integer Index, bool X, double Value);
  TChartShapeStyle FStyle = cssRectangle;
  std::unique_ptr<TStringList> FText;
  std::unique_ptr<TFont> FFont;
};

using TChartSeriesClass = TClass;
