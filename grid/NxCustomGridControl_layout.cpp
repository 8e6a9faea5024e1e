// Where things are: the bands, rows, slides and cells of both views, how many rows fit, the
// scroll-bar ranges, the pixels a bar move shifts, and bringing rows and columns into view.
// Painting, hit testing, the editor's placement and the row operations all use these rules.
#include <algorithm>

#include "grid/NxCustomGridControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Windows.h"

namespace {
constexpr Integer Ind = NxIndicatorWidth;
}

// The indicator's width comes off in the report view alone.
Integer TNxCustomGridControl::InnerWidth() const {
  Integer w = ClientWidth();
  if (FGridStyle == gsReport && FOptions.Contains(goIndicator)) w -= Ind;
  return w;
}

// How far the columns reach beyond the client area. Without an indicator, columns of 500 in a
// client width of 300 give 200; columns that fit give 0.
Integer TNxCustomGridControl::GetHorzOverflow() {
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  Integer cw = FColumns->ClientWidth();
  if (ClientWidth() - ind >= cw) return 0;
  return cw + ind - ClientWidth();
}

// Sets the pixels that grid lines take on each side of a cell. Row tops, counts and scroll
// distances are all built on these values, so this must run after a change of the line options and
// before they are used.
void TNxCustomGridControl::UpdateGridSpace() {
  FGridSpace.fill(0);
  if (FOptions.Contains(goGrid)) {
    bool threeD = FAppearanceOptions.Contains(ao3DGridLines);
    if (FGridLinesStyle != lsHorizontalOnly && FGridLinesStyle != lsActiveHorzOnly) {
      FGridSpace[lpRight] = 1;
      if (threeD) FGridSpace[lpLeft] = 1;
    }
    if (FGridLinesStyle != lsVerticalOnly) {
      FGridSpace[lpBottom] = 1;
      if (threeD) FGridSpace[lpTop] = 1;
    }
  }
  // The sum is formed last, from the final values: 3D lines in both directions give 1 + 1 = 2 per
  // row, plain ones 1.
  FGridSpace[lpTopBottom] = FGridSpace[lpTop] + FGridSpace[lpBottom];
}

// Only the sides are cut. The space above and below is already part of the row step that GetRowTop
// adds up.
void TNxCustomGridControl::ExcludeGrid(TRect& CellRect) {
  CellRect.Left += FGridSpace[lpLeft];
  CellRect.Right -= FGridSpace[lpRight];
}

// --- bands ---------------------------------------------------------------------------------

TRect TNxCustomGridControl::GetBodyRect() {
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  // The slides view has neither an input row nor a footer, so the header alone takes height from
  // the body.
  if (FGridStyle == gsSlides) {
    TRect r = ClientRect();
    r.Left += ind;
    if (FOptions.Contains(goHeader)) r.Top += FHeaderSize;
    return r;
  }
  TRect r;
  r.Left = ind;
  r.Top = FOptions.Contains(goHeader) ? FHeaderSize : 0;
  // The same sum as the height in GetInputRect. The two must change together, or the rows would
  // overlap the input row or leave a gap.
  if (FOptions.Contains(goInput)) r.Top += FInputSize + 6 + FGridSpace[lpBottom];
  // The body ends where the columns end, or at the client edge when they reach further.
  r.Right = std::min(r.Left + FColumns->ClientWidth() - HorzScrollBar()->Position(), ClientWidth());
  // The same edge as the top of GetFooterRect, and the two must stay equal.
  r.Bottom = FOptions.Contains(goFooter) ? ClientHeight() - FFooterSize - 4 - FGridSpace[lpBottom] : ClientHeight();
  return r;
}

TRect TNxCustomGridControl::GetHeaderRect() {
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  // The right edge moves left with the scroll position and is not cut to the client width, so it
  // can lie outside the window.
  return TRect{ind, 0, FColumns->ClientWidth() + ind - HorzScrollBar()->Position(), FHeaderSize};
}

TRect TNxCustomGridControl::GetInputRect() {
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  TRect r;
  r.Left = ind;
  r.Top = FOptions.Contains(goHeader) ? FHeaderSize : 0;
  r.Right = FColumns->ClientWidth() + ind - HorzScrollBar()->Position();
  r.Bottom = r.Top + FInputSize + 6 + FGridSpace[lpBottom];
  return r;
}

TRect TNxCustomGridControl::GetFooterRect() {
  if (FGridStyle == gsSlides) return TRect{0, 0, 0, 0};
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  return TRect{ind, ClientHeight() - FFooterSize - 4 - FGridSpace[lpBottom],
               FColumns->ClientWidth() + ind - HorzScrollBar()->Position(), ClientHeight()};
}

TRect TNxCustomGridControl::GetIndicatorRect() { return TRect{0, 0, Ind, ClientHeight()}; }

TRect TNxCustomGridControl::GetScrollRect() {
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  // The area in which columns scroll starts behind the fixed ones. ScrollToColumn uses its sides
  // as limits.
  return TRect{FColumns->FixedWidth() + ind, 0, ClientWidth(), ClientHeight()};
}

TRect TNxCustomGridControl::GetFixedColumnsRect() {
  // Nothing calls it; the right edge is the end of the fixed columns' body part.
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  TRect body = GetBodyRect();
  Integer left = ind + FColumns->FixedWidth();
  return TRect{left, body.Top, left + FColumns->FixedWidth(), body.Bottom};
}

TRect TNxCustomGridControl::GetCaptionRect() {
  TRect body = GetBodyRect();
  Integer pos = HorzScrollBar()->Position();
  TRect r;
  // Both edges move by the scroll position, so the caption keeps its width and scrolls with the
  // columns.
  r.Left = body.Left - pos;
  r.Top = body.Top + 4;
  r.Right = ClientWidth() - pos;
  Integer h = 0;
  // Without a canvas the text cannot be measured, and the rectangle has no height.
  if (TCanvas* c = Canvas()) {
    c->Font()->Assign(Font());
    h = c->TextHeight(FCaption);
  }
  r.Bottom = r.Top + h;
  return r;
}

TRect TNxCustomGridControl::GetInputCellRect(Integer ACol) {
  TNxCustomColumn* c = FColumns->Item(ACol);
  TRect r;
  r.Left = c->Left() - HorzScrollBar()->Position();
  r.Right = r.Left + c->Width();
  r.Top = GetInputRect().Top;
  r.Bottom = r.Top + FInputSize;
  return r;
}

TRect TNxCustomGridControl::ColumnsHostAreaRect(TGridArea Area) const {
  // The band methods are not const although they are just asked for rectangles here, hence the
  // cast.
  auto* self = const_cast<TNxCustomGridControl*>(this);
  switch (Area) {
    case gaHeader: return self->GetHeaderRect();
    case gaFooter: return self->GetFooterRect();
    case gaInput: return self->GetInputRect();
    case gaBody: return self->GetBodyRect();
    case gaIndicator: return self->GetIndicatorRect();
    default: return ClientRect();
  }
}

// --- rows, slides and cells ------------------------------------------------------------------

Integer TNxCustomGridControl::RowStep(Integer Index) {
  // The distance from one row's top to the next: a row of 18 with 3D lines takes 18 + 2 = 20.
  return GetActualRowHeight(Index) + FGridSpace[lpTopBottom];
}

Integer TNxCustomGridControl::GetActualRowHeight(Integer Index) {
  return FGridStyle == gsSlides ? FSlideSize : GetRowHeight(Index);
}

Integer TNxCustomGridControl::GetRowTop(Integer Index) {
  Integer top = GetBodyRect().Top + FGridSpace[lpTop];
  // Rows above the first one in view have no position of their own and all give the top of the
  // body.
  if (Index <= FFirstRow) return top;
  Integer count = GetRowCount();
  Integer tb = FGridSpace[lpTopBottom];
  if (UniformRowHeights() && AllRowsVisible()) {
    // Every row of the same height: arithmetic instead of a walk.
    long long r = std::max<long long>(0, std::min<long long>(Index, count) - FFirstRow);
    // Indexes past the last row count as empty rows of the standard height. With first row 2, 10
    // rows and Index 12, r is 8 and beyond is 2, so the top is 10 steps down.
    long long beyond = std::max<long long>(0, (long long)Index - std::max(count, FFirstRow));
    long long y = top + r * (FRowSize + tb) + beyond * (FRowSize + tb);
    return static_cast<Integer>(std::min<long long>(y, INT32_MAX));
  }
  long long y = top;
  for (Integer r = FFirstRow; r < Index; ++r) {
    // In the walk hidden rows add nothing, and rows past the end take the standard height.
    if (r >= count) y += FRowSize + tb;
    else if (GetRowVisible(r)) y += GetRowHeight(r) + tb;
    // Far below any window the exact value no longer matters, so the walk stops before the sum can
    // pass the integer range.
    if (y > INT32_MAX / 2) break;
  }
  return static_cast<Integer>(y);
}

TRect TNxCustomGridControl::GetRowRect(Integer Index) {
  Integer top = GetRowTop(Index);
  // An index outside the rows gets the standard height. The left edge is 0, so the indicator is
  // part of the row.
  Integer h = Index >= 0 && Index < GetRowCount() ? GetRowHeight(Index) : FRowSize;
  return TRect{0, top, GetBodyRect().Right, top + h + FGridSpace[lpBottom]};
}

Integer TNxCustomGridControl::GetSlideTop(Integer Index) {
  long long y = GetBodyRect().Top;
  Integer step = FSlideSize + FGridSpace[lpTopBottom];
  if (Index <= FFirstRow) return static_cast<Integer>(y);
  if (AllRowsVisible()) {
    // Unlike GetRowTop, an index past the end gets the place just behind the last slide. With
    // first slide 3, Index 7 and a step of 101 the result is 404 below the body's top.
    Integer n = std::min(Index, GetRowCount()) - FFirstRow;
    return static_cast<Integer>(std::min<long long>(y + (long long)std::max(0, n) * step, INT32_MAX));
  }
  Integer count = GetRowCount();
  for (Integer r = FFirstRow; r < Index && r < count; ++r) {
    if (GetRowVisible(r)) y += step;
    if (y > INT32_MAX / 2) break;
  }
  return static_cast<Integer>(y);
}

TRect TNxCustomGridControl::GetSlideRect(Integer Index) {
  TRect r = ClientRect();
  // GetSlideTop leaves the upper grid line out, so it is added here.
  r.Top = GetSlideTop(Index) + FGridSpace[lpTop];
  r.Bottom = r.Top + FSlideSize;
  return r;
}

TRect TNxCustomGridControl::GetCellRect(Integer ACol, Integer ARow) {
  TNxCustomColumn* c = FColumns->Item(ACol);
  TRect r;
  if (FGridStyle == gsSlides) {
    // In the slides view a cell's place comes from the column's bounds within the slide, moved
    // down by the slide's top. The scroll position plays no part.
    TNxSlideBounds* b = c->SlideBounds();
    r.Left = b->Left();
    r.Right = r.Left + b->Width();
    r.Top = GetSlideTop(ARow) + b->Top();
    r.Bottom = r.Top + b->Height();
    return r;
  }
  r.Top = GetRowTop(ARow);
  r.Left = c->Left();
  // Fixed columns stay where they are; the others move left with the scroll bar.
  if (c->Position() >= FFixedCols) r.Left -= HorzScrollBar()->Position();
  r.Right = r.Left + c->Width();
  r.Bottom = r.Top + (ARow >= 0 && ARow < GetRowCount() ? GetRowHeight(ARow) : FRowSize);
  return r;
}

Integer TNxCustomGridControl::GetCellTop(Integer ACol, Integer ARow) {
  if (FGridStyle == gsReport) return GetRowTop(ARow);
  return GetSlideTop(ARow) + FColumns->Item(ACol)->SlideBounds()->Top();
}

// --- counting rows in view -------------------------------------------------------------------

Integer TNxCustomGridControl::GetVisibleCount(bool Expand) {
  // Counts the rows that fit wholly from the first row on. With Expand, rows above are added when
  // the end of the list leaves part of the body empty.
  TRect body = GetBodyRect();
  long long h = body.Height();
  Integer count = GetRowCount();
  Integer n = 0;
  long long total = 0;
  if (UniformRowHeights() && AllRowsVisible()) {
    long long step = GetActualRowHeight(0) + FGridSpace[lpTopBottom];
    if (step <= 0) step = 1;
    long long fit = std::max<long long>(0, h / step);
    long long below = std::max(0, count - FFirstRow);
    n = static_cast<Integer>(std::min(fit, below));
    total = n * step;
    if (Expand && n == below) {
      // For a body of 200 and a step of 20, ten rows fit. With 12 rows and first row 8, four lie
      // below and use 80, so (200 - 80) / 20 = 6 of the 8 rows above are added, which makes 10.
      long long more = std::min<long long>((h - total) / step, FFirstRow);
      n += static_cast<Integer>(std::max<long long>(0, more));
    }
    return n;
  }
  Integer r = FFirstRow;
  for (; r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    long long next = total + RowStep(r);
    // A row that would be cut off ends the count. Hidden rows are skipped before this and cost no
    // height.
    if (next > h) break;
    total = next;
    ++n;
  }
  if (Expand) {
    for (Integer u = FFirstRow - 1; u >= 0; --u) {
      if (!GetRowVisible(u)) continue;
      long long next = total + RowStep(u);
      if (next > h) break;
      total = next;
      ++n;
    }
  }
  return n;
}

Integer TNxCustomGridControl::LastRowInView() {
  Integer count = GetRowCount();
  // With no row at or after the first one, the first row's own index is returned, so callers must
  // not take the result for an existing row.
  if (FFirstRow >= count) return FFirstRow;
  long long h = GetBodyRect().Height();
  Integer tb = FGridSpace[lpTopBottom];
  if (UniformRowHeights() && AllRowsVisible()) {
    long long step = FRowSize + tb;
    if (step <= 0) step = 1;
    long long fit = h / step;
    // Even when not one row fits, the first row counts as the last in view.
    if (fit <= 0) return FFirstRow;
    // With first row 5 and 10 fitting rows the last is 5 + 10 - 1 = 14, or the grid's last row if
    // that comes earlier.
    return static_cast<Integer>(std::min<long long>(FFirstRow + fit - 1, count - 1));
  }
  Integer last = FFirstRow;
  long long total = 0;
  for (Integer r = FFirstRow; r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    total += GetRowHeight(r) + tb;
    if (total > h) break;
    last = r;
  }
  return last;
}

// Measures with GetActualRowHeight, so slides count with the slide size. ScrollToRow uses the
// result to decide whether the view must move down.
Integer TNxCustomGridControl::GetLastFittingRow() {
  TRect body = GetBodyRect();
  Integer count = GetRowCount();
  Integer tb = FGridSpace[lpTopBottom];
  if (FFirstRow >= count) return FFirstRow;
  if (UniformRowHeights() && AllRowsVisible()) {
    long long step = GetActualRowHeight(0) + tb;
    if (step <= 0) step = 1;
    long long fit = ((long long)body.Bottom - body.Top) / step;
    if (fit <= 0) return FFirstRow;
    return static_cast<Integer>(std::min<long long>(FFirstRow + fit - 1, count - 1));
  }
  Integer last = FFirstRow;
  long long y = body.Top;
  for (Integer r = FFirstRow; r < count; ++r) {
    if (!GetRowVisible(r)) continue;
    // The row is added before the comparison, so a row whose bottom edge passes the body's is left
    // out.
    y += GetActualRowHeight(r) + tb;
    if (y > body.Bottom) break;
    last = r;
  }
  return last;
}

bool TNxCustomGridControl::IsRowInView(Integer Index) {
  return FFirstRow <= Index && Index < FFirstRow + GetVisibleCount(false);
}

// --- scroll bars -----------------------------------------------------------------------------

void TNxCustomGridControl::UpdateHorzScrollBar() {
  TNxScrollBar* bar = HorzScrollBar();
  if (FGridStyle == gsSlides) {
    bar->SetVisible(false);
    return;
  }
  Integer ind = FOptions.Contains(goIndicator) ? Ind : 0;
  Integer w = ind;
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Item(i)->Visible()) w += FColumns->Item(i)->Width();
  Integer page = ClientWidth() + 1;
  Integer large = bar->PageSize() - 10;
  // Read before the new range and page size are set, as those calls may alter the position that is
  // to be kept.
  Integer keep = GetScrollInfo(SB_HORZ).TrackPos;
  // The bar needs at least two pixels of overflow: at a client width of 300, a total of 301 shows
  // none and 302 shows it. A client area lower than the bar itself shows none either.
  bool visible = ClientHeight() > GetSystemMetrics(SM_CXHSCROLL) && ClientWidth() + 1 < w;
  if (!visible) {
    bar->SetVisible(false);
    // Nothing to scroll: the columns start at the left edge again.
    if (bar->Position() != 0 || bar->Max() != 0) {
      bar->BeginUpdate();
      bar->SetMax(0);
      bar->SetPosition(0);
      bar->EndUpdate();
    }
    return;
  }
  bar->SetVisible(true);
  bar->SetMax(w);
  bar->SetPageSize(page);
  bar->SetLargeChange(large);
  bar->SetPosition(keep);
}

void TNxCustomGridControl::UpdateVertScrollBar() {
  TNxScrollBar* bar = VertScrollBar();
  Integer count = GetRowCount();
  // A single row counts as nothing to scroll, however high it is.
  Integer v = count == 1 ? 0 : GetVisibleRows();
  // The rows (or slides) from FirstRow that fit wholly.
  TRect body = GetBodyRect();
  Integer tb = FGridSpace[lpTopBottom];
  Integer f = 0;
  if (UniformRowHeights() && AllRowsVisible()) {
    long long step = (FGridStyle == gsSlides ? FSlideSize : FRowSize) + tb;
    if (step <= 0) step = 1;
    long long fit = std::max<long long>(0, ((long long)body.Bottom - body.Top) / step);
    // No more rows are counted than remain from the first one on.
    f = static_cast<Integer>(std::min<long long>(fit, std::max(0, count - FFirstRow)));
  } else {
    long long y = body.Top;
    for (Integer r = FFirstRow; r < count; ++r) {
      if (!GetRowVisible(r)) continue;
      y += (FGridStyle == gsSlides ? FSlideSize : GetRowHeight(r)) + tb;
      if (y > body.Bottom) break;
      ++f;
    }
  }
  // f rows fit and v are visible in all; the bar gets a range only when some do not fit.
  if (f < v) {
    bar->SetMax(v);
    bar->SetPageSize(f + 1);
    bar->SetLargeChange(f + 1);
  } else {
    bar->SetMax(0);
  }
  // The row after the last one in view (the paint pass keeps it too).
  FLastRow = LastRowInView() + 1;
  if (v <= f + 1) {
    // The bar counts visible rows, so its position is the number of visible rows before the first
    // one and not that row's index. The two are equal when no row is hidden.
    Integer before = AllRowsVisible() ? std::min(FFirstRow, count) : CountVisibleRowsBetween(0, FFirstRow);
    bar->BeginUpdate();
    bar->SetPosition(before);
    bar->EndUpdate();
  }
}

// Moves FFirstRow for a move of the bar and returns the pixels by which the content shifts,
// negative when it moves up. From 0 to 3 with a step of 20 gives -60. Because it changes the first
// row, it must be called once per move.
Integer TNxCustomGridControl::CalcVertScrollDelta(Integer OldPos, Integer NewPos) {
  if (OldPos == NewPos) return 0;
  Integer count = GetRowCount();
  Integer sp = FGridSpace[lpTop] + FGridSpace[lpBottom];
  long long delta = 0;
  if (AllRowsVisible()) {
    // No hidden row: FirstRow moves by the distance directly; the pixel delta only needs to
    // reach the body's height when the jump is larger than the body.
    Integer target;
    if (NewPos > OldPos) target = static_cast<Integer>(std::min<long long>((long long)FFirstRow + (NewPos - OldPos), count));
    else target = std::max(0, FFirstRow - (OldPos - NewPos));
    Integer from = std::min(FFirstRow, target), to = std::max(FFirstRow, target);
    // A shift of more than the body's height leaves nothing of the old picture, so the sum stops
    // there and a jump over very many rows stays cheap.
    long long limit = (long long)GetBodyRect().Height() + 1;
    long long px = 0;
    if (UniformRowHeights()) {
      px = (long long)(to - from) * (GetActualRowHeight(0) + sp);
    } else {
      for (Integer r = from; r < to && r < count && px <= limit; ++r) px += GetActualRowHeight(r) + sp;
    }
    px = std::min(px, std::max<long long>(limit, 0));
    delta = NewPos > OldPos ? -px : px;
    FFirstRow = target;
    FLastRow = LastRowInView() + 1;
    return static_cast<Integer>(delta);
  }
  if (NewPos > OldPos) {
    Integer left = 0, want = NewPos - OldPos;
    Integer r = FFirstRow;
    while (r < count && left < want) {
      if (GetRowVisible(r)) {
        // Hidden rows are passed without being counted or measured, as one step of the bar is one
        // visible row.
        delta -= GetActualRowHeight(r) + sp;
        ++left;
      }
      ++r;
    }
    while (r < count && !GetRowVisible(r)) ++r;
    FFirstRow = std::min(r, count);
  } else {
    Integer entered = 0, want = OldPos - NewPos;
    Integer r = FFirstRow;
    while (r > 0 && entered < want) {
      // The row is stepped to before it is measured, because the heights that matter going up are
      // those of the rows that come into view.
      --r;
      if (GetRowVisible(r)) {
        delta += GetActualRowHeight(r) + sp;
        ++entered;
      }
    }
    FFirstRow = r;
  }
  // The first row has changed, so the row after the last one in view is worked out anew.
  FLastRow = LastRowInView() + 1;
  return static_cast<Integer>(std::clamp<long long>(delta, INT32_MIN, INT32_MAX));
}

void TNxCustomGridControl::ScrollToRow(Integer Index) {
  Integer count = GetRowCount();
  if (Index < 0 || Index >= count) return;
  // The row is not below the view: it is either in it, which needs no move, or above it, and then
  // the bar goes back by the visible rows between.
  if (GetLastFittingRow() >= Index) {
    if (Index < FFirstRow) VertScrollBar()->SetPosition(VertScrollBar()->Position() - CountVisibleRowsBetween(Index, FFirstRow));
    return;
  }
  TRect body = GetBodyRect();
  Integer tb = FGridSpace[lpTopBottom];
  long long b = FGridStyle == gsReport ? (long long)GetRowTop(Index) + GetRowHeight(Index)
                                       : (long long)GetSlideTop(Index) + FSlideSize;
  Integer distance = 0;
  if (UniformRowHeights() && AllRowsVisible()) {
    long long step = GetActualRowHeight(Index) + tb;
    if (step <= 0) step = 1;
    long long over = b - body.Bottom;
    // Rounded up to whole rows: a bottom edge 30 pixels too low with a step of 20 needs 2 rows to
    // leave at the top.
    long long n = over <= 0 ? 0 : (over + step - 1) / step;
    // At least one row when the row is below the last fitting one.
    n = std::max<long long>(n, 1);
    n = std::min<long long>(n, (long long)Index - FFirstRow + 1);
    distance = static_cast<Integer>(n);
  } else {
    // Rows leave at the top: their heights, not those of the rows above Index, decide how
    // many must go before Index's bottom edge is inside the body.
    for (Integer r = FFirstRow; r < Index; ++r) {
      if (!GetRowVisible(r)) continue;
      b -= GetActualRowHeight(r) + tb;
      ++distance;
      if (b <= body.Bottom) break;
    }
  }
  VertScrollBar()->MoveBy(distance);
  RowsScrolled(distance);
}

void TNxCustomGridControl::ScrollToColumn(TNxCustomColumn* AColumn) {
  // Fixed columns are in view at any scroll position.
  if (!AColumn || AColumn->Position() < FFixedCols) return;
  Integer x = AColumn->Left() - HorzScrollBar()->Position();
  TRect area = GetScrollRect();
  // A column hidden on the left gives a negative distance. On the right, a column at 350 with a
  // width of 120 in an area ending at 400 needs a move of 70.
  if (x < area.Left) HorzScrollBar()->MoveBy(x - area.Left);
  else if (x + AColumn->Width() > area.Right) HorzScrollBar()->MoveBy(x + AColumn->Width() - area.Right);
  else return;
  // Reached only after a move, because an open editor would otherwise stay at the cell's old
  // place.
  UpdateEditorPosition();
}
