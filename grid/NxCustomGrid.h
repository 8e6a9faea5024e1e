#pragma once
// TNxCustomGrid: the grid with its input layer between the control base and the data grid.
// It turns mouse presses, moves, releases, double clicks and the wheel into selections,
// header clicks and sorting, column resizing, best fit and hints, and publishes the base's
// properties and events. Hit testing and the mouse handlers live in NxCustomGrid_mouse.cpp.
#include <typeinfo>
#include <vector>

#include "grid/NxCustomGridControl.h"
#include "platform/rtl/Registry.h"

class TColumnPlay;
class TColumnDragBox;
class TDragArrow;
class THintWindow;
class TTimer;
class TCustomIniFile;
class TStream;

// Which kind of hint the grid is showing.
FENWIC_ENUM(THintPosition, hpNone, hpFooter, hpHeader, hpTextFit, hpCellHint);
FENWIC_ENUM(TSearchOption, soCaseInsensitive, soContinueFromTop, soFromSelected, soSearchInvisible,
            soExactMatch);
FENWIC_SET(TSearchOptions, TSearchOption);
// What SaveToHtml writes besides the table of visible rows.
FENWIC_ENUM(TNxHtmlSaveSetting, hsAllRows, hsCreateStyleSheet, hsSaveHeaders, hsSaveFooter, hsSaveCaption);
FENWIC_SET(TNxHtmlSaveSettings, TNxHtmlSaveSetting);

// Cursor ids of the grid, registered with the screen at every construction.
constexpr TCursor crHorzSplit = 3000;
constexpr TCursor crColumnNoDrag = 3001;
constexpr TCursor crVertSplit = 3003;
constexpr TCursor crIndicatorSelect = 3006;

class TNxCustomGrid : public TNxCustomGridControl {
  FENWIC_CLASS(TNxCustomGrid, TNxCustomGridControl)
 public:
  explicit TNxCustomGrid(TComponent* AOwner);
  ~TNxCustomGrid() override;

  Integer LastFoundRow() const { return FLastFoundRow; }
  THintPosition HintPosition() const { return FHintPosition; }
  THintWindow* HintWindow() const { return FHintWindow; }
  TNxCustomColumn* SizeReadyColumn() const { return FSizeReadyColumn; }
  TNxCustomColumn* SizeProgressColumn() const { return FSizeProgressColumn; }
  TNxCustomColumn* HeaderHintColumn() const { return FHeaderHintColumn; }
  TNxCustomColumn* FooterHintColumn() const { return FFooterHintColumn; }
  TNxCustomColumn* MouseDownColumn() const { return FMouseDownColumn; }
  TPoint MouseDownPoint() const { return FMouseDownPoint; }
  TPoint HoverCell() const { return FHoverCell; }
  // The x positions of the two guide lines of a column resize (shown while resizing).
  Integer LeftResizingGuide() const { return FLeftResizingGuide; }
  Integer RightResizingGuide() const { return FRightResizingGuide; }
  bool ResizingGuidesShown() const { return FGuidesShown; }

  // -- hit testing (client coordinates)
  TPoint GetCellAtPos(const TPoint& APoint);
  TNxCustomColumn* GetColumnAtPos(const TPoint& Point);
  TNxCustomColumn* GetColumnSizeGripAtPos(Integer X, Integer Y);
  Integer GetRowAtPos(Integer X, Integer Y);
  Integer GetRowAtPos(Integer Y);
  Integer GetRowSizeGripAtPos(Integer X, Integer Y);
  Integer GetSlideAtPos(Integer X, Integer Y);
  Integer GetNearestPosition(TNxCustomColumn* Column, const TPoint& Point);
  Integer GetNearestRow(Integer X, Integer Y);
  TGridArea GetGridAreaAtPos(const TPoint& Point);
  bool IsTextFit(Integer ACol, Integer ARow);

  // -- hints
  void ShowColumnHint(Integer X, Integer Y, const String& Text);

  // -- column and row dragging (NxCustomGrid_drag.cpp)
  // Places the two drop arrows at the edge of the column at NewPosition where the column at
  // CurPosition would go; equal positions hide them (or mark that column's left edge with
  // UseSelf).
  void UpdateArrows(Integer CurPosition, Integer NewPosition, bool UseSelf);
  void HideArrows();
  TColumnDragBox* ColumnDragBox() const { return FColumnDragBox; }
  TDragArrow* DownDragArrow() const { return FDownDragArrow; }
  TDragArrow* UpDragArrow() const { return FUpDragArrow; }
  // The drop row of a row move (-1 when none) and the row whose drop sign shows (-1: none).
  Integer MoveRowTarget() const { return FMoveRow; }
  Integer DropSignRow() const { return FDropSignRow; }
  // The row whose height is being dragged (-1 when none) and the guide's place.
  Integer ResizingRow() const { return FResizingRow; }
  TPoint RowSizingPos() const { return FRowSizingPos; }
  // The rectangle a dragged header drops into: the header left of the body's top.
  TRect ColumnDropRegion();
  // The pan gesture's notification: Begin on the first event of a gesture.
  void Pan(bool Begin, const TPoint& Location);

  // -- layout and cell text persistence (NxCustomGrid_persist.cpp)
  // The column layout (sort kind, visibility, sorting, position, width) in six sections of
  // Store whose names end with ID. WriteLayout flushes the store.
  void WriteLayout(TCustomIniFile* Store, const String& ID);
  void ReadLayout(TCustomIniFile* Store, const String& ID);
  void SaveToIni(const String& FileName, const String& ID);
  void LoadFromIni(const String& FileName, const String& ID);
  // The layout below the registry key KeyName of the root RootKey, each section a subkey. A root
  // whose store is read-only raises ERegistryException on saving.
  void SaveToRegistry(const String& KeyName, const String& ID, HKEY RootKey = HKEY_CURRENT_USER);
  void LoadFromRegistry(const String& KeyName, const String& ID, HKEY RootKey = HKEY_CURRENT_USER);
  // All cells as one text: Separator first, cells separated by it, rows ended by Separator and
  // CR LF (not the last), a CR LF inside a cell written as "%" CR LF.
  String GetCellsText(Char Separator);
  // The cell text as UTF-16 little-endian at the stream's position, without a byte-order mark.
  void SaveToStream(TStream* Stream, Char Separator);
  // Reads the rest of the stream as UTF-16 text whose first character is the separator.
  void LoadFromStream(TStream* Stream);
  // Replaces all rows with the rows of Value (a cell text without its leading separator).
  void SetTextStr(const String& Value, Char Separator);
  // Delimited text: one line per row (CR LF after each), fields quoted when they hold the
  // separator or a double quote, CR in a cell written as MultiLineSeparator, LF dropped.
  void SaveToTextFile(const String& FileName, Char Separator, Char MultiLineSeparator,
                      TEncodingKind EncodingKind);
  // Replaces all rows with the lines of the file after the first StartRow lines; raises
  // OnLoadProgress after each stored cell.
  void LoadFromTextFile(const String& FileName, Char Separator, Char MultiLineSeparator, Integer StartRow);
  // All rows and columns as an XML document, one element per cell; an empty grid shows a
  // warning and writes no file.
  void SaveToXMLFile(const String& FileName, TUniEncoding UniEncoding);
  // The visible columns as an HTML table (UTF-8), optionally with the document frame, a caption,
  // a footer row and a style sheet "<name>_styles.css" beside the page.
  void SaveToHtml(const String& FileName, TNxHtmlSaveSettings SaveSettings);

  // -- programmatic searches (NxCustomGrid_keys.cpp). A hit selects the row and, outside
  // BeginUpdate/EndUpdate, brings it into view.
  // Column Index's cells against S by Options; a hit also sets LastFoundRow.
  bool FindText(Integer Index, const String& S, TSearchOptions Options);
  // Row by row, the listed columns in order; the list ends at a negative index or at one past
  // the last column.
  bool FindTextByRow(const std::vector<Integer>& Columns, const String& S, TSearchOptions Options);
  // The type-ahead search: a visible row whose cell starts with S ignoring case, after the
  // selected row and then from the top (FromFirst: from the top only).
  bool SearchNext(Integer Index, const String& S, bool FromFirst);
  // SearchNext on every column in turn, stopping at the first one that finds S.
  bool SearchRow(const String& S);
  // The type-ahead buffer and the timer that empties it 700 ms after the last key.
  const String& SearchBuffer() const { return FSearchBuffer; }
  TTimer* SearchTimer() const { return FSearchTimer; }

  // -- virtual operations in slot order
  virtual bool PreparePlay(Integer ACol, Integer ARow, bool AskBeforeEdit, const TRect& CellRect);
  // The play of a column gets the values of its cell (descendants fill it).
  virtual void FillPlayInfo(TColumnPlay* Play) { AbstractError(); }
  virtual void HandlePlayChange(TObject* Sender) {}
  virtual void HandlePlayExpand(TObject* Sender) {}
  // A press outside every area (after an edit was applied and ended).
  virtual void EmptyAreaMouseDown() {}
  virtual void NavigateByKey(Word& Key, TShiftState Shift);
  virtual void EnsureHintWindow();

  // -- framework messages
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // A touch pan (the grid has csPannable): Pan, answered as handled.
  bool WMGesturePan(bool Begin, TPoint Location) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  // The paint pass, then the inverted guide lines of a column resize over it.
  void Paint() override;
  // Scrolled pixels carry the guides with them: the guides' strips are painted again.
  void WMScrolled(Integer DX, Integer DY) override;
  // A drag of the framework's drag and drop that ends without a target clears a
  // multi-selection kept for it.
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
  // A deleted column ends a drag of it.
  void ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2) override;
  // The drag box and the arrows live on the form once shown: the form may free them first.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Keys, focus, activation, scrolling, fonts and size (NxCustomGrid_keys.cpp).
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  bool CMChildKey(Word& Key, TShiftState Shift, TWinControl* Sender) override;
  Integer WMGetDlgCode() override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  void WMActivateApp(bool Active) override;
  void WMHScroll(TScrollCode Code, Integer Pos) override;
  void WMVScroll(TScrollCode Code, Integer Pos) override;
  void CMFontChanged() override;
  void CMParentFontChanged() override;
  void WMSize() override;
  // The design-time hit test: 1 where the form designer leaves the mouse to the grid (the
  // header, a column resize or a pressed header), else 0.
  Integer CMDesignHitTest(Integer X, Integer Y);

 protected:
  void BodyMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y, bool& ClearSelection);
  void BodyMouseMove(TShiftState Shift, Integer X, Integer Y, const TPoint& OldCell);
  void BodyMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void HeaderMouseMove(TShiftState Shift, Integer X, Integer Y);
  void FooterMouseMove(TShiftState Shift, Integer X, Integer Y);
  void IndicatorMouseMove(Integer X, Integer Y);
  void ShowCellHint(Integer ACol, Integer ARow, const String& Text);
  void ShowTextFitHint(Integer ACol, Integer ARow);
  void HideHint();
  // The rectangle the focus frame of the selected cell or row covers (empty when none shows).
  TRect FocusFrameRect();
  bool HasVisibleRows();
  void PageUpKey();
  void PageDownKey();
  void HomeEndKey(bool End, TShiftState Shift);
  void TypeAhead(Char Key);
  // Dragging (NxCustomGrid_drag.cpp).
  void CreateDragWindows();
  void FreeDragWindows();
  bool StartColumnDrag(TShiftState Shift, Integer X, Integer Y);
  void DragBoxMove(TObject* Sender, Integer X, Integer Y);
  void DragBoxDrop(TObject* Sender, Integer X, Integer Y);
  // Whether the column may drop at Target by the fixed-column lock.
  bool ColumnDropAllowed(TNxCustomColumn* Column, Integer Target);
  void RowMoveMouseMove(TShiftState Shift, Integer X, Integer Y);
  void EndRowMove(Integer X, Integer Y);
  Integer RowDropSignY(Integer Row);
  void InvalidateDropSign(Integer Row);
  void ShowDropSign(Integer Row);
  void PaintDropSign();
  void StartRowResize(Integer Row, Integer X, Integer Y);
  void RowResizeMouseMove(Integer X, Integer Y);
  void EndRowResize();
  void InvalidateRowGuide();
  void PaintRowGuide();
  // Ends every drag without a drop: box, arrows, drop sign and guides gone, no mouse state.
  void CancelDrags();
  // Cells of the rows From..To of column Index matched by Options; -1 when none matches.
  Integer FindInColumns(const Integer* Columns, std::size_t Count, Integer From, Integer To, const String& S,
                        TSearchOptions Options);
  void SelectFoundRow(Integer Row);
  // Hints need the grid's form to be the active form; column and cell hints also need the
  // application's hint switch.
  bool HintAllowed(bool NeedsHintSwitch);
  void SetGridCursor(TCursor Value);
  void InvalidateGuide(Integer X);
  void PaintResizingGuides();
  // The play of a real cell that has one (nil otherwise).
  TColumnPlay* CellPlay(const TPoint& Cell);
  bool InDesignMode() const { return ComponentState().Contains(csDesigning); }

  bool FCanDeselect = false;
  bool FClickOnSelected = false;
  TColumnDragBox* FColumnDragBox = nullptr;
  TDragArrow* FDownDragArrow = nullptr;
  TNxCustomColumn* FDragDropColumn = nullptr;
  TNxCustomColumn* FFooterHintColumn = nullptr;
  TNxCustomColumn* FHeaderHintColumn = nullptr;
  THintPosition FHintPosition = hpNone;
  TPoint FHoverCell{-1, -1};
  Integer FLastFoundRow = -1;
  Integer FLeftResizingGuide = 0;
  TNxCustomColumn* FMouseDownColumn = nullptr;
  TPoint FMouseDownPoint{-1, -1};
  Integer FMouseDownRow = -1;
  Integer FMoveRow = -1;
  TPoint FOldClickCell{-1, -1};
  Integer FOldHeight = 0;
  Integer FOldWidth = 0;
  Integer FOldRowPosition = -1;
  TPoint FPanPoint{};
  TPoint FRangeEnd{-1, -1};
  Integer FResizingRow = -1;
  Integer FRightResizingGuide = 0;
  TPoint FRowSizingPos{};
  String FSearchBuffer;
  TTimer* FSearchTimer = nullptr;
  Integer FSizeDelta = 0;
  TNxCustomColumn* FSizeProgressColumn = nullptr;
  TNxCustomColumn* FSizeReadyColumn = nullptr;
  TDragArrow* FUpDragArrow = nullptr;
  THintWindow* FHintWindow = nullptr;
  TPoint FMouseOverCell{-1, -1};

 private:
  // The factory the hint window was made with (the application's hint window class then).
  const std::type_info* FHintWindowFactory = nullptr;
  // The resize guides are overlay state drawn at the end of every paint pass.
  bool FGuidesShown = false;
  // The row drop sign and the row-resize guide: overlay state as well.
  Integer FDropSignRow = -1;
  bool FRowGuideShown = false;
  bool FPanning = false;
};
