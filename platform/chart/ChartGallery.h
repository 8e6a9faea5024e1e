#pragma once
// The series gallery and the creation of series: a modal dialog that shows the eleven series
// kinds with small previews and returns the chosen class; the descriptions registered per
// series class; CreateNewSeries, which makes an owned, uniquely named series in a chart.
#include <functional>
#include <vector>

#include "platform/chart/Chart.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;

// The registered series classes in registration order (the eleven kinds).
const std::vector<TChartSeriesClass>& RegisteredSeriesClasses();
// The description of a series class ("Line", "Horiz. Bar" ...); "" for an unregistered class.
String GetSeriesDescription(TChartSeriesClass SeriesClass);
// Registers (or renames) a series class with its description; it is also put into the class
// registry so that chart streams can create it.
void RegisterChartSeries(TChartSeriesClass SeriesClass, const String& Description);

// Creates a series of SeriesClass owned by Chart, named "Series" and the lowest number no
// component of the chart uses, and attaches it to the chart. FunctionClass is accepted for
// callers that pass the gallery's answer through; this component has no function classes,
// so it must be nullptr (EInvalidOperation otherwise). Raises EInvalidOperation for a class
// that is not a creatable series class.
TChartSeries* CreateNewSeries(TCustomChart* Chart, TChartSeriesClass SeriesClass,
                              TClass FunctionClass = nullptr);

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
  // Raises EListError outside 0..PreviewCount-1.
  TChart* Preview(Integer Index) const;
  TLabel* PreviewLabel(Integer Index) const;
  // The selected kind (-1: none) and its class (nullptr: none).
  Integer SelectedIndex() const { return FSelected; }
  void SetSelectedIndex(Integer Value);
  TChartSeriesClass SelectedClass() const;
  TButton* OkButton() const { return FOk; }
  TButton* CancelButton() const { return FCancel; }

 private:
  std::vector<TChart*> FPreviews;
  std::vector<TLabel*> FLabels;
  TButton* FOk = nullptr;
  TButton* FCancel = nullptr;
  Integer FSelected = -1;
};
