#pragma once
// The series gallery: a modal dialog that shows the registered series kinds with small
// previews and returns the chosen class, the chooser that answers instead of it, and
// TChartWindow, a window that shows a chart.
#include <functional>
#include <memory>
#include <vector>

#include "platform/chart/ChartKinds.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;

// A window that shows a chart of its own: it paints the chart into its client area. Changes
// to the chart show at the next paint (Invalidate asks for one).
class TChartWindow : public TCustomControl {
  FENWIC_CLASS(TChartWindow, TCustomControl)
 public:
  explicit TChartWindow(TComponent* AOwner);
  ~TChartWindow() override;
  TChart* Chart() const { return FChart.get(); }
  void Paint() override;

 private:
  std::unique_ptr<TChart> FChart;
};

// Answers the gallery instead of the dialog: return true and set SeriesClass to choose,
// false to cancel. Tests and programs without a display install one.
using TSeriesGalleryChooser = std::function<bool(TChartSeriesClass& SeriesClass, TClass& FunctionClass)>;
// Installs a chooser (an empty one restores the dialog); returns the previous one.
TSeriesGalleryChooser SetSeriesGalleryChooser(TSeriesGalleryChooser Chooser);

// Shows the gallery modally, centred on the screen. On OK (or a double click on a kind)
// returns true with SeriesClass set and FunctionClass nullptr (there are no function classes);
// on Cancel returns false and leaves both unchanged.
bool ShowSeriesGallery(TComponent* Owner, TChartSeriesClass& SeriesClass, TClass& FunctionClass);

// The gallery window (ShowSeriesGallery builds one when no chooser is installed): one small
// preview chart per registered kind with its description below; a click selects a kind, a
// double click or OK confirms it, Cancel or Esc closes without a choice.
class TSeriesGalleryForm : public TForm {
  FENWIC_CLASS(TSeriesGalleryForm, TForm)
 public:
  explicit TSeriesGalleryForm(TComponent* AOwner);
  Integer PreviewCount() const { return Integer(FPreviews.size()); }
  // The window of a kind's preview chart. Raises EListError outside 0..PreviewCount-1.
  TChartWindow* Preview(Integer Index) const;
  TLabel* PreviewLabel(Integer Index) const;
  // The selected kind (-1: none) and its class (nullptr: none).
  Integer SelectedIndex() const { return FSelected; }
  void SetSelectedIndex(Integer Value);
  TChartSeriesClass SelectedClass() const;
  TButton* OkButton() const { return FOk; }
  TButton* CancelButton() const { return FCancel; }

 private:
  std::vector<TChartWindow*> FPreviews;
  std::vector<TLabel*> FLabels;
  TButton* FOk = nullptr;
  TButton* FCancel = nullptr;
  Integer FSelected = -1;
};
