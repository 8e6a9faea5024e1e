// The report object model's core: the component tree, the service bases and the
// process-wide state, the dataset interface and the registries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace {

// The test program starts the report model once, as the application does.
class TfrxModelEnvironment : public ::testing::Environment {
 public:
  // Runs before the first test, because the tests use what the start-up fills in, such as the
  // dataset list, the locks and the class names. StartupAndShutdownOrder shuts the model down and
  // starts it again in the middle of the run, so it must leave the model started for the tests
  // after it and for TearDown.
  void SetUp() override { frxClassStartup(); }
  void TearDown() override { frxClassShutdown(); }
};
// googletest takes ownership of the environment, so nothing here deletes it. The constant exists
// only so that the registration runs during static initialisation, before the tests are started.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TfrxModelEnvironment);

}  // namespace

// Small report object classes standing in for the ones later parts of the model add.
class TfrxTestMemoView : public TfrxView {
  FENWIC_CLASS(TfrxTestMemoView, TfrxView)
 public:
  // The flag is read while the constructor body runs. That is the only moment that shows whether
  // DesignCreate marked the object before constructing it; a check afterwards could not tell the
  // two orders apart.
  explicit TfrxTestMemoView(TComponent* AOwner) : TfrxView(AOwner) { DesigningInConstructor = IsDesigning(); }
  bool DesigningInConstructor = false;
  // Starts at a value that no test passes in, so that a DesignCreated call which never came
  // differs from one that brought 0 or 3.
  Word ReceivedFlags = 0xFFFF;

 protected:
  void DesignCreated(Word Flags) override { ReceivedFlags = Flags; }
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestMemoView, TfrxView)

class TfrxTestPictureView : public TfrxView {
  FENWIC_CLASS(TfrxTestPictureView, TfrxView)
 public:
  explicit TfrxTestPictureView(TComponent* AOwner) : TfrxView(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestPictureView, TfrxView)

class TfrxTestGroup : public TfrxReportComponent {
  FENWIC_CLASS(TfrxTestGroup, TfrxReportComponent)
 public:
  explicit TfrxTestGroup(TComponent* AOwner) : TfrxReportComponent(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestGroup, TfrxReportComponent)

// A dialog control without a native control (the report model makes none).
class TfrxTestButtonControl : public TfrxDialogControl {
  FENWIC_CLASS(TfrxTestButtonControl, TfrxDialogControl)
 public:
  explicit TfrxTestButtonControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    // The size matters to DialogControlWithoutControlKeepsItsValues: at 75 by 25 the pixel (10,
    // 10) it looks at lies inside the button, so a white pixel there means that nothing was
    // painted.
    SetWidth(75);
    SetHeight(25);
  }
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestButtonControl, TfrxDialogControl)

// ---------------------------------------------------------------------------------------
// ComponentTree

TEST(ComponentTree, CreationOwnershipAndDefaults) {
  TfrxReport report(nullptr);
  // The constructor argument is the tree parent, and the report is reached through it and becomes
  // the owner. The test therefore deletes none of these objects at its end; the report on the
  // stack frees what it owns.
  auto* page = new TfrxDataPage(&report);
  auto* group = new TfrxTestGroup(page);
  auto* memo = new TfrxTestMemoView(group);
  // Owned by the report, held in the tree by Parent/Objects.
  EXPECT_EQ(memo->Owner(), &report);
  EXPECT_EQ(group->Owner(), &report);
  EXPECT_EQ(memo->Parent(), group);
  EXPECT_EQ(group->Objects()->Count(), 1);
  EXPECT_EQ(memo->Report(), &report);
  EXPECT_EQ(memo->Page(), page);
  EXPECT_EQ(page->Width(), 1000);
  EXPECT_EQ(page->Height(), 1000);
  EXPECT_EQ(U8(memo->BaseName()), "TestMemo");
  EXPECT_EQ(U8(group->BaseName()), "TestGroup");
  EXPECT_TRUE(memo->frComponentStyle().Contains(csPreviewVisible));
  EXPECT_TRUE(memo->frComponentStyle().Contains(csDefaultDiff));
  EXPECT_EQ(U8(memo->Font()->Name()), "Arial");
  EXPECT_EQ(memo->Font()->Size(), 10);
  EXPECT_EQ(memo->Font()->Charset(), DEFAULT_CHARSET);
  EXPECT_TRUE(memo->Visible());
  EXPECT_TRUE(memo->ParentFont());
  // An object outside a report: owned by its plain owner, no parent.
  TComponent holder(nullptr);
  auto* loose = new TfrxTestMemoView(&holder);
  EXPECT_EQ(loose->Owner(), &holder);
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(loose->Report(), nullptr);
  // Freeing a child takes it out of its parent's list.
  delete memo;
  EXPECT_EQ(group->Objects()->Count(), 0);
}

TEST(ComponentTree, DesignCreateMarksDesigningBeforeConstruction) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  // DesignCreate works from a class reference and returns the base type, hence the cast. The 3 has
  // to arrive unchanged in DesignCreated, and the page has to become the parent, as with an
  // ordinary construction.
  auto* v = static_cast<TfrxTestMemoView*>(TfrxComponent::DesignCreate(TfrxTestMemoView::StaticClass(), page, 3));
  EXPECT_TRUE(v->DesigningInConstructor);
  EXPECT_EQ(v->ReceivedFlags, 3);
  EXPECT_EQ(v->Parent(), page);
  auto* plain = new TfrxTestMemoView(page);
  EXPECT_FALSE(plain->IsDesigning());
  // The class reference is checked at run time: TFont is not a report component, so the call
  // raises an error instead of handing back a wrongly typed object.
  EXPECT_THROW(TfrxComponent::DesignCreate(TFont::StaticClass(), page, 0), EInvalidOperation);
}

TEST(ComponentTree, AllObjectsPreOrderAndFindObject) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  page->SetName(u"Page1");
  auto* a = new TfrxTestGroup(page);
  a->SetName(u"A");
  auto* a1 = new TfrxTestMemoView(a);
  a1->SetName(u"A1");
  auto* b = new TfrxTestGroup(page);
  b->SetName(u"B");
  // The list leaves out the report itself and puts each object before its children and its later
  // siblings. With A1 below A the order is page, A, A1, B; a walk level by level would give page,
  // A, B, A1.
  TList* all = report.AllObjects();
  ASSERT_EQ(all->Count(), 4);
  EXPECT_EQ(all->Items(0), page);
  EXPECT_EQ(all->Items(1), a);
  EXPECT_EQ(all->Items(2), a1);
  EXPECT_EQ(all->Items(3), b);
  // The search ignores case: "a1" finds the object named A1.
  EXPECT_EQ(report.FindObject(u"a1"), a1);
  EXPECT_EQ(report.FindObject(u"B"), b);
  EXPECT_EQ(report.FindObject(u"nothing"), nullptr);
  EXPECT_EQ(a->FindObject(u"B"), nullptr);  // only below the object
  // Moving an object to another parent.
  a1->SetParent(b);
  // SetParent changes both lists in one step: the object leaves the old parent's list and enters
  // the new one's, so it is never left in two places by a move.
  EXPECT_EQ(a->Objects()->Count(), 0);
  EXPECT_EQ(b->Objects()->Items(0), a1);
}

TEST(ComponentTree, ParentCycleIsRefusedAndTreeUnchanged) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* a = new TfrxTestGroup(page);
  auto* b = new TfrxTestGroup(a);
  auto* c = new TfrxTestMemoView(b);
  // Three kinds of cycle are tried: the object itself, an object two levels below it, and a page
  // put under its own grandchild. The check has to come before any list is touched, as the parents
  // and the count of 4 below must be the same as before.
  EXPECT_THROW(a->SetParent(a), EInvalidOperation);
  EXPECT_THROW(a->SetParent(c), EInvalidOperation);
  EXPECT_THROW(page->SetParent(b), EInvalidOperation);
  EXPECT_EQ(a->Parent(), page);
  EXPECT_EQ(page->Parent(), &report);
  EXPECT_EQ(report.AllObjects()->Count(), 4);
  // AbsLeft adds up the positions along the parents, so an answer of 0 also shows that the chain
  // from c still ends at the report.
  EXPECT_NEAR(static_cast<double>(c->AbsLeft()), 0.0, 1e-9);
}

TEST(ComponentTree, ClearKeepsInheritedChildren) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* inherited = new TfrxTestGroup(page);
  inherited->SetAncestor(true);
  auto* below = new TfrxTestMemoView(inherited);
  (void)below;
  new TfrxTestMemoView(page);
  new TfrxTestMemoView(page);
  // Of the page's three children the two plain views are freed. The inherited group stays in the
  // list but is cleared in turn, so the view below it goes too.
  page->Clear();
  ASSERT_EQ(page->Objects()->Count(), 1);
  EXPECT_EQ(page->Objects()->Items(0), inherited);
  EXPECT_EQ(inherited->Objects()->Count(), 0);  // the inherited child was cleared
}

TEST(ComponentTree, Names) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> existing;
    String expected;
  };
  // The smallest free number is taken, not the highest plus one: with 1 and 3 in use the answer is
  // 2. Names are compared as text without case, so testmemo1 blocks TestMemo1, while TestMemo02
  // does not block TestMemo2.
  for (const Case& c : std::vector<Case>{{"gap", {u"TestMemo1", u"TestMemo3"}, u"TestMemo2"},
                                         {"none", {}, u"TestMemo1"},
                                         {"case and leading zero", {u"testmemo1", u"TestMemo02"}, u"TestMemo2"},
                                         {"other stems", {u"TestMemoX1", u"Memo1"}, u"TestMemo1"}}) {
    SCOPED_TRACE(c.name);
    TfrxReport report(nullptr);
    auto* page = new TfrxDataPage(&report);
    for (const char16_t* n : c.existing) (new TfrxTestMemoView(page))->SetName(n);
    // The new view sits one level deeper than the existing ones, so a search among its siblings
    // alone would find nothing and wrongly answer TestMemo1.
    auto* fresh = new TfrxTestMemoView(new TfrxTestGroup(page));
    fresh->CreateUniqueName();
    EXPECT_EQ(U8(fresh->Name()), U8(c.expected));
  }

  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* m1 = new TfrxTestMemoView(page);
  m1->SetName(u"Memo1");
  auto* m2 = new TfrxTestMemoView(new TfrxTestGroup(page));
  m2->SetName(u"Memo2");
  // A duplicate (ignoring case) anywhere in the report.
  try {
    // The two views have different parents, which shows that the check covers the whole report.
    // The refused name must leave the old one in place, as the line after the handler confirms.
    m2->SetName(u"MEMO1");
    FAIL() << "no error";
  } catch (const EDuplicateName& e) {
    EXPECT_EQ(U8(e.Message()), "Duplicate name");
  }
  EXPECT_EQ(U8(m2->Name()), "Memo2");
  // The same name in another case is ignored.
  m1->SetName(u"MEMO1");
  EXPECT_EQ(U8(m1->Name()), "Memo1");
  // An invalid identifier: the platform's name error, the old name stays.
  EXPECT_THROW(m1->SetName(u"1 bad"), EComponentError);
  EXPECT_EQ(U8(m1->Name()), "Memo1");
  // An inherited object cannot be renamed.
  m1->SetAncestor(true);
  try {
    m1->SetName(u"Other");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "clCantRen");
  }
  EXPECT_EQ(U8(m1->Name()), "Memo1");
}

// Renames and CreateUniqueName answer from an index of the report's names; whatever changes
// the tree or a name, their answers must equal those of a walk over AllObjects.
TEST(ComponentTree, NameChecksFollowEveryChangeOfTheTree) {
  // Two reports are needed because an object can move from the tree of one to the tree of the
  // other while its owner stays the same. The two checks on a name, by tree and by owner, then
  // give different answers.
  TfrxReport a(nullptr), b(nullptr);
  auto* pageA = new TfrxDataPage(&a);
  auto* pageA2 = new TfrxDataPage(&a);
  auto* pageB = new TfrxDataPage(&b);
  auto* g1 = new TfrxTestGroup(pageA);
  auto* g2 = new TfrxTestGroup(pageA);
  auto* probe = new TfrxTestMemoView(pageA2);
  // What a walk says: another object of the report (or the report) has the name.
  auto takenByWalk = [](TfrxReport& r, const TfrxComponent* self, const String& n) {
    // AllObjects leaves the report out, so its own name is compared first. With nullptr for self
    // no object is excepted, which is how the unique lambda below asks whether a name is used at
    // all.
    if (SameText(r.Name(), n)) return &r != self;
    TList* all = r.AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(all->Items(i));
      if (c != self && SameText(c->Name(), n)) return true;
    }
    return false;
  };
  // What the framework owner says (objects stay owned by the report they were made in).
  auto ownedElsewhere = [](const TComponent* self, const String& n) {
    // Example: once g2 has moved to pageB, the name TestMemo10 is no longer in the tree of report
    // a, but a still owns that view. Renaming probe to it passes the report's check and is then
    // refused by the owner, so the expected answer is "owner".
    for (Integer i = 0; i < self->Owner()->ComponentCount(); ++i)
      if (self->Owner()->Components(i) != self && SameText(self->Owner()->Components(i)->Name(), n)) return true;
    return false;
  };
  // Tries a rename and tells which check refused it: "report" for the model's own duplicate error,
  // "owner" for the framework's. A successful rename is undone at once, so a check leaves the tree
  // and the names as it found them and can be repeated after each step.
  auto outcome = [](TfrxComponent* obj, const String& n) -> std::string {
    const String old = obj->Name();
    try {
      obj->SetName(n);
    } catch (const EDuplicateName& e) {
      EXPECT_EQ(U8(e.Message()), "Duplicate name");
      EXPECT_EQ(obj->Name(), old);
      return "report";
    } catch (const EComponentError&) {
      EXPECT_EQ(obj->Name(), old);
      return "owner";
    }
    obj->SetName(old);
    return "free";
  };
  auto expected = [&](TfrxReport& r, TfrxComponent* obj, const String& n) -> std::string {
    // The report's check is asked before the owner's, so a name that both would refuse counts as
    // "report". The two must stay in this order to match SetName.
    return takenByWalk(r, obj, n) ? "report" : ownedElsewhere(obj, n) ? "owner" : "free";
  };
  // Each name is in use at some of the steps below and free at others, and several are written in
  // another case, so that an index comparing exact text would be caught.
  const std::vector<String> names{u"TestMemo1", u"testmemo3", u"TestMemo10", u"TESTMEMO12", u"Renamed",
                                  u"Loose1", u"Group1", u"Group2", u"Twelve"};
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const String& n : names) {
      // probe hangs from the second page of report a and pageB belongs to report b, so every step
      // is checked from both reports. Neither is itself moved by the steps.
      EXPECT_EQ(outcome(probe, n), expected(a, probe, n)) << U8(n);
      EXPECT_EQ(outcome(pageB, n), expected(b, pageB, n)) << U8(n);
    }
  };
  // A new view named by CreateUniqueName gets the smallest number a walk finds free.
  auto unique = [&](const char* step, TfrxReport& r, TfrxComponent* parent) {
    SCOPED_TRACE(step);
    // The number is worked out by the slow walk before the new view exists, and CreateUniqueName
    // then has to arrive at the same one.
    Integer k = 1;
    while (takenByWalk(r, nullptr, u"TestMemo" + IntToStr(k))) ++k;
    auto* v = new TfrxTestMemoView(parent);
    v->CreateUniqueName();
    EXPECT_EQ(U8(v->Name()), U8(u"TestMemo" + IntToStr(k)));
    return v;
  };
  g1->SetName(u"Group1");
  g2->SetName(u"Group2");
  std::vector<TfrxTestMemoView*> v;
  // Twelve views carry the numbers past 9, so numbers of two digits are covered. The first six go
  // into g1 and TestMemo7 to TestMemo12 into g2, the band that later changes reports.
  for (int i = 0; i < 12; ++i) {
    auto* m = new TfrxTestMemoView(i < 6 ? g1 : g2);
    m->CreateUniqueName();
    v.push_back(m);
  }
  EXPECT_EQ(U8(v[11]->Name()), "TestMemo12");
  check("built");
  delete v[2];  // TestMemo3 is free again
  check("freed");
  // Number 3 is the smallest one free after the delete, so the new view becomes TestMemo3. Storing
  // it in v[2] also replaces the pointer to the freed view.
  v[2] = unique("freed", a, g1);
  v[9]->SetName(u"Renamed");  // TestMemo10 is free again
  check("renamed");
  v[9]->SetName(u"TestMemo10");
  v[11]->SetName(u"Twelve");  // a two-digit number is free again
  // TestMemo1 to TestMemo11 are in use again and the former TestMemo12 is now called Twelve, so
  // the expected name is TestMemo12.
  unique("two digits", a, g1);
  // A band moves to another report with its views.
  g2->SetParent(pageB);
  check("moved to another report");
  // Report b now holds TestMemo7 to TestMemo11 and Twelve, so the new view is named TestMemo1.
  // When g2 goes back to pageA, it meets the TestMemo1 that g1 has held from the beginning, and
  // the index has to count both.
  unique("moved to another report", b, g2);
  // Back again, with a view made in the other report: two objects of one name in the tree.
  g2->SetParent(pageA);
  check("moved back");
  // The list changed directly: the band's views are out of the report's tree, then back.
  pageA->Objects()->Remove(g1);
  // The list was changed without SetParent, so the index cannot rely on parent changes alone.
  // Group1 is now missing from the walk although report a still owns the band, and the answer for
  // probe turns from "report" into "owner".
  check("taken out of the list");
  pageA->Objects()->Add(g1);
  check("put back into the list");
  // An object reached twice stays in the report while one of its places remains.
  pageA2->Objects()->Add(v[0]);
  check("reached twice");
  // v[0] was listed under both g1 and pageA2. Taking away one entry must not drop its name from
  // the index, because the walk still reaches it through g1.
  pageA2->Objects()->Remove(v[0]);
  check("reached once again");
  unique("after reaching twice", a, g1);
  // A tree built outside any report joins one, then goes.
  auto* loose = new TfrxTestGroup(nullptr);
  (new TfrxTestMemoView(loose))->SetName(u"Loose1");
  // A whole tree joins at once: the view inside was named while it belonged to no report, so its
  // name has to enter the index together with its parent.
  loose->SetParent(pageA2);
  check("joined");
  delete loose;
  check("loose tree freed");
}

TEST(ComponentTree, FontPropagation) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* band = new TfrxTestGroup(page);
  auto* child = new TfrxTestMemoView(band);
  auto* sub = new TfrxTestGroup(band);
  auto* grandchild = new TfrxTestMemoView(sub);
  auto* own = new TfrxTestMemoView(sub);
  TFont f;
  f.SetName(u"Courier New");
  f.SetSize(14);
  // Setting a font of its own switches ParentFont off, which is what shields this view from the
  // band's changes below.
  own->SetFont(&f);
  EXPECT_FALSE(own->ParentFont());

  // The band's font object is edited in place, with no call to SetFont. The change still has to
  // reach the band, clear its ParentFont and travel down through each child that follows its
  // parent, including grandchild by way of sub.
  band->Font()->SetStyle({fsBold});
  band->Font()->SetSize(12);
  EXPECT_FALSE(band->ParentFont());
  struct Row {
    TfrxComponent* obj;
    const char* name;
    Integer size;
    bool bold;
    bool parentFont;
  };
  for (const Row& r : std::vector<Row>{{child, "Arial", 12, true, true},
                                       {sub, "Arial", 12, true, true},
                                       {grandchild, "Arial", 12, true, true},
                                       {own, "Courier New", 14, false, false}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(U8(r.obj->Font()->Name()), r.name);
    EXPECT_EQ(r.obj->Font()->Size(), r.size);
    EXPECT_EQ(r.obj->Font()->Style().Contains(fsBold), r.bold);
    EXPECT_EQ(r.obj->ParentFont(), r.parentFont);
  }
  // Joining another parent takes that parent's font.
  auto* other = new TfrxTestGroup(page);
  // The size drops from 12 to 10, since the new parent was never changed and still has the default
  // font. ParentFont stays on, so later changes there would be followed too.
  grandchild->SetParent(other);
  EXPECT_EQ(grandchild->Font()->Size(), 10);
  EXPECT_TRUE(grandchild->ParentFont());
}

TEST(ComponentTree, DiffTolerancesAndAttributes) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* tmpl = new TfrxTestMemoView(page);
  auto* obj = new TfrxTestMemoView(page);
  tmpl->SetBounds(10, 20, 30, 40);
  struct Case {
    const char* name;
    std::function<void(TfrxTestMemoView*)> change;
    std::string expected;
  };
  // Numbers are written with the separator from the current format settings, so the expected text
  // is built with it instead of a fixed point.
  const std::string dec(1, static_cast<char>(FormatSettings.DecimalSeparator));
  // Diff returns only the attributes that differ from the other object, each with a leading blank,
  // and an empty text when there are none. A difference of 0.00005 in the left edge is below the
  // tolerance and counts as equal. Style 5 is bold (1) plus underline (4), and the ampersand is
  // written as a character reference so that the result remains valid as an XML attribute.
  for (const Case& c : std::vector<Case>{
           {"equal within 0.0001", [](TfrxTestMemoView* o) { o->SetBounds(10.00005L, 20, 30, 40); }, ""},
           {"left", [](TfrxTestMemoView* o) { o->SetBounds(10.5L, 20, 30, 40); }, " l=\"10" + dec + "5\""},
           {"all four", [](TfrxTestMemoView* o) { o->SetBounds(1, 2, 3, 4); },
            " l=\"1\" t=\"2\" w=\"3\" h=\"4\""},
           {"visible and tag",
            [](TfrxTestMemoView* o) {
              o->SetVisible(false);
              o->SetTag(7);
            },
            " Visible=\"0\" Tag=\"7\""},
           {"own font",
            [](TfrxTestMemoView* o) {
              o->Font()->SetName(u"Times & Co");
              o->Font()->SetStyle({fsBold, fsUnderline});
            },
            " Font.Name=\"Times &#38; Co\" Font.Style=\"5\" ParentFont=\"0\""},
       }) {
    SCOPED_TRACE(c.name);
    // The object is shared by all cases, so each one starts by setting everything back to the
    // template's state. SetParentFont(true) brings back the page's font; without it the font
    // attributes of one case would show up in the next.
    obj->SetBounds(10, 20, 30, 40);
    obj->SetVisible(true);
    obj->SetTag(0);
    obj->SetParentFont(true);
    c.change(obj);
    EXPECT_EQ(U8(obj->Diff(tmpl)), c.expected);
  }
}

TEST(ComponentTree, AlignChildren) {
  struct View {
    TfrxAlign align;
    Extended l, t, w, h;
  };
  struct Case {
    const char* name;
    std::vector<View> views;
    std::vector<std::array<double, 4>> expected;
  };
  // The band measures 200 by 100. In the second case the left view ends at 20 and the right one
  // starts at 200 - 30 = 170, which leaves 170 - 20 = 150 for the width view. In the centre case
  // the left is (200 - 50) / 2 = 75, and the bottom view's top is 100 - 20 = 80. In the last case
  // the unaligned view ends at -5 + 20 = 15, and there the left view starts.
  const std::vector<Case> cases{
      {"two left views stack from 0",
       {{baLeft, 50, 0, 20, 10}, {baLeft, 100, 0, 30, 10}},
       {{0, 0, 20, 10}, {20, 0, 30, 10}}},
      {"width view fills the gap between a left and a right view",
       {{baLeft, 10, 0, 20, 10}, {baWidth, 40, 0, 10, 10}, {baRight, 80, 0, 30, 10}},
       {{0, 0, 20, 10}, {20, 0, 150, 10}, {170, 0, 30, 10}}},
      {"views at other heights do not push",
       {{baLeft, 10, 0, 20, 10}, {baLeft, 60, 30, 20, 10}},
       {{0, 0, 20, 10}, {0, 30, 20, 10}}},
      {"centre, bottom, client",
       {{baCenter, 0, 0, 50, 10}, {baBottom, 5, 0, 10, 20}, {baClient, 3, 3, 3, 3}},
       {{75, 0, 50, 10}, {5, 80, 10, 20}, {0, 0, 200, 100}}},
      {"a negative left sorts first",
       {{baNone, -5, 0, 20, 10}, {baLeft, 40, 0, 10, 10}},
       {{-5, 0, 20, 10}, {15, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrxReport report(nullptr);
    auto* page = new TfrxDataPage(&report);
    auto* band = new TfrxTestGroup(page);
    band->SetBounds(0, 0, 200, 100);
    std::vector<TfrxTestMemoView*> made;
    for (const View& v : c.views) {
      auto* m = new TfrxTestMemoView(band);
      m->SetBounds(v.l, v.t, v.w, v.h);
      m->SetAlign(v.align);
      // The views are remembered in the order of the table, so results and expected values are
      // paired correctly whatever order AlignChildren works in.
      made.push_back(m);
    }
    band->AlignChildren();
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_NEAR(double(made[i]->Left()), c.expected[i][0], 1e-9) << i;
      EXPECT_NEAR(double(made[i]->Top()), c.expected[i][1], 1e-9) << i;
      EXPECT_NEAR(double(made[i]->Width()), c.expected[i][2], 1e-9) << i;
      EXPECT_NEAR(double(made[i]->Height()), c.expected[i][3], 1e-9) << i;
    }
  }
}

TEST(ComponentTree, RestrictedAndNonFiniteGeometry) {
  TfrxReport report(nullptr);
  auto* v = new TfrxTestMemoView(new TfrxDataPage(&report));
  v->SetBounds(1, 2, 3, 4);
  struct Case {
    const char* name;
    bool designing;
    TfrxRestrictions r;
    std::array<double, 4> expected;
  };
  // The two restrictions act separately on a single SetBounds call: rfDontMove holds left and top,
  // rfDontSize holds width and height, and the other pair still changes. Outside design mode
  // neither has an effect.
  for (const Case& c : std::vector<Case>{{"designing, no move", true, {rfDontMove}, {1, 2, 30, 40}},
                                         {"designing, no size", true, {rfDontSize}, {10, 20, 3, 4}},
                                         {"designing, both", true, {rfDontMove, rfDontSize}, {1, 2, 3, 4}},
                                         {"not designing", false, {rfDontMove, rfDontSize}, {10, 20, 30, 40}}}) {
    SCOPED_TRACE(c.name);
    // Restrictions and design mode are cleared before the starting bounds are set. Otherwise the
    // settings of the previous case would block the reset, and the new case would begin with the
    // old numbers.
    v->SetRestrictions({});
    v->SetIsDesigning(false);
    v->SetBounds(1, 2, 3, 4);
    v->SetIsDesigning(c.designing);
    v->SetRestrictions(c.r);
    v->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(double(v->Left()), c.expected[0]);
    EXPECT_EQ(double(v->Top()), c.expected[1]);
    EXPECT_EQ(double(v->Width()), c.expected[2]);
    EXPECT_EQ(double(v->Height()), c.expected[3]);
  }
  v->SetIsDesigning(false);
  v->SetRestrictions({});
  v->SetBounds(1, 2, 3, 4);
  // NaN and both infinities are refused by all four setters, even with no restriction in force.
  // The old bounds must survive, as the checks after the loop show.
  const Extended bad[] = {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
                          -std::numeric_limits<Extended>::infinity()};
  for (Extended b : bad) {
    EXPECT_THROW(v->SetLeft(b), EInvalidOp);
    EXPECT_THROW(v->SetTop(b), EInvalidOp);
    EXPECT_THROW(v->SetWidth(b), EInvalidOp);
    EXPECT_THROW(v->SetHeight(b), EInvalidOp);
  }
  EXPECT_EQ(double(v->Left()), 1);
  EXPECT_EQ(double(v->Height()), 4);
}

TEST(ComponentTree, AbsolutePositionStopsAtDialogPage) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  page->SetBounds(100, 200, 1000, 1000);
  auto* group = new TfrxTestGroup(page);
  group->SetBounds(10, 20, 50, 50);
  auto* v = new TfrxTestMemoView(group);
  v->SetBounds(1, 2, 3, 4);
  // The offsets are added from the view up to the page: 1 + 10 + 100 = 111 across and 2 + 20 + 200
  // = 222 down.
  EXPECT_EQ(double(v->AbsLeft()), 111);
  EXPECT_EQ(double(v->AbsTop()), 222);
  auto* dialog = new TfrxDialogPage(&report);
  dialog->SetBounds(300, 400, 500, 500);
  group->SetParent(dialog);
  // The dialog page's own position of 300 and 400 is left out of the sum, so only 1 + 10 = 11 and
  // 2 + 20 = 22 remain.
  EXPECT_EQ(double(v->AbsLeft()), 11);
  EXPECT_EQ(double(v->AbsTop()), 22);
  // The rectangle area of a component, from its absolute bounds.
  TfrxRectArea area(v);
  EXPECT_EQ(double(area.X), 11);
  EXPECT_EQ(double(area.Y), 22);
  // The far edges are position plus size: 11 + 3 = 14 and 22 + 4 = 26. GetRealBounds gives the
  // same right and bottom for this view.
  EXPECT_EQ(double(area.X1), 14);
  EXPECT_EQ(double(area.Y1), 26);
  TfrxRect real = v->GetRealBounds();
  EXPECT_EQ(double(real.Right), 14);
  EXPECT_EQ(double(real.Bottom), 26);
}

TEST(ComponentTree, PrintingHooksRestoreBounds) {
  TfrxReport report(nullptr);
  auto* v = new TfrxTestMemoView(new TfrxDataPage(&report));
  v->SetBounds(1, 2, 3, 4);
  // BeforePrint remembers the bounds and AfterPrint puts them back, so whatever changes them
  // between the two calls, such as the height of 80 here, does not last. The calls have to come as
  // a pair, in this order.
  v->BeforePrint();
  v->SetBounds(5, 6, 7, 80);
  v->AfterPrint();
  EXPECT_EQ(double(v->Left()), 1);
  EXPECT_EQ(double(v->Height()), 4);
}

TEST(ComponentTree, DialogComponentIcon) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* ds = new TfrxUserDataSet(page);
  ds->SetName(u"Customers");
  EXPECT_EQ(double(ds->Width()), 28);
  EXPECT_FALSE(ds->frComponentStyle().Contains(csPreviewVisible));
  // The size given here does not last: drawing sets the component back to its fixed 28 by 28. The
  // position does stay, so the square covers 10 to 38 in both directions and the pixel (20, 20)
  // tested below lies inside it.
  ds->SetBounds(10, 10, 99, 99);
  auto bmp = CreateWhiteBitmap(120, 80);
  ds->Draw(bmp->Canvas(), 3, 3, 500, 500);  // scale and offset are not used
  EXPECT_EQ(double(ds->Width()), 28);
  EXPECT_EQ(bmp->Canvas()->Pixel(20, 20), ColorToRGB(clBtnFace) == 0xFFFFFF ? clWhite : TColor(ColorToRGB(clBtnFace)));
  // The name below the square: some dark pixels in the text line.
  Integer dark = 0;
  // The rows from 42 on lie below the square's lower edge at 38. The low byte of a TColor is red,
  // so a value under 80 picks out dark text on the white bitmap; the test asks only for a minimum,
  // since the exact pixels depend on the font.
  for (Integer y = 42; y < 58; ++y)
    for (Integer x = 0; x < 120; ++x)
      if ((ColorToRGB(bmp->Canvas()->Pixel(x, y)) & 0xFF) < 80) ++dark;
  EXPECT_GT(dark, 10);
}

TEST(ComponentTree, DialogControlWithoutControlKeepsItsValues) {
  // Without a user interface a dialog control has no native control: what a template sets
  // stays and is written again, and drawing paints nothing.
  TfrxReport report(nullptr);
  auto* dialog = new TfrxDialogPage(&report);
  dialog->SetName(u"DialogPage1");
  auto* button = new TfrxTestButtonControl(dialog);
  button->SetName(u"Button1");
  EXPECT_EQ(button->Control(), nullptr);
  EXPECT_TRUE(button->Enabled());
  EXPECT_TRUE(button->TabStop());
  button->SetCaption(u"Proceed");
  button->SetColor(clYellow);
  button->SetEnabled(false);
  button->SetHint(u"Goes on");
  button->SetShowHint(true);
  button->SetTabStop(false);
  // There is no native control to take the focus, so the call just has to return without an error.
  button->SetFocus();
  EXPECT_EQ(U8(button->Caption()), "Proceed");
  EXPECT_EQ(button->Color(), clYellow);
  EXPECT_FALSE(button->TabStop());
  TMemoryStream ms;
  report.SaveToStream(&ms);
  // After writing, the stream stands at its end; without going back to the start the load would
  // find nothing to read.
  ms.SetPosition(0);
  // The reader finds classes by the name in the stream, so the test class must be registered while
  // the copy loads. It is taken out again straight after, so that the other tests do not see it.
  RegisterClass(TfrxTestButtonControl::StaticClass());
  TfrxReport copy(nullptr);
  copy.EngineOptions()->SetSilentMode(true);
  copy.LoadFromStream(&ms);
  UnRegisterClass(TfrxTestButtonControl::StaticClass());
  EXPECT_EQ(copy.Errors()->Count(), 0) << U8(copy.Errors()->Text());
  auto* again = ObjectAs<TfrxDialogControl>(copy.FindObject(u"Button1"));
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->Enabled());
  EXPECT_EQ(U8(again->Hint()), "Goes on");
  EXPECT_TRUE(again->ShowHint());
  auto bmp = CreateWhiteBitmap(100, 40);
  button->Draw(bmp->Canvas(), 1, 1, 0, 0);
  // The button was set to yellow and covers this point, so white shows that Draw left the canvas
  // alone.
  EXPECT_EQ(bmp->Canvas()->Pixel(10, 10), clWhite);
}

// ---------------------------------------------------------------------------------------
// ServiceBases

TEST(ServiceBases, AbstractSlotsNameClassAndOperation) {
  TfrxReport report(nullptr);
  // The base class can be constructed, and its unfilled operations fail only when they are called.
  // The message names the class and the operation, so a forgotten override can be found from the
  // text alone.
  TfrxCustomEngine engine(&report);
  try {
    engine.Run();
    FAIL() << "no error";
  } catch (const EAbstractError& e) {
    EXPECT_EQ(U8(e.Message()), "Abstract error: TfrxCustomEngine.Run");
  }
  TfrxCustomPreviewPages pages(&report);
  EXPECT_THROW(pages.GetCount(), EAbstractError);
  EXPECT_THROW(pages.AddAnchor(u"a"), EAbstractError);
  TfrxTestGroup group(nullptr);
  auto bmp = CreateWhiteBitmap(4, 4);
  EXPECT_THROW(group.Draw(bmp->Canvas(), 1, 1, 0, 0), EAbstractError);
  TfrxCustomExportFilter filter(TfrxCustomExportFilter::NoRegister{});
  EXPECT_THROW(filter.ExportObject(nullptr), EAbstractError);
}

TEST(ServiceBases, ReportHoldsInertServicesUntilTheEngineLibraryFillsTheReferences) {
  {
    // The inner block ends the report's life before frxEngineClass is changed below, so the first
    // report is made and freed with the inert services only.
    TfrxReport report(nullptr);
    ASSERT_NE(report.Engine(), nullptr);
    EXPECT_TRUE(report.Engine()->Is<TfrxInertEngine>());
    EXPECT_EQ(report.Engine()->PreviewPages(), report.PreviewPages());
    EXPECT_EQ(report.PreviewPages()->Engine(), report.Engine());
    // The inert services split in two: questions get empty answers and Clear does nothing, while
    // operations that would need a real engine, Run and Print, raise EInvalidOperation.
    EXPECT_EQ(report.PreviewPages()->Count(), 0);
    EXPECT_EQ(report.PreviewPages()->Outline()->Count(), 0);
    EXPECT_NO_THROW(report.PreviewPages()->Clear());
    try {
      report.Engine()->Run();
      FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), String(frxNoEngineText));
    }
    EXPECT_THROW(report.PreviewPages()->Print(), EInvalidOperation);
    // Expressions need no engine.
    EXPECT_EQ(report.Calc(u"1+2").AsInteger(), 3);
    // The error list is sorted and keeps each text once.
    report.Errors()->Add(u"b");
    report.Errors()->Add(u"a");
    report.Errors()->Add(u"b");
    EXPECT_EQ(U8(report.Errors()->CommaText()), "a,b");
    EXPECT_EQ(report.SelfValue(), nullptr);
  }
  // A filled reference makes the report's engine.
  struct TCounting : TfrxInertEngine {
    using TfrxInertEngine::TfrxInertEngine;
    bool Run() override { return true; }
  };
  // The reference is read when a report is constructed, so it must be set before the report below
  // is made.
  frxEngineClass = [](TfrxReport* r) -> TfrxCustomEngine* { return new TCounting(r); };
  {
    TfrxReport report(nullptr);
    EXPECT_TRUE(report.Engine()->Run());
  }
  // The reference is process-wide and points to a lambda using a class local to this test. It is
  // emptied so that later reports get the inert engine again.
  frxEngineClass = nullptr;
}

TEST(ServiceBases, EngineHelpers) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  (new TfrxTestGroup(page))->SetName(u"Band1");
  struct TRecording : TfrxInertEngine {
    using TfrxInertEngine::TfrxInertEngine;
    std::vector<TfrxBand*> Shown;
    // Records the argument instead of showing a band. ShowBandByName calls it even when the name
    // finds nothing or finds an object that is not a band, so an override has to accept a null
    // pointer.
    void ShowBand(TfrxBand* Band) override { Shown.push_back(Band); }
  };
  TRecording engine(&report);
  engine.ShowBandByName(u"Band1");  // not a band: nil
  engine.ShowBandByName(u"Missing");
  EXPECT_EQ(engine.Shown, (std::vector<TfrxBand*>{nullptr, nullptr}));
  engine.StopReport();
  EXPECT_TRUE(report.Terminated());
  report.EngineOptions()->SetDoublePass(true);
  EXPECT_TRUE(engine.DoublePass());
}

TEST(ServiceBases, ExportFiltersJoinAndLeaveTheRegistry) {
  TfrxExportFilterCollection* reg = GetExportFilterRegistry();
  // The registry is shared by the whole process, so the test compares with the count at its start
  // and not with 0.
  const Integer before = reg->Count();
  {
    TfrxCustomExportFilter filter(nullptr);
    EXPECT_TRUE(filter.ShowDialog());
    EXPECT_TRUE(filter.UseFileCache());
    EXPECT_TRUE(filter.ShowProgress());
    EXPECT_FALSE(filter.SlaveExport());
    EXPECT_FALSE(filter.OverwritePrompt());
    EXPECT_EQ(filter.Files(), nullptr);
    EXPECT_EQ(filter.ShowModal(), mrOk);
    EXPECT_TRUE(filter.Start());
    EXPECT_EQ(reg->Count(), before + 1);
    // A new filter is added at the end, so its index equals the earlier count.
    EXPECT_EQ(reg->GetExportFilterItem(before), &filter);
    reg->Register(&filter);  // twice keeps one
    reg->Register(nullptr);
    EXPECT_EQ(reg->Count(), before + 1);
    TfrxCustomExportFilter internal(TfrxCustomExportFilter::NoRegister{});
    EXPECT_TRUE(internal.NoRegistered());
    EXPECT_EQ(reg->IndexOf(&internal), -1);
    filter.SetFiles(new TStringList());
  }
  EXPECT_EQ(reg->Count(), before);
}

TEST(ServiceBases, CompressorAndCrypterClassReferences) {
  struct TTestCompressor : TfrxCustomCompressor {
    using TfrxCustomCompressor::TfrxCustomCompressor;
  };
  EXPECT_EQ(frxCompressorClass, nullptr);
  {
    TfrxCustomCompressor c(nullptr);
    // The constructor of the compressor enters its class in the reference and the destructor
    // empties it again. The crypter below does the first but not the second.
    EXPECT_EQ(frxCompressorClass, TfrxCustomCompressor::StaticClass());
    c.CreateStream();
    EXPECT_NE(c.Stream(), nullptr);
  }
  EXPECT_EQ(frxCompressorClass, nullptr);
  {
    TfrxCustomCrypter c(nullptr);
    EXPECT_EQ(frxCrypterClass, TfrxCustomCrypter::StaticClass());
  }
  EXPECT_EQ(frxCrypterClass, TfrxCustomCrypter::StaticClass());  // not restored
  // Emptied by hand, because the crypter's class would otherwise stay in the process-wide
  // reference for the tests that follow.
  frxCrypterClass = nullptr;
}

TEST(ServiceBases, SmallRoutines) {
  struct Case {
    Extended x;
    double rounded;
  };
  // Rounding is to eight decimals: 1.123456789 becomes 1.12345679, and the 4 in the ninth place of
  // -2.000000004 is dropped.
  for (const Case& c : std::vector<Case>{{1.123456789L, 1.12345679}, {-2.000000004L, -2.0}, {297.0L, 297.0}})
    EXPECT_NEAR(double(RoundTo8Digits(c.x)), c.rounded, 1e-12);
  // The tolerance is 0.0001, so a difference of 0.00009 counts as equal and one of 0.00011 does
  // not.
  EXPECT_FALSE(FloatsDiffer(1, 1.00009L));
  EXPECT_TRUE(FloatsDiffer(1, 1.00011L));
  // Each state of the set is the bit of its position in the enumeration: ssShift is bit 0, ssCtrl
  // bit 2 and ssDouble bit 6, which gives 1, 4 and 64.
  EXPECT_EQ(PackShiftState({ssShift, ssCtrl}), 1 | 4);
  EXPECT_EQ(PackShiftState({ssDouble}), 64);
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding halves up would give
  // 3 for the first.
  EXPECT_EQ(frxRound(2.5L), 2);
  EXPECT_EQ(frxRound(3.5L), 4);
}

TEST(ServiceBases, StartupAndShutdownOrder) {
  std::vector<std::string> steps;
  // The hook stays set across the shutdown and the startup, so the expected list below runs
  // through both in one sequence. It refers to a local vector and has to be removed before the
  // test ends, or the shutdown in TearDown would write to a vector that no longer exists.
  frxStartupTrace = [&steps](const char* s) { steps.push_back(s); };
  frxClassShutdown();
  EXPECT_FALSE(frxClassStarted());
  EXPECT_EQ(frxReportLock, nullptr);
  EXPECT_EQ(frxGlobalDataSets, nullptr);
  EXPECT_EQ(frxFR2Events, nullptr);
  EXPECT_TRUE(frxConnectionsKey.empty());
  frxClassStartup();
  frxStartupTrace = nullptr;
  EXPECT_EQ(steps, (std::vector<std::string>{"UnregisterPNG", "FreeLocks", "FreeFR2Events", "ConnectionsKey", "PNG_OLD",
                                             "ClassGroup", "Locks", "Classes", "UpdateFSResources",
                                             "FR2Events"}));
  EXPECT_TRUE(frxClassStarted());
  EXPECT_NE(frxReportLock, nullptr);
  EXPECT_NE(frxGlobalDataSets, nullptr);
  EXPECT_NE(frxFR2Events, nullptr);
  EXPECT_EQ(U8(frxConnectionsKey), "\\Software\\Diva Rirazez\\Connections");
  EXPECT_EQ(TPicture::FindGraphicClassByExtension(u"PNG_OLD"), TPNGObject::StaticClass());
  EXPECT_EQ(GetClass(u"TfrxReport"), TfrxReport::StaticClass());
  EXPECT_EQ(GetClass(u"TfrxDataPage"), TfrxDataPage::StaticClass());
  // Objects owned by forms may be freed after the shut-down: a dataset, an export filter and
  // a dialog control made before it.
  {
    // All three are made while the model runs and deleted while it is down, when frxGlobalDataSets
    // is null. Their destructors therefore have to cope with process-wide lists that are already
    // gone.
    auto* ds = new TfrxUserDataSet(nullptr);
    auto* filter = new TfrxCustomExportFilter(nullptr);
    auto* control = new TfrxTestButtonControl(nullptr);
    frxClassShutdown();
    delete ds;
    delete filter;
    delete control;
    frxClassStartup();
  }
  // The lock order: the template lock may be held while the dataset list's lock is taken.
  {
    // The dataset enters itself in the global list as it is constructed, here with the template
    // lock already held. Code that needs both locks must take them in this order; two threads
    // taking them in opposite orders could wait for each other for good.
    std::lock_guard<std::recursive_mutex> outer(*frxReportLock);
    TfrxUserDataSet ds(nullptr);
    EXPECT_GE(frxGlobalDataSets->IndexOf(&ds), 0);
  }
}

// ---------------------------------------------------------------------------------------
// DataSetInterface

TEST(DataSetInterface, CountedNavigation) {
  // With a count of 0 the data is at its end right after First, so the loop body never runs. With
  // 3 the records are 0, 1 and 2; the third Next only sets the end, which leaves RecNo at 2 and
  // the number of OnNext events at 2.
  for (Integer count : {0, 3}) {
    SCOPED_TRACE(count);
    TfrxUserDataSet ds(nullptr);
    ds.SetRangeEnd(reCount);
    ds.SetRangeEndCount(count);
    Integer nextEvents = 0;
    ds.OnNext = [&](TObject*) { ++nextEvents; };
    ds.First();
    std::vector<Integer> seen;
    while (!ds.Eof()) {
      seen.push_back(ds.RecNo());
      ds.Next();
      // Stops the test after ten records if the end is never reported, instead of letting it loop
      // for ever.
      ASSERT_LT(seen.size(), 10u);
    }
    std::vector<Integer> expected;
    for (Integer i = 0; i < count; ++i) expected.push_back(i);
    EXPECT_EQ(seen, expected);
    if (count == 3) {
      EXPECT_EQ(ds.RecNo(), 2);
      EXPECT_EQ(nextEvents, 2);  // the step that reaches the end raises no OnNext
    }
    EXPECT_EQ(ds.RecordCount(), count);
    ds.SetRangeBegin(rbCurrent);
    EXPECT_EQ(ds.RecordCount(), 0);
  }
  // Without a count the events decide the end.
  TfrxUserDataSet ds(nullptr);
  Integer left = 2;
  // Trace: left is 2 at the first check and 1 after the first Next; the second Next brings it to 0
  // and the next check ends the loop, after two records. First must not raise OnNext, or one
  // record would be lost.
  ds.OnCheckEOF = [&](TObject*, bool& eof) { eof = left == 0; };
  ds.OnNext = [&](TObject*) { --left; };
  ds.First();
  Integer records = 0;
  while (!ds.Eof()) {
    ++records;
    ds.Next();
  }
  EXPECT_EQ(records, 2);
  EXPECT_EQ(ds.GetDisplayWidth(u"x"), 10);
  EXPECT_EQ(ds.GetFieldType(u"x"), fftNumeric);
  EXPECT_TRUE(VarIsNull(TfrxDataSet(nullptr).GetValue(u"x")));
}

TEST(DataSetInterface, UserNameRules) {
  TfrxReport report(nullptr);
  auto* ds = new TfrxUserDataSet(new TfrxDataPage(&report));
  // The first name also fills the empty user name. Later renames leave it alone, so expressions
  // that refer to the dataset by its user name keep working.
  ds->SetName(u"Orders");
  EXPECT_EQ(U8(ds->UserName()), "Orders");
  ds->SetName(u"OrdersTable");
  EXPECT_EQ(U8(ds->UserName()), "Orders");  // kept once set
  try {
    // A name of blanks only counts as empty and is refused, and the previous user name stays.
    ds->SetUserName(u"   ");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Invalid property value");
  }
  EXPECT_EQ(U8(ds->UserName()), "Orders");
}

TEST(DataSetInterface, UserDataSetValuesAndFields) {
  TfrxUserDataSet ds(nullptr);
  TStringList fields;
  fields.SetText(u"Name\r\nCity\r\n");
  ds.SetFields(&fields);
  EXPECT_EQ(ds.FieldsCount(), 2);
  EXPECT_TRUE(ds.HasField(u"city"));
  EXPECT_FALSE(ds.HasField(u"Town"));
  EXPECT_EQ(U8(ds.GetDisplayText(u"Name")), "");
  ds.OnGetValue = [](const String& n, Variant& v) { v = n + u"!"; };
  EXPECT_EQ(U8(VarToStr(ds.GetValue(u"Name"))), "Name!");
  EXPECT_EQ(U8(ds.GetDisplayText(u"Name")), "Name!");
  // The second event sees the first's value for GetValue; the display text is its own
  // answer from Null.
  ds.OnNewGetValue = [](TObject*, const String&, Variant& v) { v = VarIsNull(v) ? Variant(u"fresh") : v + u"?"; };
  // OnGetValue makes "Name!" and the second event, finding a value that is not Null, appends the
  // question mark. For the display text below, the second event starts from Null, so it answers
  // "fresh", which replaces the first event's text.
  EXPECT_EQ(U8(VarToStr(ds.GetValue(u"Name"))), "Name!?");
  EXPECT_EQ(U8(ds.GetDisplayText(u"Name")), "fresh");
}

TEST(DataSetInterface, FieldAliases) {
  TfrxCustomDBDataSet ds(nullptr);
  // Each line is split at its first equals sign, so the last one gives the field NAME the alias
  // "Name=Full". A line without an equals sign defines nothing.
  ds.FieldAliases()->SetText(u"CUST_NO=Customer\r\nbroken line\r\nNAME=Name=Full\r\n");
  struct Case {
    const char16_t* in;
    const char* alias;
    const char* field;
  };
  // GetAlias goes from field to alias and ConvertAlias from alias to field, both ignoring case. A
  // name that is not found comes back exactly as it was passed in, which is why "cust_no" stays in
  // lower case as a field while "customer" turns into CUST_NO.
  for (const Case& c : std::vector<Case>{{u"cust_no", "Customer", "cust_no"},
                                         {u"customer", "customer", "CUST_NO"},
                                         {u"broken line", "broken line", "broken line"},
                                         {u"NAME", "Name=Full", "NAME"},
                                         {u"name=full", "name=full", "NAME"},
                                         {u"other", "other", "other"}}) {
    SCOPED_TRACE(U8(c.in));
    EXPECT_EQ(U8(ds.GetAlias(c.in)), c.alias);
    EXPECT_EQ(U8(ds.ConvertAlias(c.in)), c.field);
  }
}

TEST(DataSetInterface, GlobalListAndReportsOwningDatasets) {
  TfrxReport r1(nullptr), r2(nullptr);
  auto* d1 = new TfrxUserDataSet(&r1);
  // Both reports own a dataset with the same user name. The report passed to the lookup decides
  // which one is found, while a dataset outside any report can be found from both.
  d1->SetUserName(u"Report");
  auto* d2 = new TfrxUserDataSet(&r2);
  d2->SetUserName(u"Report");
  TfrxUserDataSet freeDs(nullptr);
  freeDs.SetUserName(u"Shared");
  EXPECT_EQ(FindGlobalDataSet(nullptr, u"report", &r1), d1);
  EXPECT_EQ(FindGlobalDataSet(nullptr, u"REPORT", &r2), d2);
  EXPECT_EQ(FindGlobalDataSet(nullptr, u"Shared", &r1), &freeDs);
  EXPECT_EQ(FindGlobalDataSet(nullptr, u"Shared", &r2), &freeDs);
  // The first argument is the fallback, returned when the name is not found. An empty name is
  // different: it gives null even though a fallback was passed.
  EXPECT_EQ(FindGlobalDataSet(d2, u"Missing", &r1), d2);
  EXPECT_EQ(FindGlobalDataSet(d2, u"Report", nullptr), d2);
  EXPECT_EQ(FindGlobalDataSet(d2, u"", &r1), nullptr);
  // Through the tree with the process-wide list.
  auto* page = new TfrxDataPage(&r1);
  EXPECT_EQ(page->FindDataSet(nullptr, u"Report"), d1);
  // Without it: the report's own list.
  r1.EngineOptions()->SetUseGlobalDataSetList(false);
  // Although r1 owns d1, the dataset is not found until it is added to DataSets(): with the global
  // list switched off, ownership alone does not count.
  EXPECT_EQ(page->FindDataSet(nullptr, u"Report"), nullptr);
  r1.DataSets()->Add(d1);
  EXPECT_EQ(page->FindDataSet(nullptr, u"report"), d1);

  // Listing: only enabled datasets with a user name.
  TfrxUserDataSet unnamed(nullptr);
  TfrxUserDataSet disabled(nullptr);
  disabled.SetUserName(u"Off");
  disabled.SetEnabled(false);
  TStringList list;
  ListGlobalDataSets(&list);
  // The list belongs to the whole process and may hold other entries, so the test looks for single
  // names and does not compare the complete contents.
  EXPECT_GE(list.IndexOf(u"Shared"), 0);
  EXPECT_EQ(list.IndexOf(u"Off"), -1);
  for (Integer i = 0; i < list.Count(); ++i) EXPECT_FALSE(list[i].empty());

  // A freed dataset leaves the list and the report's entries before its memory goes.
  const Integer before = frxGlobalDataSets->Count();
  // The destructor has to leave both places, the process-wide list and the report's DataSets, or
  // either would keep a pointer to freed memory.
  delete d1;
  EXPECT_EQ(frxGlobalDataSets->Count(), before - 1);
  EXPECT_EQ(FindGlobalDataSet(nullptr, u"Report", &r1), nullptr);
  EXPECT_EQ(r1.DataSets()->Count(), 0);
}

// ---------------------------------------------------------------------------------------
// Registries

class TfrxTestEditorA : public TfrxComponentEditor {
  FENWIC_CLASS(TfrxTestEditorA, TfrxComponentEditor)
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestEditorA, TfrxComponentEditor)
class TfrxTestEditorB : public TfrxComponentEditor {
  FENWIC_CLASS(TfrxTestEditorB, TfrxComponentEditor)
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestEditorB, TfrxComponentEditor)
class TfrxTestEditorC : public TfrxComponentEditor {
  FENWIC_CLASS(TfrxTestEditorC, TfrxComponentEditor)
};
FENWIC_IMPLEMENT_CREATABLE(TfrxTestEditorC, TfrxComponentEditor)

TEST(Registries, ObjectRegistry) {
  TfrxObjectCollection reg;
  // An entry is identified by its class together with its flags. The second call repeats class and
  // flags 0 and is ignored, so image index 2 stays; the third has flags 1 and becomes an entry of
  // its own.
  reg.RegisterObject1(TfrxTestMemoView::StaticClass(), nullptr, u"hint", String(), 0, 2);
  reg.RegisterObject1(TfrxTestMemoView::StaticClass(), nullptr, u"again", String(), 0, 7);
  reg.RegisterObject1(TfrxTestMemoView::StaticClass(), nullptr, u"variant", String(), 1, 8);
  EXPECT_EQ(reg.Count(), 2);
  EXPECT_EQ(reg.Items(0)->ButtonImageIndex, 2);
  EXPECT_EQ(reg.Items(1)->Flags, 1);
  EXPECT_EQ(GetClass(u"TfrxTestMemoView"), TfrxTestMemoView::StaticClass());  // found by name now
  struct Case {
    TClass cls;
    TfrxObjectCategories category;
  };
  // Without an explicit category it is derived from the class: datasets and databases are data,
  // dialog controls and dialog components are dialog, and the plain view is a report object. Each
  // case gets a fresh collection, so its entry is at index 0.
  for (const Case& c : std::vector<Case>{{TfrxUserDataSet::StaticClass(), {ctData}},
                                         {TfrxCustomDatabase::StaticClass(), {ctData}},
                                         {TfrxTestButtonControl::StaticClass(), {ctDialog}},
                                         {TfrxDialogComponent::StaticClass(), {ctDialog}},
                                         {TfrxTestPictureView::StaticClass(), {ctReport}}}) {
    TfrxObjectCollection r;
    r.RegisterObject(c.cls, nullptr);
    EXPECT_TRUE(r.Items(0)->Category == c.category) << U8(c.cls->Name);
    EXPECT_EQ(r.Items(0)->ButtonImageIndex, -1);
  }
  reg.RegisterObject1(TfrxTestPictureView::StaticClass(), nullptr, String(), String(), 0, -1, {ctDMP});
  EXPECT_TRUE(reg.Items(2)->Category == TfrxObjectCategories{ctDMP});
  reg.RegisterCategory(u"Other", nullptr, u"Other objects", 5);
  EXPECT_EQ(reg.Items(3)->ClassRef, nullptr);
  EXPECT_TRUE(reg.Items(3)->Category.Empty());
  // Removes both entries of the class, whatever their flags, so the four entries become two.
  reg.Unregister(TfrxTestMemoView::StaticClass());
  EXPECT_EQ(reg.Count(), 2);
  EXPECT_THROW(reg.Items(5), EListError);
}

TEST(Registries, ComponentEditorLookup) {
  TfrxComponentEditorCollection reg;
  TfrxTestMemoView memo(nullptr);
  TfrxTestPictureView picture(nullptr);
  TfrxTestGroup group(nullptr);
  auto editorOf = [&](TfrxComponent* c) -> std::string {
    // The registry hands out a new editor that belongs to the caller, so the unique_ptr frees it,
    // or holds null when no entry fits.
    std::unique_ptr<TfrxComponentEditor> e(reg.GetComponentEditor(c, nullptr, nullptr));
    if (!e) return "none";
    EXPECT_EQ(e->Component(), c);
    return U8(e->ClassName());
  };
  EXPECT_EQ(editorOf(&memo), "none");
  reg.Register(TfrxView::StaticClass(), TfrxTestEditorA::StaticClass());
  reg.Register(TfrxTestMemoView::StaticClass(), TfrxTestEditorB::StaticClass());
  EXPECT_EQ(editorOf(&memo), "TfrxTestEditorB");      // exact class
  EXPECT_EQ(editorOf(&picture), "TfrxTestEditorA");   // ancestor
  EXPECT_EQ(editorOf(&group), "none");
  reg.Register(TfrxView::StaticClass(), TfrxTestEditorC::StaticClass());
  EXPECT_EQ(editorOf(&picture), "TfrxTestEditorC");   // the later ancestor entry wins
  // An exact entry is preferred to an ancestor's entry, even one registered later, so the newer
  // editor for TfrxView does not reach the memo.
  EXPECT_EQ(editorOf(&memo), "TfrxTestEditorB");
  reg.UnRegister(TfrxTestEditorC::StaticClass());
  // Registering the later editor had only covered the earlier entry, not replaced it, so taking it
  // away brings TfrxTestEditorA back.
  EXPECT_EQ(editorOf(&picture), "TfrxTestEditorA");
}

TEST(Registries, PropertyEditorLookup) {
  TfrxPropertyEditorCollection reg;
  PTypeInfo notify = TypeInfo_TfrxNotifyEvent();
  PTypeInfo colorType = TypeInfo_TColor();
  PTypeInfo str = TypeInfo<String>();
  TfrxTestMemoView memo(nullptr);
  TfrxTestGroup group(nullptr);
  // Event types: -1 without an event editor.
  EXPECT_EQ(reg.GetPropertyEditor(notify, &memo, u"OnBeforePrint"), -1);
  // The lookup returns an entry's position in the registry, so the numbers beside these calls are
  // the values expected in the table below. Inserting a registration here shifts every one after
  // it.
  reg.Register(colorType, nullptr, String(), TfrxTestEditorA::StaticClass());         // 0 type-only
  reg.Register(colorType, nullptr, String(), TfrxTestEditorB::StaticClass());         // 1 later type-only
  reg.Register(str, nullptr, u"Name", TfrxTestEditorA::StaticClass());                // 2 type and name
  reg.RegisterEventEditor(TfrxTestEditorC::StaticClass());                            // 3 event editor
  reg.Register(str, nullptr, u"Name", TfrxTestEditorB::StaticClass());                // 4 later name entry
  reg.Register(nullptr, TfrxView::StaticClass(), u"Hint", TfrxTestEditorC::StaticClass());  // 5 class and name
  // The process-wide registry: a colour editor for every object, then hidden properties.
  TfrxPropertyEditorCollection* global = GetPropertyEditorRegistry();
  global->Register(colorType, nullptr, String(), TfrxTestEditorA::StaticClass());
  // Each name in the list, separated by semicolons, gets an entry of its own for the class, with
  // no editor.
  HideInspectorProperties(TfrxView::StaticClass(), u"Color;Font");
  struct Case {
    const char* name;
    PTypeInfo type;
    TObject* obj;
    const char16_t* prop;
    Integer expected;
  };
  // Order of preference: event types go to the event editor. Otherwise an entry for class and name
  // wins whatever the type, then the latest entry for type and name, then the earliest entry for
  // the type alone. For the memo's HINT, entry 5 applies although the type is a string; the group
  // is not a TfrxView, so the same property finds nothing there.
  for (const Case& c : std::vector<Case>{
           {"event type", notify, &memo, u"OnBeforePrint", 3},
           {"named event type", TypeInfo_TfrxPreviewClickEvent(), &group, u"OnPreviewClick", 3},
           {"type only: the earliest", colorType, &group, u"Anything", 0},
           {"name entries: the latest", str, &group, u"name", 4},
           {"name entry needs its type", colorType, &group, u"Name", 0},
           {"class and name on a descendant, any type", str, &memo, u"HINT", 5},
           {"class and name not on another class", str, &group, u"Hint", -1},
           {"nothing", TypeInfo<Integer>(), &memo, u"Tag", -1},
       }) {
    EXPECT_EQ(reg.GetPropertyEditor(c.type, c.obj, c.prop), c.expected) << c.name;
  }
  // Hidden properties: an entry with no editor for those names on the class and below.
  Integer hidden = global->GetPropertyEditor(colorType, &memo, u"Color");
  ASSERT_GE(hidden, 0);
  // A hidden property is found and has a null editor class, whereas -1 means that no entry fits.
  // Callers have to keep the two apart.
  EXPECT_EQ(global->GetPropertyEditorItem(hidden)->EditorClass, nullptr);
  // The lookup is made without a type and still succeeds, since an entry for class and name does
  // not look at it.
  EXPECT_GE(global->GetPropertyEditor(nullptr, &memo, u"Font"), 0);
  // Elsewhere colours take the colour editor.
  const Integer colour = global->GetPropertyEditor(colorType, &group, u"Color");
  ASSERT_GE(colour, 0);
  EXPECT_EQ(global->GetPropertyEditorItem(colour)->EditorClass, TfrxTestEditorA::StaticClass());
  // The hidden entries go again, so that later tests see the views' properties.
  global->UnRegister(nullptr);
  EXPECT_EQ(global->GetPropertyEditorItem(global->GetPropertyEditor(colorType, &memo, u"Color"))->EditorClass,
            TfrxTestEditorA::StaticClass());
  global->UnRegister(TfrxTestEditorA::StaticClass());
  reg.UnRegister(TfrxTestEditorC::StaticClass());
  // Removing the editor class also gives up its role as event editor, so event types find nothing
  // again.
  EXPECT_EQ(reg.EventEditorItem(), -1);
  EXPECT_EQ(reg.GetPropertyEditor(notify, &memo, u"OnBeforePrint"), -1);
}

TEST(Registries, Wizards) {
  TfrxWizardCollection reg;
  TBitmap bmp(4, 4);
  reg.Register(TfrxTestEditorA::StaticClass(), &bmp, true);
  // A wizard class is kept once and its first registration wins: neither the missing bitmap nor
  // the false here replaces what the line above stored. The same holds for image index 4 below.
  reg.Register(TfrxTestEditorA::StaticClass(), nullptr, false);
  reg.Register1(TfrxTestEditorB::StaticClass(), 3);
  reg.Register1(TfrxTestEditorB::StaticClass(), 4);
  ASSERT_EQ(reg.Count(), 2);
  EXPECT_EQ(reg.Items(0)->ButtonBmp, &bmp);
  EXPECT_EQ(reg.Items(0)->ButtonImageIndex, -1);
  EXPECT_TRUE(reg.Items(0)->IsToolbarWizard);
  EXPECT_EQ(reg.Items(1)->ButtonImageIndex, 3);
  EXPECT_FALSE(reg.Items(1)->IsToolbarWizard);
  reg.Unregister(TfrxTestEditorA::StaticClass());
  EXPECT_EQ(reg.Count(), 1);
}

TEST(Registries, ObjectImagesHaveArtwork) {
  TImageList* images = GetResourceTable()->ObjectImages();
  ASSERT_EQ(images->Count(), 70);
  // The bottom left pixel (0, 15) is taken as the background, and pixels that differ from it are
  // counted. An image that is blank or of one colour gives 0 and fails; more than 12 pixels out of
  // 256 count as a drawing.
  for (Integer index : {2, 3, 5, 21, 24, 25, 53}) {
    TBitmap b;
    ASSERT_TRUE(images->GetBitmap(index, &b));
    Integer drawn = 0;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x)
        if (ColorToRGB(b.Canvas()->Pixel(x, y)) != ColorToRGB(b.Canvas()->Pixel(0, 15))) ++drawn;
    EXPECT_GT(drawn, 12) << index;
  }
}
