// The grid's keyboard: navigation keys, typing that starts editing or the input row, the
// type-ahead search, keys handed over by the in-place editor and the dialog codes; the
// programmatic text searches; and the window messages of focus, activation, scrolling, fonts
// and size.
#include <algorithm>

#include "grid/NxCustomGrid.h"
#include "grid/NxCustomGrid_p.h"
#include "grid/NxDisplays.h"
#include "grid/NxEdit.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

using nx_grid_detail::TGridAlive;

bool IsArrowKey(Word Key) { return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN; }

// T compared with Lower (already lower-cased) ignoring case, from Start of T for Lower's length.
bool EqualsLowerAt(const String& T, std::size_t Start, const String& Lower) {
  // Reads T without a bounds check: callers must make sure that Start plus Lower's length does not
  // pass the end of T. ContainsLower, CellMatches and SearchNext all compare sizes first.
  for (std::size_t j = 0; j < Lower.size(); ++j)
    if (AnsiLowerChar(T[Start + j]) != Lower[j]) return false;
  return true;
}

bool ContainsLower(const String& T, const String& Lower) {
  if (Lower.empty()) return true;
  if (T.size() < Lower.size()) return false;
  Char first = Lower[0];
  // The last start at which Lower still fits. The size test above is needed because this
  // subtraction is unsigned and would wrap. For "abcde" and "cd" it gives 3, and the match is
  // found at 2.
  std::size_t last = T.size() - Lower.size();
  for (std::size_t i = 0; i <= last; ++i)
    if (AnsiLowerChar(T[i]) == first && EqualsLowerAt(T, i, Lower)) return true;
  return false;
}

// The match rule of FindText: Lower is S lower-cased when the search ignores case.
bool CellMatches(const String& T, const String& S, const String& Lower, bool IgnoreCase, bool Exact) {
  if (IgnoreCase) {
    // Equal sizes turn the prefix comparison into a whole-text one and keep it within T.
    if (Exact) return T.size() == Lower.size() && EqualsLowerAt(T, 0, Lower);
    return ContainsLower(T, Lower);
  }
  if (Exact) return T == S;
  return T.find(S) != String::npos;
}

}  // namespace

// --- key down ------------------------------------------------------------------------------------

void TNxCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TGridAlive alive(this);
  inherited::KeyDown(Key, Shift);
  // The inherited call runs first, so a handler can swallow the key by setting it to 0, or even
  // destroy the grid, before any navigation happens.
  if (!alive() || Key == 0 || FDestroyingGrid || !FColumns) return;
  NavigateByKey(Key, Shift);
}

bool TNxCustomGrid::HasVisibleRows() {
  Integer first = GetFirstVisibleRow();
  // Both tests are made on the row returned, so an empty grid and one whose rows are all hidden
  // give false alike.
  return RowExist(first) && GetRowVisible(first);
}

void TNxCustomGrid::NavigateByKey(Word& Key, TShiftState Shift) {
  if (FOptions.Contains(goDisableKeys)) return;
  // While a cell or the input row is typed into, the editor keeps its caret keys.
  bool typing = FGridState.Contains(gtEdit) || FGridState.Contains(gtInput);
  switch (Key) {
    // Tab and the page keys work during typing too; only Home, End and the arrows are left to the
    // editor's caret.
    case VK_TAB:
      if (Shift.Contains(ssShift)) MoveToPrevCell(true);
      else MoveToNextCell(true);
      break;
    case VK_PRIOR:
      PageUpKey();
      break;
    case VK_NEXT:
      PageDownKey();
      break;
    case VK_END:
    case VK_HOME:
      if (!typing) HomeEndKey(Key == VK_END, Shift);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (typing) break;
      // When whole rows are selected and the cell is not marked, a change of the selected column
      // would not be seen, so Left and Right scroll the grid sideways instead. The input row still
      // moves from cell to cell.
      if (!FInputSelected && FOptions.Contains(goSelectFullRow) &&
          !FAppearanceOptions.Contains(aoIndicateSelectedCell)) {
        if (Key == VK_LEFT) HorzScrollBar()->Prior();
        else HorzScrollBar()->Next();
      } else if (Key == VK_LEFT) {
        MoveSelectionLeft(mkArrows);
      } else {
        MoveSelectionRight(mkArrows);
      }
      break;
    case VK_UP:
      if (!typing) MoveSelectionUp(Shift);
      break;
    case VK_DOWN:
      if (!typing) MoveSelectionDown(Shift);
      break;
    case u'A':
      if (Shift.Contains(ssCtrl)) SelectAll();
      break;
    default:
      break;
  }
}

void TNxCustomGrid::PageUpKey() {
  // Nothing to select without a visible row (all rows may be hidden).
  if (!HasVisibleRows()) return;
  if (VertScrollBar()->IsFirst()) {
    SelectFirstRow({});
    return;
  }
  Integer n = GetVisibleCount(false);
  // Page Up works in two stages. With FFirstRow at 20 and row 25 selected, the first press selects
  // row 20; the next one, with 10 rows to a page and none hidden, goes to row 10 and scrolls
  // there.
  if (GetSelectedRow() > FFirstRow) {
    SetSelectedRow(FFirstRow);
  } else {
    MoveSelectionBy(-n);
    ScrollToRow(GetSelectedRow());
  }
}

void TNxCustomGrid::PageDownKey() {
  if (!HasVisibleRows()) return;
  // At the bar's last position (also when every row fits) the last row is selected, as
  // Page Up at the first position selects the first row.
  if (VertScrollBar()->IsLast()) {
    SelectLastRow({});
    return;
  }
  Integer n = GetVisibleCount(false);
  Integer current = GetSelectedRow();
  // The same two stages downwards. With FFirstRow 20 and n 10, row 22 is above the page's last row
  // 29, so that page's bottom row is selected first. From row 29 the next press goes to 39, or to
  // the last row if there are only 35. The sums use 64 bits so that large row numbers do not
  // overflow.
  if ((long long)current < (long long)FFirstRow + n - 1) {
    SetSelectedRow(GetVisibleRowFromTop(n));
  } else if ((long long)current + n > GetRowCount()) {
    SelectLastRow({});
  } else {
    MoveSelectionBy(n);
    ScrollToRow(GetSelectedRow());
  }
}

void TNxCustomGrid::HomeEndKey(bool End, TShiftState Shift) {
  // Without visible rows only the left and right variant of Home and End still has something to
  // do, since it moves between columns.
  if (!HasVisibleRows() && FHomeEndBehaviour == hebTopBottom) return;
  if (MultiSelect() && HasVisibleRows()) {
    Integer count = GetRowCount();
    // A selection of -1 counts as row 0. HasVisibleRows guarantees at least one row here, so the
    // upper bound is not negative and the clamp is valid.
    Integer current = std::clamp(GetSelectedRow(), 0, count - 1);
    // With 10 rows and row 6 current, End marks rows 6 to 9 and Home marks rows 0 to 6; hidden
    // rows in between are passed over. The update block groups the changes of the loop.
    Integer from = End ? current : 0, to = End ? count - 1 : current;
    BeginUpdate();
    for (Integer r = from; r <= to; ++r)
      if (GetRowVisible(r)) SetSelected(r, true);
    EndUpdate();
    FGridState.Include(gtMultiSelect);
  }
  if (FHomeEndBehaviour == hebTopBottom) {
    if (!FColumns->Exists(FSelectedColumn)) return;
    if (End) SelectLastRow(Shift);
    else SelectFirstRow(Shift);
  } else if (End) {
    SelectLastColumn();
  } else {
    SelectFirstColumn();
  }
}

// --- key press ------------------------------------------------------------------------------------

void TNxCustomGrid::KeyPress(Char& Key) {
  TGridAlive alive(this);
  inherited::KeyPress(Key);
  if (!alive() || Key == 0 || FDestroyingGrid || !FColumns) return;
  // During editing the characters belong to the editor, so neither the column's play object nor
  // the type-ahead search sees them.
  if (FGridState.Contains(gtEdit) || FGridState.Contains(gtInput) || FOptions.Contains(goDisableKeys)) return;
  if (Key == Char(27)) return;
  // Enter moves the selection in the configured direction, or adds a row when the input row is
  // selected and its mode asks for that. Control then goes on below, where the column's play
  // object may still receive the key.
  if (Key == Char(13) && FWantReturns) {
    if (!FInputSelected) {
      switch (FSelectionMoveDirection) {
        case mdUp: MoveSelectionUp({}); break;
        case mdDown: MoveSelectionDown({}); break;
        case mdLeft: MoveSelectionLeft(mkEnter); break;
        case mdRight: MoveSelectionRight(mkEnter); break;
        case mdNone: break;
      }
    } else if (FInputEnterMode == imAllways) {
      // The typed text is applied before the editor is emptied, as AddRowFromInput would otherwise
      // come too late for it. Each step may run handlers, hence the repeated checks.
      ApplyEditing();
      if (!alive()) return;
      if (auto* edit = ObjectAs<TCustomEdit>(FInplaceEdit)) edit->SetText(String());
      AddRowFromInput();
      if (!alive()) return;
      if (FColumns->Exists(FInputingColumn))
        if (auto* edit = ObjectAs<TCustomEdit>(FInplaceEdit)) {
          // The editor is filled again from the column's input value and its text selected, so the
          // next key typed replaces it.
          edit->SetText(FColumns->Item(FInputingColumn)->InputValue());
          edit->SelectAll();
        }
    }
    if (!alive()) return;
  }
  if (!FColumns->Exists(FSelectedColumn)) return;
  // Read only now, because Enter may just have moved the selection.
  Integer row = GetSelectedRow();
  if (!FInputSelected && !RowExist(row)) return;
  TNxCustomColumn* column = FColumns->Item(FSelectedColumn);
  // An editable or clickable column offers the key to its play object first. That object can
  // consume it by setting it to 0, which stops both editing and searching.
  if (!FInputSelected && !FReadOnly && column->Play() &&
      (column->Options().Contains(coEditing) || column->ColumnStyle().Contains(csClickable))) {
    if (PreparePlay(FSelectedColumn, row, true, GetCellRect(FSelectedColumn, row))) column->Play()->KeyPress(Key);
    if (!alive() || Key == 0 || !FColumns->Exists(FSelectedColumn)) return;
    // Fetched again by index, since a handler of the key may have deleted or replaced the column
    // behind the old pointer.
    column = FColumns->Item(FSelectedColumn);
  }
  // Enter and Tab are navigation keys and must not become the first character of an edit.
  if (Key == Char(13) || Key == Char(9)) return;
  // A key the column accepts is passed on as the first character, to the input row if that is
  // selected, otherwise to the cell editor.
  if (column->IsKeyValid(Key)) {
    if (FInputSelected) StartInput(FSelectedColumn, Key);
    else StartEdit(FSelectedColumn, row, Key);
    if (!alive() || !FColumns->Exists(FSelectedColumn)) return;
    column = FColumns->Item(FSelectedColumn);
  }
  // Type-ahead is kept to columns that cannot be edited, as in the others a typed character is
  // meant for the cell.
  if (!FInputSelected && !column->Options().Contains(coEditing)) TypeAhead(Key);
}

void TNxCustomGrid::TypeAhead(Char Key) {
  // Control characters (Backspace, Ctrl+letter) are no part of a cell's text.
  if (Key < u' ' || GetRowCount() == 0) return;
  // The first column by index that carries coSearchColumn is searched, whichever column is
  // selected; without one the key is ignored.
  Integer searchColumn = -1;
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Item(i)->Options().Contains(coSearchColumn)) {
      searchColumn = i;
      break;
    }
  if (searchColumn < 0) return;
  // Restarted by every key: the tick comes 700 ms after the last one.
  FSearchTimer->SetEnabled(false);
  FSearchTimer->SetEnabled(true);
  // Keys add up to a prefix: typing "b" and then "e" searches for "b" and then for "be".
  FSearchBuffer += Key;
  SearchNext(searchColumn, FSearchBuffer, false);
}

// --- keys of the in-place editor and dialog codes --------------------------------------------------

bool TNxCustomGrid::CMChildKey(Word& Key, TShiftState Shift, TWinControl* Sender) {
  // The inherited handling always runs and its answer is kept, as it is the result for keys that
  // are not dealt with below.
  bool handled = inherited::CMChildKey(Key, Shift, Sender);
  // The grid's own keys take the ordinary path.
  if (Sender == this || FDestroyingGrid || IsDestroying()) return handled;
  TGridAlive alive(this);
  TComponent* editor = FInplaceEdit;
  bool fromEditor = editor && Sender == editor;
  auto* nx = ObjectAs<TNxCustomEdit>(editor);
  // An arrow leaves the editor only with goArrowKeyExitEditing. An editor derived from
  // TNxCustomEdit can hold the key back through CanDispatchKey; one of another class has no say.
  if (fromEditor && IsArrowKey(Key) && FOptions.Contains(goArrowKeyExitEditing) && (!nx || nx->CanDispatchKey(Key))) {
    // The text is applied before the edit is closed, and only then does the grid handle the arrow:
    // while the grid is still in edit state, NavigateByKey would ignore it.
    ApplyEditing();
    if (!alive()) return true;
    EndEditing();
    if (!alive()) return true;
    // A copy is passed so that a handler which clears the key does not change the caller's
    // variable.
    Word k = Key;
    KeyDown(k, {});
    if (!alive()) return true;
  }
  if (Key == VK_TAB) {
    // The form does not move the focus away from the editor: the editor's own key-down
    // (where the grid ends the edit and moves on) gets the key.
    if (fromEditor && Sender == FInplaceEdit) {
      Word k = Key;
      Sender->KeyDown(k, Shift);
    }
    return true;
  }
  return handled || !FInplaceEdit;
}

Integer TNxCustomGrid::WMGetDlgCode() {
  Integer code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Tab is claimed only when there is a visible column and a row or the selected input row to move
  // in. Otherwise it keeps its dialog meaning and moves the focus to the next control, so the user
  // is not caught in an empty grid.
  if (FWantTabs && FColumns && FColumns->VisibleCount() > 0 && (GetRowCount() > 0 || FInputSelected))
    code |= DLGC_WANTTAB;
  return code;
}

// --- searches ---------------------------------------------------------------------------------------

void TNxCustomGrid::SelectFoundRow(Integer Row) {
  SetSelectedRow(Row);
  // During an update block only the selection changes and the scrolling is left out.
  if (!IsUpdating()) ScrollToRow(Row);
}

Integer TNxCustomGrid::FindInColumns(const Integer* Columns, std::size_t Count, Integer From, Integer To,
                                     const String& S, TSearchOptions Options) {
  bool ignoreCase = Options.Contains(soCaseInsensitive);
  bool exact = Options.Contains(soExactMatch);
  bool invisible = Options.Contains(soSearchInvisible);
  // Lower-cased once for the whole search rather than for each cell.
  String lower = ignoreCase ? AnsiLowerCase(S) : String();
  Integer columnCount = FColumns->Count();
  // Both bounds are included. A From beyond To, as when the search starts after the last row, runs
  // no pass and gives -1; a negative From starts at row 0.
  for (Integer r = std::max(From, 0); r <= To; ++r) {
    if (!invisible && !GetRowVisible(r)) continue;
    for (std::size_t k = 0; k < Count; ++k) {
      Integer c = Columns[k];
      if (c < 0 || c >= columnCount) break;
      // Columns are tried in the order given, but only the row is returned, so callers do not
      // learn which column matched.
      if (CellMatches(GetCells(c, r), S, lower, ignoreCase, exact)) return r;
    }
  }
  return -1;
}

bool TNxCustomGrid::FindTextByRow(const std::vector<Integer>& Columns, const String& S, TSearchOptions Options) {
  Integer count = GetRowCount();
  if (count == 0 || Columns.empty()) return false;
  Integer row = -1;
  if (Options.Contains(soFromSelected)) {
    // The selected row is skipped so that repeating the search moves on to the next hit. With row
    // 4 of 10 selected, rows 5 to 9 are searched, and then, with soContinueFromTop, all rows from
    // 0 to 9, the selected one included.
    row = FindInColumns(Columns.data(), Columns.size(), GetSelectedRow() + 1, count - 1, S, Options);
    if (row < 0 && Options.Contains(soContinueFromTop))
      row = FindInColumns(Columns.data(), Columns.size(), 0, count - 1, S, Options);
  } else {
    row = FindInColumns(Columns.data(), Columns.size(), 0, count - 1, S, Options);
  }
  if (row < 0) return false;
  // Stored before the selection changes, so handlers of the selection already see it; a search
  // without a hit leaves the earlier value.
  FLastFoundRow = row;
  SelectFoundRow(row);
  return true;
}

bool TNxCustomGrid::FindText(Integer Index, const String& S, TSearchOptions Options) {
  // A column that does not exist holds no text.
  if (!FColumns->Exists(Index)) return false;
  return FindTextByRow(std::vector<Integer>{Index}, S, Options);
}

bool TNxCustomGrid::SearchNext(Integer Index, const String& S, bool FromFirst) {
  Integer count = GetRowCount();
  if (count == 0 || !FColumns->Exists(Index)) return false;
  String lower = AnsiLowerCase(S);
  // A prefix match that ignores case and skips hidden rows. The size test has to come before
  // EqualsLowerAt, which does not check bounds.
  auto matches = [&](Integer r) {
    if (!GetRowVisible(r)) return false;
    String t = GetCells(Index, r);
    return t.size() >= lower.size() && EqualsLowerAt(t, 0, lower);
  };
  Integer row = -1;
  // Keeps the start valid when nothing is selected: -1 makes the first loop below begin at row 0
  // and the second one run no pass.
  Integer selected = std::clamp(GetSelectedRow(), -1, count - 1);
  if (FromFirst) {
    for (Integer r = 0; r < count && row < 0; ++r)
      if (matches(r)) row = r;
  } else {
    // Searches round the grid once, beginning after the selection. With row 4 of 10 selected the
    // order is 5 to 9, then 0 to 4, so the selected row is tried last.
    for (Integer r = selected + 1; r < count && row < 0; ++r)
      if (matches(r)) row = r;
    for (Integer r = 0; r <= selected && row < 0; ++r)
      if (matches(r)) row = r;
  }
  if (row < 0) return false;
  SelectFoundRow(row);
  return true;
}

bool TNxCustomGrid::SearchRow(const String& S) {
  // The column order decides before the row distance: a hit anywhere in column 0 wins over a
  // nearer one in column 1.
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (SearchNext(i, S, false)) return true;
  return false;
}

// --- focus and activation -----------------------------------------------------------------------

void TNxCustomGrid::WMSetFocus() {
  inherited::WMSetFocus();
  if (FDestroyingGrid || IsDestroying() || !FColumns) return;
  // A grid without rows has no cell to show the focus, so with goInput the input row is selected
  // instead.
  if (GetRowCount() > 0) {
    if (FGridStyle == gsSlides) {
      RefreshSelectedSlides();
      if (RowExist(GetSelectedRow())) RefreshSlide(GetSelectedRow());
    }
  } else if (FOptions.Contains(goInput)) {
    SetInputSelected(true);
    RefreshArea(gaInput);
  }
  RefreshArea(gaIndicator);
  RefreshSelection();
}

void TNxCustomGrid::WMKillFocus() {
  inherited::WMKillFocus();
  if (FDestroyingGrid || IsDestroying() || !FColumns) return;
  HideHint();
  // The mouse release may never arrive once the focus is gone, so drags under way are dropped
  // here. CancelDrags handles column moves, row moves and the row guide; the flags it leaves set
  // are cleared next.
  CancelDrags();
  FGridState -= TGridState{gtColumnResizing, gtColumnHeaderDown, gtColumnMoving, gtRolling, gtRowMoving};
  // A column resize broken off by the focus change leaves no guide lines behind.
  if (FGuidesShown) {
    FGuidesShown = false;
    InvalidateGuide(FLeftResizingGuide);
    InvalidateGuide(FRightResizingGuide);
  }
  // The focus gone to the grid's own editor still counts as the grid's: the selection looks
  // the same and needs no repaint.
  if (!Focused()) {
    RefreshSelection();
    if (FGridStyle == gsSlides) {
      RefreshSelectedSlides();
      if (RowExist(GetSelectedRow())) RefreshSlide(GetSelectedRow());
    }
  }
  if (TNxCustomColumn* hover = FHoverColumn) {
    // Cleared before the repaint so that the header is no longer drawn as the hovered one.
    FHoverColumn = nullptr;
    if (FOptions.Contains(goHeader)) RefreshColumn(hover, gaHeader);
  }
  FMouseDownRow = -1;
  FResizingRow = -1;
  FSizeProgressColumn = nullptr;
  FMouseDownColumn = nullptr;
  FFocusedColumn = nullptr;
}

void TNxCustomGrid::WMActivateApp(bool Active) {
  inherited::WMActivateApp(Active);
  if (FDestroyingGrid || IsDestroying() || !FColumns) return;
  if (!Active) {
    // Another application may receive the mouse release, so the press is forgotten here. Otherwise
    // the next mouse move on return could start a column drag from an old point.
    FMouseDownColumn = nullptr;
    FDragDropColumn = nullptr;
    FFocusedColumn = nullptr;
    FMouseDownPoint = TPoint{-1, -1};
    FMouseDownCell = TPoint{-1, -1};
    CancelDrags();
    SetGridCursor(crDefault);
  }
  RefreshSelection();
}

// --- scrolling ---------------------------------------------------------------------------------------

TRect TNxCustomGrid::FocusFrameRect() {
  Integer row = GetSelectedRow();
  // The frame exists only in report style, for an existing selected cell at or below the first row
  // shown. In other cases an empty rectangle is returned, which WMHScroll recognises by its
  // missing width or height.
  if (FGridStyle != gsReport || FInputSelected || !RowExist(row) || !FColumns->Exists(FSelectedColumn) ||
      row < FFirstRow)
    return TRect{};
  if (FOptions.Contains(goSelectFullRow)) {
    TRect r = GetRowRect(row);
    // In full row mode the frame spans the whole client width, whatever the row's own extent and
    // the scroll position are.
    r.Left = 0;
    r.Right = ClientWidth();
    return r;
  }
  return GetCellRect(FSelectedColumn, row);
}

void TNxCustomGrid::WMHScroll(TScrollCode Code, Integer Pos) {
  // The editor is placed over a cell that is about to move, so the edit ends before the scroll.
  EndEditing();
  // The focus frame is drawn by the paint pass: its old and its new place are painted again
  // instead of being inverted twice.
  bool frame = !FAppearanceOptions.Contains(aoAlphaBlendedSelection);
  if (frame) {
    TRect r = FocusFrameRect();
    if (r.Right > r.Left && r.Bottom > r.Top) InvalidateArea(r);
  }
  inherited::WMHScroll(Code, Pos);
  if (frame && !FDestroyingGrid) {
    TRect r = FocusFrameRect();
    if (r.Right > r.Left && r.Bottom > r.Top) InvalidateArea(r);
  }
}

void TNxCustomGrid::WMVScroll(TScrollCode Code, Integer Pos) {
  if (Editing()) EndEditing();
  // Brought up to date first, so the inherited scrolling works with the current range.
  UpdateVertScrollBar();
  inherited::WMVScroll(Code, Pos);
}

// --- fonts ------------------------------------------------------------------------------------------

void TNxCustomGrid::CMFontChanged() {
  inherited::CMFontChanged();
  if (!FColumns || FDestroyingGrid) return;
  // Columns with a font of their own keep it; only those that follow the parent take the grid's
  // font.
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Item(i)->ParentFont()) FColumns->Item(i)->AssignParentFont(Font());
}

void TNxCustomGrid::CMParentFontChanged() {
  inherited::CMParentFontChanged();
  // A grid that has its own font is not affected by the parent's, and so neither are its columns.
  if (!FColumns || FDestroyingGrid || !ParentFont()) return;
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Item(i)->ParentFont()) FColumns->Item(i)->AssignParentFont(Font());
}

// --- size ------------------------------------------------------------------------------------------

void TNxCustomGrid::WMSize() {
  if (FDestroyingGrid || IsDestroying() || !FColumns) {
    inherited::WMSize();
    return;
  }
  Integer clientHeight = ClientHeight(), clientWidth = ClientWidth();
  if (clientHeight != FOldHeight) {
    // FOldHeight holds the client height of the last size message. Set against the new outer
    // height it gives, negated, how far the grid has grown, and the strips below are placed by
    // that.
    Integer outer = Height();
    if (FGridStyle == gsReport && FOptions.Contains(goFooter)) {
      TRect footer = GetFooterRect();
      InvalidateArea(footer);
      if (FOptions.Contains(goIndicator)) InvalidateArea(TRect{0, footer.Top, NxIndicatorWidth, clientHeight});
      // Clears the footer's former place. Growing from 200 to 300 without borders, with the footer
      // now at 280, this repaints from 180 to 280.
      InvalidateArea(TRect{0, footer.Top + FOldHeight - outer, clientWidth, footer.Top});
    } else if (FGridStyle == gsSlides) {
      InvalidateArea(TRect{0, clientHeight + FOldHeight - outer, clientWidth, clientHeight});
    }
    if (FOldHeight < outer) {
      // Rows above FirstRow come back into view while the space below the last row holds
      // the next row above.
      Integer count = GetRowCount();
      long long body = GetBodyRect().Height();
      // Each pass brings back one row while the free space holds it. With a body of 200, 150 used
      // and rows of 20, two rows return: the free space goes from 50 to 30 to 10, and 10 is too
      // little for a third.
      while (FFirstRow > 0 && FFirstRow <= count) {
        Integer above = GetPrevVisibleRow(FFirstRow - 1);
        if (above < 0 || above >= FFirstRow || !GetRowVisible(above)) break;
        long long used = 0;
        // With equal heights and no hidden rows a multiplication replaces the walk, so a size
        // message stays cheap in a grid with very many rows.
        if (UniformRowHeights() && AllRowsVisible()) {
          used = (long long)(count - FFirstRow) * RowStep(FFirstRow < count ? FFirstRow : 0);
        } else {
          // Stops as soon as the body is full, so no more than about one page of rows is measured.
          for (Integer r = FFirstRow; r < count && used <= body; ++r)
            if (GetRowVisible(r)) used += RowStep(r);
        }
        if (body - used < RowStep(above)) break;
        Integer before = FFirstRow;
        VertScrollBar()->SetPosition(VertScrollBar()->Position() - 1);
        // Ends the loop if the bar did not move the first row back; without this test the same row
        // would be tried for ever.
        if (FFirstRow >= before) break;
      }
      FVertResizeKind = rkExpansion;
    } else {
      FVertResizeKind = rkShrink;
    }
    FOldHeight = clientHeight;
    UpdateVertScrollBar();
  }
  if (clientWidth != FOldWidth) {
    // With the grid not scrolled sideways, only the strip uncovered on the right needs painting:
    // widened from 400 to 500 without borders, it starts at 400. When scrolled, the columns may
    // shift as a whole, so everything is painted.
    if (HorzScrollBar()->Position() == 0) {
      Integer left = clientWidth + FOldWidth - Width();
      if (FGridStyle == gsSlides) left -= 3;
      InvalidateArea(TRect{left, 0, clientWidth, clientHeight});
    } else {
      InvalidateArea(ClientRect());
    }
    // Right-anchored slides keep their distance from the right edge; the first size message
    // only establishes the width they were placed for.
    if (FOldWidth > 0) FColumns->AnchorSlides(FOldWidth, clientWidth);
    // Columns are fitted before the horizontal bar is updated, because its range depends on their
    // widths.
    FColumns->ResizeColumns(nullptr, false);
    FOldWidth = clientWidth;
    UpdateHorzScrollBar();
    if (!FCaption.empty() && GetVisibleRows() == 0) InvalidateArea(GetCaptionRect());
  }
  // The cell under the editor may have moved or changed its size, so the edit is closed rather
  // than left at the old place.
  if (FGridState.Contains(gtEdit) || FGridState.Contains(gtInput)) EndEditing();
  inherited::WMSize();
}

// --- design time ---------------------------------------------------------------------------------

Integer TNxCustomGrid::CMDesignHitTest(Integer X, Integer Y) {
  if (!InDesignMode()) return 0;
  TRect header = GetHeaderRect();
  bool inHeader = X >= header.Left && X < header.Right && Y >= header.Top && Y < header.Bottom;
  // A result of 1 lets the grid itself receive the mouse in the form designer, where headers can
  // be pressed and resized. The two state flags keep that up when the pointer leaves the header
  // during such an action.
  return inHeader || FGridState.Contains(gtColumnResizing) || FGridState.Contains(gtColumnHeaderDown) ? 1 : 0;
}
