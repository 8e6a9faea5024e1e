#pragma once
// The chart object: a printable view holding a chart control of the charting component and,
// for each series of that chart, a data binding (TfrxSeriesItem) telling where the series'
// points come from: the records of a report dataset, the records a data band prints, or
// fixed ";"-separated texts. While a report is built the view collects the point values as
// texts (Values1 ... Values6 of every item); when it is drawn it fills the series from these
// texts (FillSeries, frxChartHelpers) and stretches the chart's recording into its rectangle.
#include <memory>

#include "platform/chart/Chart.h"
#include "report/model/frxClass.h"

// Where the points of a series come from: every record of a dataset, every record a data band
// prints, fixed texts, or one point per group of a group header (the group's condition value
// as the label, the total of the value expression over the group's records as the value).
FENWIC_ENUM(TfrxSeriesDataType, dtDBData, dtBandData, dtFixedData, dtGroupData);
FENWIC_ENUM(TfrxSeriesSortOrder, soNone, soAscending, soDescending);
// What the X text of a point is: its label, a number or a date.
FENWIC_ENUM(TfrxSeriesXType, xtText, xtNumber, xtDate);
// The series kinds of the chart object; only the first eleven (up to csChartShape) have a
// series class in this system.
FENWIC_ENUM(TfrxChartSeries, csLine, csArea, csPoint, csBar, csHorizBar, csPie, csGantt, csFastLine, csArrow,
            csBubble, csChartShape, csHorizArea, csHorizLine, csPolar, csRadar, csPolarBar, csGauge, csSmith,
            csPyramid, csDonut, csBezier, csCandle, csVolume, csPointFigure, csHistogram, csHorizHistogram,
            csErrorBar, csError, csHighLow, csFunnel, csBox, csHorizBox, csSurface, csContour, csWaterFall,
            csColorGrid, csVector3D, csTower, csTriSurface, csPoint3D, csBubble3D, csMyPoint, csBarJoin, csBar3D);

class TfrxChartView;
class TfrxSeriesData;

// The data binding of one series.
class TfrxSeriesItem : public TCollectionItem {
  FENWIC_CLASS(TfrxSeriesItem, TCollectionItem)
 public:
  explicit TfrxSeriesItem(TCollection* Collection = nullptr);

  TfrxDataBand* DataBand() const { return FDataBand; }
  void SetDataBand(TfrxDataBand* Value);
  // The group header of a dtGroupData series (nil for the other kinds of data).
  TfrxGroupHeader* GroupHeader() const { return FGroupHeader; }
  void SetGroupHeader(TfrxGroupHeader* Value);
  TfrxDataSet* DataSet() const { return FDataSet; }
  // Also stores the dataset's UserName as the dataset name (empty for nil).
  void SetDataSet(TfrxDataSet* Value);
  // The dataset's UserName when one is set, else the stored name.
  String DataSetName() const;
  // Stores the name; a non-empty name is looked up in the collection's report (nil when it is
  // not found or there is no report).
  void SetDataSetName(const String& Value);
  TfrxSeriesDataType DataType() const { return FDataType; }
  void SetDataType(TfrxSeriesDataType Value) { FDataType = Value; }
  TfrxSeriesSortOrder SortOrder() const { return FSortOrder; }
  void SetSortOrder(TfrxSeriesSortOrder Value) { FSortOrder = Value; }
  Integer TopN() const { return FTopN; }
  void SetTopN(Integer Value) { FTopN = Value; }
  const String& TopNCaption() const { return FTopNCaption; }
  void SetTopNCaption(const String& Value) { FTopNCaption = Value; }
  TfrxSeriesXType XType() const { return FXType; }
  void SetXType(TfrxSeriesXType Value) { FXType = Value; }

  // Slots 1 to 6: the value expressions (or, for fixed data, the values themselves) and the
  // collected values, each a ";"-separated text.
  const String& Source(Integer Slot) const { return FSource[Check(Slot)]; }
  void SetSource(Integer Slot, const String& Value) { FSource[Check(Slot)] = Value; }
  const String& Values(Integer Slot) const { return FValues[Check(Slot)]; }
  void SetValues(Integer Slot, const String& Value) { FValues[Check(Slot)] = Value; }
  String& ValuesRef(Integer Slot) { return FValues[Check(Slot)]; }
  // Empties the collected values (and the group being totalled).
  void ClearValues();

  // Group data while a report is built: the group header's group count when its current group
  // began (0: none yet), where the current group's total starts in Values2, and the total.
  Integer FGroupSeen = 0;
  size_t FGroupTotalAt = 0;
  Variant FGroupTotal;

  TfrxSeriesData* SeriesData() const;

 private:
  static size_t Check(Integer Slot);
  TfrxDataBand* FDataBand = nullptr;
  TfrxGroupHeader* FGroupHeader = nullptr;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  TfrxSeriesDataType FDataType = dtDBData;
  TfrxSeriesSortOrder FSortOrder = soNone;
  Integer FTopN = 0;
  String FTopNCaption;
  TfrxSeriesXType FXType = xtText;
  String FSource[6];
  String FValues[6];
};

// The bindings of a chart's series: item i describes series i of the chart's series list.
class TfrxSeriesData : public TCollection {
  FENWIC_CLASS(TfrxSeriesData, TCollection)
 public:
  // Report: the report the view belonged to when it was made (may be nil); View: the view
  // that receives the removal notifications of the bound datasets and bands (may be nil).
  explicit TfrxSeriesData(TfrxReport* Report, TfrxChartView* View = nullptr);
  TfrxSeriesItem* Add() { return static_cast<TfrxSeriesItem*>(TCollection::Add()); }
  // Raises EListError outside 0 .. Count - 1.
  TfrxSeriesItem* Items(Integer Index) const { return static_cast<TfrxSeriesItem*>(TCollection::Items(Index)); }
  TfrxReport* Report() const { return FReport; }
  TfrxChartView* View() const { return FView; }

 private:
  TfrxReport* FReport;
  TfrxChartView* FView;
};

class TfrxChartView : public TfrxView {
  FENWIC_CLASS(TfrxChartView, TfrxView)
 public:
  explicit TfrxChartView(TComponent* AOwner);
  ~TfrxChartView() override;

  // "Chart object".
  String GetDescription() const override;
  // Creates the chart control (white, no bevels, named "Chart", frame hidden, rotation 0, no
  // title text).
  virtual void CreateChart();
  virtual TClass GetChartClass() const { return TChart::StaticClass(); }

  // A series of the kind's class owned by the chart and its binding; a pie switches the
  // orthogonal view, the axes and the 3D walls off, every other kind on. A kind without a
  // series class (after csChartShape) raises EInvalidOperation naming it and adds nothing.
  void AddSeries(TfrxChartSeries Series);
  // A new, empty chart control and no bindings.
  void ClearSeries();

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // "Chart" (the chart's component stream), "ChartElevation", "SeriesData", in this order.
  void DefineProperties(TFiler* Filer) override;
  void BeforeStartReport() override;
  void GetData() override;
  void OnNotify(TObject* Sender) override;
  void AfterPrint() override;
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;

  TCustomChart* Chart() const { return FChart.get(); }
  TfrxSeriesData* SeriesData() const { return FSeriesData.get(); }
  bool IgnoreNulls() const { return FIgnoreNulls; }
  void SetIgnoreNulls(bool Value) { FIgnoreNulls = Value; }

 protected:
  // Fills series i from item i for every pair (extra items on either side stay as they are).
  void FillAllSeries();
  // The value text of an expression result: a Null of slot 2 to 6 becomes NullText.
  static String ValueText(const Variant& V, Integer Slot, const String& NullText);
  // One record of Band for a dtGroupData item: a new point when the item's group began anew
  // since the last record, and the record's value added to the current point's total.
  void CollectGroupValue(TfrxSeriesItem* Item, TfrxDataBand* Band, const String& NullText);

  std::unique_ptr<TCustomChart> FChart;
  std::unique_ptr<TfrxSeriesData> FSeriesData;
  bool FIgnoreNulls = false;
};

// Placed on a form so that the chart units become part of a program.
class TfrxChartObject : public TComponent {
  FENWIC_CLASS(TfrxChartObject, TComponent)
 public:
  explicit TfrxChartObject(TComponent* AOwner) : TComponent(AOwner) {}
};

// The series class of a kind (nullptr for the kinds after csChartShape).
TClass frxChartSeriesClass(TfrxChartSeries Kind);

// The chart units' start-up and shut-down (called by the report model's): the object
// registry entry (image 25), the streaming class group, the component editor with its hidden
// inspector properties, and the two script modules.
void frxChartStartup();
void frxChartShutdown();
