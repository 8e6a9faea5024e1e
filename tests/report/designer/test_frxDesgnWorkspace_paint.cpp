// The design surface's painting: the grids, the selection handles, corner marks, the event
// marker, band captions (data band icon and alias, the rotated caption of a vertical band,
// very long names), the columns of a data band (only those that show are drawn), the inverted
// feedback that a second draw removes, and the back buffer that holds only the visible part
// of a surface thousands of pixels large.
#include "test_frxDesgnWorkspace.h"

#include <algorithm>

#include "platform/ui/ExtCtrls.h"

namespace {

class WorkspacePaint : public WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    W->SetShowGrid(false);
    ApplyPage();
  }

  TfrxMemoView* Memo(const char16_t* Name, Extended L, Extended T, Extended Wd, Extended H) {
    auto* m = new TfrxMemoView(Page);
    m->SetName(Name);
    m->SetBounds(L, T, Wd, H);
    Designer->Refill();
    return m;
  }

  // Pixels darker than mid-grey in [X0, X1) x [Y0, Y1).
  static Integer DarkIn(TBitmap& B, Integer X0, Integer Y0, Integer X1, Integer Y1) {
    Integer n = 0;
    for (Integer y = std::max<Integer>(0, Y0); y < std::min(B.Height(), Y1); ++y)
      for (Integer x = std::max<Integer>(0, X0); x < std::min(B.Width(), X1); ++x) {
        const TColor c = PixelAt(B, x, y);
        if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) ++n;
      }
    return n;
  }
  // Pixels that differ between two paintings in [X0, X1) x [Y0, Y1).
  static Integer Differ(TBitmap& A, TBitmap& B, Integer X0, Integer Y0, Integer X1, Integer Y1) {
    Integer n = 0;
    for (Integer y = std::max<Integer>(0, Y0); y < std::min(A.Height(), Y1); ++y)
      for (Integer x = std::max<Integer>(0, X0); x < std::min(A.Width(), X1); ++x)
        if (PixelAt(A, x, y) != PixelAt(B, x, y)) ++n;
    return n;
  }
  // The length of the run of black pixels on row Y that contains X.
  static Integer BlackRun(TBitmap& B, Integer X, Integer Y) {
    if (PixelAt(B, X, Y) != clBlack) return 0;
    Integer l = X, r = X;
    while (l > 0 && PixelAt(B, l - 1, Y) == clBlack) --l;
    while (r + 1 < B.Width() && PixelAt(B, r + 1, Y) == clBlack) ++r;
    return r - l + 1;
  }
};

TEST_F(WorkspacePaint, Grids) {
  const struct {
    const char* What;
    TfrxGridType Grid;
    bool LCD;
    Extended Scale;
    Integer X, Y;
    TColor Expected;
  } cases[] = {
      // gt1cm at 1: a line every 5 mm (18.9 px), every 10 mm darker, nothing between.
      {"cm major", gt1cm, false, 1, 38, 100, TColor(0xE8E8E8)},
      {"cm minor", gt1cm, false, 1, 19, 100, TColor(0xF8F8F8)},
      {"cm nothing at 1 mm", gt1cm, false, 1, 4, 100, clWhite},
      {"cm horizontal major", gt1cm, false, 1, 100, 38, TColor(0xE8E8E8)},
      {"cm LCD major", gt1cm, true, 1, 38, 100, TColor(0xE2E2E2)},
      {"cm LCD minor", gt1cm, true, 1, 19, 100, TColor(0xF2F2F2)},
      // gt1in: every tenth of an inch, every inch darker.
      {"inch minor", gt1in, false, 1, 10, 100, TColor(0xF8F8F8)},
      {"inch major", gt1in, false, 1, 96, 100, TColor(0xE8E8E8)},
      // Dots: grey at the rounded grid points; none at 2 pixels a step or less.
      {"pt dot", gt1pt, false, 1, 4, 4, TColor(0x808080)},
      {"pt dot second", gt1pt, false, 1, 8, 8, TColor(0x808080)},
      {"pt between dots", gt1pt, false, 1, 2, 4, clWhite},
      {"pt at 0.5: none", gt1pt, false, 0.5L, 0, 0, clWhite},
      {"pt at 0.5: none further", gt1pt, false, 0.5L, 2, 2, clWhite},
      {"dialog dots are black", gtDialog, false, 1, 4, 4, clBlack},
      {"char dots are grey", gtChar, false, 1, 4, 4, TColor(0x808080)},
      {"no grid", gtNone, false, 1, 38, 100, clWhite},
  };
  W->SetShowGrid(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    W->SetGridType(c.Grid);
    W->SetGridLCD(c.LCD);
    W->SetScale(c.Scale);
    TBitmap b;
    PaintAll(b);
    EXPECT_EQ(PixelAt(b, c.X, c.Y), c.Expected);
  }
  W->SetShowGrid(false);
  W->SetGridType(gt1cm);
  W->SetScale(1);
  TBitmap off;
  PaintAll(off);
  EXPECT_EQ(PixelAt(off, 38, 100), clWhite);
}

TEST_F(WorkspacePaint, HandleSizesAndNoneWhileTheButtonIsDown) {
  TfrxMemoView* m = Memo(u"Memo1", 100, 100, 60, 40);
  Designer->Select({m});
  const struct {
    Extended Scale;
    Integer Size;
  } cases[] = {{2, 7}, {1, 5}, {0.5L, 3}, {1.8L, 7}, {0.7L, 5}, {0.69L, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(double(c.Scale));
    W->SetScale(c.Scale);
    TBitmap b;
    PaintAll(b);
    const Integer x = frxRound(100 * c.Scale), y = frxRound(100 * c.Scale) - c.Size / 2;
    EXPECT_EQ(BlackRun(b, x, y), c.Size);
    // The top middle handle of a single selection.
    EXPECT_EQ(BlackRun(b, frxRound(130 * c.Scale), y), c.Size);
    W->SetMouseDownState(true);
    TBitmap down;
    PaintAll(down);
    EXPECT_EQ(PixelAt(down, x, y), clWhite);
    W->SetMouseDownState(false);
  }
}

TEST_F(WorkspacePaint, SeveralSelectedAndLines) {
  TfrxMemoView* a = Memo(u"A", 20, 20, 60, 40);
  TfrxMemoView* b = Memo(u"B", 120, 100, 60, 40);
  auto* line = new TfrxLineView(Page);
  line->SetName(u"Line1");
  line->SetBounds(50, 200, 100, 0);
  Designer->Refill();
  Designer->Select({a, b});
  TBitmap bmp;
  PaintAll(bmp);
  // No middle handles with several selected; the right-bottom object's corner in $808000
  // (inverted over white).
  EXPECT_EQ(PixelAt(bmp, 50, 18), clWhite);
  EXPECT_EQ(PixelAt(bmp, 179, 138), TColor(0x7F7FFF));
  EXPECT_EQ(PixelAt(bmp, 79, 58), clBlack);  // the other object's corner: white, inverted

  // A line: handles at its two ends only.
  Designer->Select({line});
  TBitmap l;
  PaintAll(l);
  EXPECT_EQ(BlackRun(l, 50, 198), 5);
  EXPECT_EQ(BlackRun(l, 150, 198), 5);
  EXPECT_EQ(PixelAt(l, 100, 198), clWhite);
}

TEST_F(WorkspacePaint, CornerMarksOnlyOnViewsWithoutAFullFrame) {
  TfrxMemoView* open = Memo(u"Open", 20, 20, 60, 40);
  open->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop, ftRight});
  open->Frame()->SetColor(clRed);
  TfrxMemoView* closed = Memo(u"Closed", 120, 20, 60, 40);
  closed->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop, ftRight, ftBottom});
  closed->Frame()->SetColor(clRed);
  TfrxMemoView* bare = Memo(u"Bare", 220, 20, 60, 40);
  auto* line = new TfrxLineView(Page);
  line->SetName(u"Line1");
  line->SetBounds(20, 150, 100, 0);
  Designer->Refill();
  TBitmap b;
  PaintAll(b);
  EXPECT_EQ(PixelAt(b, 21, 60), clBlack);          // bottom-left mark where the frame has no side
  EXPECT_NE(PixelAt(b, 121, 60), clBlack);         // a full frame: no marks
  EXPECT_EQ(PixelAt(b, 220, 21), clBlack);         // top-left mark of a frameless view
  EXPECT_EQ(PixelAt(b, 279, 60), clBlack);         // its bottom-right mark
  EXPECT_EQ(PixelAt(b, 250, 40), clWhite);         // nothing inside
  EXPECT_EQ(PixelAt(b, 20, 152), clWhite);         // a line gets none
  W->SetShowEdges(false);
  TBitmap noEdges;
  PaintAll(noEdges);
  EXPECT_EQ(PixelAt(noEdges, 220, 21), clWhite);
  (void)bare;
}

TEST_F(WorkspacePaint, EventMarker) {
  TfrxMemoView* m = Memo(u"Memo1", 200, 150, 60, 30);
  TBitmap before;
  PaintAll(before);
  EXPECT_EQ(PixelAt(before, 205, 154), clWhite);
  m->SetOnBeforePrint(u"Memo1OnBeforePrint");
  TBitmap b;
  PaintAll(b);
  for (Integer x = 202; x <= 208; ++x) EXPECT_EQ(PixelAt(b, x, 151), clRed) << x;
  EXPECT_EQ(PixelAt(b, 209, 151), clWhite);
  EXPECT_EQ(PixelAt(b, 205, 154), clRed);
  EXPECT_EQ(PixelAt(b, 204, 154), clWhite);
  EXPECT_EQ(PixelAt(b, 206, 154), clWhite);

  // A horizontal band's marker sits in its caption strip.
  W->SetShowBandCaptions(true);
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  band->SetHeight(40);
  band->SetOnAfterCalcHeight(u"MasterData1OnAfterCalcHeight");
  ApplyPage();
  TBitmap withBand;
  PaintAll(withBand);
  const Integer y = frxRound(band->Top() + 2 - W->BandHeader() + 1);
  EXPECT_EQ(PixelAt(withBand, 4, y), clRed);
}

TEST_F(WorkspacePaint, DataBandCaptionIconAndAlias) {
  W->SetShowBandCaptions(true);
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  band->SetHeight(40);
  ApplyPage();
  ASSERT_NEAR(double(band->Top()), double(W->BandHeader()), 1e-9);
  TBitmap b;
  PaintAll(b);
  // The strip in the data band's colour, the icon at the right end (no alias: w = 0).
  EXPECT_EQ(PixelAt(b, 250, 10), TColor(0x30A7E0));
  const Integer right = frxRound(band->Width());
  EXPECT_GT(DarkIn(b, right - 24, 2, right - 8, 18), 10);
  // The band's caption text at the left.
  EXPECT_GT(DarkIn(b, 6, 2, 120, 18), 20);

  // Half size: no icon; a row count shows as the alias.
  W->SetScale(0.5L);
  TBitmap small;
  PaintAll(small);
  const Integer halfRight = frxRound(band->Width() * 0.5L);
  EXPECT_EQ(DarkIn(small, halfRight - 30, 0, halfRight, 10), 0);
  band->SetRowCount(7);
  TBitmap counted;
  PaintAll(counted);
  EXPECT_GT(Differ(small, counted, halfRight - 20, 0, halfRight, 10), 0);

  // With a dataset: its user name.
  W->SetScale(1);
  band->SetRowCount(0);
  auto* ds = new TfrxUserDataSet(nullptr);
  ds->SetUserName(u"Report");
  Report.DataSets()->Add(ds);
  band->SetDataSet(ds);
  TBitmap aliased;
  PaintAll(aliased);
  // The alias ends 3 pixels before the strip's end, where the icon never reaches.
  EXPECT_GT(Differ(b, aliased, right - 8, 3, right - 3, 16), 0);
  band->SetDataSet(nullptr);
  Report.DataSets()->Clear();
  delete ds;
}

TEST_F(WorkspacePaint, GroupConditionAndVeryLongNames) {
  W->SetShowBandCaptions(true);
  auto* group = new TfrxGroupHeader(Page);
  group->SetName(String(10000, u'G'));
  group->SetHeight(40);
  ApplyPage();
  TBitmap plain;
  PaintAll(plain);
  const Integer right = frxRound(group->Width());
  const Integer stripTop = frxRound(group->Top() - W->BandHeader()) + 1;
  const Integer stripBottom = frxRound(group->Top());
  // The name runs to the end of the strip and stops there: the band's body stays clear.
  EXPECT_GT(DarkIn(plain, right - 60, stripTop, right - 1, stripBottom), 0);
  EXPECT_EQ(DarkIn(plain, 1, stripBottom + 1, right - 1, frxRound(group->Top() + group->Height()) - 1), 0);

  // The condition is written right-aligned.
  group->SetName(u"GroupHeader1");
  TBitmap before;
  PaintAll(before);
  const Integer emptyEnd = DarkIn(before, right - 40, stripTop, right - 2, stripBottom);
  group->SetCondition(u"[Customer.City]");
  TBitmap b;
  PaintAll(b);
  EXPECT_GT(DarkIn(b, right - 40, stripTop, right - 2, stripBottom), emptyEnd);
}

// The condition and the dataset at the right end of a strip are written in the caption's
// font, whatever the text object drawn before it used.
TEST_F(WorkspacePaint, TheConditionAndTheDatasetKeepTheCaptionsFont) {
  W->SetShowBandCaptions(true);
  auto* title = new TfrxReportTitle(Page);
  title->SetName(u"ReportTitle1");
  title->SetHeight(40);
  auto* memo = new TfrxMemoView(title);
  memo->SetName(u"Memo1");
  memo->SetBounds(0, 0, 200, 30);
  memo->SetText(u"Title");
  auto* group = new TfrxGroupHeader(Page);
  group->SetName(u"GroupHeader1");
  group->SetHeight(40);
  group->SetCondition(u"Report.\"city\"");
  auto* data = new TfrxMasterData(Page);
  data->SetName(u"MasterData1");
  data->SetHeight(40);
  auto* ds = new TfrxUserDataSet(nullptr);
  ds->SetUserName(u"Report");
  Report.DataSets()->Add(ds);
  data->SetDataSet(ds);
  ApplyPage();
  // The title's text drawn before the group's caption, as the designer window lists a band's
  // objects right after the band.
  TList* objects = Designer->Objects();
  objects->Remove(memo);
  objects->Insert(objects->IndexOf(group), memo);
  auto paintWith = [&](const char16_t* Font, Integer Size, TFontStyles Style, TBitmap& B) {
    memo->Font()->SetName(Font);
    memo->Font()->SetSize(Size);
    memo->Font()->SetStyle(Style);
    PaintAll(B);
  };
  TBitmap plain, big;
  paintWith(u"Arial", 10, {}, plain);
  paintWith(u"Courier New", 26, {fsBold, fsItalic, fsUnderline}, big);
  const Integer right = frxRound(group->Width());
  for (TfrxBand* band : std::initializer_list<TfrxBand*>{group, data}) {
    SCOPED_TRACE(StringToUtf8(band->Name()));
    const Integer stripTop = frxRound(band->Top() - W->BandHeader()) + 1, stripBottom = frxRound(band->Top());
    // The right half of the strip: the condition or the dataset's name (and its icon).
    EXPECT_GT(DarkIn(plain, right / 2, stripTop, right, stripBottom), 0);
    EXPECT_EQ(Differ(plain, big, right / 2, stripTop, right, stripBottom), 0);
  }
  data->SetDataSet(nullptr);
  Report.DataSets()->Clear();
  delete ds;
}

TEST_F(WorkspacePaint, VerticalBandCaptionIsRotated) {
  W->SetShowBandCaptions(true);
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"VerticalBand1");
  band->SetVertical(true);
  band->SetBounds(100, 30, 60, 200);
  ApplyPage();
  TBitmap b;
  PaintAll(b);
  EXPECT_EQ(band->Top(), 0);  // a vertical band is drawn from the top
  const Integer x0 = frxRound(100 - W->BandHeader());
  Integer minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (Integer y = 0; y < b.Height(); ++y)
    for (Integer x = x0 + 1; x < 100; ++x) {
      const TColor c = PixelAt(b, x, y);
      if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  ASSERT_GE(maxX, 0);
  EXPECT_GT(maxY - minY, 4 * (maxX - minX));  // text running down the strip, not across
  EXPECT_EQ(PixelAt(b, x0 + 1, 250), TColor(0xEEBB00));  // the data band's strip colour
}

TEST_F(WorkspacePaint, DataBandColumnsOnlyWhereTheyShow) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  band->SetHeight(60);
  band->SetColumns(3);
  band->SetColumnWidth(50);
  band->SetColumnGap(10);
  ApplyPage();
  TBitmap b;
  PaintAll(b);
  Integer onColumn = 0, beyond = 0;
  for (Integer y = 1; y < 59; ++y) {
    if (PixelAt(b, 60, y) == clBlack) ++onColumn;
    if (PixelAt(b, 185, y) == clBlack) ++beyond;
  }
  EXPECT_GT(onColumn, 5);
  EXPECT_EQ(beyond, 0);

  // A million columns: only those in the painted part are drawn.
  auto records = [&](Integer Columns) {
    band->SetColumns(Columns);
    TMetafile mf;
    {
      TMetafileCanvas mc(&mf);
      W->PaintOn(&mc, Rect(0, 0, 200, 100));
    }
    return Integer(mf.RecordCount());
  };
  const Integer ten = records(10);
  const Integer million = records(1000000);
  EXPECT_LT(million, ten + 50);
}

TEST_F(WorkspacePaint, InvertedFeedbackDrawnTwiceLeavesThePixels) {
  TfrxMemoView* m = Memo(u"Memo1", 40, 40, 80, 30);
  Designer->Select({m});
  TBitmap a;
  PaintAll(a);
  auto differing = [&](TBitmap& x, TBitmap& y) {
    Integer n = 0;
    for (Integer j = 0; j < x.Height(); ++j)
      for (Integer i = 0; i < x.Width(); ++i)
        if (PixelAt(x, i, j) != PixelAt(y, i, j)) ++n;
    return n;
  };
  TfrxRect r;
  r.Left = 10;
  r.Top = 10;
  r.Right = 150;
  r.Bottom = 90;
  W->SetSelectionRectState(r);
  W->DrawSelectionRect();
  EXPECT_EQ(W->OverlayCount(), 1);
  TBitmap shown;
  PaintAll(shown);
  EXPECT_GT(differing(a, shown), 50);
  W->DrawSelectionRect();
  EXPECT_EQ(W->OverlayCount(), 0);
  TBitmap gone;
  PaintAll(gone);
  EXPECT_EQ(differing(a, gone), 0);

  TfrxInsertion ins;
  ins.ComponentClass = TfrxLineView::StaticClass();
  ins.Left = 20;
  ins.Top = 120;
  ins.Width = 100;
  ins.Height = 10;
  W->SetInsertionState(ins);
  W->DrawLineInsertion(true);
  TBitmap cross;
  PaintAll(cross);
  EXPECT_GT(differing(a, cross), 100);
  W->DrawLineInsertion(true);
  TBitmap crossGone;
  PaintAll(crossGone);
  EXPECT_EQ(differing(a, crossGone), 0);
}

TEST_F(WorkspacePaint, DisabledUpdateShowsOnlyBackgroundAndGrid) {
  TfrxMemoView* m = Memo(u"Memo1", 40, 40, 80, 30);
  m->SetColor(clRed);
  TBitmap b;
  PaintAll(b);
  EXPECT_EQ(PixelAt(b, 60, 50), clRed);
  W->DisableUpdate();
  TBitmap d;
  PaintAll(d);
  EXPECT_EQ(PixelAt(d, 60, 50), clWhite);
  W->EnableUpdate();
}

// An A4 page at 20 times: the surface is about 15,000 x 21,000 pixels, its back buffer only
// what its parent shows.
TEST(WorkspaceBuffer, VisiblePartOnlyAtScale20) {
  StartReportLibrary();
  TfrxReport report(nullptr);
  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 500);
  auto* view = new TPanel(&form);
  view->SetParent(&form);
  view->SetBounds(0, 0, 600, 400);
  view->SetBevelOuter(bvNone);
  auto* page = new TfrxReportPage(&report);
  TTestDesigner designer(&report, page);
  auto* w = new TfrxDesignerWorkspace(&form);
  w->SetParent(view);
  w->SetPage(page);
  w->SetObjects(designer.Objects());
  w->SetSelectedObjects(designer.SelectedObjects());
  designer.Select({page});
  w->SetScale(20);
  w->SetOrigin(Point(-5000, -5000));
  w->SetPageDimensions(794, 1123, Rect(38, 38, 38, 38));
  EXPECT_GT(w->Width(), 14000);
  EXPECT_GT(w->Height(), 20000);
  form.Show();
  TBitmap shot;
  GrabControl(view, &shot);
  const TRect buf = w->BackBufferRect();
  EXPECT_LE(buf.Right - buf.Left, 600);
  EXPECT_LE(buf.Bottom - buf.Top, 400);
  EXPECT_EQ(buf.Left, -w->Left());
  EXPECT_EQ(buf.Top, -w->Top());
  // The surface's left edge is at 760 - 5000 = -4240; the 10 cm line (i = 60 steps of
  // 75.5906 px) lies at client x 4535, 295 in the viewport.
  ASSERT_EQ(w->Left(), -4240);
  EXPECT_EQ(PixelAt(shot, 295, 350), TColor(0xE8E8E8));
  EXPECT_EQ(PixelAt(shot, 297, 350), clWhite);

  // Scrolling: the buffer follows what shows and the newly shown part is painted.
  w->SetOrigin(Point(-5100, -5000));
  w->SetScale(20);
  TBitmap moved;
  GrabControl(view, &moved);
  EXPECT_EQ(w->BackBufferRect().Left, -w->Left());
  EXPECT_EQ(PixelAt(moved, 195, 350), TColor(0xE8E8E8));
  EXPECT_EQ(PixelAt(moved, 295, 350), clWhite);
  DeleteReleasedWidgets();
}

}  // namespace
