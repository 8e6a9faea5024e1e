#pragma once
// The object inspector's property editors (one per kind of published property: text rules,
// value lists, owner-drawn rows, the colour and font dialogs), the property lists of one
// object or of a selection, the property editor entries of the designer's start-up, the base
// of the editors that build a context menu and the view editor (the context menu common to
// report views). The registries they are found in
// are the report model's (report/model/frxDsgnIntf.h).
#include <memory>
#include <vector>

#include "report/engine/frxServiceWindows.h"
#include "report/model/frxDsgnIntf.h"

class TControl;
class TCanvas;
class TMenuItem;
class TfrxPropertyList;

enum TfrxPropertyAttribute { paValueList, paSortList, paDialog, paMultiSelect, paSubProperties, paReadOnly, paOwnerDraw };
using TfrxPropertyAttributes = TSet<TfrxPropertyAttribute>;

// Shows and edits one published property of one or more objects: reading takes the first
// object's value, writing sets every object whose property has a setter. Invalid text raises
// "Invalid property value" ("prInvProp") or the conversion error, with the value unchanged.
class TfrxPropertyEditor : public TObject {
  FENWIC_CLASS(TfrxPropertyEditor, TObject)
 public:
  TfrxPropertyEditor() = default;
  ~TfrxPropertyEditor() override;
  void SetDesigner(TfrxCustomDesigner* ADesigner) { FDesigner = ADesigner; }

  virtual bool Edit();
  virtual TfrxPropertyAttributes GetAttributes();
  virtual String GetName();
  virtual Integer GetExtraLBSize();
  virtual String GetValue();
  virtual void GetValues();
  virtual void SetValue(const String& Value);
  virtual void OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect);
  virtual void OnDrawItem(TCanvas* Canvas, const TRect& ARect);

  // Another edited object with its property.
  void AddObject(TObject* Obj, PPropInfo Prop);
  void AddValue(const String& S);

  TfrxCustomDesigner* Designer() const { return FDesigner; }
  TObject* Component() const { return FObjects.empty() ? nullptr : FObjects[0]; }
  TfrxComponent* frComponent() const;
  PPropInfo PropInfo() const { return FProps.empty() ? nullptr : FProps[0]; }
  Integer ObjectCount() const { return static_cast<Integer>(FObjects.size()); }
  TObject* Objects(Integer Index) const { return FObjects.at(static_cast<size_t>(Index)); }
  PPropInfo Props(Integer Index) const { return FProps.at(static_cast<size_t>(Index)); }
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer V) { FItemHeight = V; }
  TStringList* Values() const { return FValues.get(); }
  String Value() { return GetValue(); }
  void SetValueText(const String& V) { SetValue(V); }

 protected:
  // Value access on the first object / every object with a setter.
  Int64 GetOrdValue() const;
  void SetOrdValue(Int64 V);
  Extended GetFloatValue() const;
  void SetFloatValue(Extended V);
  String GetStrValue() const;
  void SetStrValue(const String& V);
  [[noreturn]] static void InvalidValue();

  TfrxCustomDesigner* FDesigner = nullptr;
  std::vector<TObject*> FObjects;
  std::vector<PPropInfo> FProps;
  Integer FItemHeight = 16;
  std::unique_ptr<TStringList> FValues;
};

#define FRX_PROPERTY_EDITOR(Name, Base, Body) \
  class Name : public Base {                  \
    FENWIC_CLASS(Name, Base)                  \
   public:                                    \
    Body                                      \
  };

FRX_PROPERTY_EDITOR(TfrxIntegerProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxFloatProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxCharProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxStringProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxEnumProperty, TfrxPropertyEditor,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
// The editor of Boolean properties: a value list of "False" and "True" whose Edit steps to the
// other value (the object inspector toggles it by a click on the value's first pixels). Rows
// and list entries draw a check box, ticked for True.
FRX_PROPERTY_EDITOR(TfrxBooleanProperty, TfrxEnumProperty,
                    TfrxPropertyAttributes GetAttributes() override;
                    void OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) override;
                    void OnDrawItem(TCanvas* Canvas, const TRect& ARect) override;
                    // The check boxes of a row and of a list entry on a screen of that many
                    // pixels per inch (the tick moves 2 pixels above 96), after the text.
                    static void DrawRowBox(TCanvas* Canvas, const TRect& ARect, bool Checked, Integer PixelsPerInch);
                    static void DrawListBox(TCanvas* Canvas, const TRect& ARect, bool Checked, Integer PixelsPerInch);)
FRX_PROPERTY_EDITOR(TfrxSetProperty, TfrxPropertyEditor,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;)
// One member of a set: "True" or "False"; its name is the member's name.
class TfrxSetElementProperty : public TfrxPropertyEditor {
  FENWIC_CLASS(TfrxSetElementProperty, TfrxPropertyEditor)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetName() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
  Integer Element() const { return FElement; }
  void SetElement(Integer V) { FElement = V; }

 private:
  Integer FElement = 0;
};
FRX_PROPERTY_EDITOR(TfrxClassProperty, TfrxPropertyEditor,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;)
FRX_PROPERTY_EDITOR(TfrxComponentProperty, TfrxPropertyEditor,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxNameProperty, TfrxStringProperty, TfrxPropertyAttributes GetAttributes() override;)
FRX_PROPERTY_EDITOR(TfrxColorProperty, TfrxIntegerProperty,
                    TfrxPropertyAttributes GetAttributes() override; bool Edit() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;
                    void OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) override;
                    void OnDrawItem(TCanvas* Canvas, const TRect& ARect) override;)
FRX_PROPERTY_EDITOR(TfrxFontProperty, TfrxClassProperty,
                    TfrxPropertyAttributes GetAttributes() override; bool Edit() override;)
FRX_PROPERTY_EDITOR(TfrxFontNameProperty, TfrxStringProperty,
                    TfrxPropertyAttributes GetAttributes() override; void GetValues() override;)
FRX_PROPERTY_EDITOR(TfrxFontCharsetProperty, TfrxIntegerProperty,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxModalResultProperty, TfrxIntegerProperty,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxShortCutProperty, TfrxPropertyEditor,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxCursorProperty, TfrxIntegerProperty,
                    TfrxPropertyAttributes GetAttributes() override; String GetValue() override;
                    void GetValues() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxDateTimeProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxDateProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)
FRX_PROPERTY_EDITOR(TfrxTimeProperty, TfrxPropertyEditor,
                    String GetValue() override; void SetValue(const String& Value) override;)

// One row of a property list: its editor and, for sets and sub-objects, its sub-list.
class TfrxPropertyItem {
 public:
  TfrxPropertyEditor* Editor() const { return FEditor.get(); }
  TfrxPropertyList* SubProperty() const { return FSubProperty.get(); }
  bool Expanded = false;

 private:
  friend class TfrxPropertyList;
  std::unique_ptr<TfrxPropertyEditor> FEditor;
  std::unique_ptr<TfrxPropertyList> FSubProperty;
};

// The published properties of an object, sorted by name, one editor each.
class TfrxPropertyList {
 public:
  explicit TfrxPropertyList(TfrxCustomDesigner* ADesigner = nullptr) : FDesigner(ADesigner) {}
  ~TfrxPropertyList();
  TfrxPropertyItem* Add();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxPropertyItem* Items(Integer Index) const;
  TfrxPropertyItem* GetPropertyItem(Integer Index) const { return Items(Index); }
  void Clear() { FItems.clear(); }
  void Delete(Integer Index);
  TObject* Component() const { return FComponent; }
  // Clears the list and fills it for the object (nil leaves it empty).
  void SetComponent(TObject* Value);
  TfrxPropertyList* Parent() const { return FParent; }
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  // Moves the item at Index to the end of Dest (the inspector splits the events off this way).
  void MoveItem(Integer Index, TfrxPropertyList* Dest);

 private:
  friend TfrxPropertyList* BuildCommonPropertyList(const std::vector<TObject*>& List, TfrxCustomDesigner* Designer);
  void FillProperties(TObject* AClass);
  void FillCommonProperties(TfrxPropertyList* PropertyList);
  void AddObjects(TfrxPropertyList* PropertyList);
  TfrxCustomDesigner* FDesigner;
  TObject* FComponent = nullptr;
  TfrxPropertyList* FParent = nullptr;
  std::vector<std::unique_ptr<TfrxPropertyItem>> FItems;
};

// The properties every selected object has (same kind, same name, editors allowing several
// objects); writing changes all of them. Nil for an empty selection. Owned by the caller.
TfrxPropertyList* BuildCommonPropertyList(const std::vector<TObject*>& List, TfrxCustomDesigner* Designer);

// The property editor entries of the designer's start-up (colours, fonts, modal results,
// shortcuts, cursors, dates and times, component names), made first so that the designer's own
// entries come after them; nothing when they are in the registry already / their removal.
void frxRegisterInitialPropertyEditors();
void frxUnregisterInitialPropertyEditors();

// The base of the designer's component editors that build a context menu: AddMenuItem appends
// an item to the editor's menu.
class TfrxContextMenuEditor : public TfrxComponentEditor {
  FENWIC_CLASS(TfrxContextMenuEditor, TfrxComponentEditor)
 public:
  // A new item with that caption, tag and check mark appended to the context menu (owned by
  // the menu; nil without one).
  TMenuItem* AddMenuItem(const String& Caption, Integer Tag, bool Checked);
};

// The context-menu editor of report views: "Shift" (tag 50), "Shift when overlapped" (51),
// "Visible" (52) and "Printable" (53), checked from the view; Execute applies the item to
// every selected view that may be modified.
class TfrxViewEditor : public TfrxContextMenuEditor {
  FENWIC_CLASS(TfrxViewEditor, TfrxContextMenuEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};
