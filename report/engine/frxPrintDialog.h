#pragma once
// The print dialog: the printer, the pages, the copies, the print mode with its sheet and the
// other options (odd/even pages, duplex, order). The printing of the prepared document
// creates it when PrintOptions.ShowDialog is set, hands it the report and the duplex mode,
// shows it modally and prints only when it returns OK. OK writes the choices into the
// report's PrintOptions and ADuplexMode; Cancel puts the printer that was current back.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxPrintDialog : public TForm {
  FENWIC_CLASS(TfrxPrintDialog, TForm)
 public:
  // Builds the controls, fills the lists and the printer list (its current printer
  // selected), remembers the current printer's index and draws the copies picture.
  explicit TfrxPrintDialog(TComponent* AOwner);
  ~TfrxPrintDialog() override;

  // Shows the choices of AReport->PrintOptions() and ADuplexMode, then runs the modal loop.
  TModalResult ShowModal() override;

  TButton* OkB;
  TButton* CancelB;
  TSaveDialog* FileDlg;
  TGroupBox* Label12;
  TLabel* WhereL;
  TLabel* WhereL1;
  TComboBox* PrintersCB;
  TButton* PropButton;
  TCheckBox* FileCB;
  TGroupBox* Label1;
  TLabel* DescrL;
  TRadioButton* AllRB;
  TRadioButton* CurPageRB;
  TRadioButton* PageNumbersRB;
  TEdit* PageNumbersE;
  TGroupBox* Label2;
  TLabel* CopiesL;
  TImage* CollateImg;
  TImage* NonCollateImg;
  TPaintBox* CopiesPB;
  TEdit* CopiesE;
  TCheckBox* CollateCB;
  TUpDown* UpDown1;
  TGroupBox* ScaleGB;
  TComboBox* PagPageSizeCB;
  TLabel* NameL;
  TLabel* PagSizeL;
  TComboBox* PrintModeCB;
  TImageList* PrintModeIL;
  TGroupBox* OtherGB;
  TLabel* PrintL;
  TLabel* DuplexL;
  TComboBox* PrintPagesCB;
  TComboBox* DuplexCB;
  TLabel* OrderL;
  TComboBox* OrderCB;

  // Not owned: whose PrintOptions are shown and written.
  TfrxReport* AReport = nullptr;
  // In and out: the duplex mode (the caller copies it into PrintOptions.Duplex on OK).
  TfrxDuplexMode ADuplexMode = dmNone;

  // The handlers, public so that the controls' events and tests reach them.
  void PrintersCBClick(TObject* Sender);
  void PrintModeCBClick(TObject* Sender);
  void PropButtonClick(TObject* Sender);
  void PageNumbersEEnter(TObject* Sender);
  void PageNumbersRBClick(TObject* Sender);
  void CollateCBClick(TObject* Sender);
  void CopiesPBPaint(TObject* Sender);
  void FormHide(TObject* Sender);
  void PrintersCBDrawItem(TWinControl* Control, Integer Index, const TRect& ARect, TOwnerDrawState State);
  void PrintModeCBDrawItem(TWinControl* Control, Integer Index, const TRect& ARect, TOwnerDrawState State);
  // F1: this dialog's help topic.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

 private:
  // The sheet list's entry of a paper number; -1 when the printer has no such paper.
  Integer SheetIndexOf(Integer Paper) const;
  // The paper number of the sheet list's entry (256 for "Default").
  Integer SheetPaper() const;
  // The duplex list: "Default", the two-sided modes the printer has, "Simplex"; each entry's
  // object is its duplex mode. Mode is selected, or "Default" when it is not offered.
  void FillDuplexList(TfrxDuplexMode Mode);
  void SelectDuplex(TfrxDuplexMode Mode);
  TfrxDuplexMode ChosenDuplex() const;
  void Mirror();
  // OK asked for with a copies box that is no number: the conversion message, the box
  // focused, the dialog kept open.
  bool CheckCopies();

  Integer OldIndex = -1;
};
