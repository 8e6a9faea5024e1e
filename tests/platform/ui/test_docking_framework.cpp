// The docking framework: dock sites and their manager, floating tool windows, control bars,
// drags with the mouse and the saved layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Docking.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

// A main form with a left and a right dock site, and two tool windows.
struct DockFixture : ::testing::Test {
  TForm* Main = nullptr;
  TPanel* Left = nullptr;
  TPanel* Right = nullptr;
  TForm* Inspector = nullptr;
  TForm* Tree = nullptr;

  TPanel* NewSite(TAlign A, const char16_t* Name) {
    auto* p = new TPanel(Main);
    p->SetName(Name);
    p->SetParent(Main);
    p->SetAlign(A);
    p->SetBevelOuter(bvNone);
    p->SetDockSite(true);
    p->SetAutoSize(true);
    return p;
  }
  TForm* NewTool(const char16_t* Name, const char16_t* Caption, Integer W, Integer H) {
    auto* f = new TForm(Main);
    f->SetName(Name);
    f->SetCaption(Caption);
    f->SetDragKind(dkDock);
    f->SetBorderStyle(bsSizeToolWin);
    f->SetBounds(700, 100, W, H);
    return f;
  }
  void SetUp() override {
    Main = new TForm(nullptr);
    Main->SetName(u"DockMain");
    Main->SetBounds(50, 50, 640, 480);
    Left = NewSite(alLeft, u"LeftSite");
    Right = NewSite(alRight, u"RightSite");
    Inspector = NewTool(u"DockInspector", u"Inspector", 160, 300);
    Tree = NewTool(u"DockTree", u"Tree", 140, 200);
    Main->Show();
    ProcessPendingEvents();
  }
  void TearDown() override {
    EndDockDrag(false);
    delete Main;
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
};

}  // namespace

TEST_F(DockFixture, AnAutoSizeSiteIsEmptyUntilAClientDocksAndTakesItsWidth) {
  EXPECT_EQ(Left->Width(), 0);
  EXPECT_NE(Left->DockManager(), nullptr);
  EXPECT_TRUE(Inspector->Floating());

  Inspector->Show();
  ASSERT_TRUE(Inspector->ManualDock(Left));
  EXPECT_EQ(Inspector->HostDockSite(), Left);
  EXPECT_EQ(Inspector->Parent(), Left);
  EXPECT_FALSE(Inspector->Floating());
  EXPECT_EQ(Left->DockClientCount(), 1);
  EXPECT_EQ(Left->DockClients(0), Inspector);
  EXPECT_EQ(Left->Width(), 160);
  // The client fills the site below its grabber.
  EXPECT_EQ(Inspector->BoundsRect(), Rect(0, TDockManager::GrabberSize, 160, Left->ClientHeight()));

  // The program widening the client takes the site along.
  Inspector->SetWidth(200);
  EXPECT_EQ(Left->Width(), 200);
  EXPECT_EQ(Inspector->Width(), 200);

  // Floating again: a window of its own at the given bounds; the site is empty again.
  ASSERT_TRUE(Inspector->ManualFloat(Bounds(300, 200, 180, 250)));
  EXPECT_TRUE(Inspector->Floating());
  EXPECT_EQ(Inspector->Parent(), nullptr);
  EXPECT_EQ(Inspector->HostDockSite(), nullptr);
  EXPECT_EQ(Inspector->BoundsRect(), Bounds(300, 200, 180, 250));
  EXPECT_EQ(Left->DockClientCount(), 0);
  EXPECT_EQ(Left->Width(), 0);
}

TEST_F(DockFixture, ClientsAreStackedWithSplittersAndHiddenOnesGiveTheirRoom) {
  Inspector->Show();
  Tree->Show();
  ASSERT_TRUE(Inspector->ManualDock(Left));
  ASSERT_TRUE(Tree->ManualDock(Left, Inspector, alBottom));
  ASSERT_EQ(Left->DockClientCount(), 2);
  TDockManager* m = Left->DockManager();
  ASSERT_EQ(m->Clients(), (std::vector<TControl*>{Inspector, Tree}));
  const Integer h = Left->ClientHeight();
  const Integer g = TDockManager::GrabberSize, s = TDockManager::SplitterSize;
  // Stacked top to bottom, each under its grabber, filling the site.
  EXPECT_EQ(Inspector->Top(), g);
  EXPECT_EQ(Tree->Top(), Inspector->Top() + Inspector->Height() + s + g);
  EXPECT_EQ(Tree->Top() + Tree->Height(), h);
  EXPECT_EQ(Tree->Width(), Left->Width());

  // Dragging the splitter between them moves the boundary.
  const Integer before = Inspector->Height();
  m->MoveSplitter(Inspector, 30);
  EXPECT_EQ(Inspector->Height(), before + 30);
  EXPECT_EQ(Tree->Top() + Tree->Height(), h);
  // Never below the minimum size.
  m->MoveSplitter(Inspector, 100000);
  EXPECT_EQ(Tree->Height(), TDockManager::MinZoneSize);

  // A hidden client gives its room to the other one; the grabber's cross hides it.
  TDockGrabber* grab = m->GrabberOf(Tree);
  ASSERT_NE(grab, nullptr);
  TRect cross = grab->CloseRect();
  SimulateClick(grab, cross.Left + 3, 3);
  EXPECT_FALSE(Tree->Visible());
  EXPECT_EQ(Tree->HostDockSite(), Left);
  EXPECT_EQ(Inspector->Top() + Inspector->Height(), h);
  EXPECT_FALSE(grab->Visible());
  // The last visible client hidden: the auto-size site has nothing to show.
  Inspector->Hide();
  EXPECT_EQ(Left->Width(), 0);
  Inspector->Show();
  EXPECT_GT(Left->Width(), 0);
}

TEST_F(DockFixture, ASiteThatRefusesToLetGoKeepsItsClient) {
  struct TKeepingSite : TPanel {
    explicit TKeepingSite(TComponent* O) : TPanel(O) {}
    bool DoUnDock(TWinControl*, TControl*) override { return false; }
  };
  auto* keep = new TKeepingSite(Main);
  keep->SetParent(Main);
  keep->SetAlign(alBottom);
  keep->SetDockSite(true);
  ASSERT_TRUE(Inspector->ManualDock(keep));
  EXPECT_FALSE(Inspector->ManualDock(Left));
  EXPECT_FALSE(Inspector->ManualFloat(Bounds(0, 0, 100, 100)));
  EXPECT_EQ(Inspector->HostDockSite(), keep);
  EXPECT_EQ(Left->DockClientCount(), 0);
}

TEST_F(DockFixture, ADestroyedClientLeavesItsSite) {
  Inspector->Show();
  Tree->Show();
  ASSERT_TRUE(Inspector->ManualDock(Left));
  ASSERT_TRUE(Tree->ManualDock(Left));
  delete Inspector;
  Inspector = nullptr;
  EXPECT_EQ(Left->DockClientCount(), 1);
  EXPECT_EQ(Left->DockManager()->Clients(), (std::vector<TControl*>{Tree}));
  EXPECT_EQ(Tree->Top(), TDockManager::GrabberSize);
}

TEST_F(DockFixture, AFloatingControlLivesInAToolWindowThatClosingHides) {
  auto* bar = new TPanel(Main);
  bar->SetName(u"FloatBar");
  bar->SetCaption(u"Standard");
  bar->SetParent(Main);
  bar->SetBounds(10, 10, 120, 26);
  ASSERT_TRUE(bar->ManualFloat(Bounds(400, 300, 150, 30)));
  auto* host = ObjectAs<TToolDockForm>(bar->HostDockSite());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(bar->Parent(), host);
  EXPECT_EQ(host->Left(), 400);
  EXPECT_EQ(host->Top(), 300);
  // The window's own caption strip above the control.
  constexpr Integer g = TDockManager::GrabberSize;
  EXPECT_EQ(host->ClientWidth(), 150);
  EXPECT_EQ(host->ClientHeight(), 30 + g);
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, g, 150, 30));
  ASSERT_NE(host->Grabber(), nullptr);
  EXPECT_EQ(host->Grabber()->BoundsRect(), Bounds(0, 0, 150, g));
  EXPECT_EQ(host->Caption(), S("Standard"));
  EXPECT_TRUE(host->Visible());
  // The program resizing the control resizes the window.
  bar->SetWidth(170);
  EXPECT_EQ(host->ClientWidth(), 170);
  bar->SetWidth(150);

  // Closing the window (or the strip's cross) hides the control; showing the control shows
  // the window again.
  SimulateWindowClose(host);
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(host->Visible());
  EXPECT_EQ(bar->HostDockSite(), host);
  bar->Show();
  EXPECT_TRUE(host->Visible());
  ProcessPendingEvents();
  SimulateClick(host->Grabber(), 150 - 5, 5);
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(host->Visible());
  bar->Show();

  // Floated again: the same window moves.
  ASSERT_TRUE(bar->ManualFloat(Bounds(420, 310, 150, 30)));
  EXPECT_EQ(bar->HostDockSite(), host);
  EXPECT_EQ(host->Left(), 420);

  // Docked somewhere: the floating window goes away.
  THandle32 h = host->Handle();
  ASSERT_TRUE(bar->ManualDock(Right));
  EXPECT_EQ(bar->HostDockSite(), Right);
  ProcessPendingEvents();
  EXPECT_EQ(TObject::FromHandle(h), nullptr);
}

TEST_F(DockFixture, DockOverAndDockDropAreTheSitesToOverride) {
  struct TPickySite : TPanel {
    explicit TPickySite(TComponent* O) : TPanel(O) {}
    Integer Overs = 0, Drops = 0;
    void DockOver(TDragDockObject* S, Integer X, Integer Y, TDragState St, bool& Accept) override {
      ++Overs;
      TPanel::DockOver(S, X, Y, St, Accept);
      Accept = S->Control()->Name() != u"DockTree";
    }
    void DockDrop(TDragDockObject* S, Integer X, Integer Y) override {
      ++Drops;
      if (S->Control()->Name() != u"DockTree") TPanel::DockDrop(S, X, Y);
    }
  };
  auto* site = new TPickySite(Main);
  site->SetParent(Main);
  site->SetAlign(alClient);
  site->SetDockSite(true);
  ProcessPendingEvents();
  // ManualDock goes through DockDrop, which may ignore the control.
  EXPECT_FALSE(Tree->ManualDock(site));
  EXPECT_TRUE(Tree->Floating());
  EXPECT_TRUE(Inspector->ManualDock(site));
  EXPECT_EQ(site->Drops, 2);

  // A drag over the site asks DockOver; refused, the drop floats the control.
  Tree->SetBounds(700, 100, 140, 200);
  Tree->Show();
  ProcessPendingEvents();
  TPoint inSite = site->ClientToScreen(Point(site->Width() / 2, site->Height() - 20));
  BeginDockDrag(Tree, Point(Tree->Left() + 10, Tree->Top() + 5));
  DockDragMove(inSite);
  EXPECT_GT(site->Overs, 0);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, nullptr);
  TRect frame;
  ASSERT_TRUE(DockDropFrameShown(&frame));
  EXPECT_EQ(frame, Bounds(inSite.X - 10, inSite.Y - 5, 140, 200));
  EndDockDrag(true);
  EXPECT_FALSE(DockDropFrameShown());
  EXPECT_TRUE(Tree->Floating());
  EXPECT_EQ(Tree->Left(), inSite.X - 10);
  EXPECT_EQ(site->Drops, 2);
}

// OnStartDock/OnEndDock on the dragged control and OnDockOver on a site: the site's event
// refuses one control (Accept comes in as the site's own answer), the end says where it went,
// after OnEndDrag; a cancelled drag ends with no target.
TEST_F(DockFixture, DockEventsReportTheDragAndLetASiteRefuse) {
  std::vector<String> log;
  auto watch = [&](TForm* F) {
    F->OnStartDock = [&log](TObject* S, TDragDockObject* D) {
      log.push_back(u"start " + static_cast<TControl*>(S)->Name() + (D && D->Control() == S ? u"" : u" bad"));
    };
    F->OnEndDrag = [&log](TObject* S, TObject*, Integer, Integer) {
      log.push_back(u"enddrag " + static_cast<TControl*>(S)->Name());
    };
    F->OnEndDock = [&log](TObject* S, TObject* T, Integer, Integer) {
      log.push_back(u"end " + static_cast<TControl*>(S)->Name() + u" " +
                    (T ? static_cast<TComponent*>(T)->Name() : String(u"-")));
    };
  };
  watch(Inspector);
  watch(Tree);
  Integer overs = 0;
  bool allIn = true;
  Left->OnDockOver = [&](TObject* S, TDragDockObject* D, Integer, Integer, TDragState St, bool& Accept) {
    ++overs;
    allIn = allIn && Accept && S == Left && St == dsDragMove;
    Accept = D->Control() != Tree;
  };
  Inspector->Show();
  Tree->Show();
  ProcessPendingEvents();
  const TPoint nearLeft = Left->ClientToScreen(Point(3, 100));

  BeginDockDrag(Tree, Point(Tree->Left() + 10, Tree->Top() + 5));
  DockDragMove(nearLeft);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, nullptr);
  EndDockDrag(true);
  EXPECT_TRUE(Tree->Floating());
  EXPECT_EQ(Left->DockClientCount(), 0);

  // Below where the refused window now floats.
  BeginDockDrag(Inspector, Point(Inspector->Left() + 10, Inspector->Top() + 5));
  DockDragMove(Left->ClientToScreen(Point(3, 400)));
  EXPECT_EQ(CurrentDockDrag()->DragTarget, Left);
  EndDockDrag(true);
  EXPECT_EQ(Inspector->HostDockSite(), Left);

  BeginDockDrag(Tree, Point(Tree->Left() + 10, Tree->Top() + 5));
  EndDockDrag(false);

  EXPECT_EQ(overs, 2);
  EXPECT_TRUE(allIn);
  EXPECT_EQ(log, (std::vector<String>{u"start DockTree", u"enddrag DockTree", u"end DockTree -",
                                      u"start DockInspector", u"enddrag DockInspector", u"end DockInspector LeftSite",
                                      u"start DockTree", u"enddrag DockTree", u"end DockTree -"}));
}

TEST_F(DockFixture, DraggingADockedClientsGrabberDocksItElsewhereOrFloatsIt) {
  Inspector->Show();
  Tree->Show();
  ASSERT_TRUE(Inspector->ManualDock(Left));
  ASSERT_TRUE(Tree->ManualDock(Left));
  ProcessPendingEvents();
  TDockGrabber* grab = Left->DockManager()->GrabberOf(Tree);
  ASSERT_NE(grab, nullptr);

  // Over the empty right site (0 wide, found near its edge) the frame shows where it goes.
  TPoint target = Right->ClientToScreen(Point(-3, 100));
  TPoint from = grab->ClientToScreen(Point(20, 5));
  SimulateMouseDown(grab, mbLeft, {}, 20, 5);
  TPoint g0 = grab->ScreenToClient(target);
  SimulateMouseMove(grab, {ssLeft}, g0.X, g0.Y);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, Right);
  TRect frame;
  ASSERT_TRUE(DockDropFrameShown(&frame));
  EXPECT_EQ(frame.Width(), Tree->Width());
  TPoint rightEdge = Right->ClientToScreen(Point(0, 0));
  EXPECT_EQ(frame.Right, rightEdge.X);
  SimulateMouseUp(grab, mbLeft, {}, g0.X, g0.Y);
  EXPECT_EQ(CurrentDockDrag(), nullptr);
  EXPECT_EQ(Tree->HostDockSite(), Right);
  EXPECT_EQ(Left->DockClientCount(), 1);
  EXPECT_GT(Right->Width(), 0);
  (void)from;

  // Dragged out over no site: it floats where it was dropped.
  ProcessPendingEvents();
  TDockGrabber* g2 = Right->DockManager()->GrabberOf(Tree);
  ASSERT_NE(g2, nullptr);
  SimulateMouseDown(g2, mbLeft, {}, 10, 5);
  TPoint away = g2->ScreenToClient(Point(Main->Left() + 300, Main->Top() + 200));
  SimulateMouseMove(g2, {ssLeft}, away.X, away.Y);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, nullptr);
  SimulateMouseUp(g2, mbLeft, {}, away.X, away.Y);
  EXPECT_TRUE(Tree->Floating());
  EXPECT_EQ(Right->DockClientCount(), 0);
  EXPECT_EQ(Right->Width(), 0);
}

TEST_F(DockFixture, AnAutomaticDockKindControlStartsADockingDragAndEscCancelsIt) {
  auto* panel = new TPanel(Main);
  panel->SetParent(Main);
  panel->SetAlign(alClient);
  panel->SetDragKind(dkDock);
  panel->SetDragMode(dmAutomatic);
  ProcessPendingEvents();
  SimulateMouseDown(panel, mbLeft, {}, 30, 30);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  EXPECT_EQ(CurrentDockDrag()->Control(), panel);
  EXPECT_EQ(CurrentDockDrag()->GrabOffset, Point(30, 30));
  SimulateMouseMove(panel, {ssLeft}, 60, 50);
  EXPECT_TRUE(DockDropFrameShown());
  SimulateKey(Main, VK_ESCAPE);
  EXPECT_EQ(CurrentDockDrag(), nullptr);
  EXPECT_FALSE(DockDropFrameShown());
  EXPECT_EQ(panel->Parent(), Main);
  EXPECT_FALSE(panel->Floating());
}

TEST_F(DockFixture, ASavedLayoutRestoredIntoAFreshFormGivesTheSameArrangement) {
  Inspector->Show();
  Tree->Show();
  ASSERT_TRUE(Tree->ManualDock(Left));
  ASSERT_TRUE(Inspector->ManualDock(Left, Tree, alTop));
  Left->DockManager()->MoveSplitter(Inspector, -40);
  const std::vector<TControl*> order = Left->DockManager()->Clients();
  ASSERT_EQ(order, (std::vector<TControl*>{Inspector, Tree}));
  const Integer inspectorHeight = Inspector->Height();
  const Integer width = Left->Width();
  TMemoryStream saved;
  Left->DockManager()->SaveToStream(&saved);
  delete Main;

  // The same windows by name, floating, and an empty site.
  SetUp();
  Left->SetAutoSize(false);
  Left->SetWidth(width);
  Left->SetAutoSize(true);
  Inspector->Show();
  Tree->Show();
  saved.SetPosition(0);
  ASSERT_TRUE(Left->DockManager()->LoadFromStream(&saved));
  EXPECT_EQ(Left->DockManager()->Clients(), (std::vector<TControl*>{Inspector, Tree}));
  EXPECT_EQ(Inspector->HostDockSite(), Left);
  EXPECT_EQ(Tree->HostDockSite(), Left);
  EXPECT_EQ(Inspector->Height(), inspectorHeight);

  // A damaged stream changes nothing.
  TMemoryStream bad;
  bad.WriteBytes(std::string("FWDK\x09\x00", 6));
  bad.SetPosition(0);
  EXPECT_FALSE(Left->DockManager()->LoadFromStream(&bad));
  EXPECT_EQ(Left->DockManager()->Clients(), (std::vector<TControl*>{Inspector, Tree}));
  EXPECT_EQ(Inspector->Height(), inspectorHeight);
}

TEST_F(DockFixture, ALayoutNamingUnknownOrForeignControlsDocksOnlyWhatItFinds) {
  TDockLayout l;
  l.Place(S("NoSuchWindow"), 0, 50);
  l.Place(S("DockMain"), 1, 50);   // the site's own form: never docked into itself
  l.Place(S("DockTree"), 2, 80);
  TMemoryStream m;
  l.SaveToStream(&m);
  m.SetPosition(0);
  ASSERT_TRUE(Left->DockManager()->LoadFromStream(&m));
  EXPECT_EQ(Left->DockManager()->Clients(), (std::vector<TControl*>{Tree}));
  EXPECT_EQ(Main->Parent(), nullptr);
}

// --- control bars ----------------------------------------------------------------------------

namespace {

struct BarFixture : ::testing::Test {
  TForm* Main = nullptr;
  TControlBar* Bar = nullptr;
  TPanel* A = nullptr;
  TPanel* B = nullptr;
  TPanel* C = nullptr;

  TPanel* NewBand(const char16_t* Name, Integer L, Integer T, Integer W) {
    auto* p = new TPanel(Main);
    p->SetName(Name);
    p->SetCaption(Name);
    p->SetDragKind(dkDock);
    p->SetParent(Bar);
    p->SetBounds(L, T, W, 26);
    return p;
  }
  void SetUp() override {
    Main = new TForm(nullptr);
    Main->SetBounds(60, 60, 700, 400);
    Bar = new TControlBar(Main);
    Bar->SetName(u"DockTop");
    Bar->SetParent(Main);
    Bar->SetAlign(alTop);
    Bar->SetRowSize(27);
    Bar->SetAutoSize(true);
    A = NewBand(u"A", 0, 0, 200);
    B = NewBand(u"B", 0, 27, 150);
    C = NewBand(u"C", 100, 27, 100);
    Main->Show();
    ProcessPendingEvents();
  }
  void TearDown() override {
    EndDockDrag(false);
    delete Main;
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
};

}  // namespace

// The gradient drawing style of a control bar and of a tool bar: the start colour in the top
// row, the end colour in the bottom row, an even mix between; the normal style is plain Color.
TEST_F(BarFixture, GradientBarsRunFromTheStartColourAtTheTopToTheEndColourAtTheBottom) {
  auto* tb = new TToolBar(Main);
  tb->SetParent(Main);
  tb->SetAlign(alNone);
  tb->SetBounds(300, 200, 120, 29);
  Bar->SetGradientStartColor(clRed);
  Bar->SetGradientEndColor(clBlue);
  tb->SetGradientStartColor(clWhite);
  tb->SetGradientEndColor(clBlack);
  ProcessPendingEvents();
  TBitmap plainBar, plainTb;
  GrabControl(Bar, &plainBar);
  GrabControl(tb, &plainTb);
  EXPECT_EQ(plainBar.Canvas()->Pixel(650, 0), plainBar.Canvas()->Pixel(650, Bar->Height() - 1));
  EXPECT_EQ(plainTb.Canvas()->Pixel(60, 0), plainTb.Canvas()->Pixel(60, 28));

  Bar->SetDrawingStyle(TBandDrawingStyle::dsGradient);
  tb->SetDrawingStyle(TTBDrawingStyle::dsGradient);
  ASSERT_FALSE(tb->Transparent());
  ProcessPendingEvents();
  TBitmap bar, tool;
  GrabControl(Bar, &bar);
  GrabControl(tb, &tool);
  const Integer h = Bar->Height();
  ASSERT_EQ(h, 54);
  EXPECT_EQ(bar.Canvas()->Pixel(650, 0), clRed);
  EXPECT_EQ(bar.Canvas()->Pixel(650, h - 1), clBlue);
  const TColorRef mid = ColorToRGB(bar.Canvas()->Pixel(650, (h - 1) / 2));
  EXPECT_NEAR(GetRValue(mid), 255 / 2, 6);
  EXPECT_NEAR(GetBValue(mid), 255 / 2, 6);
  EXPECT_EQ(GetGValue(mid), 0);
  EXPECT_EQ(tool.Canvas()->Pixel(60, 0), clWhite);
  EXPECT_EQ(tool.Canvas()->Pixel(60, 28), clBlack);
  EXPECT_EQ(tool.Canvas()->Pixel(0, 14), tool.Canvas()->Pixel(119, 14));
  // Rows darken steadily downwards.
  for (Integer y = 1; y < 29; ++y)
    EXPECT_LE(GetRValue(ColorToRGB(tool.Canvas()->Pixel(60, y))), GetRValue(ColorToRGB(tool.Canvas()->Pixel(60, y - 1))));
}

TEST_F(BarFixture, BandsKeepTheirRowsNeverOverlapAndTheBarGrowsWithThem) {
  constexpr Integer g = TControlBar::GrabberSize;
  EXPECT_EQ(Bar->RowCount(), 2);
  EXPECT_EQ(Bar->Height(), 54);
  EXPECT_EQ(A->BoundsRect(), Bounds(g, 0, 200, 26));
  EXPECT_EQ(B->Left(), g);
  // C wanted 100 but B ends later: pushed right of it.
  EXPECT_EQ(C->Left(), g + 150 + g);
  EXPECT_EQ(Bar->RowOf(C), 1);
  EXPECT_EQ(A->HostDockSite(), Bar);
  EXPECT_EQ(Bar->DockClientCount(), 3);

  // A band set into a third row grows the bar; hiding it shrinks the bar again.
  C->SetBounds(0, 54, 100, 26);
  EXPECT_EQ(Bar->RowCount(), 3);
  EXPECT_EQ(Bar->Height(), 81);
  C->Hide();
  EXPECT_EQ(Bar->Height(), 54);
  C->Show();
  // Bounds restored as saved are stable: the same values give the same layout.
  const TRect a = A->BoundsRect(), b = B->BoundsRect(), c = C->BoundsRect();
  A->SetBounds(a.Left, a.Top, a.Width(), a.Height());
  B->SetBounds(b.Left, b.Top, b.Width(), b.Height());
  C->SetBounds(c.Left, c.Top, c.Width(), c.Height());
  EXPECT_EQ(A->BoundsRect(), a);
  EXPECT_EQ(B->BoundsRect(), b);
  EXPECT_EQ(C->BoundsRect(), c);
}

TEST_F(BarFixture, DraggingAGrabberMovesTheBandAlongAndBetweenRows) {
  constexpr Integer g = TControlBar::GrabberSize;
  // Along the row.
  SimulateMouseDown(Bar, mbLeft, {}, 4, 10);
  SimulateMouseMove(Bar, {ssLeft}, 300, 10);
  EXPECT_EQ(A->Left(), 296 + g);
  // Into the second row, at its end.
  SimulateMouseMove(Bar, {ssLeft}, 500, 40);
  SimulateMouseUp(Bar, mbLeft, {}, 500, 40);
  EXPECT_EQ(Bar->RowOf(A), 0);  // the first row emptied: the second became the first
  EXPECT_EQ(Bar->RowCount(), 1);
  EXPECT_EQ(A->Top(), B->Top());
  EXPECT_EQ(Bar->Height(), 27);
  // Below the last row: a new row.
  SimulateMouseDown(Bar, mbLeft, {}, A->Left() - 5, 10);
  SimulateMouseMove(Bar, {ssLeft}, 20, Bar->Height() + 20);
  SimulateMouseUp(Bar, mbLeft, {}, 20, Bar->Height() + 20);
  EXPECT_EQ(Bar->RowCount(), 2);
  EXPECT_EQ(Bar->RowOf(A), 1);
  EXPECT_EQ(Bar->Height(), 54);
}

TEST_F(BarFixture, ABandDraggedOutFloatsAndDocksBackWhereItIsDropped) {
  SimulateMouseDown(Bar, mbLeft, {}, 4, 10);
  SimulateMouseMove(Bar, {ssLeft}, 250, 200);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  SimulateMouseMove(Bar, {ssLeft}, 250, 250);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  EXPECT_EQ(CurrentDockDrag()->Control(), A);
  SimulateMouseUp(Bar, mbLeft, {}, 250, 250);
  ASSERT_TRUE(A->Floating());
  auto* host = ObjectAs<TToolDockForm>(A->HostDockSite());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(A->Width(), 200);
  EXPECT_EQ(Bar->RowCount(), 1);
  EXPECT_EQ(Bar->DockClientCount(), 2);

  // Its window's strip dragged elsewhere moves the window.
  ProcessPendingEvents();
  TDockGrabber* strip = host->Grabber();
  ASSERT_NE(strip, nullptr);
  const TPoint before = Point(host->Left(), host->Top());
  SimulateMouseDown(strip, mbLeft, {}, 30, 5);
  SimulateMouseMove(strip, {ssLeft}, 60, 45);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, nullptr);
  SimulateMouseUp(strip, mbLeft, {}, 60, 45);
  EXPECT_EQ(A->HostDockSite(), host);
  EXPECT_EQ(Point(host->Left(), host->Top()), Point(before.X + 30, before.Y + 40));

  // Dragged by the strip back into the bar's first row, right of B and C.
  ProcessPendingEvents();
  TPoint drop = Bar->ClientToScreen(Point(400, 10));
  SimulateMouseDown(strip, mbLeft, {}, 5, 5);
  TPoint at = strip->ScreenToClient(drop);
  SimulateMouseMove(strip, {ssLeft}, at.X, at.Y);
  ASSERT_NE(CurrentDockDrag(), nullptr);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, Bar);
  SimulateMouseUp(strip, mbLeft, {}, at.X, at.Y);
  EXPECT_EQ(A->HostDockSite(), Bar);
  EXPECT_EQ(Bar->RowOf(A), 0);
  EXPECT_GE(A->Left(), 400 - TControlBar::GrabberSize);
  EXPECT_EQ(Bar->RowCount(), 1);
}

TEST(DockReflection, TheNewClassesArePublished) {
  for (const char16_t* name : {u"TControlBar", u"TToolDockForm"}) EXPECT_NE(GetClass(name), nullptr);
  TControlBar bar(nullptr);
  EXPECT_EQ(GetOrdProp(&bar, u"RowSize"), 26);
  SetOrdProp(&bar, u"AutoSize", 1);
  EXPECT_TRUE(bar.AutoSize());
  TPanel panel(nullptr);
  SetOrdProp(&panel, u"DockSite", 1);
  EXPECT_TRUE(panel.DockSite());
  EXPECT_TRUE(GetOrdProp(&panel, u"UseDockManager"));
  SetOrdProp(&panel, u"DragKind", dkDock);
  EXPECT_EQ(panel.DragKind(), dkDock);
}
