/*
 * Ties the grid's view to its cell store, FCells, which holds the rows, their cells and the row
 * tree. Methods that add, remove, move or show rows change the store and then bring the view into
 * step: the first row, the range of visible rows, the selection and the scroll bar, with
 * ScrollForRowChange doing much of that work. Painting, hints and footers read values from the
 * store by column type, and accepted in-place edits are written back to it. The store reports cell
 * changes through CellChanged, which stays quiet while the grid is updating.
 */
#include "grid/NxGrid.h"

#include <algorithm>
#include <unordered_set>

#include "grid/NxDisplays.h"
#include "grid/NxSharedDraw.h"
#include "platform/rtl/SysUtils.h"


TDataGrid::TDataGrid(TComponent* AOwner) : TNxCustomGrid(AOwner) {
  FCells = new TCells(this, Columns());
  FCells->SetRowHeight(RowSize());
  // Both handlers capture the grid itself, which is sound because the grid owns the store and
  // deletes it in its destructor.
  FCells->OnCellChange = [this](TObject* Sender, Integer ACol, Integer ARow) { CellChanged(Sender, ACol, ARow); };
  FCells->OnCompare = [this](TObject*, TCell* A, TCell* B, Integer& Compare) { DoCompare(A, B, Compare); };
  // Columns added before the store existed (none here, but a descendant's constructor may
  // add some) get their cell columns.
  for (Integer i = FCells->ColCount(); i < Columns()->Count(); ++i) FCells->AddColumn();
  FStartRowCount = 0;
}

TDataGrid::~TDataGrid() {
  FDestroyingGrid = true;
  delete FCells;
  FCells = nullptr;
}

// --- cells ---------------------------------------------------------------------------------------

String TDataGrid::GetCells(Integer ACol, Integer ARow) {
  // Out of range: the text is empty (the error is built and swallowed here).
  if (ACol < 0 || ACol >= Columns()->Count() || ARow < 0 || ARow >= GetRowCount()) return String();
  return FCells->CellAsString(ACol, ARow);
}

void TDataGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
  // An address outside the grid is ignored here, whereas GetCell below leaves a bad address to the
  // store.
  if (ACol < 0 || ACol >= Columns()->Count() || ARow < 0 || ARow >= GetRowCount()) return;
  FCells->SetCellAsString(ACol, ARow, Value);
}

TCell* TDataGrid::GetCell(Integer ACol, Integer ARow) { return FCells->GetCell(ACol, ARow); }

TCell* TDataGrid::CellByName(const Variant& ACol, const Variant& ARow) {
  Integer c = 0, r = 0;
  ResolveCellAddress(ACol, ARow, c, r);
  return GetCell(c, r);
}

void TDataGrid::AddCells(const std::vector<String>& Values) {
  // A new row is added even when Values is empty or there are no columns. With three columns, five
  // values fill one row and two cells of a second.
  AddRow(1);
  Integer cols = Columns()->Count();
  if (cols == 0) return;
  Integer col = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    if (col >= cols) {
      AddRow(1);
      col = 0;
    }
    SetCells(col, GetRowCount() - 1, Values[i]);
    ++col;
  }
}

void TDataGrid::AddCells(const std::vector<String>& Values, Integer ColumnIndex) {
  // Checked before any row is added, so a bad column leaves the row count alone. Unlike the other
  // form, this one writes from row 0 down: four values in a grid of ten rows leave rows 4 to 9 as
  // they were.
  if (!Columns()->Exists(ColumnIndex)) throw EListError(Format(u"List index out of bounds (%d)", {ColumnIndex}));
  Integer n = static_cast<Integer>(Values.size());
  if (GetRowCount() < n) SetRowCount(n);
  for (Integer i = 0; i < n; ++i) FCells->SetCellAsString(ColumnIndex, i, Values[static_cast<std::size_t>(i)]);
}

void TDataGrid::ClearRow(Integer Index) {
  if (!RowExist(Index)) return;
  for (Integer c = 0; c < Columns()->Count(); ++c) FCells->GetCell(c, Index)->Clear();
}

// --- rows ------------------------------------------------------------------------------------------

Integer TDataGrid::GetRowHeight(Integer Index) {
  Integer h = Index >= 0 && Index < FCells->RowCount() ? FCells->GetRow(Index)->RowHeight : RowSize();
  // The event may change the height, so the result can differ from the RowHeight stored in the
  // row. An index outside the store starts from the general row size.
  DoMeasuringRowHeight(Index, h);
  return h;
}

bool TDataGrid::GetRowVisible(Integer Index) {
  if (Index < 0 || Index >= FCells->RowCount()) return false;
  TRow* r = FCells->GetRow(Index);
  // Visible is the row's own setting, while Shown() follows the opening and closing of the rows
  // above it in the tree. A row is visible only when both hold.
  return r->Visible && r->Shown();
}

bool TDataGrid::GetSelected(Integer Index) {
  if (Index < 0 || Index >= FCells->RowCount()) return false;
  return FCells->GetRow(Index)->Selected;
}

void TDataGrid::SetRowSize(Integer Value) {
  Integer old = RowSize();
  inherited::SetRowSize(Value);
  if (Value <= 0) return;
  FCells->SetRowHeight(Value);
  // Rows already there keep their height.
  if (Value != old && FCells->RowCount() > 0) FUniformHeights = false;
}

void TDataGrid::SetRowHeight(Integer Index, Integer Value) {
  if (!RowExist(Index)) return;
  Integer old = GetRowHeight(Index);
  if (Value == old) return;
  FCells->GetRow(Index)->RowHeight = Value;
  FUniformHeights = false;
  inherited::SetRowHeight(Index, Value);
  if (GetRowVisible(Index) && !IsUpdating()) {
    RefreshRow(Index);
    // Moves what lies below the row by the difference: a row going from 20 to 30 pixels pushes it
    // down by 10, and going back gives -10.
    ScrollBodyFrom(GetRowTop(Index) + Value, Value - old);
    UpdateVertScrollBar();
  }
}

void TDataGrid::SetRowVisible(Integer Index, bool Value) {
  if (!RowExist(Index) || Value == GetRowVisible(Index)) return;
  FCells->ShowRow(Index, Value);
  if (!IsUpdating()) ScrollForRowChange(Index, GridStyle() == gsReport ? GetRowHeight(Index) : SlideSize(), Value);
  inherited::SetRowVisible(Index, Value);
}

void TDataGrid::SetSelected(Integer Index, bool Value) {
  if (!RowExist(Index)) return;
  TRow* r = FCells->GetRow(Index);
  if (r->Selected == Value) return;
  // This mark belongs to the row and is separate from FSelectedRow, which does not move here.
  r->Selected = Value;
  if (GridStyle() == gsReport) RefreshRow(Index);
  else RefreshSlide(Index, SlidesOptions().Contains(soHideSelection));
}

Integer TDataGrid::AddRow(Integer Count) {
  if (Count < 1) return FLastAddedRow;
  // The old count is also the index of the first new row: with 5 rows and a Count of 3, the new
  // ones are 5 to 7.
  Integer old = GetRowCount();
  FCells->AddRow(Count);
  if (Options().Contains(goUseDefaultValues)) {
    for (Integer c = 0; c < Columns()->Count(); ++c) {
      const String& def = Columns()->Item(c)->DefaultValue();
      if (def.empty()) continue;
      for (Integer r = old; r < old + Count; ++r) SetCells(c, r, def);
    }
  }
  if (!IsUpdating()) {
    // With framed lines, the row that was last is no longer the end of the frame, so its lines are
    // redrawn together with those of the new last row.
    if (GridLinesStyle() == lsFramed && Options().Contains(goGrid) && GetRowCount() > 1 && old > 0) {
      RefreshRowGrid(old - 1);
      RefreshRowGrid(GetRowCount() - 1);
    }
    RefreshRowsFrom(old, Count);
  }
  FLastAddedRow = GetRowCount() - 1;
  FLastVisibleRow = GetRowCount() - 1;
  if (!IsUpdating()) UpdateVertScrollBar();
  // Raised after the row indexes are set, so a listener sees the finished state. It is raised
  // during an update as well.
  DoDataChange(dcAddRow, FLastAddedRow);
  return FLastAddedRow;
}

void TDataGrid::ReserveRows(Integer Count) {
  if (Count < 1) return;
  // Adds rows as AddRow does, but writes no default values and raises no data change. One repaint
  // of the whole grid takes the place of the row-by-row refresh.
  FCells->AddRow(Count);
  FLastAddedRow = GetRowCount() - 1;
  FLastVisibleRow = GetRowCount() - 1;
  Invalidate();
  UpdateEditorPosition();
}

void TDataGrid::InsertRow(Integer Pos, Integer Count) {
  if (Count < 1) return;
  // Pos may equal the row count, which puts the rows at the end.
  if (Pos < 0 || Pos > GetRowCount()) throw EListError(Format(u"List index out of bounds (%d)", {Pos}));
  inherited::InsertRow(Pos, Count);
  FCells->InsertRow(Pos, Count);
  Integer h = GridStyle() == gsReport ? RowSize() : SlideSize();
  for (Integer k = 0; k < Count; ++k) ScrollForRowChange(Pos + k, h, true);
  if (FLastVisibleRow < Pos) FLastVisibleRow = Pos + Count;
  else FLastVisibleRow += Count;
  // With ten rows, two inserted at 4 take the last visible row from 9 to 11. Inserted at 10, the
  // step above gives 12, and the limit brings it back to 11, the last row there is.
  FLastVisibleRow = std::min(FLastVisibleRow, GetRowCount() - 1);
  FLastAddedRow = Pos;
  // The selection stays on its row: it moves only when rows went in at or above it, and no
  // selection stays none.
  Integer sel = GetSelectedRow();
  if (sel >= 0 && Pos <= sel) SetSelectedRow(sel + Count);
  DoDataChange(dcInsertRow, Pos);
}

Integer TDataGrid::FirstVisibleFrom(Integer Index) {
  Integer count = GetRowCount();
  // With all rows visible no search is needed. A result of 0 also stands for "none found", so it
  // does not prove that row 0 is visible.
  if (AllRowsVisible()) return Index < count ? std::max(0, Index) : 0;
  for (Integer r = std::max(0, Index); r < count; ++r)
    if (GetRowVisible(r)) return r;
  return 0;
}

Integer TDataGrid::LastVisibleAtOrBefore(Integer Index) {
  // Gives -1 for an empty grid; callers that need a usable index raise it to 0 themselves.
  if (AllRowsVisible()) return std::min(Index, GetRowCount() - 1);
  return GetPrevVisibleRow(Index);
}

void TDataGrid::DeleteRow(Integer Index) {
  if (!RowExist(Index)) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  inherited::DeleteRow(Index);
  TRow* row = FCells->GetRow(Index);
  bool hadChildren = row->ChildCount() > 0;
  // The children leave through the store directly, so deleting a whole branch raises one
  // dcDeleteRow, for the row at its head.
  if (hadChildren) ClearChildRows(Index);
  if (row->ParentRow) row->ParentRow->DeleteChild();
  // Height and visibility are read before the store deletes the row, because afterwards Index
  // names the row that followed it.
  Integer h = GridStyle() == gsSlides ? SlideSize() : GetRowHeight(Index);
  bool wasVisible = GetRowVisible(Index);
  FCells->DeleteRow(Index);
  if (wasVisible) {
    if (Index < FFirstVisibleRow) FFirstVisibleRow = FirstVisibleFrom(0);
    // The rows below close up by one, so a last visible row of 9 becomes 8. If the deleted row was
    // itself the last, the new one is searched for.
    if (Index < FLastVisibleRow) --FLastVisibleRow;
    else FLastVisibleRow = LastVisibleAtOrBefore(GetRowCount() - 1);
    if (Index < FFirstRow && FFirstRow > 0) --FFirstRow;
  }
  if (hadChildren || FLastVisibleRow >= GetRowCount()) {
    // Several rows went: the first and last visible rows are found again.
    FFirstVisibleRow = FirstVisibleFrom(0);
    FLastVisibleRow = LastVisibleAtOrBefore(GetRowCount() - 1);
  }
  if (GetRowCount() == 0) {
    FFirstVisibleRow = 0;
    // The -1 is only for the selection test below: it makes a selected row 0 count as past the
    // end, so the selection is dropped. The value returns to 0 afterwards.
    FLastVisibleRow = -1;
  }
  ScrollForRowChange(Index, h, false);
  // The selection stays on its row's data when a row above it goes.
  if (FSelectedRow > Index) StoreSelectedCell(SelectedColumn(), FSelectedRow - 1);
  if (FSelectedRow >= 0 && FSelectedRow > FLastVisibleRow) {
    // Reached when the selected row was at the end: with rows 0 to 4, deleting the selected row 4
    // leaves 3 as the last, and the selection moves there. The cell is deselected at its old
    // position first.
    DoDeselectCell(SelectedColumn(), FSelectedRow);
    StoreSelectedCell(SelectedColumn(), GetRowCount() > 0 ? FLastVisibleRow : -1);
  }
  if (GetRowCount() == 0) FLastVisibleRow = 0;
  RefreshSelection();
  UpdateVertScrollBar();
  DoDataChange(dcDeleteRow, Index);
  if (FLastAddedRow > GetRowCount() - 1) FLastAddedRow = GetRowCount() - 1;
}

void TDataGrid::ClearRows() {
  inherited::ClearRows();
  FCells->ClearRows();
  FFirstRow = 0;
  FFirstVisibleRow = 0;
  FLastVisibleRow = 0;
  // No row with a height of its own is left, so the rows count as uniform again.
  FUniformHeights = true;
  RefreshArea(gaBody);
  RefreshArea(gaFooter);
  RefreshArea(gaIndicator);
  UpdateHorzScrollBar();
  UpdateVertScrollBar();
  DoDataChange(dcClearRows, -1);
}

void TDataGrid::MoveRow(Integer FromPos, Integer ToPos) {
  inherited::MoveRow(FromPos, ToPos);
  if (FromPos == ToPos) return;
  if (!RowExist(FromPos) || !RowExist(ToPos)) throw EListError(Format(u"List index out of bounds (%d)", {FromPos}));
  // Both visibilities are read before the move, since afterwards the two indexes may name other
  // rows.
  bool a = GetRowVisible(FromPos), b = GetRowVisible(ToPos);
  FCells->MoveRow(FromPos, ToPos);
  if (!a) return;
  if (ToPos < FromPos) {
    // A visible row moved above the first visible one becomes the first. If it was the last, the
    // last is searched for again from the place it left. The branch for moving down mirrors this.
    if (ToPos < FFirstVisibleRow) FFirstVisibleRow = ToPos;
    if (FromPos == FLastVisibleRow) FLastVisibleRow = LastVisibleAtOrBefore(FromPos);
  } else {
    if (FromPos == FFirstVisibleRow) FFirstVisibleRow = FirstVisibleFrom(FromPos);
    if (FLastVisibleRow < ToPos) FLastVisibleRow = ToPos;
  }
  if (!b) ScrollForRowChange(ToPos, GetRowHeight(ToPos), true);
}

void TDataGrid::SwapRows(Integer FromPos, Integer ToPos) {
  FCells->SwapRows(FromPos, ToPos);
  if (!IsUpdating()) {
    RefreshRow(FromPos);
    RefreshRow(ToPos);
  }
}

void TDataGrid::SelectRange(Integer FromRow, Integer ToRow, bool Value) {
  if (!RowExist(FromRow) || !RowExist(ToRow)) return;
  // Expects FromRow not to be above ToRow in number: from 5 to 3 marks nothing. The marks are set
  // directly in the rows, so the whole range is refreshed once instead of row by row.
  for (Integer r = FromRow; r <= ToRow; ++r) FCells->GetRow(r)->Selected = Value;
  RefreshRange(FromRow, ToRow);
}

void TDataGrid::RevertStyle(Integer Index) {
  if (!Columns()->Exists(Index)) return;
  TNxCustomColumn* column = Columns()->Item(Index);
  for (Integer r = 0; r < GetRowCount(); ++r) {
    TCell* c = FCells->GetCell(Index, r);
    // Overwrites the colours and font style held by each cell with those the column has now.
    c->SetColor(column->Color());
    c->SetFontStyle(column->Font()->Style());
    c->SetTextColor(column->Font()->Color());
  }
}

void TDataGrid::SetStartRowCount(Integer Value) {
  if (Value == FStartRowCount || Value < 0) return;
  if (Value > FStartRowCount) {
    AddRow(Value - FStartRowCount);
  } else {
    // Rows are taken from the top, and no more than are there: a start count of 10, a grid of 6
    // rows and a Value of 4 remove 2. With a Value of 8 the result is -2 and the loop does not
    // run.
    Integer n = std::min(FStartRowCount, GetRowCount()) - Value;
    for (Integer i = 0; i < n; ++i) DeleteRow(0);
  }
  FStartRowCount = Value;
  Invalidate();
}

// --- keeping the view in step with rows that appear or go -------------------------------------

void TDataGrid::ScrollForRowChange(Integer Index, Integer H, bool Shown) {
  // Called after the row at Index has appeared or gone. H is the row's height and s the room its
  // grid lines take; a positive distance pushes the body down and a negative one pulls it up, so
  // 20 and 1 give 21 or -21. What follows depends on where Index lies relative to FFirstRow.
  Integer s = GetGridSpace(lpTopBottom);
  Integer top = GetBodyRect().Top;
  TNxScrollBar* bar = VertScrollBar();
  if (GetVisibleRows() == 0) {
    top = GetRowTop(Index);
    FFirstRow = 0;
    ScrollBodyFrom(top, -H - s);
  }
  if (Index == FFirstRow) {
    if (!Shown) {
      // The top row itself has gone. Unless the bar is at its end, the next visible row takes its
      // place; at the end, the bar steps back instead.
      if (!bar->IsLast()) {
        if (GetVisibleRows() > 0) FFirstRow = FirstVisibleFrom(Index);
      } else {
        bar->Prior();
      }
      ScrollBodyFrom(top, -H - s);
    } else {
      ScrollBodyFrom(top, H + GetGridSpace(lpBottom));
    }
  } else if (Index > FFirstRow) {
    if (!IsUpdating()) {
      // The row lies below the top one, so FFirstRow can stay and only the part of the body from
      // this row down moves.
      top = GridStyle() == gsReport ? GetRowTop(Index) : GetSlideTop(Index);
      ScrollBodyFrom(top, Shown ? H + s : -H - s);
      if (bar->IsLast()) bar->Prior();
    }
  } else {
    // The row lies above the top one. With the bar at its start, a row that appears becomes the
    // new top row and the body makes room for it; otherwise the bar's position is stepped.
    if (bar->IsFirst()) {
      if (Shown) {
        FFirstRow = Index;
        ScrollBodyFrom(top, H + s);
      } else {
        ScrollBodyFrom(top, -H + s);
      }
    } else {
      bar->BeginUpdate();
      if (Shown) bar->Next();
      else if (bar->IsLast()) bar->Next();
      else bar->Prior();
      bar->EndUpdate();
    }
  }
  if (FFirstRow > GetRowCount()) FFirstRow = GetRowCount();
  if (!IsUpdating()) UpdateVertScrollBar();
}

// --- tree rows -------------------------------------------------------------------------------------

void TDataGrid::AddChildRow(Integer Index, TChildRowPosition Position) {
  TRow* parent = FCells->GetRow(Index);
  // Rows of a branch follow their parent directly. For parent 2 with three descendants, crFirst
  // gives 3 and any other position gives 2 + 3 + 1 = 6, just past the whole branch.
  Integer at = Position == crFirst ? Index + 1 : Index + GetChildCount(Index, true) + 1;
  FCells->AddChildRow(Index, at);
  if (Options().Contains(goUseDefaultValues))
    for (Integer c = 0; c < Columns()->Count(); ++c) {
      const String& def = Columns()->Item(c)->DefaultValue();
      if (!def.empty()) SetCells(c, at, def);
    }
  // Rows from the new one down have moved by one, so the top row's index goes with them.
  if (FFirstRow >= at) ++FFirstRow;
  TRow* row = FCells->GetRow(at);
  if (row->Shown()) ScrollForRowChange(at, RowSize(), true);
  FLastRow = LastRowInView();
  // A child count of 1 means the parent has just turned from a leaf into a branch, so its own row
  // is repainted.
  if (!IsUpdating() && parent->Shown() && parent->ChildCount() == 1) RefreshRow(Index);
  FLastAddedRow = at;
  if (row->Shown()) {
    if (FLastVisibleRow < at) FLastVisibleRow = at;
  } else if (FLastVisibleRow >= at) {
    // A child in a closed branch cannot be the last visible row itself, but it moves the rows
    // below it down by one, the last visible one included.
    ++FLastVisibleRow;
  }
  if (!IsUpdating()) UpdateVertScrollBar();
  DoDataChange(dcAddChildRow, FLastAddedRow);
}

Integer TDataGrid::GetChildCount(Integer Index, bool Recurse) {
  FCells->GetRow(Index);  // raises for a bad index
  // With Recurse the whole branch beneath the row is counted, without it only the direct children.
  return Recurse ? FCells->GetChildCount(Index) : FCells->GetChildsCount(Index);
}

void TDataGrid::ClearChildRows(Integer Index) {
  TRow* row = FCells->GetRow(Index);
  Integer n = FCells->GetChildCount(Index);
  // Deletes from the bottom up so that the indexes still to come stay valid: for row 2 with three
  // descendants the order is 5, 4, 3.
  for (Integer k = n; k >= 1; --k) FCells->DeleteRow(Index + k);
  row->Clear();
  FLastVisibleRow = std::min(FLastVisibleRow, std::max(0, GetRowCount() - 1));
  Invalidate();
}

void TDataGrid::DeleteChildRow(Integer ParentIndex, Integer Index) {
  Integer descendants = GetChildCount(ParentIndex, true);
  if (descendants == 0) return;
  if (Index < 0 || Index >= GetChildCount(ParentIndex, false)) return;
  // Index counts direct children only. The store turns it into a row of the grid, and the next
  // test lets it through only if it lies inside the parent's branch.
  Integer abs = FCells->GetAbsoluteIndex(ParentIndex, Index);
  if (!RowExist(abs) || abs <= ParentIndex || abs > ParentIndex + descendants) return;
  DeleteRow(abs);
  // The only descendant has gone, so the parent is a leaf again and is repainted.
  if (descendants == 1) RefreshRow(ParentIndex);
}

Integer TDataGrid::GetFirstChild(Integer Index) {
  TRow* row = FCells->GetRow(Index);
  // A branch follows its parent directly, so the next row is a child exactly when its level is
  // deeper.
  if (Index + 1 < GetRowCount() && FCells->GetRow(Index + 1)->Level > row->Level) return Index + 1;
  return -1;
}

Integer TDataGrid::GetLastChild(Integer Index) {
  if (GetRowCount() == 0) return -1;
  FCells->GetRow(Index);
  Integer d = FCells->GetChildCount(Index);
  // The result is the last row of the branch, whatever its level: row 2 with three descendants
  // gives 5. A row without descendants gives the position straight after it, and -1 is kept for an
  // empty grid.
  if (Index == GetRowCount() - 1 || d == 0) return Index + 1;
  return Index + d;
}

Integer TDataGrid::GetNextSibling(Integer Index) {
  Integer level = FCells->GetRow(Index)->Level;
  // Deeper rows are descendants and are passed over; a shallower one ends the parent's branch.
  // With levels 1, 2, 2, 1 the first row's next sibling is the fourth. GetPrevSibling walks the
  // same way upwards.
  for (Integer r = Index + 1; r < GetRowCount(); ++r) {
    Integer l = FCells->GetRow(r)->Level;
    if (l == level) return r;
    if (l < level) return -1;
  }
  return -1;
}

Integer TDataGrid::GetPrevSibling(Integer Index) {
  Integer level = FCells->GetRow(Index)->Level;
  for (Integer r = Index - 1; r >= 0; --r) {
    Integer l = FCells->GetRow(r)->Level;
    if (l == level) return r;
    if (l < level) return -1;
  }
  return -1;
}

Integer TDataGrid::GetParent(Integer Index) {
  TRow* row = FCells->GetRow(Index);
  if (row->Level == 0 || !row->ParentRow) return -1;
  return FCells->GetRowIndex(row->ParentRow);
}

void TDataGrid::SetExpanded(Integer Index, bool Value) {
  TRow* row = FCells->GetRow(Index);
  if (row->Expanded == Value) return;
  // The flag is kept even for a row without children, and OnExpand is called for closing as well
  // as opening.
  row->Expanded = Value;
  RefreshRow(Index);
  if (row->ChildCount() > 0) ShowChildRows(Index, Value);
  DoExpand(Index);
}

void TDataGrid::ShowChildRows(Integer Index, bool Expand) {
  Integer level = FCells->GetRow(Index)->Level;
  Integer j = Index + 1;
  // Walks the branch: it ends at the first row that is not deeper than the row at Index.
  while (j < GetRowCount() && FCells->GetRow(j)->Level > level) {
    TRow* row = FCells->GetRow(j);
    if (Expand) {
      if (!row->Shown()) {
        FCells->ExpandRow(j, true);
        // The visible range widens as rows appear, but a row hidden by its own Visible setting
        // does not count.
        if (FLastVisibleRow < j && row->Visible) FLastVisibleRow = j;
        if (FFirstVisibleRow > j && row->Visible) FFirstVisibleRow = j;
        ScrollForRowChange(j, row->RowHeight, true);
      }
      // A closed row inside the branch is shown, but its descendants are skipped: at row 4 with
      // two of them, j becomes 6 and the step below makes it 7. Closing leaves the inner Expanded
      // flags alone, so opening again restores the same picture.
      if (!row->Expanded) j += FCells->GetChildCount(j);
    } else if (row->Shown()) {
      FCells->ExpandRow(j, false);
      ScrollForRowChange(j, row->RowHeight, false);
    }
    ++j;
  }
  if (!Expand) {
    // The last visible row is the last row not hidden, as everywhere else.
    FLastVisibleRow = std::max(0, LastVisibleAtOrBefore(GetRowCount() - 1));
    FFirstVisibleRow = FirstVisibleFrom(0);
  }
}

void TDataGrid::DoExpand(Integer ARow) { CallEvent(OnExpand, this, ARow); }

void TDataGrid::DoCompare(TCell* Cell1, TCell* Cell2, Integer& Compare) {
  CallEvent(OnCompare, this, Cell1, Cell2, Compare);
}

void TDataGrid::DoCellFormating(Integer ACol, Integer ARow, TColor& TextColor, TFontStyles& FontStyle,
                                TCellState CellState) {
  CallEvent(OnCellFormating, this, ACol, ARow, TextColor, FontStyle, CellState);
}

void TDataGrid::GetParentRowInfo(Integer& ARow, Integer& NextSibling) {
  // The sibling is looked up first because the next line overwrites ARow with the parent.
  NextSibling = GetNextSibling(ARow);
  ARow = GetParent(ARow);
}

// --- sorting -----------------------------------------------------------------------------------------

void TDataGrid::SortColumn(TNxCustomColumn* AColumn, bool Asending) {
  inherited::SortColumn(AColumn, Asending);
  if (!AColumn || !AColumn->Options().Contains(coCanSort)) return;
  // Sorting changes row indexes but not the row objects, so the selected row is remembered by
  // pointer and its new index is looked up afterwards.
  TRow* remembered = RowExist(GetSelectedRow()) ? FCells->GetRow(GetSelectedRow()) : nullptr;
  FCells->SortColumn(AColumn->Index(), AColumn->SortType(), Asending ? skAscending : skDescending,
                     AColumn->Options().Contains(coFullResort));
  if (remembered) {
    Integer now = FCells->GetRowIndex(remembered);
    if (now != FSelectedRow) {
      // The selection follows its row.
      SetSelectedRow(now);
    }
  }
  if (GetSelectedRow() >= 0) ScrollToRow(GetSelectedRow());
  // Read after the scroll above, because it takes the top row from the position the bar has now.
  FFirstRow = GetRowFromScrollPosition();
  // Hidden rows may have moved to either end, so both limits of the visible range are searched for
  // again.
  FFirstVisibleRow = FirstVisibleFrom(0);
  FLastVisibleRow = std::max(0, LastVisibleAtOrBefore(GetRowCount() - 1));
  RefreshArea(gaBody);
  if (Options().Contains(goIndicator)) RefreshArea(gaIndicator);
  DoAfterSort(AColumn->Index());
}

// --- footers -------------------------------------------------------------------------------------------

bool TDataGrid::IncludeRowInFooter(Integer Index) {
  // A row counts unless the event turns it down.
  bool accept = true;
  DoCalculateRow(Index, accept);
  return accept;
}


double TDataGrid::ComputeFooter(Integer ACol, TFormulaKind Kind, bool VisibleOnly, Integer N) {
  double value = 0;
  Integer count = GetRowCount();
  // With VisibleOnly, a hidden row is ruled out before the event is asked, so OnCalculateRow does
  // not run for it.
  auto counted = [&](Integer r) { return (!VisibleOnly || GetRowVisible(r)) && IncludeRowInFooter(r); };
  // A cell's number: text cells are read as numbers; a text that is none (an empty one
  // included) is a conversion error that ends the calculation.
  auto number = [&](Integer r, double& v) {
    if (!FCells->CellNumber(ACol, r, v)) FCells->RaiseNotANumber(ACol, r);
  };
  switch (Kind) {
    case fkSum:
    case fkAverage:
    case fkMaximum:
    case fkMinimum: {
      // Every row is asked first, in row order, whether it counts; the numbers of the rows
      // that do are then read where the store keeps them, in an order sorting does not
      // change: the walk reads memory in order and a sorted grid's sum stays the same to the
      // last bit. Columns whose numbers depend on the row are read row by row.
      std::vector<bool> included;
      bool all = true;
      for (Integer r = 0; r < count; ++r) {
        if (VisibleOnly) FCells->PrefetchAhead(-1, r);
        if (counted(r)) continue;
        // The list is made only when the first row is left out. The rows before it were all
        // accepted, which is why it starts filled with true; if no row is left out, a null pointer
        // says so to the store.
        if (all) included.assign(static_cast<std::size_t>(count), true);
        all = false;
        included[static_cast<std::size_t>(r)] = false;
      }
      Integer n = 0;
      auto add = [&](double v) {
        // The first number replaces the initial 0, so the maximum of -5 and -3 is -3 and not 0.
        if (Kind == fkMaximum) value = n == 0 ? v : std::max(value, v);
        else if (Kind == fkMinimum) value = n == 0 ? v : std::min(value, v);
        else value += v;
        ++n;
      };
      // When the store cannot walk the column itself it returns false, and the rows are read one
      // at a time.
      if (!FCells->ForEachNumber(ACol, all ? nullptr : &included, add)) {
        for (Integer r = 0; r < count; ++r) {
          FCells->PrefetchAhead(ACol, r);
          if (!all && !included[static_cast<std::size_t>(r)]) continue;
          double v = 0;
          number(r, v);
          add(v);
        }
      }
      // The average divides by every row of the calculation, also those OnCalculateRow left out.
      if (Kind == fkAverage) value /= N;
      break;
    }
    case fkCount: {
      Integer n = 0;
      for (Integer r = 0; r < count; ++r)
        if (counted(r)) ++n;
      value = n;
      break;
    }
    case fkDistinct: {
      std::unordered_set<String> seen;
      for (Integer r = 0; r < count; ++r) {
        FCells->PrefetchAhead(ACol, r);
        // Case is ignored, so "abc" and "ABC" are one value, and all empty cells together are one
        // as well.
        if (counted(r)) seen.insert(AnsiUpperCase(FCells->CellAsString(ACol, r)));
      }
      value = static_cast<double>(seen.size());
      break;
    }
    case fkCustom:
      DoColumnFooterValue(ACol, value);
      break;
    default:
      break;
  }
  DoFooterCalculate(ACol, value);
  return value;
}

void TDataGrid::CalculateFooter(bool VisibleOnly) {
  Integer n = VisibleOnly ? FCells->VisibleRowCount() : GetRowCount();
  for (Integer c = 0; c < Columns()->Count(); ++c) {
    TColumnFooter* footer = Columns()->Item(c)->Footer();
    TFormulaKind kind = footer->FormulaKind();
    if (kind == fkNone) continue;
    // Without rows each footer with a formula shows 0: no event is asked, and the average has
    // nothing to divide by.
    if (n == 0) {
      footer->SetCaption(u"0");
      footer->SetFormulaValue(0);
      continue;
    }
    double v = ComputeFooter(c, kind, VisibleOnly, n);
    footer->SetCaption(FloatToStr(v));
    footer->SetFormulaValue(v);
  }
}

// --- values for painting and hints -------------------------------------------------------------------

void TDataGrid::GetCellInfo(Integer ACol, Integer ARow, TCellInfo& Info) {
  TNxCustomColumn* column = Columns()->Item(ACol);
  switch (column->ColumnType()) {
    // Only the field that fits the column's type is filled, so callers must read the one that
    // matches. An auto-increment column shows the row's index and stores no number, so its values
    // change when rows move.
    case ctAutoInc: Info.AsInteger = ARow; break;
    case ctBoolean: Info.AsBoolean = FCells->CellAsBoolean(ACol, ARow); break;
    case ctDate: Info.AsDateTime = FCells->CellAsDateTime(ACol, ARow); break;
    case ctFloat:
      try {
        Info.AsFloat = FCells->CellAsFloat(ACol, ARow);
      } catch (const EConvertError&) {
        // A column typed after its cells were made keeps text cells: an empty one reads 0
        // as an empty number does everywhere else; other text that is no number still raises.
        if (!FCells->CellAsString(ACol, ARow).empty()) throw;
        Info.AsFloat = 0;
      }
      break;
    case ctGraphic: Info.ObjectReference = FCells->GetCell(ACol, ARow)->ObjectReference(); break;
    case ctGuid: case ctString: case ctVirtual: Info.AsString = FCells->CellAsString(ACol, ARow); break;
    case ctInteger:
      try {
        Info.AsInteger = FCells->CellAsInteger(ACol, ARow);
      } catch (const EConvertError&) {
        // The same rule as for floats: empty text reads 0 and other text raises again.
        if (!FCells->CellAsString(ACol, ARow).empty()) throw;
        Info.AsInteger = 0;
      }
      break;
    default: break;
  }
}

String TDataGrid::GetDrawText(Integer ACol, Integer ARow) {
  TCellInfo info;
  GetCellInfo(ACol, ARow, info);
  return Columns()->Item(ACol)->GetDrawText(info);
}

String TDataGrid::GetHintText(Integer ACol, Integer ARow) {
  TCellInfo info;
  GetCellInfo(ACol, ARow, info);
  return Columns()->Item(ACol)->GetHintText(info);
}

TColor TDataGrid::GetCellColor(Integer ACol, Integer ARow) {
  TNxCustomColumn* column = Columns()->Item(ACol);
  if (column->ParentCellColor()) return inherited::GetCellColor(ACol, ARow);
  return FCells->CellColor(ACol, ARow);
}

String TDataGrid::GetCellHint(Integer ACol, Integer ARow) {
  String value = FCells->CellHint(ACol, ARow);
  // The event is given the stored hint and may replace it.
  DoCellHint(ACol, ARow, value);
  return value;
}

bool TDataGrid::IsCellHidden(Integer ACol, Integer ARow) {
  if (FCells->CellEmpty(ACol, ARow)) return true;
  return inherited::IsCellHidden(ACol, ARow);
}

bool TDataGrid::PrepareCellPaint(Integer ACol, Integer ARow, TCellState State) {
  inherited::PrepareCellPaint(ACol, ARow, State);
  TCellInfo info;
  GetCellInfo(ACol, ARow, info);
  TNxCustomColumn* column = Columns()->Item(ACol);
  // The display belongs to the column and serves all its rows, so it must be loaded with this
  // cell's value before each paint.
  if (TColumnDisplay* d = column->Display()) {
    switch (column->ColumnType()) {
      case ctAutoInc: d->AsInteger = ARow; break;
      case ctBoolean: d->AsBoolean = info.AsBoolean; break;
      case ctDate: d->AsDateTime = info.AsDateTime; break;
      case ctFloat: d->AsFloat = info.AsFloat; break;
      case ctGraphic: d->ObjectReference = info.ObjectReference; break;
      case ctGuid: case ctString: case ctVirtual: d->AsString = info.AsString; break;
      case ctInteger: d->AsInteger = info.AsInteger; break;
      default: break;
    }
  }
  ApplyCellFormat(ACol, ARow, State, info.AsString);
  return true;
}

void TDataGrid::ApplyCellFormat(Integer ACol, Integer ARow, TCellState State, const String&) {
  TCanvas* canvas = Canvas();
  if (!canvas) return;
  TFontStyles style = FCells->CellFontStyle(ACol, ARow);
  if (State.Contains(csBoldTextSelection)) style.Include(fsBold);
  // A selected cell keeps the text colour already set on the canvas, so that it stays readable on
  // the selection; other cells use their own. The event comes after both and has the last word on
  // colour and style.
  TColor text = State.Contains(csSelected) ? canvas->Font()->Color() : FCells->CellTextColor(ACol, ARow);
  DoCellFormating(ACol, ARow, text, style, State);
  canvas->Font()->SetStyle(style);
  canvas->Font()->SetColor(text);
}

void TDataGrid::FillDisplayRowInfo(Integer ACol, Integer ARow, TColumnDisplay* Display) {
  inherited::FillDisplayRowInfo(ACol, ARow, Display);
  // No column class of the system is a tree column: nothing to fill for them.
}

// --- plays and notifications -----------------------------------------------------------------------

void TDataGrid::FillPlayInfo(TColumnPlay* Play) {
  if (!Play || !RowExist(Play->Row()) || !Columns()->Exists(Play->Col())) return;
  Play->Level = FCells->GetRow(Play->Row())->Level;
  switch (Columns()->Item(Play->Col())->ColumnType()) {
    case ctBoolean: Play->AsBoolean = FCells->CellAsBoolean(Play->Col(), Play->Row()); break;
    case ctInteger: Play->AsInteger = FCells->CellAsInteger(Play->Col(), Play->Row()); break;
    // A text play gets the text as the column draws it, which may differ from the stored text.
    case ctString: Play->AsString = GetDrawText(Play->Col(), Play->Row()); break;
    default: break;
  }
}

void TDataGrid::HandlePlayChange(TObject* Sender) {
  auto* play = ObjectAs<TColumnPlay>(Sender);
  if (!play || !RowExist(play->Row()) || !Columns()->Exists(play->Col())) return;
  bool accept = true;
  // Asked before anything is written, so a refusal leaves the store untouched. The event gets the
  // play's text whatever the column type.
  DoEditAccept(play->Col(), play->Row(), play->AsString, accept);
  if (!accept) return;
  switch (Columns()->Item(play->Col())->ColumnType()) {
    case ctBoolean: FCells->SetCellAsBoolean(play->Col(), play->Row(), play->AsBoolean); break;
    case ctInteger: FCells->SetCellAsInteger(play->Col(), play->Row(), play->AsInteger); break;
    default: break;
  }
  // The text is read back from the store, so the event reports what was kept rather than what was
  // typed.
  DoAfterEdit(play->Col(), play->Row(), FCells->CellAsString(play->Col(), play->Row()));
}

void TDataGrid::HandlePlayExpand(TObject* Sender) {
  auto* play = ObjectAs<TColumnPlay>(Sender);
  if (!play || !RowExist(play->Row())) return;
  SetExpanded(play->Row(), !GetExpanded(play->Row()));
}

void TDataGrid::CellChanged(TObject*, Integer ACol, Integer ARow) {
  // During an update a cell change is neither repainted nor reported through DoChange.
  if (IsUpdating()) return;
  RefreshCell(ACol, ARow);
  DoChange(ACol, ARow);
}

void TDataGrid::ColumnsChanged(TColumnsOperation Operation, Integer Value1, Integer Value2) {
  inherited::ColumnsChanged(Operation, Value1, Value2);
  // Column changes can arrive while no store exists; then only the base class deals with them.
  if (FCells) FCells->ColumnsChange(Operation, Value1, Value2);
}

FENWIC_PUBLISHED(TDataGrid, TNxCustomGrid) {
  using C = TDataGrid;
  P.Prop(u"StartRowCount", &C::StartRowCount, &C::SetStartRowCount).Default(0);
  P.Field(u"OnCellFormating", &C::OnCellFormating).Type(TypeInfo_TCellFormatingEvent());
  P.Field(u"OnCompare", &C::OnCompare).Type(TypeInfo_TCompareEvent());
  P.Field(u"OnExpand", &C::OnExpand).Type(TypeInfo_TNxRowExpandEvent());
}
