#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/NameTable.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct TNamed {
  String Name;
};
const String& NameOfNamed(const TNamed* n) { return n->Name; }
using TTable = TNameTable<TNamed, &NameOfNamed>;

// Random joins, leaves and renames (out under the old name, in under the new one) of a few
// hundred objects whose names come from a small pool, so that names repeat, differ only in
// case and the table grows and fills with taken-out slots; after every step each look-up
// is compared with a search of the objects themselves.
TEST(NameTable, FollowsJoinsLeavesAndRenamesLikeASearch) {
  const std::vector<String> pool = {u"Memo1", u"MEMO1", u"memo1", u"Memo2", u"Band1", u"X", u"Memo10", u"Memo01",
                                    u"Page1", u"a",     u"A",     u"Memo3", u"Line1", u"Shape1"};
  std::vector<std::unique_ptr<TNamed>> objects;
  std::vector<TNamed*> in;  // the objects in the table
  TTable table;
  std::mt19937 rnd(7);
  auto pick = [&](size_t n) { return size_t(rnd() % n); };
  for (int step = 0; step < 1500; ++step) {
    const int op = int(rnd() % 10);
    if (op < 4 || in.empty()) {
      objects.push_back(std::make_unique<TNamed>(TNamed{pool[pick(pool.size())] + (step % 3 ? u"" : u"x")}));
      if (step % 17 == 0) objects.back()->Name.clear();  // unnamed objects are not entered
      table.Add(objects.back().get(), objects.back()->Name);
      if (!objects.back()->Name.empty()) in.push_back(objects.back().get());
    } else if (op < 7) {
      const size_t i = pick(in.size());
      table.Drop(in[i], in[i]->Name);
      in.erase(in.begin() + std::ptrdiff_t(i));
    } else {
      TNamed* o = in[pick(in.size())];
      table.Drop(o, o->Name);
      o->Name = pool[pick(pool.size())];
      table.Add(o, o->Name);
    }
    ASSERT_EQ(table.Count(), in.size()) << "step " << step;
    for (const String& base : pool)
      for (const String& name : {base, base + u"x", UpperCase(base)}) {
        std::vector<TNamed*> expected;
        for (TNamed* o : in)
          if (SameText(o->Name, name)) expected.push_back(o);
        bool several = false;
        TNamed* one = table.FindOne(name, several);
        ASSERT_EQ(table.Has(name), !expected.empty()) << "step " << step;
        ASSERT_EQ(several, expected.size() > 1) << "step " << step;
        if (expected.size() == 1) {
          ASSERT_EQ(one, expected[0]) << "step " << step;
          ASSERT_FALSE(table.HasOther(name, expected[0]));
        }
        ASSERT_EQ(table.HasOther(name, nullptr), !expected.empty());
      }
  }
  // An object renamed behind the table's back is not found under its new name, nor
  // reported under its old one.
  if (!in.empty()) {
    TNamed* o = in[0];
    const String old = o->Name;
    o->Name = u"Renamed";
    EXPECT_FALSE(table.Has(u"Renamed"));
    bool othersHaveIt = false;
    for (TNamed* p : in) othersHaveIt = othersHaveIt || (p != o && SameText(p->Name, old));
    EXPECT_EQ(table.Has(old), othersHaveIt);
  }
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_FALSE(table.Has(u"Memo1"));
}

// Components freed in any order, mostly near the front while the first ones stay (as a
// report's page and bands outlive their views): the owner keeps the others in creation
// order, and look-ups by name and index agree with a plain list.
TEST(NameTable, OwnerKeepsOrderAndNamesWhileComponentsGoFromAnywhere) {
  TComponent owner(nullptr);
  std::vector<TComponent*> expected;
  for (int i = 0; i < 300; ++i) {
    auto* c = new TComponent(&owner);
    c->SetName(u"C" + IntToStr(i));
    expected.push_back(c);
  }
  std::mt19937 rnd(11);
  auto check = [&](int step) {
    ASSERT_EQ(owner.ComponentCount(), Integer(expected.size())) << step;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(owner.Components(Integer(i)), expected[i]) << step;
      ASSERT_EQ(expected[i]->ComponentIndex(), Integer(i)) << step;
      ASSERT_EQ(owner.FindComponent(expected[i]->Name()), expected[i]) << step;
    }
  };
  for (int step = 0; expected.size() > 3; ++step) {
    // Mostly the fourth, else anywhere; now and then a new one at the end.
    const size_t at = step % 4 ? 3 : 3 + rnd() % (expected.size() - 3);
    const String name = expected[at]->Name();
    delete expected[at];
    expected.erase(expected.begin() + std::ptrdiff_t(at));
    ASSERT_EQ(owner.FindComponent(name), nullptr) << step;
    if (step % 7 == 0) {
      auto* c = new TComponent(&owner);
      c->SetName(u"N" + IntToStr(step));
      expected.push_back(c);
    }
    if (step % 5 == 0) check(step);
  }
  check(-1);
}

// A component freed by its owner's destruction may still look its siblings up by name: the
// owner answers from its list, finding those still there and none of those gone.
class TLookingComponent : public TComponent {
 public:
  using TComponent::TComponent;
  ~TLookingComponent() override {
    if (Names)
      for (const String& n : *Names) Found->push_back(Home->FindComponent(n) != nullptr);
  }
  TComponent* Home = nullptr;  // the owner (which has let go of this one by now)
  const std::vector<String>* Names = nullptr;
  std::vector<bool>* Found = nullptr;
};

TEST(NameTable, OwnerBeingDestroyedStillFindsItsComponentsByName) {
  const std::vector<String> names = {u"First", u"Middle", u"Last"};
  std::vector<bool> found;
  {
    TComponent owner(nullptr);
    auto* first = new TLookingComponent(&owner);
    first->SetName(u"First");
    for (int i = 0; i < 50; ++i) new TComponent(&owner);  // unnamed: enough for the index
    auto* middle = new TLookingComponent(&owner);
    middle->SetName(u"Middle");
    middle->Home = &owner;
    middle->Names = &names;
    middle->Found = &found;
    for (int i = 0; i < 50; ++i) (new TComponent(&owner))->SetName(u"X" + IntToStr(i));
    (new TComponent(&owner))->SetName(u"Last");
  }
  // The owner frees the last created first and takes each out of its list before freeing
  // it: "Last" and "Middle" itself are gone when "Middle" looks, "First" is still there.
  EXPECT_EQ(found, (std::vector<bool>{true, false, false}));
}

}  // namespace
