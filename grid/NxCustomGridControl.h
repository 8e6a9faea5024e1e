#pragma once
// The abstract base of the grid: options, colours, the column collection, the update counter,
// the events and the data interface through which everything else reaches rows and cells;
// the layout rules (NxCustomGridControl_layout.cpp), the refresh operations and the
// selection of cells and rows.
#include <array>
#include <memory>

#include "grid/NxColumns.h"
#include "grid/NxScrollControl.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/AbstractError.h"
#include "platform/ui/Themes.h"

class TColumnDisplay;
class TStyleDisplay;
class TDefaultStyleDisplay;

FENWIC_ENUM(TGridOption, goArrowKeyExitEditing, goCanHideColumn, goDisableColumnMoving, goDisableKeys,
            goEscClearEdit, goFooter, goGrid, goHeader, goIndicator, goInput, goLockFixedCols,
            goMultiSelect, goRowResizing, goRowMoving, goSecondClickEdit, goSelectFullRow,
            goUseDefaultValues, goInplaceEditEvents);
FENWIC_SET(TGridOptions, TGridOption);
FENWIC_ENUM(TAppearanceOption, ao3DGridLines, aoAlphaBlendedSelection, aoBoldTextSelection,
            aoDontFillCells, aoHideFocus, aoHideSelection, aoHighlightSlideCells, aoHintMarks,
            aoIndicateSelectedCell, aoIndicateSortedColumn);
FENWIC_SET(TAppearanceOptions, TAppearanceOption);
FENWIC_ENUM(TGridStateItem, gtColumnResizing, gtColumnHeaderDown, gtColumnMoving, gtEdit, gtEditorMoving,
            gtIndicatorMouseDown, gtInput, gtMultiSelect, gtRolling, gtRowMoving, gtHorzScrolling,
            gtUpdating);
FENWIC_SET(TGridState, TGridStateItem);
FENWIC_ENUM(TCellStateItem, csBoldTextSelection, csEmpty, csFocused, csSelected);
FENWIC_SET(TCellState, TCellStateItem);
FENWIC_ENUM(TSlideStateItem, stFocused, stSelected);
FENWIC_SET(TSlideState, TSlideStateItem);
FENWIC_ENUM(TGridStyle, gsReport, gsSlides);
FENWIC_ENUM(TGridLinesStyle, lsNormal, lsActiveHorzOnly, lsActiveRows, lsFramed, lsHorizontalOnly,
            lsVerticalOnly);
FENWIC_ENUM(TGridLinePosition, lpLeft, lpTop, lpRight, lpBottom, lpTopBottom);
FENWIC_ENUM(THeaderStyle, hsAuto, hsFlatBorders, hsOffice2007, hsOffice2010, hsOldStyle, hsOutlook,
            hsVista);
FENWIC_ENUM(TSortedStyle, soDefault, soDarker, soWhite);
FENWIC_ENUM(TBestFitMode, bfBoth, bfCells, bfHeader);
// The grid's slide options (the columns have their own TSlideOptions).
FENWIC_ENUM(TGridSlideOption, soFrame, soHideSelection);
FENWIC_SET(TGridSlideOptions, TGridSlideOption);
FENWIC_ENUM(TSelectionMoveDirection, mdNone, mdUp, mdDown, mdLeft, mdRight);
FENWIC_ENUM(TInputEnterMode, imAllways, imEditing);
FENWIC_ENUM(THomeEndBehaviour, hebTopBottom, hebLeftRight);
FENWIC_ENUM(TMoveSelectionKey, mkUndefined, mkArrows, mkTab, mkEnter);
FENWIC_ENUM(TResizeKind, rkShrink, rkExpansion);
FENWIC_ENUM(TDataChange, dcAddColumn, dcAddChildRow, dcAddRow, dcInsertColumn, dcInsertRow, dcDeleteColumn,
            dcDeleteRow, dcClearRows);

FENWIC_EVENT(TAfterEditEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, const String& /*Value*/);
FENWIC_EVENT(TRowMovedEvent, TObject*, Integer /*FromPos*/, Integer /*ToPos*/);
FENWIC_EVENT(TColumnNotifyEvent, TObject*, Integer /*ACol*/);
FENWIC_EVENT(TApplyCellEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, String& /*Value*/);
FENWIC_EVENT(TBeforeEditEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, bool& /*Accept*/);
FENWIC_EVENT(TBeforeScrollEvent, TObject*, TScrollBarKind /*Kind*/, bool& /*Accept*/);
FENWIC_EVENT(TCalculateRowEvent, TObject*, Integer /*Index*/, bool& /*Accept*/);
FENWIC_EVENT(TCellNotifyEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/);
FENWIC_EVENT(TCellColoringEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, TColor& /*CellColor*/,
             TColor& /*GridColor*/, TCellState /*CellState*/);
FENWIC_EVENT(TCellShowingEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, bool& /*Showing*/);
FENWIC_EVENT(TChangeRowHeightEvent, TObject*, Integer /*Index*/, Integer /*Height*/);
FENWIC_EVENT(TFooterValueEvent, TObject*, Integer /*ACol*/, double& /*Value*/);
FENWIC_EVENT(TColumnMoveEvent, TObject*, Integer /*ACol*/, Integer /*FromPos*/, Integer /*ToPos*/);
FENWIC_EVENT(TCustomDrawCellEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, TRect /*CellRect*/,
             TCellState /*CellState*/);
FENWIC_EVENT(TCustomDrawHeaderEvent, TObject*, Integer /*Index*/, TRect /*Rect*/);
FENWIC_EVENT(TCustomDrawIndicatorEvent, TObject*, Integer /*Index*/, TRect /*IndicatorRect*/,
             bool /*Selected*/, bool /*Highlighted*/);
FENWIC_EVENT(TDataChangeEvent, TObject*, TDataChange /*AChangeType*/, Integer /*AIndex*/);
FENWIC_EVENT(TDrawCellBackgroundEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, TRect /*CellRect*/,
             TCellState /*CellState*/, bool& /*DefaultDrawing*/);
FENWIC_EVENT(TEditAcceptEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, const String& /*Value*/,
             bool& /*Accept*/);
FENWIC_EVENT(TEndEditingEvent, TObject*, Integer /*ACol*/, Integer /*ARow*/, String& /*Value*/,
             bool& /*Accept*/);
FENWIC_EVENT(TInputAcceptEvent, TObject*, bool& /*Accept*/);
FENWIC_EVENT(TMeasuringRowHeightEvent, TObject*, Integer /*Index*/, Integer& /*RowHeight*/);
FENWIC_EVENT(TRowMoveEvent, TObject*, Integer /*FromPos*/, Integer /*ToPos*/, bool& /*Accept*/);
FENWIC_EVENT(TSelectionMoveEvent, TObject*, Integer& /*ACol*/, Integer /*ARow*/, TMoveSelectionKey /*Key*/);
FENWIC_EVENT(TSlideColoringEvent, TObject*, Integer /*Index*/, TColor& /*SlideColor*/, TColor& /*GridColor*/,
             TSlideState /*SlideState*/);
FENWIC_EVENT(TSortColumnEvent, TObject*, Integer /*ACol*/, bool /*Ascending*/);

// Raises EAbstractError for an operation a class leaves abstract.
[[noreturn]] void AbstractError();

// Declares an event slot and its overridable dispatcher Do<Name>.
#define NX_UNPAREN(...) __VA_ARGS__
#define NX_GRID_EVENT(Type, Name, Params, Args) \
  Type On##Name;                                \
  virtual void Do##Name Params { CallEvent(On##Name, NX_UNPAREN Args); }

class TNxCustomGridControl : public TNxScrollControl, public INxColumnsHost {
  FENWIC_CLASS(TNxCustomGridControl, TNxScrollControl)
 public:
  explicit TNxCustomGridControl(TComponent* AOwner);
  ~TNxCustomGridControl() override;

  // -- properties
  TAppearanceOptions AppearanceOptions() const { return FAppearanceOptions; }
  void SetAppearanceOptions(TAppearanceOptions Value);
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TNxColumns* Columns() const { return FColumns; }
  bool Editing() const { return FGridState.Contains(gtEdit); }
  TPoint EditingCell() const { return FEditingCell; }
  void SetEditingCell(const TPoint& Value) { EditCell(Value.X, Value.Y, String()); }
  bool EnableVisualStyles() const { return FEnableVisualStyles; }
  void SetEnableVisualStyles(bool Value);
  Integer FirstRow() const { return FFirstRow; }
  Integer FirstVisibleRow() { return GetFirstVisibleRow(); }
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value);
  TNxCustomColumn* FocusedColumn() const { return FFocusedColumn; }
  TNxCustomColumn* HoverColumn() const { return FHoverColumn; }
  Integer FooterSize() const { return FFooterSize; }
  void SetFooterSize(Integer Value);
  TColor GridLinesColor() const { return FGridLinesColor; }
  void SetGridLinesColor(TColor Value);
  TGridLinesStyle GridLinesStyle() const { return FGridLinesStyle; }
  void SetGridLinesStyle(TGridLinesStyle Value);
  TGridState GridState() const { return FGridState; }
  TGridStyle GridStyle() const { return FGridStyle; }
  void SetGridStyle(TGridStyle Value);
  Integer HeaderSize() const { return FHeaderSize; }
  void SetHeaderSize(Integer Value);
  THeaderStyle HeaderStyle() const { return FHeaderStyle; }
  void SetHeaderStyle(THeaderStyle Value);
  bool HideScrollBar() const { return FHideScrollBar; }
  void SetHideScrollBar(bool Value);
  TColor HighlightedTextColor() const { return FHighlightedTextColor; }
  void SetHighlightedTextColor(TColor Value);
  THomeEndBehaviour HomeEndBehaviour() const { return FHomeEndBehaviour; }
  void SetHomeEndBehaviour(THomeEndBehaviour Value) { FHomeEndBehaviour = Value; }
  TColor InactiveSelectionColor() const { return FInactiveSelectionColor; }
  void SetInactiveSelectionColor(TColor Value);
  TDrawingOptions IndicatorDrawingOptions() const { return FIndicatorDrawingOptions; }
  void SetIndicatorDrawingOptions(TDrawingOptions Value);
  Integer InnerWidth() const;
  TComponent* InplaceEdit() const { return FInplaceEdit; }
  virtual void SetInplaceEdit(TComponent* Value);
  Integer InputingColumn() const { return FInputingColumn; }
  TInputEnterMode InputEnterMode() const { return FInputEnterMode; }
  void SetInputEnterMode(TInputEnterMode Value) { FInputEnterMode = Value; }
  bool InputSelected() const { return FInputSelected; }
  void SetInputSelected(bool Value);
  Integer InputSize() const { return FInputSize; }
  void SetInputSize(Integer Value);
  Integer LastRow() const { return FLastRow; }
  Integer LastVisibleRow() { return GetLastVisibleRow(); }
  bool MultiSelect() const { return FOptions.Contains(goMultiSelect) && FOptions.Contains(goSelectFullRow); }
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  Integer RowCount() { return GetRowCount(); }
  Integer RowSize() const { return FRowSize; }
  TPoint SelectedCell() const { return TPoint{FSelectedColumn, FSelectedRow}; }
  Integer SelectedColumn() const { return FSelectedColumn; }
  void SetSelectedColumn(Integer Value);
  Integer SelectedCount() { return GetSelectedCount(); }
  Integer SelectedRow() { return GetSelectedRow(); }
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value) { FSelectionColor = Value; }
  TSelectionMoveDirection SelectionMoveDirection() const { return FSelectionMoveDirection; }
  void SetSelectionMoveDirection(TSelectionMoveDirection Value) { FSelectionMoveDirection = Value; }
  TGridSlideOptions SlidesOptions() const { return FSlideOptions; }
  void SetSlidesOptions(TGridSlideOptions Value);
  TColor SlideCaptionColor() const { return FSlideCaptionColor; }
  void SetSlideCaptionColor(TColor Value);
  TColor SlideSelectionColor() const { return FSlideSelectionColor; }
  void SetSlideSelectionColor(TColor Value);
  Integer SlideSize() const { return FSlideSize; }
  void SetSlideSize(Integer Value);
  TNxCustomColumn* SortedColumn() const { return FSortedColumn; }
  TSortedStyle SortedStyle() const { return FSortedStyle; }
  void SetSortedStyle(TSortedStyle Value);
  bool TabLeaveControl() const { return FTabLeaveControl; }
  void SetTabLeaveControl(bool Value) { FTabLeaveControl = Value; }
  Integer UpdateCount() const { return FUpdateCount; }
  const String& Version() const { return FVersion; }
  void SetVersion(const String& Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  Integer FromSelected() const { return FFromSelected; }
  TResizeKind VertResizeKind() const { return FVertResizeKind; }

  // Indexed properties.
  String Cells(Integer ACol, Integer ARow) { return GetCells(ACol, ARow); }
  bool Selected(Integer Index) { return GetSelected(Index); }
  Integer RowHeight(Integer Index) { return GetRowHeight(Index); }
  bool RowVisible(Integer Index) { return GetRowVisible(Index); }
  Integer GridSpace(TGridLinePosition Index) const { return GetGridSpace(Index); }
  void SetRowCount(Integer Value);

  // -- virtual operations in slot order
  virtual void RowsScrolled(Integer Count) {}
  virtual void WriteEditedValue(const String& Value);
  virtual bool CanEdit() { return true; }
  virtual bool CanSelectCell(Integer ACol, Integer ARow) { return true; }
  virtual bool PrepareCellPaint(Integer ACol, Integer ARow, TCellState State);
  virtual TColor GetCellColor(Integer ACol, Integer ARow);
  virtual String GetCellHint(Integer ACol, Integer ARow);
  virtual void GetCellInfo(Integer ACol, Integer ARow, TCellInfo& Info) { AbstractError(); }
  virtual String GetCells(Integer ACol, Integer ARow) { AbstractError(); }
  virtual TClass GetColumnsClass() { return TNxColumns::StaticClass(); }
  virtual String GetDrawText(Integer ACol, Integer ARow) { AbstractError(); }
  virtual Integer GetFirstVisibleRow() { AbstractError(); }
  virtual String GetHintText(Integer ACol, Integer ARow) { AbstractError(); }
  virtual Integer GetHorzOverflow();
  virtual Integer GetLastVisibleRow() { AbstractError(); }
  virtual Integer GetRowCount() { AbstractError(); }
  virtual Integer GetRowHeight(Integer Index) { return FRowSize; }
  virtual Integer GetRowImageIndex(Integer Index) { return -1; }
  virtual Integer GetRowLevel(Integer Index) { return 0; }
  virtual bool GetRowVisible(Integer Index) { return true; }
  virtual bool GetSelected(Integer Index) { AbstractError(); }
  virtual Integer GetSelectedCount();
  virtual Integer GetSelectedRow() { return FSelectedRow; }
  virtual Integer GetShownRowCount();
  virtual Integer GetVisibleRows() { AbstractError(); }
  virtual bool SkipPartialRows() { return false; }
  virtual void ApplyCellFormat(Integer ACol, Integer ARow, TCellState State, const String& Value) {}
  virtual void ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2);
  virtual void HandleColumnChange(TObject* Sender, TNxCustomColumn* AColumn, TColumnChangeKind ChangeKind,
                                  Integer Param);
  virtual void HandleColumnsRepaint(TObject* Sender, TColumnsOperation Operation, Integer Value1, Integer Value2);
  virtual void DoCustomDrawFooter(TObject* Sender, Integer Index, TRect Rect);
  virtual void DoCustomDrawHeader(TObject* Sender, Integer Index, TRect Rect);
  virtual bool IsCellHidden(Integer ACol, Integer ARow);
  virtual void GridStyleChanged() {}
  virtual void PrepareEditor() {}
  virtual void PrepareRowExport(Integer Index) {}
  virtual void SetCells(Integer ACol, Integer ARow, const String& Value) { AbstractError(); }
  virtual void FillDisplayRowInfo(Integer ACol, Integer ARow, TColumnDisplay* Display) {}
  virtual void AssignEditorEvents();
  virtual void SetRowHeight(Integer Index, Integer Value);
  virtual void SetRowSize(Integer Value);
  virtual void SetRowVisible(Integer Index, bool Value);
  virtual void SetSelected(Integer Index, bool Value) { AbstractError(); }
  virtual void SetSelectedRow(Integer Value);
  virtual void SortColumn(TNxCustomColumn* AColumn, bool Asending);
  virtual void UpdateHorzScrollBar();
  virtual void UpdateVertScrollBar();
  virtual bool ApplyEditing();
  virtual TColor GetActualCellColor(Integer ACol, Integer ARow);
  virtual TColor GetActualCellFontColor(Integer ACol, Integer ARow);
  virtual bool IsCellHighlighted(Integer ACol, Integer ARow);
  virtual TRect GetCellRect(Integer ACol, Integer ARow);
  virtual Integer AddRow(Integer Count = 1) { AbstractError(); }
  virtual void AddRowFromInput();
  virtual void CalculateFooter(bool VisibleOnly = false) { AbstractError(); }
  virtual void ClearRows();
  virtual void ClearSelection();
  virtual void DeleteRow(Integer Index) { EndEditing(); }
  virtual void EndEditing();
  virtual void EditCell(Integer ACol, Integer ARow, const String& AText);
  virtual void InsertRow(Integer Pos, Integer Count = 1);
  virtual void MoveRow(Integer FromPos, Integer ToPos);
  virtual void RefreshCell(Integer ACol, Integer ARow);
  virtual void RefreshColumn(TNxCustomColumn* Column, TGridArea Area);
  virtual void RefreshColumnSlide(TNxCustomColumn* Column) { Invalidate(); }
  virtual void RevertStyle(Integer Index) {}
  virtual void SelectCell(Integer ACol, Integer ARow, TShiftState Shift = {}, bool Deselect = true,
                          bool AutoEdit = false);
  virtual void SelectFirstRow(TShiftState Shift = {});
  virtual void SelectLastRow(TShiftState Shift = {});
  virtual void SelectRange(Integer FromRow, Integer ToRow, bool Value) { AbstractError(); }
  virtual void SwapRows(Integer FromPos, Integer ToPos) { AbstractError(); }
  // Every invalidation of the grid goes through here (tests record the rectangles).
  virtual void InvalidateArea(const TRect& Rect);

  // -- public operations
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  bool CellBounds(Integer ACol, Integer ARow);
  bool RowExist(Integer Index);
  bool IsRowInView(Integer Index);
  TNxCustomColumn* GetColumnByName(const String& Value) const { return FColumns->GetColumn(Value); }
  String GetCellsByName(const Variant& ACol, const Variant& ARow);
  void SetCellsByName(const Variant& ACol, const Variant& ARow, const String& Value);
  void ResolveCellAddress(const Variant& ACol, const Variant& ARow, Integer& Col, Integer& Row);
  void ResetView();
  void Resort();
  void SetMultiSelected() { FGridState.Include(gtMultiSelect); }
  Integer GetGridSpace(TGridLinePosition Index) const { return FGridSpace[Index]; }
  void UpdateGridSpace();
  Integer GetVisibleRowFromTop(Integer Count);
  Integer CountVisibleRowsBetween(Integer A, Integer B);
  Integer GetRowFromScrollPosition();
  Integer GetNextVisibleRow(Integer Index);
  Integer GetPrevVisibleRow(Integer Index);
  void ScrollAfterColumnResize(TNxCustomColumn* Column, Integer Delta, bool HeaderOnly);

  // Selection.
  void SelectFirstColumn();
  void SelectLastColumn();
  void SelectAll();
  void NoSelection();
  void StoreSelectedCell(Integer ACol, Integer ARow) {
    FSelectedColumn = ACol;
    FSelectedRow = ARow;
  }
  // Places the attached editor over the edited cell or the input cell (hidden while the row is
  // scrolled out) and gives it the focus.
  void UpdateEditorPosition();
  TRect GetEditorRect();

  // Moves of the selection (NxCustomGridControl_keys.cpp). Every row move stops only at rows
  // that are visible and that CanSelectCell accepts for the selected column.
  virtual void MoveSelectionDown(TShiftState Shift = {}, bool NextControl = false, bool SelectFirst = false);
  virtual void MoveSelectionUp(TShiftState Shift = {});
  void MoveByRow(bool MoveDown, TShiftState Shift);
  void MoveSelectionLeft(TMoveSelectionKey Key);
  void MoveSelectionRight(TMoveSelectionKey Key);
  // The column move both arrows share: to the next (Forward) or previous column, after
  // OnSelectionMove had its say about the target.
  void MoveSelectionToColumn(bool Forward, TMoveSelectionKey Key);
  void MoveSelectionBy(Integer Distance);
  void MoveToNextCell(bool TabKey);
  void MoveToPrevCell(bool TabKey);
  bool RowSelectable(Integer Index);
  // The first selectable row from From on, the last one before Before; -1 where there is none.
  Integer NextSelectableRow(Integer From);
  Integer PrevSelectableRow(Integer Before);
  // Selects Row in the selected column, starting its editor where the column edits on entry.
  void SelectRowInColumn(Integer Row, TShiftState Shift);
  // Editing a cell, or typing into the input cell of column Index, started by the typed
  // character Key, which becomes the editor's first input.
  void StartEdit(Integer ACol, Integer ARow, Char Key);
  void StartInput(Integer Index, Char Key);
  // Makes Column's input cell the selected one and starts typing into it when the column
  // has an editor (Value, when not empty, becomes the editor's text).
  void InputColumn(TNxCustomColumn* Column, const String& Value = String());
  bool Focused() const;
  // Focus leaving the grid (not for its editor) applies and ends an edit or input.
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Layout (NxCustomGridControl_layout.cpp).
  TRect GetBodyRect();
  TRect GetHeaderRect();
  TRect GetInputRect();
  TRect GetFooterRect();
  TRect GetIndicatorRect();
  TRect GetScrollRect();
  TRect GetFixedColumnsRect();
  TRect GetCaptionRect();
  TRect GetRowRect(Integer Index);
  TRect GetSlideRect(Integer Index);
  TRect GetInputCellRect(Integer ACol);
  Integer GetRowTop(Integer Index);
  Integer GetSlideTop(Integer Index);
  Integer GetCellTop(Integer ACol, Integer ARow);
  Integer GetActualRowHeight(Integer Index);
  Integer GetFixedWidth() const { return FColumns->FixedWidth(); }
  void ExcludeGrid(TRect& CellRect);
  Integer GetVisibleCount(bool Expand = false);
  Integer LastRowInView();
  Integer GetLastFittingRow();
  Integer CalcHorzScrollDelta(Integer OldPos, Integer NewPos) override { return OldPos - NewPos; }
  Integer CalcVertScrollDelta(Integer OldPos, Integer NewPos) override;
  void ScrollToRow(Integer Index);
  void ScrollToColumn(TNxCustomColumn* AColumn);

  // Refresh.
  void RefreshArea(TGridArea Area);
  void RefreshRange(Integer FromPos, Integer ToPos);
  void RefreshRow(Integer Index, bool BorderOnly = false);
  void RefreshRowGrid(Integer Index);
  void RefreshSlide(Integer Index, bool BorderOnly = false);
  void RefreshRowIndicator(Integer Index);
  void RefreshSelection();
  void RefreshSelectedSlides();
  void RefreshRowsFrom(Integer Index, Integer Count);

  void Invalidate() override;

  // -- INxColumnsHost
  TColor ColumnsHostColor() const override { return Color(); }
  TCursor ColumnsHostCursor() const override { return Cursor(); }
  TFont* ColumnsHostFont() const override { return Font(); }
  bool ColumnsHostShowsIndicator() const override { return FOptions.Contains(goIndicator); }
  Integer ColumnsHostInnerWidth() const override { return InnerWidth(); }
  Integer ColumnsHostHorzScrollPos() const override { return HorzScrollBar()->Position(); }
  Integer ColumnsHostHeaderSize() const override { return FHeaderSize; }
  Integer ColumnsHostClientHeight() const override { return ClientHeight(); }
  TRect ColumnsHostAreaRect(TGridArea Area) const override;
  void ColumnsHostRefreshColumn(TNxCustomColumn* Column, TGridArea Area) override { RefreshColumn(Column, Area); }
  TNxCustomColumn* ColumnsHostFocusedColumn() const override { return FFocusedColumn; }
  TNxCustomColumn* ColumnsHostHoverColumn() const override { return FHoverColumn; }
  Integer ColumnsHostSelectedColumn() const override { return FSelectedColumn; }
  // The collection's layout handler becomes OnUpdateColumns.
  void ColumnsHostSetOnUpdateColumns(std::function<void()> Handler) override;

  // -- painting (NxCustomGridControl_paint.cpp)
  TStyleDisplay* CurrentStyleDisplay() const { return FCurrentStyleDisplay; }
  TStyleDisplay* StyleDisplayOf(THeaderStyle Style) const;
  void ApplyHeaderStyle();
  void Paint() override;
  virtual void PaintCell(Integer ACol, Integer ARow, TRect CellRect);
  virtual void PaintIndicator(Integer Index, bool Selected, bool Highlighted);
  virtual void PaintReportView();
  virtual void PaintColumnMembers();
  virtual void PaintRows();
  virtual void PaintSlidesView();
  virtual void PaintSlidesHeader();
  virtual void PaintSlides();
  void PaintEmptyCell(Integer ACol, Integer ARow, TRect CellRect);
  void PaintFocusRect();
  void PaintHeaderRow();
  void PaintSlideCaption(Integer ACol, Integer ARow);
  void DrawCellGridLines(Integer ACol, Integer ARow, TColor GridColor, TRect Rect);
  void ClipToCell(TRect R);
  // R with its left edge cut at the scroll area's when Column scrolls (is not fixed).
  TRect CutAtScrollArea(TNxCustomColumn* Column, TRect R);
  // ThemesAvailable with a failure reported as handlers' exceptions are (Guarded), counting
  // as no themes.
  bool GuardedThemesAvailable();
  TCellState GetCellState(Integer ACol, Integer ARow);
  // The border: bsSingle is a 2-pixel margin the grid draws itself (a sunken edge, then the
  // Office frame or the themed list-view frame over it).
  void WMNCPaint(TCanvas* Canvas) override;
  void DrawBorder(TCanvas* Canvas);
  // The "header" theme data, opened again when the theme changes.
  void ThemeChanged();
  HTHEME Theme() const { return FThemeHandle; }
  // Best fit.
  void BestFitColumn(Integer Index, TBestFitMode BestFitMode = bfBoth, bool OnlyVisible = false);
  void BestFitColumns(TBestFitMode BestFitMode = bfBoth, bool OnlyVisible = false);
  Integer GetCellHeight(Integer ACol, Integer ARow);
  void BestFitRow(Integer ARow, Integer ACol);
  void BestFitRow(Integer Index);
  // Exceptions raised by handlers while painting reach the application's handler once per
  // pass; the pass goes on.
  template <class F>
  void Guarded(F&& Step);

  // Streams the columns as child components.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  // -- events (51), each raised by its Do dispatcher
  NX_GRID_EVENT(TAfterEditEvent, AfterEdit, (Integer ACol, Integer ARow, const String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TRowMovedEvent, AfterRowMove, (Integer FromPos, Integer ToPos), (this, FromPos, ToPos))
  NX_GRID_EVENT(TColumnNotifyEvent, AfterSort, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TApplyCellEvent, ApplyCell, (Integer ACol, Integer ARow, String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TApplyCellEvent, ApplyEditText, (Integer ACol, Integer ARow, String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TBeforeEditEvent, BeforeEdit, (Integer ACol, Integer ARow, bool& Accept), (this, ACol, ARow, Accept))
  NX_GRID_EVENT(TBeforeScrollEvent, BeforeScroll, (TScrollBarKind Kind, bool& Accept), (this, Kind, Accept))
  NX_GRID_EVENT(TBeforeEditEvent, BeforeSelect, (Integer ACol, Integer ARow, bool& Accept), (this, ACol, ARow, Accept))
  NX_GRID_EVENT(TCalculateRowEvent, CalculateRow, (Integer Index, bool& Accept), (this, Index, Accept))
  NX_GRID_EVENT(TCellNotifyEvent, CellClick, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TCellNotifyEvent, CellDblClick, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TCellColoringEvent, CellColoring,
                (Integer ACol, Integer ARow, TColor& CellColor, TColor& GridColor, TCellState CellState),
                (this, ACol, ARow, CellColor, GridColor, CellState))
  NX_GRID_EVENT(TApplyCellEvent, CellHint, (Integer ACol, Integer ARow, String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TCellShowingEvent, CellShowing, (Integer ACol, Integer ARow, bool& Showing), (this, ACol, ARow, Showing))
  NX_GRID_EVENT(TCellNotifyEvent, Change, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TChangeRowHeightEvent, ChangeRowHeight, (Integer Index, Integer Height), (this, Index, Height))
  NX_GRID_EVENT(TFooterValueEvent, ColumnFooterValue, (Integer ACol, double& Value), (this, ACol, Value))
  NX_GRID_EVENT(TColumnMoveEvent, ColumnMove, (Integer ACol, Integer FromPos, Integer ToPos), (this, ACol, FromPos, ToPos))
  NX_GRID_EVENT(TColumnNotifyEvent, ColumnResize, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TCustomDrawCellEvent, CustomDrawCell, (Integer ACol, Integer ARow, TRect CellRect, TCellState CellState),
                (this, ACol, ARow, CellRect, CellState))
  TCustomDrawHeaderEvent OnCustomDrawFooter;
  TCustomDrawHeaderEvent OnCustomDrawHeader;
  NX_GRID_EVENT(TCustomDrawIndicatorEvent, CustomDrawIndicator,
                (Integer Index, TRect IndicatorRect, bool Selected, bool Highlighted),
                (this, Index, IndicatorRect, Selected, Highlighted))
  NX_GRID_EVENT(TDataChangeEvent, DataChange, (TDataChange AChangeType, Integer AIndex), (this, AChangeType, AIndex))
  NX_GRID_EVENT(TCellNotifyEvent, DeselectCell, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TDrawCellBackgroundEvent, DrawCellBackground,
                (Integer ACol, Integer ARow, TRect CellRect, TCellState CellState, bool& DefaultDrawing),
                (this, ACol, ARow, CellRect, CellState, DefaultDrawing))
  NX_GRID_EVENT(TAfterEditEvent, Edit, (Integer ACol, Integer ARow, const String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TEditAcceptEvent, EditAccept, (Integer ACol, Integer ARow, const String& Value, bool& Accept),
                (this, ACol, ARow, Value, Accept))
  NX_GRID_EVENT(TNotifyEvent, EditEnter, (), (this))
  NX_GRID_EVENT(TNotifyEvent, EditExit, (), (this))
  NX_GRID_EVENT(TApplyCellEvent, EditText, (Integer ACol, Integer ARow, String& Value), (this, ACol, ARow, Value))
  NX_GRID_EVENT(TEndEditingEvent, EndEditing, (Integer ACol, Integer ARow, String& Value, bool& Accept),
                (this, ACol, ARow, Value, Accept))
  NX_GRID_EVENT(TFooterValueEvent, FooterCalculate, (Integer ACol, double& Value), (this, ACol, Value))
  NX_GRID_EVENT(TColumnNotifyEvent, FooterClick, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TColumnNotifyEvent, HeaderClick, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TColumnNotifyEvent, HeaderDblClick, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TInputAcceptEvent, InputAccept, (bool& Accept), (this, Accept))
  NX_GRID_EVENT(TNotifyEvent, InputAdded, (), (this))
  NX_GRID_EVENT(TColumnNotifyEvent, InputSelectCell, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TCellNotifyEvent, LoadProgress, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TMeasuringRowHeightEvent, MeasuringRowHeight, (Integer Index, Integer& RowHeight),
                (this, Index, RowHeight))
  // OnMouseEnter and OnMouseLeave are the control's own events.
  virtual void DoMouseEnter() { CallEvent(OnMouseEnter, this); }
  virtual void DoMouseLeave() { CallEvent(OnMouseLeave, this); }
  NX_GRID_EVENT(TNotifyEvent, PostDraw, (), (this))
  TRowMoveEvent OnRowMove;
  bool DoRowMove(Integer FromPos, Integer ToPos);
  NX_GRID_EVENT(TCellNotifyEvent, SelectCell, (Integer ACol, Integer ARow), (this, ACol, ARow))
  NX_GRID_EVENT(TSelectionMoveEvent, SelectionMove, (Integer& ACol, Integer ARow, TMoveSelectionKey Key),
                (this, ACol, ARow, Key))
  NX_GRID_EVENT(TColumnNotifyEvent, SlideChange, (Integer ACol), (this, ACol))
  NX_GRID_EVENT(TSlideColoringEvent, SlideColoring,
                (Integer Index, TColor& SlideColor, TColor& GridColor, TSlideState SlideState),
                (this, Index, SlideColor, GridColor, SlideState))
  NX_GRID_EVENT(TSortColumnEvent, SortColumn, (Integer ACol, bool Ascending), (this, ACol, Ascending))
  NX_GRID_EVENT(TNotifyEvent, UpdateColumns, (), (this))

 protected:
  // Row bookkeeping for descendants.
  void SetFirstRow(Integer Value) { FFirstRow = Value; }
  void SetLastRow(Integer Value) { FLastRow = Value; }
  // Index arithmetic stands in for row walks when no row is hidden (counting) and, for walks
  // that add heights, when every row also has the default height.
  virtual bool AllRowsVisible() { return false; }
  virtual bool UniformRowHeights() { return false; }
  Integer RowStep(Integer Index);  // height of a row in the current view plus the spacing
  // Scrolls the part of the body from y Top down by DY pixels.
  void ScrollBodyFrom(Integer Top, Integer DY);
  // Editing (NxCustomGridControl_edit.cpp).
  bool CanStartEdit(Integer ACol, Integer ARow);
  TComponent* AttachEditor(TNxCustomColumn* Column, Integer ACol, Integer ARow, bool Input);
  // The opening shared by EditCell and StartEdit: OnBeforeEdit, then the edit under way applied
  // and ended, then cell ACol, ARow marked as the one edited. False where the edit may not start
  // (refused, another edit kept open, or the grid freed by a handler).
  bool BeginCellEdit(Integer ACol, Integer ARow);
  // The in-place editor of a cell BeginCellEdit opened; where the column gives none the cell is
  // marked as not edited again and the answer is null.
  TComponent* AttachCellEditor(TNxCustomColumn* Column, Integer ACol, Integer ARow);
  // The opening shared by InputColumn and StartInput: the input cell of Column selected, the
  // edit under way applied and ended, and the column's editor attached to the input row
  // (Editor). False where input may not start or the grid was freed by a handler.
  bool BeginInput(TNxCustomColumn* Column, TComponent*& Editor);
  void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void EditorExit();

  TAppearanceOptions FAppearanceOptions{aoHideSelection, aoHighlightSlideCells};
  bool FAutoScroll = false;
  TBorderStyle FBorderStyle = bsSingle;
  String FCaption;
  TPoint FEditingCell{-1, -1};
  bool FEnableVisualStyles = true;
  Integer FFixedCols = 0;
  Integer FFooterSize = 18;
  Integer FFromSelected = -1;
  TColor FGridLinesColor = clBtnFace;
  TGridLinesStyle FGridLinesStyle = lsNormal;
  std::array<Integer, 5> FGridSpace{};
  TGridStyle FGridStyle = gsReport;
  Integer FHeaderSize = 18;
  THeaderStyle FHeaderStyle = hsAuto;
  bool FHideScrollBar = true;
  TColor FHighlightedTextColor = clHighlightText;
  TColor FInactiveSelectionColor = clBtnFace;
  TDrawingOptions FIndicatorDrawingOptions = doNormal;
  TComponent* FInplaceEdit = nullptr;
  bool FInplaceEditUpdate = false;
  Integer FInputingColumn = -1;
  bool FInputSelected = false;
  Integer FInputSize = 16;
  TGridOptions FOptions{goHeader};
  bool FReadOnly = false;
  Integer FRowSize = 16;
  Integer FSelectedColumn = 0;
  TColor FSelectionColor = clHighlight;
  TSelectionMoveDirection FSelectionMoveDirection = mdDown;
  TGridSlideOptions FSlideOptions{soFrame, soHideSelection};
  TColor FSlideSelectionColor = clWindow;
  Integer FSlideSize = 80;
  TNxCustomColumn* FSortedColumn = nullptr;
  TSortedStyle FSortedStyle = soDefault;
  Integer FUpdateCount = 0;
  String FVersion = u"5.9.9";
  bool FWantReturns = false;
  bool FWantTabs = false;
  TColor FSlideCaptionColor = clGrayText;
  TInputEnterMode FInputEnterMode = imEditing;
  THomeEndBehaviour FHomeEndBehaviour = hebTopBottom;
  bool FTabLeaveControl = true;
  TNxColumns* FColumns = nullptr;
  Integer FFirstRow = 0;
  Integer FFirstVisibleRow = 0;
  TNxCustomColumn* FFocusedColumn = nullptr;
  TGridState FGridState;
  TNxCustomColumn* FHoverColumn = nullptr;
  Integer FLastRow = 0;
  Integer FLastVisibleRow = 0;
  TPoint FMouseDownCell{-1, -1};
  Integer FSelectedRow = -1;
  void* FTheme = nullptr;
  TResizeKind FVertResizeKind = rkShrink;
  bool FDestroyingGrid = false;
  TStyleDisplay* FCurrentStyleDisplay = nullptr;
  std::array<TStyleDisplay*, 7> FStyleDisplays{};
  bool FPaintErrorShown = false;
  HTHEME FThemeHandle = 0;
  Integer FThemeHandler = 0;
  bool FPainting = false;
  // The client, body and scroll rectangles of the paint pass under way (FPainting), read
  // once per pass instead of once per cell.
  TRect FPaintClient, FPaintBody, FPaintScroll;
};

