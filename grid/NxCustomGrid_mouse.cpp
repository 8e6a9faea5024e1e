// The grid's pointer input: hit testing, presses, moves and releases in every area, double
// clicks, header clicks and sorting, column resizing with its two guide lines, best fit,
// the wheel, mouse enter and leave, plays, and the header, footer, cell and clipped-text
// hints.
#include <algorithm>
#include <climits>
#include <functional>

#include "grid/NxColumnDragBox.h"
#include "grid/NxCustomGrid.h"
#include "grid/NxCustomGrid_p.h"
#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"
#include "platform/ui/Forms.h"

namespace {

using nx_grid_detail::InRect;
using nx_grid_detail::TGridAlive;

// Points far outside the window behave as any point outside it; clamping keeps the
// arithmetic on them inside the integer range.
constexpr Integer CoordLimit = 1 << 24;
Integer ClampCoord(Integer V) { return std::clamp(V, -CoordLimit, CoordLimit); }

// An area rectangle less its last pixel column and row.
bool InAreaRect(TRect R, const TPoint& P) {
  --R.Right;
  --R.Bottom;
  return InRect(R, P.X, P.Y);
}

// Sums are formed in 64 bits and narrowed here, so a result out of range sticks at INT_MIN or
// INT_MAX instead of wrapping to the other sign.
Integer ClampInt(long long V) { return static_cast<Integer>(std::clamp<long long>(V, INT_MIN, INT_MAX)); }

}  // namespace

// --- hit testing -------------------------------------------------------------------------------------

TNxCustomColumn* TNxCustomGrid::GetColumnAtPos(const TPoint& Point) {
  // Walks the columns by display position, so fixed columns are tested before the scrolled ones
  // that may lie beneath them. Both edges count as hits: with one column at 0 to 50 and the next
  // starting at 50, X = 50 gives the first.
  if (!FColumns) return nullptr;
  Integer pos = HorzScrollBar()->Position();
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* c = FColumns->PositionItem(p);
    if (!c->Visible()) continue;
    long long left = c->Left();
    // Left() does not include scrolling, and only columns from position FFixedCols on move with
    // the scroll bar. A scrolled column with Left 300 and scroll position 120 is tested from 180.
    if (c->Position() >= FFixedCols) left -= pos;
    if (left <= Point.X && Point.X <= left + c->Width()) return c;
  }
  return nullptr;
}

TNxCustomColumn* TNxCustomGrid::GetColumnSizeGripAtPos(Integer X, Integer Y) {
  // The grip is six pixels around the right edge: an edge at 200 is taken from 197 to 202. Where
  // the grips of narrow columns overlap, the one earlier in display order wins.
  if (!FColumns) return nullptr;
  Integer pos = HorzScrollBar()->Position();
  Integer fixedRight = (FOptions.Contains(goIndicator) ? NxIndicatorWidth : 0) + FColumns->FixedWidth();
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* c = FColumns->PositionItem(p);
    if (!c->Visible() || c->Options().Contains(coFixedSize)) continue;
    bool scrolled = c->Position() >= FFixedCols;
    long long right = (long long)c->Left() + c->Width() - (scrolled ? pos : 0);
    // A scrolled column's grip under the fixed columns cannot be taken.
    if (scrolled && right < fixedRight) continue;
    if (right - 3 <= X && X <= right + 2) return c;
  }
  return nullptr;
}

Integer TNxCustomGrid::GetRowAtPos(Integer X, Integer Y) {
  // The body is stretched to the left edge of the client area, so a point on the indicator beside
  // a row also finds that row. Points outside the stretched body give -1 before the rows are
  // walked.
  TRect body = GetBodyRect();
  body.Left = 0;
  if (!InRect(body, X, Y)) return -1;
  return GetRowAtPos(Y);
}

Integer TNxCustomGrid::GetRowAtPos(Integer Y) {
  // Adds up heights from the first scrolled row, skipping hidden rows, and has no lower check: a Y
  // above the body gives the first visible row. With the body at 20, height 18 and spacing 1 above
  // and below, Y = 39 still hits the first row and Y = 40 the second. Y past the last row gives
  // -1.
  Integer count = GetRowCount();
  long long y = GetBodyRect().Top;
  Integer top = FGridSpace[lpTop], bottom = FGridSpace[lpBottom];
  for (Integer r = std::max(0, FFirstRow); r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    long long rowBottom = y + top + GetRowHeight(r);
    if (Y <= rowBottom) return r;
    y = rowBottom + bottom;
  }
  return -1;
}

Integer TNxCustomGrid::GetRowSizeGripAtPos(Integer X, Integer Y) {
  // The grip is the last three pixels up to a row's edge: an edge at 40 is taken from 38 to 40.
  // Points right of the indicator width or above the body have none.
  TRect body = GetBodyRect();
  if (X > NxIndicatorWidth || Y < body.Top) return -1;
  Integer count = GetRowCount();
  long long edge = body.Top;
  Integer space = FGridSpace[lpRight];
  for (Integer r = std::max(0, FFirstRow); r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    edge += GetRowHeight(r) + space;
    if (edge - 2 <= Y && Y <= edge) return r;
    // Edges grow downwards, so once one lies below the point no later row can match.
    if (edge - 2 > Y) break;
  }
  return -1;
}

Integer TNxCustomGrid::GetSlideAtPos(Integer X, Integer Y) {
  // Finds slides by the common FSlideSize rather than by row height. Unlike GetRowAtPos it returns
  // the row count, not -1, for a point below the last slide, so the result must pass RowExist
  // before use. A point above the body gives FFirstRow.
  TRect body = GetBodyRect();
  if (Y < body.Top) return FFirstRow;
  Integer count = GetRowCount();
  long long y = body.Top;
  Integer top = FGridSpace[lpTop], bottom = FGridSpace[lpBottom];
  for (Integer r = std::max(0, FFirstRow); r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    long long slideBottom = y + top + FSlideSize;
    if (Y <= slideBottom) return r;
    y = slideBottom + bottom;
  }
  return count;
}

TPoint TNxCustomGrid::GetCellAtPos(const TPoint& APoint) {
  // X is a column index, not a display position, and Y a row. In report style the two are found
  // separately, so a point on the header can give a valid X with Y = -1. Callers must therefore
  // check both parts.
  TPoint cell{-1, -1};
  if (!FColumns) return cell;
  if (FGridStyle == gsReport) {
    if (TNxCustomColumn* c = GetColumnAtPos(APoint)) cell.X = c->Index();
    cell.Y = GetRowAtPos(APoint.X, APoint.Y);
    return cell;
  }
  Integer row = GetSlideAtPos(APoint.X, APoint.Y);
  // Past the last slide there is no row.
  if (!RowExist(row)) return cell;
  cell.Y = row;
  Integer x = APoint.X;
  // Slide bounds are measured from the top of their own slide, so the point is moved into that
  // frame before the comparison. X is compared as it is.
  long long y = (long long)APoint.Y - GetSlideTop(row);
  for (Integer i = 0; i < FColumns->Count(); ++i) {
    TNxSlideBounds* b = FColumns->Item(i)->SlideBounds();
    if (x >= b->Left() && x < (long long)b->Left() + b->Width() && y >= b->Top() &&
        y < (long long)b->Top() + b->Height()) {
      cell.X = i;
      break;
    }
  }
  return cell;
}

Integer TNxCustomGrid::GetNearestPosition(TNxCustomColumn* Column, const TPoint& Point) {
  // Gives the display position Column would take if dropped at Point, or its present position d
  // when nothing else fits. Hidden columns are passed over, except Column itself.
  if (!Column || !FColumns) return -1;
  Integer d = Column->Position();
  Integer pos = HorzScrollBar()->Position();
  Integer fixedRight = (FOptions.Contains(goIndicator) ? NxIndicatorWidth : 0) + FColumns->FixedWidth();
  TNxCustomColumn* previous = nullptr;
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* c = FColumns->PositionItem(p);
    if (!c->Visible() && c != Column) continue;
    long long left = c->Left();
    if (c->Position() >= FFixedCols) left -= pos;
    long long right = left + c->Width();
    if (left <= Point.X && Point.X <= right) {
      Integer result;
      if (c == Column) {
        result = d;
      } else if (Point.X > right - c->Width() / 2) {
        // On the right half Column lands after c. In A B C D, dragging D (3) there on B gives 1 +
        // 1 = 2, while dragging A (0) there on C gives 2, because C moves down one place when A
        // leaves.
        result = c->Position() + (d >= c->Position() ? 1 : 0);
      } else {
        result = c->Position();
        // On the left half Column lands before c. Coming from the left it takes the place of the
        // previous column: A dropped there on C gives 1, making B A C D. A on the left half of B
        // gives 0, which is no move.
        if (result >= d) result = previous ? previous->Position() : c->Position();
      }
      // A scrolled place is refused while the left edge of the column under the point is hidden
      // beneath the fixed columns, and Column then stays where it is.
      if (result >= FFixedCols && left < fixedRight) return d;
      return result;
    }
    previous = c;
  }
  return d;
}

Integer TNxCustomGrid::GetNearestRow(Integer X, Integer Y) {
  // Gives an insertion index rather than a hit row: r for the upper half, r + 1 for the lower half
  // and the spacing after it. With a row starting at 20, height 18 and spacing 1, Y = 29 gives r
  // and Y = 30 gives r + 1. The result can equal the row count, so it need not name an existing
  // row.
  TRect body = GetBodyRect();
  if (Y < body.Top) return -1;
  Integer count = GetRowCount();
  long long top = body.Top;
  Integer space = FGridSpace[lpTopBottom];
  for (Integer r = std::max(0, FFirstRow); r < count && top < body.Bottom; ++r) {
    if (!GetRowVisible(r)) continue;
    Integer h = FGridStyle == gsSlides ? FSlideSize : GetRowHeight(r);
    if (top < Y && Y <= top + h + space) return Y <= top + h / 2 ? r : r + 1;
    top += h + space;
  }
  return -1;
}

TGridArea TNxCustomGrid::GetGridAreaAtPos(const TPoint& Point) {
  // The order of the tests decides where rectangles overlap, with the header first. In slides
  // style whatever is not header counts as body, so gaNone cannot come from there.
  if (!FColumns) return gaNone;
  if (FGridStyle == gsSlides) {
    if (FOptions.Contains(goHeader) && InAreaRect(GetHeaderRect(), Point)) return gaHeader;
    return gaBody;
  }
  if (FOptions.Contains(goHeader) && InAreaRect(GetHeaderRect(), Point)) return gaHeader;
  if (FOptions.Contains(goInput) && InAreaRect(GetInputRect(), Point)) return gaInput;
  if (InAreaRect(GetBodyRect(), Point)) return gaBody;
  if (FOptions.Contains(goFooter) && InAreaRect(GetFooterRect(), Point)) return gaFooter;
  if (FOptions.Contains(goIndicator) && InAreaRect(GetIndicatorRect(), Point)) return gaIndicator;
  return gaNone;
}

bool TNxCustomGrid::IsTextFit(Integer ACol, Integer ARow) {
  // Measures the text by loading the column's display with this cell, and leaves that display and
  // the canvas font changed. When there is nothing to measure the answer is true, so no
  // clipped-text hint is shown.
  if (!CellBounds(ACol, ARow)) return true;
  TNxCustomColumn* column = FColumns->Item(ACol);
  TColumnDisplay* display = column->Display();
  TCanvas* c = Canvas();
  if (!display || !c) return true;
  TRect r = GetCellRect(ACol, ARow);
  display->Canvas = c;
  display->ClientRect = r;
  display->Level = GetRowLevel(ARow);
  c->Font()->Assign(column->Font());
  TCellState state = GetCellState(ACol, ARow);
  String text = GetDrawText(ACol, ARow);
  // DoApplyCell may replace the text, so it runs before the display receives it; measuring the
  // earlier text could judge a string that is not the one shown.
  DoApplyCell(ACol, ARow, text);
  display->AsString = text;
  ApplyCellFormat(ACol, ARow, state, text);
  // Bold text is wider, so a cell shown bold through selection has to be measured in bold.
  if (state.Contains(csBoldTextSelection)) c->Font()->SetStyle(c->Font()->Style() + TFontStyles{fsBold});
  Integer width = FGridStyle == gsSlides ? column->SlideWidth() : column->Width();
  // Five pixels are kept as margin: a column 100 wide fits content of 95 but not of 96.
  return width >= display->GetContentWidth() + 5;
}

// --- plays --------------------------------------------------------------------------------------------

bool TNxCustomGrid::PreparePlay(Integer ACol, Integer ARow, bool AskBeforeEdit, const TRect& CellRect) {
  // Loads the column's play with one cell before a mouse call is passed on; on false the play must
  // not be called. Presses and releases ask DoBeforeEdit, which can refuse, while plain moves pass
  // AskBeforeEdit as false and raise no question.
  bool accept = true;
  if (AskBeforeEdit) DoBeforeEdit(ACol, ARow, accept);
  // The column is checked after DoBeforeEdit, since a handler may have removed it.
  if (!accept || !FColumns->Exists(ACol)) return false;
  TNxCustomColumn* column = FColumns->Item(ACol);
  TColumnPlay* play = column->Play();
  if (!play) return false;
  // A play belongs to a column and serves all its cells, so the cell, the font and the rectangle
  // are set again for each call rather than kept from the last one.
  play->SetCol(ACol);
  play->SetRow(ARow);
  play->Canvas = Canvas();
  if (play->Canvas) play->Canvas->Font()->Assign(column->Font());
  FillPlayInfo(play);
  play->ClientRect = CellRect;
  play->OnChange = [this](TObject* Sender) { HandlePlayChange(Sender); };
  play->OnExpand = [this](TObject* Sender) { HandlePlayExpand(Sender); };
  return true;
}

TColumnPlay* TNxCustomGrid::CellPlay(const TPoint& Cell) {
  // Out-of-range cells give null, so FHoverCell can be passed here even when it is (-1, -1).
  if (!CellBounds(Cell.X, Cell.Y)) return nullptr;
  return FColumns->Item(Cell.X)->Play();
}

// --- cursors and guides ------------------------------------------------------------------------------

void TNxCustomGrid::SetGridCursor(TCursor Value) {
  // Values from 3000 up are looked up through NxCursor, others are used directly. The cursor is
  // set only when it differs, because this runs on nearly every mouse move.
  TCursor c = Value == crDefault ? crDefault : Value >= 3000 ? NxCursor(Value) : Value;
  if (Cursor() != c) SetCursor(c);
}

void TNxCustomGrid::InvalidateGuide(Integer X) { InvalidateArea(TRect{X, 0, X + 1, ClientHeight()}); }

void TNxCustomGrid::PaintResizingGuides() {
  TCanvas* c = Canvas();
  // pmNot inverts what is already on the canvas, so a second pass over the same pixels would erase
  // the guides. They must be drawn once, over freshly painted cells.
  if (!c || !FGuidesShown) return;
  Integer h = ClientHeight();
  TPenMode oldMode = c->Pen()->Mode();
  c->Pen()->SetMode(pmNot);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  for (Integer x : {FLeftResizingGuide, FRightResizingGuide}) {
    c->MoveTo(x, 0);
    c->LineTo(x, h);
  }
  // A pen found in pmNot is left in pmCopy, so inversion does not carry over into later drawing.
  c->Pen()->SetMode(oldMode == pmNot ? pmCopy : oldMode);
}

void TNxCustomGrid::Paint() {
  TCanvas* c = Canvas();
  if (!c) return;
  // Two saved states are nested. This outer one brings back the caller's clip at the end, while
  // the inner one keeps the clip already widened by the guide strips.
  Integer outer = c->SaveDC();
  if (FGuidesShown && c->HasClip()) {
    // The pass paints whole cells around its clip, guide pixels included: the guides' strips
    // join the clip, so every pixel they invert is painted fresh first.
    Integer h = ClientHeight();
    for (Integer x : {FLeftResizingGuide, FRightResizingGuide}) {
      TRegion strip(TRect{x, 0, x + 1, h});
      c->ExtSelectClipRgn(&strip, RGN_OR);
    }
  }
  if (FRowGuideShown && c->HasClip()) {
    TRegion strip(TRect{0, FRowSizingPos.Y, ClientWidth(), FRowSizingPos.Y + 1});
    c->ExtSelectClipRgn(&strip, RGN_OR);
  }
  // The pass may leave a cell's clip behind: the guides are drawn in the clip of the pass.
  Integer level = c->SaveDC();
  inherited::Paint();
  c->RestoreDC(level);
  // The overlays come after the inherited pass; drawn earlier, they would be covered by the cells.
  PaintResizingGuides();
  PaintRowGuide();
  PaintDropSign();
  c->RestoreDC(outer);
}

void TNxCustomGrid::WMScrolled(Integer DX, Integer DY) {
  inherited::WMScrolled(DX, DY);
  // Scrolled pixels carry the drop sign and the row guide along: all is painted again.
  if ((DX != 0 || DY != 0) && (FDropSignRow >= 0 || FRowGuideShown)) Invalidate();
  if (!FGuidesShown || DX == 0) return;
  // The guides stay in place while the scroll carries their painted pixels along, so both spots
  // need fresh paint. A guide at 200 with DX = -30 invalidates the strips at 200 and 170.
  for (Integer x : {FLeftResizingGuide, FRightResizingGuide}) {
    InvalidateGuide(x);
    InvalidateGuide(ClampInt((long long)x + DX));
  }
}

// --- mouse down -------------------------------------------------------------------------------------

void TNxCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Handlers run by the inherited call, or by later steps, may destroy the grid. After such a call
  // alive() has to be asked before a field is touched, which is why it comes first in the
  // condition below.
  TGridAlive alive(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!alive() || FDestroyingGrid || !FColumns) return;
  X = ClampCoord(X);
  Y = ClampCoord(Y);
  TPoint pt{X, Y};
  bool clearSelection = Button == mbLeft;
  FMouseDownPoint = pt;
  // The pressed cell is kept for the release: BodyMouseUp raises a click or starts editing only if
  // the button goes up over this same cell.
  FMouseDownCell = GetCellAtPos(pt);
  TGridArea area = GetGridAreaAtPos(pt);

  // The second press of a double click is dealt with here and returns, so it takes no focus,
  // selects no cell and starts no resize.
  if (Shift.Contains(ssDouble)) {
    // No move arrives between the release and the second press: the grip under the point
    // is the column the move would have made ready for sizing.
    if (area == gaHeader) FSizeReadyColumn = GetColumnSizeGripAtPos(X, Y);
    if (FSizeReadyColumn && FSizeReadyColumn->ColumnStyle().Contains(csFitToLargest)) {
      TNxCustomColumn* column = FSizeReadyColumn;
      FSizeReadyColumn = nullptr;
      BestFitColumn(column->Index(), bfCells, true);
    } else if (area == gaBody) {
      if (CellBounds(FMouseDownCell.X, FMouseDownCell.Y)) DoCellDblClick(FMouseDownCell.X, FMouseDownCell.Y);
    } else if (area == gaHeader) {
      if (TNxCustomColumn* column = GetColumnAtPos(pt)) DoHeaderDblClick(column->Index());
    } else if (area == gaIndicator && FOptions.Contains(goRowResizing)) {
      Integer row = GetRowSizeGripAtPos(X, Y);
      if (RowExist(row)) BestFitRow(row);
    }
    // The press point is cleared as MouseUp does it, so the double click leaves none behind.
    if (alive()) FMouseDownPoint = TPoint{-1, -1};
    return;
  }

  if (!InDesignMode() && Visible() && Enabled()) SetFocusIfOnForm(this);
  if (FColumns->Count() == 0 || (Button != mbLeft && Button != mbRight)) return;

  // This tests the whole header rectangle, while the area test leaves out its last column and row.
  // A press on those pixels can therefore still take a grip.
  if (Button == mbLeft && FOptions.Contains(goHeader) && InRect(GetHeaderRect(), X, Y))
    FSizeProgressColumn = GetColumnSizeGripAtPos(X, Y);

  if (FSizeProgressColumn) {
    if (FGuidesShown) {
      // A second button pressed during a resize starts it again: the old guides go.
      InvalidateGuide(FLeftResizingGuide);
      InvalidateGuide(FRightResizingGuide);
    }
    FGridState.Include(gtColumnResizing);
    // With the delta at zero, a press and release without a move puts the same width back.
    FSizeDelta = 0;
    Integer left = FSizeProgressColumn->Left();
    if (FSizeProgressColumn->Position() >= FFixedCols) left -= HorzScrollBar()->Position();
    // The left guide sits one pixel before the column, except for index 0, which uses its own left
    // edge. With Left 100, Width 80 and scroll position 30, left is 70 and the guides stand at 69
    // and 149.
    FLeftResizingGuide = FSizeProgressColumn->Index() == 0 ? left : left - 1;
    FRightResizingGuide = left + FSizeProgressColumn->Width() - 1;
    FGuidesShown = true;
    InvalidateGuide(FLeftResizingGuide);
    InvalidateGuide(FRightResizingGuide);
    return;
  }

  switch (area) {
    case gaBody:
      BodyMouseDown(Button, Shift, X, Y, clearSelection);
      break;
    case gaHeader: {
      if (InDesignMode() || Button != mbLeft) break;
      FMouseDownColumn = GetColumnAtPos(pt);
      if (!FMouseDownColumn) break;
      // Two fields carry the press to MouseUp: FFocusedColumn leads to the header click and
      // FMouseDownColumn to sorting. Without coCanClick the latter is cleared, so such a column
      // does not sort on release even if it has coCanSort.
      if (FMouseDownColumn->Options().Contains(coCanClick)) {
        FGridState.Include(gtColumnHeaderDown);
        FFocusedColumn = FMouseDownColumn;
        RefreshColumn(FMouseDownColumn, gaHeader);
      } else {
        FMouseDownColumn = nullptr;
      }
      break;
    }
    case gaIndicator: {
      // A press on a row grip starts a row resize; elsewhere the row is selected.
      Integer grip = FOptions.Contains(goRowResizing) ? GetRowSizeGripAtPos(X, Y) : -1;
      if (grip != -1) {
        StartRowResize(grip, X, Y);
        break;
      }
      SetSelectedRow(GetRowAtPos(X, Y));
      break;
    }
    case gaNone:
      // Applying comes before ending, since the value being typed has to be taken over while the
      // edit is still open.
      ApplyEditing();
      EndEditing();
      EmptyAreaMouseDown();
      break;
    default:
      break;
  }
}

void TNxCustomGrid::BodyMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y,
                                  bool& ClearSelection) {
  // The input state is read before the edit is applied, because the calls below may change
  // FGridState. The new row is added between applying and ending, when the entered value has been
  // taken over.
  bool inputting = FGridState.Contains(gtInput);
  if (FGridState.Contains(gtEdit) || inputting) {
    ApplyEditing();
    if (inputting) AddRowFromInput();
    EndEditing();
  }
  if (FGridStyle == gsReport) SetInputSelected(false);
  // This must be read before SelectCell below, after which the pressed cell would normally be the
  // selected one. BodyMouseUp needs it for goSecondClickEdit.
  FClickOnSelected = FMouseDownCell == SelectedCell();
  Integer row = FMouseDownCell.Y;
  if (FOptions.Contains(goMultiSelect) && FOptions.Contains(goSelectFullRow) && RowExist(row)) {
    // A right press on an unselected row drops the old multi-selection. On a selected row
    // ClearSelection keeps the false that MouseDown set for the right button, so the selection
    // stays.
    if (Button == mbRight && !GetSelected(row)) {
      ClearSelection = true;
      FCanDeselect = true;
    } else if (Button == mbLeft && GetSelected(row) && Dragging()) {
      // The multi-selection survives for the drag.
      ClearSelection = false;
      FCanDeselect = true;
    }
  }
  if (!RowExist(row)) return;
  FMouseDownRow = row;
  // A press beside the columns still selects the row, using the column selected before.
  Integer col = FColumns->Exists(FMouseDownCell.X) ? FMouseDownCell.X : FSelectedColumn;
  if (FColumns->Exists(col)) {
    TNxCustomColumn* column = FColumns->Item(col);
    if (column->Play() &&
        (column->Options().Contains(coEditing) || column->ColumnStyle().Contains(csClickable)) && !FReadOnly) {
      // The play gets the press before the selection changes, in coordinates relative to the cell:
      // a press at X = 130 in a cell starting at 100 arrives as 30.
      TRect r = GetCellRect(col, row);
      if (PreparePlay(col, row, true, r)) column->Play()->MouseDown(Button, Shift, X - r.Left, Y - r.Top);
    }
  }
  SelectCell(col, row, Shift, ClearSelection, false);
  if (!RowExist(row)) return;  // a handler may have changed the rows
  TRect body = GetBodyRect();
  if (FGridStyle == gsReport) {
    // A row cut off by the lower edge of the body is scrolled into view; in slides style the
    // vertical bar moves by one step instead.
    if (FColumns->Exists(col) && GetCellRect(col, row).Bottom > body.Bottom) ScrollToRow(row);
  } else if (GetSlideRect(row).Bottom > body.Bottom) {
    VertScrollBar()->Next();
  }
}

// --- mouse move -------------------------------------------------------------------------------------

void TNxCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGridAlive alive(this);
  inherited::MouseMove(Shift, X, Y);
  if (!alive() || FDestroyingGrid || !FColumns) return;
  X = ClampCoord(X);
  Y = ClampCoord(Y);
  if (FGridState.Contains(gtColumnMoving) && FColumnDragBox && FColumnDragBox->Column()) {
    // The drag box follows the cursor (when the moves come to the grid, not to the box).
    FColumnDragBox->DragMoveTo(ClientToScreen(TPoint{X, Y}));
    return;
  }
  // The old cell is handed to BodyMouseMove, which leaves the hint alone while the cell is
  // unchanged. The field itself is reset first, so it stays (-1, -1) whenever the pointer is not
  // over the body.
  TPoint oldCell = FMouseOverCell;
  FMouseOverCell = TPoint{-1, -1};
  if (FColumns->Count() == 0 || ViewState().Contains(vsRolling)) return;

  // During a resize only the right guide moves; the column keeps its width until MouseUp adds
  // FSizeDelta.
  if (TNxCustomColumn* column = FSizeProgressColumn) {
    FGridState.Include(gtColumnResizing);
    InvalidateGuide(FRightResizingGuide);
    Integer offset = column->Position() < FFixedCols ? 0 : HorzScrollBar()->Position();
    // The pointer is turned back into unscrolled coordinates. With Left 100, Width 80, offset 30
    // and X = 170 the delta is 170 + 30 - 100 - 80 = 20, and the guide goes to 169.
    long long delta = (long long)X + offset - column->Left() - column->Width();
    // The delta stops where the column reaches its minimum: from Width 80 with MinWidth 20 it goes
    // no lower than -60.
    if (column->Width() + delta < column->MinWidth()) delta = column->MinWidth() - column->Width();
    FSizeDelta = ClampInt(delta);
    FRightResizingGuide = ClampInt((long long)column->Left() + column->Width() + FSizeDelta - 1 - offset);
    InvalidateGuide(FRightResizingGuide);
    return;
  }
  if (FOptions.Contains(goRowResizing) && FResizingRow != -1) {
    RowResizeMouseMove(X, Y);
    return;
  }

  TPoint pt{X, Y};
  TGridArea area = GetGridAreaAtPos(pt);
  if (area == gaHeader) {
    HeaderMouseMove(Shift, X, Y);
  } else {
    // FHintPosition tells which area owns the one shared hint window, so leaving the header hides
    // only a header hint and not one that belongs to another area.
    if (FHintPosition == hpHeader) HideHint();
    FHeaderHintColumn = nullptr;
    FSizeReadyColumn = nullptr;
    if (TNxCustomColumn* hover = FHoverColumn) {
      // The field is cleared before the refresh, so the header is repainted as no longer hovered.
      FHoverColumn = nullptr;
      RefreshColumn(hover, gaHeader);
    }
  }
  if (area == gaFooter) {
    FooterMouseMove(Shift, X, Y);
  } else {
    if (FHintPosition == hpFooter) HideHint();
    FFooterHintColumn = nullptr;
  }
  if (area == gaBody) {
    BodyMouseMove(Shift, X, Y, oldCell);
  } else {
    if (FHintPosition == hpTextFit || FHintPosition == hpCellHint) HideHint();
    // The play last under the pointer is told that the mouse has left, and the hover cell is then
    // cleared so that it is told once.
    if (TColumnPlay* play = CellPlay(FHoverCell)) play->MouseLeave();
    FHoverCell = TPoint{-1, -1};
  }
  if (area == gaIndicator) IndicatorMouseMove(X, Y);
  if (area == gaNone) {
    HideHint();
    SetGridCursor(crDefault);
  }
}

void TNxCustomGrid::HeaderMouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (InDesignMode()) return;
  FSizeReadyColumn = GetColumnSizeGripAtPos(X, Y);
  SetGridCursor(FSizeReadyColumn ? crHorzSplit : crDefault);
  // Once a column drag starts, hover and hint handling are skipped for this move.
  if (StartColumnDrag(Shift, X, Y)) return;
  TNxCustomColumn* oldHover = FHoverColumn;
  TNxCustomColumn* column = GetColumnAtPos(TPoint{X, Y});
  FHoverColumn = column;
  if (!column || column->Header()->Hint().empty()) {
    HideHint();
    // FHeaderHintColumn remembers whose hint is up, so moving within one column does not open the
    // window again. Clearing it here lets the hint return when the pointer comes back.
    FHeaderHintColumn = nullptr;
  } else if (column != FHeaderHintColumn) {
    FHintPosition = hpHeader;
    FHeaderHintColumn = column;
    ShowColumnHint(column->AbsoluteLeft(), FHeaderSize + 2, column->Header()->Hint());
  }
  // Headers are repainted only if the style draws hover and the column has changed. Both the new
  // and the old column need it, one to gain the look and the other to lose it.
  if (FCurrentStyleDisplay && FCurrentStyleDisplay->StyleDisplayAttributes().Contains(sdaHoverEnabled) &&
      oldHover != FHoverColumn) {
    if (FHoverColumn) RefreshColumn(FHoverColumn, gaHeader);
    if (oldHover) RefreshColumn(oldHover, gaHeader);
  }
}

void TNxCustomGrid::FooterMouseMove(TShiftState Shift, Integer X, Integer Y) {
  TNxCustomColumn* column = GetColumnAtPos(TPoint{X, Y});
  if (column && !column->Footer()->Hint().empty()) {
    // The hint for this column has already been handled, so further moves inside it do nothing.
    if (column == FFooterHintColumn) return;
    FHintPosition = hpFooter;
    FFooterHintColumn = column;
    ShowColumnHint(column->AbsoluteLeft(), ClientHeight() + 2, column->Footer()->Hint());
    return;
  }
  HideHint();
  FFooterHintColumn = nullptr;
}

void TNxCustomGrid::BodyMouseMove(TShiftState Shift, Integer X, Integer Y, const TPoint& OldCell) {
  FMouseOverCell = GetCellAtPos(TPoint{X, Y});
  // The old cell's play must hear of the leave before FHoverCell is overwritten, as it is found
  // through that field.
  if (FMouseOverCell != FHoverCell)
    if (TColumnPlay* play = CellPlay(FHoverCell)) play->MouseLeave();
  FHoverCell = FMouseOverCell;
  TPoint cell = FMouseOverCell;
  if (CellBounds(cell.X, cell.Y)) {
    TNxCustomColumn* column = FColumns->Item(cell.X);
    // Unlike a press, a move reaches the play without coEditing or csClickable; only a read-only
    // grid stops it.
    if (column->Play() && !FReadOnly) {
      TRect r = GetCellRect(cell.X, cell.Y);
      if (PreparePlay(cell.X, cell.Y, false, r)) column->Play()->MouseMove(Shift, X - r.Left, Y - r.Top);
    }
  }
  RowMoveMouseMove(Shift, X, Y);
  if (!CellBounds(cell.X, cell.Y)) {
    SetGridCursor(crDefault);
    FHintPosition = hpNone;
    HideHint();
    return;
  }
  // Over the cell being edited no hint is shown, and the cursor is left as it is.
  if (FGridState.Contains(gtEdit) && FEditingCell == cell) {
    HideHint();
    return;
  }
  TNxCustomColumn* column = FColumns->Item(cell.X);
  SetGridCursor(column->Cursor());
  // The hint is decided once on entering a cell, so the text is not measured again on every move
  // within it.
  if (cell == OldCell) return;
  // Clipped text takes precedence over the cell's own hint: when the text does not fit,
  // GetCellHint is not asked.
  if (column->Options().Contains(coShowTextFitHint) && !IsTextFit(cell.X, cell.Y)) {
    ShowTextFitHint(cell.X, cell.Y);
    return;
  }
  if (FHintPosition != hpTextFit) {
    String hint = GetCellHint(cell.X, cell.Y);
    if (!hint.empty()) {
      ShowCellHint(cell.X, cell.Y, hint);
      return;
    }
  }
  FHintPosition = hpNone;
  HideHint();
}

void TNxCustomGrid::IndicatorMouseMove(Integer X, Integer Y) {
  // The row grip is tested first, because it lies within the rows that would otherwise give the
  // selecting cursor.
  if (FOptions.Contains(goRowResizing) && GetRowSizeGripAtPos(X, Y) != -1) {
    SetGridCursor(crVertSplit);
    return;
  }
  TRect body = GetBodyRect();
  if (GetRowCount() > 0 && Y > body.Top) {
    Integer last = GetLastFittingRow();
    // The selecting cursor ends at the bottom of the last fitting row, so empty space below the
    // rows shows the default one.
    if (RowExist(last) && Y < GetRowTop(last) + GetRowHeight(last)) {
      SetGridCursor(crIndicatorSelect);
      return;
    }
  }
  SetGridCursor(crDefault);
}

// --- mouse up ---------------------------------------------------------------------------------------

void TNxCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGridAlive alive(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (!alive() || FDestroyingGrid || !FColumns) return;
  X = ClampCoord(X);
  Y = ClampCoord(Y);
  TPoint pt{X, Y};
  if (FGridState.Contains(gtColumnMoving) && FColumnDragBox && FColumnDragBox->Column()) {
    // The release of a column drag (when it comes to the grid, not to the box).
    if (Button == mbLeft) FColumnDragBox->DropAt(ClientToScreen(pt));
    return;
  }
  // The pressed column is copied and the field cleared before handlers run, so no later return
  // leaves it set. The copy is compared further down to decide on sorting.
  TNxCustomColumn* downColumn = FMouseDownColumn;
  FMouseDownColumn = nullptr;
  FMouseDownPoint = TPoint{-1, -1};
  if (FGridState.Contains(gtRowMoving)) {
    EndRowMove(X, Y);
    if (!alive()) return;
  }
  FGridState.Exclude(gtColumnHeaderDown);
  FGridState.Exclude(gtIndicatorMouseDown);

  if (FSizeProgressColumn && FGridState.Contains(gtColumnResizing)) {
    TNxCustomColumn* column = FSizeProgressColumn;
    FSizeProgressColumn = nullptr;
    FSizeReadyColumn = nullptr;
    FGridState.Exclude(gtColumnResizing);
    // The flag goes down before the strips are invalidated, so the repaint draws the cells without
    // guides.
    FGuidesShown = false;
    InvalidateGuide(FLeftResizingGuide);
    InvalidateGuide(FRightResizingGuide);
    // The width changes once, at the end. MouseMove has already held FSizeDelta to the minimum
    // width. The return below keeps the release of a resize from counting as a header click or a
    // sort.
    column->SetWidth(ClampInt((long long)column->Width() + FSizeDelta));
    FMouseDownRow = -1;
    return;
  }
  FGridState.Exclude(gtColumnResizing);
  if (FGuidesShown) {
    FGuidesShown = false;
    InvalidateGuide(FLeftResizingGuide);
    InvalidateGuide(FRightResizingGuide);
  }
  FSizeProgressColumn = nullptr;
  if (FResizingRow != -1) {
    EndRowResize();
    if (!alive()) return;
  }

  if (TNxCustomColumn* focused = FFocusedColumn) {
    // Cleared before DoHeaderClick, so a release arriving while the handler runs cannot raise the
    // click twice.
    FFocusedColumn = nullptr;
    DoHeaderClick(focused->Index());
    if (!alive()) return;
    RefreshColumn(focused, gaHeader);
  }
  FMouseDownRow = -1;
  if (Button != mbLeft) {
    EndEditing();
    return;
  }
  switch (GetGridAreaAtPos(pt)) {
    case gaFooter:
      if (TNxCustomColumn* column = GetColumnAtPos(pt)) DoFooterClick(column->Index());
      break;
    case gaHeader: {
      if (InDesignMode()) break;
      TNxCustomColumn* column = GetColumnAtPos(pt);
      // Sorting needs the press and the release on the same column, so pressing one header and
      // letting go over another changes nothing.
      if (!column || column != downColumn || !column->Options().Contains(coCanSort)) break;
      // The first click sorts the column; later clicks switch between ascending and descending.
      if (column->Sorted()) column->SetSortKind(column->SortKind() == skAscending ? skDescending : skAscending);
      else column->SetSorted(true);
      break;
    }
    case gaInput:
      if (InDesignMode()) break;
      if (TNxCustomColumn* column = GetColumnAtPos(pt)) InputColumn(column, String());
      break;
    case gaBody:
      if (!InDesignMode()) BodyMouseUp(Button, Shift, X, Y);
      break;
    default:
      if (FGridState.Contains(gtMultiSelect)) ClearSelection();
      break;
  }
}

void TNxCustomGrid::BodyMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPoint cell = GetCellAtPos(TPoint{X, Y});
  bool sameCell = cell == FMouseDownCell;
  // A click is reported only when the press began in this same cell. The handler may destroy the
  // grid, hence the check straight after it.
  if (cell.X >= 0 && cell.Y >= 0 && cell.Y < GetRowCount() && sameCell) {
    TGridAlive alive(this);
    DoCellClick(cell.X, cell.Y);
    if (!alive()) return;
  }
  if (!FColumns->Exists(cell.X)) return;
  // While several rows are selected a release does not open an editor; it clears the selection
  // only when it falls below the rows.
  if (FGridState.Contains(gtMultiSelect)) {
    if (cell.Y == -1) ClearSelection();
    return;
  }
  if (!sameCell || !CellBounds(cell.X, cell.Y)) return;
  TNxCustomColumn* column = FColumns->Item(cell.X);
  if (column->Play() && (column->Options().Contains(coEditing) || column->ColumnStyle().Contains(csClickable)) &&
      !FReadOnly) {
    TRect r = GetCellRect(cell.X, cell.Y);
    if (PreparePlay(cell.X, cell.Y, true, r)) column->Play()->MouseUp(Button, Shift, X - r.Left, Y - r.Top);
    // DoBeforeEdit or the play may have changed rows or columns, so the cell is checked again
    // before its rectangle is taken.
    if (!CellBounds(cell.X, cell.Y)) return;
  }
  TRect r = GetCellRect(cell.X, cell.Y);
  // Editing opens only inside the adjusted rectangle, so a click on a part of the cell that the
  // column excludes does not start it.
  column->AdjustEditRect(GetRowLevel(cell.Y), r);
  // With goSecondClickEdit the cell must have been selected before the press: the first click
  // selects and the next one edits.
  if (InRect(r, X, Y) && (!FOptions.Contains(goSecondClickEdit) || FClickOnSelected) &&
      CanSelectCell(cell.X, cell.Y))
    EditCell(cell.X, cell.Y, String());
}

// --- wheel --------------------------------------------------------------------------------------------

bool TNxCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = inherited::DoMouseWheelDown(Shift, MousePos);
  // The grid scrolls only if the inherited call reports the wheel as handled, and it stays still
  // while a cell is being edited.
  if (!handled || Editing() || FDestroyingGrid) return handled;
  TNxScrollBar* v = VertScrollBar();
  TNxScrollBar* h = HorzScrollBar();
  bool ctrl = Shift.Contains(ssCtrl);
  if (v->Max() > 0 && v->Position() < v->Max()) {
    if (ctrl) v->PageDown();
    else v->Next();
  } else if (FGridStyle == gsReport && h->Max() > 0 && !v->Visible()) {
    if (ctrl) h->PageDown();
    else h->Next();
  }
  return handled;
}

bool TNxCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = inherited::DoMouseWheelUp(Shift, MousePos);
  if (!handled || Editing() || FDestroyingGrid) return handled;
  TNxScrollBar* v = VertScrollBar();
  TNxScrollBar* h = HorzScrollBar();
  bool ctrl = Shift.Contains(ssCtrl);
  // Any vertical range keeps the wheel vertical, even at the top; the horizontal bar is used only
  // when there is no such range.
  if (v->Max() > 0) {
    if (ctrl) v->PageUp();
    else v->Prior();
  } else if (FGridStyle == gsReport && h->Max() > 0) {
    if (ctrl) h->PageUp();
    else h->Prior();
  }
  return handled;
}

// --- enter and leave ----------------------------------------------------------------------------------

namespace {
// Runs the framework's handling of an enter or leave without its event: the grid raises
// the event itself through its dispatcher.
void WithoutEvent(TNotifyEvent& Event, const std::function<void()>& Step) {
  // The handler is put back on both the normal and the throwing path, so a failing Step cannot
  // lose it. Whatever Step assigns to Event is overwritten.
  TNotifyEvent saved = std::move(Event);
  Event = nullptr;
  try {
    Step();
  } catch (...) {
    Event = std::move(saved);
    throw;
  }
  Event = std::move(saved);
}
}  // namespace

void TNxCustomGrid::CMMouseEnter() {
  FMouseEnteredControl = true;
  // With the handler set aside during the inherited call, DoMouseEnter is the one place that
  // raises it; otherwise it could run twice.
  WithoutEvent(OnMouseEnter, [this] { inherited::CMMouseEnter(); });
  DoMouseEnter();
}

void TNxCustomGrid::CMMouseLeave() {
  FMouseEnteredControl = false;
  WithoutEvent(OnMouseLeave, [this] { inherited::CMMouseLeave(); });
  // The drop sign, the hint and the hovered header are cleared before DoMouseLeave, so its handler
  // finds the grid already without them.
  if (!FDestroyingGrid && FColumns) {
    ShowDropSign(-1);
    FHintPosition = hpNone;
    HideHint();
    FHeaderHintColumn = nullptr;
    if (TNxCustomColumn* hover = FHoverColumn) {
      FHoverColumn = nullptr;
      RefreshColumn(hover, gaHeader);
    }
  }
  DoMouseLeave();
}

// --- hints --------------------------------------------------------------------------------------------

void TNxCustomGrid::EnsureHintWindow() {
  // The type of the callable in HintWindowClass serves as a mark of which factory made the window.
  // If it changes, the window is built anew; an empty factory and a missing Application both give
  // typeid(void).
  const std::type_info* factory = Application ? &Application->HintWindowClass.target_type() : &typeid(void);
  if (FHintWindow && FHintWindowFactory == factory) return;
  delete FHintWindow;
  // Cleared right after the delete, so a factory that throws does not leave a dangling pointer.
  FHintWindow = nullptr;
  if (Application && Application->HintWindowClass) FHintWindow = Application->HintWindowClass(this);
  // The standard window is the fallback when there is no factory or it returns null, so callers
  // can use FHintWindow without a check.
  if (!FHintWindow) FHintWindow = new THintWindow(this);
  FHintWindowFactory = factory;
  FHintWindow->SetColor(Application ? Application->HintColor() : clInfoBk);
}

bool TNxCustomGrid::HintAllowed(bool NeedsHintSwitch) {
  if (!IsParentFormActive(this)) return false;
  // Clipped-text hints pass false and so appear even when the application has hints switched off.
  // A missing Application counts as hints allowed.
  return !NeedsHintSwitch || !Application || Application->ShowHint();
}

void TNxCustomGrid::HideHint() { ReleaseHintWindow(FHintWindow); }

void TNxCustomGrid::ShowColumnHint(Integer X, Integer Y, const String& Text) {
  if (!HintAllowed(true)) return;
  EnsureHintWindow();
  TRect r = CalcHintWindowRect(FHintWindow, ClientWidth(), Text);
  TPoint p = ClientToScreen(TPoint{X, Y});
  // The calculated rectangle is moved to the anchor in screen coordinates with its size kept: an
  // anchor at (400, 300) and a rectangle 120 by 18 at the origin give 120 by 18 at (400, 300).
  r = Bounds(p.X + r.Left, p.Y + r.Top, r.Width(), r.Height());
  ActivateHintWindow(FHintWindow, r, Text);
}

void TNxCustomGrid::ShowCellHint(Integer ACol, Integer ARow, const String& Text) {
  FHintPosition = hpCellHint;
  if (!HintAllowed(true)) return;
  EnsureHintWindow();
  TNxCustomColumn* column = FColumns->Item(ACol);
  TRect cell = GetCellRect(ACol, ARow);
  Integer width = FGridStyle == gsSlides ? column->SlideBounds()->Width() : column->Width();
  // The hint starts at the cell's right edge but not beyond the client area, 20 pixels above the
  // cell's top. Left 300 and width 150 in a client area 400 wide give X = 400, not 450.
  TPoint anchor{std::min(ClampInt((long long)cell.Left + width), ClientWidth()), cell.Top - 20};
  TRect r = CalcHintWindowRect(FHintWindow, 250, Text);
  TPoint p = ClientToScreen(anchor);
  r = Bounds(p.X + r.Left, p.Y + r.Top, r.Width(), r.Height());
  ActivateHintWindow(FHintWindow, r, Text);
}

void TNxCustomGrid::ShowTextFitHint(Integer ACol, Integer ARow) {
  FHintPosition = hpTextFit;
  String text = GetHintText(ACol, ARow);
  // The text passes through DoApplyCell as it does in IsTextFit, so the hint takes in the changes
  // a handler makes to it.
  DoApplyCell(ACol, ARow, text);
  if (text.empty() || !HintAllowed(false)) {
    HideHint();
    return;
  }
  EnsureHintWindow();
  TRect cell = GetCellRect(ACol, ARow);
  TRect r = CalcHintWindowRect(FHintWindow, ClientWidth(), text);
  // Anchored at the cell's top left corner, so the full text is laid over the clipped one.
  TPoint p = ClientToScreen(cell.TopLeft());
  r = Bounds(p.X + r.Left, p.Y + r.Top, r.Width(), r.Height());
  ActivateHintWindow(FHintWindow, r, text);
}
