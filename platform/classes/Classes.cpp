/*
 * Provides the base of the object model: assignment between objects, a registry that finds classes
 * by name, components that own other components, and collections that own their items. Ownership
 * runs through two-way links, so both the owner's list and the child's back pointer change in the
 * same step, and a destructor unlinks its object before it is gone. Components announce arrivals
 * and departures through Notification, while collections report through Notify and Update, the
 * latter held back while an update count is above zero. The registry is guarded by a mutex;
 * component and collection lists have no lock here.
 */
#include "platform/classes/Classes.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/classes/NameTable.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------
// TPersistent

FENWIC_IMPLEMENT_CLASS(TPersistent, TObject)

void TPersistent::Assign(const TObject* Source) {
  // Assignment is tried from both sides: a class that does not handle Source in its own Assign
  // ends up here, and Source gets its chance through AssignTo. The base AssignTo calls AssignError
  // on the destination, so an unsupported pair ends in EConvertError instead of a silent no-op.
  if (Source && Source->InheritsFrom(TPersistent::StaticClass())) {
    static_cast<const TPersistent*>(Source)->AssignTo(this);
    return;
  }
  AssignError(Source);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TObject* Source) const {
  String sourceName = Source ? Source->ClassName() : String(u"nil");
  throw EConvertError(Format(u"Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

// Builds the path by recursion through GetOwner, outermost name first: an owner path of "Panel1"
// and a class TFont give "Panel1.TFont". An owner with an empty path is left out together with its
// dot.
String TPersistent::GetNamePath() const {
  String result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    String ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) result = ownerPath + u"." + result;
  }
  return result;
}

// Persistent objects decide for themselves what a null Source means, as it is passed on to their
// Assign. For string lists a null Source clears the list. Any other pair raises EConvertError.
void AssignObject(TObject* Dest, const TObject* Source) {
  if (!Dest) throw EConvertError(u"Cannot assign to nil");
  if (auto* p = ObjectAs<TPersistent>(Dest)) {
    p->Assign(Source);
    return;
  }
  if (auto* list = ObjectAs<TStrings>(Dest)) {
    if (!Source) {
      list->Clear();
      return;
    }
    if (auto* src = ObjectAs<TStrings>(const_cast<TObject*>(Source))) {
      list->Assign(src);
      return;
    }
  }
  throw EConvertError(Format(u"Cannot assign a %s to a %s",
                             {Source ? Source->ClassName() : String(u"nil"), Dest->ClassName()}));
}

// ---------------------------------------------------------------------------------------
// Class registry

namespace {

struct Registry {
  std::mutex Lock;
  std::vector<std::pair<String, TClass>> Classes;  // name (or alias), class
};
Registry& Reg() {
  // Allocated once and not freed, so the registry still works when destructors of static objects
  // call it at program exit.
  static auto* r = new Registry;
  return *r;
}

// The caller must hold r.Lock. Names compare ignoring case, and the scan returns the first match.
TClass LookupLocked(Registry& r, StringView name) {
  for (auto& e : r.Classes)
    if (SameText(e.first, name)) return e.second;
  return nullptr;
}

void RegisterName(TClass cls, const String& name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  TClass existing = LookupLocked(r, name);
  // Registering the same class again under the same name does nothing, so repeated registration is
  // harmless. A different class under a taken name raises EFilerError and leaves the registry as
  // it was.
  if (existing == cls) return;
  if (existing) throw EFilerError(Format(u"A class named %s already exists", {name}));
  r.Classes.emplace_back(name, cls);
}

}  // namespace

void RegisterClass(TClass cls) {
  if (cls) RegisterName(cls, cls->Name);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void RegisterClassAlias(TClass cls, const String& alias) { RegisterName(cls, alias); }

// Entries are matched by class, not by name, so the aliases of the class go along with its own
// name.
void UnRegisterClass(TClass cls) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Classes.erase(std::remove_if(r.Classes.begin(), r.Classes.end(),
                                 [cls](const auto& e) { return e.second == cls; }),
                  r.Classes.end());
}

void UnRegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) UnRegisterClass(c);
}

TClass GetClass(StringView name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  return LookupLocked(r, name);
}

TClass FindClass(StringView name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound(Format(SClassNotFound, {String(name)}));
  return c;
}

// The registry lock is released when the look-up returns, before Create runs, so a constructor may
// itself register or look up classes without a deadlock.
TObject* CreateObjectByClassName(StringView name, TComponent* owner) { return FindClass(name)->Create(owner); }

// ---------------------------------------------------------------------------------------
// TComponent

namespace {

// An owner with fewer components is searched directly.
constexpr size_t kNameIndexFrom = 32;

const String& ComponentName(const TComponent* c) { return c->Name(); }

}  // namespace

// The named components of an owner (names compare ignoring ASCII case, as SameText).
// Several entries under one name (an owner whose ValidateRename allows duplicates) send the
// look-up back to the list, which keeps the first in creation order.
// An owner being destroyed lets go of all its components: its index is then switched off
// at once instead of emptied name by name (look-ups search the list), and freed with the
// owner.
struct TComponentNameIndex {
  TNameTable<TComponent, &ComponentName> Names;
  bool Off = false;
};

namespace {
// Returns null both when no index was made and when it is switched off, so callers have one test
// for falling back to the list.
TComponentNameIndex* InUse(const std::unique_ptr<TComponentNameIndex>& Index) {
  return Index && !Index->Off ? Index.get() : nullptr;
}
}  // namespace

void TOwnedComponents::erase(size_t i) {
  if (i >= size()) return;
  // In the back half the entries after the gap close up, which moves fewer of them than shifting
  // the front would.
  if (i >= size() / 2) {
    FItems.erase(FItems.begin() + std::ptrdiff_t(FFirst + i));
    return;
  }
  // Near the front the entries before it move one place on, into its slot, and the first
  // slot is given up (an owner whose first components outlive the ones after them, as a
  // report's page and bands outlive their views, stays linear).
  auto first = FItems.begin() + std::ptrdiff_t(FFirst);
  // Order is kept. Erasing i = 2 from A B C D E F moves A and B one slot on, and the list then
  // starts at A in slot 1.
  std::move_backward(first, first + std::ptrdiff_t(i), first + std::ptrdiff_t(i) + 1);
  FItems[FFirst] = nullptr;
  ++FFirst;
  if (FFirst == FItems.size()) {
    FItems.clear();
    FFirst = 0;
  } else if (FFirst >= 64 && FFirst * 2 >= FItems.size()) {
    // The empty slots in front are dropped only once there are at least 64 and they fill half the
    // vector, so the cost of moving the rest is spread over many erasures.
    FItems.erase(FItems.begin(), FItems.begin() + std::ptrdiff_t(FFirst));
    FFirst = 0;
  }
}

FENWIC_PUBLISHED(TComponent, TPersistent) {
  P.Prop(u"Name", &TComponent::FName, &TComponent::SetName).Stored(false);
  P.Prop(u"Tag", &TComponent::FTag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

// The whole owned tree is marked as being destroyed first, then outside listeners are told, then
// the owned components are freed, and last the object leaves its owner. The parts added by derived
// classes are already gone here, so listeners may use the pointer to recognise the component but
// not as its derived type.
TComponent::~TComponent() {
  Destroying();
  // Those that asked to be told; each notification removes the link in both directions.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // The link is taken out before the call, so the loop ends even if the listener changes the
    // list while it handles the notification.
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EListError(Format(SListIndexError, {Index}));
  return FComponents[static_cast<size_t>(Index)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

// Value is the position after the move and is clamped to the list. Moving A to 2 in A B C D first
// gives B C D, then B C A D. The name index does not depend on positions and needs no change.
void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  Integer cur = ComponentIndex();
  if (cur < 0) return;
  Integer count = static_cast<Integer>(list.size());
  if (Value < 0) Value = 0;
  if (Value >= count) Value = count - 1;
  if (Value == cur) return;
  list.erase(static_cast<size_t>(cur));
  list.insert(static_cast<size_t>(Value), this);
}

// True means the index has settled the question, and a null Found then means that no such
// component exists. False means the caller must search the list.
bool TComponent::IndexedFind(StringView Name, TComponent*& Found) const {
  TComponentNameIndex* index = InUse(FNameIndex);
  if (!index) return false;
  bool several = false;
  Found = index->Names.FindOne(Name, several);
  return !several;
}

TComponent* TComponent::FindComponent(StringView Name) const {
  // Unnamed components may exist in any number, so an empty name finds nothing instead of the
  // first of them.
  if (Name.empty()) return nullptr;
  if (TComponent* found = nullptr; IndexedFind(Name, found)) return found;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, Name)) return c;
  return nullptr;
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(Format(u"''%s'' is not a valid component name", {NewName}));
  // The owner checks for clashes, since it knows the siblings. A component without an owner checks
  // itself and passes null, which the base ValidateRename accepts.
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  // The owner's index files the component under its name: out under the old one, in again
  // under whatever name ChangeName (which a class may override) leaves.
  TComponentNameIndex* index = FOwner ? InUse(FOwner->FNameIndex) : nullptr;
  if (index) index->Names.Drop(this, FName);
  try {
    ChangeName(NewName);
  } catch (...) {
    if (index) index->Names.Add(this, FName);
    throw;
  }
  if (index) index->Names.Add(this, FName);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  // A change of case only, such as "edit1" to "Edit1", skips the search. An empty new name passes
  // as well, because FindComponent finds nothing for it.
  if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent) throw EComponentError(Format(SDuplicateName, {NewName}));
  }
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FNameIndex) {
    if (!FNameIndex->Off) FNameIndex->Names.Add(AComponent, AComponent->FName);
  } else if (FComponents.size() >= kNameIndexFrom && !FComponentState.Contains(csDestroying)) {
    // Made here rather than by a look-up, so that finding a component never changes it.
    FNameIndex = std::make_unique<TComponentNameIndex>();
    // The new component is already in the list, so this loop files it too: the 32nd arrival files
    // all 32. Once made, the index is kept even if the list shrinks again.
    for (TComponent* c : FComponents) FNameIndex->Names.Add(c, c->FName);
  }
}

void TComponent::Remove(TComponent* AComponent) {
  // Cleared even if the component is not found in the list, so its destructor will not call back
  // into this owner.
  AComponent->FOwner = nullptr;
  if (FNameIndex && FComponentState.Contains(csDestroying)) FNameIndex->Off = true;
  // The last one first (DestroyComponents frees from the end), then from the start.
  const size_t n = FComponents.size();
  size_t at = n;
  if (n > 0 && FComponents.back() == AComponent)
    at = n - 1;
  else
    at = static_cast<size_t>(std::find(FComponents.begin(), FComponents.end(), AComponent) - FComponents.begin());
  if (at < n) {
    FComponents.erase(at);
    if (TComponentNameIndex* index = InUse(FNameIndex)) index->Names.Drop(AComponent, AComponent->FName);
  }
}

// All the checks run before the component leaves its old owner, so if one of them raises,
// ownership stays unchanged. Null, the component itself and a component already owned here are
// ignored.
void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (AComponent->FOwner == this) return;
  AComponent->ValidateContainer(this);
  ValidateInsert(AComponent);
  // Names stay unique among the owner's components, also for a component that comes from
  // another owner.
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError(Format(SDuplicateName, {AComponent->FName}));
  // The base version does nothing at this point because FOwner is not yet this owner, which is why
  // the name was looked up directly above. An override still gets to see the arriving name.
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  ValidateRename(AComponent, AComponent->FName, String());
  // Sent while the component is still in the list and still has its owner, so it receives the
  // notification along with its siblings.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

// Frees from the end, last created first unless the order was changed. Components with
// csFreeNotification go through RemoveComponent so that their siblings hear of it; the others are
// just unlinked, which saves a round of notifications for each. Either way FOwner is null before
// the delete, so the child's destructor does not remove itself a second time.
void TComponent::DestroyComponents() {
  FComponentState.Include(csDestroying);
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    if (instance->FComponentState.Contains(csFreeNotification) ||
        (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
      RemoveComponent(instance);
    else
      Remove(instance);
    delete instance;
  }
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Last component first; the list may shrink while the notifications run.
  Integer i = ComponentCount() - 1;
  while (i >= 0) {
    FComponents[static_cast<size_t>(i)]->Notification(AComponent, Operation);
    --i;
    // A handler may remove several components at once. If 5 shrink to 2 while i is 4, i drops to 3
    // and is then pulled back to 1, the last valid position.
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

// Asks that AComponent be told when this component goes. Components with the same owner need no
// link, because the owner's Notification reaches them; the flag alone makes DestroyComponents send
// it. Otherwise both sides record each other, and the mutual call ends when the entry is found to
// exist already.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

// Unlinks both sides, as a link left on one side would later lead to a destroyed component. The
// csFreeNotification flag stays set.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetStateFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetAncestor(bool Value) {
  SetStateFlag(csAncestor, Value);
  for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::SetStateFlag(TComponentStateFlag Flag, bool Value) {
  if (Value) FComponentState.Include(Flag);
  else FComponentState.Exclude(Flag);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

// ---------------------------------------------------------------------------------------
// Collections

FENWIC_IMPLEMENT_CREATABLE(TCollectionItem, TPersistent)
FENWIC_IMPLEMENT_CLASS(TCollection, TPersistent)

namespace {
// Carries the collection from Add to the item constructor, since the class factory has no
// parameter for it. Being per thread, it keeps an Add on one thread from catching items made on
// another.
thread_local TCollection* gPendingCollection = nullptr;
}

TCollection* TCollection::PendingOwner() { return gPendingCollection; }

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (!Collection) {
    Collection = gPendingCollection;
    gPendingCollection = nullptr;  // only the outermost item of Add joins it
  }
  SetCollection(Collection);
}

// Leaving the collection here is what allows an item to be deleted directly: the collection never
// keeps a pointer to it.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<Integer>(it - items.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
  Integer cur = Index();
  if (cur >= 0 && cur != Value) {
    FCollection->MoveItem(cur, Value);
    // MoveItem reports nothing itself, so the change is announced here, even when clamping left
    // the item where it was.
    Changed(true);
  }
}

String TCollectionItem::DisplayName() const { return ClassName(); }

String TCollectionItem::GetNamePath() const {
  if (FCollection) return Format(u"%s[%d]", {FCollection->GetNamePath(), Index()});
  return ClassName();
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  // A null argument to Update means that the whole collection may have changed; otherwise it names
  // the one item.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass, TPersistent* Owner) : FItemClass(ItemClass), FOwner(Owner) {
  if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation(u"A collection's item class must descend from TCollectionItem");
}

TCollection::~TCollection() {
  // Keeps Update from being called while the items go. Each item removes itself from FItems in its
  // destructor, which is what ends the loop.
  FUpdateCount = 1;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass->Factory)
    throw EInvalidOperation(u"Cannot create an instance of the class " + String(FItemClass->Name));
  // Saved and restored so that a nested Add, made from an item's constructor for a collection of
  // its own, does not disturb the outer one. It is restored on an exception too.
  TCollection* saved = gPendingCollection;
  gPendingCollection = this;
  TObject* obj = nullptr;
  try {
    obj = FItemClass->Create(nullptr);
  } catch (...) {
    gPendingCollection = saved;
    throw;
  }
  gPendingCollection = saved;
  if (!obj->InheritsFrom(FItemClass)) {
    delete obj;
    throw EInvalidOperation(u"Cannot create an instance of the class " + String(FItemClass->Name));
  }
  auto* item = static_cast<TCollectionItem*>(obj);
  // Covers an item class whose constructor did not take the pending collection, or joined another
  // one.
  if (item->FCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  if (Index < 0 || Index > Count()) throw EListError(Format(SListIndexError, {Index}));
  // Holds back the Update that Add would send while the item is still at the end, so listeners get
  // one Update with the item in place.
  BeginUpdate();
  TCollectionItem* item = nullptr;
  try {
    item = Add();
    MoveItem(Count() - 1, Index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return item;
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* item = Items(Index);
  // Delete sends cnDeleting first, and the item's destructor then sends cnExtracting through
  // RemoveItem. Clear frees items without the cnDeleting step.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {Index}));
  return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(Integer Index, const TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* i : FItems)
    if (i->FID == ID) return i;
  return nullptr;
}

// An extra call leaves the count at zero but still triggers an Update. With nested calls only the
// outermost one does.
void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  // IDs only count up, so the ID of a removed item is not given to a later one. An item that moves
  // to another collection gets a new ID there.
  Item->FID = FNextID++;
  FItems.push_back(Item);
  Item->FCollection = this;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  // Sought from the end: Clear frees the items from the last one, which makes clearing a
  // collection linear instead of quadratic.
  auto it = std::find(FItems.rbegin(), FItems.rend(), Item);
  // A reverse iterator's base is one place after its element, hence the step: for index 3 of 5,
  // it.base() is at 4 and next(it).base() at 3.
  if (it != FItems.rend()) FItems.erase(std::next(it).base());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::MoveItem(Integer From, Integer To) {
  Integer count = Count();
  if (To < 0) To = 0;
  // To is the position after the move: From 0 to 2 turns A B C D into B C A D.
  if (To >= count) To = count - 1;
  if (From == To || From < 0 || From >= count) return;
  TCollectionItem* item = FItems[static_cast<size_t>(From)];
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, item);
}

void TCollection::Assign(const TObject* Source) {
  if (auto* src = ObjectAs<TCollection>(const_cast<TObject*>(Source))) {
    // Without this test, Clear would destroy the items that are about to be copied.
    if (src == this) return;
    BeginUpdate();
    try {
      Clear();
      // The copies are made in this collection's own item class, so that class's Assign must
      // accept the source items. If one raises, the old items are already gone and those added so
      // far remain.
      for (Integer i = 0; i < src->Count(); ++i) Add()->Assign(src->Items(i));
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// The collection does not store its property name; it searches the owner's published object
// properties for the one that returns this collection. An empty result means no owner or no such
// property.
String TCollection::PropName() const {
  if (!FOwner) return String();
  for (PPropInfo p : GetPropList(FOwner->ClassType())) {
    if (p->Kind() == tkClass && p->GetObj && p->GetObj(FOwner) == this) return p->Name;
  }
  return String();
}

String TCollection::GetNamePath() const {
  String result = ClassName();
  if (!FOwner) return result;
  String ownerPath = FOwner->GetNamePath();
  String prop = PropName();
  // Both parts are needed for a path: "Grid1" and "Columns" give "Grid1.Columns", and item 2 then
  // reads "Grid1.Columns[2]". If either is missing, the class name stands alone.
  if (ownerPath.empty() || prop.empty()) return result;
  return ownerPath + u"." + prop;
}
