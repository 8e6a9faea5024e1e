// Column dragging with the drag box and the drop arrows, row moving with its drop sign, row
// resizing in the indicator and panning.
#include <algorithm>
#include <climits>

#include "grid/NxColumnDragBox.h"
#include "grid/NxCustomGrid.h"
#include "grid/NxCustomGrid_p.h"
#include "grid/NxScrollControl.h"
#include "grid/NxSharedCommon.h"
#include "platform/ui/Forms.h"

namespace {
using nx_grid_detail::InRect;
using nx_grid_detail::TGridAlive;

// Narrows a 64-bit result to half the Integer range, so that callers can still add small offsets
// without overflow: 3000000000 becomes 1073741823, and UpdateArrows can then take 4 off it or
// shift it to screen coordinates.
Integer Clamp(long long V) { return static_cast<Integer>(std::clamp<long long>(V, INT_MIN / 2, INT_MAX / 2)); }

void SetScreenCursor(TCursor C) {
  if (Screen) Screen->SetCursor(C);
}
}  // namespace

// --- the windows -----------------------------------------------------------------------------------

void TNxCustomGrid::CreateDragWindows() {
  FDownDragArrow = new TDragArrow(this);
  FDownDragArrow->SetParent(this);
  FDownDragArrow->SetArrowKind(akDown);
  FUpDragArrow = new TDragArrow(this);
  FUpDragArrow->SetParent(this);
  FUpDragArrow->SetArrowKind(akUp);
  FColumnDragBox = new TColumnDragBox(this);
  FColumnDragBox->SetParent(this);
  // Both callbacks receive screen coordinates, as the box moves outside the grid's client area;
  // DragBoxMove and DragBoxDrop convert them with ScreenToClient.
  FColumnDragBox->OnDragBoxDrop = [this](TObject* S, Integer X, Integer Y) { DragBoxDrop(S, X, Y); };
  FColumnDragBox->OnDragBoxMove = [this](TObject* S, Integer X, Integer Y) { DragBoxMove(S, X, Y); };
  // Registers the grid for the opRemove notice of each window, which lets Notification null the
  // matching field when a window is destroyed by someone else.
  for (TComponent* c : {static_cast<TComponent*>(FColumnDragBox), static_cast<TComponent*>(FDownDragArrow),
                        static_cast<TComponent*>(FUpDragArrow)})
    c->FreeNotification(this);
}

void TNxCustomGrid::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The null fields are what StartColumnDrag, UpdateArrows, HideArrows and CancelDrags test before
  // they touch a window, so a window freed early only switches its part of the drag display off.
  if (AComponent == FColumnDragBox) FColumnDragBox = nullptr;
  if (AComponent == FDownDragArrow) FDownDragArrow = nullptr;
  if (AComponent == FUpDragArrow) FUpDragArrow = nullptr;
}

void TNxCustomGrid::FreeDragWindows() {
  delete FColumnDragBox;
  FColumnDragBox = nullptr;
  delete FDownDragArrow;
  FDownDragArrow = nullptr;
  delete FUpDragArrow;
  FUpDragArrow = nullptr;
}

// --- column dragging -------------------------------------------------------------------------------

TRect TNxCustomGrid::ColumnDropRegion() {
  // The band reaches from the client's top edge down to the body and ends at the last header or
  // the client edge, whichever comes first. With headers ending at 300 in a client 500 wide, a
  // point at X 400 is outside, and DragBoxDrop treats it like a drop away from the header.
  TRect header = GetHeaderRect();
  return TRect{0, 0, std::min(header.Right, ClientWidth()), GetBodyRect().Top};
}

// With goLockFixedCols both ends of the move must lie beyond the fixed positions, so fixed columns
// cannot be reordered among themselves either. With FFixedCols at 2, moving 4 to 2 is allowed,
// while 4 to 1 and 0 to 1 are refused.
bool TNxCustomGrid::ColumnDropAllowed(TNxCustomColumn* Column, Integer Target) {
  return !FOptions.Contains(goLockFixedCols) || (Target >= FFixedCols && Column->Position() >= FFixedCols);
}

bool TNxCustomGrid::StartColumnDrag(TShiftState Shift, Integer X, Integer Y) {
  // The dragged column is the one pressed earlier, and FMouseDownColumn stays the drag's only
  // record of it in DragBoxMove and DragBoxDrop. A drag begins once per press, with the left
  // button held and the pointer moved away from FMouseDownPoint, so that a plain click is not
  // taken for a drag.
  TNxCustomColumn* column = FMouseDownColumn;
  if (!column || !FColumnDragBox || FGridState.Contains(gtColumnMoving) || !Shift.Contains(ssLeft) ||
      column->Options().Contains(coDisableMoving) || FOptions.Contains(goDisableColumnMoving) ||
      !PointsDiffer(TPoint{X, Y}, FMouseDownPoint, 3))
    return false;
  FGridState.Include(gtColumnMoving);
  HideHint();
  FColumnDragBox->Font()->Assign(Font());
  Integer left = column->Left();
  // Columns after the fixed ones scroll with the horizontal bar, fixed ones stay put: a Left of
  // 400 with the bar at 150 puts the box at client X 250.
  if (column->Position() >= FFixedCols) left -= HorzScrollBar()->Position();
  FColumnDragBox->PlaceAtScreen(ClientToScreen(TPoint{left, 0}), column->Width(), FHeaderSize);
  TPoint screen = ClientToScreen(TPoint{X, Y});
  FColumnDragBox->Show(screen.X, screen.Y, column, false);
  return true;
}

void TNxCustomGrid::DragBoxMove(TObject*, Integer X, Integer Y) {
  TNxCustomColumn* column = FMouseDownColumn;
  if (!column || FDestroyingGrid) return;
  TPoint pt = ScreenToClient(TPoint{X, Y});
  if (InRect(ColumnDropRegion(), pt.X, pt.Y)) {
    Integer target = GetNearestPosition(column, pt);
    if (ColumnDropAllowed(column, target)) {
      // A hidden target has no edge to point at, so the arrows stay as they were. When the target
      // is the column's own position, UpdateArrows hides them.
      if (target >= 0 && target < FColumns->Count() && FColumns->PositionItem(target)->Visible())
        UpdateArrows(column->Position(), target, false);
      SetScreenCursor(crDefault);
      return;
    }
  }
  // Reached both outside the header band and over a target that the fixed columns forbid.
  HideArrows();
  SetScreenCursor(NxCursor(crColumnNoDrag));
}

void TNxCustomGrid::DragBoxDrop(TObject*, Integer X, Integer Y) {
  TGridAlive alive(this);
  SetScreenCursor(crDefault);
  TNxCustomColumn* column = FMouseDownColumn;
  // The column is looked up in the collection again because it may have been removed since the
  // press; a drop without it only resets the drag state.
  if (column && FColumns && FColumns->IndexOf(column) >= 0 && !FDestroyingGrid) {
    TPoint pt = ScreenToClient(TPoint{X, Y});
    if (InRect(ColumnDropRegion(), pt.X, pt.Y)) {
      Integer target = GetNearestPosition(column, pt);
      if (ColumnDropAllowed(column, target) && target >= 0 && target < FColumns->Count())
        FColumns->ChangePosition(column->Position(), target);
    } else if (FOptions.Contains(goCanHideColumn)) {
      // This branch belongs to the region test alone: a forbidden target inside the header band
      // leaves the column visible and in place.
      column->SetVisible(false);
    }
    // Moving or hiding a column can run handlers that destroy the grid, so no field may be read
    // before this check.
    if (!alive()) return;
    // A handler of the move may have deleted the column.
    if (FColumns && FColumns->IndexOf(column) >= 0) RefreshColumn(column, gaHeader);
  }
  // The reset runs for refused drops too. A gtColumnMoving left behind would make StartColumnDrag
  // turn down every later drag.
  FMouseDownColumn = nullptr;
  FFocusedColumn = nullptr;
  FDragDropColumn = nullptr;
  FMouseDownPoint = TPoint{-1, -1};
  HideArrows();
  FGridState.Exclude(gtColumnMoving);
  FGridState.Exclude(gtColumnHeaderDown);
}

void TNxCustomGrid::UpdateArrows(Integer CurPosition, Integer NewPosition, bool UseSelf) {
  if (InDesignMode() || !FColumns || !FDownDragArrow || !FUpDragArrow) return;
  Integer count = FColumns->Count();
  if (NewPosition < 0 || NewPosition >= count || CurPosition < 0 || CurPosition >= count) {
    HideArrows();
    return;
  }
  TNxCustomColumn* target = FColumns->PositionItem(NewPosition);
  long long x;
  // A column over its own position would not move, so no arrows are shown unless the caller asks
  // for them with UseSelf.
  if (CurPosition == NewPosition) {
    if (!UseSelf) {
      HideArrows();
      return;
    }
    x = target->Left();
  } else {
    TNxCustomColumn* dragged = FColumns->PositionItem(CurPosition);
    // A column moved to the right lands after the target, so the arrows mark the target's right
    // edge; moved to the left they mark its left edge. For a target at Left 200 and 80 wide that
    // gives 280 or 200. A visible column aimed at First() gets the left edge in both directions.
    bool right = CurPosition < NewPosition && (!dragged->Visible() || target != FColumns->First());
    x = right ? (long long)target->Left() + target->Width() : target->Left();
  }
  if (NewPosition >= FFixedCols) x -= HorzScrollBar()->Position();
  TPoint p = ClientToScreen(TPoint{Clamp(x), 0});
  // Each arrow is 9 pixels wide, so starting 4 to the left centres it on the drop edge. The down
  // arrow sits above the grid's top edge, the up arrow starts on the header's last pixel line.
  FDownDragArrow->PlaceAtScreen(TPoint{p.X - 4, p.Y - 12}, 9, 9);
  FUpDragArrow->PlaceAtScreen(TPoint{p.X - 4, p.Y + FHeaderSize - 1}, 9, 9);
  FDownDragArrow->SetVisible(true);
  FUpDragArrow->SetVisible(true);
}

void TNxCustomGrid::HideArrows() {
  if (FDownDragArrow) FDownDragArrow->SetVisible(false);
  if (FUpDragArrow) FUpDragArrow->SetVisible(false);
}

// --- row moving ----------------------------------------------------------------------------------

Integer TNxCustomGrid::RowDropSignY(Integer Row) {
  // Row names the gap above that row, so it may equal the row count, meaning the gap after the
  // last row.
  Integer count = GetRowCount();
  Integer top;
  if (Row < count) {
    top = FGridStyle == gsSlides ? GetSlideRect(Row).Top : GetRowTop(Row);
  } else {
    // Past the last row: the bottom edge of the last visible row.
    Integer last = count - 1;
    while (last >= 0 && !GetRowVisible(last)) --last;
    // With no visible row at all the sign goes to the top of the body.
    if (last < 0) return GetBodyRect().Top;
    TRect r = FGridStyle == gsSlides ? GetSlideRect(last) : GetRowRect(last);
    top = r.Bottom + FGridSpace[lpTopBottom];
  }
  // The line normally lies one pixel above the row, on its border with the previous one: a top of
  // 60 gives 59. For the first row on the page that pixel would fall outside the body, so the top
  // itself is used.
  return Row == FFirstRow ? top : top - 1;
}

void TNxCustomGrid::InvalidateDropSign(Integer Row) {
  if (Row < 0) return;
  Integer y = RowDropSignY(Row), r = ClientWidth();
  // These three areas must cover all that PaintDropSign draws: the two arrow heads, 5 pixels up
  // and down from the line, and the line between them. If the shape changes, change them too, or
  // traces remain on the screen.
  InvalidateArea(TRect{0, y - 5, 8, y + 6});
  InvalidateArea(TRect{r - 8, y - 5, r + 1, y + 6});
  InvalidateArea(TRect{8, y, r - 8, y + 1});
}

void TNxCustomGrid::ShowDropSign(Integer Row) {
  if (FDropSignRow == Row) return;
  // The old place is invalidated before the field changes and the new one after. Both are computed
  // from the current layout, so the sign must be taken down with -1 before anything scrolls or
  // moves rows.
  InvalidateDropSign(FDropSignRow);
  FDropSignRow = Row;
  InvalidateDropSign(FDropSignRow);
}

void TNxCustomGrid::PaintDropSign() {
  TCanvas* c = Canvas();
  if (!c || FDropSignRow < 0) return;
  Integer y = RowDropSignY(FDropSignRow), r = ClientWidth();
  // TColor keeps red in its lowest byte, so this value is pure red.
  const TColor red = static_cast<TColor>(0x0000FF);
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(red);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(red);
  const TPoint left[] = {{0, y - 2}, {2, y - 2}, {2, y - 5}, {7, y}, {2, y + 5}, {2, y + 2}, {0, y + 2}, {0, y - 2}};
  const TPoint right[] = {{r - 1, y - 2}, {r - 3, y - 2}, {r - 3, y - 5}, {r - 8, y},
                          {r - 3, y + 5}, {r - 3, y + 2}, {r - 1, y + 2}, {r - 1, y - 2}};
  c->Polygon(left, 8);
  c->Polygon(right, 8);
  c->MoveTo(8, y);
  c->LineTo(r - 8, y);
}

void TNxCustomGrid::RowMoveMouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!FGridState.Contains(gtRowMoving)) {
    // The move starts only after the pointer has left the press point, which keeps an ordinary
    // click on a row from becoming a move.
    if (FMouseDownRow == -1 || !FOptions.Contains(goRowMoving) || !Shift.Contains(ssLeft) ||
        !PointsDiffer(TPoint{X, Y}, FMouseDownPoint, 5))
      return;
    FGridState.Include(gtRowMoving);
    SetScreenCursor(crDrag);
  }
  FOldRowPosition = FMoveRow;
  FMoveRow = GetNearestRow(X, Y);
  // Scrolling and repainting below happen only when the nearest row changes, not on each mouse
  // message.
  if (FMoveRow == FOldRowPosition) return;
  ShowDropSign(-1);
  if (FMoveRow >= 0 && FMoveRow == FFirstRow) {
    VertScrollBar()->Prior();
  } else if (FMoveRow >= 0) {
    // One past the last row of the visible page.
    Integer r = std::max(0, FFirstRow), steps = GetVisibleCount() - 1, count = GetRowCount();
    while (steps > 0 && r < count) {
      ++r;
      if (r < count && GetRowVisible(r)) --steps;
    }
    if (FMoveRow == r + 1) VertScrollBar()->Next();
  }
  ShowDropSign(FMoveRow);
}

void TNxCustomGrid::EndRowMove(Integer X, Integer Y) {
  TGridAlive alive(this);
  Integer target = GetNearestRow(X, Y);
  ShowDropSign(-1);
  FMoveRow = -1;
  FOldRowPosition = -1;
  // The source row is saved and the whole move state cleared before any handler runs, so a handler
  // finds the move already finished.
  Integer from = FMouseDownRow;
  FGridState.Exclude(gtRowMoving);
  FMouseDownRow = -1;
  SetScreenCursor(crDefault);
  if (target < 0 || from < 0) return;
  // The target is a gap counted with the dragged row still in place; taking the row out shifts the
  // later ones up. Row 2 dropped at gap 5 ends at 4, while row 5 dropped at gap 2 ends at 2.
  if (from < target) --target;
  if (!DoRowMove(from, target) || !alive()) return;
  // A handler may have changed the rows: both ends must still exist.
  if (!RowExist(from) || !RowExist(target)) return;
  MoveRow(from, target);
  if (!alive()) return;
  DoAfterRowMove(from, target);
  if (!alive() || !RowExist(target)) return;
  SetSelectedRow(target);
}

// --- row resizing ----------------------------------------------------------------------------------

void TNxCustomGrid::InvalidateRowGuide() {
  if (FRowGuideShown) InvalidateArea(TRect{0, FRowSizingPos.Y, ClientWidth(), FRowSizingPos.Y + 1});
}

void TNxCustomGrid::PaintRowGuide() {
  TCanvas* c = Canvas();
  if (!c || !FRowGuideShown) return;
  c->Pen()->SetMode(pmNot);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->MoveTo(0, FRowSizingPos.Y);
  c->LineTo(ClientWidth(), FRowSizingPos.Y);
  // The pen inverts what lies beneath so that the guide shows on any colour; the mode is put back
  // so that later drawing on this canvas is not inverted as well.
  c->Pen()->SetMode(pmCopy);
}

void TNxCustomGrid::StartRowResize(Integer Row, Integer X, Integer Y) {
  // Erases a guide still shown at its old place before the position is overwritten; the second
  // call asks for the new place.
  InvalidateRowGuide();
  FResizingRow = Row;
  FRowSizingPos = TPoint{X, Y};
  FRowGuideShown = true;
  InvalidateRowGuide();
}

void TNxCustomGrid::RowResizeMouseMove(Integer X, Integer Y) {
  InvalidateRowGuide();
  // Rows are at least 8 pixels high.
  Integer top = RowExist(FResizingRow) ? GetRowTop(FResizingRow) : Y;
  // With the row's top at 100 and the pointer at 90 the guide stops at 108. The sum is made in 64
  // bits, then clamped.
  FRowSizingPos = TPoint{X, std::max(Y, Clamp((long long)top + 8))};
  FRowGuideShown = true;
  InvalidateRowGuide();
}

void TNxCustomGrid::EndRowResize() {
  Integer row = FResizingRow;
  // Must come before the flag is cleared, since InvalidateRowGuide does nothing once the guide
  // counts as hidden.
  InvalidateRowGuide();
  FRowGuideShown = false;
  FResizingRow = -1;
  if (row < 0 || !RowExist(row)) return;
  // The minimum is applied again because StartRowResize stores the pointer unchecked, and the
  // button may be released without a move. A guide at 130 over a top of 100 gives a height of 30.
  SetRowHeight(row, std::max<Integer>(8, FRowSizingPos.Y - GetRowTop(row)));
}

// --- panning, cancelling ---------------------------------------------------------------------------

void TNxCustomGrid::Pan(bool Begin, const TPoint& Location) {
  if (FDestroyingGrid || !FColumns) return;
  if (!Begin && FPanning) {
    // One row per pixel vertically (the vertical bar counts rows).
    long long dy = (long long)FPanPoint.Y - Location.Y, dx = (long long)FPanPoint.X - Location.X;
    TGridAlive alive(this);
    // The offset counts from the previous call, as FPanPoint is renewed each time: a finger moving
    // from Y 50 to 45 adds 5 to the position. Setting a bar may run handlers, hence the check
    // after each.
    if (dy != 0) VertScrollBar()->SetPosition(Clamp(VertScrollBar()->Position() + dy));
    if (!alive()) return;
    if (dx != 0) HorzScrollBar()->SetPosition(Clamp(HorzScrollBar()->Position() + dx));
    if (!alive()) return;
  }
  FPanning = true;
  FPanPoint = Location;
}

bool TNxCustomGrid::WMGesturePan(bool Begin, TPoint Location) {
  Pan(Begin, Location);
  return true;
}

void TNxCustomGrid::CancelDrags() {
  // Can be called with no drag under way. It leaves FMouseDownColumn, FMouseDownRow and
  // gtColumnHeaderDown alone; callers that end the press as well clear those themselves.
  if (FColumnDragBox && (FColumnDragBox->Visible() || FColumnDragBox->Column())) {
    FColumnDragBox->Cancel();
    SetScreenCursor(crDefault);
  }
  HideArrows();
  if (FGridState.Contains(gtRowMoving)) SetScreenCursor(crDefault);
  FGridState -= TGridState{gtColumnMoving, gtRowMoving};
  ShowDropSign(-1);
  FMoveRow = -1;
  FOldRowPosition = -1;
  if (FRowGuideShown) {
    InvalidateRowGuide();
    FRowGuideShown = false;
  }
  FResizingRow = -1;
  FDragDropColumn = nullptr;
}

void TNxCustomGrid::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  // A null Target means that nothing accepted the drop. The pending FCanDeselect is cleared before
  // SelectCell runs, so it is used once.
  if (!Target && FCanDeselect && !FDestroyingGrid && FColumns) {
    FCanDeselect = false;
    SelectCell(FSelectedColumn, GetSelectedRow(), {}, true, false);
  }
  inherited::DoEndDrag(Target, X, Y);
}

void TNxCustomGrid::ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2) {
  if ((Operation == opDelete || Operation == opClear) && FColumns) {
    // Tells by lookup whether a remembered column has left the collection, without reading through
    // the pointer here, as the column may already be destroyed.
    auto gone = [this](TNxCustomColumn* C) { return C && FColumns->IndexOf(C) < 0; };
    // The drag box keeps its own column pointer, so it is tested apart from FMouseDownColumn.
    if (gone(FMouseDownColumn) || (FColumnDragBox && gone(FColumnDragBox->Column()))) {
      CancelDrags();
      FMouseDownColumn = nullptr;
      FMouseDownPoint = TPoint{-1, -1};
      FGridState.Exclude(gtColumnHeaderDown);
    }
    if (gone(FFocusedColumn)) FFocusedColumn = nullptr;
    if (gone(FSizeProgressColumn)) {
      FSizeProgressColumn = nullptr;
      FGridState.Exclude(gtColumnResizing);
      if (FGuidesShown) {
        FGuidesShown = false;
        InvalidateGuide(FLeftResizingGuide);
        InvalidateGuide(FRightResizingGuide);
      }
    }
    if (gone(FSizeReadyColumn)) FSizeReadyColumn = nullptr;
    if (gone(FHeaderHintColumn)) FHeaderHintColumn = nullptr;
    if (gone(FFooterHintColumn)) FFooterHintColumn = nullptr;
    if (gone(FHoverColumn)) FHoverColumn = nullptr;
  }
  inherited::ColumnsChanged(Operation, Value1, Value2);
}
