#pragma once
// The page options dialog of the designer: paper, orientation, margins and trays of the
// designer's current page on the first tab, columns, flags and duplex on the second, in the
// designer's units. The paper list and the trays are the current printer's. OK first checks
// every number (a text that is no number, or a paper side at or below zero, is named in an
// error box, takes the focus and keeps the dialog open, and nothing is written), then writes
// the page and the page of every subreport on it. A length the user left as it was shown is
// written back exactly as the page held it, not as the rounded text in the user's unit.
#include <map>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxClass.h"

class TfrxPageEditorForm : public TForm {
  FENWIC_CLASS(TfrxPageEditorForm, TForm)
 public:
  explicit TfrxPageEditorForm(TComponent* AOwner);

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;  // paper
  TTabSheet* TabSheet2 = nullptr;  // other options
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;
  // Paper tab.
  TGroupBox* SizeL = nullptr;
  TComboBox* SizeCB = nullptr;
  TLabel* WidthL = nullptr;
  TLabel* HeightL = nullptr;
  TEdit* WidthE = nullptr;
  TEdit* HeightE = nullptr;
  TGroupBox* OrientationL = nullptr;
  TImage* PortraitImg = nullptr;
  TImage* LandscapeImg = nullptr;
  TRadioButton* PortraitRB = nullptr;
  TRadioButton* LandscapeRB = nullptr;
  TGroupBox* MarginsL = nullptr;
  TLabel* LeftL = nullptr;
  TLabel* TopL = nullptr;
  TLabel* RightL = nullptr;
  TLabel* BottomL = nullptr;
  TEdit* MarginLeftE = nullptr;
  TEdit* MarginTopE = nullptr;
  TEdit* MarginRightE = nullptr;
  TEdit* MarginBottomE = nullptr;
  TGroupBox* TraysL = nullptr;
  TLabel* Tray1L = nullptr;
  TLabel* Tray2L = nullptr;
  TComboBox* Tray1CB = nullptr;
  TComboBox* Tray2CB = nullptr;
  // Other options tab.
  TGroupBox* ColumnsL = nullptr;
  TLabel* ColumnsNumberL = nullptr;
  TEdit* ColumnsNumberE = nullptr;
  TUpDown* UpDown1 = nullptr;
  TLabel* ColumnWidthL = nullptr;
  TEdit* ColumnWidthE = nullptr;
  TLabel* ColumnPositionsL = nullptr;
  TMemo* ColumnPositionsM = nullptr;
  TGroupBox* OtherL = nullptr;
  TCheckBox* PrintOnPrevCB = nullptr;
  TCheckBox* MirrorMarginsCB = nullptr;
  TCheckBox* LargeHeightCB = nullptr;
  TCheckBox* EndlessWidthCB = nullptr;
  TCheckBox* EndlessHeightCB = nullptr;
  TLabel* DuplexL = nullptr;
  TComboBox* DuplexCB = nullptr;
  // The seven unit labels (paper width and height, four margins, column width).
  TLabel* UnitL[7] = {};

  // The page the dialog edits: the designer's current page when it is a report page.
  TfrxReportPage* Page() const { return FPage; }
  TfrxDesignerUnits Units() const { return FUnits; }

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void PortraitRBClick(TObject* Sender);
  void SizeCBClick(TObject* Sender);
  void WidthEChange(TObject* Sender);
  void UpDown1Click(TObject* Sender);
  // Checks every number; false after the error box (the field focused) when one is bad.
  bool CheckNumbers();

 private:
  Extended ToUnits(Extended Mm, bool X) const;
  Extended ToMm(const String& Text, bool X) const;
  // Shows a length of the page in the edit, rounded in the user's unit, and remembers the
  // exact millimetres behind the text.
  void ShowMm(TCustomEdit* Edit, Extended Mm, bool X);
  // The length in the edit: the remembered millimetres while the text is still the one shown,
  // else the typed text converted (so an untouched value is written back exactly as it was).
  Extended ReadMm(TCustomEdit* Edit, bool X) const;
  // Writes the dialog's values into one page.
  void WritePage(TfrxReportPage* APage);
  TfrxReportPage* FPage = nullptr;
  TfrxDesignerUnits FUnits = duCM;
  bool FUpdating = false;
  struct TShownLength {
    String Text;
    Extended Mm = 0;
  };
  std::map<const TCustomEdit*, TShownLength> FShown;
  // The column positions as the memo showed them, and in millimetres as the page held them
  // (or as the column count computed them).
  String FShownPositions;
  std::vector<String> FPagePositions;
};
