#include "report/designer/frxInsp.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxPopupForm.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TInspPanel, TPanel)
FENWIC_IMPLEMENT_CLASS(TfrxObjectInspector, TForm)
FENWIC_IMPLEMENT_CLASS(TfrxChartObjectInspector, TfrxCustomObjectInspector)

namespace {

constexpr TColor kValueColor = 0x800000;  // navy
constexpr TColor kBoxLineColor = 0x808080;
// The value texts drawn or measured: beyond this many characters nothing more fits in a cell
// or a tooltip on any screen, and a template's 100,000-character text must not cost its full
// length on every paint.
constexpr size_t kMaxDrawnChars = 2000;

TfrxCustomDesigner* CheckedOwner(TComponent* AOwner) {
  auto* d = ObjectAs<TfrxCustomDesigner>(AOwner);
  if (!d) throw EInvalidOperation(u"The Owner of the object inspector should be TfrxCustomDesigner");
  return d;
}

String Clipped(const String& S) { return S.size() > kMaxDrawnChars ? S.substr(0, kMaxDrawnChars) : S; }

bool IsBoldName(const String& Name) {
  return Name == u"Name" || Name == u"Width" || Name == u"Height" || Name == u"Left" || Name == u"Top";
}

// Properties that hold the name of a script procedure.
bool IsEventProperty(TfrxPropertyEditor* Editor) {
  PPropInfo p = Editor ? Editor->PropInfo() : nullptr;
  return p && IsScriptEventType(p->PropType);
}

// What the rows of a property list built for an object depend on besides its class's
// published properties and the editor registry: the object, its class and, for every property
// holding an object, that object (none or a component: shown by name, no rows of its own), its
// class and so on down. Objects with equal records get lists of the same rows over the same
// objects. False when the objects nest too deep to be recorded.
constexpr Integer kMaxRecordedDepth = 16;

bool RecordShape(TObject* Obj, std::vector<const void*>& Out, Integer Depth) {
  if (Depth > kMaxRecordedDepth) return false;
  static const char kNoRows = 0;
  const TClass cls = Obj->ClassType();
  Out.push_back(Obj);
  Out.push_back(cls);
  for (PPropInfo p : GetSortedPropList(cls)) {
    if (p->Kind() != tkClass) continue;
    TObject* sub = GetObjectProp(Obj, p);
    if (!sub || ObjectAs<TComponent>(sub))
      Out.push_back(&kNoRows);
    else if (!RecordShape(sub, Out, Depth + 1))
      return false;
  }
  Out.push_back(nullptr);
  return true;
}

// The registry's entries as far as they choose editors (entries are only added and removed).
void RecordRegistry(std::vector<const void*>& Out) {
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  Out.push_back(reg);
  Out.push_back(reinterpret_cast<const void*>(static_cast<intptr_t>(reg->EventEditorItem())));
  for (Integer i = 0; i < reg->Count(); ++i) {
    const TfrxPropertyEditorItem* item = reg->GetPropertyEditorItem(i);
    Out.push_back(item);
    Out.push_back(item->PropertyType);
    Out.push_back(item->ComponentClass);
    Out.push_back(item->EditorClass);
  }
  Out.push_back(nullptr);
}

// Collapses every row of the list; whether one was expanded.
bool Collapse(TfrxPropertyList* List) {
  if (!List) return false;
  bool was = false;
  for (Integer i = 0; i < List->Count(); ++i) {
    TfrxPropertyItem* it = List->Items(i);
    was = it->Expanded || was;
    it->Expanded = false;
    was = Collapse(it->SubProperty()) || was;
  }
  return was;
}

void Line(TCanvas* C, Integer X, Integer Y, Integer DX, Integer DY) {
  C->MoveTo(X, Y);
  C->LineTo(X + DX, Y + DY);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation

TfrxObjectInspector::TfrxObjectInspector(TComponent* AOwner) : TForm(CheckedOwner(AOwner)) {
  FDesigner = static_cast<TfrxCustomDesigner*>(AOwner);
  TickCount = [] { return GetTickCount(); };
  Build();
}

TfrxObjectInspector::~TfrxObjectInspector() {
  OnResize = nullptr;
  OnDeactivate = nullptr;
  OnShow = nullptr;
  if (FPopupForm) FPopupForm->OnDestroy = nullptr;
  FList = nullptr;
  FPropertyList.reset();
  FEventList.reset();
}

void TfrxObjectInspector::Build() {
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  SetKeyPreview(true);
  SetDragKind(dkDock);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  SetClientWidth(220);
  SetClientHeight(400);
  const bool hiDpi = HighDpi();

  ObjectsCB = new TComboBox(this);
  ObjectsCB->SetParent(this);
  ObjectsCB->SetStyle(csOwnerDrawFixed);
  ObjectsCB->SetSorted(true);
  ObjectsCB->SetItemHeight(hiDpi ? 19 : 15);
  ObjectsCB->SetBounds(0, 0, ClientWidth(), ObjectsCB->Height());
  ObjectsCB->OnClick = [this](TObject* S) { ObjectsCBClick(S); };
  ObjectsCB->OnDrawItem = [this](TWinControl* Control, Integer Index, const TRect& R, TOwnerDrawState) {
    if (FDisableUpdate) return;
    TCanvas* c = ObjectsCB->Canvas();
    c->FillRect(R);
    if (Index >= 0 && Index < ObjectsCB->Items()->Count())
      c->TextOut(R.Left + 2, R.Top + 1, Clipped(ObjectsCB->Items()->Strings(Index)));
  };

  // The pop-up menu is never shown: its items carry the edit box's clipboard shortcuts.
  PopupMenu1 = new TPopupMenu(this);
  auto item = [this](TShortCut Key, std::function<void()> Act) {
    auto* it = new TMenuItem(PopupMenu1);
    it->SetShortCut(Key);
    it->OnClick = [this, Act](TObject*) {
      if (Edit1->Visible()) Act();
    };
    PopupMenu1->Items()->Add(it);
    return it;
  };
  N11 = item(ShortCut('X', {ssCtrl}), [this] { Edit1->CutToClipboard(); });
  N21 = item(ShortCut('V', {ssCtrl}), [this] { Edit1->PasteFromClipboard(); });
  N31 = item(ShortCut('C', {ssCtrl}), [this] { Edit1->CopyToClipboard(); });
  N41 = item(ShortCut(VK_DELETE, {ssShift}), [this] { Edit1->CutToClipboard(); });
  N51 = item(ShortCut(VK_INSERT, {ssShift}), [this] { Edit1->PasteFromClipboard(); });
  N61 = item(ShortCut(VK_INSERT, {ssCtrl}), [this] { Edit1->CopyToClipboard(); });
  OnShortCut = [this](TObject*, Word Key, TShiftState Shift, bool& Handled) {
    if (Edit1 && Edit1->Visible() && PopupMenu1->IsShortCut(Key, Shift)) Handled = true;
  };

  BackPanel = new TPanel(this);
  BackPanel->SetParent(this);
  BackPanel->SetBevelOuter(bvNone);
  BackPanel->SetShowCaption(false);

  HintPanel = new TScrollBox(this);
  HintPanel->SetParent(BackPanel);
  HintPanel->SetHeight(65);
  HintPanel->SetAlign(alBottom);
  HintPanel->SetColor(clWindow);
  HintPanel->HorzScrollBar()->SetVisible(false);

  Splitter1 = new TSplitter(this);
  Splitter1->SetParent(BackPanel);
  Splitter1->SetAlign(alBottom);
  Splitter1->SetHeight(3);
  Splitter1->SetTop(HintPanel->Top() - 3);

  Box = new TScrollBox(this);
  Box->SetParent(BackPanel);
  Box->SetAlign(alClient);
  Box->SetColor(clWindow);
  Box->HorzScrollBar()->SetVisible(false);
  Box->SetAutoScroll(true);

  PropL = new TLabel(this);
  PropL->SetParent(HintPanel);
  PropL->SetAlign(alTop);
  PropL->SetHeight(16);
  PropL->SetAutoSize(false);
  PropL->SetColor(clInfoBk);
  PropL->SetTransparent(false);
  PropL->Font()->SetStyle({fsBold});

  DescrL = new TLabel(this);
  DescrL->SetParent(HintPanel);
  DescrL->SetAlign(alClient);
  DescrL->SetAutoSize(false);
  DescrL->SetWordWrap(true);
  DescrL->SetColor(clWhite);
  DescrL->SetTransparent(false);

  FPanel = new TInspPanel(this);
  FPanel->SetParent(Box);
  FPanel->SetBevelOuter(bvNone);
  FPanel->SetShowCaption(false);

  PB = new TPaintBox(this);
  PB->SetParent(FPanel);
  PB->SetAlign(alClient);
  PB->OnPaint = [this](TObject* S) { PBPaint(S); };
  PB->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    PBMouseDown(S, B, Sh, X, Y);
  };
  PB->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { PBMouseMove(S, Sh, X, Y); };
  PB->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    PBMouseUp(S, B, Sh, X, Y);
  };
  PB->OnDblClick = [this](TObject* S) { PBDblClick(S); };
  PB->OnMouseLeave = [this](TObject*) { HideHint(); };

  Edit1 = new TEdit(this);
  Edit1->SetParent(FPanel);
  Edit1->SetBorderStyle(bsNone);
  Edit1->SetVisible(false);
  // A template's value may be far longer than an edit box holds by default; cutting it there
  // would write the cut text back with the next keystroke.
  Edit1->SetMaxLength(std::numeric_limits<Integer>::max());
  Edit1->OnKeyDown = [this](TObject* S, Word& Key, TShiftState Sh) { Edit1KeyDown(S, Key, Sh); };
  Edit1->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    Edit1MouseDown(S, B, Sh, X, Y);
  };
  Edit1->OnDblClick = [this](TObject* S) { EditBtnClick(S); };

  EditPanel = new TPanel(this);
  EditPanel->SetParent(FPanel);
  EditPanel->SetBevelOuter(bvNone);
  EditPanel->SetShowCaption(false);
  EditPanel->SetVisible(false);
  EditBtn = new TSpeedButton(this);
  EditBtn->SetParent(EditPanel);
  EditBtn->SetAlign(alClient);
  EditBtn->SetCaption(u"...");
  EditBtn->OnClick = [this](TObject* S) { EditBtnClick(S); };

  ComboPanel = new TPanel(this);
  ComboPanel->SetParent(FPanel);
  ComboPanel->SetBevelOuter(bvNone);
  ComboPanel->SetShowCaption(false);
  ComboPanel->SetVisible(false);
  ComboBtn = new TSpeedButton(this);
  ComboBtn->SetParent(ComboPanel);
  ComboBtn->SetAlign(alClient);
  ComboBtn->SetCaption(u"\u25BE");
  ComboBtn->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer, Integer) {
    FPopupLBVisible = frxPopupJustClosed(frxPopupTickCount ? frxPopupTickCount() : GetTickCount());
  };
  ComboBtn->OnClick = [this](TObject* S) { ComboBtnClick(S); };

  FHintWindow = new THintWindow(this);
  FHintWindow->SetColor(clInfoBk);

  FTabs = new TTabSet(this);
  FTabs->SetParent(this);
  FTabs->SetShrinkToFit(true);
  FTabs->SetStyle(tsSoftTabs);
  FTabs->SetTabPosition(tpTop);
  TfrxResources* res = GetResourceTable();
  FTabs->Tabs()->Add(res->Get(u"oiProp"));
  FTabs->Tabs()->Add(res->Get(u"oiEvent"));
  FTabs->SetTabIndex(0);
  FTabs->OnChange = [this](TObject* S, Integer NewTab, bool& Allow) { TabChange(S, NewTab, Allow); };

  FTempBMP = std::make_unique<TBitmap>();
  FTempList = std::make_unique<TList>();
  TCanvas* c = FTempBMP->Canvas();
  c->Font()->Assign(Font());
  FRowHeight = c->TextHeight(u"Wg") + 3;
  Box->VertScrollBar()->SetIncrement(FRowHeight);
  Box->VertScrollBar()->SetTracking(true);

  SetCaption(res->GetTextById(2000));
  FSplitterPos = (ClientWidth() - 4) / 2;

  OnResize = [this](TObject* S) { FormResize(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnDeactivate = [this](TObject* S) { FormDeactivate(S); };
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Sh) { FormKeyDown(S, Key, Sh); };
  OnMouseWheelDown = [this](TObject* S, TShiftState Sh, TPoint P, bool& H) { FormMouseWheelDown(S, Sh, P, H); };
  OnMouseWheelUp = [this](TObject* S, TShiftState Sh, TPoint P, bool& H) { FormMouseWheelUp(S, Sh, P, H); };
  FormResize(this);
}

bool TfrxObjectInspector::HighDpi() const { return Screen->PixelsPerInch() > 96; }

// ---------------------------------------------------------------------------------------
// The visible rows

bool TfrxObjectInspector::WalkRows(
    const std::function<bool(TfrxPropertyItem*, Integer, TfrxPropertyList*)>& Visit) const {
  std::function<bool(TfrxPropertyList*, Integer)> walk = [&](TfrxPropertyList* L, Integer Depth) {
    for (Integer i = 0; i < L->Count(); ++i) {
      TfrxPropertyItem* it = L->Items(i);
      if (Visit(it, Depth, L)) return true;
      if (it->SubProperty() && it->Expanded && walk(it->SubProperty(), Depth + 1)) return true;
    }
    return false;
  };
  return FList && walk(FList, 0);
}

TfrxPropertyItem* TfrxObjectInspector::FindRow(Integer Index, Integer* Level, TfrxPropertyList** Owner) const {
  if (Index < 0) return nullptr;
  // Counts the rows down to the one wanted.
  Integer n = Index;
  TfrxPropertyItem* found = nullptr;
  WalkRows([&](TfrxPropertyItem* It, Integer Depth, TfrxPropertyList* L) {
    if (n-- > 0) return false;
    if (Level) *Level = Depth;
    if (Owner) *Owner = L;
    found = It;
    return true;
  });
  return found;
}

Integer TfrxObjectInspector::RowNamed(const String& Name) const {
  // One walk (asking GetName row by row walks from the top for each).
  Integer row = 0;
  const bool found = WalkRows([&](TfrxPropertyItem* It, Integer, TfrxPropertyList*) {
    TfrxPropertyEditor* e = It->Editor();
    if ((e ? e->GetName() : String()) == Name) return true;
    ++row;
    return false;
  });
  return found ? row : -1;
}

Integer TfrxObjectInspector::GetCount() const {
  Integer n = 0;
  WalkRows([&](TfrxPropertyItem*, Integer, TfrxPropertyList*) {
    ++n;
    return false;
  });
  return n;
}

TfrxPropertyItem* TfrxObjectInspector::GetItem(Integer Index) const { return FindRow(Index, nullptr, nullptr); }

TfrxPropertyEditor* TfrxObjectInspector::GetType(Integer Index) const {
  TfrxPropertyItem* it = GetItem(Index);
  return it ? it->Editor() : nullptr;
}

String TfrxObjectInspector::GetName(Integer Index) const {
  TfrxPropertyEditor* e = GetType(Index);
  return e ? e->GetName() : String();
}

String TfrxObjectInspector::GetValue(Integer Index) const {
  TfrxPropertyEditor* e = GetType(Index);
  if (!e) return String();
  try {
    return e->GetValue();
  } catch (const Exception&) {
    return String();
  }
}

Integer TfrxObjectInspector::GetOffset(Integer Index) const {
  Integer level = 0;
  return FindRow(Index, &level, nullptr) ? level : 0;
}

TfrxPropertyList* TfrxObjectInspector::GetList(Integer Index) const {
  TfrxPropertyList* owner = nullptr;
  return FindRow(Index, nullptr, &owner) ? owner : nullptr;
}

// ---------------------------------------------------------------------------------------
// Objects and selection

namespace {

// Whether objects have entry texts ("name: class name", empty for an object that is not a
// component), with what a class contributes found once per class in a row.
class TEntryTextCheck {
 public:
  bool Is(TObject* Obj, const String& Text) {
    const TClass cls = Obj ? Obj->ClassType() : nullptr;
    if (cls != FClass) {
      FClass = cls;
      FComponent = ObjectAs<TComponent>(Obj) != nullptr;
      FName = FComponent ? StringView(cls->Name) : StringView();
    }
    if (!FComponent) return Text.empty();
    const String& name = static_cast<TComponent*>(Obj)->Name();
    const size_t n = name.size();
    return Text.size() == n + 2 + FName.size() && StringView(Text).substr(0, n) == name && Text[n] == u':' &&
           Text[n + 1] == u' ' && StringView(Text).substr(n + 2) == FName;
  }

 private:
  TClass FClass = nullptr;
  bool FComponent = false;
  StringView FName;
};

}  // namespace

String TfrxObjectInspector::ObjectEntryText(TObject* Obj) const {
  auto* c = ObjectAs<TComponent>(Obj);
  if (!c) return String();
  const String& name = c->Name();
  const StringView cls(c->ClassType()->Name);
  String s;
  s.reserve(name.size() + 2 + cls.size());
  s.append(name).append(u": ").append(cls);
  return s;
}

void TfrxObjectInspector::SetObjects(TList* Value) {
  const Integer n = Value ? Value->Count() : 0;
  auto objectAt = [Value](Integer i) { return static_cast<TObject*>(Value->Items(i)); };
  TStrings* items = ObjectsCB->Items();
  // Entries that show the texts of the objects in FEntryOrder only get those objects where
  // they hold others.
  auto pointEntries = [&] {
    for (Integer k = 0; k < n; ++k)
      if (items->Objects(k) != objectAt(FEntryOrder[static_cast<size_t>(k)])) {
        SetEntryObjects([&](Integer i) { return objectAt(FEntryOrder[static_cast<size_t>(i)]); });
        return;
      }
  };
  // Every selection change passes the page's objects again, and a reload passes new objects
  // under the same names. When each object has the text of the object at its place in the
  // list the entries were made from, the entries (sorted by text, equal texts in the list's
  // order) are those made then: no text is made and nothing sorted.
  if (FEntriesKnown && items->Count() == n && static_cast<Integer>(FEntryOrder.size()) == n) {
    // In the list's order: the objects and the texts (made in that order) lie in it on the
    // heap. The objects of a report just loaded are not in the cache: the next ones are asked
    // for ahead of their turn (their addresses only; each is read in its turn).
    constexpr Integer kAhead = 8;
    auto prefetch = [&](Integer i) {
      const char* b = static_cast<const char*>(Value->Items(i));
      __builtin_prefetch(b);
      __builtin_prefetch(b + 64);
      __builtin_prefetch(b + 128);
    };
    for (Integer i = 0; i < std::min(n, kAhead); ++i) prefetch(i);
    TEntryTextCheck check;
    bool same = true;
    for (Integer i = 0; same && i < n; ++i) {
      if (i + kAhead < n) prefetch(i + kAhead);
      same = check.Is(objectAt(i), FEntryTexts[static_cast<size_t>(FEntryPlace[static_cast<size_t>(i)])]);
    }
    if (same) {
      pointEntries();
      return;
    }
  }
  std::vector<String> texts;
  texts.reserve(static_cast<size_t>(n));
  for (Integer i = 0; i < n; ++i) texts.push_back(ObjectEntryText(objectAt(i)));
  // The entries' order: sorted by text as the combo box's list compares (without regard to
  // case), equal texts in the list's order. The order found last time is tried first: a list
  // whose texts changed little is mostly in that order still, and a check of neighbours
  // (n - 1 comparisons) proves it the one sorting would give.
  std::vector<Integer> order;
  auto before = [&texts](Integer A, Integer B) {
    const Integer c = AnsiCompareText(texts[static_cast<size_t>(A)], texts[static_cast<size_t>(B)]);
    return c < 0 || (c == 0 && A < B);
  };
  bool sorted = false;
  if (static_cast<Integer>(FEntryOrder.size()) == n) {
    order = FEntryOrder;
    sorted = true;
    for (Integer k = 1; sorted && k < n; ++k) sorted = before(order[static_cast<size_t>(k - 1)], order[static_cast<size_t>(k)]);
  }
  if (!sorted) {
    order.resize(static_cast<size_t>(n));
    for (Integer i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&texts](Integer A, Integer B) {
      return AnsiCompareText(texts[static_cast<size_t>(A)], texts[static_cast<size_t>(B)]) < 0;
    });
  }
  std::vector<String> entryTexts;
  entryTexts.reserve(static_cast<size_t>(n));
  for (Integer i : order) entryTexts.push_back(std::move(texts[static_cast<size_t>(i)]));
  // Entries whose texts are those shown but whose objects are others only get the new
  // objects: the box shows texts.
  bool sameTexts = items->Count() == n;
  if (FEntriesKnown && sameTexts)
    sameTexts = FEntryTexts == entryTexts;
  else
    for (Integer k = 0; sameTexts && k < n; ++k) sameTexts = items->Strings(k) == entryTexts[static_cast<size_t>(k)];
  FEntryTexts = std::move(entryTexts);
  FEntryOrder = std::move(order);
  FEntryPlace.resize(static_cast<size_t>(n));
  for (Integer k = 0; k < n; ++k) FEntryPlace[static_cast<size_t>(FEntryOrder[static_cast<size_t>(k)])] = k;
  FEntriesKnown = true;
  if (sameTexts) {
    pointEntries();
    return;
  }
  FUpdatingObjectsCB = true;
  items->BeginUpdate();
  // Added in their sorted order with sorting off and sorting switched on again at the end:
  // one pass instead of a sorted insertion per entry, with the same order.
  ObjectsCB->SetSorted(false);
  items->Clear();
  for (Integer k = 0; k < n; ++k)
    items->AddObject(FEntryTexts[static_cast<size_t>(k)], objectAt(FEntryOrder[static_cast<size_t>(k)]));
  ObjectsCB->SetSorted(true);
  items->EndUpdate();
  FUpdatingObjectsCB = false;
}

void TfrxObjectInspector::SetEntryObjects(const std::function<TObject*(Integer)>& ObjectOf) {
  TStrings* items = ObjectsCB->Items();
  FUpdatingObjectsCB = true;
  ObjectsCB->SetItemIndex(-1);
  for (Integer i = 0; i < items->Count(); ++i) items->SetObjects(i, ObjectOf(i));
  FUpdatingObjectsCB = false;
}

void TfrxObjectInspector::ReleaseObjects() {
  SetEntryObjects([](Integer) -> TObject* { return nullptr; });
}

void TfrxObjectInspector::DropLists() {
  FList = nullptr;
  FItemIndex = -1;
  FPropertyList.reset();
  FEventList.reset();
  FListShape.clear();
}

void TfrxObjectInspector::ReleaseRows() {
  // What SetSelectedObjects does for no objects, but for the grid's layout.
  DropLists();
  FUpdatingObjectsCB = true;
  ObjectsCB->SetItemIndex(-1);
  FUpdatingObjectsCB = false;
  LayoutEditors();
  FGridReleased = true;
  SetItemIndex(-1);
}

void TfrxObjectInspector::LayOutReleasedGrid() {
  if (FGridReleased) LayoutGrid();
}

void TfrxObjectInspector::SetSelectedObjects(TList* Value) {
  FSelectedObjects = Value;
  std::vector<TObject*> objs;
  if (Value) {
    objs.reserve(static_cast<size_t>(Value->Count()));
    for (Integer i = 0; i < Value->Count(); ++i) objs.push_back(static_cast<TObject*>(Value->Items(i)));
  }
  // The designer refreshes the inspector after every change, mostly for the objects it shows
  // already: when a new list would have the same rows over the same objects, the lists stay,
  // collapsed as new ones are, and so do the editors laid over the selected row.
  // Recorded into a buffer kept from call to call (this runs after every change).
  std::vector<const void*>& shape = FShapeScratch;
  shape.clear();
  bool recorded = !objs.empty();
  if (recorded) {
    RecordRegistry(shape);
    for (TObject* o : objs)
      if (!o || !RecordShape(o, shape, 0)) {
        recorded = false;
        break;
      }
  }
  const bool keep = recorded && FPropertyList && FListShape == shape;
  bool collapsed = false;
  if (keep) {
    collapsed = Collapse(FPropertyList.get());
    collapsed = Collapse(FEventList.get()) || collapsed;
  } else {
    DropLists();
    FPropertyList.reset(BuildCommonPropertyList(objs, FDesigner));
    if (FPropertyList) {
      FEventList = std::make_unique<TfrxPropertyList>(FDesigner);
      FEventList->SetComponent(nullptr);
      for (Integer i = 0; i < FPropertyList->Count();) {
        if (IsEventProperty(FPropertyList->Items(i)->Editor()))
          FPropertyList->MoveItem(i, FEventList.get());
        else
          ++i;
      }
      if (recorded) FListShape.swap(shape);
    }
  }
  FList = FTabs->TabIndex() == 1 ? FEventList.get() : FPropertyList.get();

  FUpdatingObjectsCB = true;
  if (objs.size() == 1) {
    // After a change the entry shown is mostly the object's already (one entry per object):
    // the entries, one per object of the page, are searched only when it is not.
    TStrings* entries = ObjectsCB->Items();
    Integer i = ObjectsCB->ItemIndex();
    if (i < 0 || i >= entries->Count() || entries->Objects(i) != objs[0]) i = entries->IndexOfObject(objs[0]);
    if (i == -1) {
      i = ObjectsCB->Items()->AddObject(ObjectEntryText(objs[0]), objs[0]);
      FEntriesKnown = false;
    }
    ObjectsCB->SetItemIndex(i);
  } else {
    ObjectsCB->SetItemIndex(-1);
  }
  FUpdatingObjectsCB = false;

  // The same rows as before, none of them expanded, in a window of the same size, the row
  // selected the one the steps below select again (the row named as the last one selected,
  // else the first): the grid and the editors stay where they are; the row's captions and
  // value are shown again (a change may have changed the value, a language the captions).
  const auto sameRow = [this] {
    return GetName(FItemIndex) == FLastPosition || (FItemIndex == 0 && RowNamed(FLastPosition) < 0);
  };
  if (keep && !collapsed && FRowLayout && FItemIndex >= 0 && !FGridReleased && LaysOutEditors() && sameRow() &&
      *FRowLayout == RowLayout()) {
    ShowRowCaptions();
    FUpdatingPB = true;
    ShowRowValue();
    FUpdatingPB = false;
    PB->Invalidate();
    return;
  }
  FItemIndex = -1;
  // Kept editors are not hidden for the moment no row is selected: the row is selected again
  // below, which lays them out where they are.
  if (keep)
    LayoutGrid();
  else
    FormResize(this);
  const Integer count = GetCount();
  if (count > 0) {
    const Integer found = RowNamed(FLastPosition);
    if (found >= 0) {
      SetItemIndex(found);
    } else {
      const String keepPosition = FLastPosition;
      SetItemIndex(0);
      FLastPosition = keepPosition;
    }
  } else {
    SetItemIndex(-1);
  }
  // What the editors were laid out from, when they were.
  if (FItemIndex >= 0 && LaysOutEditors()) FRowLayout = RowLayout();
  else FRowLayout.reset();
}

bool TfrxObjectInspector::LaysOutEditors() const {
  if (FDisableUpdate) return false;
  // While the window is dragged to dock, its size is not final: DoEndDrag lays it out.
  const TDragDockObject* drag = CurrentDockDrag();
  return !(drag && drag->Control() == this);
}

TfrxObjectInspector::TRowLayout TfrxObjectInspector::RowLayout() const {
  TRowLayout l;
  l.List = FList;
  l.ItemIndex = FItemIndex;
  l.Count = GetCount();
  l.RowHeight = FRowHeight;
  l.SplitterPos = FSplitterPos;
  l.Width = ClientWidth();
  l.Height = ClientHeight();
  l.ComboHeight = ObjectsCB->Height();
  l.BoxWidth = Box->ClientWidth();
  l.BoxHeight = Box->ClientHeight();
  l.GridWidth = PB->Width();
  l.ScrollPos = Box->VertScrollBar()->Position();
  if (TfrxPropertyEditor* editor = GetType(FItemIndex)) l.Attributes = editor->GetAttributes();
  return l;
}

void TfrxObjectInspector::UpdateProperties() { SetSelectedObjects(FSelectedObjects); }

void TfrxObjectInspector::Inspect(const std::vector<TObject*>& AObjects) {
  FTempList->Clear();
  for (TObject* o : AObjects) FTempList->Add(o);
  SetObjects(FTempList.get());
  SetSelectedObjects(FTempList.get());
}

// ---------------------------------------------------------------------------------------
// Rows

void TfrxObjectInspector::SetItemIndex(Integer Value) {
  const Integer count = GetCount();
  if (Value > count - 1) Value = count - 1;
  if (Value < 0) Value = -1;
  Edit1->SetVisible(count > 0);
  if (count == 0) {
    PropL->SetCaption(String());
    DescrL->SetCaption(String());
    FItemIndex = -1;
    LayoutEditors();
    return;
  }
  if (FItemIndex != -1 && FItemIndex < count && Edit1->Modified()) {
    // The captions are cleared first: writing the value may show an error box.
    PropL->SetCaption(String());
    DescrL->SetCaption(String());
    Edit1->SetModified(false);
    SetRowValue(FItemIndex, Edit1->Text());
  }
  FItemIndex = Value;
  if (FItemIndex != -1) FLastPosition = GetName(FItemIndex);
  ShowRowCaptions();
  LayoutEditors();
}

void TfrxObjectInspector::ShowRowCaptions() {
  // The captions are set once each (to what they show already, after a refresh).
  String prop, descr;
  if (FItemIndex != -1) {
    const String name = GetName(FItemIndex);
    prop = name;
    TfrxPropertyList* list = GetList(FItemIndex);
    if (list && list->Component()) {
      TfrxResources* res = GetResourceTable();
      const String classKey = u"prop" + name + u"." + String(list->Component()->ClassName());
      const String text = res->Get(classKey);
      descr = text != classKey ? text : res->Get(u"prop" + name);
    }
  }
  PropL->SetCaption(prop);
  DescrL->SetCaption(descr);
}

void TfrxObjectInspector::SetSplitterPos(Integer Value) {
  FSplitterPos = Value;
  LayoutEditors();
}

Integer TfrxObjectInspector::Splitter1Pos() const { return HintPanel->Height(); }

void TfrxObjectInspector::SetSplitter1Pos(Integer Value) {
  HintPanel->SetHeight(Value);
  BackPanel->Realign();
}

void TfrxObjectInspector::DisableUpdate() { FDisableUpdate = true; }

void TfrxObjectInspector::EnableUpdate() {
  FDisableUpdate = false;
  PB->Invalidate();
}

void TfrxObjectInspector::SetColor(TColor Value) {
  ObjectsCB->TControl::SetColor(Value);
  Box->TControl::SetColor(Value);
  PB->Invalidate();
}

void TfrxObjectInspector::LayoutEditors() {
  // The grid is invalidated, not repainted at once, here and wherever it changes: a repaint
  // paints every invalid part of the window the inspector is docked in, and after a change of
  // many objects that is the whole design surface, once per refresh of the inspector.
  if (!LaysOutEditors()) return;
  if (FItemIndex == -1) {
    EditPanel->SetVisible(false);
    ComboPanel->SetVisible(false);
    Edit1->SetVisible(false);
    PB->Invalidate();
    return;
  }
  TfrxPropertyEditor* editor = GetType(FItemIndex);
  if (!editor) return;
  FUpdatingPB = true;
  const TfrxPropertyAttributes attrs = editor->GetAttributes();
  EditPanel->SetVisible(attrs.Contains(paDialog));
  ComboPanel->SetVisible(attrs.Contains(paValueList));
  Edit1->SetReadOnly(attrs.Contains(paReadOnly));
  const Integer gridW = PB->Width();
  const Integer t = FItemIndex * FRowHeight;
  Integer w = gridW - FSplitterPos - 2;
  if (EditPanel->Visible()) {
    EditPanel->SetBounds(gridW - 15, t, 15, FRowHeight - 1);
    w -= 15;
  }
  if (ComboPanel->Visible()) {
    ComboPanel->SetBounds(gridW - 15, t, 15, FRowHeight - 1);
    w -= 15;
  }
  Edit1->SetBounds(FSplitterPos + 2, t + 1, w, FRowHeight - 2);
  ShowRowValue();

  TControlScrollBar* bar = Box->VertScrollBar();
  const Integer pos = bar->Position();
  const Integer h = Box->ClientHeight();
  if (t + 1 + FRowHeight > pos + h) bar->SetPosition(t + 1 + FRowHeight - h);
  if (t + 1 < bar->Position()) bar->SetPosition(t);
  FUpdatingPB = false;
  PB->Invalidate();
}

void TfrxObjectInspector::ShowRowValue() {
  // Setting the text it shows already leaves the box as it is (and its selection of all).
  Edit1->SetText(GetValue(FItemIndex));
  Edit1->SetModified(false);
  if (Edit1->SelStart() != 0 || Edit1->SelLength() != static_cast<Integer>(Edit1->Text().size())) Edit1->SelectAll();
}

bool TfrxObjectInspector::SetRowValue(Integer Index, const String& Text) {
  TfrxPropertyEditor* editor = GetType(Index);
  if (!editor) return false;
  try {
    editor->SetValue(Text);
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
    Edit1->SetText(GetValue(Index));
    Edit1->SetModified(false);
    return false;
  }
  AfterChange();
  PB->Invalidate();
  return true;
}

void TfrxObjectInspector::AfterChange() {
  if (FSelectedObjects && FSelectedObjects->Count() == 1) {
    auto* obj = static_cast<TObject*>(FSelectedObjects->Items(0));
    Integer i = ObjectsCB->Items()->IndexOfObject(obj);
    if (i != -1) {
      FUpdatingObjectsCB = true;
      ObjectsCB->Items()->Delete(i);
      i = ObjectsCB->Items()->AddObject(ObjectEntryText(obj), obj);
      FEntriesKnown = false;
      ObjectsCB->SetItemIndex(i);
      FUpdatingObjectsCB = false;
    }
  }
  DoModify();
}

void TfrxObjectInspector::DoModify() {
  if (OnModify) OnModify(this);
}

void TfrxObjectInspector::ToggleExpanded(Integer Index) {
  TfrxPropertyItem* it = GetItem(Index);
  if (!it || !it->SubProperty()) return;
  it->Expanded = !it->Expanded;
  FormResize(this);
}

// ---------------------------------------------------------------------------------------
// Painting

void TfrxObjectInspector::PBPaint(TObject* Sender) {
  if (FUpdatingPB) return;
  const Integer w = std::max<Integer>(PB->Width(), 1), h = std::max<Integer>(PB->Height(), 1);
  // The image only grows: the two tabs and expanding rows change the grid's height often.
  if (FTempBMP->Width() < w || FTempBMP->Height() < h)
    FTempBMP->SetSize(std::max(w, FTempBMP->Width()), std::max(h, FTempBMP->Height()));
  TCanvas* c = FTempBMP->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Box->Color());
  c->FillRect(Rect(0, 0, w, h));
  if (!FDisableUpdate) {
    const Integer count = GetCount();
    for (Integer i = 0; i < count; ++i)
      if (i != FItemIndex) DrawOneLine(i, false);
    if (FItemIndex >= 0 && FItemIndex < count) DrawOneLine(FItemIndex, true);
  }
  PB->Canvas()->CopyRect(Rect(0, 0, w, h), c, Rect(0, 0, w, h));
}

void TfrxObjectInspector::DrawOneLine(Integer Index, bool Selected) {
  Integer level = 0;
  TfrxPropertyItem* item = FindRow(Index, &level, nullptr);
  if (!item) return;
  TfrxPropertyEditor* editor = item->Editor();
  TCanvas* c = FTempBMP->Canvas();
  const Integer y0 = Index * FRowHeight;
  const Integer gridW = PB->Width();
  c->Pen()->SetColor(clBtnShadow);
  c->Font()->Assign(Font());
  const TRect r = Rect(0, y0, FSplitterPos, y0 + FRowHeight - 1);
  const Integer e = HighDpi() ? 2 : 0;
  String s = editor->GetName();
  Integer o;
  if (item->SubProperty()) {
    s = String(item->Expanded ? u"-" : u"+") + s;
    o = e + 1;
  } else {
    o = e + 13;
  }
  editor->SetItemHeight(FRowHeight);

  auto drawProperty = [&] {
    Integer x = level * (e + 12) + o;
    const Integer y = y0 + 1;
    String name = s;
    c->Pen()->SetColor(kBoxLineColor);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    if (!name.empty() && (name[0] == u'+' || name[0] == u'-') && item->SubProperty()) {
      c->Rectangle(x + 1, y + e + 2, x + 10, y + e + 11);
      Line(c, x + 3, y + e + 6, 5, 0);
      if (name[0] == u'+') Line(c, x + 5, y + e + 4, 0, 5);
      name.erase(0, 1);
      x += e + 12;
    }
    c->Brush()->SetStyle(bsClear);
    if (level == 0 && IsBoldName(name)) c->Font()->SetStyle({fsBold});
    c->TextRect(r, x, y, Clipped(name));
    c->Font()->SetStyle({});
  };

  c->Pen()->SetColor(clBtnFace);
  Line(c, 0, y0 + FRowHeight - 1, gridW, 0);
  if (Selected) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    drawProperty();
    return;
  }
  Line(c, FSplitterPos - 1, y0, 0, FRowHeight);
  drawProperty();
  c->Font()->SetColor(kValueColor);
  c->Brush()->SetStyle(bsClear);
  const TRect vr = Rect(FSplitterPos + 2, y0 + 1, Width(), y0 + FRowHeight + 1);
  if (editor->GetAttributes().Contains(paOwnerDraw)) {
    try {
      editor->OnDrawItem(c, vr);
    } catch (const Exception&) {
      // a value that cannot be read draws nothing
    }
  } else {
    c->TextRect(Rect(FSplitterPos, y0, gridW, y0 + FRowHeight - 1), FSplitterPos + 2, y0 + 1,
                Clipped(GetValue(Index)));
  }
}

// ---------------------------------------------------------------------------------------
// The mouse on the grid

void TfrxObjectInspector::HideHint() {
  FHintText.clear();
  if (FHintWindow) FHintWindow->ReleaseHandle();
}

void TfrxObjectInspector::PBMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  if (FDown) {
    if (X > 30 && X < PB->Width() - 30) SetSplitterPos(X);
    return;
  }
  if (X > FSplitterPos - 4 && X < FSplitterPos + 2) {
    PB->SetCursor(crHSplit);
    HideHint();
    return;
  }
  PB->SetCursor(crDefault);
  const Integer row = FRowHeight > 0 ? Y / FRowHeight : -1;
  if (X <= 12 || Y < 0 || row >= GetCount()) {
    HideHint();
    return;
  }
  TCanvas* c = FTempBMP->Canvas();
  c->Font()->Assign(Font());
  String s;
  Integer room, at;
  if (X >= FSplitterPos + 2) {
    s = Clipped(GetValue(row));
    room = row == FItemIndex ? 1000 : PB->Width() - FSplitterPos - 2;
    at = FSplitterPos + 1;
  } else {
    const Integer level = GetOffset(row);
    s = Clipped(GetName(row));
    room = FSplitterPos - (level + 1) * 12;
    at = (level + 1) * 12;
  }
  if (c->TextWidth(s) > room) {
    if (FHintText == s && FHintWindow->Showing()) return;
    TRect r = FHintWindow->CalcHintRect(1000, s);
    const TPoint p = PB->ClientToScreen(Point(at - 2, row * FRowHeight - 2));
    r = Rect(p.X, p.Y, p.X + r.Width(), p.Y + r.Height());
    FHintText = s;
    FHintWindow->ActivateHint(r, s);
  } else {
    HideHint();
  }
}

void TfrxObjectInspector::PBMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                      Integer Y) {
  FDisableDblClick = false;
  if (PB->Cursor() == crHSplit) {
    FDown = true;
    return;
  }
  if (FRowHeight <= 0 || Y < 0) return;
  const Integer row = Y / FRowHeight;
  if (row >= GetCount()) return;
  TfrxPropertyEditor* editor = GetType(row);
  if (X > FSplitterPos && X < FSplitterPos + 15 && ObjectAs<TfrxBooleanProperty>(editor)) {
    try {
      editor->Edit();
    } catch (const Exception& E) {
      ShowErrorBox(E.Message());
      return;
    }
    AfterChange();
    PB->Invalidate();
    return;
  }
  SetItemIndex(row);
  if (Edit1->Visible() && Edit1->CanFocus()) Edit1->SetFocus();
  FTickCount = TickCount ? TickCount() : GetTickCount();
  TfrxPropertyItem* item = GetItem(row);
  const Integer level = GetOffset(row);
  if (item && item->SubProperty() && X > level * 12 && X < level * 12 + 13) {
    item->Expanded = !item->Expanded;
    FormResize(this);
    FDisableDblClick = true;
  }
}

void TfrxObjectInspector::PBMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDown = false;
}

void TfrxObjectInspector::PBDblClick(TObject* Sender) {
  if (FDisableDblClick || FItemIndex < 0) return;
  ToggleExpanded(FItemIndex);
}

// ---------------------------------------------------------------------------------------
// The edit box

void TfrxObjectInspector::Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  const Integer count = GetCount();
  const Integer page = std::max<Integer>(1, Box->ClientHeight() / std::max<Integer>(FRowHeight, 1));
  // With Alt: Down opens the value's list as the drop-down button does; Right and Left open
  // and close a property's sub-properties (Left on a sub-property closes the one it belongs to
  // and goes there).
  if (Shift == TShiftState{ssAlt} && (Key == VK_DOWN || Key == VK_RIGHT || Key == VK_LEFT)) {
    TfrxPropertyItem* item = GetItem(FItemIndex);
    if (Key == VK_DOWN) {
      TfrxPropertyEditor* editor = GetType(FItemIndex);
      if (editor && editor->GetAttributes().Contains(paValueList)) ComboBtnClick(this);
    } else if (Key == VK_RIGHT) {
      if (item && item->SubProperty() && !item->Expanded) ToggleExpanded(FItemIndex);
    } else if (item && item->SubProperty() && item->Expanded) {
      ToggleExpanded(FItemIndex);
    } else if (const Integer level = GetOffset(FItemIndex); level > 0) {
      Integer parent = FItemIndex - 1;
      while (parent > 0 && GetOffset(parent) >= level) --parent;
      SetItemIndex(parent);
      ToggleExpanded(parent);
    }
    Key = 0;
    return;
  }
  switch (Key) {
    case VK_ESCAPE:
      // Takes back the typing: the box shows the property's value again. (The box's own undo
      // would reach past a value written with Enter and show the value from before it.)
      if (FItemIndex >= 0) Edit1->SetText(GetValue(FItemIndex));
      Edit1->SetModified(false);
      Edit1->SelectAll();
      Key = 0;
      break;
    case VK_UP:
      if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
      Key = 0;
      break;
    case VK_DOWN:
      if (FItemIndex < count - 1) SetItemIndex(FItemIndex + 1);
      Key = 0;
      break;
    case VK_PRIOR:
      SetItemIndex(std::max<Integer>(0, FItemIndex - page));
      Key = 0;
      break;
    case VK_NEXT:
      SetItemIndex(FItemIndex + page);
      Key = 0;
      break;
    case VK_RETURN: {
      TfrxPropertyEditor* editor = GetType(FItemIndex);
      if (editor && editor->GetAttributes().Contains(paDialog)) {
        EditBtnClick(this);
      } else if (Edit1->Modified()) {
        Edit1->SetModified(false);
        SetRowValue(FItemIndex, Edit1->Text());
      }
      Edit1->SelectAll();
      Key = 0;
      break;
    }
    default: break;
  }
}

void TfrxObjectInspector::Edit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                         Integer Y) {
  const Cardinal now = TickCount ? TickCount() : GetTickCount();
  if (static_cast<Cardinal>(now - FTickCount) < GetDoubleClickTime()) {
    FTickCount = now - GetDoubleClickTime();  // one press acts once
    EditBtnClick(this);
  }
}

void TfrxObjectInspector::EditBtnClick(TObject* Sender) {
  TfrxPropertyEditor* editor = GetType(FItemIndex);
  if (!editor) return;
  bool changed = false;
  try {
    changed = editor->Edit();
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
    return;
  }
  if (changed) {
    SetItemIndex(FItemIndex);
    AfterChange();
  }
}

// ---------------------------------------------------------------------------------------
// The value list

void TfrxObjectInspector::ComboBtnClick(TObject* Sender) {
  const bool justClosed =
      FPopupLBVisible || frxPopupJustClosed(frxPopupTickCount ? frxPopupTickCount() : GetTickCount());
  FPopupLBVisible = false;
  if (justClosed) {
    if (Edit1->Visible() && Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  TfrxPropertyEditor* editor = GetType(FItemIndex);
  if (!editor) return;
  const bool ownerDraw = editor->GetAttributes().Contains(paOwnerDraw);

  FPopupForm = new TfrxPopupForm(this);
  FPopupForm->OnDestroy = [this](TObject*) {
    FPopupForm = nullptr;
    FPopupLB = nullptr;
  };
  FPopupLB = new TListBox(FPopupForm);
  FPopupLB->SetParent(FPopupForm);
  FPopupLB->SetAlign(alClient);
  FPopupLB->SetBorderStyle(bsNone);
  FPopupLB->SetItemHeight(FRowHeight);
  FPopupLB->Font()->Assign(Font());
  if (ownerDraw) {
    FPopupLB->SetStyle(lbOwnerDrawFixed);
    FPopupLB->OnDrawItem = [this, editor](TWinControl* Control, Integer Index, const TRect& R, TOwnerDrawState) {
      editor->OnDrawLBItem(Control, Index, R);
    };
  }
  FPopupLB->OnClick = [this](TObject* S) { ValueListClick(S); };
  FPopupLB->OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { ValueListKeyDown(S, Key, Shift); };
  try {
    editor->GetValues();
  } catch (const Exception& E) {
    FPopupForm->Release();
    ShowErrorBox(E.Message());
    return;
  }
  FPopupLB->Items()->Assign(editor->Values());
  const Integer n = FPopupLB->Items()->Count();
  if (n == 0) {
    FPopupForm->Release();
    return;
  }
  FPopupLB->SetItemIndex(FPopupLB->Items()->IndexOf(GetValue(FItemIndex)));
  TCanvas* c = FTempBMP->Canvas();
  c->Font()->Assign(Font());
  Integer wItems = 0;
  for (Integer i = 0; i < n; ++i) wItems = std::max(wItems, c->TextWidth(Clipped(FPopupLB->Items()->Strings(i))));
  wItems += ownerDraw ? editor->GetExtraLBSize() + 8 : 8;
  const Integer shown = std::min<Integer>(n, 8);
  if (n > 8) wItems += GetSystemMetrics(SM_CXVSCROLL);
  const Integer column = PB->Width() - FSplitterPos;
  TPoint p = Edit1->ClientToScreen(Point(0, Edit1->Height()));
  Integer width;
  if (wItems < column) {
    p.X -= 3;
    width = column + 1;
  } else {
    p.X = p.X + column - wItems - 2;
    width = wItems;
  }
  const Integer height = shown * FRowHeight + 2;
  if (p.X < 0) p.X = 0;
  if (p.Y + height > Screen->Height()) p.Y = Screen->Height() - height;
  FPopupForm->SetBounds(p.X, p.Y, width, height);
  FPopupForm->SetClientWidth(width);
  FPopupForm->SetClientHeight(height);
  FDisableUpdate = true;
  FPopupForm->Show();
  FDisableUpdate = false;
  // The keyboard goes into the list (opened from the keyboard, or to go on with it).
  if (FPopupLB && FPopupLB->CanFocus()) FPopupLB->SetFocus();
}

void TfrxObjectInspector::ValueListKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (!FPopupLB) return;
  const Integer n = FPopupLB->Items()->Count(), at = FPopupLB->ItemIndex();
  const Integer page = std::max<Integer>(1, FPopupLB->ClientHeight() / std::max<Integer>(FRowHeight, 1));
  Integer to = at;
  const bool alt = Shift.Contains(ssAlt);
  if (Key == VK_RETURN) {
    Key = 0;
    ValueListClick(Sender);
    return;
  }
  if (Key == VK_ESCAPE || (alt && (Key == VK_UP || Key == VK_DOWN))) {
    // Closed without a choice: the value stays as it was.
    Key = 0;
    TfrxPopupForm* form = FPopupForm;
    form->Hide();
    form->Release();
    if (Edit1->Visible() && Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  // The arrows mark an entry without choosing it (a choice closes the list).
  switch (Key) {
    case VK_UP: to = at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_PRIOR: to = at - page; break;
    case VK_NEXT: to = at + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  Key = 0;
  if (n > 0) FPopupLB->SetItemIndex(std::clamp<Integer>(to, 0, n - 1));
}

void TfrxObjectInspector::ValueListClick(TObject* Sender) {
  if (!FPopupLB || FItemIndex < 0) return;
  const Integer i = FPopupLB->ItemIndex();
  if (i < 0) return;
  Edit1->SetText(FPopupLB->Items()->Strings(i));
  TfrxPopupForm* form = FPopupForm;
  form->Hide();
  form->Release();
  if (Edit1->Visible() && Edit1->CanFocus()) Edit1->SetFocus();
  Edit1->SelectAll();
  SetRowValue(FItemIndex, Edit1->Text());
}

// ---------------------------------------------------------------------------------------
// Objects combo box and tabs

void TfrxObjectInspector::ObjectsCBClick(TObject* Sender) {
  if (FUpdatingObjectsCB) return;
  TList* sel = FDesigner->SelectedObjects();
  sel->Clear();
  const Integer i = ObjectsCB->ItemIndex();
  // An entry let go of while the report is replaced selects nothing.
  if (i != -1 && ObjectsCB->Items()->Objects(i)) sel->Add(ObjectsCB->Items()->Objects(i));
  SetSelectedObjects(sel);
  if (Edit1->Visible() && Edit1->CanFocus()) Edit1->SetFocus();
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void TfrxObjectInspector::TabChange(TObject* Sender, Integer NewTab, bool& AllowChange) {
  if (FDesigner->IsPreviewDesigner() && NewTab != 0) {
    AllowChange = false;
    return;
  }
  FList = NewTab == 1 ? FEventList.get() : FPropertyList.get();
  FItemIndex = -1;
  FormResize(this);
}

// ---------------------------------------------------------------------------------------
// The window

void TfrxObjectInspector::FormResize(TObject* Sender) {
  if (!FTabs) return;
  LayoutGrid();
  LayoutEditors();
}

void TfrxObjectInspector::LayoutGrid() {
  FGridReleased = false;
  const Integer cw = ClientWidth(), ch = ClientHeight();
  ObjectsCB->SetBounds(0, 0, cw, ObjectsCB->Height());
  const Integer tabH = HighDpi() ? 26 : 22;
  FTabs->SetBounds(0, ObjectsCB->Top() + ObjectsCB->Height() + 4, cw, tabH);
  const Integer backTop = FTabs->Top() + FTabs->Height() - 1;
  BackPanel->SetBounds(0, backTop, cw, std::max<Integer>(0, ch - backTop));
  // The box's client area includes its vertical scroll bar, which shows when the rows are
  // higher than the box: the grid leaves it free.
  const Integer rowsHeight = GetCount() * FRowHeight;
  Integer gridWidth = Box->ClientWidth();
  if (rowsHeight > Box->ClientHeight()) gridWidth -= GetSystemMetrics(SM_CXVSCROLL);
  FPanel->SetBounds(0, 0, std::max<Integer>(gridWidth, 0), rowsHeight);
  Box->UpdateScrollRanges();
}

void TfrxObjectInspector::FormShow(TObject* Sender) { LayoutEditors(); }

void TfrxObjectInspector::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  TForm::DoEndDrag(Target, X, Y);
  FormResize(this);
}

void TfrxObjectInspector::FormDeactivate(TObject* Sender) {
  if (FDisableUpdate) return;
  SetItemIndex(FItemIndex);
}

void TfrxObjectInspector::FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
  Box->VertScrollBar()->SetPosition(Box->VertScrollBar()->Position() + FRowHeight);
  Handled = true;
}

void TfrxObjectInspector::FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
  Box->VertScrollBar()->SetPosition(Box->VertScrollBar()->Position() - FRowHeight);
  Handled = true;
}

void TfrxObjectInspector::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (FDesigner && FDesigner->OnKeyDown) FDesigner->OnKeyDown(FDesigner, Key, Shift);
}

// ---------------------------------------------------------------------------------------
// The chart editor's inspector

TfrxChartObjectInspector::TfrxChartObjectInspector(TComponent* AOwner)
    : TfrxCustomObjectInspector(AOwner), FInspector(new TfrxObjectInspector(AOwner)) {
  FInspector->FreeNotification(this);
}

TfrxChartObjectInspector::~TfrxChartObjectInspector() {
  if (FInspector) {
    FInspector->RemoveFreeNotification(this);
    delete FInspector;
  }
}

void TfrxChartObjectInspector::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxCustomObjectInspector::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FInspector) FInspector = nullptr;
}

void frxRegisterObjectInspector() {
  frxSetObjectInspectorFactory(
      [](TfrxCustomDesigner* Owner) -> TfrxCustomObjectInspector* { return new TfrxChartObjectInspector(Owner); });
}

void frxUnregisterObjectInspector() { frxSetObjectInspectorFactory(nullptr); }
