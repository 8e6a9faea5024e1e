#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/rtl/SysUtils.h"

namespace {

TTstShape* Named(TComponent* owner, const char16_t* name, std::vector<std::string>* log = nullptr) {
  auto* s = new TTstShape(owner);
  s->SetName(name);
  s->Log = log;
  return s;
}

TEST(Components, OwnerKeepsCreationOrderAndFreesItsComponents) {
  size_t before = TObject::LiveObjectCount();
  {
    TComponent owner(nullptr);
    TTstShape* a = Named(&owner, u"A");
    TTstShape* b = Named(&owner, u"B");
    TTstShape* c = Named(&owner, u"C");
    ASSERT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(2), c);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(owner.FindComponent(u"b"), b);  // ignoring case
    EXPECT_EQ(owner.FindComponent(u""), nullptr);
    EXPECT_EQ(owner.FindComponent(u"D"), nullptr);
    EXPECT_THROW(owner.Components(3), EListError);
    c->SetComponentIndex(0);
    EXPECT_EQ(owner.Components(0), c);
    delete b;  // leaves its owner
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.FindComponent(u"B"), nullptr);
  }
  EXPECT_EQ(TObject::LiveObjectCount(), before);
}

TEST(Components, NotificationOrder) {
  std::vector<std::string> log;
  {
    TTstShape root(nullptr);
    root.SetName(u"Root");
    root.Log = &log;
    TTstShape* a = Named(&root, u"A", &log);
    log.clear();
    TTstShape* b = Named(&root, u"B", &log);  // no name yet when inserted
    (void)b;
    // The owner hears the insertion first, then its components from the last to the first.
    EXPECT_EQ(log, (std::vector<std::string>{"Root insert ", "A insert "}));
    log.clear();
    delete a;
    EXPECT_EQ(log, (std::vector<std::string>{"Root remove A", "B remove A"}));
    log.clear();
  }
  // Destroying the owner frees the remaining component without notifying it of itself.
  EXPECT_EQ(log, (std::vector<std::string>{}));
}

TEST(Components, FreeNotificationClearsReferencesAcrossOwners) {
  TComponent form1(nullptr), form2(nullptr);
  TTstShape* user = Named(&form1, u"User");
  TTstShape* target = Named(&form2, u"Target");
  user->SetBuddy(target);
  EXPECT_TRUE(target->ComponentState().Contains(csFreeNotification));
  delete target;
  EXPECT_EQ(user->FBuddy, nullptr);
  // The other direction: the user goes first, the target must not call it later.
  TTstShape* t2 = Named(&form2, u"T2");
  user->SetBuddy(t2);
  delete user;
  delete t2;  // would touch freed memory if the link were kept
  SUCCEED();
}

TEST(Components, NamesAreValidatedAndUnique) {
  TComponent owner(nullptr);
  TTstShape* a = Named(&owner, u"Memo1");
  TTstShape* b = Named(&owner, u"Memo2");
  try {
    b->SetName(u"memo1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"A component named memo1 already exists");
  }
  EXPECT_EQ(b->Name(), u"Memo2");
  a->SetName(u"MEMO1");  // a case change of its own name is fine
  EXPECT_EQ(a->Name(), u"MEMO1");
  try {
    b->SetName(u"1st");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"''1st'' is not a valid component name");
  }
  b->SetName(u"");
  EXPECT_EQ(b->Name(), u"");
  // Inserting a component whose name is taken is refused.
  TComponent other(nullptr);
  TTstShape* dup = Named(&other, u"Memo1");
  EXPECT_THROW(owner.InsertComponent(dup), EComponentError);
  EXPECT_EQ(dup->Owner(), &other);
}

// An owner with many components looks names up through an index; every way of changing
// names or membership must keep its answers equal to a search of the list.
TEST(Components, ManyComponentsKeepNamesUniqueThroughEveryChange) {
  TComponent owner(nullptr), other(nullptr);
  std::vector<TTstShape*> s;
  for (int i = 0; i < 60; ++i) s.push_back(Named(&owner, (u"Shape" + IntToStr(i)).c_str()));
  auto search = [&](const String& n) -> TComponent* {
    for (Integer i = 0; i < owner.ComponentCount(); ++i)
      if (SameText(owner.Components(i)->Name(), n)) return owner.Components(i);
    return nullptr;
  };
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const char16_t* n : {u"Shape0", u"shape1", u"SHAPE30", u"Shape59", u"Renamed", u"Moved", u"Back", u"Gone"})
      EXPECT_EQ(owner.FindComponent(n), search(n)) << String(n).size();
  };
  check("built");
  auto refused = [&](TTstShape* c, const char16_t* n) {
    const String old = c->Name();
    try {
      c->SetName(n);
      ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), u"A component named " + String(n) + u" already exists");
    }
    EXPECT_EQ(c->Name(), old);
  };
  refused(s[5], u"SHAPE30");
  s[30]->SetName(u"Renamed");  // frees Shape30
  s[5]->SetName(u"shape30");
  refused(s[6], u"renamed");
  check("renamed");
  s[7]->SetName(u"");  // unnamed: several may exist
  s[8]->SetName(u"");
  check("unnamed");
  delete s[0];  // the first one goes: its name is free
  s[9]->SetName(u"Shape0");
  check("first freed");
  other.InsertComponent(s[59]);  // ownership moves: the name leaves this owner
  EXPECT_EQ(owner.FindComponent(u"Shape59"), nullptr);
  s[10]->SetName(u"Shape59");
  TTstShape* back = Named(&other, u"SHAPE1");
  EXPECT_THROW(owner.InsertComponent(back), EComponentError);  // taken here
  back->SetName(u"Back");
  owner.InsertComponent(back);
  EXPECT_EQ(owner.FindComponent(u"BACK"), back);
  check("moved");
  s[11]->SetComponentIndex(0);
  owner.RemoveComponent(s[12]);
  s[12]->SetName(u"Gone");
  check("reordered and removed");
  delete s[12];
  // Freeing first created first keeps the order of the rest.
  std::vector<TComponent*> rest;
  for (Integer i = 0; i < owner.ComponentCount(); ++i) rest.push_back(owner.Components(i));
  for (size_t k = 0; k < 40; ++k) delete rest[k];
  ASSERT_EQ(owner.ComponentCount(), Integer(rest.size() - 40));
  for (Integer i = 0; i < owner.ComponentCount(); ++i) EXPECT_EQ(owner.Components(i), rest[40 + size_t(i)]);
  check("freed from the front");
}

TEST(Components, InsertAndRemoveMoveOwnership) {
  TComponent a(nullptr), b(nullptr);
  TTstShape* s = Named(&a, u"S");
  b.InsertComponent(s);
  EXPECT_EQ(s->Owner(), &b);
  EXPECT_EQ(a.ComponentCount(), 0);
  b.RemoveComponent(s);
  EXPECT_EQ(s->Owner(), nullptr);
  EXPECT_EQ(s->ComponentIndex(), -1);
  delete s;
}

TEST(Components, StateAndLoaded) {
  TTstShape s(nullptr);
  s.SetDesigning(true);
  TTstShape* child = Named(&s, u"Child");
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));  // inherited on insertion
  s.Loading();
  EXPECT_TRUE(s.ComponentState().Contains(csLoading));
  s.Loaded();
  EXPECT_FALSE(s.ComponentState().Contains(csLoading));
  EXPECT_EQ(s.LoadedCalls, 1);
  EXPECT_TRUE(s.ComponentStyle().Contains(csInheritable));
  s.SetTag(7);
  EXPECT_EQ(GetOrdProp(&s, u"Tag"), 7);
}

TEST(Persistent, AssignErrorsAndNamePaths) {
  TTstFont f;
  TStringList list;
  try {
    f.Assign(&list);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TStringList to a TTstFont");
  }
  try {
    f.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TTstFont");
  }
  // A string list property takes another string list through AssignObject.
  TStringList src;
  src.Add(u"x");
  TTstShape s(nullptr);
  s.SetName(u"Shape1");
  AssignObject(s.FLines, &src);
  EXPECT_EQ(s.FLines->Count(), 1);
  EXPECT_THROW(AssignObject(s.FLines, &f), EConvertError);

  EXPECT_EQ(f.GetNamePath(), u"TTstFont");
  EXPECT_EQ(s.GetNamePath(), u"Shape1");
  auto* item = s.FItems->Add();
  EXPECT_EQ(s.FItems->GetNamePath(), u"Shape1.Items");
  EXPECT_EQ(item->GetNamePath(), u"Shape1.Items[0]");
}

class CountingCollection : public TCollection {
 public:
  using TCollection::TCollection;
  int Updates = 0;
  std::vector<TCollectionItem*> UpdatedItems;

 protected:
  void Update(TCollectionItem* Item) override {
    ++Updates;
    UpdatedItems.push_back(Item);
  }
};

TEST(Collections, ItemsIndexesAndUpdates) {
  CountingCollection c(TTstItem::StaticClass());
  auto* first = static_cast<TTstItem*>(c.Add());
  EXPECT_EQ(first->SeenCollection, &c);  // the item belongs to it in its own constructor
  auto* second = static_cast<TTstItem*>(c.Add());
  auto* zeroth = static_cast<TTstItem*>(c.Insert(0));
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(zeroth->Index(), 0);
  EXPECT_EQ(second->Index(), 2);
  EXPECT_EQ(c.FindItemID(second->ID()), second);
  second->SetIndex(0);
  EXPECT_EQ(c.Items(0), second);
  EXPECT_THROW(c.Items(5), EListError);

  c.Updates = 0;
  c.BeginUpdate();
  c.Add();
  c.Delete(0);
  EXPECT_EQ(c.Updates, 0);
  c.EndUpdate();
  EXPECT_EQ(c.Updates, 1);
  EXPECT_EQ(c.UpdatedItems.back(), nullptr);

  CountingCollection copy(TTstItem::StaticClass());
  first->FText = u"one";
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), c.Count());
  EXPECT_EQ(static_cast<TTstItem*>(copy.Items(first->Index()))->FText, u"one");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_THROW(TCollection(TTstFont::StaticClass()), EInvalidOperation);
}

}  // namespace
