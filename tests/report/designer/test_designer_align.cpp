// The designer window's alignment palette: the eight commands against the first selected
// object with the restriction skips, vertical centres across bands, even spacing with
// negative and far positions, and centring in the band or on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxUndoBuffer.h"
#include "DesignerWindowSupport.h"

namespace {

class DesignerAlign : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    auto* data = new TfrxDataPage(FReport.get());
    data->SetName(u"Data");
    Page = new TfrxReportPage(FReport.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band1 = AddBand(u"Band1", 100, 60);
    Band2 = AddBand(u"Band2", 300, 80);
  }
  void TearDown() override {
    CloseDesignerWindow(D);
    FReport.reset();
  }
  TfrxMasterData* AddBand(const char16_t* Name, Extended Top, Extended Height) {
    auto* b = new TfrxMasterData(Page);
    b->SetName(Name);
    b->SetTop(Top);
    b->SetHeight(Height);
    return b;
  }
  TfrxMemoView* AddMemo(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended T, Extended W, Extended H,
                        TfrxRestrictions R = {}) {
    auto* m = new TfrxMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(L, T, W, H);
    m->SetRestrictions(R);
    return m;
  }
  void Open() {
    D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get(), false), FReport.get());
  }
  void Select(std::initializer_list<TfrxComponent*> Objs) {
    D->SelectedObjects()->Clear();
    for (TfrxComponent* c : Objs) D->SelectedObjects()->Add(c);
  }
  Integer Undo() { return D->UndoBuffer()->UndoCount(); }
  // An object's top measured from Band1's top. The window stacks the bands when it opens, and an
  // object outside its band's extent then goes to the page, so its own Top is no longer measured
  // from the band; its place relative to the band is what the commands keep.
  double BandTop(TfrxComponent* C) const { return double(C->AbsTop() - Band1->Top()); }

  std::unique_ptr<TfrxReport> FReport;
  TfrxReportPage* Page = nullptr;
  TfrxMasterData *Band1 = nullptr, *Band2 = nullptr;
  TfrxDesignerForm* D = nullptr;
};

TEST_F(DesignerAlign, EightCommandsAgainstTheFirstObjectWithSkips) {
  struct TCase {
    const char* Name;
    TToolButton* TfrxDesignerFormControls::*Button;
    // Left, Top, Width, Height of O (free), P (rfDontMove) and Q (rfDontSize) afterwards.
    TfrxRect O, P, Q;
  } cases[] = {
      {"lefts", &TfrxDesignerFormControls::AlignLeftsB, {20, 10, 40, 10}, {200, 30, 60, 20}, {20, 5, 80, 30}},
      {"horizontal centres", &TfrxDesignerFormControls::AlignHorzCentersB, {50, 10, 40, 10}, {200, 30, 60, 20},
       {30, 5, 80, 30}},
      {"rights", &TfrxDesignerFormControls::AlignRightsB, {80, 10, 40, 10}, {200, 30, 60, 20}, {40, 5, 80, 30}},
      {"tops", &TfrxDesignerFormControls::AlignTopsB, {300, 2, 40, 10}, {200, 30, 60, 20}, {150, 2, 80, 30}},
      {"vertical centres", &TfrxDesignerFormControls::AlignVertCentersB, {300, 7, 40, 10}, {200, 30, 60, 20},
       {150, -3, 80, 30}},
      {"bottoms", &TfrxDesignerFormControls::AlignBottomsB, {300, 12, 40, 10}, {200, 30, 60, 20}, {150, -8, 80, 30}},
      {"same width", &TfrxDesignerFormControls::SameWidthB, {300, 10, 100, 10}, {200, 30, 60, 20}, {150, 5, 80, 30}},
      {"same height", &TfrxDesignerFormControls::SameHeightB, {300, 10, 40, 20}, {200, 30, 60, 20}, {150, 5, 80, 30}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    D = nullptr;
    SetUp();
    TfrxMemoView* r = AddMemo(Band1, u"R", 20, 2, 100, 20);
    TfrxMemoView* o = AddMemo(Band1, u"O", 300, 10, 40, 10);
    TfrxMemoView* p = AddMemo(Band1, u"P", 200, 30, 60, 20, {rfDontMove});
    TfrxMemoView* q = AddMemo(Band1, u"Q", 150, 5, 80, 30, {rfDontSize});
    Open();
    // One selected object: nothing happens, no change is recorded.
    Select({r});
    const Integer undo = Undo();
    (D->*c.Button)->Click();
    EXPECT_EQ(Undo(), undo);
    EXPECT_FALSE(D->Modified());
    Select({r, o, p, q});
    (D->*c.Button)->Click();
    auto bounds = [this](TfrxComponent* C) { return TfrxRect{C->Left(), BandTop(C), C->Width(), C->Height()}; };
    auto same = [](const TfrxRect& A, const TfrxRect& B) {
      return std::fabs(double(A.Left - B.Left)) < 1e-6 && std::fabs(double(A.Top - B.Top)) < 1e-6 &&
             std::fabs(double(A.Right - B.Right)) < 1e-6 && std::fabs(double(A.Bottom - B.Bottom)) < 1e-6;
    };
    EXPECT_TRUE(same(bounds(o), c.O)) << o->Left() << " " << BandTop(o) << " " << o->Width() << " " << o->Height();
    EXPECT_TRUE(same(bounds(p), c.P));
    EXPECT_TRUE(same(bounds(q), c.Q)) << q->Left() << " " << BandTop(q) << " " << q->Width() << " " << q->Height();
    EXPECT_TRUE(same(bounds(r), TfrxRect{20, 2, 100, 20}));
    EXPECT_EQ(Undo(), undo + 1);
    EXPECT_TRUE(D->Modified());
  }
}

TEST_F(DesignerAlign, TopsCentresAndBottomsLineUpAcrossBands) {
  // R in the band at 100, O in the band at 300: they meet on the page, whatever their bands.
  TfrxMemoView* r = AddMemo(Band1, u"R", 20, 10, 100, 30);
  TfrxMemoView* o = AddMemo(Band2, u"O", 300, 5, 40, 10);
  Open();
  auto check = [&](TToolButton* TfrxDesignerFormControls::*Button, double Fraction) {
    Select({r, o});
    (D->*Button)->Click();
    const double rLine = double(r->AbsTop() + r->Height() * Fraction);
    const double oLine = double(o->AbsTop() + o->Height() * Fraction);
    EXPECT_NEAR(rLine, oLine, 1e-6) << Fraction;
  };
  const double rTop = double(r->AbsTop());
  check(&TfrxDesignerFormControls::AlignTopsB, 0);
  EXPECT_NEAR(double(o->AbsTop()), rTop, 1e-6);
  check(&TfrxDesignerFormControls::AlignVertCentersB, 0.5);
  EXPECT_NEAR(double(o->AbsTop()), rTop + 10, 1e-6);
  check(&TfrxDesignerFormControls::AlignBottomsB, 1);
  EXPECT_NEAR(double(o->AbsTop()), rTop + 20, 1e-6);
}

TEST_F(DesignerAlign, SpacingSortsNumericallyAndKeepsSelectionOrderOnTies) {
  struct TCase {
    const char* Name;
    std::vector<double> Lefts;     // in selection order
    std::vector<double> Expected;  // in selection order afterwards
  } cases[] = {
      // Sorted: -50 (B), -5 (D), 300 (C), 12000 (A): step (12000 + 50) / 3.
      {"negative and far", {12000, -50, 300, -5}, {12000, -50, -50 + 2 * 12050.0 / 3, -50 + 12050.0 / 3}},
      // 9999 and 10000 in numeric order; 10 before 9999.
      {"around 10,000", {10000, 10, 9999, 0}, {10000, 10000.0 / 3, 2 * 10000.0 / 3, 0}},
      // Equal keys keep the selection order: B stays second, C third.
      {"ties", {0, 50.4, 49.6, 90}, {0, 30, 60, 90}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    D = nullptr;
    SetUp();
    std::vector<TfrxMemoView*> memos;
    const char16_t* names[] = {u"A", u"B", u"C", u"D"};
    for (size_t i = 0; i < c.Lefts.size(); ++i)
      memos.push_back(AddMemo(Band1, names[i], c.Lefts[i], 10 * Extended(i), 20, 10));
    Open();
    D->SelectedObjects()->Clear();
    for (auto* m : memos) D->SelectedObjects()->Add(m);
    D->SpaceHorzB->Click();
    for (size_t i = 0; i < memos.size(); ++i) EXPECT_NEAR(double(memos[i]->Left()), c.Expected[i], 1e-6) << i;
  }
}

TEST_F(DesignerAlign, SpacingVerticallyWithTwoOrAProtectedObject) {
  TfrxMemoView* a = AddMemo(Band1, u"A", 0, -20, 20, 10);
  TfrxMemoView* b = AddMemo(Band1, u"B", 0, 5, 20, 10, {rfDontMove});
  TfrxMemoView* c = AddMemo(Band1, u"C", 0, 40, 20, 10);
  TfrxMemoView* e = AddMemo(Band1, u"E", 0, 12000, 20, 10);
  Open();
  // Two objects: nothing.
  Select({a, e});
  const Integer undo = Undo();
  D->SpaceVertB->Click();
  EXPECT_EQ(Undo(), undo);
  EXPECT_NEAR(BandTop(e), 12000, 1e-9);
  // B keeps its place; C is stepped from B as it stands.
  Select({e, c, b, a});
  D->SpaceVertB->Click();
  const double step = (12000 + 20) / 3.0;
  EXPECT_NEAR(BandTop(a), -20, 1e-6);
  EXPECT_NEAR(BandTop(b), 5, 1e-6);
  EXPECT_NEAR(BandTop(c), 5 + step, 1e-6);
  EXPECT_NEAR(BandTop(e), 12000, 1e-6);
  EXPECT_EQ(Undo(), undo + 1);
}

TEST_F(DesignerAlign, CentringInTheBandOrOnThePage) {
  TfrxMemoView* inBand = AddMemo(Band1, u"InBand", 5, 5, 100, 20);
  TfrxMemoView* fixed = AddMemo(Band1, u"Fixed", 5, 5, 100, 20, {rfDontMove});
  TfrxMemoView* onPage = AddMemo(Page, u"OnPage", 5, 1000, 100, 20);  // below every band
  Band1->SetWidth(600);
  Open();
  const Extended bandW = Band1->Width();
  ASSERT_GT(bandW, 100);
  // One object is enough; a band among the selection is no view and stays.
  Select({inBand});
  D->CenterHorzB->Click();
  EXPECT_NEAR(double(inBand->Left()), double((bandW - 100) / 2), 1e-6);
  Select({inBand, fixed, onPage, Band1});
  const Extended bandTop = Band1->Top();
  D->CenterVertB->Click();
  EXPECT_NEAR(double(inBand->Top()), 20, 1e-6);  // (60 - 20) / 2
  EXPECT_NEAR(double(fixed->Top()), 5, 1e-9);
  EXPECT_NEAR(double(Band1->Top()), double(bandTop), 1e-9);
  // Outside a band: the design surface's extent at scale 1.
  const double surfaceH = D->Workspace()->Height() / double(D->Workspace()->Scale());
  EXPECT_NEAR(double(onPage->Top()), (surfaceH - 20) / 2, 1e-6);
  D->SetScale(2);
  D->CenterHorzB->Click();
  const double surfaceW = D->Workspace()->Width() / double(D->Workspace()->Scale());
  EXPECT_NEAR(double(onPage->Left()), (surfaceW - 100) / 2, 1e-6);
  EXPECT_NEAR(double(fixed->Left()), 5, 1e-9);
  // Nothing selected: no change.
  D->SelectedObjects()->Clear();
  const Integer undo = Undo();
  D->CenterHorzB->Click();
  EXPECT_EQ(Undo(), undo);
}

}  // namespace
