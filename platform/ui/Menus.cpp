// Menus over the toolkit's menu bar and pop-up menus. The toolkit menus are rebuilt from the
// items whenever they are about to show, so items added or changed at any time appear.
#include "platform/ui/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"

// ---------------------------------------------------------------------------------------------
// Shortcut texts
// ---------------------------------------------------------------------------------------------

namespace {
// Keeps a tree of menu items and produces toolkit menus from it, along with the conversions
// between shortcuts, captions and text. A change to an item climbs to the root item, which knows
// its TMenu, and MenuChanged there lets a main menu queue an update of its bar. Pop-up menus and
// sub-menus are filled by FillMenu and AddItem, which call each other down the tree. Toolkit
// callbacks hold an item's handle and look the object up again, since it may be gone by then.
// Clicks and shortcuts both end in TMenuItem::Click.
struct KeyName {
  Word Key;
  const char16_t* Name;
};
// Used in both directions: TextToShortCut finds names by way of KeyToText, so an entry added here
// can be both shown and parsed.
const KeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},     {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"},
    {VK_SPACE, u"Space"}, {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},    {VK_END, u"End"},
    {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},   {VK_UP, u"Up"},        {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},  {VK_INSERT, u"Ins"},  {VK_DELETE, u"Del"},
};

// Letters and digits have key codes equal to their characters, and the twelve function keys are
// consecutive, so VK_F1 + 4 gives "F5". An empty result means that the key has no name.
String KeyToText(Word key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return String(1, static_cast<Char>(key));
  if (key >= VK_F1 && key <= VK_F1 + 11) return u"F" + Utf8ToString(std::to_string(key - VK_F1 + 1));
  for (const KeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return u"";
}

}  // namespace

String ShortCutToText(TShortCut sc) {
  // The low byte is the key and the modifiers are separate flags, so scCtrl | 'S' gives "Ctrl+S".
  // A key without a name gives an empty text even when modifiers are set.
  String name = KeyToText(sc & 0xFF);
  if (name.empty()) return u"";
  String r;
  if (sc & scShift) r += u"Shift+";
  if (sc & scCtrl) r += u"Ctrl+";
  if (sc & scAlt) r += u"Alt+";
  return r + name;
}

// Strips modifier prefixes in whatever order they come, then looks for the key code whose name
// equals the rest. "Ctrl+Shift+F5" loses two prefixes and matches on "F5". The result is 0 when
// nothing matches.
TShortCut TextToShortCut(const String& Text) {
  String t = Text;
  TShortCut mods = 0;
  for (;;) {
    auto starts = [&](const String& p) {
      // The text must be longer than the prefix, so "Ctrl+" alone is not stripped; it then matches
      // no key and gives 0.
      return t.size() > p.size() && SameText(t.substr(0, p.size()), p);
    };
    if (starts(u"Shift+")) { mods |= scShift; t = t.substr(6); }
    else if (starts(u"Ctrl+")) { mods |= scCtrl; t = t.substr(5); }
    else if (starts(u"Alt+")) { mods |= scAlt; t = t.substr(4); }
    else break;
  }
  for (Word k = 1; k < 256; ++k) {
    String n = KeyToText(k);
    if (!n.empty() && SameText(n, t)) return static_cast<TShortCut>(mods | k);
  }
  return 0;
}

// A double ampersand becomes one and a single one is dropped, so "Save && E&xit" gives "Save &
// Exit".
String StripHotkey(const String& Text) {
  String r;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'&') {
      if (i + 1 < Text.size() && Text[i + 1] == u'&') {
        r += u'&';
        ++i;
      }
      continue;
    }
    r += Text[i];
  }
  return r;
}

// Returns the character after the first single ampersand, with a to z made upper case: "E&xit"
// gives 'X'. Double ampersands are skipped as pairs, and one at the very end marks nothing. 0
// means no hotkey.
Char GetHotkey(const String& Text) {
  for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] == u'&') {
      if (Text[i + 1] == u'&') {
        ++i;
        continue;
      }
      Char c = Text[i + 1];
      if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
      return c;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Building toolkit menus
// ---------------------------------------------------------------------------------------------

namespace {

QIcon ItemIcon(TMenuItem* item, TImageList* images) { return ImageListIcon(images, item->ImageIndex()); }

QString ItemText(TMenuItem* item) {
  QString t = ToQ(item->Caption());
  // The toolkit shows what follows the tab in the shortcut column. This is display only: no
  // shortcut is set on the action, and TMenu::IsShortCut runs the item when the key is pressed.
  if (item->ShortCut()) t += "\t" + ToQ(ShortCutToText(item->ShortCut()));
  return t;
}

// Declared ahead because AddItem and FillMenu call each other, one level of the tree at a time.
void FillMenu(QMenu* menu, TMenuItem* parent, TImageList* images);

void AddItem(QWidget* target, TMenuItem* item, TImageList* images) {
  // The callbacks below capture this handle and not the item, which may be deleted while the
  // toolkit menu still exists.
  THandle32 h = item->Handle();
  if (item->Count() > 0) {
    auto* sub = new QMenu(ToQ(item->Caption()), target);
    sub->setEnabled(item->Enabled());
    sub->setIcon(ItemIcon(item, images));
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, h, images] {
      auto* it = ObjectAs<TMenuItem>(TObject::FromHandle(h));
      if (!it) return;
      // Runs before the menu is filled, so that a handler can still add, remove or change the
      // items about to be shown.
      SafeCall(it, [&] { it->InitiateAction(); });
      // The handler may have deleted the item, so the handle is looked up once more before the
      // item is used.
      if (TObject::FromHandle(h) != it) return;
      sub->clear();
      FillMenu(sub, it, images);
    });
    // A placeholder so the toolkit draws the sub-menu arrow before the first build.
    FillMenu(sub, item, images);
    // RebuildBar compares this handle to tell whether an entry of the bar still stands for the
    // same item.
    sub->menuAction()->setData(static_cast<quint32>(h));
    if (auto* bar = qobject_cast<QMenuBar*>(target)) bar->addMenu(sub);
    else if (auto* m = qobject_cast<QMenu*>(target)) m->addMenu(sub);
    return;
  }
  QAction* a = new QAction(ItemText(item), target);
  a->setData(static_cast<quint32>(h));
  a->setEnabled(item->Enabled());
  // The toolkit draws a check state only on checkable actions, so radio and auto-check items are
  // made checkable even while they are off.
  if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
    a->setCheckable(true);
    a->setChecked(item->Checked());
  }
  if (item->Default()) {
    QFont f = a->font();
    f.setBold(true);
    a->setFont(f);
  }
  a->setIcon(ItemIcon(item, images));
  if (!item->Hint().empty()) a->setStatusTip(ToQ(item->Hint()));
  QObject::connect(a, &QAction::triggered, a, [h] {
    auto* it = ObjectAs<TMenuItem>(TObject::FromHandle(h));
    if (it) SafeCall(it, [&] { it->Click(); });
  });
  target->addAction(a);
}

void FillMenu(QMenu* menu, TMenuItem* parent, TImageList* images) {
  // Also keeps a column break from adding a second separator right after a line item. With A, a
  // line, then B with a break, only one separator appears.
  bool afterSeparator = true;  // nothing shown yet counts as a separator
  for (Integer i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu->addSeparator();
      afterSeparator = true;
      continue;
    }
    // The toolkit's menus have one column (they wrap only when taller than the screen), so
    // an item that starts a new column starts a new group under a separator instead.
    if (item->Break() != mbNone && !afterSeparator) menu->addSeparator();
    AddItem(menu, item, images);
    afterSeparator = false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TMenuItem, TComponent)

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Walks a copy and clears FParent first, so that a child's destructor does not call Remove on
  // the list being torn down.
  for (TMenuItem* it : std::vector<TMenuItem*>(FItems)) {
    it->FParent = nullptr;
    delete it;
  }
  FItems.clear();
  if (FParent) FParent->Remove(this);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // SetAction asks for this notice, so the item does not keep a pointer to an action that was
  // freed first.
  if (Operation == opRemove && AComponent == FAction) FAction = nullptr;
}

void TMenuItem::Changed() {
  // An item not yet in a menu finds none here, so items can be set up freely before they are
  // inserted.
  if (TMenu* m = GetParentMenu()) m->MenuChanged();
}

void TMenuItem::SetCaption(const String& V) {
  if (FCaption == V) return;
  FCaption = V;
  Changed();
}

void TMenuItem::SetChecked(bool V) {
  if (FChecked == V) return;
  FChecked = V;
  // Checking a radio item unchecks the other radio items of its group.
  if (V && FRadioItem && FParent) {
    // The fields are written directly, so the whole switch within the group costs one Changed at
    // the end.
    for (TMenuItem* it : FParent->FItems)
      if (it != this && it->FRadioItem && it->FGroupIndex == FGroupIndex) it->FChecked = false;
  }
  Changed();
}

void TMenuItem::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  Changed();
}

void TMenuItem::SetVisible(bool V) {
  if (FVisible == V) return;
  FVisible = V;
  Changed();
}

void TMenuItem::SetDefault(bool V) {
  if (FDefault == V) return;
  // One default item per sub-menu.
  if (V && FParent)
    for (TMenuItem* it : FParent->FItems) it->FDefault = false;
  FDefault = V;
  Changed();
}

void TMenuItem::SetRadioItem(bool V) {
  FRadioItem = V;
  Changed();
}

void TMenuItem::SetGroupIndex(Integer V) {
  FGroupIndex = V;
  Changed();
}

void TMenuItem::SetImageIndex(Integer V) {
  FImageIndex = V;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut V) {
  FShortCut = V;
  Changed();
}

TBitmap* TMenuItem::Bitmap() const {
  // Created on first request, so items that never use a bitmap do not carry one.
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

void TMenuItem::SetAction(TCustomAction* V) {
  // The item must leave the old action's clients first, or changes to that action would go on
  // overwriting its properties. Setting null keeps the values copied last.
  if (FAction) FAction->UnRegisterClient(this);
  FAction = V;
  if (V) {
    V->FreeNotification(this);
    V->RegisterClient(this);
    ActionChange(V);
  }
}

void TMenuItem::ActionChange(TObject* Sender) {
  auto* a = ObjectAs<TCustomAction>(Sender);
  if (!a) return;
  // Copies into the fields and not through the setters, so that one Changed covers all the
  // properties.
  FCaption = a->Caption();
  FChecked = a->Checked();
  FEnabled = a->Enabled();
  FVisible = a->Visible();
  FHint = a->Hint();
  FImageIndex = a->ImageIndex();
  FShortCut = a->ShortCut();
  Changed();
}

TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& Items) {
  for (TMenuItem* it : Items) Add(it);
}

void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  // An item has at most one parent, because the parent deletes its items. To move an item, Remove
  // it first.
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  // Index may equal Count, which appends; Add relies on that.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}

void TMenuItem::Delete(Integer Index) {
  TMenuItem* it = Items(Index);
  // Remove clears the item's FParent, so its destructor does not look for itself in this list
  // again.
  Remove(it);
  delete it;
}

// Only detaches the item; it is not deleted, and the caller has to deal with it from here on.
void TMenuItem::Remove(TMenuItem* Item) {
  auto pos = std::find(FItems.begin(), FItems.end(), Item);
  if (pos == FItems.end()) throw EInvalidOperation("Sub-menu is not in menu");
  FItems.erase(pos);
  Item->FParent = nullptr;
  Changed();
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<Integer>(i);
  return -1;
}

// Searches the direct children only. Hotkey marks are ignored on both sides, so "Open" finds
// "&Open".
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  String want = StripHotkey(ACaption);
  for (TMenuItem* it : FItems)
    if (SameText(StripHotkey(it->FCaption), want)) return it;
  return nullptr;
}

Integer TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(Integer V) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  p->FItems.erase(std::find(p->FItems.begin(), p->FItems.end(), this));
  // The limit is taken after the item has left the list: among 4 items, an index of 9 becomes 3,
  // the last place.
  V = std::clamp(V, 0, static_cast<Integer>(p->FItems.size()));
  p->FItems.insert(p->FItems.begin() + V, this);
  Changed();
}

// Climbs to the root of the tree, the one item whose FMenu is set by the TMenu constructor. A tree
// built outside a menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* it = this;
  while (it->FParent) it = it->FParent;
  return it->FMenu;
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // When the action does its own auto-check, the item leaves the switch to it, or the state would
  // flip twice. OnClick runs after the switch and sees the new state.
  if (FAutoCheck && !(FAction && FAction->AutoCheck())) SetChecked(!FChecked);
  // An OnClick handler takes precedence; the action is executed only when there is none.
  if (OnClick) OnClick(this);
  else if (FAction) FAction->Execute();
}

void TMenuItem::InitiateAction() {
  if (FAction) FAction->Update();
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TMenu
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TMenu, TComponent)

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root item is never shown itself; its children are the top level of the menu. It has no
  // owner, so the destructor deletes it.
  FItems = new TMenuItem(nullptr);
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  // Cut before the delete, so that changes made while the items are torn down do not call into a
  // menu that is being destroyed.
  FItems->FMenu = nullptr;
  delete FItems;
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMenu::SetImages(TImageList* V) {
  FImages = V;
  // Asks to be told when the image list is freed, so that Notification can clear FImages.
  if (V) V->FreeNotification(this);
  MenuChanged();
}

namespace {
// Searches depth first and returns the first match that has no children of its own.
TMenuItem* FindByShortCut(TMenuItem* parent, TShortCut sc) {
  for (Integer i = 0; i < parent->Count(); ++i) {
    TMenuItem* it = parent->Items(i);
    // A hidden item without children is passed over, but a hidden sub-menu is still searched, so
    // shortcuts inside it keep working.
    if (!it->Visible() && it->Count() == 0) continue;
    if (it->ShortCut() == sc && it->Count() == 0) return it;
    if (TMenuItem* r = FindByShortCut(it, sc)) return r;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItem(TShortCut ShortCut) const {
  // 0 stands for no shortcut; searching for it would match the first item that has none.
  if (ShortCut == 0) return nullptr;
  return FindByShortCut(FItems, ShortCut);
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
  TMenuItem* it = FindItem(::ShortCut(Key, Shift));
  if (!it) return false;
  // The action is brought up to date before Enabled is read, as the menu may not have been opened
  // since the state changed.
  if (it->Action()) it->Action()->Update();
  // An item inside a disabled sub-menu must not run by its shortcut, so each level up to the root
  // is checked.
  for (TMenuItem* p = it->Parent(); p; p = p->Parent())
    if (!p->Enabled()) return false;
  if (!it->Enabled()) return false;
  it->Click();
  return true;
}

// Nothing to do here: a pop-up menu is filled from the items each time it opens. TMainMenu has a
// bar to keep current and does its work in its own version.
void TMenu::MenuChanged() {}

// ---------------------------------------------------------------------------------------------
// TMainMenu
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TMainMenu, TMenu)

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  // The form lets go of the menu while this object's own members still exist.
  if (FForm && FForm->Menu() == this) FForm->SetMenu(nullptr);
}

void TMainMenu::AttachToForm(TCustomForm* Form, void* MenuBar) {
  FForm = Form;
  // Kept as an untyped pointer and cast back to QMenuBar later, so the caller must pass exactly
  // that type.
  FMenuBar = MenuBar;
  RebuildBar();
}

void TMainMenu::DetachFromForm(TCustomForm* Form) {
  // A form that this menu is no longer attached to must not clear the bar of the current one.
  if (FForm != Form) return;
  if (auto* bar = static_cast<QMenuBar*>(FMenuBar)) bar->clear();
  FForm = nullptr;
  FMenuBar = nullptr;
}

namespace {
// What an entry of the bar shows of its image (the image list and the index), to tell whether
// it changed.
QVariant ImageKey(TMenuItem* Item, TImageList* Images) {
  // Packs both into one number, the index in the upper 32 bits and the list's handle in the lower:
  // index 3 with handle 5 gives 3 * 2^32 + 5.
  return QVariant::fromValue(static_cast<qlonglong>(Item->ImageIndex()) << 32 |
                             static_cast<quint32>(Images ? Images->Handle() : 0));
}
}  // namespace

void TMainMenu::RebuildBar() {
  // Cleared first, so that a change made from here on can queue another update.
  FRebuildQueued = false;
  auto* bar = static_cast<QMenuBar*>(FMenuBar);
  if (!bar) return;
  std::vector<TMenuItem*> shown;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TMenuItem* item = FItems->Items(i);
    if (item->Visible() && !item->IsLine()) shown.push_back(item);
  }
  // The same items as before: the bar keeps its entries and only what changed on them is set.
  // Commands change their state at any time (the selection, the clipboard poll), and building
  // the bar anew would end the keyboard's walk through it (Alt pressed alone) and close an open
  // menu; the menus under the entries are built each time they open anyway.
  const QList<QAction*> present = bar->actions();
  bool same = present.size() == static_cast<qsizetype>(shown.size());
  bool changed = !same;
  for (std::size_t i = 0; same && i < shown.size(); ++i) {
    QAction* a = present[static_cast<qsizetype>(i)];
    TMenuItem* item = shown[i];
    // An entry with a menu and one without are different toolkit objects, so an item that gains
    // its first child or loses its last one forces a full rebuild.
    same = a->data().toUInt() == static_cast<quint32>(item->Handle()) && (a->menu() != nullptr) == (item->Count() > 0);
    changed = changed || !same || a->text() != (a->menu() ? ToQ(item->Caption()) : ItemText(item)) ||
              a->isEnabled() != item->Enabled() || a->property("fenwicImage") != ImageKey(item, FImages);
  }
  if (!changed) return;
  // The toolkit leaves the keyboard's walk when an entry of the bar changes: while the walk or a
  // menu is on, the bar waits.
  if (bar->activeAction()) {
    // Left set while waiting, so MenuChanged adds no further timers. The check runs again every
    // 200 ms until the bar is idle, and then compares against the items as they are at that time.
    FRebuildQueued = true;
    THandle32 h = Handle();
    QTimer::singleShot(200, qApp, [h] {
      if (auto* m = ObjectAs<TMainMenu>(TObject::FromHandle(h))) SafeCall(m, [&] { m->RebuildBar(); });
    });
    return;
  }
  if (same) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      QAction* a = present[static_cast<qsizetype>(i)];
      TMenuItem* item = shown[i];
      const QString text = a->menu() ? ToQ(item->Caption()) : ItemText(item);
      if (a->text() != text) a->setText(text);
      if (a->isEnabled() != item->Enabled()) a->setEnabled(item->Enabled());
      if (a->property("fenwicImage") != ImageKey(item, FImages)) {
        a->setIcon(ItemIcon(item, FImages));
        a->setProperty("fenwicImage", ImageKey(item, FImages));
      }
    }
    return;
  }
  bar->clear();
  for (TMenuItem* item : shown) AddItem(bar, item, FImages);
  const QList<QAction*> built = bar->actions();
  // AddItem does not store the image key, so it is set here; without it the next pass would take
  // every image as changed.
  for (std::size_t i = 0; i < shown.size() && i < static_cast<std::size_t>(built.size()); ++i)
    built[static_cast<qsizetype>(i)]->setProperty("fenwicImage", ImageKey(shown[i], FImages));
}

void TMainMenu::MenuChanged() {
  if (!FMenuBar || FRebuildQueued) return;
  // Joins changes into one update: ten items added in a row set the flag once, and the bar is
  // updated when control returns to the event loop. Before a bar is attached nothing is queued, as
  // AttachToForm builds it at once.
  FRebuildQueued = true;
  THandle32 h = Handle();
  QTimer::singleShot(0, qApp, [h] {
    if (auto* m = ObjectAs<TMainMenu>(TObject::FromHandle(h))) SafeCall(m, [&] { m->RebuildBar(); });
  });
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TPopupMenu, TMenu)

namespace {
void PopupMenuHook(TPopupMenu* Menu, TPoint ScreenPos, TControl* Owner) {
  if (!Menu->AutoPopup()) return;
  // Set before Popup, so that an OnPopup handler can tell which control the menu was opened for.
  Menu->SetPopupComponent(Owner);
  Menu->Popup(ScreenPos.X, ScreenPos.Y);
}
// The static object below installs the hook during start-up, so code that calls through
// GPopupMenuHook needs no direct link to this one.
struct TPopupHookInit {
  TPopupHookInit() { GPopupMenuHook = PopupMenuHook; }
} GPopupHookInit;
}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() { CloseMenu(); }

void TPopupMenu::Popup(Integer X, Integer Y) {
  EnsureQtApplication();
  FPopupPoint = Point(X, Y);
  // Runs before the menu is filled, so the handler can still change the items for this opening.
  if (OnPopup) OnPopup(this);
  CloseMenu();
  auto* menu = new QMenu;
  // The toolkit menu deletes itself when it closes; FOpenMenu only refers to it and does not own
  // it.
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  FillMenu(menu, FItems, FImages);
  THandle32 h = Handle();
  QPointer<QMenu> guard(menu);
  FOpenMenu = menu;
  QObject::connect(menu, &QMenu::aboutToHide, menu, [h, menu] {
    if (auto* pm = ObjectAs<TPopupMenu>(TObject::FromHandle(h))) {
      // Cleared only if it still refers to this menu, since CloseMenu may have reset it or another
      // menu may have taken its place.
      if (pm->FOpenMenu == menu) pm->FOpenMenu = nullptr;
      if (pm->OnClose) SafeCall(pm, [&] { pm->OnClose(pm); });
    }
  });
  QPoint p(X, Y);
  // X is the right edge or the middle of the menu, depending on the alignment. With X at 500 and a
  // width of 120, the menu starts at 380 or at 440.
  if (FAlignment == paRight) p.rx() -= menu->sizeHint().width();
  else if (FAlignment == paCenter) p.rx() -= menu->sizeHint().width() / 2;
  menu->popup(p);
}

bool TPopupMenu::IsShowing() const { return FOpenMenu != nullptr; }

void TPopupMenu::CloseMenu() {
  if (auto* m = static_cast<QMenu*>(FOpenMenu)) {
    // Cleared before close, which runs the aboutToHide callback: an OnClose handler then sees the
    // menu as not showing and can call CloseMenu again without effect.
    FOpenMenu = nullptr;
    m->close();
  }
}

// ---------------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------------

TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, Integer AHelpContext, const String& AName) {
  // Created without an owner, so it belongs to the caller until it is added to a parent, which
  // then deletes it.
  auto* it = new TMenuItem(nullptr);
  it->SetCaption(ACaption);
  it->SetHelpContext(AHelpContext);
  it->SetShortCut(AShortCut);
  it->SetChecked(AChecked);
  it->SetEnabled(AEnabled);
  it->OnClick = std::move(AOnClick);
  if (!AName.empty()) it->SetName(AName);
  return it;
}

TMenuItem* NewLine() {
  // A separator is an ordinary item with a dash as its caption, so it is inserted, removed and
  // deleted like the others.
  auto* it = new TMenuItem(nullptr);
  it->SetCaption(u"-");
  return it;
}

TMenuItem* NewSubMenu(const String& ACaption, Integer AHelpContext, const String& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled) {
  auto* it = new TMenuItem(nullptr);
  it->SetCaption(ACaption);
  it->SetHelpContext(AHelpContext);
  it->SetEnabled(AEnabled);
  if (!AName.empty()) it->SetName(AName);
  // The new item takes over the given ones and deletes them with itself. Add raises an error for
  // one that already has a parent.
  it->Add(Items);
  return it;
}
