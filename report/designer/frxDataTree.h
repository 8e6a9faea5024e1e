#pragma once
// The data tree: a tool window of the designer that lists, on four tabs, what an expression
// or the script can refer to: the report's datasets with their fields, the report variables
// with the system variables, the script engine's functions by category and its classes with
// their members. Its trees are drag sources (the dragged object is the tree view); a drop or
// a double click inserts GetFieldName. The expression and variables editors embed the tabs
// and panels in their own windows (SetControlsParent).
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "report/model/frxClass.h"

class TfsXMLDocument;
class TfsXMLItem;

// Main button images of the tree nodes.
enum : Integer {
  frxDataTreeFunctionImage = 52,
  frxDataTreeDataRootImage = 53,
  frxDataTreeFieldImage = 54,
  frxDataTreeFolderImage = 66,
  frxDataTreeDataSetImage = 72,
  frxDataTreePropertyImage = 73,
  frxDataTreeMethodImage = 74,
  frxDataTreeClassImage = 78,
  frxDataTreeEventImage = 79,
  frxDataTreeVariableImage = 80,
};

class TfrxDataTreeForm : public TForm {
  FENWIC_CLASS(TfrxDataTreeForm, TForm)
 public:
  // Owned by a designer, the form takes the designer's report; otherwise SetReport gives it.
  explicit TfrxDataTreeForm(TComponent* AOwner);
  // Owned by a designer, remembers which dataset nodes are collapsed for the next data tree.
  ~TfrxDataTreeForm() override;

  // Controls, in the order of the window's layout.
  TPanel* DataPn;
  TTreeView* DataTree;
  TPanel* CBPanel;
  TCheckBox* InsFieldCB;
  TCheckBox* InsCaptionCB;
  TCheckBox* SortCB;
  TPanel* NoDataPn;
  TLabel* NoDataL;
  TPanel* VariablesPn;
  // Made when its tab first shows or TreeOfTab asks for it (nullptr until then).
  TTreeView* VariablesTree = nullptr;
  TPanel* FunctionsPn;
  // Made when its tab first shows or TreeOfTab asks for it (nullptr until then).
  TTreeView* FunctionsTree = nullptr;
  TSplitter* Splitter1;
  TPanel* HintPanel;
  TLabel* FunctionNameL;
  TLabel* FunctionDescL;
  TPanel* ClassesPn;
  // Made when its tab first shows or TreeOfTab asks for it (nullptr until then).
  TTreeView* ClassesTree = nullptr;

  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* Value) { FReport = Value; }
  TTabSet* Tabs() const { return FTabs; }
  TfsXMLDocument* XML() const { return FXML.get(); }

  // Refills the Data and Variables trees.
  void UpdateItems();
  // Shows tab Index (0 Data, 1 Variables, 2 Functions, 3 Classes) and builds what it still
  // lacks; an index outside the tabs does nothing.
  void ShowTab(Integer Index);
  Integer GetActivePage() const;
  bool IsDataField() const { return GetActivePage() == 0; }
  // The text a drop or a double click inserts for the selected node of the active tab:
  // <DataSet."Field">, <Variable>, Function(,,) or Function, nothing for a class or for a
  // node with children.
  String GetFieldName() const;
  // On the Data tab: selects the node of the one dataset the designer has selected.
  void UpdateSelection();
  // X: the tab, Y: the absolute index of the active tree's top node.
  TPoint GetLastPosition() const;
  void SetLastPosition(const TPoint& P);
  // Moves the tab set and the four panels into AParent (an embedding editor's window).
  void SetControlsParent(TWinControl* AParent);
  void UpdateSize();
  void SetColor_(TColor AColor);
  void SortCBClick(TObject* Sender);
  // Enter or Ctrl+Enter on a node of a tree that gives a text (GetFieldName): the window that
  // shows the tree inserts it (the designer puts it on the surface). Unset, Enter goes on to
  // the window (its default button).
  TNotifyEvent OnInsertField;
  void DblClick() override;

  // The tree of a tab, made now if it is not yet (nullptr for another index).
  TTreeView* TreeOfTab(Integer Index) const;

 private:
  void FillDataTree();
  void FillVariablesTree();
  void FillFunctionsTree();
  void FillClassesTree();
  void BuildScope();
  void AddFunctions(TfsXMLItem* Item, TTreeNode* Parent);
  void SetImage(TTreeNode* Node, Integer Image);
  void ClassesTreeExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
  void FunctionsTreeChange(TObject* Sender, TTreeNode* Node);
  void TreeDblClick(TObject* Sender);
  void SetupTree(TTreeView* Tree, TWinControl* Parent);
  // The variables (1), functions (2) or classes (3) tree, made on the first call.
  TTreeView* MakeLazyTree(Integer Index);
  // The names of the dataset nodes that are collapsed now.
  void CollapsedNow(TStrings* List) const;

  TfrxReport* FReport = nullptr;
  std::unique_ptr<TfsXMLDocument> FXML;
  TImageList* FImages = nullptr;
  TTabSet* FTabs = nullptr;
  bool FUpdating = false;
  bool FFirstTime = true;
  bool FFunctionsBuilt = false;
  bool FClassesBuilt = false;
  // The variables tree is filled when its tab shows: an UpdateItems while another tab shows
  // leaves it to be filled then.
  bool FVariablesStale = true;
  bool FInTabChange = false;
  // The colour SetColor_ gave the trees, for those made later.
  TColor FTreeColor = clWindow;
  bool FTreeColorSet = false;
};

// The names of the dataset nodes collapsed in the last designer-owned data tree, one whole
// name per entry (names may hold commas). Read by the first UpdateItems of the next one.
TStrings* frxCollapsedDataSets();
// Frees the list (the designer library's shut-down).
void frxFreeCollapsedDataSets();
