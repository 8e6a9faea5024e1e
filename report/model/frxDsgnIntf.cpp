/*
 * Keeps the process-wide registration lists: registering appends an entry, and lookups scan a list
 * by class, type or name. Five file-local pointers hold the lists, and each Get accessor builds
 * its list on the first call, so registrations may arrive in whatever order. Four lists own their
 * entries, while the export filters are held as bare pointers. Order matters, because some lookups
 * prefer the first match and others the last, and a removal shifts the positions after it. Once
 * frxFreeRegistries has run, a Get accessor starts again with an empty list.
 */
#include "report/model/frxDsgnIntf.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxComponentEditor, TObject)

namespace {
std::unique_ptr<TfrxObjectCollection> gObjects;
std::unique_ptr<TfrxComponentEditorCollection> gComponentEditors;
std::unique_ptr<TfrxPropertyEditorCollection> gPropertyEditors;
std::unique_ptr<TfrxExportFilterCollection> gExportFilters;
std::unique_ptr<TfrxWizardCollection> gWizards;

// Shared range-checked access for the lists that own their entries. The test has to come before
// the cast, where -1 would turn into a huge index, and ListIndexError must not return, since the
// next line indexes without a check.
template <class T>
T* Item(const std::vector<std::unique_ptr<T>>& v, Integer Index) {
  if (Index < 0 || Index >= static_cast<Integer>(v.size())) ListIndexError(Index);
  return v[static_cast<size_t>(Index)].get();
}
}  // namespace

// --- object registry

void TfrxObjectCollection::RegisterObject1(TClass ClassRef, TBitmap* ButtonBmp, const String& ButtonHint,
                                           const String& CategoryName, Integer Flags, Integer ImageIndex,
                                           TfrxObjectCategories Category) {
  // Narrowed before the duplicate test, so that the value compared is the value stored: 0x10001
  // and 1 count as the same flags.
  const Word flags = static_cast<Word>(Flags);
  // One class may have several entries as long as their flags differ. Category entries have no
  // class and skip the test, so registering a category twice keeps both.
  if (ClassRef)
    for (const auto& e : FItems)
      if (e->ClassRef == ClassRef && e->Flags == flags) return;
  if (ClassRef) RegisterClass(ClassRef);
  auto item = std::make_unique<TfrxObjectItem>();
  item->ClassRef = ClassRef;
  item->ButtonBmp = ButtonBmp;
  item->ButtonImageIndex = ImageIndex;
  item->ButtonHint = ButtonHint;
  item->CategoryName = CategoryName;
  item->Flags = flags;
  // Only an empty set is derived, so a caller's own choice wins: a dialog control given {} becomes
  // {ctDialog}, but given {ctDMP} it stays {ctDMP}.
  if (ClassRef && Category.Empty()) {
    if (ClassRef->InheritsFrom(TfrxDataSet::StaticClass()) || ClassRef->InheritsFrom(TfrxCustomDatabase::StaticClass()))
      Category = {ctData};
    else if (ClassRef->InheritsFrom(TfrxDialogControl::StaticClass()) ||
             ClassRef->InheritsFrom(TfrxDialogComponent::StaticClass()))
      Category = {ctDialog};
    else
      Category = {ctReport};
  }
  item->Category = Category;
  if (ButtonBmp) ButtonBmp->Dormant();
  FItems.push_back(std::move(item));
}

void TfrxObjectCollection::RegisterObject(TClass ClassRef, TBitmap* ButtonBmp, const String& CategoryName) {
  RegisterObject1(ClassRef, ButtonBmp, String(), CategoryName, 0, -1, {});
}

void TfrxObjectCollection::RegisterCategory(const String& CategoryName, TBitmap* ButtonBmp, const String& ButtonHint,
                                            Integer ImageIndex) {
  // The null class skips the duplicate test, the registration by name and the derivation of a
  // category set, which stays empty.
  RegisterObject1(nullptr, ButtonBmp, ButtonHint, CategoryName, 0, ImageIndex, {});
}

// A null ClassRef removes all category entries, since they carry a null class.
void TfrxObjectCollection::Unregister(TClass ClassRef) {
  std::erase_if(FItems, [ClassRef](const auto& e) { return e->ClassRef == ClassRef; });
}

TfrxObjectItem* TfrxObjectCollection::Items(Integer Index) const { return Item(FItems, Index); }

// --- component editors

void TfrxComponentEditorCollection::Register(TClass ComponentClass, TClass ComponentEditor) {
  // Nothing is checked for duplicates. Of two entries for one class, the earlier serves components
  // of exactly that class and the later serves descendants.
  auto item = std::make_unique<TfrxComponentEditorItem>();
  item->ComponentClass = ComponentClass;
  item->ComponentEditor = ComponentEditor;
  FItems.push_back(std::move(item));
}

// Matches on the editor class, so an editor registered for several component classes loses all of
// those entries.
void TfrxComponentEditorCollection::UnRegister(TClass ComponentEditor) {
  std::erase_if(FItems, [ComponentEditor](const auto& e) { return e->ComponentEditor == ComponentEditor; });
}

TfrxComponentEditor* TfrxComponentEditorCollection::GetComponentEditor(TfrxComponent* Component,
                                                                       TfrxCustomDesigner* Designer, TComponent* Menu) {
  if (!Component) return nullptr;
  TClass cls = Component->ClassType();
  const TfrxComponentEditorItem* found = nullptr;
  for (const auto& e : FItems)
    if (e->ComponentClass == cls) {
      found = e.get();
      break;
    }
  // There is no break here, so a later entry replaces an earlier one. If entries 0 and 3 both name
  // ancestors, entry 3 is used even when entry 0 names the nearer ancestor.
  if (!found)
    for (const auto& e : FItems)
      if (e->ComponentClass && cls->InheritsFrom(e->ComponentClass)) found = e.get();
  // An exact entry with a null editor class ends the search here, which turns off an editor the
  // class would otherwise get from an ancestor's entry.
  if (!found || !found->ComponentEditor) return nullptr;
  TObject* obj = found->ComponentEditor->Create(nullptr);
  auto* editor = ObjectAs<TfrxComponentEditor>(obj);
  // The class reference may name something other than an editor. The object is still a raw
  // pointer, so it is deleted before the exception leaves.
  if (!editor) {
    delete obj;
    throw EInvalidCast(u"Not a component editor class: " + String(found->ComponentEditor->Name));
  }
  editor->Setup(Component, Designer, Menu);
  return editor;
}

TfrxComponentEditorItem* TfrxComponentEditorCollection::GetComponentEditorItem(Integer Index) const {
  return Item(FItems, Index);
}

// --- property editors

void TfrxPropertyEditorCollection::Register(PTypeInfo PropertyType, TClass ComponentClass, const String& PropertyName,
                                            TClass EditorClass) {
  // Duplicates are accepted, because GetPropertyEditor prefers later entries with a name, and a
  // new registration thus overrides an older one.
  auto item = std::make_unique<TfrxPropertyEditorItem>();
  item->PropertyType = PropertyType;
  item->ComponentClass = ComponentClass;
  item->PropertyName = PropertyName;
  item->EditorClass = EditorClass;
  FItems.push_back(std::move(item));
}

void TfrxPropertyEditorCollection::RegisterEventEditor(TClass EditorClass) {
  // With no type, class or name this entry can't match in the scan of GetPropertyEditor; it is
  // reached only through FEventEditorItem. A second call points that index to the newer entry.
  Register(nullptr, nullptr, String(), EditorClass);
  FEventEditorItem = static_cast<Integer>(FItems.size()) - 1;
}

void TfrxPropertyEditorCollection::UnRegister(TClass EditorClass) {
  // Runs backwards so that an erase does not move the entries still to be visited.
  for (Integer i = static_cast<Integer>(FItems.size()) - 1; i >= 0; --i) {
    if (FItems[static_cast<size_t>(i)]->EditorClass != EditorClass) continue;
    FItems.erase(FItems.begin() + i);
    // Keeps the event editor's index on its entry: with the index at 5, erasing entry 2 makes it
    // 4, and erasing entry 5 itself makes it -1.
    if (FEventEditorItem == i)
      FEventEditorItem = -1;
    else if (FEventEditorItem > i)
      --FEventEditorItem;
  }
}

Integer TfrxPropertyEditorCollection::GetPropertyEditor(PTypeInfo PropertyType, TObject* Component,
                                                        const String& PropertyName) const {
  if (PropertyType) {
    const String& n = PropertyType->Name;
    // Nine is the length of the prefix plus the suffix, so the two cannot overlap. A type such as
    // TfrxNotifyEvent returns here even when the index is -1, and name entries are not consulted
    // for it.
    if (n.size() >= 9 && SameText(n.substr(0, 4), u"Tfrx") && SameText(n.substr(n.size() - 5), u"Event"))
      return FEventEditorItem;
  }
  Integer typeOnly = -1;
  // Names of another length never match: most entries are passed over without comparing text.
  const size_t nameLength = PropertyName.size();
  for (Integer i = static_cast<Integer>(FItems.size()) - 1; i >= 0; --i) {
    const TfrxPropertyEditorItem* e = FItems[static_cast<size_t>(i)].get();
    // Entries without a component class must match the property type; entries with one ignore the
    // type and go by name and ancestry.
    if (!e->ComponentClass) {
      if (!e->PropertyName.empty()) {
        if (e->PropertyType == PropertyType && e->PropertyName.size() == nameLength &&
            SameText(e->PropertyName, PropertyName))
          return i;
      } else if (e->PropertyType && e->PropertyType == PropertyType) {
        typeOnly = i;  // the earliest such entry stays
      }
    } else if (Component && e->PropertyName.size() == nameLength && SameText(e->PropertyName, PropertyName) &&
               Component->ClassType()->InheritsFrom(e->ComponentClass)) {
      return i;
    }
  }
  return typeOnly;
}

TfrxPropertyEditorItem* TfrxPropertyEditorCollection::GetPropertyEditorItem(Integer Index) const {
  // GetPropertyEditor's -1 must be tested before calling this, as it is out of range here.
  return Item(FItems, Index);
}

// "Left;Top" adds two entries with a null editor class. An entry registered later for the same
// class and name takes precedence and shows the property again.
void HideInspectorProperties(TClass ComponentClass, const String& Names) {
  TStringList list;
  SplitToStrings(Names, &list, u';');
  for (Integer i = 0; i < list.Count(); ++i)
    GetPropertyEditorRegistry()->Register(nullptr, ComponentClass, list[i], nullptr);
}

// --- export filters

void TfrxExportFilterCollection::Register(TfrxCustomExportFilter* Filter) {
  if (!Filter || IndexOf(Filter) >= 0) return;
  FItems.push_back(Filter);
}

// Drops the pointer only; the filter itself is not deleted.
void TfrxExportFilterCollection::Unregister(TfrxCustomExportFilter* Filter) { std::erase(FItems, Filter); }

TfrxCustomExportFilter* TfrxExportFilterCollection::GetExportFilterItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

Integer TfrxExportFilterCollection::IndexOf(const TfrxCustomExportFilter* Filter) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Filter) return static_cast<Integer>(i);
  return -1;
}

// --- wizards

Integer TfrxWizardCollection::IndexOf(TClass ClassRef) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->ClassRef == ClassRef) return static_cast<Integer>(i);
  return -1;
}

// A class gets one entry, whichever of Register and Register1 comes first; a later call with
// another image or toolbar setting changes nothing.
void TfrxWizardCollection::Register(TClass ClassRef, TBitmap* ButtonBmp, bool IsToolbarWizard) {
  if (IndexOf(ClassRef) >= 0) return;
  auto item = std::make_unique<TfrxWizardItem>();
  item->ClassRef = ClassRef;
  item->ButtonBmp = ButtonBmp;
  item->ButtonImageIndex = -1;
  item->IsToolbarWizard = IsToolbarWizard;
  FItems.push_back(std::move(item));
}

void TfrxWizardCollection::Register1(TClass ClassRef, Integer ImageIndex) {
  if (IndexOf(ClassRef) >= 0) return;
  auto item = std::make_unique<TfrxWizardItem>();
  item->ClassRef = ClassRef;
  item->ButtonImageIndex = ImageIndex;
  FItems.push_back(std::move(item));
}

void TfrxWizardCollection::Unregister(TClass ClassRef) {
  std::erase_if(FItems, [ClassRef](const auto& e) { return e->ClassRef == ClassRef; });
}

TfrxWizardItem* TfrxWizardCollection::GetWizardItem(Integer Index) const { return Item(FItems, Index); }

// --- accessors

TfrxObjectCollection* GetObjectRegistry() {
  if (!gObjects) gObjects = std::make_unique<TfrxObjectCollection>();
  return gObjects.get();
}

TfrxComponentEditorCollection* GetComponentEditorRegistry() {
  if (!gComponentEditors) gComponentEditors = std::make_unique<TfrxComponentEditorCollection>();
  return gComponentEditors.get();
}

TfrxPropertyEditorCollection* GetPropertyEditorRegistry() {
  if (!gPropertyEditors) gPropertyEditors = std::make_unique<TfrxPropertyEditorCollection>();
  return gPropertyEditors.get();
}

TfrxExportFilterCollection* GetExportFilterRegistry() {
  if (!gExportFilters) gExportFilters = std::make_unique<TfrxExportFilterCollection>();
  return gExportFilters.get();
}

TfrxExportFilterCollection* ExportFilterRegistryIfExists() { return gExportFilters.get(); }

TfrxWizardCollection* GetWizardRegistry() {
  if (!gWizards) gWizards = std::make_unique<TfrxWizardCollection>();
  return gWizards.get();
}

// Pointers to registries or their items obtained earlier are invalid after this. The filters
// themselves survive, as their list does not own them.
void frxFreeRegistries() {
  gObjects.reset();
  gComponentEditors.reset();
  gPropertyEditors.reset();
  gExportFilters.reset();
  gWizards.reset();
}
