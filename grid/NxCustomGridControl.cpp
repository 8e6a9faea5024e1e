/*
 * Holds the state shared by all grid layers: the columns, the style displays, the options, the
 * selection and the update count. Column changes come in through three callbacks set in the
 * constructor, and are turned here into repaints, scroll bar updates, editor moves and user
 * events. Property setters store a value and then refresh what depends on it, while the Refresh
 * methods work out the smallest rectangle and pass it to InvalidateArea. Selection runs through
 * SelectCell, whose result the colour methods at the end read back when cells are painted. Storage
 * of rows is left to descendants, so several row methods here only keep the view and the editor in
 * step.
 */
#include "grid/NxCustomGridControl.h"

#include <algorithm>

#include "grid/NxDisplays.h"
#include "grid/NxEdit.h"
#include "grid/NxThemesSupport.h"
#include "grid/NxSharedDraw.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

FENWIC_IMPLEMENT_CLASS(TNxCustomGridControl, TNxScrollControl)

void AbstractError() { throw EAbstractError(u"Abstract Error"); }

// --- construction ------------------------------------------------------------------------------

namespace {
// The column classes and the data grid, so that streams name them (once per process).
void RegisterGridClasses() {
  // The flag is raised before registering, so every grid after the first skips the list.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({TNxTextColumn::StaticClass(), TNxIncrementColumn::StaticClass(),
                   TNxVirtualColumn::StaticClass(), TNxEdit::StaticClass()});
}
}  // namespace

TNxCustomGridControl::TNxCustomGridControl(TComponent* AOwner) : TNxScrollControl(AOwner) {
  RegisterGridClasses();
  TClass cls = GetColumnsClass();
  // The plain collection is built directly and other classes through their metaclass. The cast is
  // unchecked, so GetColumnsClass must name a class derived from TNxColumns.
  FColumns = cls == TNxColumns::StaticClass() ? new TNxColumns(this) : static_cast<TNxColumns*>(cls->Create(this));
  FColumns->OnRepaint = [this](TObject* Sender, TColumnsOperation Op, Integer V1, Integer V2) {
    HandleColumnsRepaint(Sender, Op, V1, V2);
  };
  FColumns->OnColumnChange = [this](TObject* Sender, TNxCustomColumn* C, TColumnChangeKind K, Integer P) {
    HandleColumnChange(Sender, C, K, P);
  };
  FColumns->OnChange = [this](TObject*, TColumnsOperation Op, Integer V1, Integer V2) {
    ColumnsChanged(Op, V1, V2);
    // A first value of -1 means that no single column is concerned, so no data event is raised.
    // Apart from opDelete and opInsert, any operation that carries an index is reported as
    // dcAddColumn.
    if (V1 != -1) {
      TDataChange kind = Op == opDelete ? dcDeleteColumn : Op == TColumnsOperation::opInsert ? dcInsertColumn
                                                                                             : dcAddColumn;
      DoDataChange(kind, V1);
    }
  };
  // The collection was created before the grid could answer for it: install its layout
  // handler now.
  ColumnsHostSetOnUpdateColumns([this] { FColumns->UpdateColumns(false); });
  // The default display has to stay first, because the next line takes element 0 as the current
  // one.
  FStyleDisplays = {new TDefaultStyleDisplay(this), new TFlatStyleDisplay(this), new TOffice2007StyleDisplay(this),
                    new TOffice2010StyleDisplay(this), new TOldStyleDisplay(this), new TOutlookStyleDisplay(this),
                    new TVistaStyleDisplay(this)};
  FCurrentStyleDisplay = FStyleDisplays[0];
  FCurrentStyleDisplay->SetCanvas(Canvas());
  // The same margins SetBorderStyle uses for a single border; both places must agree.
  SetNonClientMargins(TRect{2, 2, 2, 2});  // bsSingle
  // Called once by hand because the handler registered next only hears of later theme changes.
  // That handler captures the grid, so its id is kept for the destructor to remove it.
  ThemeChanged();
  FThemeHandler = AddThemeChangedHandler([this] { ThemeChanged(); });
  SetTabStop(true);
  SetBounds(Left(), Top(), 250, 150);
  FGridSpace.fill(0);
  SetColor(clWindow);
}

TNxCustomGridControl::~TNxCustomGridControl() {
  // Raised first: deleting the columns can still call back into ColumnsChanged,
  // HandleColumnsRepaint and HandleColumnChange, and those test this flag before touching the
  // window.
  FDestroyingGrid = true;
  RemoveThemeChangedHandler(FThemeHandler);
  if (FThemeHandle) CloseThemeData(FThemeHandle);
  // Only the pointer is dropped; the editor is not deleted here.
  FInplaceEdit = nullptr;
  OnUpdateColumns = nullptr;
  delete FColumns;
  FColumns = nullptr;
  for (TStyleDisplay*& d : FStyleDisplays) {
    delete d;
    d = nullptr;
  }
  FCurrentStyleDisplay = nullptr;
}

// Wraps a handler without parameters into the event's signature. There is one slot, so a new
// handler replaces the previous one, and an empty function clears it.
void TNxCustomGridControl::ColumnsHostSetOnUpdateColumns(std::function<void()> Handler) {
  if (Handler) OnUpdateColumns = [h = std::move(Handler)](TObject*) { h(); };
  else OnUpdateColumns = nullptr;
}

// Hands out the columns by index, not in their order on screen, which is what PositionItem
// follows. Once the destructor has cleared FColumns there is nothing to report.
void TNxCustomGridControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (!FColumns) return;
  for (Integer i = 0; i < FColumns->Count(); ++i) Proc(FColumns->Item(i));
}

// --- property setters ----------------------------------------------------------------------------

void TNxCustomGridControl::SetAppearanceOptions(TAppearanceOptions Value) {
  FAppearanceOptions = Value;
  UpdateGridSpace();
  Invalidate();
}

void TNxCustomGridControl::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  SetNonClientMargins(Value == bsSingle ? TRect{2, 2, 2, 2} : TRect{});
  Invalidate();
}

void TNxCustomGridControl::SetCaption(const String& Value) {
  FCaption = Value;
  TRect r = GetBodyRect();
  // The body rectangle is widened to the whole client width, so that the strips beside the body
  // repaint too.
  r.Left = 0;
  r.Right = ClientWidth();
  InvalidateArea(r);
}

void TNxCustomGridControl::SetEnableVisualStyles(bool Value) {
  FEnableVisualStyles = Value;
  Invalidate();
}

void TNxCustomGridControl::SetFixedCols(Integer Value) {
  FFixedCols = Value;
  // The count is held both by the grid and by the collection. The refresh code reads the grid's
  // copy to decide whether a column scrolls, so the two must stay equal.
  FColumns->SetFixedCols(Value);
  Invalidate();
}

void TNxCustomGridControl::SetFooterSize(Integer Value) {
  FFooterSize = Value;
  Invalidate();
}

void TNxCustomGridControl::SetGridLinesColor(TColor Value) {
  FGridLinesColor = Value;
  Invalidate();
}

void TNxCustomGridControl::SetGridLinesStyle(TGridLinesStyle Value) {
  FGridLinesStyle = Value;
  UpdateGridSpace();
  Invalidate();
}

void TNxCustomGridControl::SetGridStyle(TGridStyle Value) {
  if (FGridStyle == Value) return;
  FGridStyle = Value;
  GridStyleChanged();
  if (Value == gsSlides) {
    // Slides have no input row to stay in, so the editor is closed and the flag cleared directly.
    // SetInputSelected would also refresh several areas, which the full Invalidate below makes
    // needless.
    EndEditing();
    FInputSelected = false;
  }
  Invalidate();
  // Rows and slides differ in height and place, so the editor and both scroll bars are worked out
  // again after every switch of style.
  UpdateEditorPosition();
  UpdateHorzScrollBar();
  UpdateVertScrollBar();
}

void TNxCustomGridControl::SetHeaderSize(Integer Value) {
  FHeaderSize = Value;
  Invalidate();
  UpdateEditorPosition();
}

void TNxCustomGridControl::SetHeaderStyle(THeaderStyle Value) {
  if (FHeaderStyle == Value) return;
  FHeaderStyle = Value;
  ApplyHeaderStyle();
}

void TNxCustomGridControl::SetHideScrollBar(bool Value) {
  FHideScrollBar = Value;
  VertScrollBar()->SetAutoHide(Value);
}

void TNxCustomGridControl::SetHighlightedTextColor(TColor Value) {
  FHighlightedTextColor = Value;
  RefreshSelection();
}

void TNxCustomGridControl::SetInactiveSelectionColor(TColor Value) {
  FInactiveSelectionColor = Value;
  Invalidate();
}

void TNxCustomGridControl::SetIndicatorDrawingOptions(TDrawingOptions Value) {
  FIndicatorDrawingOptions = Value;
  RefreshArea(gaIndicator);
}


void TNxCustomGridControl::SetInputSize(Integer Value) {
  FInputSize = Value;
  Invalidate();
}

void TNxCustomGridControl::SetOptions(TGridOptions Value) {
  // Compared before FOptions is overwritten. Only the indicator changes where the columns start,
  // so the column layout is redone for that option alone.
  bool indicatorChanged = Value.Contains(goIndicator) != FOptions.Contains(goIndicator);
  FOptions = Value;
  if (indicatorChanged) DoUpdateColumns();
  UpdateGridSpace();
  // Options may be set before the window exists, for example while a form loads. The layout above
  // is updated even then, but repainting and scroll bars need a handle.
  if (HandleAllocated()) {
    Invalidate();
    UpdateEditorPosition();
    UpdateHorzScrollBar();
  }
}

void TNxCustomGridControl::SetSlidesOptions(TGridSlideOptions Value) {
  FSlideOptions = Value;
  Invalidate();
}

void TNxCustomGridControl::SetSlideCaptionColor(TColor Value) {
  FSlideCaptionColor = Value;
  Invalidate();
}

void TNxCustomGridControl::SetSlideSelectionColor(TColor Value) {
  FSlideSelectionColor = Value;
  Invalidate();
}

void TNxCustomGridControl::SetSlideSize(Integer Value) {
  FSlideSize = Value;
  UpdateVertScrollBar();
  Invalidate();
}

void TNxCustomGridControl::SetSortedStyle(TSortedStyle Value) {
  FSortedStyle = Value;
  Invalidate();
}

void TNxCustomGridControl::SetVersion(const String&) { FVersion = u"5.9.9"; }

void TNxCustomGridControl::SetRowSize(Integer Value) {
  if (Value <= 0) return;
  FRowSize = Value;
  RefreshArea(gaBody);
  RefreshArea(gaInput);
  RefreshArea(gaIndicator);
  UpdateEditorPosition();
}

void TNxCustomGridControl::SetRowHeight(Integer Index, Integer Value) { DoChangeRowHeight(Index, Value); }

// Grows with a single AddRow for the difference and shrinks by deleting the last row until the
// count fits: going from 10 rows to 7 deletes rows 9, 8 and 7. The loop asks for the count anew
// each time, so it ends only if DeleteRow really removes a row.
void TNxCustomGridControl::SetRowCount(Integer Value) {
  if (Value < 0) return;
  Integer count = GetRowCount();
  if (Value > count) {
    AddRow(Value - count);
    return;
  }
  while (GetRowCount() > Value) DeleteRow(GetRowCount() - 1);
}

// --- update counting and simple operations -----------------------------------------------------

void TNxCustomGridControl::BeginUpdate() { ++FUpdateCount; }

// Calls nest: after two BeginUpdate calls the first EndUpdate only counts down from 2 to 1, and
// the second repaints. The areas are refreshed as a whole because many methods skip their own
// refresh while updating.
void TNxCustomGridControl::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  RefreshArea(gaBody);
  RefreshArea(gaHeader);
  RefreshArea(gaFooter);
  RefreshArea(gaIndicator);
  UpdateVertScrollBar();
}

bool TNxCustomGridControl::CellBounds(Integer ACol, Integer ARow) {
  return ACol >= 0 && ACol < FColumns->Count() && ARow >= 0 && ARow < GetRowCount();
}

bool TNxCustomGridControl::RowExist(Integer Index) {
  Integer count = GetRowCount();
  return count >= 1 && Index >= 0 && Index < count;
}

void TNxCustomGridControl::ResetView() {
  FFirstRow = 0;
  VertScrollBar()->SetPosition(0);
}

void TNxCustomGridControl::Resort() {
  if (FSortedColumn) SortColumn(FSortedColumn, FSortedColumn->SortKind() == skAscending);
}

void TNxCustomGridControl::SortColumn(TNxCustomColumn* AColumn, bool Asending) {
  if (!AColumn || !AColumn->Options().Contains(coCanSort)) return;
  // The editor is closed before the rows change order, since FEditingCell remembers a row number
  // that would mean another row after the sort.
  EndEditing();
  FSortedColumn = AColumn;
  DoSortColumn(AColumn->Index(), AColumn->SortKind() == skAscending);
}

Integer TNxCustomGridControl::GetSelectedCount() {
  Integer n = 0, count = GetRowCount();
  for (Integer i = 0; i < count; ++i)
    if (GetSelected(i)) ++n;
  return n;
}

Integer TNxCustomGridControl::GetShownRowCount() {
  if (GetRowCount() >= 1 && FColumns->Count() >= 1) return GetVisibleRows();
  return 0;
}

void TNxCustomGridControl::ClearSelection() {
  Integer count = GetRowCount();
  for (Integer i = 0; i < count; ++i)
    if (GetSelected(i)) SetSelected(i, false);
}

void TNxCustomGridControl::ClearRows() {
  FFirstRow = 0;
  FSelectedColumn = 0;
  SetSelectedRow(-1);
  // Set directly as well, because SetSelectedRow does nothing when there are no rows left, and
  // SelectCell may refuse the change.
  FSelectedRow = -1;
  EndEditing();
}

void TNxCustomGridControl::InsertRow(Integer Pos, Integer Count) {
  EndEditing();
  // A row inserted above the first visible one becomes the first visible row itself. With the bar
  // at the top the view follows it, so the new row shows instead of landing above the window.
  if (Pos < FFirstVisibleRow) FFirstVisibleRow = Pos;
  if (VertScrollBar()->Position() == 0) FFirstRow = FFirstVisibleRow;
}

void TNxCustomGridControl::MoveRow(Integer FromPos, Integer ToPos) {
  Invalidate();
  EndEditing();
}

// The search includes Index itself and returns Index unchanged when nothing visible follows, so
// the result alone does not prove a visible row. With only rows 0 and 3 of five visible, 1 gives 3
// but 4 gives 4.
Integer TNxCustomGridControl::GetNextVisibleRow(Integer Index) {
  Integer count = GetRowCount();
  for (Integer r = std::max(0, Index); r < count; ++r)
    if (GetRowVisible(r)) return r;
  return Index;
}

// The mirror of GetNextVisibleRow: an Index past the end starts at the last row, and without a hit
// Index comes back as given.
Integer TNxCustomGridControl::GetPrevVisibleRow(Integer Index) {
  for (Integer r = std::min(Index, GetRowCount() - 1); r >= 0; --r)
    if (GetRowVisible(r)) return r;
  return Index;
}

void TNxCustomGridControl::SetRowVisible(Integer Index, bool Value) {
  if (Value) {
    if (Index < FFirstVisibleRow) FFirstVisibleRow = Index;
    if (Index > FLastVisibleRow) FLastVisibleRow = Index;
  } else {
    // The search starts at the row being hidden, so a descendant must have stored the new
    // visibility before calling this; otherwise the hidden row is found again as the first visible
    // one.
    if (Index == FFirstVisibleRow) FFirstVisibleRow = GetNextVisibleRow(Index);
    // Starts from the old last row, so nothing changes while that row is still visible.
    FLastVisibleRow = GetPrevVisibleRow(FLastVisibleRow);
  }
}

// Finds the Count-th visible row, with FFirstRow counting as the first. With FFirstRow 5, Count 3
// and row 6 hidden, rows 7 and 8 are passed and 8 is returned; with all rows visible the shortcut
// gives 5 + 3 - 1 = 7. The walk stops at the last row when there are too few.
Integer TNxCustomGridControl::GetVisibleRowFromTop(Integer Count) {
  Integer r = FFirstRow;
  if (Count <= 1) return r;
  Integer last = GetRowCount() - 1;
  if (AllRowsVisible()) return std::max(FFirstRow, std::min(last, FFirstRow + Count - 1));
  Integer passed = 0;
  while (r < last && passed < Count - 1) {
    ++r;
    if (GetRowVisible(r)) ++passed;
  }
  return r;
}

// Counts from the smaller end up to but not including the larger, in whichever order they are
// given: 2 and 6 cover rows 2 to 5 and give 4 when all are visible. Ends outside the grid are cut
// to it.
Integer TNxCustomGridControl::CountVisibleRowsBetween(Integer A, Integer B) {
  Integer lo = std::max(0, std::min(A, B)), hi = std::min(std::max(A, B), GetRowCount());
  if (hi <= lo) return 0;
  if (AllRowsVisible()) return hi - lo;
  Integer n = 0;
  for (Integer r = lo; r < hi; ++r)
    if (GetRowVisible(r)) ++n;
  return n;
}

// The scroll position counts visible rows only, so it has to be turned into a row number. At
// position 2 with row 1 hidden, rows 0 and 2 are counted and the result is 3. It can equal the row
// count when the position lies past the end.
Integer TNxCustomGridControl::GetRowFromScrollPosition() {
  Integer pos = VertScrollBar()->Position();
  Integer count = GetRowCount();
  if (AllRowsVisible()) return std::clamp(pos, 0, count);
  Integer seen = 0, r = 0;
  while (r < count && seen < pos) {
    if (GetRowVisible(r)) ++seen;
    ++r;
  }
  return r;
}

// --- virtual defaults ----------------------------------------------------------------------------

void TNxCustomGridControl::WriteEditedValue(const String& Value) {
  SetCells(FEditingCell.X, FEditingCell.Y, Value);
}

bool TNxCustomGridControl::PrepareCellPaint(Integer ACol, Integer ARow, TCellState State) {
  TCanvas* c = Canvas();
  if (!c) return false;
  TNxCustomColumn* column = FColumns->Item(ACol);
  // The column's font is copied to the canvas first, and colour and bold are changed on that copy,
  // so the column keeps its own font. Assigning later would undo both changes.
  c->Font()->Assign(column->Font());
  c->Font()->SetColor(Enabled() ? GetActualCellFontColor(ACol, ARow) : clGrayText);
  if (State.Contains(csBoldTextSelection)) {
    TFontStyles s = c->Font()->Style();
    s.Include(fsBold);
    c->Font()->SetStyle(s);
  }
  return false;
}

TColor TNxCustomGridControl::GetCellColor(Integer ACol, Integer ARow) { return FColumns->Item(ACol)->Color(); }

String TNxCustomGridControl::GetCellHint(Integer ACol, Integer ARow) {
  String value;
  DoCellHint(ACol, ARow, value);
  return value;
}

bool TNxCustomGridControl::IsCellHidden(Integer ACol, Integer ARow) {
  // Starts as true, so a cell counts as hidden only when a handler says so.
  bool showing = true;
  DoCellShowing(ACol, ARow, showing);
  return !showing;
}

void TNxCustomGridControl::DoCustomDrawFooter(TObject*, Integer Index, TRect Rect) {
  CallEvent(OnCustomDrawFooter, this, Index, Rect);
}

void TNxCustomGridControl::DoCustomDrawHeader(TObject*, Integer Index, TRect Rect) {
  CallEvent(OnCustomDrawHeader, this, Index, Rect);
}

bool TNxCustomGridControl::DoRowMove(Integer FromPos, Integer ToPos) {
  // Without a handler the move is accepted.
  bool accept = true;
  CallEvent(OnRowMove, this, FromPos, ToPos, accept);
  return accept;
}

// --- columns ---------------------------------------------------------------------------------------

void TNxCustomGridControl::ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2) {
  // The editor is tied to a column by index, and that column may be the one that went away.
  if (Operation == opDelete || Operation == opClear) EndEditing();
  if (!FDestroyingGrid) UpdateHorzScrollBar();
}

void TNxCustomGridControl::HandleColumnsRepaint(TObject*, TColumnsOperation Operation, Integer, Integer) {
  if (FDestroyingGrid) return;
  // After a clear there is no column left to place the editor by; ColumnsChanged ends editing for
  // that case.
  if (Operation != opClear) UpdateEditorPosition();
  Invalidate();
}

void TNxCustomGridControl::HandleColumnChange(TObject*, TNxCustomColumn* AColumn, TColumnChangeKind ChangeKind,
                                              Integer Param) {
  if (!HandleAllocated() || FDestroyingGrid || !AColumn) return;
  // The input value shows in the input row only, so neither the body nor the editor needs
  // attention.
  if (ChangeKind == ccInputChange) {
    RefreshColumn(AColumn, gaInput);
    return;
  }
  if ((FGridState.Contains(gtEdit) || FGridState.Contains(gtInput)) &&
      (ChangeKind == ccPosition || ChangeKind == ccSorted || ChangeKind == ccVisible || ChangeKind == ccWidth))
    UpdateEditorPosition();
  switch (ChangeKind) {
    case ccPosition:
      DoColumnMove(AColumn->Index(), Param, AColumn->Position());
      Invalidate();
      break;
    case ccVisible:
      UpdateHorzScrollBar();
      Invalidate();
      break;
    case ccUndefined:
      RefreshColumn(AColumn, gaNone);
      break;
    case ccRevertStyle:
      RevertStyle(AColumn->Index());
      break;
    case ccSlideChanged:
      RefreshColumnSlide(AColumn);
      DoSlideChange(AColumn->Index());
      break;
    case ccUnsorted:
      RefreshColumn(AColumn, gaHeader);
      // The body of a sorted column is tinted by GetActualCellColor only with this option, so
      // otherwise the header is enough.
      if (FAppearanceOptions.Contains(aoIndicateSortedColumn)) RefreshColumn(AColumn, gaBody);
      // Another column may already have become the sorted one, in which case its pointer must
      // survive the old column's notice.
      if (FSortedColumn == AColumn) FSortedColumn = nullptr;
      break;
    case ccWidth:
      // During an update nothing is scrolled, as the pixels on screen may be stale and EndUpdate
      // repaints the areas anyway. Param is the change in width.
      if (!IsUpdating()) ScrollAfterColumnResize(AColumn, Param, FGridStyle == gsSlides);
      DoColumnResize(AColumn->Index());
      UpdateHorzScrollBar();
      break;
    case ccSorted:
    case ccSortTypeChange:
      // A new sort kind or sort type on a column that is not sorted leaves the rows alone.
      if (AColumn->Sorted()) {
        RefreshColumn(AColumn, gaHeader);
        SortColumn(AColumn, AColumn->SortKind() == skAscending);
      }
      break;
    default:
      break;
  }
}

// Repaints the strip of the resized column and moves what lies to its right by Delta instead of
// painting it anew. In the slide style only the header strip moves. A column that reaches the
// right edge of the window leaves an empty clip, and nothing is scrolled.
void TNxCustomGridControl::ScrollAfterColumnResize(TNxCustomColumn* Column, Integer Delta, bool HeaderOnly) {
  // Fixed columns stay put when the grid scrolls sideways, so the scroll offset is taken off for
  // the others only.
  Integer pos = Column->Position() < FFixedCols ? 0 : HorzScrollBar()->Position();
  Integer left = Column->Left() - pos;
  InvalidateArea(TRect{left, 0, left + Column->Width(), ClientHeight()});
  Integer right = left + Column->Width();
  TRect clip{right, 0, ClientWidth(), HeaderOnly ? FHeaderSize : ClientHeight()};
  if (clip.Right > clip.Left && clip.Bottom > clip.Top) ScrollWindow(Delta, 0, &clip);
}

// --- cells by name -------------------------------------------------------------------------------------

namespace {
// A row or column given as a number: numeric Variants, or texts of decimal digits with an
// optional sign (no hexadecimal forms: "x1" is a name, not 1).
bool VariantToInt(const Variant& V, Integer& Out) {
  // A value that cannot be converted raises, which is turned into a plain "no" here so that the
  // caller can report the address in its own words.
  if (!V.IsString()) {
    try {
      Int64 v = V.AsInt64();
      if (v < INT32_MIN || v > INT32_MAX) return false;
      Out = static_cast<Integer>(v);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  String t = Trim(V.AsString());
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
  // An empty text or a lone sign is not a number.
  if (i >= t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return false;
    v = v * 10 + (t[i] - u'0');
    // Checked after every digit, so a long text cannot overflow v. The limit is one above the
    // largest Integer because the sign is applied later: "-2147483648" passes, while "2147483648"
    // gets through here and is refused by the range check below.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  Out = static_cast<Integer>(v);
  return true;
}
}  // namespace

// Tries the words First, Last and Selected without regard to case, then for columns the column
// name, then a number, so a column named "3" wins over index 3. First and Last mean indexes, not
// places on screen. The result is not checked against the grid: Last gives -1 when there are no
// rows. A text that fits nothing raises an exception.
void TNxCustomGridControl::ResolveCellAddress(const Variant& ACol, const Variant& ARow, Integer& Col, Integer& Row) {
  String rowText = ARow.AsString();
  if (SameText(rowText, u"First")) Row = 0;
  else if (SameText(rowText, u"Last")) Row = GetRowCount() - 1;
  else if (SameText(rowText, u"Selected")) Row = GetSelectedRow();
  else if (!VariantToInt(ARow, Row))
    throw Exception(Format(u"Invalid Rowname '%s' for '%s:%s'.", {rowText, ClassName(), Name()}));
  String colText = ACol.AsString();
  if (SameText(colText, u"First")) Col = 0;
  else if (SameText(colText, u"Last")) Col = FColumns->Count() - 1;
  else if (SameText(colText, u"Selected")) Col = FSelectedColumn;
  else if (TNxCustomColumn* c = FColumns->GetColumn(colText); c && !colText.empty()) Col = c->Index();
  else if (!VariantToInt(ACol, Col))
    throw Exception(Format(u"Invalid Columnname '%s' for '%s:%s'.", {colText, ClassName(), Name()}));
}

String TNxCustomGridControl::GetCellsByName(const Variant& ACol, const Variant& ARow) {
  Integer c = 0, r = 0;
  ResolveCellAddress(ACol, ARow, c, r);
  return GetCells(c, r);
}

void TNxCustomGridControl::SetCellsByName(const Variant& ACol, const Variant& ARow, const String& Value) {
  Integer c = 0, r = 0;
  ResolveCellAddress(ACol, ARow, c, r);
  SetCells(c, r, Value);
}

// --- refresh -------------------------------------------------------------------------------------------

void TNxCustomGridControl::InvalidateArea(const TRect& Rect) {
  // Callers may pass rectangles that clipping has left empty or reversed; those are dropped here.
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  InvalidateRect(&Rect);
}

void TNxCustomGridControl::Invalidate() {
  InvalidateArea(ClientRect());
  inherited::Invalidate();
}

void TNxCustomGridControl::RefreshArea(TGridArea Area) {
  switch (Area) {
    case gaBody: InvalidateArea(GetBodyRect()); break;
    case gaFooter: if (FOptions.Contains(goFooter)) InvalidateArea(GetFooterRect()); break;
    case gaHeader: if (FOptions.Contains(goHeader)) InvalidateArea(GetHeaderRect()); break;
    case gaIndicator: if (FOptions.Contains(goIndicator)) InvalidateArea(GetIndicatorRect()); break;
    case gaInput: if (FOptions.Contains(goInput)) InvalidateArea(GetInputRect()); break;
    default: break;
  }
}

void TNxCustomGridControl::RefreshCell(Integer ACol, Integer ARow) {
  if (!CellBounds(ACol, ARow)) return;
  TRect r = GetCellRect(ACol, ARow);
  // The spacing to the right and below is included, so that the lines next to the cell repaint
  // with it.
  r.Right += FGridSpace[lpRight];
  r.Bottom += FGridSpace[lpBottom];
  InvalidateArea(r);
}

void TNxCustomGridControl::RefreshColumn(TNxCustomColumn* Column, TGridArea Area) {
  if (IsUpdating() || !Column) return;
  // gaNone stands for the full height of the window, any other area for its own strip.
  TRect r = Area == gaNone ? ClientRect() : ColumnsHostAreaRect(Area);
  r.Left = Column->Left();
  if (Column->Position() >= FFixedCols) r.Left -= HorzScrollBar()->Position();
  r.Right = r.Left + Column->Width();
  InvalidateArea(r);
}

// Takes the two rows in either order. ToPos may lie one past the last row, where no row height
// exists and FRowSize stands in. The strip starts at 0 so that it takes in the indicator, and is
// cut to the body's top and the window's bottom.
void TNxCustomGridControl::RefreshRange(Integer FromPos, Integer ToPos) {
  if (FromPos > ToPos) std::swap(FromPos, ToPos);
  TRect body = GetBodyRect();
  Integer top, bottom;
  if (FGridStyle == gsReport) {
    top = GetRowTop(FromPos);
    bottom = GetRowTop(ToPos) + (ToPos < GetRowCount() ? GetRowHeight(ToPos) : FRowSize);
  } else {
    top = GetSlideTop(FromPos);
    bottom = GetSlideTop(ToPos) + FSlideSize;
  }
  InvalidateArea(TRect{0, std::max(top, body.Top), body.Right, std::min(bottom, ClientHeight())});
}

void TNxCustomGridControl::RefreshRow(Integer Index, bool BorderOnly) {
  // Rows outside the part now on screen have nothing to repaint.
  if (!RowExist(Index) || Index < FFirstRow || Index > FLastRow) return;
  TRect r = GetRowRect(Index);
  r.Left = 0;
  if (!BorderOnly) {
    InvalidateArea(r);
    return;
  }
  // Only the one-pixel border repaints.
  InvalidateArea(TRect{r.Left, r.Top, r.Right, r.Top + 1});
  // The side strips leave out the first and last pixel line, which the top and bottom strips
  // already cover.
  InvalidateArea(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
  InvalidateArea(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
  InvalidateArea(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
}

void TNxCustomGridControl::RefreshRowGrid(Integer Index) {
  TRect r = FGridStyle == gsReport ? GetRowRect(Index) : GetSlideRect(Index);
  InvalidateArea(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom - 1 + FGridSpace[lpBottom]});
}

void TNxCustomGridControl::RefreshSlide(Integer Index, bool BorderOnly) {
  TRect r = GetSlideRect(Index);
  if (!BorderOnly) {
    InvalidateArea(r);
    return;
  }
  // Everything but the inner part (3 pixels in from the sides, 4 from top and bottom).
  InvalidateArea(TRect{r.Left, r.Top, r.Right, r.Top + 4});
  InvalidateArea(TRect{r.Left, r.Bottom - 4, r.Right, r.Bottom});
  InvalidateArea(TRect{r.Left, r.Top + 4, r.Left + 3, r.Bottom - 4});
  InvalidateArea(TRect{r.Right - 3, r.Top + 4, r.Right, r.Bottom - 4});
}

void TNxCustomGridControl::RefreshRowIndicator(Integer Index) {
  if (!RowExist(Index)) return;
  TRect r = GetRowRect(Index);
  r.Right = NxIndicatorWidth;
  r.Top -= FGridSpace[lpTop];
  r.Bottom += FGridSpace[lpBottom];
  InvalidateArea(r);
}

void TNxCustomGridControl::RefreshSelection() {
  if (FInputSelected) InvalidateArea(GetInputRect());
  if (FColumns->Count() == 0 || GetRowCount() == 0) return;
  // In cell mode one cell carries the selection; with full rows every selected row near the view
  // is refreshed.
  if (!FOptions.Contains(goSelectFullRow)) {
    RefreshCell(FSelectedColumn, GetSelectedRow());
    return;
  }
  Integer stop = FFirstRow + GetVisibleCount(false);
  Integer count = GetRowCount();
  for (Integer r = FFirstRow; r < count && r <= stop; ++r)
    if (GetSelected(r)) RefreshRow(r);
}

void TNxCustomGridControl::RefreshSelectedSlides() {
  Integer stop = FFirstRow + GetVisibleCount(false);
  Integer count = GetRowCount();
  for (Integer r = FFirstRow; r < count && r <= stop; ++r)
    if (GetSelected(r)) RefreshSlide(r);
}

void TNxCustomGridControl::RefreshRowsFrom(Integer Index, Integer Count) {
  TRect body = GetBodyRect();
  TRect r = FGridStyle == gsReport ? GetRowRect(Index) : GetSlideRect(Index);
  Integer rows = GetRowCount();
  // Extends the rectangle row by row until the body's bottom, the last row or the limit is
  // reached. Count is measured from row 0: with Index 3 and Count 10, at most 7 further rows are
  // added.
  for (Integer i = Index + 1, n = 0; i < rows && n < Count - Index && r.Bottom < body.Bottom; ++i, ++n)
    r.Bottom += GetActualRowHeight(i) + FGridSpace[lpBottom];
  r.Bottom = std::min(r.Bottom, body.Bottom);
  InvalidateArea(r);
}

void TNxCustomGridControl::ScrollBodyFrom(Integer Top, Integer DY) {
  // While updating the scroll is skipped, because EndUpdate repaints the whole body.
  if (IsUpdating() || DY == 0) return;
  TRect body = GetBodyRect();
  TRect clip{0, std::max(Top, body.Top), ClientWidth(), body.Bottom};
  if (clip.Bottom <= clip.Top) return;
  ScrollWindow(0, DY, &clip);
}

// --- selection -----------------------------------------------------------------------------------------

bool TNxCustomGridControl::Focused() const {
  if (TWinControl::Focused()) return true;
  // The in-place editor takes the keyboard focus from the grid, but the grid still counts as
  // focused then; otherwise the selection would switch to its inactive look during every edit.
  auto* editor = ObjectAs<TWinControl>(FInplaceEdit);
  return editor && editor->Focused();
}

// Every change of the selected cell comes through here. After the checks the new cell is stored,
// then one branch finishes the work: input row, Ctrl toggle, Shift range, full row or single cell.
// The first three return early, so AutoEdit opens an editor only after a plain selection.
void TNxCustomGridControl::SelectCell(Integer ACol, Integer ARow, TShiftState Shift, bool Deselect, bool AutoEdit) {
  bool accept = CanSelectCell(ACol, ARow);
  DoBeforeSelect(ACol, ARow, accept);
  if (!accept) return;
  bool shiftKey = Shift.Contains(ssShift), ctrlKey = Shift.Contains(ssCtrl);
  // Has to come before the old cell is read. NoSelection resets the row to -1, so the steps below
  // see a changed cell and do not report a deselected one.
  if (FGridState.Contains(gtMultiSelect) && Deselect && !shiftKey && !ctrlKey) NoSelection();
  if (!FColumns->Exists(ACol) || !FColumns->Item(ACol)->Enabled()) return;
  Integer oldCol = FSelectedColumn, oldRow = FSelectedRow;
  FSelectedColumn = ACol;
  FSelectedRow = ARow;
  bool cellChanged = oldCol != ACol || oldRow != ARow;
  bool rowChanged = oldRow != ARow;
  if (cellChanged) {
    // The fields already hold the new cell when this event is raised, so handlers get the old one
    // through the arguments.
    if (CellBounds(oldCol, oldRow)) DoDeselectCell(oldCol, oldRow);
    if (FGridState.Contains(gtEdit)) EndEditing();
  }
  if (FAutoScroll && RowExist(ARow)) ScrollToRow(ARow);
  // In the input row only the column matters, so two input cells are refreshed and the body
  // selection is left as it is.
  if (FInputSelected) {
    if (oldCol != ACol) {
      DoInputSelectCell(ACol);
      RefreshColumn(FColumns->Item(ACol), gaInput);
      if (FColumns->Exists(oldCol)) RefreshColumn(FColumns->Item(oldCol), gaInput);
    }
    return;
  }
  if (GetRowCount() == 0) return;
  bool updating = IsUpdating();
  auto refreshRow = [&](Integer r) {
    if (updating || !RowExist(r)) return;
    if (FGridStyle == gsSlides) RefreshSlide(r, true);
    else RefreshRow(r);
  };
  bool fullRow = FOptions.Contains(goSelectFullRow);
  bool multi = fullRow && FOptions.Contains(goMultiSelect);
  if (multi && ctrlKey && !shiftKey) {
    // Ctrl flips the one row and makes it the anchor from which a later Shift selection extends.
    FFromSelected = ARow;
    FGridState.Include(gtMultiSelect);
    if (RowExist(ARow)) SetSelected(ARow, !GetSelected(ARow));
    if (rowChanged) refreshRow(oldRow);
    DoSelectCell(ACol, ARow);
    return;
  }
  if (multi && shiftKey) {
    FGridState.Include(gtMultiSelect);
    // The range runs from the anchor to the new row, and the anchor stays: with anchor 4, row 2
    // selects 2 to 4, and row 7 after that selects 4 to 7 and drops 2 and 3. Ctrl with Shift keeps
    // rows outside the range.
    Integer a = std::min(FFromSelected, ARow), b = std::max(FFromSelected, ARow);
    // Without an anchor the range shrinks to the new row alone.
    if (a < 0) a = ARow;
    if (!ctrlKey) {
      Integer count = GetRowCount();
      for (Integer r = 0; r < count; ++r)
        if ((r < a || r > b) && GetSelected(r)) SetSelected(r, false);
    }
    SelectRange(a, b, true);
    if (rowChanged) {
      refreshRow(oldRow);
      refreshRow(ARow);
    }
    DoSelectCell(ACol, ARow);
    return;
  }
  if (fullRow) {
    // Moving sideways within a selected row changes only which cell is marked, so two cells are
    // enough.
    if (!rowChanged && FAppearanceOptions.Contains(aoIndicateSelectedCell) && oldCol != ACol) {
      RefreshCell(ACol, ARow);
      RefreshCell(oldCol, oldRow);
    }
    // In a multi-selection the old row stays selected; it is cleared only when a single row was
    // selected.
    if (rowChanged && !FGridState.Contains(gtMultiSelect) && RowExist(oldRow)) SetSelected(oldRow, false);
    if (RowExist(ARow)) SetSelected(ARow, true);
    FFromSelected = ARow;
    if (!updating) {
      refreshRow(ARow);
      refreshRow(oldRow);
    }
    DoSelectCell(ACol, ARow);
  } else {
    if (cellChanged) {
      if (rowChanged && !updating) {
        // In cell mode the row change shows in the indicator, or on the border of the slides.
        if (FGridStyle == gsReport) {
          RefreshRowIndicator(ARow);
          RefreshRowIndicator(oldRow);
        } else {
          if (RowExist(ARow)) RefreshSlide(ARow, true);
          if (RowExist(oldRow)) RefreshSlide(oldRow, true);
        }
      }
      if (!updating) {
        RefreshCell(ACol, ARow);
        RefreshCell(oldCol, oldRow);
      }
    }
    DoSelectCell(ACol, ARow);
  }
  if (AutoEdit) EditCell(ACol, ARow, String());
}

void TNxCustomGridControl::SetSelectedColumn(Integer Value) {
  if (FColumns->Count() == 0 || Value < 0 || Value >= FColumns->Count()) return;
  SelectCell(Value, GetSelectedRow(), {}, true, false);
}

void TNxCustomGridControl::SetSelectedRow(Integer Value) {
  Integer count = GetRowCount();
  // -1 is allowed and selects no row; anything lower or past the end is ignored.
  if (count < 1 || Value < -1 || Value >= count) return;
  // Must come first: while the input row is selected, SelectCell would take its input branch and
  // leave the body's selection unpainted.
  SetInputSelected(false);
  SelectCell(FSelectedColumn, Value, {}, true, false);
}

void TNxCustomGridControl::SetInputSelected(bool Value) {
  if (FInputSelected == Value) return;
  if (Value) {
    // The row loses its selected mark, but FSelectedRow still remembers it.
    if (RowExist(FSelectedRow) && GetSelected(FSelectedRow)) SetSelected(FSelectedRow, false);
  } else {
    EndEditing();
  }
  FInputSelected = Value;
  RefreshArea(gaInput);
  RefreshArea(gaIndicator);
  RefreshSelection();
}

void TNxCustomGridControl::SelectFirstRow(TShiftState Shift) {
  SetInputSelected(false);
  SelectCell(FSelectedColumn, GetFirstVisibleRow(), Shift, true, false);
  VertScrollBar()->First();
}

void TNxCustomGridControl::SelectLastRow(TShiftState Shift) {
  SetInputSelected(false);
  SelectCell(FSelectedColumn, GetLastVisibleRow(), Shift, true, false);
  VertScrollBar()->Last();
}

void TNxCustomGridControl::SelectFirstColumn() {
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* c = FColumns->PositionItem(p);
    // Columns are tried in screen order. Disabled ones are passed over because SelectCell would
    // refuse them.
    if (c->Visible() && c->Enabled()) {
      SetSelectedColumn(c->Index());
      ScrollToColumn(c);
      return;
    }
  }
}

void TNxCustomGridControl::SelectLastColumn() {
  for (Integer p = FColumns->Count() - 1; p >= 0; --p) {
    TNxCustomColumn* c = FColumns->PositionItem(p);
    if (c->Visible()) {
      SetSelectedColumn(c->Index());
      ScrollToColumn(c);
      return;
    }
  }
}

void TNxCustomGridControl::SelectAll() {
  if (!MultiSelect()) return;
  // Bracketed so that the whole selection repaints once at the end instead of row by row.
  BeginUpdate();
  Integer count = GetRowCount();
  for (Integer r = 0; r < count; ++r) SetSelected(r, true);
  EndUpdate();
  // Without this state the next plain selection would not clear the rows marked here.
  FGridState.Include(gtMultiSelect);
}

void TNxCustomGridControl::NoSelection() {
  BeginUpdate();
  ClearSelection();
  EndUpdate();
  FGridState.Exclude(gtMultiSelect);
  FSelectedRow = -1;
  FSelectedColumn = 0;
}





void TNxCustomGridControl::AddRowFromInput() {
  bool accept = true;
  // The handler decides before anything is added; a refusal leaves the input values in place.
  DoInputAccept(accept);
  if (!accept) return;
  AddRow(1);
  for (Integer i = 0; i < FColumns->Count(); ++i) {
    TNxCustomColumn* c = FColumns->Item(i);
    String v = c->InputValue();
    // A blank input falls back to the column's default. If that is empty too, the cell of the new
    // row is not written at all.
    if (v.empty()) v = c->DefaultValue();
    // Relies on AddRow having put the new row at the end.
    if (!v.empty()) SetCells(i, GetRowCount() - 1, v);
    // Emptied so that the next row starts with blank input.
    c->SetInputValue(String());
  }
  DoInputAdded();
}

// --- colours and state of cells ---------------------------------------------------------------

bool TNxCustomGridControl::IsCellHighlighted(Integer ACol, Integer ARow) {
  if (GridStyle() == gsSlides && !AppearanceOptions().Contains(aoHighlightSlideCells)) return false;
  if (InputSelected()) return false;
  if (FColumns->Exists(ACol) && FColumns->Item(ACol)->Options().Contains(coDontHighlight)) return false;
  if (!Focused() && AppearanceOptions().Contains(aoHideSelection)) return false;
  // The cell being edited is covered by its editor and is not drawn as highlighted.
  bool editingCell = Editing() && EditingCell().X == ACol && EditingCell().Y == ARow;
  bool selectedCell = ACol == SelectedColumn() && ARow == FSelectedRow;
  if (Options().Contains(goSelectFullRow)) {
    if (!GetSelected(ARow)) return false;
    // With full rows the selected cell can stand out from its own row by staying unhighlighted.
    if (selectedCell && (AppearanceOptions().Contains(aoIndicateSelectedCell) || editingCell)) return false;
    return true;
  }
  return selectedCell && !editingCell;
}

TColor TNxCustomGridControl::GetActualCellColor(Integer ACol, Integer ARow) {
  TColor c = GetCellColor(ACol, ARow);
  TNxCustomColumn* column = FColumns->Item(ACol);
  // The sort tint is applied first, so that a blended selection below still lets it show through;
  // a solid selection colour replaces it.
  if (column->Sorted() && AppearanceOptions().Contains(aoIndicateSortedColumn)) c = Blend(clBlack, c, 10);
  if (IsCellHighlighted(ACol, ARow)) {
    // Reached without focus only when aoHideSelection is off, since IsCellHighlighted has already
    // said no otherwise.
    if (!Focused()) return InactiveSelectionColor();
    if (AppearanceOptions().Contains(aoAlphaBlendedSelection)) return BlendRatio(c, clHighlight, 0.25);
    return SelectionColor();
  }
  return c;
}

TColor TNxCustomGridControl::GetActualCellFontColor(Integer ACol, Integer ARow) {
  // Without focus the text keeps the column's colour, to go with the inactive background chosen
  // above.
  if (IsCellHighlighted(ACol, ARow) && Focused()) return HighlightedTextColor();
  return FColumns->Item(ACol)->Font()->Color();
}

