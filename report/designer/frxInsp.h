#pragma once
// The object inspector: the designer's tool window that shows and edits the published
// properties and the script events of the selected report objects.
//
// Two tabs (properties, events) sit over one owner-drawn grid of name/value rows; class and
// set properties expand into indented sub-rows. A value is edited in the borderless edit box
// laid over the selected row, picked from a drop-down list in a pop-up form, or changed by the
// property editor's dialog. The combo box at the top lists the page's objects; the panel at the
// bottom shows the selected property's name and its description from the string table.
// What a property is and how it reads, writes, lists and draws its value is the property
// editors' business (report/model/frxDsgnIntf.h); the inspector lays out, paints and routes
// input.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxChartEditor.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxClass.h"

class TfrxPopupForm;

// The panel inside the scroll box that carries the grid and the edit controls. It paints
// nothing and leaves its background alone: the grid covers all of it.
class TInspPanel : public TPanel {
  FENWIC_CLASS(TInspPanel, TPanel)
 public:
  explicit TInspPanel(TComponent* AOwner) : TPanel(AOwner) {}
  void Paint() override {}
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
};

class TfrxObjectInspector : public TForm {
  FENWIC_CLASS(TfrxObjectInspector, TForm)
 public:
  // AOwner must be the designer, else EInvalidOperation "The Owner of the object inspector
  // should be TfrxCustomDesigner".
  explicit TfrxObjectInspector(TComponent* AOwner);
  ~TfrxObjectInspector() override;

  // Fills the objects combo box: one entry per object, "name: class name" (empty for an object
  // that is not a component), the object attached.
  void SetObjects(TList* Value);
  // Lets go of the objects of the combo box's entries (they are about to be freed) and of its
  // selection; the texts stay, so that a reload that shows the same entries again only
  // attaches the new objects to them.
  void ReleaseObjects();
  // Shows no rows, as SetSelectedObjects does for an empty list, while the designer holds no
  // selection (it is about to replace the report's objects); the grid keeps its size, so that
  // rows shown again for the same kind of object find it laid out already. LayOutReleasedGrid
  // lays it out for no rows if nothing was shown since.
  void ReleaseRows();
  void LayOutReleasedGrid();
  // Rebuilds the rows for these objects (not owned; kept until the next call).
  void SetSelectedObjects(TList* Value);
  TList* SelectedObjects() const { return FSelectedObjects; }
  // Rebuilds the rows for the same objects, after they changed elsewhere.
  void UpdateProperties();
  // Shows exactly these objects, in the combo box and in the grid.
  void Inspect(const std::vector<TObject*>& AObjects);

  // The selected row over the visible rows (-1: none). Writing it first writes a pending
  // edit to the row selected before.
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  // The x of the boundary between the name and the value column.
  Integer SplitterPos() const { return FSplitterPos; }
  void SetSplitterPos(Integer Value);
  // The height of the description panel.
  Integer Splitter1Pos() const;
  void SetSplitter1Pos(Integer Value);
  void DisableUpdate();
  void EnableUpdate();
  // The colour of the combo box and the grid.
  void SetColor(TColor Value);

  // Commits the pending edit (unless updates are disabled).
  void FormDeactivate(TObject* Sender);
  // Scroll the grid by one row.
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  // Every key goes to the designer's own key handler first.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  void FormShow(TObject* Sender);
  // The window docks into the designer's dock sites; when a docking drag ends the window is
  // laid out again for its new size.
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;

  TNotifyEvent OnModify;
  TNotifyEvent OnSelectionChanged;

  // --- the controls, in the order of the window's layout ---
  TComboBox* ObjectsCB;
  TPopupMenu* PopupMenu1;
  TMenuItem* N11;  // Ctrl+X: cut
  TMenuItem* N21;  // Ctrl+V: paste
  TMenuItem* N31;  // Ctrl+C: copy
  TMenuItem* N41;  // Shift+Del: cut
  TMenuItem* N51;  // Shift+Ins: paste
  TMenuItem* N61;  // Ctrl+Ins: copy
  TPanel* BackPanel;
  TScrollBox* Box;
  TPaintBox* PB;
  TEdit* Edit1;
  TPanel* EditPanel;
  TSpeedButton* EditBtn;
  TPanel* ComboPanel;
  TSpeedButton* ComboBtn;
  TScrollBox* HintPanel;
  TSplitter* Splitter1;
  TLabel* PropL;
  TLabel* DescrL;

  // --- the handlers of the controls (also what tests drive) ---
  void PBPaint(TObject* Sender);
  void PBMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PBMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void PBMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PBDblClick(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Keys in the open value list: the arrows, Page Up/Down, Home and End mark an entry, Enter
  // chooses it, Esc (or Alt+Up, Alt+Down) closes the list without a choice.
  void ValueListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void Edit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void EditBtnClick(TObject* Sender);
  void ComboBtnClick(TObject* Sender);
  void ValueListClick(TObject* Sender);
  void ObjectsCBClick(TObject* Sender);
  void TabChange(TObject* Sender, Integer NewTab, bool& AllowChange);

  // --- what the window shows (tests, tools) ---
  TTabSet* Tabs() const { return FTabs; }
  Integer RowHeight() const { return FRowHeight; }
  TfrxPropertyList* List() const { return FList; }
  TfrxPropertyList* PropertyList() const { return FPropertyList.get(); }
  TfrxPropertyList* EventList() const { return FEventList.get(); }
  const String& LastPosition() const { return FLastPosition; }
  THintWindow* HintWindow() const { return FHintWindow; }
  // The open value list and its form (nullptr when closed).
  TfrxPopupForm* PopupForm() const { return FPopupForm; }
  TListBox* PopupLB() const { return FPopupLB; }
  TBitmap* TempBMP() const { return FTempBMP.get(); }
  TPanel* InnerPanel() const { return FPanel; }
  // The visible rows: count, item, editor, name, value, level (0 for top-level rows) and the
  // list holding the row.
  Integer GetCount() const;
  TfrxPropertyItem* GetItem(Integer Index) const;
  TfrxPropertyEditor* GetType(Integer Index) const;
  String GetName(Integer Index) const;
  String GetValue(Integer Index) const;
  Integer GetOffset(Integer Index) const;
  TfrxPropertyList* GetList(Integer Index) const;
  // Writes a text through the row's editor; a refused text shows the error box and puts the
  // editor's value back into the edit box. Answers whether the editor took it.
  bool SetRowValue(Integer Index, const String& Text);
  // Expands or collapses a row with sub-rows and lays the window out again.
  void ToggleExpanded(Integer Index);
  // The tick source of row selections (GetTickCount; tests replace it).
  std::function<Cardinal()> TickCount;

 private:
  void Build();
  void LayoutEditors();
  // Lays out the combo box, the tabs and the grid for the rows shown (FormResize lays out the
  // editors after it).
  void LayoutGrid();
  void DrawOneLine(Integer Index, bool Selected);
  void AfterChange();
  void DoModify();
  String ObjectEntryText(TObject* Obj) const;
  bool HighDpi() const;
  void HideHint();
  // Finds the visible row Index; Level and Owner receive the row's depth and list.
  TfrxPropertyItem* FindRow(Integer Index, Integer* Level, TfrxPropertyList** Owner) const;
  // The first visible row whose name is Name (-1: none).
  Integer RowNamed(const String& Name) const;
  // Visits the visible rows in display order (the row, its depth, its list) until Visit
  // answers true; answers whether it did.
  bool WalkRows(const std::function<bool(TfrxPropertyItem*, Integer, TfrxPropertyList*)>& Visit) const;
  // Lets go of the property and event lists and the selected row.
  void DropLists();

  TfrxCustomDesigner* FDesigner = nullptr;
  bool FDisableDblClick = false;
  bool FDisableUpdate = false;
  bool FDown = false;
  std::unique_ptr<TfrxPropertyList> FEventList;
  THintWindow* FHintWindow = nullptr;
  Integer FItemIndex = -1;
  String FLastPosition;
  TfrxPropertyList* FList = nullptr;
  TfrxPopupForm* FPopupForm = nullptr;
  TListBox* FPopupLB = nullptr;
  bool FPopupLBVisible = false;
  std::unique_ptr<TfrxPropertyList> FPropertyList;
  // What the lists were built for (RecordShape of each object after the registry's entries);
  // empty when it could not be recorded.
  std::vector<const void*> FListShape;
  std::vector<const void*> FShapeScratch;
  TPanel* FPanel = nullptr;
  Integer FRowHeight = 0;
  TList* FSelectedObjects = nullptr;
  Integer FSplitterPos = 0;
  TTabSet* FTabs = nullptr;
  std::unique_ptr<TBitmap> FTempBMP;
  std::unique_ptr<TList> FTempList;
  Cardinal FTickCount = 0;
  bool FUpdatingObjectsCB = false;
  // The texts of the objects combo box's entries as SetObjects made them and, for each, the
  // place of its object in the list SetObjects was given. FEntriesKnown: the entries still
  // have these texts (the inspector changed none since).
  std::vector<String> FEntryTexts;
  std::vector<Integer> FEntryOrder;
  // The inverse of FEntryOrder: the entry of the object at each place of the list.
  std::vector<Integer> FEntryPlace;
  bool FEntriesKnown = false;
  // Puts ObjectOf(i) into entry i of the objects combo box, its texts and order unchanged, and
  // clears its selection.
  void SetEntryObjects(const std::function<TObject*(Integer)>& ObjectOf);
  bool FUpdatingPB = false;
  // ReleaseRows left the grid at the size of the rows shown before.
  bool FGridReleased = false;
  // What the last full layout of the rows was made from (SetSelectedObjects): a refresh over
  // the same rows, with all of it the same, leaves the grid and the editors where they are.
  struct TRowLayout {
    const TfrxPropertyList* List = nullptr;
    Integer ItemIndex = -1, Count = 0, RowHeight = 0, SplitterPos = 0, Width = 0, Height = 0, ComboHeight = 0,
            BoxWidth = 0, BoxHeight = 0, GridWidth = 0, ScrollPos = 0;
    TfrxPropertyAttributes Attributes;
    bool operator==(const TRowLayout&) const = default;
  };
  TRowLayout RowLayout() const;
  // Whether LayoutEditors lays the editors out now (not while updates are off or the window
  // is dragged to dock).
  bool LaysOutEditors() const;
  std::optional<TRowLayout> FRowLayout;
  // Shows the selected row's value in the edit box, all of it selected.
  void ShowRowValue();
  // Shows the selected row's name and description below the grid.
  void ShowRowCaptions();
  // Text of the value shown as a tooltip now (empty: none), for tests.
  String FHintText;

 public:
  const String& HintText() const { return FHintText; }
};

// The inspector as the chart editor borrows it: a TfrxObjectInspector owned by the designer,
// whose grid box the editor moves into its own window.
class TfrxChartObjectInspector : public TfrxCustomObjectInspector {
  FENWIC_CLASS(TfrxChartObjectInspector, TfrxCustomObjectInspector)
 public:
  explicit TfrxChartObjectInspector(TComponent* AOwner);
  ~TfrxChartObjectInspector() override;
  Integer SplitterPos() const override { return FInspector ? FInspector->SplitterPos() : 0; }
  void SetSplitterPos(Integer Value) override {
    if (FInspector) FInspector->SetSplitterPos(Value);
  }
  TWinControl* Box() const override { return FInspector ? FInspector->Box : nullptr; }
  void Inspect(const std::vector<TObject*>& Objects) override {
    if (FInspector) FInspector->Inspect(Objects);
  }
  void FormDeactivate(TObject* Sender) override {
    if (FInspector) FInspector->FormDeactivate(Sender);
  }
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) override {
    if (FInspector) FInspector->FormMouseWheelDown(Sender, Shift, MousePos, Handled);
  }
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) override {
    if (FInspector) FInspector->FormMouseWheelUp(Sender, Shift, MousePos, Handled);
  }
  // The inspector window (nullptr once the designer freed it).
  TfrxObjectInspector* Inspector() const { return FInspector; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TfrxObjectInspector* FInspector;
};

// Installs the chart editor's inspector factory (the designer library's start-up) / removes it.
void frxRegisterObjectInspector();
void frxUnregisterObjectInspector();
