#pragma once
// The charting component: the chart (TCustomChart/TChart) with its titles, legend, axes,
// walls and 3D options, and the eleven series classes (line, area, point, bar, horizontal
// bar, pie, Gantt, fast line, arrow, bubble and shape).
//
// A chart is not a window: it draws on any TCanvas into a rectangle (Draw), so it looks the
// same in a bitmap, a metafile (CreateMetafile) and a window that shows it (the series
// gallery's, platform/chart/gallery). Series are components owned by the chart;
// the chart streams with its series through the component streams (TWriter/TReader):
// published properties, sub-objects and the series with their class, name and order. The
// points of a series are not streamed: their owner fills them before drawing.
//
// Axis ranges are computed at drawing time from the active series (unless an axis is not
// Automatic); the range of the last drawing is kept for callers (TChartAxis::CalcMinimum ...).
// Null points, NaN and infinite values leave gaps; lines of more points than device pixels
// are thinned per pixel column (first, lowest, highest and last point) without changing
// their look.
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/DrawingTypes.h"
#include "platform/graphics/Graphics.h"

class TCustomChart;
class TChartSeries;
struct TChartPainter;  // the drawing state of one Draw call (private)

// The automatic colour of a point or series: taken from the chart's palette.
constexpr TColor clTeeColor = 0x20000000;

FENWIC_ENUM(TLegendStyle, lsAuto, lsSeries, lsValues, lsLastValues);
FENWIC_ENUM(TLegendAlignment, laLeft, laRight, laTop, laBottom);
FENWIC_ENUM(TLegendTextStyle, ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent, ltsXValue);
FENWIC_ENUM(TChartListOrder, loNone, loAscending, loDescending);
FENWIC_ENUM(TGradientDirection, gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft);
FENWIC_ENUM(TSeriesMarksStyle, smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend,
            smsPercentTotal, smsLabelPercentTotal, smsXValue);
FENWIC_ENUM(TAxisLabelStyle, talAuto, talNone, talValue, talMark, talText);
FENWIC_ENUM(THorizAxis, aTopAxis, aBottomAxis);
FENWIC_ENUM(TVertAxis, aLeftAxis, aRightAxis);
FENWIC_ENUM(TTeeBackImageMode, pbmStretch, pbmTile, pbmCenter);
FENWIC_ENUM(TPanningMode, pmNone, pmHorizontal, pmVertical, pmBoth);
FENWIC_ENUM(TSeriesPointerStyle, psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar,
            psDiamond, psSmallDot);
FENWIC_ENUM(TMultiArea, maNone, maStacked, maStacked100);
// Scoped: the menu unit has its own mbNone.
enum class TMultiBar : int { mbNone, mbSide, mbStacked, mbStacked100 };
FENWIC_ENUM_INFO(TMultiBar, mbNone, mbSide, mbStacked, mbStacked100);
FENWIC_ENUM(TBarStyle, bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient);
FENWIC_ENUM(TPenEndStyle, esRound, esSquare, esFlat);
// The figure of a shape series.
FENWIC_ENUM(TChartShapeStyle, cssRectangle, cssEllipse, cssTriangle, cssInvTriangle, cssDiamond, cssLine, cssCross);

// The chart's palette of automatic colours (index taken modulo its size).
TColor ChartPaletteColor(Integer Index);
Integer ChartPaletteSize();

// Declares Name()/SetName() over the field FName.
#define FENWIC_CHART_VALUE(Type, Name) \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) { F##Name = Value; }

// ---------------------------------------------------------------------------------------
// Drawing tools with a visibility

class TChartPen : public TPen {
  FENWIC_CLASS(TChartPen, TPen)
 public:
  TChartPen();
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(bool, Visible)
  TPenEndStyle EndStyle() const { return static_cast<TPenEndStyle>(EndCap()); }
  void SetEndStyle(TPenEndStyle Value) { SetEndCap(static_cast<TPenEndCap>(Value)); }

 private:
  bool FVisible = true;
};

class TChartBrush : public TBrush {
  FENWIC_CLASS(TChartBrush, TBrush)
 public:
  TChartBrush() = default;
};

// ---------------------------------------------------------------------------------------
// Parts of the chart

// A title or foot: lines of text in a font, aligned in the chart's width.
class TChartTitle : public TPersistent {
  FENWIC_CLASS(TChartTitle, TPersistent)
 public:
  TChartTitle();
  ~TChartTitle() override;
  void Assign(const TObject* Source) override;
  TStrings* Text() const { return FText.get(); }
  void SetText(TStrings* Value) { FText->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  FENWIC_CHART_VALUE(TAlignment, Alignment)
  FENWIC_CHART_VALUE(bool, Visible)

 private:
  std::unique_ptr<TStringList> FText;
  std::unique_ptr<TFont> FFont;
  TAlignment FAlignment = taCenter;
  bool FVisible = true;
};

class TChartAxisTitle : public TPersistent {
  FENWIC_CLASS(TChartAxisTitle, TPersistent)
 public:
  TChartAxisTitle();
  ~TChartAxisTitle() override;
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(String, Caption)
  // The text direction in degrees (90: upwards).
  FENWIC_CHART_VALUE(Integer, Angle)
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

 private:
  String FCaption;
  Integer FAngle = 0;
  std::unique_ptr<TFont> FFont;
};

// Nice axis ticks: the range [Min, Max] widened to multiples of Increment, where Increment
// is 1, 2 or 5 times a power of ten giving at most MaxTicks intervals. An empty, NaN or
// infinite range and a range of one value give a sensible range around it.
struct TAxisRange {
  double Min = 0, Max = 1, Increment = 0.2;
};
TAxisRange NiceAxisRange(double Min, double Max, Integer MaxTicks);
// The same for date-time values (days): steps of seconds, minutes, hours, days, weeks,
// months and years.
TAxisRange NiceDateTimeRange(double Min, double Max, Integer MaxTicks);

class TChartAxis : public TPersistent {
  FENWIC_CLASS(TChartAxis, TPersistent)
 public:
  TChartAxis(TCustomChart* Chart, bool Horizontal, bool OtherSide);
  ~TChartAxis() override;
  void Assign(const TObject* Source) override;

  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(bool, Automatic)
  FENWIC_CHART_VALUE(double, Minimum)
  FENWIC_CHART_VALUE(double, Maximum)
  // The step between labels; 0 chooses one.
  FENWIC_CHART_VALUE(double, Increment)
  FENWIC_CHART_VALUE(TAxisLabelStyle, LabelStyle)
  FENWIC_CHART_VALUE(bool, Inverted)
  TFont* LabelsFont() const { return FLabelsFont.get(); }
  void SetLabelsFont(TFont* Value) { FLabelsFont->Assign(Value); }
  TChartPen* Grid() const { return FGrid.get(); }
  void SetGrid(TChartPen* Value) { FGrid->Assign(Value); }
  TChartAxisTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartAxisTitle* Value) { FTitle->Assign(Value); }
  TCustomChart* ParentChart() const { return FChart; }
  bool Horizontal() const { return FHorizontal; }
  bool OtherSide() const { return FOtherSide; }

  // After drawing: the range and step used, and the device pixels of its two ends
  // (IStartPos the left or top pixel, IEndPos the right or bottom one).
  double CalcMinimum() const { return FRange.Min; }
  double CalcMaximum() const { return FRange.Max; }
  double CalcIncrement() const { return FRange.Increment; }
  Integer IStartPos() const { return FStart; }
  Integer IEndPos() const { return FEnd; }
  // The device position of a value on this axis (after drawing); clamped far outside.
  Integer CalcPosValue(double Value) const;
  double CalcPosValueF(double Value) const;
  // The texts of the labels of the last drawing, in drawing order.
  const std::vector<String>& LabelTexts() const { return FLabelTexts; }

 private:
  friend struct TChartPainter;
  TCustomChart* FChart;
  bool FHorizontal, FOtherSide;
  bool FVisible = true;
  bool FAutomatic = true;
  double FMinimum = 0, FMaximum = 0, FIncrement = 0;
  TAxisLabelStyle FLabelStyle = talAuto;
  bool FInverted = false;
  std::unique_ptr<TFont> FLabelsFont;
  std::unique_ptr<TChartPen> FGrid;
  std::unique_ptr<TChartAxisTitle> FTitle;
  // Layout of the last drawing.
  TAxisRange FRange;
  Integer FStart = 0, FEnd = 0;
  bool FUsed = false;
  bool FTextLabels = false;
  std::vector<String> FLabelTexts;
};

class TCustomChartLegend : public TPersistent {
  FENWIC_CLASS(TCustomChartLegend, TPersistent)
 public:
  TCustomChartLegend();
  ~TCustomChartLegend() override;
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(TLegendAlignment, Alignment)
  FENWIC_CHART_VALUE(TLegendStyle, LegendStyle)
  FENWIC_CHART_VALUE(TLegendTextStyle, TextStyle)
  FENWIC_CHART_VALUE(TColor, Color)
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  // After drawing: the legend's rectangle and item texts.
  TRect RectLegend() const { return FRect; }
  const std::vector<String>& ItemTexts() const { return FItems; }

 private:
  friend struct TChartPainter;
  bool FVisible = true;
  TLegendAlignment FAlignment = laRight;
  TLegendStyle FLegendStyle = lsAuto;
  TLegendTextStyle FTextStyle = ltsLeftValue;
  TColor FColor = clWhite;
  std::unique_ptr<TFont> FFont;
  TRect FRect{};
  std::vector<String> FItems;
};

class TChartLegend : public TCustomChartLegend {
  FENWIC_CLASS(TChartLegend, TCustomChartLegend)
 public:
  TChartLegend() = default;
};

class TView3DOptions : public TPersistent {
  FENWIC_CLASS(TView3DOptions, TPersistent)
 public:
  TView3DOptions() = default;
  void Assign(const TObject* Source) override;
  // Degrees (0..360) that tilt and turn a non-orthogonal view.
  FENWIC_CHART_VALUE(Integer, Elevation)
  FENWIC_CHART_VALUE(Integer, Rotation)
  FENWIC_CHART_VALUE(bool, Orthogonal)
  // Percent by which the back plane shrinks towards its centre in a non-orthogonal view.
  FENWIC_CHART_VALUE(Integer, Perspective)
  // Percent of the plot's size.
  FENWIC_CHART_VALUE(Integer, Zoom)

 private:
  Integer FElevation = 345;
  Integer FRotation = 345;
  bool FOrthogonal = true;
  Integer FPerspective = 15;
  Integer FZoom = 100;
};

class TChartWall : public TPersistent {
  FENWIC_CLASS(TChartWall, TPersistent)
 public:
  TChartWall(TColor Color, TBrushStyle Style);
  ~TChartWall() override;
  void Assign(const TObject* Source) override;
  TChartBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TChartBrush* Value) { FBrush->Assign(Value); }
  TChartPen* Pen() const { return FPen.get(); }
  void SetPen(TChartPen* Value) { FPen->Assign(Value); }

 private:
  std::unique_ptr<TChartBrush> FBrush;
  std::unique_ptr<TChartPen> FPen;
};

class TTeeGradient : public TPersistent {
  FENWIC_CLASS(TTeeGradient, TPersistent)
 public:
  TTeeGradient() = default;
  void Assign(const TObject* Source) override;
  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(TColor, StartColor)
  FENWIC_CHART_VALUE(TColor, EndColor)
  FENWIC_CHART_VALUE(TGradientDirection, Direction)

 private:
  bool FVisible = false;
  TColor FStartColor = clWhite;
  TColor FEndColor = 0xE8C8A0;
  TGradientDirection FDirection = gdTopBottom;
};

// The series of a chart in drawing order (read-only; the chart changes it).
class TChartSeriesList : public TPersistent {
  FENWIC_CLASS(TChartSeriesList, TPersistent)
 public:
  TChartSeriesList() = default;
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  TChartSeries* Items(Integer Index) const;
  Integer IndexOf(const TChartSeries* Series) const;

 private:
  friend class TCustomChart;
  std::vector<TChartSeries*> FItems;
};

// ---------------------------------------------------------------------------------------
// The chart

class TCustomChart : public TComponent {
  FENWIC_CLASS(TCustomChart, TComponent)
 public:
  explicit TCustomChart(TComponent* AOwner);
  ~TCustomChart() override;
  // Copies the published settings of another chart (not its series).
  void Assign(const TObject* Source) override;

  // --- place, size and look ---
  // Kept with the chart and streamed (a new chart is 400 x 250 at 0, 0); Draw takes its
  // rectangle from the caller. A negative width or height is taken as 0.
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  // The background of the whole chart.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Settings a chart has kept from the forms it was placed on, streamed as they were so that
  // stored charts read and write the same bytes; the drawing does not use them. Changing the
  // colour, the font or ShowHint clears ParentColor, ParentFont and ParentShowHint.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  FENWIC_CHART_VALUE(String, Caption)
  FENWIC_CHART_VALUE(String, Hint)
  FENWIC_CHART_VALUE(bool, Enabled)
  FENWIC_CHART_VALUE(bool, Visible)
  FENWIC_CHART_VALUE(bool, ParentColor)
  FENWIC_CHART_VALUE(bool, ParentFont)
  FENWIC_CHART_VALUE(bool, ParentShowHint)
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  FENWIC_CHART_VALUE(bool, TabStop)
  // A chart is in no tab order: always -1; setting it changes nothing.
  Integer TabOrder() const { return -1; }
  void SetTabOrder(Integer) {}

  // --- series ---
  TChartSeriesList* SeriesList() const { return FSeriesList.get(); }
  Integer SeriesCount() const { return FSeriesList->Count(); }
  // Raises EListError outside 0..SeriesCount-1.
  TChartSeries* Series(Integer Index) const { return FSeriesList->Items(Index); }
  // Attaches a series (moving it from another chart); an automatic series colour becomes
  // the first palette colour no other series uses.
  void AddSeries(TChartSeries* Series);
  // Detaches a series (it stays alive).
  void RemoveSeries(TChartSeries* Series);
  // Moves a series one place towards the start / the end of the list (nothing at the edge).
  void SeriesUp(TChartSeries* Series);
  void SeriesDown(TChartSeries* Series);
  // Frees every series.
  void FreeAllSeries();

  // --- parts ---
  TChartTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartTitle* Value) { FTitle->Assign(Value); }
  TChartTitle* Foot() const { return FFoot.get(); }
  void SetFoot(TChartTitle* Value) { FFoot->Assign(Value); }
  TChartLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TChartLegend* Value) { FLegend->Assign(Value); }
  TChartAxis* LeftAxis() const { return FLeftAxis.get(); }
  TChartAxis* RightAxis() const { return FRightAxis.get(); }
  TChartAxis* TopAxis() const { return FTopAxis.get(); }
  TChartAxis* BottomAxis() const { return FBottomAxis.get(); }
  void SetLeftAxis(TChartAxis* Value) { FLeftAxis->Assign(Value); }
  void SetRightAxis(TChartAxis* Value) { FRightAxis->Assign(Value); }
  void SetTopAxis(TChartAxis* Value) { FTopAxis->Assign(Value); }
  void SetBottomAxis(TChartAxis* Value) { FBottomAxis->Assign(Value); }
  FENWIC_CHART_VALUE(bool, AxisVisible)
  FENWIC_CHART_VALUE(bool, View3D)
  TView3DOptions* View3DOptions() const { return FView3DOptions.get(); }
  void SetView3DOptions(TView3DOptions* Value) { FView3DOptions->Assign(Value); }
  FENWIC_CHART_VALUE(bool, View3DWalls)
  // The depth of the 3D view in percent of the plot's smaller side (0..100).
  FENWIC_CHART_VALUE(Integer, Chart3DPercent)
  TChartWall* BackWall() const { return FBackWall.get(); }
  TChartWall* LeftWall() const { return FLeftWall.get(); }
  TChartWall* BottomWall() const { return FBottomWall.get(); }
  void SetBackWall(TChartWall* Value) { FBackWall->Assign(Value); }
  void SetLeftWall(TChartWall* Value) { FLeftWall->Assign(Value); }
  void SetBottomWall(TChartWall* Value) { FBottomWall->Assign(Value); }
  TTeeGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TTeeGradient* Value) { FGradient->Assign(Value); }
  FENWIC_CHART_VALUE(TBevelCut, BevelInner)
  FENWIC_CHART_VALUE(TBevelCut, BevelOuter)
  FENWIC_CHART_VALUE(Integer, BevelWidth)
  // The frame around the plot area.
  TChartPen* Frame() const { return FFrame.get(); }
  void SetFrame(TChartPen* Value) { FFrame->Assign(Value); }
  FENWIC_CHART_VALUE(bool, BufferedDisplay)
  // Margins in percent of the chart's width (left, right) and height (top, bottom).
  FENWIC_CHART_VALUE(Integer, MarginLeft)
  FENWIC_CHART_VALUE(Integer, MarginTop)
  FENWIC_CHART_VALUE(Integer, MarginRight)
  FENWIC_CHART_VALUE(Integer, MarginBottom)
  // Stored settings of an interactive chart window.
  FENWIC_CHART_VALUE(bool, AllowZoom)
  FENWIC_CHART_VALUE(TPanningMode, AllowPanning)
  TPicture* BackImage() const { return FBackImage.get(); }
  void SetBackImage(TPicture* Value) { FBackImage->Assign(Value); }
  FENWIC_CHART_VALUE(TTeeBackImageMode, BackImageMode)

  // --- drawing ---
  // Draws the whole chart into Rect of Canvas. An empty or inverted rectangle draws nothing;
  // a huge one is clipped.
  void Draw(TCanvas* Canvas, const TRect& Rect);
  // The chart drawn into Rect, recorded: the metafile's size is Rect's size and its (0, 0)
  // is Rect's top-left corner, so it replays stretched into any other rectangle.
  std::unique_ptr<TMetafile> CreateMetafile(const TRect& Rect);

  // After drawing: the plot area's front rectangle and the 3D offset of its back plane
  // (Width3D to the right, Height3D upwards; 0 without View3D).
  TRect ChartRect() const { return FChartRect; }
  Integer Width3D() const { return FWidth3D; }
  Integer Height3D() const { return FHeight3D; }

  // Component streaming: the series are the chart's children.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  friend class TChartSeries;
  friend struct TChartPainter;
  bool IsShowHintStored() const { return !FParentShowHint; }
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  String FCaption, FHint;
  bool FEnabled = true;
  bool FVisible = true;
  bool FParentColor = false;
  bool FParentFont = true;
  bool FParentShowHint = true;
  bool FShowHint = false;
  bool FTabStop = false;
  std::unique_ptr<TChartSeriesList> FSeriesList;
  std::unique_ptr<TChartTitle> FTitle, FFoot;
  std::unique_ptr<TChartLegend> FLegend;
  std::unique_ptr<TChartAxis> FLeftAxis, FRightAxis, FTopAxis, FBottomAxis;
  bool FAxisVisible = true;
  bool FView3D = true;
  std::unique_ptr<TView3DOptions> FView3DOptions;
  bool FView3DWalls = true;
  Integer FChart3DPercent = 15;
  std::unique_ptr<TChartWall> FBackWall, FLeftWall, FBottomWall;
  std::unique_ptr<TTeeGradient> FGradient;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  Integer FBevelWidth = 1;
  std::unique_ptr<TChartPen> FFrame;
  bool FBufferedDisplay = true;
  Integer FMarginLeft = 3, FMarginTop = 4, FMarginRight = 3, FMarginBottom = 4;
  bool FAllowZoom = true;
  TPanningMode FAllowPanning = pmBoth;
  std::unique_ptr<TPicture> FBackImage;
  TTeeBackImageMode FBackImageMode = pbmStretch;
  TRect FChartRect{};
  Integer FWidth3D = 0, FHeight3D = 0;
};

class TChart : public TCustomChart {
  FENWIC_CLASS(TChart, TCustomChart)
 public:
  explicit TChart(TComponent* AOwner);
};

// Writes the chart with its series as a component stream (signature, the chart, its
// series); the same chart always gives the same bytes.
void WriteChartStream(TCustomChart* Chart, TStream* Stream);
// Reads such a stream into Chart, replacing its series and settings. A stream that is not a
// chart stream, or is truncated or damaged, raises EReadError and leaves the chart empty:
// no series and the settings of a new chart.
void ReadChartStream(TCustomChart* Chart, TStream* Stream);

#include "platform/chart/ChartSeries.h"
