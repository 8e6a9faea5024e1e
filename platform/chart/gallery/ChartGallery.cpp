// The series gallery and the window that shows a chart.
#include "platform/chart/gallery/ChartGallery.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace {

// The static is built on the first call, so a chooser can be installed even while other globals
// are still being initialised. An empty function means that none is installed.
TSeriesGalleryChooser& Chooser() {
  static TSeriesGalleryChooser chooser;
  return chooser;
}

// Sample points that show what a kind looks like.
void FillSample(TChartSeries* s) {
  static const double values[] = {3, 5, 2, 6, 4};
  if (auto* g = ObjectAs<TGanttSeries>(s)) {
    g->AddGantt(0, 3, 0);
    g->AddGantt(2, 5, 1);
    g->AddGantt(4, 8, 2);
    g->NextTask()->SetValue(0, 1);
    g->NextTask()->SetValue(1, 2);
  } else if (auto* a = ObjectAs<TArrowSeries>(s)) {
    a->AddArrow(0, 0, 3, 4);
    a->AddArrow(1, 4, 4, 1);
    a->AddArrow(2, 2, 5, 5);
  } else if (auto* b = ObjectAs<TBubbleSeries>(s)) {
    b->AddBubble(1, 3, 1);
    b->AddBubble(3, 6, 1.5);
    b->AddBubble(5, 2, 0.8);
  } else if (auto* sh = ObjectAs<TChartShape>(s)) {
    sh->SetStyle(cssEllipse);
    sh->SetX0(0);
    sh->SetY0(0);
    sh->SetX1(10);
    sh->SetY1(6);
  } else {
    // Any other kind takes one value per point, so a newly registered kind gets a preview without
    // a branch here. A kind whose points need more than one number needs its own branch above.
    for (double v : values) s->Add(v);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The window that shows a chart

FENWIC_IMPLEMENT_CLASS(TChartWindow, TCustomControl)

TChartWindow::TChartWindow(TComponent* AOwner) : TCustomControl(AOwner), FChart(std::make_unique<TChart>(nullptr)) {}

TChartWindow::~TChartWindow() = default;

// The chart is drawn afresh into the current client rectangle at each paint, so a resized window
// needs no extra step. Without a canvas nothing is drawn.
void TChartWindow::Paint() {
  if (TCanvas* c = Canvas()) FChart->Draw(c, ClientRect());
}

// ---------------------------------------------------------------------------------------
// The gallery

TSeriesGalleryChooser SetSeriesGalleryChooser(TSeriesGalleryChooser NewChooser) {
  // A moved-from std::function holds an unspecified value, so the assignment that follows must
  // come before anything tests Chooser() again.
  TSeriesGalleryChooser old = std::move(Chooser());
  Chooser() = std::move(NewChooser);
  return old;
}

bool ShowSeriesGallery(TComponent* Owner, TChartSeriesClass& SeriesClass, TClass& FunctionClass) {
  if (Chooser()) {
    // The chooser writes to locals, so whatever it set before cancelling never reaches the caller.
    // An answer of true without a series class counts as a cancel too.
    TChartSeriesClass s = nullptr;
    TClass f = nullptr;
    if (!Chooser()(s, f) || !s) return false;
    SeriesClass = s;
    FunctionClass = f;
    return true;
  }
  TSeriesGalleryForm form(Owner);
  // With no registered kinds nothing can be selected, and the result is false whichever way the
  // dialog closes.
  if (form.ShowModal() != mrOk || !form.SelectedClass()) return false;
  SeriesClass = form.SelectedClass();
  FunctionClass = nullptr;
  return true;
}

// ---------------------------------------------------------------------------------------
// The gallery window

FENWIC_IMPLEMENT_CLASS(TSeriesGalleryForm, TForm)

namespace {
constexpr Integer kColumns = 4, kTileW = 120, kTileH = 90, kLabelH = 18, kGap = 8;
const TColor kSelectedColor = 0xF5DDB8;
}  // namespace

TSeriesGalleryForm::TSeriesGalleryForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption(u"Series Gallery");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  const auto& classes = RegisteredSeriesClasses();
  // Rounds up to whole rows: 9 kinds give (9 + 3) / 4 = 3 rows, and no kinds give 0.
  Integer rows = (Integer(classes.size()) + kColumns - 1) / kColumns;
  for (size_t k = 0; k < classes.size(); ++k) {
    Integer col = Integer(k) % kColumns, row = Integer(k) / kColumns;
    // Tile k = 5 is in column 1, row 1: x = 8 + 128 = 136 and y = 8 + 116 = 124.
    Integer x = kGap + col * (kTileW + kGap), y = kGap + row * (kTileH + kLabelH + kGap);
    auto* window = new TChartWindow(this);
    window->SetParent(this);
    window->SetBounds(x, y, kTileW, kTileH);
    TChart* chart = window->Chart();
    chart->Title()->Text()->Clear();
    chart->Legend()->SetVisible(false);
    chart->SetAxisVisible(false);
    chart->SetView3D(false);
    chart->SetBevelOuter(bvLowered);
    chart->SetMarginLeft(6);
    chart->SetMarginRight(6);
    chart->SetMarginTop(8);
    chart->SetMarginBottom(8);
    // Create returns a plain TObject, so the cast relies on the registry holding nothing but
    // series classes.
    auto* s = static_cast<TChartSeries*>(classes[k]->Create(chart));
    chart->AddSeries(s);
    FillSample(s);
    if (ObjectAs<TPieSeries>(s)) chart->SetView3D(false);
    // The handlers capture a copy of the position, as k has moved on by the time a click arrives.
    const Integer index = Integer(k);
    window->OnClick = [this, index](TObject*) { SetSelectedIndex(index); };
    window->OnDblClick = [this, index](TObject*) {
      SetSelectedIndex(index);
      SetModalResult(mrOk);
    };
    FPreviews.push_back(window);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    label->SetBounds(x, y + kTileH + 2, kTileW, kLabelH - 2);
    label->SetCaption(GetSeriesDescription(classes[k]));
    FLabels.push_back(label);
  }
  // Four columns give 8 + 4 * 128 = 520. OK then starts at 354 and Cancel at 437, which ends at
  // 512 and leaves one gap to the edge.
  Integer width = kGap + kColumns * (kTileW + kGap);
  Integer buttonsY = kGap + rows * (kTileH + kLabelH + kGap);
  FOk = new TButton(this);
  FOk->SetParent(this);
  FOk->SetCaption(u"OK");
  FOk->SetDefault(true);
  FOk->SetModalResult(mrOk);
  FOk->SetBounds(width - 2 * (75 + kGap), buttonsY, 75, 25);
  FCancel = new TButton(this);
  FCancel->SetParent(this);
  FCancel->SetCaption(u"Cancel");
  FCancel->SetCancel(true);
  FCancel->SetModalResult(mrCancel);
  FCancel->SetBounds(width - (75 + kGap), buttonsY, 75, 25);
  SetClientWidth(width);
  SetClientHeight(buttonsY + 25 + kGap);
  // Must stay after the buttons are made, because it enables or disables FOk. With no previews, 0
  // is out of range and becomes -1.
  SetSelectedIndex(0);
}

TChartWindow* TSeriesGalleryForm::Preview(Integer Index) const {
  if (Index < 0 || Index >= PreviewCount()) throw EListError(Format(SListIndexError, {Index}));
  return FPreviews[size_t(Index)];
}

TLabel* TSeriesGalleryForm::PreviewLabel(Integer Index) const {
  if (Index < 0 || Index >= PreviewCount()) throw EListError(Format(SListIndexError, {Index}));
  return FLabels[size_t(Index)];
}

// Any value out of range means no selection, which also disables OK. All previews are recoloured
// and invalidated, so the old highlight goes as the new one appears.
void TSeriesGalleryForm::SetSelectedIndex(Integer Value) {
  if (Value < -1 || Value >= PreviewCount()) Value = -1;
  FSelected = Value;
  for (Integer k = 0; k < PreviewCount(); ++k) {
    FPreviews[size_t(k)]->Chart()->SetColor(k == FSelected ? kSelectedColor : clWhite);
    FPreviews[size_t(k)]->Invalidate();
  }
  FOk->SetEnabled(FSelected >= 0);
}

TChartSeriesClass TSeriesGalleryForm::SelectedClass() const {
  if (FSelected < 0) return nullptr;
  // Preview positions are registry positions, so the registry must keep its order while the form
  // is open.
  return RegisteredSeriesClasses()[size_t(FSelected)];
}
