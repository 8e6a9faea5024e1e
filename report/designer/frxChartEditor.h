#pragma once
// The chart object's design-time editing: the component editor TfrxChartEditor (double click
// opens the editor dialog on a working copy; the context items "3D View" and "Show Axis"),
// the dialog TfrxChartEditorForm (the series tree, the gallery, deleting, moving and renaming
// series, the designer's property inspector embedded for the chart or the selected series,
// and the panel of the selected series' data binding), and the small interface through which
// the dialog borrows the designer's property inspector.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxChart.h"

// The designer's property inspector as the chart editor uses it. The designer implements it
// and registers a factory (frxSetObjectInspectorFactory); while none is registered the editor
// shows no inspector.
class TfrxCustomObjectInspector : public TComponent {
  FENWIC_CLASS(TfrxCustomObjectInspector, TComponent)
 public:
  // AOwner must be the designer: any other owner raises EInvalidOperation "The Owner of the
  // object inspector should be TfrxCustomDesigner".
  explicit TfrxCustomObjectInspector(TComponent* AOwner);
  // The x position of the divider between property names and values.
  virtual Integer SplitterPos() const = 0;
  virtual void SetSplitterPos(Integer Value) = 0;
  // The scrolling box holding the property grid; it may be moved into another window.
  virtual TWinControl* Box() const = 0;
  // Shows the properties of exactly these objects (inspected and selected alike).
  virtual void Inspect(const std::vector<TObject*>& Objects) = 0;
  // Commits the value being edited in the grid.
  virtual void FormDeactivate(TObject* Sender) = 0;
  // Scroll the grid by one row.
  virtual void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) = 0;
  virtual void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) = 0;
};

using TfrxObjectInspectorFactory = std::function<TfrxCustomObjectInspector*(TfrxCustomDesigner* Owner)>;
// Installs the factory (an empty one removes it); returns the previous one.
TfrxObjectInspectorFactory frxSetObjectInspectorFactory(TfrxObjectInspectorFactory Factory);
// A new inspector owned by Owner, or nullptr when no factory is installed.
TfrxCustomObjectInspector* frxCreateObjectInspector(TfrxCustomDesigner* Owner);

class TfrxChartEditor : public TfrxViewEditor {
  FENWIC_CLASS(TfrxChartEditor, TfrxViewEditor)
 public:
  TfrxChartEditor() = default;
  bool HasEditor() override { return true; }
  // The dialog on a copy of the view; OK copies it back. Whether OK was chosen.
  bool Edit() override;
  // "3D View" (tag 1) and "Show Axis" (tag 2), then the view editor's items.
  void GetMenuItems() override;
  // The view editor's items; tags 1 and 2 switch the 3D view / the axes of every selected
  // chart view that may be modified. True when the view editor changed something or such a
  // chart view was selected.
  bool Execute(Integer Tag, bool Checked) override;
};

class TfrxChartEditorForm : public TForm {
  FENWIC_CLASS(TfrxChartEditorForm, TForm)
 public:
  // AOwner: the designer (its report, its page's objects and its inspector).
  explicit TfrxChartEditorForm(TComponent* AOwner);
  ~TfrxChartEditorForm() override;

  // The working copy (a child of the designer's report while the dialog lives).
  TfrxChartView* Chart() const { return FChart; }
  TfrxSeriesItem* CurSeries() const { return FCurSeries; }
  TfrxCustomObjectInspector* Inspector() const { return FInspector; }
  bool Modified() const { return FModified; }

  // The form's events.
  void FormCreate();
  void FormShow();
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // The controls' events.
  void ChartTreeClick();
  void AddBClick();
  void DeleteBClick();
  void UPBClick();
  void DownBClick();
  void OkBClick();
  void DatasetsCBClick();
  void DatabandsCBClick();
  void GroupsCBClick();
  void SourceRBClick();
  // Selects the binding of item (nil: the chart itself), storing pending changes first.
  void SelectSeries(TfrxSeriesItem* Item);
  void ShowSeriesSettings();
  // Stores the panel into the current item. A TopN text that is not a decimal integer raises
  // EConvertError before anything is stored.
  void ApplySeriesSettings();

  TTreeView* ChartTree;
  TImageList* ChartImages;
  TPanel* TreePanel;
  TSpeedButton* AddB;
  TSpeedButton* DeleteB;
  TSpeedButton* EditB;
  TSpeedButton* UPB;
  TSpeedButton* DownB;
  TPanel* InspSite;
  TLabel* HintL;
  TPanel* SourcePanel;
  TGroupBox* DataSourceGB;
  TRadioButton* DBSourceRB;
  TRadioButton* BandSourceRB;
  TRadioButton* FixedDataRB;
  // One point per group of a group header: its condition's value and the total of Values 2.
  TRadioButton* GroupSourceRB;
  TComboBox* DatasetsCB;
  TComboBox* DatabandsCB;
  // The group headers of the page by name.
  TComboBox* GroupsCB;
  TGroupBox* ValuesGB;
  // Values1L ... Values6L and Values1CB ... Values6CB.
  TLabel* ValuesL[6];
  TComboBox* ValuesCB[6];
  TGroupBox* OptionsGB;
  TLabel* SortLbl;
  TComboBox* SortCB;
  TLabel* ShowTopLbl;
  TEdit* TopNE;
  TUpDown* UpDown1;
  TLabel* CaptionLbl;
  TEdit* TopNCaptionE;
  TLabel* XLbl;
  TComboBox* XTypeCB;
  TButton* OkB;
  TButton* CancelB;

 private:
  TCustomChart* ChartControl() const { return FChart->Chart(); }
  TfrxCustomDesigner* Designer() const;
  TTreeNode* RootNode() const;
  // "description - name" of a series (its class name when the component has no description).
  static String NodeText(TChartSeries* Series);
  TTreeNode* AddSeriesNode(TChartSeries* Series, TTreeNode* Before);
  void SelectNode(TTreeNode* Node);
  void FillFieldLists(TfrxDataSet* DataSet);
  // The group header named by GroupsCB (nil when none is chosen), and the dataset of the data
  // band it heads: the first data band below it on the page.
  TfrxGroupHeader* ChosenGroup() const;
  TfrxDataSet* GroupDataSet(TfrxGroupHeader* Group) const;
  void MarkModified();
  void TreeEditing(TTreeNode* Node, bool& AllowEdit);
  void TreeEdited(TTreeNode* Node, String& S);
  void Build();

  TfrxChartView* FChart = nullptr;
  TfrxSeriesItem* FCurSeries = nullptr;
  TfrxCustomObjectInspector* FInspector = nullptr;
  bool FModified = false;
  TfrxReport* FReport = nullptr;
  bool FUpdating = false;
  Integer FValuesGBHeight = 0;
  // Set while the tree is changed by the dialog itself, whose code then runs ChartTreeClick.
  bool FTreeUpdating = false;
};

// The chart editor's start-up and shut-down (the component editor and hidden properties), run
// by the designer's.
void frxChartEditorStartup();
void frxChartEditorShutdown();
