// The parts a report object makes when they are first used (font, children list, frame):
// until then the object behaves as if they had always been there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

class TfrxPartsTestView : public TfrxView {
  FENWIC_CLASS(TfrxPartsTestView, TfrxView)
 public:
  explicit TfrxPartsTestView(TComponent* AOwner) : TfrxView(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxPartsTestView, TfrxView)

class TfrxPartsTestGroup : public TfrxReportComponent {
  FENWIC_CLASS(TfrxPartsTestGroup, TfrxReportComponent)
 public:
  explicit TfrxPartsTestGroup(TComponent* AOwner) : TfrxReportComponent(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxPartsTestGroup, TfrxReportComponent)

namespace {

// Each case builds a small tree whose fonts are used in a different order (read, changed or
// never touched) and checks the font an object ends with.
TEST(ComponentTree, FontsMadeOnFirstUseFollowTheirParents) {
  struct Case {
    const char* what;
    std::function<TfrxComponent*(TfrxComponent* page)> build;  // returns the object looked at
    const char* name;
    Integer size;
    bool parentFont;
  };
  auto tahoma8 = [](TfrxComponent* c) {
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetSize(8);
  };
  const std::vector<Case> cases = {
      {"untouched view under an untouched group",
       [](TfrxComponent* page) { return new TfrxPartsTestView(new TfrxPartsTestGroup(page)); }, "Arial", 10, true},
      {"own font given back to an untouched parent",
       [](TfrxComponent* page) {
         auto* v = new TfrxPartsTestView(new TfrxPartsTestGroup(page));
         v->Font()->SetName(u"Courier New");
         v->Font()->SetSize(14);
         EXPECT_FALSE(v->ParentFont());
         v->SetParentFont(true);
         return v;
       },
       "Arial", 10, true},
      {"untouched view moved under a changed group",
       [&](TfrxComponent* page) {
         auto* v = new TfrxPartsTestView(new TfrxPartsTestGroup(page));
         auto* g = new TfrxPartsTestGroup(page);
         tahoma8(g);
         v->SetParent(g);
         return v;
       },
       "Tahoma", 8, true},
      {"untouched grandchild when its untouched group moves under a changed one",
       [&](TfrxComponent* page) {
         auto* g = new TfrxPartsTestGroup(page);
         auto* v = new TfrxPartsTestView(g);
         auto* target = new TfrxPartsTestGroup(page);
         tahoma8(target);
         g->SetParent(target);
         return v;
       },
       "Tahoma", 8, true},
      {"read grandchild when its untouched group moves under a changed one",
       [&](TfrxComponent* page) {
         auto* g = new TfrxPartsTestGroup(page);
         auto* v = new TfrxPartsTestView(g);
         EXPECT_EQ(v->Font()->Size(), 10);
         auto* target = new TfrxPartsTestGroup(page);
         tahoma8(target);
         g->SetParent(target);
         return v;
       },
       "Tahoma", 8, true},
      {"untouched view after its group's font changes",
       [](TfrxComponent* page) {
         auto* g = new TfrxPartsTestGroup(page);
         auto* v = new TfrxPartsTestView(g);
         g->Font()->SetSize(12);
         return v;
       },
       "Arial", 12, true},
      {"own font kept when the group's changes",
       [](TfrxComponent* page) {
         auto* g = new TfrxPartsTestGroup(page);
         auto* v = new TfrxPartsTestView(g);
         TFont f;
         f.SetName(u"Courier New");
         f.SetSize(14);
         v->SetFont(&f);
         g->Font()->SetSize(12);
         return v;
       },
       "Courier New", 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfrxReport report(nullptr);
    auto* page = new TfrxDataPage(&report);
    TfrxComponent* obj = c.build(page);
    TFont* f = obj->Font();
    EXPECT_EQ(U8(f->Name()), c.name);
    EXPECT_EQ(f->Size(), c.size);
    EXPECT_EQ(obj->ParentFont(), c.parentFont);
    if (c.parentFont) {
      EXPECT_EQ(f->Color(), clBlack);
      EXPECT_EQ(f->Charset(), DEFAULT_CHARSET);
      EXPECT_EQ(f->PixelsPerInch(), 96);
    }
    // A font made now still passes its changes on: it is the object's own from here.
    f->SetSize(20);
    EXPECT_FALSE(obj->ParentFont());
  }
}

// A leaf's children list, made when it is first asked for, is the report's list like any
// other: the name checks and the walks see what is added through it.
TEST(ComponentTree, LeafChildrenListMadeOnFirstUse) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* band = new TfrxPartsTestGroup(page);
  band->SetName(u"Band1");
  auto* leaf = new TfrxPartsTestView(band);
  leaf->SetName(u"Leaf1");
  EXPECT_EQ(report.AllObjects()->Count(), 3);
  EXPECT_EQ(report.FindObject(u"Inner1"), nullptr);

  auto* inner = new TfrxPartsTestView(nullptr);
  inner->SetName(u"Inner1");
  leaf->Objects()->Add(inner);  // directly, without SetParent
  EXPECT_EQ(report.FindObject(u"inner1"), inner);
  EXPECT_EQ(report.AllObjects()->Count(), 4);
  EXPECT_EQ(report.AllObjects()->Items(3), inner);
  auto* other = new TfrxPartsTestView(band);
  EXPECT_THROW(other->SetName(u"Inner1"), EDuplicateName);
  other->CreateUniqueName();
  EXPECT_EQ(U8(other->Name()), "PartsTest1");

  leaf->Objects()->Remove(inner);
  EXPECT_EQ(report.FindObject(u"Inner1"), nullptr);
  other->SetName(u"Inner1");
  delete inner;
  EXPECT_EQ(report.FindObject(u"Inner1"), other);
}

// A view's frame is made on first use with the defaults a stored template leaves out.
TEST(ComponentTree, FrameMadeOnFirstUseHasTheDefaults) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* a = new TfrxPartsTestView(page);
  auto* b = new TfrxPartsTestView(page);
  EXPECT_EQ(a->Diff(b), String());
  TfrxFrame* f = a->Frame();
  EXPECT_EQ(f, a->Frame());
  EXPECT_EQ(f->Color(), clBlack);
  EXPECT_EQ(f->Width(), 1);
  EXPECT_EQ(f->Style(), fsSolid);
  EXPECT_TRUE(f->Typ().Empty());
  EXPECT_EQ(f->LeftLine()->Frame(), f);
  f->SetWidth(2);
  EXPECT_NE(a->Diff(b).find(u"Frame.Width=\"2\""), String::npos);
}

}  // namespace
