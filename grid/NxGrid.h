/*
 * Answers the questions of the base grid from FCells, so row count, levels, images and the
 * expanded state live in the store and not in the grid. Calls run both ways: the base classes ask
 * through the virtual data methods, and code holding an INxCellsHost can ask the grid for colours,
 * highlighting and draw text. Beside the store the grid keeps little state of its own, chiefly
 * FUniformHeights, which decides whether row positions may be computed by arithmetic. The inline
 * accessors use FCells untested, so the store must exist before the first call.
 */
#pragma once
// TDataGrid: the concrete data grid over one cell store: cells by index and by name, rows
// and child rows, row heights and visibility, expand and collapse, sorting and footers.
#include <initializer_list>
#include <memory>
#include <vector>

#include "grid/NxCells.h"
#include "grid/NxCustomGrid.h"

FENWIC_ENUM(TChildRowPosition, crFirst, crLast);
// TextColor and FontStyle are references, so a handler changes the look of the cell by assigning
// to them. The indexes and CellState are passed by value and only inform it.
FENWIC_EVENT(TCellFormatingEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, TColor& /*TextColor*/,
             TFontStyles& /*FontStyle*/, TCellState /*CellState*/);
FENWIC_EVENT(TNxRowExpandEvent, TObject*, Integer /*ARow*/);

class TDataGrid : public TNxCustomGrid, public INxCellsHost {
  FENWIC_CLASS(TDataGrid, TNxCustomGrid)
 public:
  explicit TDataGrid(TComponent* AOwner);
  ~TDataGrid() override;

  // Hands out the grid's own store, not a copy: work done through this pointer acts on the same
  // rows that the grid reads.
  TCells* CellStore() const { return FCells; }
  Integer LastAddedRow() const { return FLastAddedRow; }
  // Counts over the whole store, not over the rows now on screen; AllRowsVisible compares the same
  // number with RowCount. With 100 rows of which 3 are hidden the result is 97, however small the
  // window is.
  Integer VisibleRows() const { return FCells->VisibleRowCount(); }
  Integer StartRowCount() const { return FStartRowCount; }
  void SetStartRowCount(Integer Value);
  TCellFormatingEvent OnCellFormating;
  TCompareEvent OnCompare;
  TNxRowExpandEvent OnExpand;

  // Array properties. Cell, Row and Expanded raise EListError for bad indexes.
  TCell* Cell(Integer ACol, Integer ARow) { return GetCell(ACol, ARow); }
  TCell* CellByName(const Variant& ACol, const Variant& ARow);
  TRow* Row(Integer Index) { return FCells->GetRow(Index); }
  bool Expanded(Integer Index) { return GetExpanded(Index); }
  void SetExpanded(Integer Index, bool Value);
  bool GetExpanded(Integer Index) { return FCells->GetRow(Index)->Expanded; }
  Integer GetCellColumnIndex(TCell* ACell) const { return FCells->GetCellColumnIndex(ACell); }
  Integer GetCellRowIndex(TCell* ACell) const { return FCells->GetCellRowIndex(ACell); }
  TRow* GetRow(Integer Index) const { return FCells->GetRow(Index); }
  Integer GetRowIndex(TRow* ARow) const { return FCells->GetRowIndex(ARow); }

  // The explicit vector selects the vector overload. Passing Values on as it is would match this
  // overload again and recurse without end.
  void AddCells(std::initializer_list<String> Values) { AddCells(std::vector<String>(Values)); }
  void AddCells(const std::vector<String>& Values);
  void AddCells(const std::vector<String>& Values, Integer ColumnIndex);
  void ClearRow(Integer Index);

  // -- overrides of the data interface
  bool PrepareCellPaint(Integer ACol, Integer ARow, TCellState State) override;
  TColor GetCellColor(Integer ACol, Integer ARow) override;
  String GetCellHint(Integer ACol, Integer ARow) override;
  void GetCellInfo(Integer ACol, Integer ARow, TCellInfo& Info) override;
  String GetCells(Integer ACol, Integer ARow) override;
  // Returns the stored index and searches nothing, so the answer is only as current as the last
  // write to FFirstVisibleRow.
  Integer GetFirstVisibleRow() override { return FFirstVisibleRow; }
  String GetHintText(Integer ACol, Integer ARow) override;
  Integer GetLastVisibleRow() override { return FLastVisibleRow; }
  // Asked from the store on each call; the grid holds no second count that would have to be kept
  // in step when rows come and go.
  Integer GetRowCount() override { return FCells->RowCount(); }
  Integer GetRowHeight(Integer Index) override;
  // GetRow raises EListError for a bad index, as noted at Row, so the result is used without a
  // null test. GetRowLevel, GetExpanded and HasChildren rely on the same rule.
  Integer GetRowImageIndex(Integer Index) override { return FCells->GetRow(Index)->ImageIndex; }
  Integer GetRowLevel(Integer Index) override { return FCells->GetRow(Index)->Level; }
  bool GetRowVisible(Integer Index) override;
  bool GetSelected(Integer Index) override;
  Integer GetVisibleRows() override { return FCells->VisibleRowCount(); }
  void ApplyCellFormat(Integer ACol, Integer ARow, TCellState State, const String& Value) override;
  void ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2) override;
  bool IsCellHidden(Integer ACol, Integer ARow) override;
  void SetCells(Integer ACol, Integer ARow, const String& Value) override;
  void FillDisplayRowInfo(Integer ACol, Integer ARow, TColumnDisplay* Display) override;
  void SetRowHeight(Integer Index, Integer Value) override;
  void SetRowSize(Integer Value) override;
  void SetRowVisible(Integer Index, bool Value) override;
  void SetSelected(Integer Index, bool Value) override;
  void SortColumn(TNxCustomColumn* AColumn, bool Asending) override;
  // A default argument is taken from the static type at the call, not from the object. Keep the
  // default equal in base and descendant declarations, or the same object adds different numbers
  // of rows depending on the pointer used.
  Integer AddRow(Integer Count = 1) override;
  void CalculateFooter(bool VisibleOnly = false) override;
  void ClearRows() override;
  void DeleteRow(Integer Index) override;
  void InsertRow(Integer Pos, Integer Count = 1) override;
  void MoveRow(Integer FromPos, Integer ToPos) override;
  void RevertStyle(Integer Index) override;
  void SelectRange(Integer FromRow, Integer ToRow, bool Value) override;
  void SwapRows(Integer FromPos, Integer ToPos) override;
  void FillPlayInfo(TColumnPlay* Play) override;
  void HandlePlayChange(TObject* Sender) override;
  void HandlePlayExpand(TObject* Sender) override;

  // -- new virtual operations
  virtual TCell* GetCell(Integer ACol, Integer ARow);
  virtual void AddChildRow(Integer Index, TChildRowPosition Position = crLast);
  virtual void ReserveRows(Integer Count);

  // -- tree rows
  void InsertChildRow(Integer Pos, Integer Index) {}
  void ClearChildRows(Integer Index);
  void DeleteChildRow(Integer ParentIndex, Integer Index);
  Integer GetChildCount(Integer Index, bool Recurse = false);
  // Looks only at the child count of the row itself, so a collapsed parent still answers true.
  bool HasChildren(Integer Index) { return FCells->GetRow(Index)->ChildCount() > 0; }
  Integer GetLevel(Integer Index) { return FCells->GetRow(Index)->Level; }
  Integer GetFirstChild(Integer Index);
  Integer GetLastChild(Integer Index);
  Integer GetNextSibling(Integer Index);
  Integer GetPrevSibling(Integer Index);
  Integer GetParent(Integer Index);

  // -- INxCellsHost
  TColor GetActualCellColor(Integer ACol, Integer ARow) override {
    // The qualified name calls the base version directly. An unqualified call would come back to
    // this override and never end; the two methods below are written this way for the same reason.
    return TNxCustomGridControl::GetActualCellColor(ACol, ARow);
  }
  TColor GetActualCellFontColor(Integer ACol, Integer ARow) override {
    return TNxCustomGridControl::GetActualCellFontColor(ACol, ARow);
  }
  bool IsCellHighlighted(Integer ACol, Integer ARow) override {
    return TNxCustomGridControl::IsCellHighlighted(ACol, ARow);
  }
  String GetDrawText(Integer ACol, Integer ARow) override;
  // -- dynamic operations
  virtual void GetParentRowInfo(Integer& ARow, Integer& NextSibling);
  virtual void DoCellFormating(Integer ACol, Integer ARow, TColor& TextColor, TFontStyles& FontStyle,
                               TCellState CellState);
  // The outcome travels back through Compare, so an override has to write to that reference; there
  // is no return value.
  virtual void DoCompare(TCell* Cell1, TCell* Cell2, Integer& Compare);
  virtual void DoExpand(Integer ARow);

  void ScrollForRowChange(Integer Index, Integer H, bool Shown);
  void ShowChildRows(Integer Index, bool Expand);

 protected:
  // An empty grid also answers true, since both counts are 0.
  bool AllRowsVisible() override { return FCells->VisibleRowCount() == FCells->RowCount(); }
  // FUniformHeights alone is not enough: a handler in OnMeasuringRowHeight may give any row
  // another height. As soon as one is assigned the answer is false and heights have to be added up
  // row by row.
  bool UniformRowHeights() override { return FUniformHeights && !OnMeasuringRowHeight; }
  bool IncludeRowInFooter(Integer Index);
  // The value of one footer formula over the N rows of the calculation (N above 0).
  double ComputeFooter(Integer ACol, TFormulaKind Kind, bool VisibleOnly, Integer N);
  void CellChanged(TObject* Sender, Integer ACol, Integer ARow);

 private:
  Integer FirstVisibleFrom(Integer Index);
  Integer LastVisibleAtOrBefore(Integer Index);

  // Null only until the store is assigned. The inline methods above dereference it without a test,
  // so it must be set before any of them can be reached.
  TCells* FCells = nullptr;
  Integer FLastAddedRow = -1;
  Integer FStartRowCount = 0;
  // True while every row has the height RowSize gives new rows (index arithmetic then
  // stands in for walks that add row heights).
  bool FUniformHeights = true;
};
