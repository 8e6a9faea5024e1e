/*
 * Collects chart points as ";"-separated texts while a report runs and turns them into a picture
 * when the chart is drawn. BeforeStartReport empties the texts and puts the view on the engine's
 * notify list; GetData then fills dataset and fixed bindings at once, while OnNotify adds to band
 * and group bindings record by record. Draw passes the texts to the series, and AfterPrint empties
 * them for the next round. Series and bindings are paired by index alone, so both lists must
 * change together. The bindings hold plain pointers to datasets and bands, which Notification
 * clears on removal.
 */
#include "report/model/frxChart.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxChartHelpers.h"
#include "report/model/frxChartRTTI.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXMLSerializer.h"
#include "report/model/fs_ichartrtti.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxChartObject, TComponent)
FENWIC_IMPLEMENT_CLASS(TfrxSeriesData, TCollection)

// ---------------------------------------------------------------------------------------
// TfrxSeriesItem

FENWIC_PUBLISHED(TfrxSeriesItem, TCollectionItem) {
  using I = TfrxSeriesItem;
  // The accessors copy the slot number because they can run after this function has returned.
  auto slot = [&P](const char16_t* Name, Integer Slot, bool Values) {
    if (Values)
      P.Computed<String>(
          Name, [Slot](const I* o) { return o->Values(Slot); }, [Slot](I* o, String v) { o->SetValues(Slot, v); });
    else
      P.Computed<String>(
          Name, [Slot](const I* o) { return o->Source(Slot); }, [Slot](I* o, String v) { o->SetSource(Slot, v); });
  };
  P.Prop(u"DataBand", &I::DataBand, &I::SetDataBand);
  P.Prop(u"GroupHeader", &I::GroupHeader, &I::SetGroupHeader);
  P.Prop(u"DataSet", &I::DataSet, &I::SetDataSet);
  // DataSet and DataSetName write the same binding: the first replaces the stored name, the second
  // looks the dataset up again, so the one set last decides.
  P.Prop(u"DataSetName", &I::DataSetName, &I::SetDataSetName);
  P.Prop(u"DataType", &I::DataType, &I::SetDataType);
  P.Prop(u"SortOrder", &I::SortOrder, &I::SetSortOrder);
  P.Prop(u"TopN", &I::TopN, &I::SetTopN);
  P.Prop(u"TopNCaption", &I::TopNCaption, &I::SetTopNCaption);
  slot(u"Source1", 1, false);
  slot(u"Source2", 2, false);
  slot(u"Source3", 3, false);
  slot(u"Source4", 4, false);
  slot(u"Source5", 5, false);
  slot(u"Source6", 6, false);
  P.Prop(u"XType", &I::XType, &I::SetXType);
  slot(u"Values1", 1, true);
  slot(u"Values2", 2, true);
  slot(u"Values3", 3, true);
  slot(u"Values4", 4, true);
  slot(u"Values5", 5, true);
  slot(u"Values6", 6, true);
  // Second names of slots 1 and 2 (same fields).
  slot(u"XSource", 1, false);
  slot(u"YSource", 2, false);
  slot(u"XValues", 1, true);
  slot(u"YValues", 2, true);
}

TfrxSeriesItem::TfrxSeriesItem(TCollection* Collection) : TCollectionItem(Collection) {}

size_t TfrxSeriesItem::Check(Integer Slot) {
  // Slots 1 to 6 become array indexes 0 to 5; 0 and 7 raise instead of reading past the arrays.
  if (Slot < 1 || Slot > 6) throw EListError(Format(u"Value slot index out of bounds (%d)", {Slot}));
  return static_cast<size_t>(Slot - 1);
}

void TfrxSeriesItem::ClearValues() {
  for (String& v : FValues) v.clear();
  // A count of 0 makes the next group record open a new point in CollectGroupValue.
  FGroupSeen = 0;
  FGroupTotalAt = 0;
  FGroupTotal = Variant::Null();
}

// An item may be made without a collection, so the setters test this result before asking for the
// view.
TfrxSeriesData* TfrxSeriesItem::SeriesData() const { return ObjectAs<TfrxSeriesData>(Collection()); }

void TfrxSeriesItem::SetDataBand(TfrxDataBand* Value) {
  FDataBand = Value;
  // The view hears of the band's removal and drops the reference.
  if (Value)
    if (TfrxSeriesData* d = SeriesData())
      if (d->View()) Value->FreeNotification(d->View());
}

void TfrxSeriesItem::SetGroupHeader(TfrxGroupHeader* Value) {
  FGroupHeader = Value;
  if (Value)
    if (TfrxSeriesData* d = SeriesData())
      if (d->View()) Value->FreeNotification(d->View());
}

void TfrxSeriesItem::SetDataSet(TfrxDataSet* Value) {
  FDataSet = Value;
  // Clearing the dataset clears its name too, so a binding dropped through Notification does not
  // keep the old name.
  FDataSetName = Value ? Value->UserName() : String();
  if (Value)
    if (TfrxSeriesData* d = SeriesData())
      if (d->View()) Value->FreeNotification(d->View());
}

// The live name comes first, so a dataset renamed after binding is given under its present name.
String TfrxSeriesItem::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

void TfrxSeriesItem::SetDataSetName(const String& Value) {
  FDataSetName = Value;
  TfrxSeriesData* d = SeriesData();
  TfrxReport* r = d ? d->Report() : nullptr;
  TfrxDataSet* ds = !Value.empty() && r ? r->FindDataSet(nullptr, Value) : nullptr;
  // A name that is not found unbinds the old dataset but stays stored, so the binding still tells
  // which one was wanted.
  FDataSet = ds;
  if (ds && d && d->View()) ds->FreeNotification(d->View());
}

// ---------------------------------------------------------------------------------------
// TfrxSeriesData

TfrxSeriesData::TfrxSeriesData(TfrxReport* Report, TfrxChartView* View)
    : TCollection(TfrxSeriesItem::StaticClass(), View), FReport(Report), FView(View) {}

// ---------------------------------------------------------------------------------------
// TfrxChartView

FENWIC_PUBLISHED(TfrxChartView, TfrxView) {
  P.Prop(u"IgnoreNulls", &TfrxChartView::IgnoreNulls, &TfrxChartView::SetIgnoreNulls).Default(false);
  P.Prop(u"BrushStyle", &TfrxView::BrushStyle, &TfrxView::SetBrushStyle).Default(bsSolid);
  P.Prop(u"Color", &TfrxView::Color, &TfrxView::SetColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Cursor", &TfrxView::Cursor, &TfrxView::SetCursor).Default(0);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"URL", &TfrxView::URL, &TfrxView::SetURL);
}

TClass frxChartSeriesClass(TfrxChartSeries Kind) {
  // The bounds are tested before the table is read: csChartShape (10) takes the last entry,
  // csHorizArea (11) gives nullptr.
  if (Kind < csLine || Kind >= frxChartSeriesKinds) return nullptr;
  return frxSeriesClasses[Kind]();
}

TfrxChartView::TfrxChartView(TComponent* AOwner) : TfrxView(AOwner) {
  // Virtual calls from a constructor stay within this class, so a derived class's own CreateChart
  // or GetChartClass is not reached here.
  CreateChart();
  FSeriesData = std::make_unique<TfrxSeriesData>(Report(), this);
}

TfrxChartView::~TfrxChartView() {
  // A view freed between a run's start and the next one leaves the engine's notify list.
  if (TfrxReport* r = Report())
    if (TfrxCustomEngine* e = r->Engine())
      if (TList* l = e->NotifyList()) l->Remove(this);
  FChart.reset();
  FSeriesData.reset();
}

String TfrxChartView::GetDescription() const { return GetResourceTable()->Get(u"obChart"); }

void TfrxChartView::CreateChart() {
  TComponent* owner = nullptr;
  // The chart is made without an owner component, because FChart alone is to free it.
  auto* chart = ObjectAs<TCustomChart>(GetChartClass()->Factory(owner));
  if (!chart) throw EInvalidOperation(u"The chart class of a chart view must be a chart control");
  // The previous chart is destroyed here together with the series it owns, so pointers taken from
  // Chart() before this call are no longer valid. The class test above comes first, so a wrong
  // class leaves the old chart in place.
  FChart.reset(chart);
  FChart->SetColor(clWhite);
  FChart->SetBevelInner(bvNone);
  FChart->SetBevelOuter(bvNone);
  FChart->SetName(u"Chart");
  FChart->Frame()->SetVisible(false);
  FChart->View3DOptions()->SetRotation(0);
  FChart->Title()->Text()->Clear();
}

void TfrxChartView::AddSeries(TfrxChartSeries Series) {
  TClass cls = frxChartSeriesClass(Series);
  if (!cls) {
    const auto& names = TypeInfo<TfrxChartSeries>()->EnumNames;
    const String name = Series >= 0 && static_cast<size_t>(Series) < names.size() ? names[static_cast<size_t>(Series)]
                                                                                 : IntToStr(Integer(Series));
    // Raised before anything is created, so the series list and the bindings stay in step.
    throw EInvalidOperation(u"The chart has no series class for the kind " + name);
  }
  auto* s = static_cast<TChartSeries*>(cls->Factory(FChart.get()));
  FChart->AddSeries(s);
  // The new binding must get the same index as the series just added, since FillAllSeries pairs
  // them by position.
  FSeriesData->Add();
  // These switches belong to the whole chart, so the last series added decides: a bar added after
  // a pie brings the axes and walls back.
  const bool pie = s->InheritsFrom(TPieSeries::StaticClass());
  FChart->View3DOptions()->SetOrthogonal(!pie);
  FChart->SetAxisVisible(!pie);
  FChart->SetView3DWalls(!pie);
}

void TfrxChartView::ClearSeries() {
  // The control is replaced, not emptied, so other chart settings also return to those CreateChart
  // makes.
  CreateChart();
  FSeriesData->Clear();
}

void TfrxChartView::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxView::Notification(AComponent, Operation);
  // FSeriesData is null until the constructor's last statement, so an earlier notification has no
  // bindings to look through.
  if (Operation != opRemove || !FSeriesData) return;
  // Compared by address: a component being destroyed no longer answers with its own class.
  for (Integer i = 0; i < FSeriesData->Count(); ++i) {
    TfrxSeriesItem* item = FSeriesData->Items(i);
    if (item->DataSet() && static_cast<TComponent*>(item->DataSet()) == AComponent) item->SetDataSet(nullptr);
    if (item->DataBand() && static_cast<TComponent*>(item->DataBand()) == AComponent) item->SetDataBand(nullptr);
    if (item->GroupHeader() && static_cast<TComponent*>(item->GroupHeader()) == AComponent)
      item->SetGroupHeader(nullptr);
  }
}

void TfrxChartView::DefineProperties(TFiler* Filer) {
  TfrxView::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      u"Chart",
      [this](TStream* S) {
        // Reading into a fresh control keeps the present chart's series from mixing with the
        // streamed ones.
        CreateChart();
        ReadChartStream(FChart.get(), S);
      },
      [this](TStream* S) { WriteChartStream(FChart.get(), S); }, true);
  // The elevation has to follow "Chart", whose reader replaces the control and would lose a value
  // set before it.
  Filer->DefineProperty(
      u"ChartElevation", [this](TReader* R) { FChart->View3DOptions()->SetElevation(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(FChart->View3DOptions()->Elevation()); }, true);
  Filer->DefineProperty(
      u"SeriesData", [this](TReader* R) { ReadCollectionItems(FSeriesData.get(), R, this); },
      [this](TWriter* W) { WriteCollectionItems(FSeriesData.get(), W, this); }, true);
}

String TfrxChartView::ValueText(const Variant& V, Integer Slot, const String& NullText) {
  // A Null label stays empty whatever NullText is, so a missing label does not show up as "0".
  if (V.IsNull()) return Slot == 1 ? String() : NullText;
  return VarToStr(V);
}

void TfrxChartView::BeforeStartReport() {
  TfrxView::BeforeStartReport();
  for (Integer i = 0; i < FSeriesData->Count(); ++i) FSeriesData->Items(i)->ClearValues();
  // The IndexOf test prevents a second entry when the view is still listed from an earlier run;
  // being notified twice for one record would add its values twice.
  if (TfrxReport* r = Report())
    if (TfrxCustomEngine* e = r->Engine())
      if (TList* l = e->NotifyList())
        if (l->IndexOf(this) < 0) l->Add(this);
}

void TfrxChartView::GetData() {
  TfrxView::GetData();
  for (Integer i = 0; i < FSeriesData->Count(); ++i) {
    TfrxSeriesItem* item = FSeriesData->Items(i);
    if (item->DataType() == dtFixedData) {
      // Fixed sources already are ";"-separated values, so they are copied whole without being
      // calculated.
      for (Integer k = 1; k <= 6; ++k) item->SetValues(k, item->Source(k));
      continue;
    }
    TfrxDataSet* ds = item->DataSet();
    // Band and group items are left alone here, as OnNotify fills them.
    if (item->DataType() != dtDBData || !ds) continue;
    TfrxReport* r = Report();
    if (!r) throw EInvalidOperation(u"Chart values need a report: " + Name());
    // Values are appended below, so a repeated call would otherwise add the same records again.
    item->ClearValues();
    // The walk leaves the dataset after its last record; a data band running over the same
    // dataset would stop there, so the dataset goes back to its record afterwards.
    const bool wasAtEnd = ds->Eof();
    const Integer recNo = ds->RecNo();
    auto restore = [&] {
      if (wasAtEnd) return;
      ds->First();
      // RecNo serves as the number of steps from the first record: 3 means First and then three
      // Next calls. The Eof test ends the loop if the dataset has become shorter.
      for (Integer n = 0; n < recNo && !ds->Eof(); ++n) ds->Next();
    };
    const String nullText = FIgnoreNulls ? String() : String(u"0");
    try {
      ds->First();
      while (!ds->Eof()) {
        for (Integer k = 1; k <= 6; ++k) {
          const String& src = item->Source(k);
          if (src.empty()) continue;
          String& out = item->ValuesRef(k);
          // The separator goes before each value, Null or not, so entry i of every filled slot
          // comes from the same record. Values 5, Null, 7 in slot 2 give ";5;0;7", or ";5;;7" with
          // IgnoreNulls on.
          out.push_back(u';');
          out += ValueText(r->Calc(src), k, nullText);
        }
        ds->Next();
      }
    } catch (...) {
      // A failing expression must not leave the dataset in mid-walk either, so its record is
      // restored before the error goes on.
      restore();
      throw;
    }
    restore();
  }
}

void TfrxChartView::OnNotify(TObject* Sender) {
  TfrxView::OnNotify(Sender);
  TfrxReport* r = nullptr;
  // Band data counts a Null as 0 when IgnoreNulls is on and as no value when it is off
  // (the reverse of dataset data; templates rely on it).
  const String nullText = FIgnoreNulls ? String(u"0") : String();
  for (Integer i = 0; i < FSeriesData->Count(); ++i) {
    TfrxSeriesItem* item = FSeriesData->Items(i);
    if (item->DataType() == dtGroupData) {
      // A group item ignores its DataBand; CollectGroupValue decides from the group header whether
      // the band concerns it.
      if (auto* band = ObjectAs<TfrxDataBand>(Sender)) CollectGroupValue(item, band, nullText);
      continue;
    }
    if (item->DataType() != dtBandData || !item->DataBand() || static_cast<TObject*>(item->DataBand()) != Sender)
      continue;
    if (!r) r = Report();
    if (!r) throw EInvalidOperation(u"Chart values need a report: " + Name());
    r->SetCurObject(Name());
    for (Integer k = 1; k <= 6; ++k) {
      const String& src = item->Source(k);
      if (src.empty()) continue;
      String& out = item->ValuesRef(k);
      out.push_back(u';');
      out += ValueText(r->Calc(src), k, nullText);
    }
  }
}

void TfrxChartView::CollectGroupValue(TfrxSeriesItem* Item, TfrxDataBand* Band, const String& NullText) {
  TfrxGroupHeader* g = Item->GroupHeader();
  // The group must head Band: its chain of group headers holds it.
  if (!g || !Band->FGroup || !Band->FGroup->FSubBands || Band->FGroup->FSubBands->IndexOf(g) < 0) return;
  TfrxReport* r = Report();
  if (!r) throw EInvalidOperation(u"Chart values need a report: " + Name());
  r->SetCurObject(Name());
  // The engine counts each group of the header as it begins (from 1 again when the band's
  // records start over, as its first record shows): a count that moved is a new group.
  if (Band->FLineThrough == 1 || g->FLineThrough != Item->FGroupSeen || Item->FGroupSeen == 0) {
    Item->FGroupSeen = g->FLineThrough;
    String& labels = Item->ValuesRef(1);
    labels.push_back(u';');
    labels += ValueText(g->FLastValue, 1, NullText);
    String& totals = Item->ValuesRef(2);
    totals.push_back(u';');
    // Marks where this group's total begins, just behind its separator. With Values2 at ";30;" the
    // mark is 4, and records of 5 and 7 make it ";30;5" and then ";30;12".
    Item->FGroupTotalAt = totals.size();
    // Starting from Null and not 0 lets a group whose values are all Null end as NullText.
    Item->FGroupTotal = Variant::Null();
    // The other slots take their value at the group's first record.
    for (Integer k = 3; k <= 6; ++k) {
      const String& src = Item->Source(k);
      if (src.empty()) continue;
      String& out = Item->ValuesRef(k);
      out.push_back(u';');
      out += ValueText(r->Calc(src), k, NullText);
    }
  }
  const String& src = Item->Source(2);
  // Without a value expression the group keeps the empty entry begun above.
  if (src.empty()) return;
  const Variant v = r->Calc(src);
  if (!v.IsNull()) {
    // Summed as numbers: a text that reads as a number counts as one, any other raises the
    // conversion error.
    const Variant n = v.IsNumeric() ? v : v.IsString() ? Variant(double(TextToNumber(v.AsString()))) : Variant(v.AsDouble());
    // The first number replaces the Null, because a Null in a variant sum would make the whole sum
    // Null.
    Item->FGroupTotal = Item->FGroupTotal.IsNull() ? n : Item->FGroupTotal + n;
  }
  String& totals = Item->ValuesRef(2);
  // The total so far is cut off and written anew for each record, so the text is usable after any
  // of them. The minimum keeps resize from lengthening a text that was shortened in the meantime.
  totals.resize(std::min(Item->FGroupTotalAt, totals.size()));
  totals += Item->FGroupTotal.IsNull() ? NullText : VarToStr(Item->FGroupTotal);
}

void TfrxChartView::AfterPrint() {
  TfrxView::AfterPrint();
  // Later records are collected from empty again; as the group count is reset too, the next record
  // opens a new point even in the middle of a group.
  for (Integer i = 0; i < FSeriesData->Count(); ++i) FSeriesData->Items(i)->ClearValues();
}

void TfrxChartView::FillAllSeries() {
  const Integer n = std::min(FChart->SeriesCount(), FSeriesData->Count());
  for (Integer i = 0; i < n; ++i) FillSeries(FChart->Series(i), FSeriesData->Items(i));
}

void TfrxChartView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  const Integer saved = Canvas->SaveDC();
  try {
    PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    // The series are refilled at each drawing; FillSeries clears them first, so points do not pile
    // up.
    FillAllSeries();
    FChart->SetColor(FColor == clNone ? clWhite : FColor);
    FChart->SetBufferedDisplay(true);
    // The chart is recorded at its unscaled size and then stretched, so its texts and lines grow
    // with the scale: a width of 300 fills 600 at scale 2 with the same layout.
    std::unique_ptr<TMetafile> mf = FChart->CreateMetafile(Rect(0, 0, frxRound(FWidth), frxRound(FHeight)));
    Canvas->StretchDraw(Rect(FX, FY, FX1, FY1), mf.get());
  } catch (...) {
    Canvas->RestoreDC(saved);
    throw;
  }
  // The canvas state is restored before the frame is drawn, so the frame lies over the chart and
  // outside the settings made for its body.
  Canvas->RestoreDC(saved);
  DrawFrame();
}

// ---------------------------------------------------------------------------------------
// Start-up

void frxChartStartup() {
  RegisterClass(TfrxChartObject::StaticClass());
  GetObjectRegistry()->RegisterObject1(TfrxChartView::StaticClass(), nullptr, String(), String(), 0, 25);
  fs_ichartrtti::Register();
  frxChartRTTI::Register();
}

void frxChartShutdown() {
  // The modules leave in the reverse of their start-up order.
  frxChartRTTI::Unregister();
  fs_ichartrtti::Unregister();
  // The registry may already be gone at shut-down, hence the test.
  if (TfrxObjectCollection* reg = GetObjectRegistry()) reg->Unregister(TfrxChartView::StaticClass());
}
