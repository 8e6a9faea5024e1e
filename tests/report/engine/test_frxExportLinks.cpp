// The preview's object links (ObjectOver): hit test, cursor, status texts and hints, page and
// anchor links, links through the desktop (only web pages and mail), clicks passed to the
// report, changed pages and drill-down headers.
#include <gtest/gtest.h>

#include "platform/ui/ShellAPI.h"
#include "tests/report/engine/ExportFixture.h"

namespace {

using Strings = std::vector<std::string>;

class LinksTest : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    FOldShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(StringToUtf8(Target));
      return true;
    });
    Report->OnClickObject = [this](TfrxView* v, TMouseButton b, TShiftState, bool& Modified) {
      Clicks.push_back(StringToUtf8(v->Name()) + (b == mbLeft ? " left" : " right"));
      Modified = ModifyOnClick;
      if (Modified) static_cast<TfrxMemoView*>(v)->SetText(u"clicked");
    };
    Report->OnDblClickObject = [this](TfrxView* v, TMouseButton, TShiftState, bool&) {
      Clicks.push_back(StringToUtf8(v->Name()) + " double");
    };
    Report->OnMouseOverObject = [this](TfrxView* v) { Overs.push_back(StringToUtf8(v->Name())); };
  }
  void TearDown() override {
    SetShellOpenHandler(FOldShell);
    ExportFixture::TearDown();
  }

  // Five pages without margins; the data band (top 100) carries "Link" at 200 and "Hinted"
  // at 300, each 50 x 18.
  void BuildLinks(const std::function<void(TfrxReportPage*)>& SetupPage = nullptr) {
    Build(
        5,
        [](TfrxMasterData* Band) {
          TfrxMemoView* link = AddMemo(Band, u"Link", 200);
          link->SetWidth(50);
          TfrxMemoView* hinted = AddMemo(Band, u"Hinted", 300);
          hinted->SetWidth(50);
          hinted->SetHint(u"Short|Long text");
          hinted->SetShowHint(true);
        },
        [&](TfrxReportPage* Page) {
          Page->SetLeftMargin(0);
          Page->SetTopMargin(0);
          if (SetupPage) SetupPage(Page);
        });
  }
  TfrxView* View(Integer Page, const char16_t* Name) {
    return ObjectAs<TfrxView>(Pages->GetPage(Page)->FindObject(Name));
  }
  // The pointer at (X, Y) on page Index at scale 1 with the paper corner at 0, 0.
  TCursor Over(Integer X, Integer Y, bool Click = false, TMouseButton Button = mbLeft, Integer Index = 0,
               bool DBClick = false) {
    TCursor cursor = crDefault;
    Pages->ObjectOver(Index, X, Y, Button, TShiftState{}, 1, 0, 0, Click, cursor, DBClick);
    return cursor;
  }
  void Reset() {
    Report->Status.clear();
    Opened.clear();
    Clicks.clear();
    Overs.clear();
    if (Preview) Preview->Log.clear();
  }

  Strings Opened, Clicks, Overs;
  bool ModifyOnClick = false;

 private:
  TShellOpenHandler FOldShell;
};

TEST_F(LinksTest, APageLinkShowsTheHandAndTurnsThePageOnClick) {
  BuildLinks();
  TFakePreview* preview = AttachPreview();
  View(0, u"Link")->SetURL(u"@4");
  Reset();
  EXPECT_EQ(Over(210, 105), crHandPoint);
  EXPECT_EQ(Report->Status, (Strings{"S:", "H:", "S:@4"}));
  EXPECT_EQ(Overs, Strings{"Link"});
  EXPECT_TRUE(Clicks.empty());
  Reset();
  EXPECT_EQ(Over(210, 105, true), crHandPoint);
  EXPECT_EQ(preview->Log, Strings{"PageNo 4"});
  EXPECT_EQ(Clicks, Strings{"Link left"});
  EXPECT_TRUE(Overs.empty());
  // A view's own cursor wins over the hand.
  View(0, u"Link")->SetCursor(crHelp);
  EXPECT_EQ(Over(210, 105), crHelp);
  // Nothing under the pointer: the cursor comes back unchanged, the status texts are cleared.
  Reset();
  EXPECT_EQ(Over(5, 5), crDefault);
  EXPECT_EQ(Report->Status, (Strings{"S:", "H:"}));
}

TEST_F(LinksTest, AnAnchorLinkScrollsToTheAnchor) {
  BuildLinks();
  TFakePreview* preview = AttachPreview();
  Pages->SetCurPage(2);
  Report->Engine()->SetCurY(300);
  Pages->AddAnchor(u"Total");
  View(0, u"Link")->SetURL(u"#total");
  Reset();
  Over(210, 105, true);
  EXPECT_EQ(preview->Log, Strings{"SetPosition 3 300"});
  EXPECT_EQ(Clicks, Strings{"Link left"});
  // An anchor that is not there: no jump, the click still reaches the report.
  View(0, u"Link")->SetURL(u"#missing");
  Reset();
  Over(210, 105, true);
  EXPECT_TRUE(preview->Log.empty());
  EXPECT_EQ(Clicks, Strings{"Link left"});
}

TEST_F(LinksTest, OnlyWebAndMailLinksGoToTheDesktop) {
  BuildLinks();
  struct {
    String URL;
    bool Opens;
  } cases[] = {
      {u"http://example.com/a?b=1", true},
      {u"HTTPS://EXAMPLE.COM", true},
      {u"mailto:someone@example.com", true},
      {u"file:///etc/passwd", false},
      {u"/usr/bin/xterm", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.com", false},
      {u" http://example.com", false},  // not a link of the kinds above
      {u"http:" + String(100000, u'a'), true},
  };
  for (auto& k : cases) {
    View(0, u"Link")->SetURL(k.URL);
    Reset();
    EXPECT_EQ(Over(210, 105, true), crHandPoint);
    EXPECT_EQ(Opened.size(), k.Opens ? 1u : 0u) << StringToUtf8(k.URL.substr(0, 40));
    if (k.Opens && !Opened.empty()) {
      EXPECT_EQ(Opened[0], StringToUtf8(k.URL));
    }
    // The link shows in the status bar whether it opens or not, and the click is passed on.
    EXPECT_EQ(Report->Status.back(), "S:" + StringToUtf8(k.URL));
    EXPECT_EQ(Clicks, Strings{"Link left"});
  }
}

TEST_F(LinksTest, MalformedLinksDoNothing) {
  BuildLinks();
  TFakePreview* preview = AttachPreview();
  TfrxXMLItem* anchors = Pages->XMLDoc()->Root()->FindItem(u"anchors");
  anchors->Add(u"item")->SetText(u"text=\"badpage\" page=\"x\" top=\"10\"");
  anchors->Add(u"item")->SetText(u"text=\"badtop\" page=\"1\" top=\"\"");
  anchors->Add(u"item")->SetText(u"text=\"huge\" page=\"2147483647\" top=\"0\"");
  anchors->Add(u"item")->SetText(u"text=\"far\" page=\"500\" top=\"0\"");
  struct {
    const char16_t* URL;
    Strings PreviewLog;
    bool Clicked;
  } cases[] = {
      {u"@abc", {}, false},
      {u"@", {}, false},
      {u"@99999999999", {}, false},
      {u"@-5", {"PageNo -5"}, true},  // a whole number: the preview clamps it
      {u"#badpage", {}, false},
      {u"#badtop", {}, false},
      {u"#huge", {}, false},
      {u"#far", {"SetPosition 501 0"}, true},  // past the last page: the preview clamps it
  };
  for (auto& k : cases) {
    View(0, u"Link")->SetURL(k.URL);
    Reset();
    EXPECT_NO_THROW(Over(210, 105, true)) << StringToUtf8(k.URL);
    EXPECT_EQ(preview->Log, k.PreviewLog) << StringToUtf8(k.URL);
    EXPECT_EQ(Clicks.size(), k.Clicked ? 1u : 0u) << StringToUtf8(k.URL);
  }
}

TEST_F(LinksTest, TheViewOnTopReacts) {
  BuildLinks();
  // Two views on the same spot: the later one in the page's objects is painted on top.
  TfrxComponent* band = Pages->GetPage(0)->FindObject(u"MasterData1");
  TfrxMemoView* under = AddMemo(band, u"Under", 400);
  under->SetCursor(crCross);
  TfrxMemoView* over = AddMemo(band, u"Over", 400);
  over->SetCursor(crHelp);
  Reset();
  EXPECT_EQ(Over(410, 105), crHelp);
  EXPECT_EQ(Overs, Strings{"Over"});
  // A view inside another comes after it: the inner one reacts, at its absolute place.
  TfrxMemoView* box = AddMemo(band, u"Box", 500);
  TfrxMemoView* inner = AddMemo(box, u"Inner", 20);
  inner->SetTop(5);
  Reset();
  Over(525, 110);
  Over(515, 110);
  Over(525, 104);
  EXPECT_EQ(Overs, (Strings{"Inner", "Box", "Box"}));
}

TEST_F(LinksTest, TheHitTestExcludesTheRightAndBottomEdgesAndFollowsScaleAndMargins) {
  BuildLinks([](TfrxReportPage* Page) {
    Page->SetLeftMargin(10);
    Page->SetRightMargin(20);
    Page->SetTopMargin(5);
    Page->SetMirrorMargins(true);
  });
  const Extended c = 3.77953L;
  struct {
    Integer Index;
    Extended Margin;
  } pages[] = {{0, 10}, {1, 20}};
  for (auto& p : pages) {
    // Scale 2, paper corner at (7, 9): Link spans 200..250 x 100..118 inside the margins.
    const Integer x0 = frxRound(7 + 2 * c * p.Margin) + 400, x1 = frxRound(7 + 2 * c * p.Margin) + 500;
    const Integer y0 = frxRound(9 + 2 * c * 5) + 200, y1 = frxRound(9 + 2 * c * 5) + 236;
    auto hits = [&](Integer X, Integer Y) {
      Overs.clear();
      TCursor cursor = crDefault;
      Pages->ObjectOver(p.Index, X, Y, mbLeft, TShiftState{}, 2, 7, 9, false, cursor);
      return !Overs.empty() && Overs[0] == "Link";
    };
    EXPECT_TRUE(hits(x0, y0)) << p.Index;
    EXPECT_TRUE(hits(x1 - 1, y1 - 1)) << p.Index;
    EXPECT_FALSE(hits(x1, y0)) << p.Index;
    EXPECT_FALSE(hits(x0, y1)) << p.Index;
    EXPECT_FALSE(hits(x0 - 1, y0)) << p.Index;
  }
}

TEST_F(LinksTest, HintsSplitAtTheBarWhenThePreviewUsesReportHints) {
  BuildLinks();
  TFakePreview* preview = AttachPreview();
  Reset();
  Over(310, 105);
  EXPECT_TRUE(preview->Log.empty()) << "without UseReportHints the report's hints are not shown";
  preview->SetUseReportHints(true);
  Reset();
  Over(310, 105);
  EXPECT_EQ(preview->Log, (Strings{"Hint Short", "ShowHint 1"}));
  EXPECT_EQ(Report->Status, (Strings{"S:", "H:", "H:Long text"}));
  View(0, u"Hinted")->SetHint(u"one\x01text");
  Reset();
  Over(310, 105);
  EXPECT_EQ(preview->Log, (Strings{"Hint one\x01text", "ShowHint 1"}));
  EXPECT_EQ(Report->Status.back(), "H:one\x01text");
  // Over another view the hint of the view passed on the way is switched off.
  Reset();
  Over(210, 105);
  EXPECT_EQ(preview->Log, Strings{"ShowHint 0"});
}

TEST_F(LinksTest, AClickThatChangesTheViewStoresThePage) {
  BuildLinks();
  TFakePreview* preview = AttachPreview();
  ModifyOnClick = true;
  Reset();
  Over(210, 105, true);
  EXPECT_EQ(preview->Log, Strings{"Invalidate"});
  EXPECT_EQ(static_cast<TfrxMemoView*>(View(0, u"Link"))->Text(), u"clicked\r\n");
  // A click handler that rebuilds another page with a one-page cache: the clicked page is
  // gone, nothing is stored from it.
  Report->PreviewOptions()->FPagesInCache = 1;
  View(0, u"Link");
  Report->OnClickObject = [&](TfrxView*, TMouseButton, TShiftState, bool& Modified) {
    Pages->GetPage(1);
    Modified = true;
  };
  Reset();
  EXPECT_NO_THROW(Over(210, 105, true));
  EXPECT_EQ(preview->Log, Strings{"Invalidate"});
  // A double click goes to the double-click event.
  ModifyOnClick = false;
  Reset();
  Over(210, 105, true, mbRight, 0, true);
  EXPECT_EQ(Clicks, Strings{"Link double"});
}

TEST_F(LinksTest, NothingHappensForBadPagesOrWhileTheEngineRuns) {
  BuildLinks();
  View(0, u"Link")->SetURL(u"@2");
  for (Integer index : {-1, 5, 1000}) {
    Reset();
    EXPECT_EQ(Over(210, 105, true, mbLeft, index), crDefault);
    EXPECT_TRUE(Report->Status.empty());
    EXPECT_TRUE(Clicks.empty());
  }
  Pages->SetEngine(Report->Engine());
  Report->Engine()->SetRunning(true);
  Reset();
  EXPECT_EQ(Over(210, 105, true), crDefault);
  EXPECT_TRUE(Report->Status.empty());
  Report->Engine()->SetRunning(false);
  // A page that cannot be rebuilt from a damaged file.
  Pages->XMLDoc()->Root()->FindItem(u"previewpages")->Items(3)->SetName(u"page77");
  Reset();
  EXPECT_NO_THROW(Over(210, 105, true, mbLeft, 3));
  EXPECT_TRUE(Report->Status.empty());
}

// ---------------------------------------------------------------------------------------
// Drill-down headers

class DrillTest : public LinksTest {
 protected:
  // One page: a drill-down group header at 50 (height 20) with a text at 0..90, and a data
  // band at 100.
  void BuildDrill() {
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetLeftMargin(0);
    page->SetTopMargin(0);
    auto* header = new TfrxGroupHeader(page);
    header->SetName(u"GroupHeader1");
    header->SetBounds(0, 50, 700, 20);
    header->SetDrillDown(true);
    header->SetDrillName(u"g1");
    AddMemo(header, u"GroupMemo", 0);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"MasterData1");
    band->SetBounds(0, 100, 700, 20);
    AddMemo(band, u"DataMemo", 0);
    Pages->Initialize();
    Pages->AddSourcePage(page);
    Pages->BeginPass();
    Pages->AddPage(page);
    Pages->AddObject(header);
    Pages->AddObject(band);
    Pages->Finish();
  }
};

TEST_F(DrillTest, ALeftClickOnTheHeaderTogglesItsDrillNameAndRefreshes) {
  BuildDrill();
  TFakePreview* preview = AttachPreview();
  // On the header's text and on its empty part alike.
  for (Integer x : {10, 300}) {
    Reset();
    EXPECT_EQ(Over(x, 55, true), crHandPoint);
    EXPECT_EQ(Report->DrillState()->Text(), u"g1\r\n");
    EXPECT_EQ(preview->Log, Strings{"RefreshReport"});
    EXPECT_TRUE(Clicks.empty()) << "a drill-down click is not a view click";
    Reset();
    Over(x, 55, true);
    EXPECT_EQ(Report->DrillState()->Count(), 0);
  }
}

TEST_F(DrillTest, ARightClickOrAMoveOnlyShowsTheHand) {
  BuildDrill();
  TFakePreview* preview = AttachPreview();
  Reset();
  EXPECT_EQ(Over(10, 55, true, mbRight), crHandPoint);
  EXPECT_EQ(Over(10, 55, false), crHandPoint);
  EXPECT_EQ(Report->DrillState()->Count(), 0);
  EXPECT_TRUE(preview->Log.empty());
  EXPECT_EQ(Overs, (Strings{"GroupMemo", "GroupMemo"}));
  // Outside the header nothing of it applies.
  EXPECT_EQ(Over(10, 105, true), crDefault);
  EXPECT_EQ(Report->DrillState()->Count(), 0);
}

}  // namespace
