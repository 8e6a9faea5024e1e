#pragma once
// The report wizards of the designer's gallery: the standard and the dot-matrix report
// wizards, which build a list report (title, column headers, groups, a data band and a page
// footer) from a dataset, its fields, grouping fields, a layout and a style set, and the two
// wizards that make an empty standard or dot-matrix report.
//
// The wizard dialog leaves the designer's report as it is until Finish: Cancel, Esc and
// closing it any other way change nothing. Finish empties the report, gives it a data page
// and a report page with the designer's defaults and then builds the list on that page.
// Grouping fields whose values are not in order in the dataset's rows (one value apart in
// several runs, so that the report would print several groups for it) are named before the
// report is made, and the user may go back.
#include <memory>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"

class TfrxDesignerForm;

class TfrxStdWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TfrxStdWizard, TfrxCustomWizard)
 public:
  explicit TfrxStdWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override;
  // The wizard dialog in standard mode; True when it closed with Finish.
  bool Execute() override;
};

class TfrxDotMatrixWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TfrxDotMatrixWizard, TfrxCustomWizard)
 public:
  explicit TfrxDotMatrixWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override;
  // The wizard dialog in dot-matrix mode; True when it closed with Finish.
  bool Execute() override;
};

class TfrxStdEmptyWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TfrxStdEmptyWizard, TfrxCustomWizard)
 public:
  explicit TfrxStdEmptyWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override;
  // The report emptied: a data page "Data" and a report page "Page1" with its defaults.
  bool Execute() override;
};

class TfrxDMPEmptyWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TfrxDMPEmptyWizard, TfrxCustomWizard)
 public:
  explicit TfrxDMPEmptyWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override;
  // As the standard empty report, with a dot-matrix page and DotMatrixReport set.
  bool Execute() override;
};

// Column widths of the tabular layout. HW and DW are the measured widths of each field's
// caption and of its data; the answer holds one width per field: the wider of the two, and,
// when Fit is set and they do not fit into PageWidth, either the captions scaled down to the
// page (when the captions alone are too wide) or the excess of the columns whose data is
// wider than their caption taken away in proportion to that excess.
std::vector<Extended> frxWizardColumnWidths(const std::vector<Extended>& HW, const std::vector<Extended>& DW,
                                            Extended PageWidth, bool Fit);

// The longest measuring text of a field's data: a display width above it is measured as this
// many characters (wider than any page).
constexpr Integer frxWizardMaxMeasureChars = 255;

// The first of Groups (outermost first) by which the rows of DataSet are not ordered: a
// value of it (within one value of the groups before it) that comes back after other values
// have come between, so that the report would print it as several groups. -1 when the rows
// are ordered by all of them, or when the rows cannot be read or counted. Reads every row
// once.
Integer frxWizardUnorderedGroup(TfrxDataSet* DataSet, const std::vector<String>& Groups);

class TfrxStdWizardForm : public TForm {
  FENWIC_CLASS(TfrxStdWizardForm, TForm)
 public:
  // Loads the preview samples and the style sheet ("wizstyle.xml" beside the executable
  // when it can be read and holds a style set, else the built-in sheet).
  explicit TfrxStdWizardForm(TComponent* AOwner);
  ~TfrxStdWizardForm() override;

  TPageControl* Pages = nullptr;
  TTabSheet* DataTab = nullptr;
  TLabel* Step1L = nullptr;
  TComboBox* DatasetsCB = nullptr;
  TButton* NewTableB = nullptr;
  TButton* NewQueryB = nullptr;
  TTabSheet* FieldsTab = nullptr;
  TLabel* Step2L = nullptr;
  TLabel* AvailableFieldsL1 = nullptr;
  TLabel* SelectedFieldsL = nullptr;
  TListBox* FieldsLB = nullptr;
  TListBox* SelectedFieldsLB = nullptr;
  TButton* AddFieldB = nullptr;
  TButton* AddAllFieldsB = nullptr;
  TButton* RemoveFieldB = nullptr;
  TButton* RemoveAllFieldsB = nullptr;
  TBitBtn* FieldUpB = nullptr;
  TBitBtn* FieldDownB = nullptr;
  TTabSheet* GroupsTab = nullptr;
  TLabel* Step3L = nullptr;
  TLabel* AvailableFieldsL = nullptr;
  TLabel* GroupsL = nullptr;
  TListBox* AvailableFieldsLB = nullptr;
  TListBox* GroupsLB = nullptr;
  TButton* AddGroupB = nullptr;
  TButton* RemoveGroupB = nullptr;
  TBitBtn* GroupUpB = nullptr;
  TBitBtn* GroupDownB = nullptr;
  TTabSheet* LayoutTab = nullptr;
  TLabel* Step4L = nullptr;
  TGroupBox* OrientationL = nullptr;
  TRadioButton* PortraitRB = nullptr;
  TRadioButton* LandscapeRB = nullptr;
  TImage* PortraitImg = nullptr;
  TImage* LandscapeImg = nullptr;
  TGroupBox* LayoutL = nullptr;
  TRadioButton* TabularRB = nullptr;
  TRadioButton* ColumnarRB = nullptr;
  TCheckBox* FitWidthCB = nullptr;
  TScrollBox* ScrollBox2 = nullptr;
  TPaintBox* LayoutPB = nullptr;
  TTabSheet* StyleTab = nullptr;
  TLabel* Step5L = nullptr;
  TListBox* StyleLB = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TPaintBox* StylePB = nullptr;
  TButton* BackB = nullptr;
  TButton* NextB = nullptr;
  TButton* FinishB = nullptr;
  // Closes the dialog without a report (also Esc).
  TButton* CancelB = nullptr;

  // The designer window and its report (set by the wizard before the dialog is shown).
  void SetDesigner(TfrxCustomDesigner* Designer);
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  TfrxReport* Report() const { return FReport; }
  bool DotMatrix() const { return FDotMatrix; }
  void SetDotMatrix(bool Value) { FDotMatrix = Value; }
  TfrxStyleSheet* StyleSheet() const { return FStyleSheet.get(); }
  TfrxReport* LayoutReport() const { return FLayoutReport.get(); }
  TfrxReport* StyleReport() const { return FStyleReport.get(); }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void DatasetsCBClick(TObject* Sender);
  void NewTableBClick(TObject* Sender);
  void NewQueryBClick(TObject* Sender);
  void AddFieldBClick(TObject* Sender);
  void AddAllFieldsBClick(TObject* Sender);
  void RemoveFieldBClick(TObject* Sender);
  void RemoveAllFieldsBClick(TObject* Sender);
  void AddGroupBClick(TObject* Sender);
  void RemoveGroupBClick(TObject* Sender);
  void FieldUpBClick(TObject* Sender);
  void FieldDownBClick(TObject* Sender);
  void GroupUpBClick(TObject* Sender);
  void GroupDownBClick(TObject* Sender);
  void NextBClick(TObject* Sender);
  void BackBClick(TObject* Sender);
  void PagesChange(TObject* Sender);
  void GroupsTabShow(TObject* Sender);
  void StylePBPaint(TObject* Sender);
  void LayoutPBPaint(TObject* Sender);
  void PortraitRBClick(TObject* Sender);
  void TabularRBClick(TObject* Sender);
  void StyleLBClick(TObject* Sender);
  void FinishBClick(TObject* Sender);

 private:
  void FillDatasetList();
  void FillFieldLists();
  void SyncGroupFields();
  void RunDataWizard(const String& ClassName);
  void PaintPreview(TPaintBox* PaintBox, TfrxReport* Report);
  // Moves the selected items of From to the end of To (the "Add >" and "< Remove" buttons).
  void MoveSelected(TListBox* From, TListBox* To);
  // The report emptied to a data page and one report page with the designer's defaults.
  void MakeEmptyReport();
  // The bands and text objects of the list (Finish's work after the empty report).
  void BuildReport();
  // Whether Finish may make the report: when the dataset's rows are not ordered by a grouping
  // field the user is told so and chooses between making it anyway and going back.
  bool GroupOrderAccepted();
  // The style set chosen on the Style page (nil when none or in dot-matrix mode).
  TfrxStyles* ChosenStyles() const;
  void LoadStyleSheet();

  TfrxCustomDesigner* FDesigner = nullptr;
  bool FDotMatrix = false;
  std::unique_ptr<TfrxReport> FLayoutReport;
  TfrxReport* FReport = nullptr;
  std::unique_ptr<TfrxReport> FStyleReport;
  std::unique_ptr<TfrxStyleSheet> FStyleSheet;
};

// Enters the four wizards in the wizard registry (standard, empty standard, dot-matrix, empty
// dot-matrix) and the dialog by class name; the shut-down removes them.
void frxRegisterStdWizards();
void frxUnregisterStdWizards();
