// Dock sites: the splitter's placement, collapse and expand on the grip, the painted grip, and
// the sites' saved placement in a settings store, with damaged values.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <cstdlib>
#include <thread>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

namespace {

// Base for the site tests. The form is a member and owns the site, so the site goes when the form
// is destroyed and needs no TearDown. Make, GripCentre and PressGrip let a test choose an edge and
// size and then work the splitter as a mouse would.
struct DockFixture : ::testing::Test {
  TForm form{nullptr};
  TfrxDockSite* site = nullptr;
  void SetUp() override {
    form.SetBounds(0, 0, 600, 400);
    site = new TfrxDockSite(&form);
    site->SetName(u"LeftDockSite");
    site->SetParent(&form);
  }
  // The alignment is set before the size because it decides which dimension counts: width for a
  // left or right site, height for a top or bottom one. The splitter is shown by hand since
  // nothing is docked here, and it starts out hidden.
  void Make(TAlign align, Integer size) {
    site->SetAlign(align);
    if (align == alLeft || align == alRight) site->SetWidth(size); else site->SetHeight(size);
    site->Splitter()->SetVisible(true);
  }
  // The result is in the splitter's own coordinates, which the Simulate calls below expect. It is
  // worked out on each call because the splitter's width and height swap roles with the alignment.
  TPoint GripCentre() const {
    TDockSplitter* s = site->Splitter();
    return {s->Width() / 2, s->Height() / 2};
  }
  // Press and release fall on the same point, so this is a click on the grip and not a drag. Each
  // call toggles the site: the first collapses it to nothing, the next brings the kept size back.
  void PressGrip() {
    const TPoint p = GripCentre();
    SimulateMouseDown(site->Splitter(), mbLeft, {}, p.X, p.Y);
    SimulateMouseUp(site->Splitter(), mbLeft, {}, p.X, p.Y);
  }
};

}  // namespace

TEST_F(DockFixture, DefaultsAndTheSplitterFollowingTheParent) {
  EXPECT_EQ(site->Align(), alLeft);
  EXPECT_EQ(site->Caption(), u" ");
  EXPECT_TRUE(site->AutoSize());
  EXPECT_EQ(site->SavedSize(), 0);
  EXPECT_FALSE(site->Splitter()->Visible());
  // The splitter is a child of the site's parent, a sibling of the site and not something inside
  // it. That is why it can stay visible and clickable while the site has collapsed to zero width.
  EXPECT_EQ(site->Splitter()->Parent(), &form);
  EXPECT_EQ(site->Splitter()->DockSite(), site);
}

TEST_F(DockFixture, TheSplitterTakesTheSiteAlignmentAndSitsBeyondItsEdge) {
  // alongWidth says which dimension is the splitter's thickness: the width for left and right
  // sites, the height for top and bottom ones.
  const struct { TAlign align; bool alongWidth; } cases[] = {
      {alTop, false}, {alBottom, false}, {alLeft, true}, {alRight, true}};
  // The same site runs through the four alignments in turn, so each row after the first also
  // checks that the splitter moves over from the previous edge.
  for (const auto& c : cases) {
    Make(c.align, 80);
    TDockSplitter* s = site->Splitter();
    EXPECT_EQ(s->Align(), c.align);
    EXPECT_EQ(c.alongWidth ? s->Width() : s->Height(), 6) << c.align;
    // The splitter has the same alignment as the site, so the two compete for one edge of the
    // form. These checks hold it on the inner side: for alTop below the site, for alBottom above
    // it, and likewise for left and right.
    switch (c.align) {
      case alTop: EXPECT_GE(s->Top(), site->Top() + site->Height()); break;
      case alBottom: EXPECT_LE(s->Top() + s->Height(), site->Top()); break;
      case alLeft: EXPECT_GE(s->Left(), site->Left() + site->Width()); break;
      case alRight: EXPECT_LE(s->Left() + s->Width(), site->Left()); break;
      default: break;
    }
  }
}

TEST_F(DockFixture, ALeftSiteCollapsesAndExpandsBackWithTheSplitterAtItsRightEdge) {
  Make(alLeft, 120);
  PressGrip();
  EXPECT_EQ(site->Width(), 0);
  // The collapse stores the old width in SavedSize before the width becomes 0, and the second
  // press takes 120 from there.
  EXPECT_EQ(site->SavedSize(), 120);
  PressGrip();
  EXPECT_EQ(site->Width(), 120);
  // With the site at width 0, both controls start at the same edge, so growing back could leave
  // the splitter on the outer side. Equality here demands that it ends up touching the site's
  // right edge.
  EXPECT_EQ(site->Splitter()->Left(), site->Left() + site->Width());
  EXPECT_TRUE(site->AutoSize());
}

TEST_F(DockFixture, ATopSiteCollapsesAndExpandsWithItsHeight) {
  Make(alTop, 90);
  PressGrip();
  EXPECT_EQ(site->Height(), 0);
  PressGrip();
  EXPECT_EQ(site->Height(), 90);
  EXPECT_EQ(site->Splitter()->Top(), site->Top() + site->Height());
}

TEST_F(DockFixture, CursorsAndDraggingOutsideTheGrip) {
  Make(alLeft, 100);
  TDockSplitter* s = site->Splitter();
  const TPoint c = GripCentre();
  // The grip reaches less than 20 pixels from the centre along the splitter: at 19 the cursor is
  // still the hand, at 20 it is the sizing cursor.
  SimulateMouseMove(s, {}, c.X, c.Y + 19);
  EXPECT_EQ(s->Cursor(), crHandPoint);
  SimulateMouseMove(s, {}, c.X, c.Y + 20);
  EXPECT_EQ(s->Cursor(), crHSplit);
  // Pressing 60 pixels from the centre is well off the grip, so this starts a resize. On the grip
  // the same press would collapse the site.
  SimulateMouseDown(s, mbLeft, {}, c.X, c.Y + 60);
  SimulateMouseMove(s, {ssLeft}, 30, c.Y + 60);
  SimulateMouseUp(s, mbLeft, {}, 30, c.Y + 60);
  // The pointer's x within the splitter is added whole: 100 + 30 = 130. The press was at x = 3,
  // half of the 6 pixel thickness, and is not subtracted, or the width would be 127.
  EXPECT_EQ(site->Width(), 130);
  SimulateMouseMove(s, {}, 50, c.Y + 60);  // button up: no more resizing
  EXPECT_EQ(site->Width(), 130);
  Make(alTop, 50);
  // For a top site the splitter runs horizontally, so the distance from the grip is now measured
  // along x. 25 is past the limit of 20, which gives the vertical sizing cursor.
  SimulateMouseMove(s, {}, s->Width() / 2 + 25, 2);
  EXPECT_EQ(s->Cursor(), crVSplit);
}

TEST_F(DockFixture, TheGripIsPaintedWithSevenDots) {
  Make(alTop, 50);
  TBitmap bmp;
  GrabControl(site->Splitter(), &bmp);
  // Offsets are counted from the same centre the grip is drawn around. The splitter of a top site
  // is 6 pixels high, so rows 0 and 5 are its first and last, and the face colour ends at c + 14
  // on the right.
  const Integer c = site->Splitter()->Width() / 2;
  TCanvas* cv = bmp.Canvas();
  const TColor face = static_cast<TColor>(RGB(208, 208, 192));
  const TColor grey = static_cast<TColor>(RGB(128, 128, 128));
  EXPECT_EQ(cv->GetPixel(c - 14, 0), face);
  EXPECT_EQ(cv->GetPixel(c + 14, 5), face);
  EXPECT_NE(cv->GetPixel(c + 15, 0), face);
  // Dots repeat every 3 pixels, from c - 9 for i = 0 to c + 9 for i = 6. Each is a 2 x 2 square in
  // rows 2 and 3 with a white top left pixel and three grey ones, followed by a column of face
  // colour.
  for (Integer i = 0; i < 7; ++i) {
    const Integer x = c - 9 + 3 * i;
    EXPECT_EQ(cv->GetPixel(x, 2), clWhite) << i;
    EXPECT_EQ(cv->GetPixel(x + 1, 2), grey) << i;
    EXPECT_EQ(cv->GetPixel(x, 3), grey) << i;
    EXPECT_EQ(cv->GetPixel(x + 1, 3), grey) << i;
    EXPECT_EQ(cv->GetPixel(x + 2, 2), face) << i;
  }
}

TEST_F(DockFixture, SiteStateWritesThePartKeysAndReadsBackIntoAFreshSite) {
  // Two tool windows of the form stacked in its site.
  auto tool = [](TForm* owner, const char16_t* name, Integer h) {
    // The windows are given fixed names because the second half of the test creates another pair
    // with the same names under a different owner, and the saved layout has to find them there.
    auto* f = new TForm(owner);
    f->SetName(name);
    f->SetDragKind(dkDock);
    f->SetBounds(0, 0, 150, h);
    f->Show();
    return f;
  };
  form.Show();
  // The site takes in windows that belong to its top window, so this must be set before the
  // ManualDock calls below can succeed.
  site->SetTopParentWin(&form);
  site->SetDockSite(true);
  TForm* inspector = tool(&form, u"frxObjectInspector", 200);
  TForm* tree = tool(&form, u"frxDataTreeForm", 150);
  ASSERT_TRUE(tree->ManualDock(site));
  // The inspector is docked second but above the tree, so the layout order differs from the
  // docking order. Reading the clients back as inspector, tree shows that position is what was
  // saved.
  ASSERT_TRUE(inspector->ManualDock(site, tree, alTop));
  site->SetWidth(140);
  // SavedSize is deliberately unlike the width of 140, so a mix-up of the "Size" and "Width" keys
  // would show.
  site->SetSavedSize(175);
  site->DockManager()->MoveSplitter(inspector, -30);
  // The height is read after the splitter move and not computed, since the manager decides how the
  // move is shared out. The restored window is later compared with this value.
  const Integer inspectorHeight = inspector->Height();
  TMemIniFile ini(u"");
  SaveDockSiteState(&ini, site);
  TStringList keys;
  ini.ReadSection(u"Dock4.LeftDockSite", &keys);
  ASSERT_EQ(keys.Count(), 4);
  EXPECT_EQ(keys[0], u"Data2005");
  EXPECT_EQ(keys[1], u"Width");
  EXPECT_EQ(keys[2], u"Height");
  EXPECT_EQ(keys[3], u"Size");
  EXPECT_EQ(ini.ReadInteger(u"Dock4.LeftDockSite", u"Width", 0), 140);
  EXPECT_EQ(ini.ReadInteger(u"Dock4.LeftDockSite", u"Size", 0), 175);

  // A fresh form with the same tool windows, floating: the site takes them back in order.
  TForm other(nullptr);
  other.SetBounds(0, 0, 600, 400);
  auto* fresh = new TfrxDockSite(&other);
  // The settings section is "Dock4." followed by the site's name, so the fresh site must carry the
  // saved site's name to find its values.
  fresh->SetName(u"LeftDockSite");
  fresh->SetParent(&other);
  fresh->SetTopParentWin(&other);
  fresh->SetDockSite(true);
  // Both windows start 300 high, unlike the saved heights, so a matching inspector height
  // afterwards can come from the stored layout but not from the window itself. They must exist
  // before the restore, which docks them by name.
  TForm* inspector2 = tool(&other, u"frxObjectInspector", 300);
  TForm* tree2 = tool(&other, u"frxDataTreeForm", 300);
  other.Show();
  RestoreDockSiteState(&ini, fresh);
  EXPECT_EQ(fresh->DockManager()->Clients(), (std::vector<TControl*>{inspector2, tree2}));
  EXPECT_EQ(fresh->Width(), 140);
  EXPECT_EQ(inspector2->Width(), 140);
  EXPECT_EQ(inspector2->Height(), inspectorHeight);
  EXPECT_EQ(fresh->SavedSize(), 175);
  EXPECT_TRUE(fresh->AutoSize());
  EXPECT_TRUE(fresh->Splitter()->Visible());
}

TEST_F(DockFixture, ASiteRestoredWithoutSizeExpandsTo100FromTheGrip) {
  // A site of width 0 whose settings lack a "Size" key would have nothing to expand to. The
  // restore supplies 100, which the grip then uses.
  Make(alLeft, 0);
  TMemIniFile ini(u"");
  ini.WriteInteger(u"Dock4.LeftDockSite", u"Width", 0);
  RestoreDockSiteState(&ini, site);
  EXPECT_EQ(site->SavedSize(), 100);
  PressGrip();
  EXPECT_EQ(site->Width(), 100);
}

TEST_F(DockFixture, DamagedValuesKeepTheLayoutAndSizesWithinTheScreen) {
  Make(alLeft, 120);
  form.Show();
  site->SetDockSite(true);
  // One window is docked and the other left floating. The damaged layouts name both, so if one
  // were accepted "Other" would be docked and the client list would change.
  auto* kept = new TForm(&form);
  kept->SetName(u"Kept");
  kept->SetBounds(0, 0, 120, 40);
  kept->Show();
  ASSERT_TRUE(kept->ManualDock(site));
  auto* other = new TForm(&form);
  other->SetName(u"Other");
  other->SetBounds(0, 0, 120, 40);
  other->Show();
  TMemIniFile good(u"");
  SaveDockSiteState(&good, site);
  const String hex = good.ReadString(u"Dock4.LeftDockSite", u"Data2005", String());
  const String s = u"Dock4.LeftDockSite";
  // A layout that would dock "Other" first, damaged in each way: nothing changes.
  TDockLayout l;
  l.Place(u"Other", 0, 50);
  l.Place(u"Kept", 1, 40);
  TMemoryStream m;
  l.SaveToStream(&m);
  const String otherHex = EncodeStreamHex(&m);
  // Each row breaks a different stage: a lone half byte at the end, an even length with two
  // characters that are not hex digits, good hex that is 3 bytes (6 digits) short, and good hex
  // that holds no layout.
  const struct { const char* what; String data; } layouts[] = {
      {"odd length", otherHex.substr(0, otherHex.size() - 1)},
      {"not hexadecimal", u"ZZ" + otherHex.substr(2)},
      {"truncated layout", otherHex.substr(0, otherHex.size() - 6)},
      {"foreign stream", u"54504630"},
  };
  for (const auto& c : layouts) {
    TMemIniFile ini(u"");
    ini.WriteString(s, u"Data2005", c.data);
    RestoreDockSiteState(&ini, site);
    EXPECT_EQ(site->DockManager()->Clients(), (std::vector<TControl*>{kept})) << c.what;
    EXPECT_TRUE(other->Floating()) << c.what;
  }
  // A width that is no number keeps the current 120, while such a size falls back to 100. Negative
  // values give width 0 and size 100. Huge widths stop at the screen's width, and huge sizes at
  // the larger screen dimension, as SavedSize may be a width or a height.
  const struct { const char* what; const char16_t* width; const char16_t* size; Integer wantW, wantSize; } sizes[] = {
      {"no numbers", u"wide", u"big", 120, 100},
      {"negative", u"-50", u"-3", 0, 100},
      {"absurd", u"1000000000", u"1000000000", Screen->Width(), std::max(Screen->Width(), Screen->Height())},
  };
  for (const auto& c : sizes) {
    // The width is put back before each row because the first one expects the current width to
    // survive, and a result carried over from another row would hide a failure.
    site->SetWidth(120);
    TMemIniFile ini(u"");
    ini.WriteString(s, u"Width", c.width);
    ini.WriteString(s, u"Size", c.size);
    RestoreDockSiteState(&ini, site);
    EXPECT_EQ(site->Width(), c.wantW) << c.what;
    EXPECT_EQ(site->SavedSize(), c.wantSize) << c.what;
  }
  (void)hex;
}

TEST_F(DockFixture, ReloadDockedControlLooksInTheTopWindowThenApplicationWide) {
  TForm top(nullptr);
  auto* inspector = new TPanel(&top);
  inspector->SetName(u"frxObjectInspector1");
  site->SetTopParentWin(&top);
  TControl* found = nullptr;
  // The name asked for is a part of the component's name, "frxObjectInspector1", so the search in
  // the top window does not need an exact match.
  site->ReloadDockedControl(u"ObjectInspector", found);
  EXPECT_EQ(found, inspector);
  // With no name to look for, the variable passed in is left as it was and not reset to null.
  site->ReloadDockedControl(String(), found);
  EXPECT_EQ(found, inspector);
  TForm globalForm(nullptr);
  globalForm.SetName(u"GlobalToolWindow");
  TForm empty(nullptr);
  // The new top window owns nothing, so the search there fails and has to go on through the
  // application's forms.
  site->SetTopParentWin(&empty);
  site->ReloadDockedControl(u"GlobalToolWindow", found);
  EXPECT_EQ(found, &globalForm);
}

// --- docking tool windows into the site --------------------------------------------------------

namespace {

// Base for the tests that dock real windows. The site sits on the right edge of Designer, and the
// tools are made with an owner chosen by the test, because ownership decides whether the site
// takes them.
struct SiteDockFixture : ::testing::Test {
  TForm* Designer = nullptr;
  TfrxDockSite* Site = nullptr;
  TForm* NewTool(TComponent* Owner, const char16_t* Name, Integer W) {
    auto* f = new TForm(Owner);
    f->SetName(Name);
    f->SetDragKind(dkDock);
    f->SetBounds(700, 100, W, 250);
    f->Show();
    return f;
  }
  void SetUp() override {
    Designer = new TForm(nullptr);
    Designer->SetName(u"DockDesignerForm");
    Designer->SetBounds(40, 40, 700, 500);
    Site = new TfrxDockSite(Designer);
    Site->SetName(u"RightDockSite");
    Site->SetParent(Designer);
    Site->SetAlign(alRight);
    Site->SetTopParentWin(Designer);
    Site->SetDockSite(true);
    Designer->Show();
  }
  void TearDown() override {
    // A failed assertion can leave a drag running. It is cancelled first, while the windows it
    // refers to still exist. Deleting Designer then frees the site and its own tools, and the last
    // two calls finish what is pending so that nothing leaks into the next test.
    EndDockDrag(false);
    delete Designer;
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
};

}  // namespace

TEST_F(SiteDockFixture, AnotherWindowsToolWindowIsNeitherAcceptedNorDocked) {
  TForm stranger(nullptr);
  stranger.SetName(u"SomeOtherForm");
  TForm* foreign = NewTool(&stranger, u"ForeignTool", 130);
  TDragDockObject drag(foreign);
  // Starts as true so that the site has to clear it. PanelSize staying 0 shows that the refusal
  // comes before any room is reserved. Docking by code is refused as well, not just dragging.
  bool accept = true;
  Site->DockOver(&drag, 2, 50, dsDragMove, accept);
  EXPECT_FALSE(accept);
  EXPECT_EQ(Site->PanelSize(), 0);
  EXPECT_FALSE(foreign->ManualDock(Site));
  EXPECT_EQ(Site->DockClientCount(), 0);
  EXPECT_FALSE(Site->Splitter()->Visible());
  EXPECT_TRUE(foreign->Floating());
}

TEST_F(SiteDockFixture, AnOwnToolWindowDraggedInGetsTheDraggedSizeAndShowsTheSplitter) {
  TForm* tree = NewTool(Designer, u"frxDataTreeForm", 143);
  // Dragged over the empty site (auto-sized to nothing, found at its edge) and dropped.
  ProcessPendingEvents();
  EXPECT_EQ(Site->Width(), 0);
  // The empty site has no width, so no point lies inside it. Two pixels to the left of its origin
  // is the form's right edge, near enough for the drag to find the site.
  TPoint edge = Site->ClientToScreen(Point(-2, 100));
  BeginDockDrag(tree, Point(tree->Left() + 20, tree->Top() + 5));
  DockDragMove(edge);
  ASSERT_EQ(CurrentDockDrag()->DragTarget, Site);
  // While the window is only hovering, the site already takes over its width, 143. The drop below
  // then opens the site to that size.
  EXPECT_EQ(Site->PanelSize(), 143);
  EndDockDrag(true);
  EXPECT_EQ(tree->HostDockSite(), Site);
  EXPECT_EQ(Site->Width(), 143);
  EXPECT_EQ(tree->Width(), 143);
  EXPECT_TRUE(Site->Splitter()->Visible());

  // A second window; leaving, the first keeps the splitter, the last hides it.
  TForm* report = NewTool(Designer, u"frxReportTreeForm", 143);
  // The site now has two clients. Floating one of them must keep the splitter, and floating the
  // last must hide it and let the site shrink to nothing.
  ASSERT_TRUE(report->ManualDock(Site));
  ASSERT_TRUE(report->ManualFloat(Bounds(100, 100, 150, 200)));
  EXPECT_TRUE(Site->Splitter()->Visible());
  ASSERT_TRUE(tree->ManualFloat(Bounds(100, 100, 150, 200)));
  EXPECT_FALSE(Site->Splitter()->Visible());
  EXPECT_EQ(Site->Width(), 0);
}

TEST_F(SiteDockFixture, UndockingTowardsAnotherOwnersSiteIsRefused) {
  TForm* tree = NewTool(Designer, u"frxDataTreeForm", 143);
  ASSERT_TRUE(tree->ManualDock(Site));
  TForm elsewhere(nullptr);
  auto* otherSite = new TPanel(&elsewhere);
  otherSite->SetParent(&elsewhere);
  otherSite->SetDockSite(true);
  // Asked directly, the site vetoes the undocking. The ManualDock call after it checks that the
  // toolkit respects the veto and leaves the window where it was.
  EXPECT_FALSE(Site->DoUnDock(otherSite, tree));
  EXPECT_FALSE(tree->ManualDock(otherSite));
  EXPECT_EQ(tree->HostDockSite(), Site);
  EXPECT_TRUE(Site->Splitter()->Visible());
  // This panel has the same class and setup as the refused one but belongs to Designer. The owner
  // is therefore what makes the difference.
  auto* sameOwner = new TPanel(Designer);
  sameOwner->SetParent(Designer);
  sameOwner->SetAlign(alLeft);
  sameOwner->SetDockSite(true);
  EXPECT_TRUE(tree->ManualDock(sameOwner));
  EXPECT_FALSE(Site->Splitter()->Visible());
}

// --- tool bars and forms in the settings store ------------------------------------------------

namespace {

// A tool bar that notes when it was hidden or shown and when its bounds were set.
struct TWatchedBar : TToolBar {
  explicit TWatchedBar(TComponent* O) : TToolBar(O) {}
  std::string Events;
  void SetBounds(Integer L, Integer T, Integer W, Integer H) override {
    // The letter is added before the base class runs, so events which the base call sets off in
    // turn are written after it and the string keeps the true order.
    Events += 'b';
    TToolBar::SetBounds(L, T, W, H);
  }
  void CMVisibleChanged() override {
    Events += Visible() ? 'V' : 'h';
    TToolBar::CMVisibleChanged();
  }
};

// Base for the tool bar and form settings tests. The component names matter: they form part of the
// section names or are the targets stored under "Dock4". NotABar is there as a target that exists
// but cannot hold tool bars.
struct PlacementFixture : ::testing::Test {
  TForm* Main = nullptr;
  TControlBar* DockTop = nullptr;
  TWatchedBar* Standard = nullptr;
  TPanel* NotABar = nullptr;
  TfrxDockSite* Left = nullptr;
  void SetUp() override {
    Main = new TForm(nullptr);
    Main->SetName(u"PlacementMain");
    Main->SetBounds(30, 30, 800, 500);
    DockTop = new TControlBar(Main);
    DockTop->SetName(u"DockTop");
    DockTop->SetParent(Main);
    DockTop->SetAlign(alTop);
    DockTop->SetRowSize(27);
    DockTop->SetAutoSize(true);
    Standard = new TWatchedBar(Main);
    Standard->SetName(u"StandardTB");
    Standard->SetCaption(u"Standard");
    Standard->SetDragKind(dkDock);
    Standard->SetParent(DockTop);
    Standard->SetBounds(0, 0, 300, 26);
    NotABar = new TPanel(Main);
    NotABar->SetName(u"Panel1");
    NotABar->SetParent(Main);
    Left = new TfrxDockSite(Main);
    Left->SetName(u"LeftDockSite2");
    Left->SetParent(Main);
    Left->SetTopParentWin(Main);
    Left->SetDockSite(true);
    Main->Show();
  }
  void TearDown() override {
    delete Main;
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
};

// Returns the key names in the order they were written, so one comparison checks which keys exist
// and their order.
std::vector<String> Keys(TMemIniFile& Ini, const String& Section) {
  TStringList l;
  Ini.ReadSection(Section, &l);
  std::vector<String> r;
  for (Integer i = 0; i < l.Count(); ++i) r.push_back(l[i]);
  return r;
}

}  // namespace

TEST_F(PlacementFixture, ToolBarKeysDockedAndFloatingWithTheWindowsPosition) {
  TMemIniFile ini(u"");
  SaveToolbarState(&ini, Standard);
  const String s = u"ToolBar4.StandardTB";
  EXPECT_EQ(Keys(ini, s), (std::vector<String>{u"Float", u"Visible", u"Left", u"Top", u"Width", u"Height", u"Dock4"}));
  // The default given is the opposite of the expected value, here and in similar reads below, so a
  // key that was never written fails the check.
  EXPECT_FALSE(ini.ReadBool(s, u"Float", true));
  EXPECT_EQ(ini.ReadString(s, u"Dock4", String()), u"DockTop");
  EXPECT_EQ(ini.ReadInteger(s, u"Left", -1), Standard->Left());

  // Floating: the floating window's position, the tool bar's size, no "Dock4".
  ASSERT_TRUE(Standard->ManualFloat(Bounds(320, 240, 300, 26)));
  TMemIniFile fl(u"");
  SaveToolbarState(&fl, Standard);
  EXPECT_EQ(Keys(fl, s), (std::vector<String>{u"Float", u"Visible", u"Left", u"Top", u"Width", u"Height"}));
  EXPECT_TRUE(fl.ReadBool(s, u"Float", false));
  EXPECT_EQ(fl.ReadInteger(s, u"Left", 0), 320);
  EXPECT_EQ(fl.ReadInteger(s, u"Top", 0), 240);
  EXPECT_EQ(fl.ReadInteger(s, u"Width", 0), 300);

  // Read back: docked into the bar again, then floating again where it was.
  RestoreToolbarState(&ini, Standard);
  EXPECT_EQ(Standard->HostDockSite(), DockTop);
  EXPECT_TRUE(Standard->Visible());
  RestoreToolbarState(&fl, Standard);
  ASSERT_TRUE(Standard->Floating());
  // A floating bar lies inside a small host window, so its place on the screen is the host's
  // position. The bar's own Left and Top are relative to that host.
  EXPECT_EQ(Standard->HostDockSite()->Left(), 320);
  EXPECT_EQ(Standard->HostDockSite()->Top(), 240);
  EXPECT_EQ(Standard->Width(), 300);
}

TEST_F(PlacementFixture, RestoringIntoTheCurrentBarOnlySetsTheBoundsHiddenUntilTheEnd) {
  // Counts drops. A bar that already sits in its saved control bar should just be moved, and going
  // through DockDrop again would let the control bar rearrange it.
  struct TCountingBar : TControlBar {
    explicit TCountingBar(TComponent* O) : TControlBar(O) {}
    Integer Drops = 0;
    void DockDrop(TDragDockObject* S, Integer X, Integer Y) override {
      ++Drops;
      TControlBar::DockDrop(S, X, Y);
    }
  };
  auto* bar = new TCountingBar(Main);
  bar->SetName(u"DockBottom");
  bar->SetParent(Main);
  bar->SetAlign(alBottom);
  Standard->SetParent(bar);
  TMemIniFile ini(u"");
  const String s = u"ToolBar4.StandardTB";
  // "Float" and "Visible" are left out on purpose, so the restore has to use its defaults: docked
  // and visible.
  ini.WriteString(s, u"Dock4", u"DockBottom");
  ini.WriteInteger(s, u"Left", 211);
  ini.WriteInteger(s, u"Top", 0);
  ini.WriteInteger(s, u"Width", 250);
  ini.WriteInteger(s, u"Height", 26);
  // Forgets the events of the setup, so the string holds those of the restore alone.
  Standard->Events.clear();
  RestoreToolbarState(&ini, Standard);
  EXPECT_EQ(bar->Drops, 0);
  EXPECT_EQ(Standard->Parent(), bar);
  EXPECT_EQ(Standard->Left(), 211);
  EXPECT_EQ(Standard->Width(), 250);
  // Hidden first, placed, "Visible" (default true) applied last.
  const std::string& e = Standard->Events;
  // Stops here if too little was recorded, since front() on an empty string is undefined. The
  // checks below want 'h' first, a 'b' before the first 'V', and exactly one 'V', so the bar does
  // not flicker through half-set places.
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e.front(), 'h');
  EXPECT_NE(e.find('b'), std::string::npos);
  EXPECT_LT(e.find('b'), e.find('V'));
  EXPECT_EQ(e.find('V'), e.rfind('V'));
  EXPECT_TRUE(Standard->Visible());
  ini.WriteBool(s, u"Visible", false);
  RestoreToolbarState(&ini, Standard);
  EXPECT_FALSE(Standard->Visible());
}

TEST_F(PlacementFixture, ADock4OfTheWrongClassOrOfNothingDocksNothingAndGoesOn) {
  // "Panel1" exists but is a plain panel, and "NoSuchBar" does not exist. In each round the bar
  // stays floating, yet the stored width of 280 is still applied and the bar ends up visible.
  for (const char16_t* name : {u"Panel1", u"NoSuchBar", u""}) {
    ASSERT_TRUE(Standard->ManualFloat(Bounds(300, 300, 300, 26)));
    TMemIniFile ini(u"");
    const String s = u"ToolBar4.StandardTB";
    ini.WriteBool(s, u"Float", false);
    ini.WriteString(s, u"Dock4", name);
    ini.WriteInteger(s, u"Width", 280);
    EXPECT_NO_THROW(RestoreToolbarState(&ini, Standard));
    EXPECT_TRUE(Standard->Floating());
    EXPECT_EQ(Standard->Width(), 280);
    EXPECT_TRUE(Standard->Visible());
  }
}

TEST_F(PlacementFixture, SavedPlacesOffTheScreenComeBackInsideTheWorkArea) {
  const TRect area = Screen->WorkAreaRect();
  TMemIniFile ini(u"");
  const String s = u"ToolBar4.StandardTB";
  ini.WriteBool(s, u"Float", true);
  ini.WriteInteger(s, u"Left", -5000);
  ini.WriteInteger(s, u"Top", 1000000000);
  ini.WriteInteger(s, u"Width", 300);
  // Text where a number belongs leaves the height at its current 26.
  ini.WriteString(s, u"Height", u"tall");
  RestoreToolbarState(&ini, Standard);
  ASSERT_TRUE(Standard->Floating());
  TControl* win = Standard->HostDockSite();
  EXPECT_EQ(win->Left(), area.Left);
  EXPECT_EQ(Standard->Width(), 300);
  EXPECT_EQ(Standard->Height(), 26);
  EXPECT_LE(win->Top() + Standard->Height(), area.Bottom);

  TForm tool(Main);
  TMemIniFile f(u"");
  // Forms are filed under "Form4." and their class name, not their own name, so an unnamed form
  // finds its section as well.
  const String fs = u"Form4.TForm";
  f.WriteInteger(fs, u"Left", 99999);
  f.WriteInteger(fs, u"Top", -99999);
  f.WriteInteger(fs, u"Width", 400);
  f.WriteInteger(fs, u"Height", -7);
  RestoreFormState(&f, &tool);
  EXPECT_EQ(tool.Width(), 400);
  // The form is pushed back until its right edge meets the area's. In a work area ending at 1000,
  // a width of 400 would give Left 600. The negative height is not taken over.
  EXPECT_EQ(tool.Left() + tool.Width(), area.Right);
  EXPECT_EQ(tool.Top(), area.Top);
  EXPECT_GT(tool.Height(), 0);
}

TEST_F(PlacementFixture, FormKeysAndADockedFormRestoredIntoItsSite) {
  auto* inspector = new TForm(Main);
  inspector->SetName(u"frxObjectInspector");
  inspector->SetDragKind(dkDock);
  inspector->SetBounds(10, 10, 159, 300);
  inspector->Show();
  ASSERT_TRUE(inspector->ManualDock(Left));
  TMemIniFile ini(u"");
  SaveFormState(&ini, inspector);
  const String s = u"Form4.TForm";
  EXPECT_EQ(Keys(ini, s),
            (std::vector<String>{u"Left", u"Top", u"Width", u"Height", u"Maximized", u"Visible", u"Dock4"}));
  EXPECT_EQ(ini.ReadString(s, u"Dock4", String()), u"LeftDockSite2");
  EXPECT_FALSE(ini.ReadBool(s, u"Maximized", true));

  ASSERT_TRUE(inspector->ManualFloat(Bounds(200, 200, 170, 300)));
  RestoreFormState(&ini, inspector);
  EXPECT_EQ(inspector->HostDockSite(), Left);
  EXPECT_TRUE(inspector->Visible());
  // Restoring by name goes through real docking, so the site's splitter appears just as it does
  // after a drag.
  EXPECT_TRUE(Left->Splitter()->Visible());

  // Not docked: "Dock4" empty.
  ASSERT_TRUE(inspector->ManualFloat(Bounds(200, 200, 170, 300)));
  TMemIniFile fl(u"");
  SaveFormState(&fl, inspector);
  // The default "x" would come back if the key were missing, so this shows that the key is written
  // even when the form is not docked.
  EXPECT_EQ(fl.ReadString(s, u"Dock4", u"x"), String());
  EXPECT_EQ(fl.ReadInteger(s, u"Left", 0), 200);
}

TEST_F(PlacementFixture, StalePathsOtherClassesMdiChildrenAndDesignersAreLeftAlone) {
  auto* tool = new TForm(Main);
  tool->SetName(u"frxWatchForm");
  tool->SetBounds(100, 100, 200, 150);
  const String s = u"Form4.TForm";
  auto* label = new TLabel(Main);
  label->SetName(u"Label1");
  label->SetParent(Main);
  // A site that is gone, a dotted path that leads nowhere, and a component that exists but is a
  // label. None may raise an error or stop the rest, so "Visible" is still applied.
  for (const char16_t* path : {u"GoneDockSite", u"NoModule.Gone.Site", u"Label1"}) {
    TMemIniFile ini(u"");
    ini.WriteString(s, u"Dock4", path);
    ini.WriteBool(s, u"Visible", true);
    EXPECT_NO_THROW(RestoreFormState(&ini, tool));
    EXPECT_EQ(tool->HostDockSite(), nullptr);
    EXPECT_TRUE(tool->Visible());
  }
  // An MDI child is not touched at all.
  TForm child(Main);
  child.SetFormStyle(fsMDIChild);
  child.SetBounds(10, 20, 300, 200);
  TMemIniFile mdi(u"");
  mdi.WriteInteger(s, u"Left", 500);
  // Names a site that does exist, so docking the child by mistake would be noticed.
  mdi.WriteString(s, u"Dock4", u"LeftDockSite2");
  RestoreFormState(&mdi, &child);
  EXPECT_EQ(child.Left(), 10);
  EXPECT_EQ(child.HostDockSite(), nullptr);
  EXPECT_FALSE(child.Visible());
  // A designer's visibility is its own business.
  TfrxCustomDesigner designer(nullptr, nullptr);
  TMemIniFile des(u"");
  des.WriteBool(u"Form4.TfrxCustomDesigner", u"Visible", true);
  des.WriteInteger(u"Form4.TfrxCustomDesigner", u"Width", 640);
  RestoreFormState(&des, &designer);
  // The width is taken over while the stored "Visible" is ignored, so the section was found and
  // the visibility was skipped by itself.
  EXPECT_EQ(designer.Width(), 640);
  EXPECT_FALSE(designer.Visible());
}

// --- the docking picture ------------------------------------------------------------------------

namespace {

// A form with a control bar of two tool bars (one holding a combo box on a tool-bar panel), a
// floating tool bar and a dock site with two docked tool windows.
struct TDockingDemo {
  TForm* Main;
  TControlBar* Bar;
  TToolBar* Standard;
  TToolBar* Zoom;
  TToolBar* Align;
  TfrxDockSite* Site;
  TForm* Inspector;
  TForm* Tree;

  static TToolBar* NewBar(TForm* F, const char16_t* Name, const char16_t* Caption,
                          std::initializer_list<const char16_t*> Buttons) {
    auto* tb = new TToolBar(F);
    tb->SetName(Name);
    tb->SetCaption(Caption);
    tb->SetDragKind(dkDock);
    tb->SetAlign(alNone);
    tb->SetFlat(true);
    for (const char16_t* b : Buttons) {
      auto* btn = new TToolButton(F);
      btn->SetParent(tb);
      btn->SetCaption(b);
    }
    // Text buttons only: the caption line is the button.
    tb->SetButtonWidth(54);
    tb->SetButtonHeight(8);
    tb->SetWrapable(false);
    tb->SetShowCaptions(true);
    tb->SetAutoSize(true);
    return tb;
  }
  static TForm* NewTool(TForm* F, const char16_t* Name, const char16_t* Caption,
                        std::initializer_list<const char16_t*> Lines) {
    auto* f = new TForm(F);
    f->SetName(Name);
    f->SetCaption(Caption);
    f->SetDragKind(dkDock);
    f->SetBorderStyle(bsSizeToolWin);
    f->SetBounds(0, 0, 180, 200);
    auto* list = new TListBox(f);
    list->SetParent(f);
    list->SetAlign(alClient);
    for (const char16_t* l : Lines) list->Items()->Add(l);
    f->Show();
    return f;
  }

  explicit TDockingDemo(bool OnScreen) {
    Main = new TForm(nullptr);
    Main->SetName(u"DockingDemo");
    Main->SetCaption(u"Docking");
    Main->SetBounds(0, 0, 760, 520);
    Bar = new TControlBar(Main);
    Bar->SetName(u"DockTop");
    Bar->SetParent(Main);
    Bar->SetAlign(alTop);
    Bar->SetRowSize(27);
    Bar->SetAutoSize(true);
    Standard = NewBar(Main, u"StandardTB", u"Standard", {u"New", u"Open", u"Save", u"Preview"});
    Standard->SetParent(Bar);
    Standard->SetBounds(0, 0, Standard->Width(), Standard->Height());
    Zoom = NewBar(Main, u"ZoomTB", u"Zoom", {u"Page"});
    auto* panel = new TfrxTBPanel(Main);
    panel->SetParent(Zoom);
    // Must follow SetParent, because the panel picks its alignment anew when its parent changes
    // and would overwrite an earlier value.
    panel->SetAlign(alNone);
    panel->SetWidth(80);
    auto* combo = new TfrxComboBox(Main);
    combo->SetParent(panel);
    combo->SetBounds(2, 2, 76, 21);
    combo->Items()->Add(u"100%");
    combo->SetText(u"100%");
    // AutoSize has been on since NewBar, before the panel and combo box went in. Switching it off
    // and on asks for a fresh fit, and the SetBounds call below passes the resulting width on.
    Zoom->SetAutoSize(false);
    Zoom->SetAutoSize(true);
    Zoom->SetParent(Bar);
    Zoom->SetBounds(250, 0, Zoom->Width(), Zoom->Height());
    Site = new TfrxDockSite(Main);
    Site->SetName(u"LeftDockSite");
    Site->SetParent(Main);
    Site->SetTopParentWin(Main);
    Site->SetDockSite(true);
    auto* work = new TPanel(Main);
    work->SetParent(Main);
    work->SetAlign(alClient);
    work->SetCaption(u"Workspace");
    work->SetColor(clWhite);
    work->SetParentColor(false);
    Main->Show();
    Inspector = NewTool(Main, u"frxObjectInspector", u"Object Inspector", {u"Name = Memo1", u"Left = 1", u"Top = 1", u"Width = 200"});
    Tree = NewTool(Main, u"frxDataTreeForm", u"Data Tree", {u"Customers", u"  Name", u"  City", u"Orders"});
    Inspector->ManualDock(Site);
    // Placed below the inspector explicitly, which gives the order inspector, tree that the test
    // expects.
    Tree->ManualDock(Site, Inspector, alBottom);
    Align = NewBar(Main, u"AlignTB", u"Align", {u"Left", u"Center", u"Right"});
    Align->SetParent(Main);
    // Floating bounds are screen coordinates, so the form's client origin is added to place the
    // bar over the workspace wherever the form stands.
    const TPoint o = Main->ClientToScreen(Point(0, 0));
    Align->ManualFloat(Bounds(o.X + 470, o.Y + 300, Align->Width(), Align->Height()));
    (void)OnScreen;
  }
  // Main owns the bars, the site and the tool windows, so deleting it frees them and the other
  // pointers need no care.
  ~TDockingDemo() { delete Main; }
};

}  // namespace

// The arrangement docs/docking.png shows; with FENWIC_DOCKING_SHOT_MS set it stays on the real
// display that long (scripts/docking-screenshot.sh takes the picture meanwhile).
TEST(DockingPicture, ABarOfToolBarsAFloatingToolBarAndDockedToolWindows) {
  TDockingDemo d(true);
  ProcessPendingEvents();
  EXPECT_EQ(d.Bar->RowCount(), 1);
  EXPECT_EQ(d.Standard->HostDockSite(), d.Bar);
  EXPECT_EQ(d.Zoom->HostDockSite(), d.Bar);
  // Zoom was asked to stand at x = 250. If Standard is wider than that, the control bar has to
  // move Zoom to the right, still within the single row checked above.
  EXPECT_GE(d.Zoom->Left(), d.Standard->Left() + d.Standard->Width());
  EXPECT_TRUE(d.Align->Floating());
  EXPECT_EQ(d.Site->DockManager()->Clients(), (std::vector<TControl*>{d.Inspector, d.Tree}));
  EXPECT_EQ(d.Site->Width(), 180);
  EXPECT_TRUE(d.Site->Splitter()->Visible());
  // Without the variable the test ends here. A value that is no number becomes 0 through atoi, and
  // the loop then ends at once.
  if (const char* ms = std::getenv("FENWIC_DOCKING_SHOT_MS")) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(ms));
    while (std::chrono::steady_clock::now() < until) {
      ProcessPendingEvents();
      // Events are handled about every 20 ms, which keeps the windows painted without using a
      // whole processor.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}
