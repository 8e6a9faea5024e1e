#pragma once
// The expression editor of the designer: one expression on an edit line at the bottom and,
// above it, the data tree (data fields, variables, functions, classes) whose items a double
// click or a drop inserts at the caret. The designer window's InsertExpression creates it by
// class name, puts the expression into ExprMemo, shows it and reads ExprMemo back on OK. The
// tab and scroll position of the data tree carry over from one editor to the next.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxDataTreeForm;

class TfrxExprEditorForm : public TForm {
  FENWIC_CLASS(TfrxExprEditorForm, TForm)
 public:
  explicit TfrxExprEditorForm(TComponent* AOwner);
  ~TfrxExprEditorForm() override;

  TPanel* Panel1 = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;
  TMemo* ExprMemo = nullptr;
  TPanel* Panel2 = nullptr;
  TLabel* ExprL = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPanel* Panel = nullptr;

  TfrxDataTreeForm* DataTree() const { return FDataTree; }
  TfrxReport* Report() const { return FReport; }

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ExprMemoDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void ExprMemoDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);

  // The data tree position the next editor opens at (tab, top item), and a fresh start.
  static TPoint LastPosition();
  static void ResetLastPosition();

 private:
  // Replaces the memo's selection with the data tree's text for its selected item.
  void InsertField(TObject* Sender);
  TfrxDataTreeForm* FDataTree = nullptr;
  TfrxReport* FReport = nullptr;
};
