// The chart and its parts: defaults, copies, the series list, published properties and the
// chart stream.
#include "platform/chart/Chart.h"

#include <algorithm>

#include "platform/chart/ChartKinds.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The automatic colours, in the order series and points take them.
const TColor kPalette[] = {
    0x2F3FD8,  // red
    0x3A9A2E,  // green
    0xC07A1F,  // blue
    0x1E9AF2,  // orange
    0x9A4A8E,  // purple
    0x9A8A1E,  // teal
    0x24C4E8,  // yellow
    0x2A5A8C,  // brown
    0xB48AF0,  // pink
    0x7A7A7A,  // grey
    0x7A2A1A,  // navy
    0x2A8A8A,  // olive
    0x7ADC9A,  // light green
    0x1A1A8A,  // maroon
    0xF0C070,  // sky blue
    0x303030,  // near black
};

// Sets name, size, colour and style together, so a part's starting font does not depend on what a
// new TFont holds. Callers that leave out Style get an empty set, which is plain text.
void InitFont(TFont* F, Integer Size, TColor Color, TFontStyles Style = {}) {
  F->SetName(u"Arial");
  F->SetSize(Size);
  F->SetColor(Color);
  F->SetStyle(Style);
}

}  // namespace

// Any index is accepted, because the palette repeats in both directions. With its 16 colours,
// index 17 gives entry 1 (green) and index -1 gives entry 15 (near black).
TColor ChartPaletteColor(Integer Index) {
  const Integer n = ChartPaletteSize();
  Integer i = Index % n;
  // The remainder in C++ takes the sign of the dividend, so -1 % 16 is -1. Adding n brings it back
  // into 0 .. n - 1, and without this step the array would be read before its start.
  if (i < 0) i += n;
  return kPalette[i];
}

// Counted from the array itself, so a colour added to or taken from kPalette changes the wrap in
// ChartPaletteColor and the search in AddSeries along with it.
Integer ChartPaletteSize() { return static_cast<Integer>(std::size(kPalette)); }

// ---------------------------------------------------------------------------------------
// Pens and parts

FENWIC_PUBLISHED(TChartPen, TPen) {
  P.Prop(u"EndStyle", &TChartPen::EndStyle, &TChartPen::SetEndStyle).Default(esRound);
  P.Prop(u"Visible", &TChartPen::Visible, &TChartPen::SetVisible).Default(true);
}

TChartPen::TChartPen() = default;

// Takes a plain pen as well as a chart pen. A source that is no TChartPen has no visibility to
// give, so FVisible then stays as it was.
void TChartPen::Assign(const TObject* Source) {
  TPen::Assign(Source);
  if (auto* p = SourceAs<TChartPen>(Source)) FVisible = p->FVisible;
}

FENWIC_PUBLISHED(TChartBrush, TBrush) {}

FENWIC_PUBLISHED(TChartTitle, TPersistent) {
  P.Prop(u"Alignment", &TChartTitle::Alignment, &TChartTitle::SetAlignment).Default(taCenter);
  P.Prop(u"Font", &TChartTitle::Font, &TChartTitle::SetFont);
  P.Prop(u"Text", &TChartTitle::Text, &TChartTitle::SetText);
  P.Prop(u"Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).Default(true);
}

TChartTitle::TChartTitle() : FText(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {
  InitFont(FFont.get(), 10, clNavy, TFontStyles{fsBold});
}

TChartTitle::~TChartTitle() = default;

// The text and font are copied by content into the objects this title already owns. Two titles
// therefore never share a list or a font, and pointers got earlier from Text() or Font() stay
// valid. A source of another class is left to the base class.
void TChartTitle::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartTitle>(Source);
  if (!s) return TPersistent::Assign(Source);
  FText->Assign(s->FText.get());
  FFont->Assign(s->FFont.get());
  FAlignment = s->FAlignment;
  FVisible = s->FVisible;
}

FENWIC_PUBLISHED(TChartAxisTitle, TPersistent) {
  P.Prop(u"Angle", &TChartAxisTitle::Angle, &TChartAxisTitle::SetAngle).Default(0);
  P.Prop(u"Caption", &TChartAxisTitle::Caption, &TChartAxisTitle::SetCaption);
  P.Prop(u"Font", &TChartAxisTitle::Font, &TChartAxisTitle::SetFont);
}

TChartAxisTitle::TChartAxisTitle() : FFont(std::make_unique<TFont>()) {
  InitFont(FFont.get(), 8, clBlack, TFontStyles{fsBold});
}

TChartAxisTitle::~TChartAxisTitle() = default;

void TChartAxisTitle::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartAxisTitle>(Source);
  if (!s) return TPersistent::Assign(Source);
  FCaption = s->FCaption;
  FAngle = s->FAngle;
  FFont->Assign(s->FFont.get());
}

FENWIC_PUBLISHED(TChartAxis, TPersistent) {
  P.Prop(u"Automatic", &TChartAxis::Automatic, &TChartAxis::SetAutomatic).Default(true);
  P.Prop(u"Grid", &TChartAxis::Grid, &TChartAxis::SetGrid);
  P.Prop(u"Increment", &TChartAxis::Increment, &TChartAxis::SetIncrement);
  P.Prop(u"Inverted", &TChartAxis::Inverted, &TChartAxis::SetInverted).Default(false);
  P.Prop(u"LabelStyle", &TChartAxis::LabelStyle, &TChartAxis::SetLabelStyle).Default(talAuto);
  P.Prop(u"LabelsFont", &TChartAxis::LabelsFont, &TChartAxis::SetLabelsFont);
  P.Prop(u"Maximum", &TChartAxis::Maximum, &TChartAxis::SetMaximum);
  P.Prop(u"Minimum", &TChartAxis::Minimum, &TChartAxis::SetMinimum);
  P.Prop(u"Title", &TChartAxis::Title, &TChartAxis::SetTitle);
  P.Prop(u"Visible", &TChartAxis::Visible, &TChartAxis::SetVisible).Default(true);
}

// Chart is kept as a plain back pointer and is not owned. The chart passes itself while its own
// members are still being built, so this constructor may store the pointer but must not call
// anything through it.
TChartAxis::TChartAxis(TCustomChart* Chart, bool Horizontal, bool OtherSide)
    : FChart(Chart),
      FHorizontal(Horizontal),
      FOtherSide(OtherSide),
      FLabelsFont(std::make_unique<TFont>()),
      FGrid(std::make_unique<TChartPen>()),
      FTitle(std::make_unique<TChartAxisTitle>()) {
  InitFont(FLabelsFont.get(), 8, clBlack);
  FGrid->SetColor(0xE0E0E0);
  // The titles of the left and right axes start turned by 90 degrees, to run along the axis; the
  // top and bottom ones keep the angle a new title has.
  if (!Horizontal) FTitle->SetAngle(90);
}

TChartAxis::~TChartAxis() = default;

// FChart, FHorizontal and FOtherSide are left alone, since they say which axis of which chart this
// is. A left axis that takes the settings of a bottom axis stays a left axis, but it does take
// over the angle of the other's title.
void TChartAxis::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartAxis>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FAutomatic = s->FAutomatic;
  FMinimum = s->FMinimum;
  FMaximum = s->FMaximum;
  FIncrement = s->FIncrement;
  FLabelStyle = s->FLabelStyle;
  FInverted = s->FInverted;
  FLabelsFont->Assign(s->FLabelsFont.get());
  FGrid->Assign(s->FGrid.get());
  FTitle->Assign(s->FTitle.get());
}

FENWIC_PUBLISHED(TCustomChartLegend, TPersistent) {
  P.Prop(u"Alignment", &TCustomChartLegend::Alignment, &TCustomChartLegend::SetAlignment).Default(laRight);
  P.Prop(u"Color", &TCustomChartLegend::Color, &TCustomChartLegend::SetColor).Type(TypeInfo_TColor()).Default(clWhite);
  P.Prop(u"Font", &TCustomChartLegend::Font, &TCustomChartLegend::SetFont);
  P.Prop(u"LegendStyle", &TCustomChartLegend::LegendStyle, &TCustomChartLegend::SetLegendStyle).Default(lsAuto);
  P.Prop(u"TextStyle", &TCustomChartLegend::TextStyle, &TCustomChartLegend::SetTextStyle).Default(ltsLeftValue);
  P.Prop(u"Visible", &TCustomChartLegend::Visible, &TCustomChartLegend::SetVisible).Default(true);
}

TCustomChartLegend::TCustomChartLegend() : FFont(std::make_unique<TFont>()) { InitFont(FFont.get(), 8, clBlack); }

TCustomChartLegend::~TCustomChartLegend() = default;

void TCustomChartLegend::Assign(const TObject* Source) {
  auto* s = SourceAs<TCustomChartLegend>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FAlignment = s->FAlignment;
  FLegendStyle = s->FLegendStyle;
  FTextStyle = s->FTextStyle;
  FColor = s->FColor;
  FFont->Assign(s->FFont.get());
}

FENWIC_PUBLISHED(TChartLegend, TCustomChartLegend) {}

FENWIC_PUBLISHED(TView3DOptions, TPersistent) {
  P.Prop(u"Elevation", &TView3DOptions::Elevation, &TView3DOptions::SetElevation).Default(345);
  P.Prop(u"Orthogonal", &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal).Default(true);
  P.Prop(u"Perspective", &TView3DOptions::Perspective, &TView3DOptions::SetPerspective).Default(15);
  P.Prop(u"Rotation", &TView3DOptions::Rotation, &TView3DOptions::SetRotation).Default(345);
  P.Prop(u"Zoom", &TView3DOptions::Zoom, &TView3DOptions::SetZoom).Default(100);
}

void TView3DOptions::Assign(const TObject* Source) {
  auto* s = SourceAs<TView3DOptions>(Source);
  if (!s) return TPersistent::Assign(Source);
  FElevation = s->FElevation;
  FRotation = s->FRotation;
  FOrthogonal = s->FOrthogonal;
  FPerspective = s->FPerspective;
  FZoom = s->FZoom;
}

FENWIC_PUBLISHED(TChartWall, TPersistent) {
  P.Prop(u"Brush", &TChartWall::Brush, &TChartWall::SetBrush);
  P.Prop(u"Pen", &TChartWall::Pen, &TChartWall::SetPen);
}

// The colour is set even for a wall that is not filled: the back wall comes with clWhite and
// bsClear, the left and bottom walls with a solid tint. The outline starts grey for all of them.
TChartWall::TChartWall(TColor Color, TBrushStyle Style)
    : FBrush(std::make_unique<TChartBrush>()), FPen(std::make_unique<TChartPen>()) {
  FBrush->SetColor(Color);
  FBrush->SetStyle(Style);
  FPen->SetColor(clGray);
}

TChartWall::~TChartWall() = default;

void TChartWall::Assign(const TObject* Source) {
  auto* s = SourceAs<TChartWall>(Source);
  if (!s) return TPersistent::Assign(Source);
  FBrush->Assign(s->FBrush.get());
  FPen->Assign(s->FPen.get());
}

FENWIC_PUBLISHED(TTeeGradient, TPersistent) {
  P.Prop(u"Direction", &TTeeGradient::Direction, &TTeeGradient::SetDirection).Default(gdTopBottom);
  P.Prop(u"EndColor", &TTeeGradient::EndColor, &TTeeGradient::SetEndColor).Type(TypeInfo_TColor()).Default(0xE8C8A0);
  P.Prop(u"StartColor", &TTeeGradient::StartColor, &TTeeGradient::SetStartColor).Type(TypeInfo_TColor()).Default(clWhite);
  P.Prop(u"Visible", &TTeeGradient::Visible, &TTeeGradient::SetVisible).Default(false);
}

void TTeeGradient::Assign(const TObject* Source) {
  auto* s = SourceAs<TTeeGradient>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FStartColor = s->FStartColor;
  FEndColor = s->FEndColor;
  FDirection = s->FDirection;
}

FENWIC_PUBLISHED(TChartSeriesList, TPersistent) {}

// Both ends are checked, so a negative index raises EListError just as one past the end does. In
// an empty list every index raises.
TChartSeries* TChartSeriesList::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {Index}));
  return FItems[static_cast<size_t>(Index)];
}

// Compares pointers, not contents. The answer -1 stands for a series that is not in this chart,
// and SeriesUp and SeriesDown rely on it to do nothing for such a series.
Integer TChartSeriesList::IndexOf(const TChartSeries* Series) const {
  auto it = std::find(FItems.begin(), FItems.end(), Series);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

// ---------------------------------------------------------------------------------------
// The chart

FENWIC_PUBLISHED(TCustomChart, TComponent) {
  // The settings kept from forms first, in the order stored charts hold them.
  P.Prop(u"Left", &TCustomChart::Left, &TCustomChart::SetLeft).NoDefault();
  // Without a default the position and size are written whatever their values are, 0 included, so
  // that a stored chart states its own bounds.
  P.Prop(u"Top", &TCustomChart::Top, &TCustomChart::SetTop).NoDefault();
  P.Prop(u"Width", &TCustomChart::Width, &TCustomChart::SetWidth).NoDefault();
  P.Prop(u"Height", &TCustomChart::Height, &TCustomChart::SetHeight).NoDefault();
  P.Prop(u"Caption", &TCustomChart::Caption, &TCustomChart::SetCaption);
  // Has to stay ahead of ParentColor. SetColor clears FParentColor, so a stored ParentColor must
  // be read after the colour to have the last word.
  P.Prop(u"Color", &TCustomChart::Color, &TCustomChart::SetColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"Enabled", &TCustomChart::Enabled, &TCustomChart::SetEnabled).Default(true);
  P.Prop(u"Font", &TCustomChart::Font, &TCustomChart::SetFont);
  P.Prop(u"Hint", &TCustomChart::Hint, &TCustomChart::SetHint);
  P.Prop(u"ParentColor", &TCustomChart::ParentColor, &TCustomChart::SetParentColor).NoDefault();
  P.Prop(u"ParentFont", &TCustomChart::ParentFont, &TCustomChart::SetParentFont).Default(true);
  P.Prop(u"ParentShowHint", &TCustomChart::ParentShowHint, &TCustomChart::SetParentShowHint).Default(true);
  // Stored only when it does not follow the parent, so that reading it back does not cut
  // the link to the parent's setting.
  P.Prop(u"ShowHint", &TCustomChart::ShowHint, &TCustomChart::SetShowHint).NoDefault().Stored(&TCustomChart::IsShowHintStored);
  P.Prop(u"Visible", &TCustomChart::Visible, &TCustomChart::SetVisible).Default(true);
  P.Prop(u"TabOrder", &TCustomChart::TabOrder, &TCustomChart::SetTabOrder).NoDefault();
  P.Prop(u"TabStop", &TCustomChart::TabStop, &TCustomChart::SetTabStop).NoDefault();
  P.Prop(u"AllowPanning", &TCustomChart::AllowPanning, &TCustomChart::SetAllowPanning).Default(pmBoth);
  P.Prop(u"AllowZoom", &TCustomChart::AllowZoom, &TCustomChart::SetAllowZoom).Default(true);
  P.Prop(u"AxisVisible", &TCustomChart::AxisVisible, &TCustomChart::SetAxisVisible).Default(true);
  P.Prop(u"BackImage", &TCustomChart::BackImage, &TCustomChart::SetBackImage);
  P.Prop(u"BackImageMode", &TCustomChart::BackImageMode, &TCustomChart::SetBackImageMode).Default(pbmStretch);
  P.Prop(u"BackWall", &TCustomChart::BackWall, &TCustomChart::SetBackWall);
  P.Prop(u"BevelInner", &TCustomChart::BevelInner, &TCustomChart::SetBevelInner).Default(bvNone);
  P.Prop(u"BevelOuter", &TCustomChart::BevelOuter, &TCustomChart::SetBevelOuter).Default(bvRaised);
  P.Prop(u"BevelWidth", &TCustomChart::BevelWidth, &TCustomChart::SetBevelWidth).Default(1);
  P.Prop(u"BottomAxis", &TCustomChart::BottomAxis, &TCustomChart::SetBottomAxis);
  P.Prop(u"BottomWall", &TCustomChart::BottomWall, &TCustomChart::SetBottomWall);
  P.Prop(u"BufferedDisplay", &TCustomChart::BufferedDisplay, &TCustomChart::SetBufferedDisplay).Default(true);
  P.Prop(u"Chart3DPercent", &TCustomChart::Chart3DPercent, &TCustomChart::SetChart3DPercent).Default(15);
  P.Prop(u"Foot", &TCustomChart::Foot, &TCustomChart::SetFoot);
  P.Prop(u"Frame", &TCustomChart::Frame, &TCustomChart::SetFrame);
  P.Prop(u"Gradient", &TCustomChart::Gradient, &TCustomChart::SetGradient);
  P.Prop(u"LeftAxis", &TCustomChart::LeftAxis, &TCustomChart::SetLeftAxis);
  P.Prop(u"LeftWall", &TCustomChart::LeftWall, &TCustomChart::SetLeftWall);
  P.Prop(u"Legend", &TCustomChart::Legend, &TCustomChart::SetLegend);
  P.Prop(u"MarginBottom", &TCustomChart::MarginBottom, &TCustomChart::SetMarginBottom).Default(4);
  P.Prop(u"MarginLeft", &TCustomChart::MarginLeft, &TCustomChart::SetMarginLeft).Default(3);
  P.Prop(u"MarginRight", &TCustomChart::MarginRight, &TCustomChart::SetMarginRight).Default(3);
  P.Prop(u"MarginTop", &TCustomChart::MarginTop, &TCustomChart::SetMarginTop).Default(4);
  P.Prop(u"RightAxis", &TCustomChart::RightAxis, &TCustomChart::SetRightAxis);
  // Has no setter and is not stored: the series travel in the stream as child components, which
  // GetChildren hands out.
  P.Prop(u"SeriesList", &TCustomChart::SeriesList).Stored(false);
  P.Prop(u"Title", &TCustomChart::Title, &TCustomChart::SetTitle);
  P.Prop(u"TopAxis", &TCustomChart::TopAxis, &TCustomChart::SetTopAxis);
  P.Prop(u"View3D", &TCustomChart::View3D, &TCustomChart::SetView3D).Default(true);
  P.Prop(u"View3DOptions", &TCustomChart::View3DOptions, &TCustomChart::SetView3DOptions);
  P.Prop(u"View3DWalls", &TCustomChart::View3DWalls, &TCustomChart::SetView3DWalls).Default(true);
}

// The two flags of each axis are "horizontal" and "on the other side": left is (false, false),
// right (false, true), top (true, true) and bottom (true, false). Swapping them would give an axis
// the wrong direction or edge without any error.
TCustomChart::TCustomChart(TComponent* AOwner)
    : TComponent(AOwner),
      FFont(std::make_unique<TFont>()),
      FSeriesList(std::make_unique<TChartSeriesList>()),
      FTitle(std::make_unique<TChartTitle>()),
      FFoot(std::make_unique<TChartTitle>()),
      FLegend(std::make_unique<TChartLegend>()),
      FLeftAxis(std::make_unique<TChartAxis>(this, false, false)),
      FRightAxis(std::make_unique<TChartAxis>(this, false, true)),
      FTopAxis(std::make_unique<TChartAxis>(this, true, true)),
      FBottomAxis(std::make_unique<TChartAxis>(this, true, false)),
      FView3DOptions(std::make_unique<TView3DOptions>()),
      FBackWall(std::make_unique<TChartWall>(clWhite, bsClear)),
      FLeftWall(std::make_unique<TChartWall>(0xF4F0E8, bsSolid)),
      FBottomWall(std::make_unique<TChartWall>(0xF4F0E8, bsSolid)),
      FGradient(std::make_unique<TTeeGradient>()),
      FFrame(std::make_unique<TChartPen>()),
      FBackImage(std::make_unique<TPicture>()) {
  FTitle->Text()->Add(u"TChart");
  // The foot is of the same class as the title and so comes out of its constructor navy, bold and
  // of size 10. These three calls turn it into small plain maroon text.
  FFoot->Font()->SetColor(clMaroon);
  FFoot->Font()->SetStyle({});
  FFoot->Font()->SetSize(8);
  FFrame->SetColor(clGray);
  // Any change made to the font object itself, not just a call of SetFont, ends following the
  // parent's font. Capturing this is sound because the chart owns FFont.
  FFont->OnChange = [this](TObject*) { FParentFont = false; };
  // Goes through the setter, which also clears FParentColor: a new chart starts with its own white
  // and not with the parent's colour.
  SetColor(clWhite);
  SetBounds(0, 0, 400, 250);
}

TCustomChart::~TCustomChart() {
  // The owned series go first, while the chart is whole; the others are only detached.
  DestroyComponents();
  // What is still listed here has another owner and may live on after the chart, so its back
  // pointer must not be left pointing at freed memory. RemoveSeries is not used, as it would erase
  // from the list while the loop walks it.
  for (TChartSeries* s : FSeriesList->FItems) s->FParentChart = nullptr;
  FSeriesList->FItems.clear();
}

// A negative width or height becomes 0, so (10, 10, -5, 20) is kept as a chart 0 wide and 20 high.
// Left and Top may be negative.
void TCustomChart::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = std::max<Integer>(AWidth, 0);
  FHeight = std::max<Integer>(AHeight, 0);
}

// Choosing a colour ends following the parent, even when the value is the one the chart already
// had. SetShowHint treats its own pair of fields the same way.
void TCustomChart::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
}

void TCustomChart::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
}

// Each of the names gets a reader that passes over exactly one value, whatever its type, so the
// stream stands at the next property afterwards. The names are defined after the inherited ones.
void TCustomChart::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // Settings of a window's layout, cursor and menu that a chart stream may hold; a chart has
  // no use for them: read and dropped, never written.
  for (const char16_t* name : {u"Align", u"Anchors", u"Cursor", u"PopupMenu"})
    Filer->DefineProperty(name, [](TReader* R) { R->SkipValue(); }, nullptr, false);
}

// Copies the look of the chart, not its contents or place: the series list and the bounds of the
// target stay as they are. ReadChartStream therefore frees the series and sets the bounds itself.
// The parts are copied into the objects this chart already owns, so pointers to its axes, walls or
// legend stay valid.
void TCustomChart::Assign(const TObject* Source) {
  auto* s = SourceAs<TCustomChart>(Source);
  if (!s) return TComponent::Assign(Source);
  // Uses the setter and not the field, so the target stops following its parent's colour and
  // really shows the copied one.
  SetColor(s->Color());
  FTitle->Assign(s->FTitle.get());
  FFoot->Assign(s->FFoot.get());
  FLegend->Assign(s->FLegend.get());
  FLeftAxis->Assign(s->FLeftAxis.get());
  FRightAxis->Assign(s->FRightAxis.get());
  FTopAxis->Assign(s->FTopAxis.get());
  FBottomAxis->Assign(s->FBottomAxis.get());
  FAxisVisible = s->FAxisVisible;
  FView3D = s->FView3D;
  FView3DOptions->Assign(s->FView3DOptions.get());
  FView3DWalls = s->FView3DWalls;
  FChart3DPercent = s->FChart3DPercent;
  FBackWall->Assign(s->FBackWall.get());
  FLeftWall->Assign(s->FLeftWall.get());
  FBottomWall->Assign(s->FBottomWall.get());
  FGradient->Assign(s->FGradient.get());
  FBevelInner = s->FBevelInner;
  FBevelOuter = s->FBevelOuter;
  FBevelWidth = s->FBevelWidth;
  FFrame->Assign(s->FFrame.get());
  FBufferedDisplay = s->FBufferedDisplay;
  FMarginLeft = s->FMarginLeft;
  FMarginTop = s->FMarginTop;
  FMarginRight = s->FMarginRight;
  FMarginBottom = s->FMarginBottom;
  FAllowZoom = s->FAllowZoom;
  FAllowPanning = s->FAllowPanning;
  FBackImage->Assign(s->FBackImage.get());
  FBackImageMode = s->FBackImageMode;
}

// Appends the series and makes this chart its parent, without changing its owner. Null, or a
// series already here, is ignored, which keeps each series in the list at most once.
void TCustomChart::AddSeries(TChartSeries* Series) {
  if (!Series || Series->FParentChart == this) return;
  // Must come before FParentChart is set below, because RemoveSeries resets that field to null. It
  // also keeps a series from being listed in two charts.
  if (Series->FParentChart) Series->FParentChart->RemoveSeries(Series);
  FSeriesList->FItems.push_back(Series);
  Series->FParentChart = this;
  // clTeeColor marks a series without a colour of its own. Any other colour is kept, even if
  // another series of this chart already shows it.
  if (Series->SeriesColor() == clTeeColor) {
    // The first palette colour that no other series shows.
    for (Integer i = 0;; ++i) {
      TColor c = ChartPaletteColor(i);
      bool used = false;
      for (TChartSeries* o : FSeriesList->FItems)
        if (o != Series && o->SeriesColor() == c) used = true;
      // Stops at the first free colour or at the last palette entry, since further indexes would
      // only repeat. If the others show entries 0 and 2, i = 1 is free and is taken.
      if (!used || i + 1 >= ChartPaletteSize()) {
        // With the whole palette in use, the colour follows the number of series, which already
        // includes the new one. A 17th series gets index 16, which wraps to entry 0, so repeats
        // are spread over the palette and do not pile up on its last colour.
        Series->SetSeriesColor(used ? ChartPaletteColor(SeriesCount() - 1) : c);
        break;
      }
    }
  }
}

// Only detaches the series; deleting it is up to the caller or its owner. A pointer that is not in
// this list is ignored and not followed, so a series of another chart keeps its parent.
void TCustomChart::RemoveSeries(TChartSeries* Series) {
  auto& v = FSeriesList->FItems;
  auto it = std::find(v.begin(), v.end(), Series);
  if (it == v.end()) return;
  v.erase(it);
  Series->FParentChart = nullptr;
}

// Moves the series one place towards the start of the list: C in A, B, C gives A, C, B. The single
// test i <= 0 covers both the first series and one that is not in the chart (-1).
void TCustomChart::SeriesUp(TChartSeries* Series) {
  auto& v = FSeriesList->FItems;
  Integer i = FSeriesList->IndexOf(Series);
  if (i <= 0) return;
  std::swap(v[size_t(i)], v[size_t(i - 1)]);
}

void TCustomChart::SeriesDown(TChartSeries* Series) {
  auto& v = FSeriesList->FItems;
  Integer i = FSeriesList->IndexOf(Series);
  // The test for a negative index must stay: for -1 the second condition alone would be false in a
  // non-empty list, and the swap would use a wrong index.
  if (i < 0 || i + 1 >= Integer(v.size())) return;
  std::swap(v[size_t(i)], v[size_t(i + 1)]);
}

// Deletes every listed series whoever owns it, unlike the destructor, which only detaches those of
// other owners. The loop depends on the destruction of a series taking it out of FItems; otherwise
// back() would return the same dead pointer again.
void TCustomChart::FreeAllSeries() {
  while (!FSeriesList->FItems.empty()) delete FSeriesList->FItems.back();
}

// Series are handed out in list order, so an order changed with SeriesUp or SeriesDown is the
// order they are written in. A series owned by neither Root nor this chart is left out.
void TCustomChart::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TChartSeries* s : FSeriesList->FItems)
    if (s->Owner() == Root || s->Owner() == this) Proc(s);
}

// Keeps the list free of dead pointers when a series is destroyed elsewhere. No check of its
// parent is needed, since RemoveSeries ignores a series that is not listed here.
void TCustomChart::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove)
    if (auto* s = ObjectAs<TChartSeries>(AComponent)) RemoveSeries(s);
}

std::unique_ptr<TMetafile> TCustomChart::CreateMetafile(const TRect& Rect) {
  auto mf = std::make_unique<TMetafile>();
  // Worked out in 64 bits, because the difference of two far apart coordinates, such as 2000000000
  // and -2000000000, does not fit in 32. An empty or inverted rectangle gives back a metafile with
  // nothing drawn, not null.
  Int64 w = Int64(Rect.Right) - Rect.Left, h = Int64(Rect.Bottom) - Rect.Top;
  if (w <= 0 || h <= 0) return mf;
  // Sizes beyond what a recording can address are clipped.
  constexpr Int64 kMax = 1 << 22;
  // The limit is 4194304, so the casts to Integer below cannot lose anything. Each side is clipped
  // on its own, which may change the proportions.
  w = std::min(w, kMax);
  h = std::min(h, kMax);
  mf->SetWidth(Integer(w));
  mf->SetHeight(Integer(h));
  {
    // The canvas lives in a block of its own so that it is destroyed, and the recording finished,
    // before the metafile is returned.
    TMetafileCanvas mc(mf.get());
    // Only the size of the rectangle counts: (10, 20, 410, 270) is drawn at the origin, 400 by
    // 250. The leading :: is needed because the parameter Rect hides the function of that name.
    Draw(&mc, ::Rect(0, 0, Integer(w), Integer(h)));
  }
  return mf;
}

FENWIC_PUBLISHED(TChart, TCustomChart) {}

TChart::TChart(TComponent* AOwner) : TCustomChart(AOwner) {}

// ---------------------------------------------------------------------------------------
// The chart stream

void WriteChartStream(TCustomChart* Chart, TStream* Stream) {
  TWriter w(Stream);
  // The series are written along with the chart, through its GetChildren.
  w.WriteRootComponent(Chart);
}

// Reads the stream twice from the same position, first to check it and then to load it, so the
// stream must allow its position to be set. The old series are freed before anything is checked: a
// refused stream leaves an empty chart, not the former one.
void ReadChartStream(TCustomChart* Chart, TStream* Stream) {
  Chart->FreeAllSeries();
  try {
    // The stream must hold a chart whose children are series: checked before anything is
    // created, so that a stream cannot make the chart own other kinds of components.
    Int64 start = Stream->Position();
    {
      TReader peek(Stream);
      peek.ReadSignature();
      String className = peek.ReadStr();
      // Finds registered classes only, so the chart classes must have been registered by the
      // object at the end of these definitions before a stream can be read.
      TClass cls = GetClass(className);
      if (!cls || !cls->InheritsFrom(TCustomChart::StaticClass()))
        throw EReadError(Format(u"Not a chart stream (%s)", {className}));
      // The name of the component is of no interest here, but it must be read to reach the
      // properties. These follow as pairs of name and value up to an end mark, which is consumed
      // separately.
      peek.ReadStr();
      while (!peek.EndOfList()) {
        peek.ReadStr();
        peek.SkipValue();
      }
      peek.ReadListEnd();
      while (!peek.EndOfList()) {
        String seriesClass = peek.ReadStr();
        TClass sc = GetClass(seriesClass);
        // Being a series class is not enough: the second pass has to create the object, so a class
        // without a factory is refused here, before loading begins.
        if (!sc || !sc->InheritsFrom(TChartSeries::StaticClass()) || !sc->Factory)
          throw EReadError(Format(u"Not a series class (%s)", {seriesClass}));
        peek.ReadStr();
        while (!peek.EndOfList()) {
          peek.ReadStr();
          peek.SkipValue();
        }
        // Ends the properties of this series; the end mark read next closes its list of children,
        // which has to be empty. A component nested in a series therefore does not get through the
        // check.
        peek.ReadListEnd();
        peek.ReadListEnd();  // a series has no children
      }
      peek.ReadListEnd();
    }
    // Set once peek is gone, so however far that reader has moved the stream, the second one
    // starts at the signature again.
    Stream->SetPosition(start);
    TReader r(Stream);
    r.ReadRootComponent(Chart);
  } catch (const Exception& e) {
    // Back to an empty chart with the settings of a new one.
    Chart->FreeAllSeries();
    // The fresh chart gets no owner, so the unique_ptr alone deletes it. It is made from the
    // chart's own class, which gives a descendant the defaults of that descendant.
    TComponent* owner = nullptr;
    std::unique_ptr<TObject> fresh(Chart->ClassType()->Create(owner));
    Chart->Assign(fresh.get());
    // Assign does not copy bounds, and the failed read may already have changed them. The numbers
    // repeat those of the constructor, so change both together.
    Chart->SetBounds(0, 0, 400, 250);
    // An exception can leave ReadRootComponent before these flags are cleared, and the chart would
    // then go on counting as one that is still loading.
    Chart->SetStateFlag(csLoading, false);
    Chart->SetStateFlag(csReading, false);
    // A bare throw passes on the original exception object. Other kinds of Exception are turned
    // into EReadError with the same message, so callers have one type to catch for a stream that
    // cannot be read.
    if (dynamic_cast<const EReadError*>(&e)) throw;
    throw EReadError(e.Message());
  }
}

namespace {
// The constructor of the global object below does the registering during static initialization,
// before main runs. The registries it fills must therefore be usable that early.
struct TRegisterChartClasses {
  TRegisterChartClasses() {
    RegisterClasses({TCustomChart::StaticClass(), TChart::StaticClass(), TChartSeries::StaticClass(),
                     TCustomSeries::StaticClass(), TCustomBarSeries::StaticClass(),
                     TCircledSeries::StaticClass(), TChartPen::StaticClass(), TChartBrush::StaticClass(),
                     TChartTitle::StaticClass(), TChartAxisTitle::StaticClass(), TChartAxis::StaticClass(),
                     TCustomChartLegend::StaticClass(), TChartLegend::StaticClass(),
                     TView3DOptions::StaticClass(), TChartWall::StaticClass(), TTeeGradient::StaticClass(),
                     TChartValueList::StaticClass(), TSeriesPointer::StaticClass(),
                     TSeriesMarks::StaticClass(), TChartSeriesList::StaticClass()});
    // The concrete kinds of series are registered together with a text for each, unlike the base
    // classes and chart parts above, which are registered by class alone.
    RegisterChartSeries(TLineSeries::StaticClass(), u"Line");
    RegisterChartSeries(TAreaSeries::StaticClass(), u"Area");
    RegisterChartSeries(TPointSeries::StaticClass(), u"Point");
    RegisterChartSeries(TBarSeries::StaticClass(), u"Bar");
    RegisterChartSeries(THorizBarSeries::StaticClass(), u"Horiz. Bar");
    RegisterChartSeries(TPieSeries::StaticClass(), u"Pie");
    RegisterChartSeries(TGanttSeries::StaticClass(), u"Gantt");
    RegisterChartSeries(TFastLineSeries::StaticClass(), u"Fast Line");
    RegisterChartSeries(TArrowSeries::StaticClass(), u"Arrow");
    RegisterChartSeries(TBubbleSeries::StaticClass(), u"Bubble");
    RegisterChartSeries(TChartShape::StaticClass(), u"Shape");
  }
} GRegisterChartClasses;
}  // namespace
