// The keyboard and the focus: Tab shows where the focus is on every kind of control that takes
// it, a form shown modally takes the focus (its active control, else the first control in tab
// order) so that typing reaches it, and a date picker with a check box works from the keyboard.
// The X11Screen tests show real windows under a window manager (openbox, started by the test
// when the display has none) and type into the window that the window manager focused.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"

// The toolkit's own delivery of a key's shortcut override (what a key from the window system goes
// through before the focused widget sees it): menu bar mnemonics and the menu bar's watch for
// Alt pressed alone live there.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// A form with one control of each kind that takes the focus, in this tab order.
struct TKeyboardForm : TForm {
  TEdit* First;
  TButton* Button;
  TCheckBox* Check;
  TComboBox* Combo;
  TRadioButton* Radio;
  TDateTimePicker* Picker;
  TListBox* List;
  TPageControl* Pages;
  TEdit* Last;
  Integer PickerChanges = 0;

  explicit TKeyboardForm(TComponent* Owner) : TForm(Owner) {
    SetCaption(u"Keyboard");
    SetClientWidth(360);
    SetClientHeight(250);
    First = Place(new TEdit(this), 10, 10, 160, 22);
    Button = Place(new TButton(this), 10, 40, 90, 28);
    Button->SetCaption(u"Button");
    Check = Place(new TCheckBox(this), 10, 76, 120, 20);
    Check->SetCaption(u"Check box");
    Combo = Place(new TComboBox(this), 10, 104, 160, 24);
    Combo->SetStyle(csDropDownList);
    Combo->Items()->Add(u"One");
    Combo->Items()->Add(u"Two");
    Combo->SetItemIndex(0);
    Radio = Place(new TRadioButton(this), 10, 136, 120, 20);
    Radio->SetCaption(u"Radio");
    Radio->SetChecked(true);  // a radio button takes the focus by Tab when checked
    Picker = Place(new TDateTimePicker(this), 10, 164, 160, 24);
    Picker->SetFormat(u"yyyy-mm-dd");
    Picker->SetDateTime(EncodeDate(2020, 5, 17));
    Picker->SetShowCheckbox(true);
    Picker->SetChecked(false);
    Picker->OnChange = [this](TObject*) { ++PickerChanges; };
    List = Place(new TListBox(this), 190, 10, 160, 60);
    List->Items()->Add(u"First entry");
    List->Items()->Add(u"Second entry");
    List->SetItemIndex(0);
    List->SetTabStop(true);
    Pages = Place(new TPageControl(this), 190, 80, 160, 100);
    Pages->SetTabStop(true);
    for (const char16_t* caption : {u"One", u"Two"}) {
      auto* sheet = new TTabSheet(this);
      sheet->SetPageControl(Pages);
      sheet->SetCaption(caption);
    }
    Last = Place(new TEdit(this), 10, 200, 160, 22);
  }
  template <class C>
  C* Place(C* Control, Integer X, Integer Y, Integer W, Integer H) {
    Control->SetParent(this);
    Control->SetBounds(X, Y, W, H);
    return Control;
  }
};

bool SamePixels(TBitmap& A, TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (Integer y = 0; y < A.Height(); ++y)
    if (std::memcmp(A.ScanLine(y), B.ScanLine(y), static_cast<std::size_t>(A.Width()) * 4) != 0) return false;
  return true;
}

std::string NameOf(const TControl* C) { return C ? StringToUtf8(C->ClassName()) : std::string("nothing"); }

// A key typed where the focus is.
void TypeHere(Word Key, TShiftState Shift = {}) {
  TWinControl* focused = FindControlWithFocus();
  ASSERT_NE(focused, nullptr);
  SimulateKey(focused, Key, Shift);
  ProcessPendingEvents();
}

struct KeyboardFocus : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
  TTestDialogResponder Dialogs;
};

// Tab shows the focus as the style draws it (no control looked focused before) on a button, a
// check box, a drop-down list, a radio button, a date picker, a list box and a page control's
// tabs, and a control the focus left looks as before.
TEST_F(KeyboardFocus, TabShowsTheFocusOnEveryControlThatTakesIt) {
  TKeyboardForm f(nullptr);
  f.Show();
  ProcessPendingEvents();
  f.First->SetFocus();
  ProcessPendingEvents();
  const std::vector<TWinControl*> walked{f.Button, f.Check, f.Combo, f.Radio, f.Picker, f.List, f.Pages};
  std::vector<std::unique_ptr<TBitmap>> before;
  for (TWinControl* c : walked) {
    before.push_back(std::make_unique<TBitmap>());
    GrabControl(c, before.back().get());
  }
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(NameOf(walked[i]));
    TypeHere(VK_TAB);
    ASSERT_EQ(FindControlWithFocus(), walked[i]) << NameOf(FindControlWithFocus());
    TBitmap focused;
    GrabControl(walked[i], &focused);
    EXPECT_FALSE(SamePixels(focused, *before[i])) << "the focus does not show";
  }
  f.Last->SetFocus();
  ProcessPendingEvents();
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(NameOf(walked[i]));
    TBitmap after;
    GrabControl(walked[i], &after);
    EXPECT_TRUE(SamePixels(after, *before[i])) << "the focus left a mark";
  }
  // Shift+Tab walks back.
  f.Check->SetFocus();
  TypeHere(VK_TAB, {ssShift});
  EXPECT_EQ(FindControlWithFocus(), f.Button);
  f.Hide();
}

// A form opened by a keyboard user (one who moved the focus in the opener with the keyboard)
// shows its focus from the start; after mouse work it shows once the keyboard moves it.
TEST_F(KeyboardFocus, AFormOpenedFromTheKeyboardShowsItsFocusAtOnce) {
  auto shotOfFocusedButton = [](bool KeyboardUser, TBitmap* Shot) {
    TForm opener(nullptr);
    opener.SetClientWidth(200);
    opener.SetClientHeight(80);
    auto* a = new TEdit(&opener);
    a->SetParent(&opener);
    a->SetBounds(10, 10, 100, 22);
    auto* b = new TEdit(&opener);
    b->SetParent(&opener);
    b->SetBounds(10, 40, 100, 22);
    opener.Show();
    ProcessPendingEvents();
    a->SetFocus();
    if (KeyboardUser) TypeHere(VK_TAB);
    TKeyboardForm f(nullptr);
    f.OnShow = [&f](TObject*) { f.SetActiveControl(f.Button); };
    Application->QueueCall([&] {
      ProcessPendingEvents();
      if (FindControlWithFocus() == f.Button) GrabControl(f.Button, Shot);
      f.SetModalResult(mrOk);
    });
    f.ShowModal();
    opener.Hide();
  };
  TBitmap mouse, keyboard;
  shotOfFocusedButton(false, &mouse);
  shotOfFocusedButton(true, &keyboard);
  ASSERT_GT(mouse.Width(), 0);
  ASSERT_GT(keyboard.Width(), 0);
  EXPECT_FALSE(SamePixels(mouse, keyboard)) << "the keyboard user's form does not show its focus";
}

// An unticked picker takes the focus; Space ticks and clears its box; a digit typed into it ticks
// it and edits the value; the program's own SetChecked raises no change.
TEST_F(KeyboardFocus, SpaceTicksAPickerAndTypingADateTicksIt) {
  TKeyboardForm f(nullptr);
  f.Show();
  ProcessPendingEvents();
  f.Radio->SetFocus();
  TypeHere(VK_TAB);
  ASSERT_EQ(FindControlWithFocus(), f.Picker);
  ASSERT_FALSE(f.Picker->Checked());

  TypeHere(VK_SPACE);
  EXPECT_TRUE(f.Picker->Checked());
  EXPECT_EQ(f.PickerChanges, 1);
  TypeHere(VK_SPACE);
  EXPECT_FALSE(f.Picker->Checked());
  EXPECT_EQ(f.PickerChanges, 2);
  EXPECT_EQ(FindControlWithFocus(), f.Picker);
  // Space changed the box only, not the value.
  EXPECT_EQ(f.Picker->Date(), EncodeDate(2020, 5, 17));

  // The focus came with the first section (the year) selected.
  for (Char c : String(u"1999")) SimulateChar(f.Picker, c);
  ProcessPendingEvents();
  EXPECT_TRUE(f.Picker->Checked());
  EXPECT_EQ(StringToUtf8(f.Picker->Text()), "1999-05-17");
  EXPECT_EQ(f.Picker->Date(), EncodeDate(1999, 5, 17));
  EXPECT_GE(f.PickerChanges, 3);

  // A click on the box clears it and brings the focus into the picker.
  f.First->SetFocus();
  ProcessPendingEvents();
  QCheckBox* box = WidgetOf(f.Picker)->findChild<QCheckBox*>();
  ASSERT_NE(box, nullptr);
  const QPointF at(box->width() / 2, box->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &press);
  QCoreApplication::sendEvent(box, &release);
  ProcessPendingEvents();
  EXPECT_FALSE(f.Picker->Checked());
  EXPECT_EQ(FindControlWithFocus(), f.Picker);
  TypeHere(VK_SPACE);
  EXPECT_TRUE(f.Picker->Checked());

  const Integer changes = f.PickerChanges;
  f.Picker->SetChecked(false);
  f.Picker->SetChecked(true);
  EXPECT_EQ(f.PickerChanges, changes);
  // Without a check box, Space is no tick.
  f.Picker->SetShowCheckbox(false);
  TypeHere(VK_SPACE);
  EXPECT_TRUE(f.Picker->Checked());
  f.Hide();
}

// A form shown modally takes the focus: its active control, else the first control in tab order;
// typed text reaches that control.
TEST_F(KeyboardFocus, AModalFormFocusesItsActiveControlElseTheFirst) {
  for (const bool withActive : {false, true}) {
    SCOPED_TRACE(withActive ? "active control set" : "no active control");
    TKeyboardForm f(nullptr);
    // As forms do when they are shown (the control must be able to take the focus).
    if (withActive) f.OnShow = [&f](TObject*) { f.SetActiveControl(f.Last); };
    TEdit* expected = withActive ? f.Last : f.First;
    TCustomForm* typedInto = nullptr;
    TWinControl* focused = nullptr;
    Application->QueueCall([&] {
      WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &f; }, 3000);
      typedInto = FormWithKeyboardFocus();
      focused = FindControlWithFocus();
      TypeText(u"Ann");
      ProcessPendingEvents();
      f.SetModalResult(mrOk);
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(typedInto, &f);
    EXPECT_EQ(focused, expected) << NameOf(focused);
    EXPECT_EQ(StringToUtf8(expected->Text()), "Ann");
  }
}

// A form whose active control lies on a page that is not shown focuses the first control in tab
// order that can take the focus.
TEST_F(KeyboardFocus, AnActiveControlOnAHiddenPageGivesWayToTheFirst) {
  TKeyboardForm f(nullptr);
  auto* hidden = new TEdit(&f);
  hidden->SetParent(f.Pages->Pages(1));
  hidden->SetBounds(4, 4, 80, 22);
  f.Pages->SetActivePage(f.Pages->Pages(0));
  // The first in tab order is not the first made (which the toolkit's own order would pick).
  f.Last->SetTabOrder(0);
  f.OnShow = [&](TObject*) { f.SetActiveControl(hidden); };
  TWinControl* focused = nullptr;
  Application->QueueCall([&] {
    WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &f; }, 3000);
    focused = FindControlWithFocus();
    TypeText(u"Cy");
    f.SetModalResult(mrOk);
  });
  f.ShowModal();
  EXPECT_EQ(focused, f.Last) << NameOf(focused);
  EXPECT_EQ(StringToUtf8(f.Last->Text()), "Cy");
  EXPECT_EQ(StringToUtf8(hidden->Text()), "");
}

// Under a window manager: the opener's window has the focus, a modal form shown from it takes the
// focus, typed text goes into its first control, Tab moves a focus that shows on the screen and
// Space ticks the picker.
// A form with a main menu (File with New and Open, Edit with Copy) and an edit to type in.
struct TMenuForm : TForm {
  TEdit* Edit;
  TMenuItem* NewItem;
  explicit TMenuForm(TComponent* Owner) : TForm(Owner) {
    SetClientWidth(300);
    SetClientHeight(120);
    auto* menu = new TMainMenu(this);
    NewItem = ::NewItem(u"&New", 0, false, true, nullptr, 0, u"");
    menu->Items()->Add(NewSubMenu(u"&File", 0, u"", {NewItem, ::NewItem(u"&Open", 0, false, true, nullptr, 0, u"")}));
    menu->Items()->Add(NewSubMenu(u"&Edit", 0, u"", {::NewItem(u"&Copy", 0, false, true, nullptr, 0, u"")}));
    SetMenu(menu);
    Edit = new TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(10, 10, 160, 22);
  }
  QMenuBar* Bar() const { return WidgetOf(this)->window()->findChild<QMenuBar*>(); }
  // The entry of the bar that the keyboard is on ("" for none).
  QString Current() const {
    QAction* a = Bar()->activeAction();
    return a ? a->text() : QString();
  }
};

// A key as the window system delivers it to the focused widget: the shortcut override first
// (which may take the key), then the press, then the release.
void PressLikeTheWindowSystem(int Key, Qt::KeyboardModifiers Down, Qt::KeyboardModifiers Up) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  if (!qt_sendShortcutOverrideEvent(w, 0, Key, Down, QString(), false, 1)) {
    QKeyEvent press(QEvent::KeyPress, Key, Down);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Key, Up);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
  ProcessPendingEvents();
}

// Alt pressed alone puts the keyboard on the menu bar's first entry, and it stays there while
// the program changes its commands (an item of a menu disabled, an entry of the bar renamed: the
// bar takes the new caption once the walk is over), so the arrows walk on through the menus.
TEST_F(KeyboardFocus, AltAloneWalksIntoTheMenuBarAndStaysThereWhileCommandsChange) {
  TMenuForm f(nullptr);
  f.Show();
  ProcessPendingEvents();
  f.Edit->SetFocus();
  ProcessPendingEvents();
  QMenuBar* bar = f.Bar();
  ASSERT_NE(bar, nullptr);
  PressLikeTheWindowSystem(Qt::Key_Alt, Qt::AltModifier, Qt::NoModifier);
  ASSERT_EQ(f.Current(), QString("&File"));
  QAction* file = bar->activeAction();
  f.NewItem->SetEnabled(false);
  f.Menu()->Items()->Items(1)->SetCaption(u"&Edit2");
  WaitForWindowSystem(300);
  EXPECT_EQ(bar->activeAction(), file) << "the walk ended";
  PressLikeTheWindowSystem(Qt::Key_Right, Qt::NoModifier, Qt::NoModifier);
  EXPECT_EQ(f.Current(), QString("&Edit"));
  PressLikeTheWindowSystem(Qt::Key_Escape, Qt::NoModifier, Qt::NoModifier);
  EXPECT_EQ(f.Current(), QString());
  EXPECT_EQ(FindControlWithFocus(), f.Edit);
  EXPECT_TRUE(WaitForWindowSystem([&] { return bar->actions().value(1)->text() == QString("&Edit2"); }, 2000));
  // An entry added builds the bar anew.
  f.Menu()->Items()->Add(NewSubMenu(u"&Help", 0, u"", {::NewItem(u"&About", 0, false, true, nullptr, 0, u"")}));
  ProcessPendingEvents();
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_EQ(bar->actions().value(2)->text(), QString("&Help"));
  f.Hide();
}

// F10 that the focused control leaves alone opens the first menu of the window's menu bar; a
// window without a menu bar lets it through.
TEST_F(KeyboardFocus, F10OpensTheFirstMenu) {
  TMenuForm f(nullptr);
  f.Show();
  ProcessPendingEvents();
  f.Edit->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_F10);
  QMenuBar* bar = f.Bar();
  ASSERT_NE(bar->activeAction(), nullptr);
  EXPECT_EQ(bar->activeAction()->text(), QString("&File"));
  ASSERT_NE(bar->activeAction()->menu(), nullptr);
  EXPECT_TRUE(bar->activeAction()->menu()->isVisible());
  bar->activeAction()->menu()->close();
  ProcessPendingEvents();

  TForm plain(nullptr);
  auto* edit = new TEdit(&plain);
  edit->SetParent(&plain);
  Word seen = 0;
  edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { seen = Key; };
  plain.Show();
  ProcessPendingEvents();
  edit->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_F10);
  EXPECT_EQ(seen, VK_F10);
  plain.Hide();
  f.Hide();
}

// A key in a floating tool window runs its owner's menu shortcut (after the tool window's own
// shortcuts had their turn); in a window of nobody's the key stays the control's.
TEST_F(KeyboardFocus, AToolWindowAnswersItsOwnersShortcuts) {
  TMenuForm owner(nullptr);
  int ran = 0;
  owner.NewItem->SetShortCut(ShortCut('K', {ssCtrl}));
  owner.NewItem->OnClick = [&](TObject*) { ++ran; };
  owner.Show();
  TForm tool(nullptr);
  tool.SetBorderStyle(bsSizeToolWin);
  auto* edit = new TEdit(&tool);
  edit->SetParent(&tool);
  Word seen = 0;
  edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { seen = Key; };
  SetToolWindowOwner(&tool, &owner);
  tool.Show();
  ProcessPendingEvents();
  edit->SetFocus();
  ProcessPendingEvents();
  TypeHere('K', {ssCtrl});
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(seen, 0) << "the shortcut's key went on to the control";
  SetToolWindowOwner(&tool, nullptr);
  TypeHere('K', {ssCtrl});
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(seen, 'K');
  tool.Hide();
  owner.Hide();
}

// A tool bar that is a tab stop is one stop of Tab: the arrows, Home and End move among its
// buttons (past separators and disabled buttons), Space and Enter click the one they are on,
// which shows a focus frame; a click presses a button without taking the focus. A bar that is
// no tab stop is passed by.
TEST_F(KeyboardFocus, ATabStopToolBarIsWorkedFromTheKeyboard) {
  TForm f(nullptr);
  f.SetClientWidth(300);
  f.SetClientHeight(120);
  auto* edit = new TEdit(&f);
  edit->SetParent(&f);
  edit->SetBounds(10, 60, 100, 22);
  auto* bar = new TToolBar(&f);
  bar->SetParent(&f);
  bar->SetTabStop(true);
  std::vector<std::string> clicks;
  auto button = [&](const char* Name, TToolButtonStyle Style, bool Enabled) {
    auto* b = new TToolButton(&f);
    b->SetStyle(Style);
    b->SetEnabled(Enabled);
    b->OnClick = [&clicks, Name](TObject*) { clicks.push_back(Name); };
    b->SetLeft(bar->ButtonCount() * 30);
    b->SetParent(bar);
    return b;
  };
  TToolButton* open = button("open", tbsButton, true);
  button("line", tbsSeparator, true);
  button("off", tbsButton, false);
  TToolButton* wrap = button("wrap", tbsCheck, true);
  auto* last = new TEdit(&f);
  last->SetParent(&f);
  last->SetBounds(150, 60, 100, 22);
  f.Show();
  ProcessPendingEvents();
  edit->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_TAB);
  ASSERT_EQ(FindControlWithFocus(), bar);
  EXPECT_EQ(bar->KeyboardButton(), open);
  TBitmap onOpen, onWrap;
  GrabControl(bar, &onOpen);
  TypeHere(VK_RIGHT);
  EXPECT_EQ(bar->KeyboardButton(), wrap) << "the separator and the disabled button are passed by";
  GrabControl(bar, &onWrap);
  EXPECT_FALSE(SamePixels(onOpen, onWrap)) << "the focus does not show on the button";
  TypeHere(VK_RIGHT);
  EXPECT_EQ(bar->KeyboardButton(), wrap);
  TypeHere(VK_SPACE);
  EXPECT_TRUE(wrap->Down());
  TypeHere(VK_HOME);
  EXPECT_EQ(bar->KeyboardButton(), open);
  TypeHere(VK_RETURN);
  TypeHere(VK_END);
  TypeHere(VK_RETURN);
  EXPECT_EQ(clicks, (std::vector<std::string>{"wrap", "open", "wrap"}));
  EXPECT_FALSE(wrap->Down());
  TypeHere(VK_TAB);
  EXPECT_EQ(FindControlWithFocus(), last);
  TBitmap left;
  GrabControl(bar, &left);
  EXPECT_FALSE(SamePixels(onWrap, left)) << "the bar looks focused after the focus left";
  // A click on a button presses it and leaves the focus where it was.
  SimulateClick(open, 5, 5);
  EXPECT_EQ(clicks.back(), "open");
  EXPECT_EQ(FindControlWithFocus(), last) << "a click took the focus to the bar";
  // No tab stop: Tab goes from the edit to the last edit.
  bar->SetTabStop(false);
  edit->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_TAB);
  EXPECT_EQ(FindControlWithFocus(), last);
  f.Hide();
}

// Tab from the tabs of a page control goes on in the form's order into the page that shows,
// also when the page's controls were made after the button below it (the toolkit's own order
// is the order of making); the arrows there choose the page.
TEST_F(KeyboardFocus, TabFromThePageTabsFollowsTheFormsOrder) {
  TForm f(nullptr);
  f.SetClientWidth(300);
  f.SetClientHeight(200);
  auto* pages = new TPageControl(&f);
  pages->SetParent(&f);
  pages->SetBounds(5, 5, 290, 150);
  auto* one = new TTabSheet(&f);
  one->SetPageControl(pages);
  auto* two = new TTabSheet(&f);
  two->SetPageControl(pages);
  auto* ok = new TButton(&f);
  ok->SetParent(&f);
  ok->SetBounds(200, 165, 80, 25);
  auto* first = new TEdit(&f);
  first->SetParent(one);
  auto* second = new TEdit(&f);
  second->SetParent(two);
  pages->SetActivePage(one);
  f.Show();
  ProcessPendingEvents();
  pages->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_TAB);
  EXPECT_EQ(FindControlWithFocus(), first) << NameOf(FindControlWithFocus());
  pages->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_RIGHT);
  EXPECT_EQ(pages->ActivePage(), two);
  EXPECT_EQ(FindControlWithFocus(), pages);
  TypeHere(VK_TAB);
  EXPECT_EQ(FindControlWithFocus(), second) << NameOf(FindControlWithFocus());
  TypeHere(VK_TAB);
  EXPECT_EQ(FindControlWithFocus(), ok) << NameOf(FindControlWithFocus());
  f.Hide();
}

// The arrows go round a group of radio buttons, checking the one they come to, past the other
// controls beside them (a radio button with its own edit); Tab stops only at the checked one.
TEST_F(KeyboardFocus, ArrowsGoRoundARadioGroupPastTheControlsBetween) {
  TForm f(nullptr);
  f.SetClientWidth(300);
  f.SetClientHeight(200);
  std::vector<TRadioButton*> radios;
  std::vector<std::string> clicks;
  for (int i = 0; i < 3; ++i) {
    auto* r = new TRadioButton(&f);
    r->SetParent(&f);
    r->SetBounds(10, 10 + i * 50, 120, 20);
    r->SetCaption(u"Choice");
    r->OnClick = [&clicks, i](TObject*) { clicks.push_back(std::to_string(i)); };
    radios.push_back(r);
    auto* e = new TEdit(&f);
    e->SetParent(&f);
    e->SetBounds(140, 10 + i * 50, 100, 22);
  }
  radios[0]->SetChecked(true);
  clicks.clear();
  f.Show();
  ProcessPendingEvents();
  radios[0]->SetFocus();
  ProcessPendingEvents();
  TypeHere(VK_DOWN);
  EXPECT_EQ(FindControlWithFocus(), radios[1]) << NameOf(FindControlWithFocus());
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  TypeHere(VK_RIGHT);
  EXPECT_EQ(FindControlWithFocus(), radios[2]);
  TypeHere(VK_DOWN);
  EXPECT_EQ(FindControlWithFocus(), radios[0]) << "the arrows go round";
  TypeHere(VK_UP);
  EXPECT_EQ(FindControlWithFocus(), radios[2]);
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"1", "2", "0", "2"}));
  // Tab from the edit before the first radio reaches the checked one only.
  EXPECT_FALSE(radios[0]->TabStop());
  EXPECT_TRUE(radios[2]->TabStop());
  f.Hide();
}

TEST(X11Screen, AModalFormTakesTheFocusAndTheKeyboardWorksInIt) {
  Application->Initialize();
  if (!OnX11Screen()) GTEST_SKIP() << "needs an X server";
  TTestWindowManager wm;
  TForm opener(nullptr);
  opener.SetCaption(u"Opener");
  opener.SetBounds(40, 40, 400, 300);
  auto* edit = new TEdit(&opener);
  edit->SetParent(&opener);
  edit->SetBounds(10, 10, 120, 22);
  opener.Show();
  ASSERT_TRUE(WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &opener; }, 5000));

  TKeyboardForm f(nullptr);
  f.SetPosition(poScreenCenter);
  bool ran = false;
  TCustomForm* focusedForm = nullptr;
  TWinControl* firstFocus = nullptr;
  bool focusShows = false;
  Application->QueueCall([&] {
    ran = true;
    // The window manager maps the window and hands it the focus.
    WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &f; }, 5000);
    WaitForWindowSystem(300);
    focusedForm = FormWithKeyboardFocus();
    firstFocus = FindControlWithFocus();
    TypeText(u"Bo");
    TBitmap before;
    GrabControl(f.Button, &before);
    TypeKey(VK_TAB);
    WaitForWindowSystem(100);
    TBitmap after;
    GrabControl(f.Button, &after);
    focusShows = FindControlWithFocus() == f.Button && !SamePixels(before, after);
    for (int i = 0; i < 4; ++i) TypeKey(VK_TAB);
    WaitForWindowSystem(100);
    if (FindControlWithFocus() == f.Picker) TypeKey(VK_SPACE);
    WaitForWindowSystem(100);
    f.SetModalResult(mrOk);
  });
  f.ShowModal();
  ASSERT_TRUE(ran);
  EXPECT_EQ(focusedForm, &f);
  EXPECT_EQ(firstFocus, f.First) << NameOf(firstFocus);
  EXPECT_EQ(StringToUtf8(f.First->Text()), "Bo");
  EXPECT_TRUE(focusShows);
  EXPECT_TRUE(f.Picker->Checked());
  EXPECT_EQ(f.PickerChanges, 1);
  // Back in the opener, which has the focus again.
  EXPECT_TRUE(WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &opener; }, 5000));
  opener.Hide();
}

}  // namespace

// A list view takes the keys in the view it shows: in the icon view and in the report view the
// arrows choose the item after the one selected.
TEST_F(KeyboardFocus, AListViewsArrowsChooseAnItemInEachView) {
  for (TViewStyle style : {vsIcon, vsReport}) {
    SCOPED_TRACE(style == vsIcon ? "icons" : "report");
    TForm f(nullptr);
    f.SetClientWidth(300);
    f.SetClientHeight(200);
    auto* lv = new TListView(&f);
    lv->SetParent(&f);
    lv->SetBounds(10, 10, 280, 180);
    lv->SetViewStyle(style);
    for (const char16_t* caption : {u"one", u"two", u"three"}) lv->Items()->Add()->SetCaption(caption);
    lv->SetSelected(lv->Items()->Item(0));
    f.Show();
    ProcessPendingEvents();
    lv->SetFocus();
    ProcessPendingEvents();
    ASSERT_EQ(FindControlWithFocus(), lv);
    TypeHere(style == vsIcon ? VK_RIGHT : VK_DOWN);
    ASSERT_NE(lv->Selected(), nullptr);
    EXPECT_EQ(StringToUtf8(lv->Selected()->Caption()), "two");
    f.Hide();
  }
}
