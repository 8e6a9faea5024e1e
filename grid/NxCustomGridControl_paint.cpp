// The paint pass of both views: rows and cells, empty area, indicator, focus frame, headers,
// input row, footers, corner boxes, slides and the empty-grid caption.
#include <algorithm>

#include "grid/NxCustomGridControl.h"
#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

// Draws the grid onto its canvas and measures its cells for best fit. Paint stores the client,
// body and scroll rectangles for the pass, then takes the report or the slides path; both end in
// PaintCell, which fills the column's display object and lets it draw. Cell painters narrow the
// clip region and must set it back to the client area for whatever is drawn next. Steps that may
// throw run through Guarded, so a failure costs that step and not the rest of the pass. Best fit
// drives the same display objects without painting, and the last methods renew the theme handle
// and draw the border.
template <class F>
void TNxCustomGridControl::Guarded(F&& Step) {
  try {
    Step();
  } catch (const Exception& e) {
    // Paint clears this flag, so a handler that fails in cell after cell is reported once per
    // pass; later failures are swallowed silently.
    if (!FPaintErrorShown && Application) {
      FPaintErrorShown = true;
      Application->HandleException(this, e);
    }
  }
}

// The style's numeric value is the array index, so the enum order and the order of the stored
// displays must agree.
TStyleDisplay* TNxCustomGridControl::StyleDisplayOf(THeaderStyle Style) const {
  return FStyleDisplays[static_cast<std::size_t>(Style)];
}

void TNxCustomGridControl::ApplyHeaderStyle() {
  FCurrentStyleDisplay = StyleDisplayOf(FHeaderStyle);
  FCurrentStyleDisplay->SetCanvas(Canvas());
  Invalidate();
}

// Besides building the state, this leaves the column's font on the canvas. The two colours handed
// to DoCellColoring are locals dropped on return, so asking for a state paints nothing.
TCellState TNxCustomGridControl::GetCellState(Integer ACol, Integer ARow) {
  TCellState state;
  TNxCustomColumn* column = FColumns->Item(ACol);
  if (TCanvas* c = Canvas()) c->Font()->Assign(column->Font());
  if (IsCellHighlighted(ACol, ARow)) {
    state.Include(csSelected);
    if (FAppearanceOptions.Contains(aoBoldTextSelection)) state.Include(csBoldTextSelection);
  }
  if (Focused() && !FAppearanceOptions.Contains(aoHideFocus)) state.Include(csFocused);
  TColor cell = GetActualCellColor(ACol, ARow), grid = FGridLinesColor;
  DoCellColoring(ACol, ARow, cell, grid, state);
  return state;
}

// Widens the cell by the grid spacing, because the grid lines lie there and would otherwise be cut
// off. The bottom stops at the body: with a cell bottom of 205, spacing 1 and a body ending at
// 200, the clip ends at 200, so a partial last row can't run into the footer.
void TNxCustomGridControl::ClipToCell(TRect R) {
  TCanvas* c = Canvas();
  R.Left -= FGridSpace[lpLeft];
  R.Top -= FGridSpace[lpTop];
  R.Right += FGridSpace[lpRight];
  R.Bottom = std::min(R.Bottom + FGridSpace[lpBottom], (FPainting ? FPaintBody : GetBodyRect()).Bottom);
  SetClipRect(c, R);
}

// A scrolled column that has slid under the fixed ones loses its covered part: with R.Left 40 and
// a scroll area starting at 100, the result starts at 100. Fixed columns come back unchanged.
TRect TNxCustomGridControl::CutAtScrollArea(TNxCustomColumn* Column, TRect R) {
  TRect scroll = FPainting ? FPaintScroll : GetScrollRect();
  if (Column->Position() >= FFixedCols && R.Left < scroll.Left) R.Left = scroll.Left;
  return R;
}

// If the theme query throws, the preset false stands and the caller paints without themes.
bool TNxCustomGridControl::GuardedThemesAvailable() {
  bool themes = false;
  Guarded([&] { themes = ThemesAvailable(); });
  return themes;
}

namespace {
// A cell outside the clip box costs nothing: no colour, no event.
bool OutsideClipBox(TCanvas* c, const TRect& R) {
  TRect clipBox;
  c->GetClipBox(clipBox);
  // Right and bottom edges are exclusive, so a cell that merely touches the clip box, such as
  // Right 50 against Left 50, counts as outside.
  return R.Right <= clipBox.Left || R.Left >= clipBox.Right || R.Bottom <= clipBox.Top || R.Top >= clipBox.Bottom;
}
}  // namespace

void TNxCustomGridControl::Paint() {
  TCanvas* c = Canvas();
  if (!c || !FColumns) return;
  FPaintErrorShown = false;
  if (!FCurrentStyleDisplay) FCurrentStyleDisplay = StyleDisplayOf(FHeaderStyle);
  TRect client = FPaintClient = ClientRect();
  TRect body = FPaintBody = GetBodyRect();
  FPaintScroll = GetScrollRect();
  // Set after the three rectangles are stored, because the clip helpers read the stored ones as
  // soon as this is true.
  FPainting = true;
  // The destructor clears the flag however Paint is left, even by an exception. Otherwise later
  // calls outside a pass would work with rectangles from an old size or scroll position.
  struct TPassEnd {
    bool& Painting;
    ~TPassEnd() { Painting = false; }
  } passEnd{FPainting};
  Integer hpos = HorzScrollBar()->Position();
  bool themes = GuardedThemesAvailable();
  if (FGridStyle == gsReport) {
    FHorzScrollClipRect = TRect{body.Left + FColumns->FixedWidth(), 0, client.Right, client.Bottom};
    FVertScrollClipRect = TRect{0, body.Top, client.Right, body.Bottom};
    PaintReportView();
    // True when the columns end before the right edge, for example 500 wide scrolled by 100 in a
    // client area of 640. The strip beside them belongs to no column and has to be filled here.
    if (FColumns->ClientWidth() - hpos < client.Right) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(Color());
      if (!themes || FHeaderStyle != hsAuto) {
        c->FillRect(TRect{body.Right, 0, client.Right, client.Bottom});
      } else {
        FCurrentStyleDisplay->SetCanvas(c);
        FCurrentStyleDisplay->SetEnableThemes(FEnableVisualStyles && themes);
        Guarded([&] { FCurrentStyleDisplay->DrawInactiveHeader(TRect{body.Right, 0, client.Right, FHeaderSize}); });
        // The display has just drawn on this canvas and may have left another brush colour. The
        // fill below starts at the input row's top to spare the header strip just drawn.
        c->Brush()->SetColor(Color());
        c->FillRect(TRect{body.Right, GetInputRect().Top, client.Right, client.Bottom});
      }
    }
  } else {
    if (FOptions.Contains(goHeader) && themes && FHeaderStyle == hsAuto) {
      FCurrentStyleDisplay->SetCanvas(c);
      FCurrentStyleDisplay->SetEnableThemes(FEnableVisualStyles && themes);
      Guarded([&] { FCurrentStyleDisplay->DrawInactiveHeader(TRect{FColumns->ClientWidth(), 0, client.Right, FHeaderSize}); });
    }
    FHorzScrollClipRect = client;
    FVertScrollClipRect = TRect{0, body.Top, client.Right, client.Bottom};
    PaintSlidesView();
  }
  if (GetVisibleRows() == 0) {
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    DrawTextAligned(c, GetCaptionRect(), taCenter, false, FCaption);
  }
  // Runs after all other painting, so what it draws lies on top.
  Guarded([&] { DoPostDraw(); });
}

// The column bands come second, so they win wherever they meet something the rows have drawn.
void TNxCustomGridControl::PaintReportView() {
  PaintRows();
  PaintColumnMembers();
}

void TNxCustomGridControl::PaintSlidesView() {
  PaintSlidesHeader();
  PaintSlides();
}

void TNxCustomGridControl::PaintRows() {
  TRect body = GetBodyRect();
  TRect client = ClientRect();
  Integer y = body.Top + FGridSpace[lpTop];
  Integer count = GetRowCount();
  Integer hpos = HorzScrollBar()->Position();
  Integer fixedWidth = FColumns->FixedWidth();
  Integer tb = FGridSpace[lpTopBottom];
  // Raised for each row passed, hidden and empty ones included, so it ends one past the last row
  // handled: starting at 10 and handling rows 10 to 14 leaves 15.
  FLastRow = FFirstRow;
  // The columns that can show: visible, not left or right of the client area, not under the
  // fixed columns. Collected once for all rows.
  struct Shown {
    TNxCustomColumn* Column;
    Integer Left;
  };
  std::vector<Shown> shown;
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* col = FColumns->PositionItem(p);
    if (!col->Visible()) continue;
    bool fixed = col->Position() < FFixedCols;
    Integer left = col->Left() - (fixed ? 0 : hpos);
    // Drops a scrolled column hidden by the fixed ones: Left 150, scroll 120 and width 60 give 30
    // to 90, which lies wholly before a fixed width of 100.
    if (!fixed && left + col->Width() < fixedWidth) continue;
    if (left > client.Right || left + col->Width() < 0) continue;
    shown.push_back({col, left});
  }
  // The row count is no limit here: past the last row the loop goes on with empty rows until the
  // body is full. It ends only because y grows, so row height plus spacing must be above zero for
  // those rows.
  for (Integer row = FFirstRow; y <= body.Bottom; ++row) {
    if (row < count) {
      if (!GetRowVisible(row)) {
        // A hidden row takes no height, so y stays, but it still counts towards FLastRow.
        ++FLastRow;
        continue;
      }
      Integer h = GetRowHeight(row);
      for (const Shown& s : shown) {
        TRect r{s.Left, y, s.Left + s.Column->Width(), y + h};
        // When partial rows are skipped, a row that doesn't fit is painted as empty space. With y
        // 190, height 20, bottom spacing 1 and a body ending at 205, 211 is too far down.
        if (SkipPartialRows() && y + h + FGridSpace[lpBottom] > body.Bottom) PaintEmptyCell(s.Column->Index(), row, r);
        else PaintCell(s.Column->Index(), row, r);
      }
      if (FOptions.Contains(goIndicator)) {
        // While the input row has the selection, no data row is marked. Highlighted is the wider
        // of the two flags, since it also covers the other rows of a multiple selection.
        bool selected = row == FSelectedRow && !FInputSelected;
        bool highlighted = !FInputSelected && (GetSelected(row) || row == FSelectedRow);
        Guarded([&] { PaintIndicator(row, selected, highlighted); });
      }
      y += h + tb;
    } else {
      Integer h = GetRowHeight(row);
      for (const Shown& s : shown) PaintEmptyCell(s.Column->Index(), row, TRect{s.Left, y, s.Left + s.Column->Width(), y + h});
      if (FOptions.Contains(goIndicator)) Guarded([&] { PaintIndicator(row, false, false); });
      y += h + tb;
    }
    ++FLastRow;
  }
  // The full-row frame spans all columns, so it waits until the rows are done, or later cells
  // would paint over it. Without this option PaintCell draws the frame for its own cell.
  if (FOptions.Contains(goSelectFullRow)) PaintFocusRect();
}

// Colours and state are settled first, then the clip, grid lines, background, content, custom
// drawing and focus frame follow, each over the one before. The display belongs to the column and
// serves all its rows, so its fields must be refilled for every cell.
void TNxCustomGridControl::PaintCell(Integer ACol, Integer ARow, TRect CellRect) {
  TNxCustomColumn* column = FColumns->Item(ACol);
  if (!column->Visible()) return;
  TCanvas* c = Canvas();
  TCellState state;
  TColor gridColor = FGridLinesColor;
  bool defaultDrawing = true;
  if (OutsideClipBox(c, CellRect)) return;
  Guarded([&] {
    c->Font()->Assign(column->Font());
    TColor cellColor = GetActualCellColor(ACol, ARow);
    TColumnDisplay* display = column->Display();
    bool highlighted = IsCellHighlighted(ACol, ARow);
    if (highlighted) {
      state.Include(csSelected);
      if (FAppearanceOptions.Contains(aoBoldTextSelection)) state.Include(csBoldTextSelection);
    }
    if (display) display->Highlighted = highlighted;
    if (Focused() && !FAppearanceOptions.Contains(aoHideFocus)) state.Include(csFocused);
    DoCellColoring(ACol, ARow, cellColor, gridColor, state);
    // Applied after DoCellColoring, so the sort tint works on the colour as it stands then;
    // soWhite replaces that colour altogether. A selected cell keeps its selection look.
    if (column->Sorted() && !state.Contains(csSelected)) {
      if (FSortedStyle == soDarker) cellColor = Blend(clBlack, cellColor, 10);
      else if (FSortedStyle == soWhite) cellColor = TColor(0xFFFFFF);
    }
    ClipToCell(CutAtScrollArea(column, CellRect));
    // The lines need the full rectangle, so they are drawn before ExcludeGrid adjusts it for the
    // background and content.
    if (FOptions.Contains(goGrid) && FGridStyle == gsReport) DrawCellGridLines(ACol, ARow, gridColor, CellRect);
    ExcludeGrid(CellRect);
    // Set before DoDrawCellBackground, which receives the flag; its value after that call decides
    // whether the standard fill happens.
    if (FAppearanceOptions.Contains(aoDontFillCells) || column->DrawingOptions() == doCustomOnly) defaultDrawing = false;
    DoDrawCellBackground(ACol, ARow, CellRect, state, defaultDrawing);
    if (display) {
      display->Handle = this;
      display->Canvas = c;
      display->ClientRect = CellRect;
      display->ImageIndex = GetRowImageIndex(ARow);
      display->HighlightedTextColor = FHighlightedTextColor;
      FillDisplayRowInfo(ACol, ARow, display);
      if (Editing() && FEditingCell.X == ACol && FEditingCell.Y == ARow) {
        // Keeps the drawing below out of the area of the open editor. An edit rectangle of 100,
        // 40, 200, 60 excludes 101, 41, 198, 59, leaving a narrow rim that is still painted.
        TRect er = GetCellRect(ACol, ARow);
        column->AdjustEditRect(GetRowLevel(ARow), er);
        c->ExcludeClipRect(er.Left + 1, er.Top + 1, er.Right - 2, er.Bottom - 1);
      }
      if (defaultDrawing) display->PaintBackground(cellColor, true);
      display->Selected = ACol == FSelectedColumn && ARow == FSelectedRow;
      // The padding comes off after PaintBackground, so the fill reaches the cell edges while the
      // content is inset.
      display->ClientRect.Left += column->Padding();
      display->ClientRect.Right -= column->Padding();
      TDrawingOptions o = column->DrawingOptions();
      // PrepareCellPaint stands last in the condition, so it isn't called for hidden cells or for
      // columns whose drawing options leave out the standard content.
      if ((o == doNormal || o == doCustom) && !IsCellHidden(ACol, ARow) && PrepareCellPaint(ACol, ARow, state))
        display->Paint();
      if (FAppearanceOptions.Contains(aoHintMarks) && !GetCellHint(ACol, ARow).empty()) display->DrawHintMark();
    } else if (defaultDrawing) {
      c->Brush()->SetColor(cellColor);
      c->FillRect(CellRect);
    }
    if (column->DrawingOptions() != doNormal) DoCustomDrawCell(ACol, ARow, CellRect, state);
    if (!FOptions.Contains(goSelectFullRow) && ACol == FSelectedColumn && ARow == FSelectedRow) PaintFocusRect();
  });
  // Stands outside Guarded so that a cell that threw halfway doesn't leave its narrow clip behind
  // for the next one.
  SetClipRect(c, FPainting ? FPaintClient : ClientRect());
}

// Used for rows past the last one and for partial rows that are skipped, so ARow may be beyond the
// row count. It draws background and lines but reads no cell content.
void TNxCustomGridControl::PaintEmptyCell(Integer ACol, Integer ARow, TRect CellRect) {
  TNxCustomColumn* column = FColumns->Item(ACol);
  TCanvas* c = Canvas();
  if (OutsideClipBox(c, CellRect)) return;
  Guarded([&] {
    TColor cellColor = Color();
    if (column->Sorted() && FAppearanceOptions.Contains(aoIndicateSortedColumn)) cellColor = Blend(clBlack, cellColor, 10);
    // The two active-rows styles give the lines the background colour, which makes them vanish in
    // the empty area. The colour is taken before DoCellColoring runs.
    TColor gridColor =
        FGridLinesStyle == lsActiveRows || FGridLinesStyle == lsActiveHorzOnly ? cellColor : FGridLinesColor;
    TCellState state{csEmpty};
    ClipToCell(CutAtScrollArea(column, CellRect));
    DoCellColoring(ACol, ARow, cellColor, gridColor, state);
    if (FOptions.Contains(goGrid)) DrawCellGridLines(ACol, ARow, gridColor, CellRect);
    ExcludeGrid(CellRect);
    bool defaultDrawing = true;
    DoDrawCellBackground(ACol, ARow, CellRect, state, defaultDrawing);
    if (defaultDrawing) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(cellColor);
      c->FillRect(CellRect);
    }
  });
  SetClipRect(c, FPainting ? FPaintClient : ClientRect());
}

// A side is drawn only if it has spacing, since the line lies in that space. LineTo leaves out its
// end point, hence the extra pixel at the ends.
void TNxCustomGridControl::DrawCellGridLines(Integer ACol, Integer ARow, TColor GridColor, TRect Rect) {
  TCanvas* c = Canvas();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  bool framed = FGridLinesStyle == lsFramed;
  bool existing = ARow >= 0 && ARow < GetRowCount();
  if (FGridSpace[lpBottom] > 0) {
    // The framed style closes the grid with a black line under the last row: with 5 rows, that is
    // row 4.
    c->Pen()->SetColor(framed && ARow == GetRowCount() - 1 ? clBlack : GridColor);
    c->MoveTo(Rect.Left, Rect.Bottom);
    c->LineTo(Rect.Right + 1, Rect.Bottom);
  }
  if (FGridSpace[lpTop] > 0) {
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(Rect.Left, Rect.Top - 1);
    c->LineTo(Rect.Right + 1, Rect.Top - 1);
  }
  if (FGridSpace[lpLeft] > 0) {
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(Rect.Left, Rect.Top - 1);
    c->LineTo(Rect.Left, Rect.Bottom + 1);
  }
  if (FGridSpace[lpRight] > 0) {
    bool rightSide = FColumns->Item(ACol)->Location() == clRightSide;
    // The test for an existing row stops the black right edge at the last data row instead of
    // letting it run on through the empty ones.
    c->Pen()->SetColor(framed && rightSide && existing ? clBlack : GridColor);
    c->MoveTo(Rect.Right - 1, Rect.Top - 1);
    c->LineTo(Rect.Right - 1, Rect.Bottom + 1);
  }
}

void TNxCustomGridControl::PaintIndicator(Integer Index, bool Selected, bool Highlighted) {
  Integer top = GetRowTop(Index);
  // Rows past the end have no height of their own here and take the default size.
  Integer h = Index < GetRowCount() ? GetRowHeight(Index) : FRowSize;
  TRect r{0, top - FGridSpace[lpTop], NxIndicatorWidth, top + h + FGridSpace[lpBottom]};
  TStyleDisplay* d = FCurrentStyleDisplay;
  d->SetCanvas(Canvas());
  // doNormal draws both standard parts and raises no event. doBackgroundOnly draws the first part
  // and doCustom the second, each followed by the event; any other value leaves the event alone.
  if (FIndicatorDrawingOptions == doNormal || FIndicatorDrawingOptions == doBackgroundOnly)
    d->DrawIndicator(r, Index, Selected, Highlighted);
  if (FIndicatorDrawingOptions == doNormal || FIndicatorDrawingOptions == doCustom)
    d->DrawIndicatorState(r, Selected, Highlighted);
  if (FIndicatorDrawingOptions != doNormal) DoCustomDrawIndicator(Index, r, Selected, Highlighted);
}

void TNxCustomGridControl::PaintFocusRect() {
  if (FSelectedColumn < 0 || FSelectedRow < 0 || FSelectedColumn >= FColumns->Count() ||
      FSelectedRow >= GetRowCount() || FSelectedRow < FFirstRow)
    return;
  TRect body = GetBodyRect();
  Integer hpos = HorzScrollBar()->Position();
  TRect focus, clip;
  if (FOptions.Contains(goSelectFullRow)) {
    TRect row = GetRowRect(FSelectedRow);
    // The frame covers the full width of the columns and moves with scrolling, so it can start
    // left of the body: body.Left 12, scroll 50 and no left spacing give -38. The clip begins at
    // the body and keeps it off the indicator.
    focus = TRect{body.Left - hpos - FGridSpace[lpLeft], row.Top,
                  body.Left - hpos + FColumns->ClientWidth() - FGridSpace[lpRight],
                  row.Top + GetRowHeight(FSelectedRow)};
    clip = focus;
    clip.Left = body.Left;
  } else {
    TRect cell = GetCellRect(FSelectedColumn, FSelectedRow);
    focus = cell;
    focus.Left += FGridSpace[lpLeft];
    focus.Right -= FGridSpace[lpRight];
    // Only the clip is cut at the fixed columns, not the frame. Cutting the frame would draw a
    // left edge in the middle of a half-covered cell.
    clip = CutAtScrollArea(FColumns->Item(FSelectedColumn), cell);
    ExcludeGrid(clip);
  }
  bool meets = focus.Right > body.Left && focus.Left < body.Right && focus.Bottom > body.Top && focus.Top < body.Bottom;
  if (FInputSelected || GetRowCount() == 0 || !Focused() || !meets || FAppearanceOptions.Contains(aoHideFocus)) return;
  TCanvas* c = Canvas();
  SetClipRect(c, clip);
  TGraphicsProvider::DrawFocused(c, focus, FAppearanceOptions.Contains(aoAlphaBlendedSelection));
  // Replaces the clip of the calling cell as well, so in PaintCell nothing that needs the cell
  // clip may follow this call.
  SetClipRect(c, ClientRect());
}

void TNxCustomGridControl::PaintColumnMembers() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  Integer hpos = HorzScrollBar()->Position();
  bool themes = GuardedThemesAvailable();
  TStyleDisplay* d = FCurrentStyleDisplay;
  for (Integer p = 0; p < FColumns->Count(); ++p) {
    TNxCustomColumn* col = FColumns->PositionItem(p);
    bool fixed = col->Position() < FFixedCols;
    Integer left = col->Left() - (fixed ? 0 : hpos);
    // Ending the loop here relies on Left growing with the column position.
    if (left > client.Right) break;
    if (!col->Visible() || col->Left() < 0) continue;
    if (!fixed && left + col->Width() < FColumns->FixedWidth()) continue;
    // Keeps scrolled headers, inputs and footers from painting over those of the fixed columns.
    if (!fixed) SetClipRect(c, GetScrollRect());
    d->SetEnableThemes(FEnableVisualStyles && themes);
    d->SetCanvas(c);
    c->Font()->Assign(Font());
    Guarded([&] {
      if (FOptions.Contains(goHeader)) {
        d->OnHeaderDraw = [this](TObject* s, Integer i, TRect r) { DoCustomDrawHeader(s, i, r); };
        d->DrawHeader(col, col->GetMemberRect(ckHeader));
      }
      if (FOptions.Contains(goInput))
        d->DrawInput(col, col->GetMemberRect(ckInput), FOptions.Contains(goGrid), FInputSelected, Focused());
      if (FOptions.Contains(goFooter)) {
        d->OnDraw = [this](TObject* s, Integer i, TRect r) { DoCustomDrawFooter(s, i, r); };
        d->DrawFooter(col, col->GetMemberRect(ckFooter), FOptions.Contains(goGrid));
      }
    });
    SetClipRect(c, client);
  }
  // Comes after the columns because it draws over them. The splitters start further left as the
  // grid scrolls, and the corner boxes, drawn last, cover whatever reached into the indicator
  // strip.
  Guarded([&] {
    TRect input = GetInputRect(), footer = GetFooterRect();
    if (FOptions.Contains(goInput))
      d->DrawAreaSplitter(TRect{footer.Left - hpos, input.Bottom - 6, input.Right, input.Bottom});
    if (FOptions.Contains(goFooter)) d->DrawAreaSplitter(TRect{footer.Left - hpos, footer.Top, footer.Right, footer.Top + 4});
    if (FOptions.Contains(goIndicator)) {
      if (FOptions.Contains(goInput)) d->DrawCornerBox(TRect{0, input.Top, NxIndicatorWidth, input.Bottom}, bpAlone);
      if (FOptions.Contains(goFooter)) d->DrawCornerBox(TRect{0, footer.Top, NxIndicatorWidth, footer.Bottom}, bpBottom);
      if (FOptions.Contains(goHeader)) d->DrawCornerBox(TRect{0, 0, NxIndicatorWidth, FHeaderSize}, bpAlone);
    }
  });
}

void TNxCustomGridControl::PaintSlidesHeader() {
  if (FOptions.Contains(goHeader)) PaintHeaderRow();
  // The header row starts at the body's left minus the scroll position, so scrolled headers can
  // enter this corner; the box goes over them.
  if (FOptions.Contains(goIndicator))
    Guarded([&] { FCurrentStyleDisplay->DrawCornerBox(TRect{0, 0, NxIndicatorWidth, FHeaderSize}, bpAlone); });
}

void TNxCustomGridControl::PaintHeaderRow() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  bool themes = GuardedThemesAvailable();
  TStyleDisplay* d = FCurrentStyleDisplay;
  // Tracks where the headers end, for the stop test and the final fill; each header takes its
  // rectangle from GetMemberRect. Starting at 12 with widths 100 and 150, x ends at 262 and the
  // fill covers the rest.
  Integer x = GetBodyRect().Left - HorzScrollBar()->Position();
  for (Integer p = 0; p < FColumns->Count() && x < client.Right; ++p) {
    TNxCustomColumn* col = FColumns->PositionItem(p);
    if (!col->Visible()) continue;
    x += col->Width();
    d->SetEnableThemes(FEnableVisualStyles && themes);
    d->SetCanvas(c);
    c->Font()->Assign(Font());
    Guarded([&] { d->DrawHeader(col, col->GetMemberRect(ckHeader)); });
  }
  if (x < client.Right) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(TRect{x, 0, client.Right, FHeaderSize});
  }
}

void TNxCustomGridControl::PaintSlides() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  TRect body = GetBodyRect();
  Integer y = body.Top;
  Integer count = GetRowCount();
  FLastRow = FFirstRow;
  bool done = false;
  // FLastRow is raised in the loop header, so hidden rows skipped by continue are counted too.
  for (Integer row = FFirstRow; row < count && !done; ++row, ++FLastRow) {
    if (!GetRowVisible(row)) continue;
    y += FGridSpace[lpTop];
    TRect slide{0, y, client.Right, y + FSlideSize + FGridSpace[lpBottom]};
    if (FAppearanceOptions.Contains(ao3DGridLines)) {
      c->Pen()->SetColor(Color());
      c->MoveTo(0, y - 1);
      c->LineTo(client.Right, y - 1);
    }
    ClipToCell(slide);
    TColor slideColor;
    if (GetSelected(row))
      slideColor = FSlideOptions.Contains(soHideSelection) ? Color() : Focused() ? FSlideSelectionColor : clBtnFace;
    else
      slideColor = Color();
    TSlideState state;
    if (row == FSelectedRow) {
      state.Include(stSelected);
      if (FSlideOptions.Contains(soFrame)) state.Include(stFocused);
    }
    TColor gridColor = FGridLinesColor;
    Guarded([&] { DoSlideColoring(row, slideColor, gridColor, state); });
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(slideColor);
    c->FillRect(slide);
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TNxCustomColumn* col = FColumns->Item(i);
      if (!col->Visible()) continue;
      // A slide that doesn't fit keeps its background but gets no cells: y 180, spacing 1 and size
      // 60 reach 241 in a body ending at 220. The break leaves only the column loop, so this slide
      // is still finished before the row loop stops.
      if (SkipPartialRows() && y + FGridSpace[lpBottom] + FSlideSize > body.Bottom) {
        done = true;
        break;
      }
      TNxSlideBounds* b = col->SlideBounds();
      // Slide bounds are relative to the slide's top: with y 100, Top 5 and Height 18, the cell
      // runs from 105 to 123.
      TRect r{b->Left(), y + b->Top(), b->Left() + b->Width(), y + b->Top() + b->Height()};
      PaintCell(i, row, r);
      // PaintCell has reset the clip to the client area, so it is narrowed again before the
      // caption, which lies outside the cell, is drawn.
      ClipToCell(slide);
      Guarded([&] { PaintSlideCaption(i, row); });
    }
    if (state.Contains(stFocused)) {
      c->Brush()->SetColor(Focused() ? FSelectionColor : FInactiveSelectionColor);
      // Around the slide rectangle, which reaches down over the bottom spacing.
      c->FrameRect(TRect{slide.Left + 1, slide.Top + 1, slide.Right - 1, slide.Bottom - 2});
      // The second frame sits one pixel further in, which makes the border two pixels thick.
      c->FrameRect(TRect{slide.Left + 2, slide.Top + 2, slide.Right - 2, slide.Bottom - 3});
    }
    y += FGridSpace[lpBottom] + FSlideSize;
    if (FOptions.Contains(goGrid)) {
      c->Pen()->SetColor(gridColor);
      // y already points at the next slide, so the line falls on this one's last pixel row: 100 +
      // 1 + 60 gives 161 and a line at 160.
      c->MoveTo(0, y - 1);
      c->LineTo(client.Right, y - 1);
    }
    SetClipRect(c, client);
    if (y > client.Bottom) done = true;
  }
  if (y < client.Bottom) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(TRect{0, y, client.Right, client.Bottom});
  }
}

void TNxCustomGridControl::PaintSlideCaption(Integer ACol, Integer ARow) {
  TCanvas* c = Canvas();
  TNxCustomColumn* col = FColumns->Item(ACol);
  const String& caption = col->SlideCaption();
  if (caption.empty()) return;
  c->Font()->Assign(col->Font());
  // Clears styles such as bold from the column's font. This has to happen before measuring, or the
  // size wouldn't match the text drawn.
  c->Font()->SetStyle(TFontStyles{});
  c->Font()->SetColor(FSlideCaptionColor);
  Integer w = c->TextWidth(caption), h = c->TextHeight(caption);
  Integer top = GetCellTop(ACol, ARow);
  TNxSlideBounds* b = col->SlideBounds();
  // A gap of two pixels separates caption and cell. To the left, a cell at 80 and a text width of
  // 40 give 38 to 78; above, a cell top of 105 and a height of 13 give 90 to 103.
  TRect r = col->SlideCaptionLocation() == clLeft ? TRect{b->Left() - w - 2, top, b->Left() - 2, top + b->Height()}
                                                   : TRect{b->Left() + 2, top - h - 2, b->Left() + 2 + w, top - 2};
  TGraphicsProvider::DrawTextRect(c, r, taLeftJustify, caption);
}

// --- best fit ------------------------------------------------------------------------------------

void TNxCustomGridControl::BestFitColumn(Integer Index, TBestFitMode BestFitMode, bool OnlyVisible) {
  // The header and the cells are measured as the mode asks, and the widest result counts. A column
  // without a display adds nothing for its cells, and in cells mode the starting value of 8 is the
  // minimum.
  TNxCustomColumn* column = FColumns->Item(Index);
  TCanvas* c = Canvas();
  Integer needed = 8;
  if (BestFitMode != bfCells) {
    TStyleDisplay* d = FCurrentStyleDisplay;
    d->SetCanvas(c);
    c->Font()->Assign(Font());
    needed = d->GetHeaderContentWidth(column);
  }
  if (BestFitMode != bfHeader) {
    TColumnDisplay* display = column->Display();
    Integer count = GetRowCount();
    for (Integer r = 0; display && r < count; ++r) {
      // This asks whether the row is hidden, not whether it is scrolled into view, so long grids
      // are measured in full.
      if (OnlyVisible && !GetRowVisible(r)) continue;
      display->Canvas = c;
      display->ClientRect = TRect{0, 0, column->Width(), GetRowHeight(r)};
      c->Font()->Assign(column->Font());
      TCellState state = GetCellState(Index, r);
      String text = GetDrawText(Index, r);
      DoApplyCell(Index, r, text);
      display->AsString = text;
      ApplyCellFormat(Index, r, state, text);
      needed = std::max(needed, display->GetContentWidth());
    }
  }
  // Padding counts on both sides: a content width of 60 with padding 2 gives 60 + 4 + 5 = 69.
  column->SetWidth(needed + 2 * column->Padding() + 5);
}

void TNxCustomGridControl::BestFitColumns(TBestFitMode BestFitMode, bool OnlyVisible) {
  for (Integer i = 0; i < FColumns->Count(); ++i) BestFitColumn(i, BestFitMode, OnlyVisible);
}

// Measures at the column's present width, so fit the columns before the rows if both are wanted. A
// column without a display reports the default row size.
Integer TNxCustomGridControl::GetCellHeight(Integer ACol, Integer ARow) {
  TNxCustomColumn* column = FColumns->Item(ACol);
  TColumnDisplay* display = column->Display();
  if (!display) return FRowSize;
  TCanvas* c = Canvas();
  display->Level = GetRowLevel(ARow);
  display->Canvas = c;
  display->ClientRect = TRect{0, 0, column->Width() + FGridSpace[lpLeft] - FGridSpace[lpRight], FRowSize};
  c->Font()->Assign(column->Font());
  TCellState state = GetCellState(ACol, ARow);
  String text = GetDrawText(ACol, ARow);
  DoApplyCell(ACol, ARow, text);
  display->AsString = text;
  ApplyCellFormat(ACol, ARow, state, text);
  return display->GetTextSize().cy;
}

// Considers this one cell and ignores its neighbours, so the row can end up lower than another
// cell needs. It never falls below the default size.
void TNxCustomGridControl::BestFitRow(Integer ARow, Integer ACol) {
  Integer h = FRowSize;
  if (CellBounds(ACol, ARow)) h = std::max(h, GetCellHeight(ACol, ARow));
  SetRowHeight(ARow, h);
}

void TNxCustomGridControl::BestFitRow(Integer Index) {
  Integer h = FRowSize;
  // The tallest visible cell decides: a default of 18 with cells of 15, 34 and 20 gives 34.
  for (Integer c = 0; c < FColumns->Count(); ++c)
    if (FColumns->Item(c)->Visible() && CellBounds(c, Index)) h = std::max(h, GetCellHeight(c, Index));
  SetRowHeight(Index, h);
}

// --- border and theme ------------------------------------------------------------------------------

void TNxCustomGridControl::ThemeChanged() {
  // The old handle is closed and zeroed first, so without themes the display below receives 0 and
  // not a closed handle.
  if (FThemeHandle) {
    CloseThemeData(FThemeHandle);
    FThemeHandle = 0;
  }
  bool themes = GuardedThemesAvailable();
  if (themes) FThemeHandle = OpenThemeData(this, u"header");
  if (FStyleDisplays[0]) FStyleDisplays[0]->SetTheme(FThemeHandle);
  Invalidate();
}

void TNxCustomGridControl::WMNCPaint(TCanvas* Canvas) {
  if (FBorderStyle != bsSingle || !Canvas) return;
  // The sunken client edge: shadow and frame outside, highlight and face inside.
  TRect r{0, 0, Width(), Height()};
  Frame3D(Canvas, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(Canvas, r, clWindowFrame, clBtnFace, 1);
  // Comes last so that a scheme or themed border replaces the outermost line of the edge just
  // drawn.
  DrawBorder(Canvas);
}

void TNxCustomGridControl::DrawBorder(TCanvas* Canvas) {
  if (!Canvas) return;
  TRect r{0, 0, Width(), Height()};
  // These two styles draw their own frame and return, so the themed border is never laid over it.
  if ((FHeaderStyle == hsOffice2007 || FHeaderStyle == hsOffice2010) && FBorderStyle == bsSingle) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(SchemeColor(2));
    Canvas->FrameRect(r);
    return;
  }
  bool themes = GuardedThemesAvailable();
  if (themes && FEnableVisualStyles && FBorderStyle == bsSingle) {
    // The exclusion leaves just a ring one pixel wide: for 200 by 100 it takes out 1, 1 to 199,
    // 99, so the themed background shows as a border. Restoring the saved state lifts the
    // exclusion for later drawing.
    Integer saved = Canvas->SaveDC();
    Canvas->ExcludeClipRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    DrawThemedBackground(this, Canvas, r, 0, LVP_LISTITEM, u"listview");
    Canvas->RestoreDC(saved);
  }
}
