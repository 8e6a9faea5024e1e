#pragma once
// The report tree: a tool window of the designer that shows the report as a tree (report,
// pages, bands, objects) and keeps the tree's selection and the designer's selection in step.
#include <cstdint>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "report/designer/frxListRecord.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"

// Object images of the report, its pages and bands.
enum : Integer {
  frxReportTreeReportImage = 34,
  frxReportTreeReportPageImage = 35,
  frxReportTreeDialogPageImage = 36,
  frxReportTreeDataPageImage = 37,
  frxReportTreeBandImage = 40,
};

class TfrxReportTreeForm : public TForm {
  FENWIC_CLASS(TfrxReportTreeForm, TForm)
 public:
  // AOwner is the designer; the tree shows the designer's report.
  explicit TfrxReportTreeForm(TComponent* AOwner);
  ~TfrxReportTreeForm() override;

  TTreeView* Tree;

  // Rebuilds the tree from the report (the designer calls it after every change).
  void UpdateItems();
  // Selects the node of the designer's first selected object and makes it the top node.
  void UpdateSelection();
  void SetColor_(TColor Value);

  TfrxCustomDesigner* Designer() const { return FDesigner; }
  TfrxReport* Report() const { return FReport; }
  // The report objects in node order and their nodes.
  const std::vector<TfrxComponent*>& Components() const { return FComponents; }
  const std::vector<TTreeNode*>& Nodes() const { return FNodes; }
  // The object image of a component (-1: none).
  static Integer ImageOf(const TfrxComponent* C);

  // Called after the user selected a node.
  TNotifyEvent OnSelectionChanged;
  // The design surface's key handling: the designer window points it at its surface, which
  // deletes the selected objects on Delete. The tree hands it the Delete key.
  TKeyEvent OnSurfaceKeyDown;

 private:
  void AddComponent(TfrxComponent* C, TTreeNode* Parent, bool ShowDataPage);
  void TreeChange(TObject* Sender, TTreeNode* Node);
  void TreeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // Whether the nodes still show the report as it is: the same nesting and order, texts and
  // images, with the same objects or new ones in their places (a report loaded again), which
  // go to Moved with their node indexes. Looks at every object once, in node order.
  bool ShowsShape(bool ShowDataPage, std::vector<std::pair<size_t, TfrxComponent*>>& Moved) const;
  // Whether nothing the nodes show can have changed since they were last found to show the
  // report: no object renamed, put into or taken out of a children list anywhere (the model's
  // tree stamp), the lists of the nodes with children in the same order, the same restriction
  // and object registry. Reads no object but those with child nodes.
  bool ShowsUnchangedTree(bool ShowDataPage) const;
  // Notes what the nodes were found to show, for ShowsUnchangedTree.
  void NoteShown(bool ShowDataPage);

  std::vector<TfrxComponent*> FComponents;
  std::vector<TTreeNode*> FNodes;
  // What each node shows, in node order: the index of its parent's node (-1: top level), its
  // text and its image, as the nodes were made from the report.
  struct TShown {
    Integer Parent;
    String Text;
    Integer Image;
  };
  std::vector<TShown> FShown;
  // The child nodes of node i, in order, are FKids[FKidsStart[i]] .. FKids[FKidsStart[i + 1] - 1].
  std::vector<size_t> FKidsStart, FKids;
  // The nodes with child nodes, in node order.
  std::vector<size_t> FParents;
  // When the nodes were last found to show the report: the tree stamp, the restriction, the
  // size of the object registry, and the children lists of the nodes with child nodes (FParents).
  bool FNoted = false;
  std::uint64_t FNotedStamp = 0;
  bool FNotedDataPage = false;
  Integer FNotedRegistry = 0;
  TfrxListRecord FNotedLists;
  TfrxCustomDesigner* FDesigner = nullptr;
  TfrxReport* FReport = nullptr;
  bool FUpdating = false;
  // Whether a node may have been collapsed since every node was last found expanded (the
  // tree's collapse event sets it).
  bool FMayBeCollapsed = true;
};
