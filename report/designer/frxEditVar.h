#pragma once
// The variables editor of the designer: the report's variable list as a tree of categories
// and variables, the selected variable's expression in a memo beside an embedded data tree,
// renames in place, the whole list as text lines in the string list dialog, and loading and
// saving dictionary files (".fd3"). It works on a copy of the list and writes it back to the
// report only on OK.
//
// Each tree node knows what it stands for (the root, a category or a variable), so a list
// without categories, whose variables hang directly under the root, is edited as such: delete
// and rename act on the variable, and a new variable is appended to that block.
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"

class TfrxDataTreeForm;

class TfrxVarEditorForm : public TForm {
  FENWIC_CLASS(TfrxVarEditorForm, TForm)
 public:
  // The owner must be a designer: its report's variables are copied into Variables.
  explicit TfrxVarEditorForm(TComponent* AOwner);
  ~TfrxVarEditorForm() override;

  TToolBar* ToolBar = nullptr;
  TToolButton* NewCategoryB = nullptr;
  TToolButton* NewVarB = nullptr;
  TToolButton* EditB = nullptr;
  TToolButton* DeleteB = nullptr;
  TToolButton* EditListB = nullptr;
  TToolButton* LoadB = nullptr;
  TToolButton* SaveB = nullptr;
  TToolButton* CancelB = nullptr;
  TToolButton* OkB = nullptr;
  TTreeView* VarTree = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPanel* ExprPanel = nullptr;
  TMemo* ExprMemo = nullptr;
  TSplitter* Splitter2 = nullptr;
  TPanel* Panel = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;

  // The working copy and the embedded data tree.
  TfrxVariables* Variables() const { return FVariables.get(); }
  TfrxDataTreeForm* DataTree() const { return FDataTree; }

  // What a tree node stands for.
  enum TNodeKind { nkRoot, nkCategory, nkVariable };
  static TNodeKind KindOf(const TTreeNode* Node);

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void OkBClick(TObject* Sender);
  void CancelBClick(TObject* Sender);
  void NewCategoryBClick(TObject* Sender);
  void NewVarBClick(TObject* Sender);
  void EditBClick(TObject* Sender);
  void DeleteBClick(TObject* Sender);
  void EditListBClick(TObject* Sender);
  void LoadBClick(TObject* Sender);
  void SaveBClick(TObject* Sender);
  void VarTreeChange(TObject* Sender, TTreeNode* Node);
  void VarTreeChanging(TObject* Sender, TTreeNode* Node, bool& AllowChange);
  void VarTreeEdited(TObject* Sender, TTreeNode* Node, String& S);
  void VarTreeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ExprMemoDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void ExprMemoDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  void Splitter2Moved(TObject* Sender);

  // The list as text lines: a category's name without its leading blank, a variable's name
  // after one blank.
  static void ListToLines(const TfrxVariables* List, TStrings* Lines);
  // Lines back into Target: blank lines dropped, a leading blank marks a variable (at most
  // 255 characters of its name kept), any other line a category; a name keeps the value it
  // has in Values (empty when none) and a repeated name its first position.
  static void LinesToList(TStrings* Lines, const TfrxVariables* Values, TfrxVariables* Target);

  // Rebuilds the tree from the working copy.
  void FillVarTree();

 private:
  void UpdateRootCaption();
  String MakeUniqueName(const String& Base) const;
  void InsertField(TObject* Sender);
  // Position in the working copy of the entry a node stands for; -1 for the root or none.
  Integer IndexOfNode(const TTreeNode* Node) const;
  TTreeNode* Root() const;
  TTreeNode* AddNode(TTreeNode* Parent, const String& Text, TNodeKind Kind);
  void SelectRoot();

  TfrxReport* FReport = nullptr;
  bool FUpdating = false;
  std::unique_ptr<TfrxVariables> FVariables;
  TfrxDataTreeForm* FDataTree = nullptr;
};
