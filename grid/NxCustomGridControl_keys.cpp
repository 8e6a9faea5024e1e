// The moves of the selection that keys and programs call: by row, by page distance, by
// column and from cell to cell (Tab), and editing or input started by a typed character.
#include <algorithm>
#include <cstdlib>

#include "grid/NxCustomGridControl.h"

// The existence test comes first so that the other two are not asked about a row outside the grid.
// Whether a row can be selected also depends on the selected column.
bool TNxCustomGridControl::RowSelectable(Integer Index) {
  return RowExist(Index) && GetRowVisible(Index) && CanSelectCell(FSelectedColumn, Index);
}

// From itself is included. A negative From starts at row 0, so passing the current row plus one
// also works with nothing selected: -1 becomes 0.
Integer TNxCustomGridControl::NextSelectableRow(Integer From) {
  for (Integer r = std::max(From, 0), count = GetRowCount(); r < count; ++r)
    if (RowSelectable(r)) return r;
  return -1;
}

// Before itself is excluded and is cut to the row count: with 5 rows, 9 starts the search at row
// 4.
Integer TNxCustomGridControl::PrevSelectableRow(Integer Before) {
  for (Integer r = std::min(Before, GetRowCount()) - 1; r >= 0; --r)
    if (RowSelectable(r)) return r;
  return -1;
}

// The column's AutoEdit lets the newly selected cell open its editor at once. Without a valid
// column it stays off.
void TNxCustomGridControl::SelectRowInColumn(Integer Row, TShiftState Shift) {
  bool autoEdit = FColumns->Exists(FSelectedColumn) && FColumns->Item(FSelectedColumn)->AutoEdit();
  SelectCell(FSelectedColumn, Row, Shift, true, autoEdit);
}

// --- row moves ---------------------------------------------------------------------------------

void TNxCustomGridControl::MoveByRow(bool MoveDown, TShiftState Shift) {
  Integer current = GetSelectedRow();
  Integer row = -1;
  if (MoveDown) {
    row = NextSelectableRow(current + 1);
  } else {
    // The input row lies above the first visible row, so going up from there selects it instead of
    // a row.
    if (current == FFirstVisibleRow && FOptions.Contains(goInput)) {
      SetInputSelected(true);
      return;
    }
    row = PrevSelectableRow(current);
  }
  if (row < 0) return;
  SelectRowInColumn(row, Shift);
  // Brought into view in both directions, also when the old selection was out of view.
  if (RowExist(row)) ScrollToRow(row);
}

// From the last visible row there is no further row: NextControl then asks for the focus to move
// on, and SelectFirst wraps round to the first row. Both may happen in one call, as MoveToNextCell
// does for Tab.
void TNxCustomGridControl::MoveSelectionDown(TShiftState Shift, bool NextControl, bool SelectFirst) {
  Integer count = GetRowCount();
  if (count == 0) return;
  if (FInputSelected) {
    // The input row lies above the first row: leaving it downward selects the first
    // selectable row.
    SetInputSelected(false);
    Integer r = NextSelectableRow(0);
    if (r < 0) return;
    SelectRowInColumn(r, Shift);
    if (RowExist(r)) ScrollToRow(r);
    return;
  }
  Integer current = GetSelectedRow();
  if (current < 0) return;
  if (current >= GetLastVisibleRow()) {
    if (NextControl) PostTabForward();
    if (SelectFirst) SelectFirstRow({});
    return;
  }
  MoveByRow(true, Shift);
}

// Needs a selected row. The step to the input row is tested before the row search and exists in
// the report view alone.
void TNxCustomGridControl::MoveSelectionUp(TShiftState Shift) {
  Integer current = GetSelectedRow();
  if (current < 0) return;
  if (current == GetFirstVisibleRow() && FOptions.Contains(goInput) && FGridStyle == gsReport) {
    SetInputSelected(true);
    return;
  }
  if (FInputSelected || GetRowCount() == 0) return;
  Integer row = PrevSelectableRow(current);
  if (row < 0) return;
  SelectRowInColumn(row, Shift);
  // The view is scrolled only when the new row lies above it. RowExist is asked again because a
  // selection handler may have deleted rows.
  if (RowExist(row) && row < FFirstRow) ScrollToRow(row);
}

// Moves by visible rows, down for a positive Distance and up for a negative one, and stops at the
// first or last visible row.
void TNxCustomGridControl::MoveSelectionBy(Integer Distance) {
  if (Distance == 0) return;
  Integer count = GetRowCount();
  if (count == 0) return;
  Integer first = GetFirstVisibleRow(), last = GetLastVisibleRow();
  Integer r = GetSelectedRow();
  // The magnitude is taken in 64 bits because the lowest 32-bit integer has no positive
  // counterpart in 32 bits.
  long long n = std::llabs(static_cast<long long>(Distance));
  if (AllRowsVisible()) {
    // From row 5 a distance of 10 with 12 as the last row gives 12, not 15.
    if (Distance > 0 && r < last) r = static_cast<Integer>(std::min<long long>((long long)r + n, last));
    else if (Distance < 0 && r > first) r = static_cast<Integer>(std::max<long long>((long long)r - n, first));
  } else {
    long long passed = 0;
    if (Distance > 0) {
      // Hidden rows are stepped over but not counted: from row 3 by 2 with row 4 hidden, rows 5
      // and 6 count and the move ends at 6.
      while (passed < n && r < last && r < count - 1) {
        ++r;
        if (GetRowVisible(r)) ++passed;
      }
    } else {
      while (passed < n && r > first && r > 0) {
        --r;
        if (GetRowVisible(r)) ++passed;
      }
    }
  }
  // The lower bound is -1 and not 0, so having no selection remains possible.
  SetSelectedRow(std::clamp(r, -1, count - 1));
}

// --- column moves ------------------------------------------------------------------------------

void TNxCustomGridControl::MoveSelectionToColumn(bool Forward, TMoveSelectionKey Key) {
  if (!FColumns->Exists(FSelectedColumn)) return;
  TNxCustomColumn* current = FColumns->Item(FSelectedColumn);
  Integer target = (Forward ? current->NextColumn() : current->PrevColumn())->Index();
  DoSelectionMove(target, GetSelectedRow(), Key);
  // A handler may answer any number: only a real column is selected.
  if (!FColumns->Exists(target)) return;
  TNxCustomColumn* column = FColumns->Item(target);
  // The row is read again because the handler above may have moved the selection.
  SelectCell(target, GetSelectedRow(), {}, true, column->AutoEdit());
  // The slides view has no horizontal scroll bar, so there is nothing to bring into view there.
  if (FGridStyle == gsReport) ScrollToColumn(column);
}

void TNxCustomGridControl::MoveSelectionLeft(TMoveSelectionKey Key) { MoveSelectionToColumn(false, Key); }

void TNxCustomGridControl::MoveSelectionRight(TMoveSelectionKey Key) { MoveSelectionToColumn(true, Key); }

void TNxCustomGridControl::MoveToNextCell(bool TabKey) {
  if (!FColumns->Exists(FSelectedColumn)) return;
  TMoveSelectionKey key = TabKey ? mkTab : mkUndefined;
  if (!FColumns->Item(FSelectedColumn)->Last()) {
    MoveSelectionRight(key);
    return;
  }
  if (!FInputSelected) {
    // Past the last column the move goes on in the next row at the first enabled column. The row
    // changes first, so DoSelectionMove is told the new row.
    MoveSelectionDown({}, TabKey && FTabLeaveControl, TabKey);
    TNxCustomColumn* first = FColumns->FirstEnabled();
    if (!first) return;
    Integer target = first->Index();
    DoSelectionMove(target, GetSelectedRow(), key);
    SetSelectedColumn(target);
  } else if (FTabLeaveControl) {
    PostTabForward();
  }
}

void TNxCustomGridControl::MoveToPrevCell(bool TabKey) {
  if (!FColumns->Exists(FSelectedColumn)) return;
  TMoveSelectionKey key = TabKey ? mkTab : mkUndefined;
  if (!FColumns->Item(FSelectedColumn)->First()) {
    MoveSelectionLeft(key);
    return;
  }
  // The mirror of MoveToNextCell: it goes to the last enabled column of the row above. On the
  // first visible row or in the input row, the focus may leave the grid instead.
  if (!FInputSelected && GetSelectedRow() > GetFirstVisibleRow()) {
    MoveSelectionUp({});
    TNxCustomColumn* last = FColumns->LastEnabled();
    if (!last) return;
    Integer target = last->Index();
    DoSelectionMove(target, GetSelectedRow(), key);
    SetSelectedColumn(target);
  } else if (FTabLeaveControl) {
    PostTabBackward();
  }
}
