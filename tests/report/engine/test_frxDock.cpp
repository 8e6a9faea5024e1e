// Dock sites: the splitter's placement, collapse and expand on the grip, the painted grip, and
// the sites' saved placement in a settings store, with damaged values.
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxDock.h"

namespace {

struct DockFixture : ::testing::Test {
  TForm form{nullptr};
  TfrxDockSite* site = nullptr;
  void SetUp() override {
    form.SetBounds(0, 0, 600, 400);
    site = new TfrxDockSite(&form);
    site->SetName(u"LeftDockSite");
    site->SetParent(&form);
  }
  void Make(TAlign align, Integer size) {
    site->SetAlign(align);
    if (align == alLeft || align == alRight) site->SetWidth(size); else site->SetHeight(size);
    site->Splitter()->SetVisible(true);
  }
  TPoint GripCentre() const {
    TDockSplitter* s = site->Splitter();
    return {s->Width() / 2, s->Height() / 2};
  }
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
  EXPECT_EQ(site->Splitter()->Parent(), &form);
  EXPECT_EQ(site->Splitter()->DockSite(), site);
}

TEST_F(DockFixture, TheSplitterTakesTheSiteAlignmentAndSitsBeyondItsEdge) {
  const struct { TAlign align; bool alongWidth; } cases[] = {
      {alTop, false}, {alBottom, false}, {alLeft, true}, {alRight, true}};
  for (const auto& c : cases) {
    Make(c.align, 80);
    TDockSplitter* s = site->Splitter();
    EXPECT_EQ(s->Align(), c.align);
    EXPECT_EQ(c.alongWidth ? s->Width() : s->Height(), 6) << c.align;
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
  EXPECT_EQ(site->SavedSize(), 120);
  PressGrip();
  EXPECT_EQ(site->Width(), 120);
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
  SimulateMouseMove(s, {}, c.X, c.Y + 19);
  EXPECT_EQ(s->Cursor(), crHandPoint);
  SimulateMouseMove(s, {}, c.X, c.Y + 20);
  EXPECT_EQ(s->Cursor(), crHSplit);
  SimulateMouseDown(s, mbLeft, {}, c.X, c.Y + 60);
  SimulateMouseMove(s, {ssLeft}, 30, c.Y + 60);
  SimulateMouseUp(s, mbLeft, {}, 30, c.Y + 60);
  EXPECT_EQ(site->Width(), 130);
  SimulateMouseMove(s, {}, 50, c.Y + 60);  // button up: no more resizing
  EXPECT_EQ(site->Width(), 130);
  Make(alTop, 50);
  SimulateMouseMove(s, {}, s->Width() / 2 + 25, 2);
  EXPECT_EQ(s->Cursor(), crVSplit);
}

TEST_F(DockFixture, TheGripIsPaintedWithSevenDots) {
  Make(alTop, 50);
  TBitmap bmp;
  GrabControl(site->Splitter(), &bmp);
  const Integer c = site->Splitter()->Width() / 2;
  TCanvas* cv = bmp.Canvas();
  const TColor face = static_cast<TColor>(RGB(208, 208, 192));
  const TColor grey = static_cast<TColor>(RGB(128, 128, 128));
  EXPECT_EQ(cv->GetPixel(c - 14, 0), face);
  EXPECT_EQ(cv->GetPixel(c + 14, 5), face);
  EXPECT_NE(cv->GetPixel(c + 15, 0), face);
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
  Make(alLeft, 140);
  site->SetSavedSize(175);
  site->DockLayout()->Place(u"ObjectInspector", 0, 200);
  site->DockLayout()->Place(u"DataTree", 1, 150, false);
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

  TForm other(nullptr);
  other.SetBounds(0, 0, 600, 400);
  auto* fresh = new TfrxDockSite(&other);
  fresh->SetName(u"LeftDockSite");
  fresh->SetParent(&other);
  RestoreDockSiteState(&ini, fresh);
  EXPECT_EQ(*fresh->DockLayout(), *site->DockLayout());
  EXPECT_EQ(fresh->Width(), 140);
  EXPECT_EQ(fresh->SavedSize(), 175);
  EXPECT_TRUE(fresh->AutoSize());
}

TEST_F(DockFixture, ASiteRestoredWithoutSizeExpandsTo100FromTheGrip) {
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
  site->DockLayout()->Place(u"Kept", 0, 40);
  TMemIniFile good(u"");
  SaveDockSiteState(&good, site);
  const String hex = good.ReadString(u"Dock4.LeftDockSite", u"Data2005", String());
  const TDockLayout before = *site->DockLayout();
  const String s = u"Dock4.LeftDockSite";
  const struct { const char* what; String data; } layouts[] = {
      {"odd length", hex.substr(0, hex.size() - 1)},
      {"not hexadecimal", u"ZZ" + hex.substr(2)},
      {"truncated layout", hex.substr(0, hex.size() - 6)},
      {"foreign stream", u"54504630"},
  };
  for (const auto& c : layouts) {
    TMemIniFile ini(u"");
    site->DockLayout()->Place(u"Other", 0, 1);
    *site->DockLayout() = before;
    ini.WriteString(s, u"Data2005", c.data);
    RestoreDockSiteState(&ini, site);
    EXPECT_EQ(*site->DockLayout(), before) << c.what;
  }
  const struct { const char* what; const char16_t* width; const char16_t* size; Integer wantW, wantSize; } sizes[] = {
      {"no numbers", u"wide", u"big", 120, 100},
      {"negative", u"-50", u"-3", 0, 100},
      {"absurd", u"1000000000", u"1000000000", Screen->Width(), std::max(Screen->Width(), Screen->Height())},
  };
  for (const auto& c : sizes) {
    site->SetWidth(120);
    TMemIniFile ini(u"");
    ini.WriteString(s, u"Width", c.width);
    ini.WriteString(s, u"Size", c.size);
    RestoreDockSiteState(&ini, site);
    EXPECT_EQ(site->Width(), c.wantW) << c.what;
    EXPECT_EQ(site->SavedSize(), c.wantSize) << c.what;
  }
}

TEST_F(DockFixture, ReloadDockedControlLooksInTheTopWindowThenApplicationWide) {
  TForm top(nullptr);
  auto* inspector = new TPanel(&top);
  inspector->SetName(u"frxObjectInspector1");
  site->SetTopParentWin(&top);
  TControl* found = nullptr;
  site->ReloadDockedControl(u"ObjectInspector", found);
  EXPECT_EQ(found, inspector);
  site->ReloadDockedControl(String(), found);
  EXPECT_EQ(found, inspector);
  TForm globalForm(nullptr);
  globalForm.SetName(u"GlobalToolWindow");
  TForm empty(nullptr);
  site->SetTopParentWin(&empty);
  site->ReloadDockedControl(u"GlobalToolWindow", found);
  EXPECT_EQ(found, &globalForm);
}
