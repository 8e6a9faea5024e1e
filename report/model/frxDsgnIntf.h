#pragma once
// The five process-wide registries through which parts of the report library that do not
// know each other find each other: report object classes for the designer's palette,
// component editors, property editors, export filter instances and wizard classes. Each is
// created on first use by its accessor and freed at the report model's shut-down.
#include <memory>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/System.h"

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxCustomExportFilter;
class TComponent;

FENWIC_ENUM(TfrxObjectCategory, ctData, ctReport, ctDialog, ctDMP);
FENWIC_SET(TfrxObjectCategories, TfrxObjectCategory);

// The base of component editors (the designer's context-menu editors of report objects).
// Editor classes are created by class reference and then receive what they edit.
class TfrxComponentEditor : public TObject {
  FENWIC_CLASS(TfrxComponentEditor, TObject)
 public:
  TfrxComponentEditor() = default;
  void Setup(TfrxComponent* AComponent, TfrxCustomDesigner* ADesigner, TComponent* AMenu) {
    FComponent = AComponent;
    FDesigner = ADesigner;
    FMenu = AMenu;
  }
  TfrxComponent* Component() const { return FComponent; }
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  // The context menu the editor adds its items to (a menu of the designer; nil without one).
  TComponent* Menu() const { return FMenu; }

  // The double-click action; false when there is none.
  virtual bool Edit() { return false; }
  virtual bool HasEditor() { return false; }
  // Adds the editor's items to the context menu (menus are windows: the designer's editors
  // add them through TfrxContextMenuEditor, report/designer/frxDsgnIntf_editors.h).
  virtual void GetMenuItems() {}
  // Runs the menu item with that tag; whether anything changed.
  virtual bool Execute(Integer Tag, bool Checked) { return false; }

 protected:
  TfrxComponent* FComponent = nullptr;
  TfrxCustomDesigner* FDesigner = nullptr;
  TComponent* FMenu = nullptr;
};

// --- object registry

struct TfrxObjectItem {
  TClass ClassRef = nullptr;        // nil for a category entry
  TBitmap* ButtonBmp = nullptr;     // not owned
  Integer ButtonImageIndex = -1;    // index into the object image list
  String ButtonHint;
  String CategoryName;
  Word Flags = 0;
  TfrxObjectCategories Category;
};

class TfrxObjectCollection {
 public:
  // Nothing when an entry with the same (non-nil) class and flags exists; registers the class
  // for lookup by name; appends; derives the category set of a class entry given none.
  void RegisterObject1(TClass ClassRef, TBitmap* ButtonBmp, const String& ButtonHint = String(),
                       const String& CategoryName = String(), Integer Flags = 0, Integer ImageIndex = -1,
                       TfrxObjectCategories Category = {});
  void RegisterObject(TClass ClassRef, TBitmap* ButtonBmp, const String& CategoryName = String());
  void RegisterCategory(const String& CategoryName, TBitmap* ButtonBmp, const String& ButtonHint,
                        Integer ImageIndex = -1);
  // Removes every entry of that class.
  void Unregister(TClass ClassRef);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxObjectItem* Items(Integer Index) const;
  TfrxObjectItem* GetObjectItem(Integer Index) const { return Items(Index); }

 private:
  std::vector<std::unique_ptr<TfrxObjectItem>> FItems;
};

// --- component editors

struct TfrxComponentEditorItem {
  TClass ComponentClass = nullptr;
  TClass ComponentEditor = nullptr;  // a TfrxComponentEditor class
};

class TfrxComponentEditorCollection {
 public:
  void Register(TClass ComponentClass, TClass ComponentEditor);
  void UnRegister(TClass ComponentEditor);
  // A new editor (owned by the caller) of the entry for exactly the component's class (the
  // first such), else of the last registered entry for an ancestor; nil when none.
  TfrxComponentEditor* GetComponentEditor(TfrxComponent* Component, TfrxCustomDesigner* Designer, TComponent* Menu);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxComponentEditorItem* GetComponentEditorItem(Integer Index) const;

 private:
  std::vector<std::unique_ptr<TfrxComponentEditorItem>> FItems;
};

// --- property editors

struct TfrxPropertyEditorItem {
  PTypeInfo PropertyType = nullptr;
  TClass ComponentClass = nullptr;
  String PropertyName;
  TClass EditorClass = nullptr;  // nil hides the property
};

class TfrxPropertyEditorCollection {
 public:
  void Register(PTypeInfo PropertyType, TClass ComponentClass, const String& PropertyName, TClass EditorClass);
  void RegisterEventEditor(TClass EditorClass);
  void UnRegister(TClass EditorClass);
  // The position of the matching entry (-1 for none): the event editor for "Tfrx...Event"
  // types; else, from the last entry back, a name entry of the type or a class-and-name entry
  // of an ancestor class; else the earliest type-only entry.
  Integer GetPropertyEditor(PTypeInfo PropertyType, TObject* Component, const String& PropertyName) const;
  TfrxPropertyEditorItem* GetPropertyEditorItem(Integer Index) const;
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  Integer EventEditorItem() const { return FEventEditorItem; }

 private:
  std::vector<std::unique_ptr<TfrxPropertyEditorItem>> FItems;
  Integer FEventEditorItem = -1;
};

// Hides the ";"-separated properties of ComponentClass and its descendants in the inspector.
void HideInspectorProperties(TClass ComponentClass, const String& Names);

// --- export filters

class TfrxExportFilterCollection {
 public:
  // Appends unless nil or already registered.
  void Register(TfrxCustomExportFilter* Filter);
  void Unregister(TfrxCustomExportFilter* Filter);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxCustomExportFilter* GetExportFilterItem(Integer Index) const;
  Integer IndexOf(const TfrxCustomExportFilter* Filter) const;

 private:
  std::vector<TfrxCustomExportFilter*> FItems;
};

// --- wizards

struct TfrxWizardItem {
  TClass ClassRef = nullptr;
  TBitmap* ButtonBmp = nullptr;  // not owned
  Integer ButtonImageIndex = -1;
  bool IsToolbarWizard = false;
};

class TfrxWizardCollection {
 public:
  void Register(TClass ClassRef, TBitmap* ButtonBmp, bool IsToolbarWizard = false);
  void Register1(TClass ClassRef, Integer ImageIndex);
  void Unregister(TClass ClassRef);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxWizardItem* Items(Integer Index) const { return GetWizardItem(Index); }
  TfrxWizardItem* GetWizardItem(Integer Index) const;

 private:
  Integer IndexOf(TClass ClassRef) const;
  std::vector<std::unique_ptr<TfrxWizardItem>> FItems;
};

TfrxObjectCollection* GetObjectRegistry();
TfrxComponentEditorCollection* GetComponentEditorRegistry();
TfrxPropertyEditorCollection* GetPropertyEditorRegistry();
TfrxExportFilterCollection* GetExportFilterRegistry();
TfrxWizardCollection* GetWizardRegistry();
// The export-filter registry when it exists (filters leaving after shut-down don't make it
// again), else nil.
TfrxExportFilterCollection* ExportFilterRegistryIfExists();
// Frees the five registries (the report model's shut-down).
void frxFreeRegistries();
