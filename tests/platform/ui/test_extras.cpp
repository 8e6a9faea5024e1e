// Menus, actions, the masked edit, tree and list views, page controls, speed buttons, timers,
// the clipboard, shell open, the language id and the published properties.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"

namespace {

// Drives menus, actions, edits, trees, lists, tabs, timers, the clipboard, the shell and locale
// lookups, mostly by simulated input, and compares what the handlers logged with the expected
// order. Handlers capture locals of the test by reference while the fixture's form outlives the
// test body, so the tests that show the form hide it before they end. Application, Screen, the
// environment and the shell and locale hooks are shared by the whole process: tests that change
// them set them back, and a new test has to do the same.
struct ExtrasFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  void SetUp() override {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
};

TEST_F(ExtrasFixture, MenuShortcutsRadioItemsAndDynamicItems) {
  auto* menu = new TMainMenu(Form.get());
  auto* file = new TMenuItem(Form.get());
  file->SetCaption(u"&File");
  menu->Items()->Add(file);
  std::vector<String> clicked;
  // The arguments after the shortcut are checked, enabled, the handler, the help context and the
  // name. "Print" below differs in having enabled set to false.
  auto* save = NewItem(u"&Save", TextToShortCut(u"Ctrl+S"), false, true,
                       [&](TObject*) { clicked.push_back(u"save"); }, 0, u"");
  auto* disabled = NewItem(u"&Print", TextToShortCut(u"Ctrl+P"), false, false,
                           [&](TObject*) { clicked.push_back(u"print"); }, 0, u"");
  file->Add({save, disabled, NewLine()});
  // Taken before the menu is attached, to compare the outer height with afterwards.
  Integer height = Form->Height();
  Form->SetMenu(menu);
  // The window keeps its size; the menu bar is outside the client area.
  EXPECT_EQ(Form->Height(), height);
  EXPECT_LT(Form->ClientHeight(), 300);
  Form->SetClientHeight(300);
  EXPECT_GT(Form->Height(), height);  // the window grew by the menu bar
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  Form->Show();
  EXPECT_EQ(Form->ClientHeight(), 300);
  // The key goes to the edit and not to the menu, so the shortcut has to be found through the form
  // that holds the focused control.
  SimulateKey(edit, 'S', {ssCtrl});
  SimulateKey(edit, 'P', {ssCtrl});  // disabled: not run, and the key goes on to the edit
  EXPECT_EQ(clicked, (std::vector<String>{u"save"}));
  EXPECT_EQ(ShortCutToText(save->ShortCut()), u"Ctrl+S");
  // A shortcut is one number: the key code combined with flag bits for the modifiers.
  EXPECT_EQ(TextToShortCut(u"Shift+F3"), scShift | VK_F3);

  // Radio items of one group exclude each other; the default item is one per menu.
  auto* a = NewItem(u"A", 0, true, true, nullptr, 0, u"");
  auto* b = NewItem(u"B", 0, false, true, nullptr, 0, u"");
  for (TMenuItem* it : {a, b}) {
    it->SetRadioItem(true);
    it->SetGroupIndex(1);
    file->Add(it);
  }
  // Item a was created checked. Checking b has to clear it, since both are radio items with group
  // index 1.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  a->SetDefault(true);
  b->SetDefault(true);
  EXPECT_FALSE(a->Default());
  // A single ampersand marks the hotkey and is dropped, while a doubled one stands for a literal
  // ampersand and becomes one.
  EXPECT_EQ(StripHotkey(u"Save &As && Close"), u"Save As & Close");
  // The letter after the ampersand is returned in upper case, here "a" as "A".
  EXPECT_EQ(GetHotkey(u"Save &as"), u'A');
  // The search ignores both the ampersand and the case, so "save" finds the item captioned
  // "&Save".
  EXPECT_EQ(file->Find(u"save"), save);
  // The help context given to the builder stays with the item (handlers read it as a value).
  auto* angle = NewItem(u"90", 0, false, true, nullptr, 90, u"");
  EXPECT_EQ(angle->HelpContext(), 90);
  angle->SetHelpContext(270);
  EXPECT_EQ(angle->HelpContext(), 270);
  // This item was not added to a menu, so the test frees it itself.
  delete angle;
  file->Delete(file->IndexOf(a));
  // Save, Print, the separator, A and B made five entries; deleting A leaves four. The separator
  // counts as an item.
  EXPECT_EQ(file->Count(), 4);
  Form->Hide();
}

TEST_F(ExtrasFixture, ActionsDriveTheirClients) {
  auto* list = new TActionList(Form.get());
  auto* action = new TAction(Form.get());
  action->SetActionList(list);
  action->SetCaption(u"&Run");
  action->SetShortCut(TextToShortCut(u"F9"));
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  auto* button = new TButton(Form.get());
  button->SetParent(Form.get());
  // Linking copies the action's caption to the button, and later changes such as SetEnabled follow
  // through the link.
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), u"&Run");
  action->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  action->SetEnabled(true);
  button->Click();
  EXPECT_EQ(runs, 1);
  // Asking whether the list handles the key also executes the matching action, which is why runs
  // goes from 1 to 2 without a click.
  EXPECT_TRUE(list->IsShortCut(VK_F9, {}));
  EXPECT_EQ(runs, 2);
  // Freeing the action unlinks it from the button.
  delete action;
  EXPECT_EQ(button->Action(), nullptr);
  // There is no expectation here: the click must simply not reach the freed action.
  button->Click();
}

TEST_F(ExtrasFixture, MaskedEditTypingFollowsTheMask) {
  auto* e = new TMaskEdit(Form.get());
  e->SetParent(Form.get());
  // The mask has three parts separated by semicolons: the pattern, whether literals are kept in
  // Text (1 keeps them), and the character shown for an empty position.
  e->SetEditMask(u"!99/99/0000;1;_");
  Form->Show();
  e->SetFocus();
  EXPECT_EQ(e->EditText(), u"__/__/____");
  // The "a" and "x" are dropped and the digits 12052024 fill the free positions, stepping over the
  // slashes by themselves.
  for (Char c : String(u"12a0x52024")) SimulateChar(e, c);  // letters are refused
  EXPECT_EQ(e->EditText(), u"12/05/2024");
  EXPECT_EQ(e->Text(), u"12/05/2024");
  // Backspace turns the last digit into a blank instead of shortening the text, so the shape of
  // the mask stays.
  SimulateKey(e, VK_BACK);
  EXPECT_EQ(e->EditText(), u"12/05/202_");
  // Leaving an incomplete value raises the mask's error and keeps the focus.
  EXPECT_THROW(e->ValidateEdit(), EDBEditError);
  // Here ">" turns letters into upper case, and the 0 in the second part leaves literals out of
  // Text: EditText is "AB-123" but Text is "AB123".
  e->SetEditMask(u">LL-000;0;_");
  e->SetText(u"ab123");
  EXPECT_EQ(e->EditText(), u"AB-123");
  EXPECT_EQ(e->Text(), u"AB123");
  Form->Hide();
}

TEST_F(ExtrasFixture, TreeViewNodesDataAndLazyChildren) {
  auto* tv = new TTreeView(Form.get());
  tv->SetParent(Form.get());
  int data = 42;
  TTreeNode* root = tv->Items()->AddObject(nullptr, u"Root", &data);
  // Marks the node as expandable although it has no children yet, so they can be made on first
  // expansion.
  root->SetHasChildren(true);
  int expansions = 0;
  tv->OnExpanding = [&](TObject*, TTreeNode* n, bool& allow) {
    ++expansions;
    // Adds the children when there are none, so a later expansion would not add them twice.
    if (n->Count() == 0) {
      tv->Items()->AddChild(n, u"child 1");
      tv->Items()->AddChild(n, u"child 2");
    }
  };
  std::vector<String> changes;
  // The handler allows for a null node and logs it as "-".
  tv->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : u"-"); };
  EXPECT_TRUE(root->HasChildren());
  EXPECT_EQ(root->Count(), 0);
  root->Expand(false);
  EXPECT_EQ(expansions, 1);
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Item(1)->Level(), 1);
  // The list of nodes is flat and counts all levels in display order: Root is 0, "child 1" is 1
  // and "child 2" is 2.
  EXPECT_EQ(tv->Items()->Count(), 3);
  EXPECT_EQ(tv->Items()->Item(2)->Text(), u"child 2");
  EXPECT_EQ(*static_cast<int*>(root->Data()), 42);
  tv->SetSelected(root->Item(0));
  EXPECT_EQ(tv->Selected(), root->Item(0));
  EXPECT_EQ(changes, (std::vector<String>{u"child 1"}));
  // Selected again: nothing changes and no event runs.
  tv->SetSelected(root->Item(0));
  EXPECT_EQ(tv->Selected(), root->Item(0));
  EXPECT_EQ(changes.size(), 1u);
  root->Item(0)->Delete();
  EXPECT_EQ(root->Count(), 1);
  EXPECT_EQ(root->GetFirstChild()->Text(), u"child 2");
  tv->Items()->Clear();
  EXPECT_EQ(tv->Items()->Count(), 0);
}

TEST_F(ExtrasFixture, ListViewReportItemsAndSelection) {
  auto* lv = new TListView(Form.get());
  lv->SetParent(Form.get());
  lv->SetViewStyle(vsReport);
  lv->Columns()->Add()->SetCaption(u"Name");
  lv->Columns()->Add()->SetCaption(u"Size");
  for (const char16_t* name : {u"b.txt", u"a.txt", u"c.txt"}) {
    TListItem* it = lv->Items()->Add();
    it->SetCaption(name);
    it->SubItems()->Add(u"10");
  }
  std::vector<String> selected;
  // The event has a flag for selecting or deselecting; the log keeps the selections.
  lv->OnSelectItem = [&](TObject*, TListItem* it, bool sel) { if (sel) selected.push_back(it->Caption()); };
  // The names were added as b, a, c, so index 0 holding "a.txt" shows that the items were really
  // reordered.
  lv->AlphaSort();
  EXPECT_EQ(lv->Items()->Item(0)->Caption(), u"a.txt");
  lv->SetItemIndex(2);
  EXPECT_EQ(lv->Selected()->Caption(), u"c.txt");
  EXPECT_EQ(selected, (std::vector<String>{u"c.txt"}));
  // Searches from index 0, that item included, for a caption beginning with the text and ignoring
  // case, so "B" finds "b.txt".
  EXPECT_EQ(lv->FindCaption(0, u"B", true, true, false)->Caption(), u"b.txt");
  lv->Items()->Delete(2);
  // The deleted item was the selected one, and the selection does not pass to a neighbour.
  EXPECT_EQ(lv->Selected(), nullptr);
  lv->SetViewStyle(vsIcon);
  EXPECT_EQ(lv->Items()->Count(), 2);
}

TEST_F(ExtrasFixture, PageControlAsksBeforeChangingPages) {
  auto* pc = new TPageControl(Form.get());
  pc->SetParent(Form.get());
  pc->SetAlign(alClient);
  auto* p1 = new TTabSheet(Form.get());
  // Two ways to add a page are covered: this one through SetPageControl, the next through
  // SetParent. The page added first becomes the active one.
  p1->SetPageControl(pc);
  p1->SetCaption(u"General");
  auto* p2 = new TTabSheet(Form.get());
  p2->SetParent(pc);
  p2->SetCaption(u"Advanced");
  auto* onPage2 = new TEdit(Form.get());
  onPage2->SetParent(p2);
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage(), p1);
  bool allow = false;
  int changes = 0;
  // Copies the current value of allow into the event's answer, so the test can switch between
  // refusing and accepting without a new handler.
  pc->OnChanging = [&](TObject*, bool& a) { a = allow; };
  pc->OnChange = [&](TObject*) { ++changes; };
  Form->Show();
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), p1);  // refused
  allow = true;
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), p2);
  // One change, not two: the refused attempt above did not raise OnChange.
  EXPECT_EQ(changes, 1);
  // Tab reaches the controls of the shown page only.
  auto* onPage1 = new TEdit(Form.get());
  onPage1->SetParent(p1);
  EXPECT_FALSE(onPage1->CanFocus());
  EXPECT_TRUE(onPage2->CanFocus());
  // The page control itself comes first in the tab order, then the edit on its active page; the
  // edit on the hidden page is passed over.
  EXPECT_EQ(Form->FindNextControl(nullptr, true, true, false), pc);
  EXPECT_EQ(Form->FindNextControl(pc, true, true, false), onPage2);
  p1->SetTabVisible(false);
  EXPECT_EQ(p2->TabIndex(), 0);
  // Hiding a tab takes it out of the tab numbering: p1 gets -1 and p2 moves up to 0.
  EXPECT_EQ(p1->TabIndex(), -1);
  delete p2;  // freeing a page frees its controls and leaves the page control
  // The page left is p1, which still counts although its tab is hidden.
  EXPECT_EQ(pc->PageCount(), 1);
  Form->Hide();
}

TEST_F(ExtrasFixture, SpeedButtonsOfAGroupAndToolButtons) {
  auto* a = new TSpeedButton(Form.get());
  auto* b = new TSpeedButton(Form.get());
  for (TSpeedButton* s : {a, b}) {
    s->SetParent(Form.get());
    // A group index other than zero makes a speed button stay down when clicked and releases the
    // others of its group.
    s->SetGroupIndex(1);
  }
  b->SetLeft(30);
  Form->Show();
  SimulateClick(a, 3, 3);
  EXPECT_TRUE(a->Down());
  SimulateClick(b, 3, 3);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  SimulateClick(b, 3, 3);
  EXPECT_TRUE(b->Down());  // the last one stays down without AllowAllUp

  auto* tb = new TToolBar(Form.get());
  tb->SetParent(Form.get());
  auto* check = new TToolButton(Form.get());
  check->SetParent(tb);
  check->SetStyle(tbsCheck);
  auto* sep = new TToolButton(Form.get());
  sep->SetParent(tb);
  sep->SetStyle(tbsSeparator);
  auto* plain = new TToolButton(Form.get());
  plain->SetParent(tb);
  EXPECT_EQ(tb->ButtonCount(), 3);
  EXPECT_EQ(sep->Left(), check->Left() + check->Width());
  // A separator is 8 pixels wide by default, unlike the check button before it, whose full width
  // counts.
  EXPECT_EQ(plain->Left(), sep->Left() + 8);
  SimulateClick(check, 3, 3);
  EXPECT_TRUE(check->Down());
  // A check button outside a group toggles, so the second click releases it, unlike the grouped
  // speed button above.
  SimulateClick(check, 3, 3);
  EXPECT_FALSE(check->Down());
  Form->Hide();
}

TEST_F(ExtrasFixture, TimerFiresOnTheEventLoopAndStopsWhenDisabled) {
  TTimer timer(nullptr);
  timer.SetInterval(5);
  int ticks = 0;
  timer.SetOnTimer([&](TObject*) {
    // The timer is disabled from inside its own handler at the third tick, which must be possible
    // while the event is running.
    if (++ticks == 3) timer.SetEnabled(false);
  });
  auto start = std::chrono::steady_clock::now();
  while (ticks < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) Application->HandleMessage();
  // Gives a tick that was already queued the chance to arrive, so a timer that ran on after being
  // disabled would make the count exceed 3.
  ProcessPendingEvents();
  EXPECT_EQ(ticks, 3);
}

TEST_F(ExtrasFixture, ClipboardTextBytesAndPictures) {
  // Cyrillic text shows that the text survives as Unicode and not in a narrow code page.
  Clipboard()->SetAsText(u"Привет");
  EXPECT_EQ(Clipboard()->AsText(), u"Привет");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  TClipboardFormat fmt = RegisterClipboardFormat(u"Designer objects");
  // Registering a name again gives the same format number, so separate users of a name can
  // exchange data.
  EXPECT_EQ(RegisterClipboardFormat(u"Designer objects"), fmt);
  // Between Open and Close the formats add up to one content. Without the pair, setting the text
  // would replace the bytes set before it.
  Clipboard()->Open();
  Clipboard()->SetAsBytes(fmt, {1, 2, 3});
  Clipboard()->SetAsText(u"text too");
  Clipboard()->Close();
  EXPECT_EQ(Clipboard()->GetAsBytes(fmt), (TBytes{1, 2, 3}));
  EXPECT_EQ(Clipboard()->AsText(), u"text too");
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(4, 3);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(Rect(0, 0, 4, 3));
  Clipboard()->Assign(&bmp);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TBitmap back;
  ASSERT_TRUE(Clipboard()->GetPicture(&back));
  EXPECT_EQ(back.Width(), 4);
  EXPECT_EQ(back.Canvas()->Pixel(2, 1), clRed);
}

TEST(ShellAndLanguage, ShellOpenGoesThroughTheHandlerAndReportsMissingFiles) {
  std::vector<String> opened;
  auto previous = SetShellOpenHandler([&](const String& t, const String&) {
    opened.push_back(t);
    return true;
  });
  auto file = std::filesystem::temp_directory_path() / "fenwic-shell-test.pdf";
  { FILE* f = std::fopen(file.string().c_str(), "w"); std::fclose(f); }
  String name = Utf8ToString(file.string());
  // As in Windows, a result above 32 means success and lower values are error codes.
  EXPECT_GT(ShellExecute(nullptr, u"open", name, u"", u"", SW_SHOWNORMAL), 32);
  EXPECT_EQ(ShellExecute(nullptr, u"open", name + u".missing", u"", u"", SW_SHOWNORMAL), SE_ERR_FNF);
  EXPECT_TRUE(OpenDocument(u"https://example.org/help"));
  // The missing file is not in the list: it was reported without asking the handler.
  EXPECT_EQ(opened, (std::vector<String>{name, u"https://example.org/help"}));
  std::filesystem::remove(file);
  SetShellOpenHandler(previous);
}

TEST(ShellAndLanguage, AFileNoProgramOpensIsReportedWithItsPath) {
  // The desktop's opener is a stand-in script on PATH that ends as the real one does: 0 when
  // a program took the file, 3 when none is known for its type.
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("fenwic-shell-open-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  const fs::path file = dir / "report output.pdf";
  { FILE* f = std::fopen(file.string().c_str(), "w"); std::fclose(f); }
  const String name = Utf8ToString(file.string());
  const char* oldPath = std::getenv("PATH");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
  auto opener = [&](int Code) {
    const fs::path script = dir / "bin" / "xdg-open";
    FILE* f = std::fopen(script.string().c_str(), "w");
    std::fprintf(f, "#!/bin/sh\necho \"$1\" >> '%s'\nexit %d\n", (dir / "opened.txt").string().c_str(), Code);
    std::fclose(f);
    // A newly written file is not executable, and the script could not be started without this.
    fs::permissions(script, fs::perms::owner_all);
  };
  // Waits until the opener has ended and the event loop has run what it queued: the opener
  // wrote its line, and the program has seen it end (its process object, deleted once it ended,
  // is gone). A line written is not yet an end that the program saw, which a busy machine can
  // delay past any fixed time.
  auto settle = [&](std::size_t Opened) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // While opened.txt does not exist yet, the stream fails to open and the count is 0.
    auto lines = [&] {
      std::ifstream in(dir / "opened.txt");
      std::size_t n = 0;
      for (std::string l; std::getline(in, l);) ++n;
      return n;
    };
    auto openerRuns = [] { return !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); };
    while ((lines() < Opened || openerRuns()) && std::chrono::steady_clock::now() < end) {
      ProcessPendingEvents();
      DeleteReleasedWidgets();
    }
    // Another half second (50 times 10 ms) of event handling, so that an unwanted extra start or a
    // late message still shows up in the checks.
    for (int i = 0; i < 50; ++i) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lines(), Opened);
  };
  TTestDialogResponder dialogs;

  opener(0);
  EXPECT_GT(ShellExecute(nullptr, u"open", name, u"", u"", SW_SHOWNORMAL), 32);
  settle(1);
  EXPECT_TRUE(dialogs.Shown().empty());

  opener(3);
  // True even though the opener will end with 3: the call returns once the program has started,
  // and the failure is told later in a warning.
  EXPECT_TRUE(OpenDocument(name));
  settle(2);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.LastShown().DlgType, mtWarning);
  EXPECT_NE(dialogs.LastShown().Text.find(name), String::npos) << StringToUtf8(dialogs.LastShown().Text);

  // No opener at all.
  fs::remove(dir / "bin" / "xdg-open");
  ::setenv("PATH", (dir / "bin").string().c_str(), 1);
  dialogs.ClearShown();
  OpenDocument(name);
  // The count stays at 2, since there is no opener left to write a third line. PATH now holds
  // nothing but the test's own bin folder, so the real opener cannot be found either.
  settle(2);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.LastShown().Text.find(name), String::npos);
  ::setenv("PATH", savedPath.c_str(), 1);

  // A handler that cannot open the file: told at once. Links are not files: nothing shown.
  auto previous = SetShellOpenHandler([](const String&, const String&) { return false; });
  dialogs.ClearShown();
  EXPECT_EQ(ShellExecute(nullptr, u"open", name, u"", u"", SW_SHOWNORMAL), SE_ERR_NOASSOC);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.LastShown().Text.find(name), String::npos);
  EXPECT_FALSE(OpenDocument(u"https://example.org/help"));
  // Still the one dialog for the file: the refused link was reported through the return value
  // alone.
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  SetShellOpenHandler(previous);
  fs::remove_all(dir);
}

TEST(ShellAndLanguage, LanguageIdsOfLocales) {
  struct Case {
    const char16_t* locale;
    LANGID id;
  };
  // The encoding after the dot is ignored, but a modifier such as "@latin" counts: az_AZ gives
  // 2092 and az_AZ@latin 1068. An unknown locale and "C" fall back to 1033.
  const Case cases[] = {
      {u"ru_RU.UTF-8", 1049}, {u"uk_UA", 1058},    {u"be_BY.UTF-8", 1059}, {u"kk_KZ", 1087},
      {u"hy_AM", 1067},       {u"az_AZ", 2092},    {u"az_AZ@latin", 1068}, {u"ky_KG", 1088},
      {u"tg_TJ", 1064},       {u"en_US.UTF-8", 1033}, {u"de_DE", 1031},    {u"xx_YY", 1033},
      {u"C", 1033},
  };
  for (const Case& c : cases) EXPECT_EQ(LangIDFromLocaleName(c.locale), c.id) << StringToUtf8(c.locale);
  SetUserDefaultLangIDForTesting(1049);
  EXPECT_EQ(GetUserDefaultLangID(), 1049);
  // Zero ends the override. If it stayed, the next test would read 1049 whatever the environment
  // says.
  SetUserDefaultLangIDForTesting(0);
}

// The environment names the user's language first; without it (or with "C"), the system
// locale that the user interface installs as the source decides, and without a source English.
TEST(ShellAndLanguage, UserLanguageFromTheEnvironmentThenTheSystemLocale) {
  // An optional keeps a variable that was not set apart from one set to an empty value, so the end
  // of the test can restore both cases exactly.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(var);
  }
  // Returns the source in use before, which is put back at the end.
  TSystemLocaleNameSource toolkit = SetSystemLocaleNameSource([] { return String(u"uk_UA"); });
  EXPECT_NE(toolkit, nullptr);  // the user interface installed the toolkit's locale
  ::setenv("LC_ALL", "C", 1);
  // LC_ALL is "C" and the other two variables are unset, so the source's uk_UA decides and gives
  // 1058.
  EXPECT_EQ(GetUserDefaultLangID(), 1058);
  ::setenv("LANG", "ru_RU.UTF-8", 1);
  // LC_ALL is still "C" here. It does not end the search: LANG is read after it and wins over the
  // source.
  EXPECT_EQ(GetUserDefaultLangID(), 1049);
  ::unsetenv("LANG");
  SetSystemLocaleNameSource(nullptr);
  EXPECT_EQ(GetUserDefaultLangID(), 1033);
  SetSystemLocaleNameSource(toolkit);
  for (const auto& [var, value] : saved) {
    if (value) ::setenv(var, value->c_str(), 1);
    else ::unsetenv(var);
  }
}

TEST_F(ExtrasFixture, PublishedPropertiesAndCreationByName) {
  TObject* obj = CreateObjectByClassName(u"TButton", Form.get());
  // Gives null when the object is of another class, so the assert also checks that the class name
  // led to the right type.
  auto* b = ObjectAs<TButton>(obj);
  ASSERT_NE(b, nullptr);
  // Goes through the property table and not through the setter; the getters below show that both
  // reach the same state.
  SetStrProp(b, GetPropInfo(b, u"Caption"), u"OK");
  SetOrdProp(b, GetPropInfo(b, u"ModalResult"), mrOk);
  SetOrdProp(b, GetPropInfo(b, u"Left"), 17);
  EXPECT_EQ(b->Caption(), u"OK");
  EXPECT_EQ(b->ModalResult(), mrOk);
  EXPECT_EQ(b->Left(), 17);
  EXPECT_NE(GetPropInfo(b, u"OnClick"), nullptr);
  EXPECT_EQ(GetPropInfo(b, u"NoSuchProperty"), nullptr);
  // Works on the class alone, without creating an instance.
  EXPECT_TRUE(IsPublishedProp(TCustomForm::StaticClass(), u"OnCloseQuery"));
  EXPECT_TRUE(IsPublishedProp(TCheckBox::StaticClass(), u"Checked"));
  EXPECT_TRUE(IsPublishedProp(TListBox::StaticClass(), u"Items"));
}

TEST_F(ExtrasFixture, CheckListBoxKeepsStatesAcrossInserts) {
  auto* cl = new TCheckListBox(Form.get());
  cl->SetParent(Form.get());
  cl->Items()->Add(u"one");
  cl->Items()->Add(u"two");
  cl->SetChecked(1, true);
  // The checked state belongs to the item and not to the position: "two" moves from index 1 to 2
  // and back to 1 when "zero" is deleted.
  cl->Items()->Insert(0, u"zero");
  EXPECT_FALSE(cl->Checked(0));
  EXPECT_TRUE(cl->Checked(2));
  cl->Items()->Delete(0);
  EXPECT_TRUE(cl->Checked(1));
  // Two items are left, so index 5 is out of range.
  EXPECT_THROW(cl->Checked(5), EListError);
}

TEST_F(ExtrasFixture, HintWindowShowsTheShortHint) {
  auto* b = new TButton(Form.get());
  b->SetParent(Form.get());
  // The text before the bar is the short hint for the popup window; the part after it is the long
  // hint that Application->Hint gives.
  b->SetHint(u"Save|Saves the record");
  b->SetShowHint(true);
  int hints = 0;
  Application->OnHint = [&](TObject*) { ++hints; };
  Application->SetHintPause(1);
  Form->Show();
  SimulateMouseEnter(b);
  // The long hint is set as soon as the mouse enters, without waiting for the pause that delays
  // the popup.
  EXPECT_EQ(Application->Hint(), u"Saves the record");
  auto start = std::chrono::steady_clock::now();
  THintWindow* w = nullptr;
  // The popup appears after a delay on the event loop, so the loop polls for it, for at most two
  // seconds.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    ProcessPendingEvents();
    // The hint window is not handed out directly; it is found among the components that
    // Application owns.
    for (Integer i = 0; i < Application->ComponentCount(); ++i)
      if (auto* hw = ObjectAs<THintWindow>(Application->Components(i)))
        if (hw->Showing()) w = hw;
    if (w) break;
  }
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Caption(), u"Save");
  SimulateMouseLeave(b);
  EXPECT_FALSE(w->Showing());
  EXPECT_GE(hints, 1);
  // Application outlives this test and the handler refers to the local counter, so it has to be
  // removed here.
  Application->OnHint = nullptr;
  Application->SetHintPause(500);
  Form->Hide();
}

}  // namespace

namespace {

TEST_F(ExtrasFixture, TreeNodesDragOntoAControlThatAcceptsThem) {
  auto* tv = new TTreeView(Form.get());
  tv->SetParent(Form.get());
  tv->SetBounds(0, 0, 150, 200);
  tv->SetDragMode(dmAutomatic);
  tv->Items()->Add(nullptr, u"Customers");
  auto* target = new TPanel(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(200, 0, 150, 200);
  std::vector<String> log;
  target->OnDragOver = [&](TObject*, TObject* src, Integer, Integer, TDragState, bool& accept) {
    // Accepts the drag when it comes from the tree; without a yes here the release would not raise
    // OnDragDrop.
    accept = src == tv;
  };
  target->OnDragDrop = [&](TObject*, TObject* src, Integer x, Integer y) {
    log.push_back(u"drop " + Utf8ToString(std::to_string(x) + "," + std::to_string(y)));
  };
  tv->OnEndDrag = [&](TObject*, TObject* t, Integer, Integer) { log.push_back(t == target ? u"end on target" : u"end"); };
  Form->Show();
  ProcessPendingEvents();
  SimulateMouseDown(tv, mbLeft, {}, 10, 10);
  EXPECT_TRUE(tv->Dragging());
  // The release happens over the panel, 250 pixels to the right.
  SimulateMouseMove(tv, {ssLeft}, 250, 20);
  // Positions are given relative to the tree. It starts at 0 and the panel at 200, so x = 250
  // reaches the panel as 250 - 200 = 50. The drop is reported to the target first, then the end of
  // the drag to the source.
  SimulateMouseUp(tv, mbLeft, {}, 250, 20);
  EXPECT_FALSE(tv->Dragging());
  EXPECT_EQ(log, (std::vector<String>{u"drop 50,20", u"end on target"}));
  Form->Hide();
}

}  // namespace

namespace {

TEST_F(ExtrasFixture, CustomCursorsByIdFromPictureFiles) {
  auto file = std::filesystem::temp_directory_path() / "fenwic-roll-cursor.bmp";
  TBitmap bmp(32, 32, pf24bit);
  bmp.Canvas()->Brush()->SetColor(clBlack);
  bmp.Canvas()->FillRect(Rect(0, 0, 32, 32));
  bmp.SaveToFile(Utf8ToString(file.string()));
  Integer handle = Screen->LoadCursorFromFile(Utf8ToString(file.string()), 7, 11);
  EXPECT_GT(handle, 0);
  // Cursor numbers are chosen by the program; this ties 4003 to the loaded handle. A number
  // without an entry, like 4004, gives 0.
  Screen->SetCursors(4003, handle);
  EXPECT_EQ(Screen->Cursors(4003), handle);
  EXPECT_EQ(Screen->Cursors(4004), 0);
  auto* c = new TPanel(Form.get());
  c->SetParent(Form.get());
  c->SetCursor(4003);
  EXPECT_EQ(c->Cursor(), 4003);
  // A failed load is reported as 0 and not by an exception.
  EXPECT_EQ(Screen->LoadCursorFromFile(Utf8ToString(file.string()) + u".missing"), 0);
  EXPECT_EQ(Screen->LoadCursorFromResource(u"NO_SUCH_CURSOR"), 0);
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  // Screen is shared by the tests, so the hourglass must not stay on.
  Screen->SetCursor(crDefault);
  std::filesystem::remove(file);
}

// A new date picker shows today at midnight, in the short date format, wherever the machine's
// clock is set: far east and far west of UTC the local date differs from UTC's for hours of
// every day.
TEST_F(ExtrasFixture, NewDatePickerShowsTodayInEveryTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer.
  const std::string savedValue = saved ? saved : "";
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "Asia/Kathmandu"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // Today is read before and after creating the picker. If midnight passes in between, the
    // picker may show either day and the test still holds.
    const TDateTime before = Date();
    auto* picker = new TDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    const TDateTime after = Date();
    const TDateTime shown = picker->DateTime();
    EXPECT_TRUE(shown == before || shown == after) << zone << " " << shown << " " << before;
    EXPECT_EQ(picker->Text(), FormatDateTime(FormatSettings.ShortDateFormat, shown)) << zone;
    // As a time picker it keeps the day and shows midnight.
    picker->SetKind(dtkTime);
    // Equality with the earlier value covers both the day and the time, so switching the kind must
    // not bring in the current time.
    EXPECT_EQ(picker->DateTime(), shown) << zone;
    delete picker;
  }
  if (saved) ::setenv("TZ", savedValue.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace

TEST_F(ExtrasFixture, TreeViewUserExpansionAsksFirstAndIsUndoneWhenRefused) {
  auto* tv = new TTreeView(Form.get());
  tv->SetParent(Form.get());
  tv->SetBounds(0, 0, 200, 150);
  TTreeNode* root = tv->Items()->Add(nullptr, u"Root");
  // Without a child there would be nothing to expand and the keys below would have no effect.
  tv->Items()->AddChild(root, u"child");
  std::vector<std::string> events;
  bool allowCollapse = false;
  // Leaves the answer untouched, so the expansion goes ahead by default.
  tv->OnExpanding = [&](TObject*, TTreeNode*, bool&) { events.push_back("expanding"); };
  tv->OnExpanded = [&](TObject*, TTreeNode*) { events.push_back("expanded"); };
  tv->OnCollapsing = [&](TObject*, TTreeNode*, bool& allow) {
    events.push_back("collapsing");
    allow = allowCollapse;
  };
  tv->OnCollapsed = [&](TObject*, TTreeNode*) { events.push_back("collapsed"); };
  Form->Show();
  tv->SetFocus();
  // The arrow keys act on the selected node of the focused tree, so both have to be set first.
  tv->SetSelected(root);
  SimulateKey(tv, VK_RIGHT);
  EXPECT_TRUE(root->Expanded());
  SimulateKey(tv, VK_LEFT);  // refused: stays expanded
  EXPECT_TRUE(root->Expanded());
  allowCollapse = true;
  SimulateKey(tv, VK_LEFT);
  EXPECT_FALSE(root->Expanded());
  // "collapsing" appears twice because the refused attempt asked as well, while "collapsed"
  // follows just the one that was allowed.
  EXPECT_EQ(events, (std::vector<std::string>{"expanding", "expanded", "collapsing", "collapsing",
                                              "collapsed"}));
  Form->Hide();
}

TEST_F(ExtrasFixture, TabSetOnTopShrinksItsTabsToFit) {
  auto* set = new TTabSet(Form.get());
  set->SetParent(Form.get());
  set->SetBounds(0, 0, 400, 22);
  for (const char16_t* s : {u"Properties of the object", u"Events of the object", u"Third tab text"})
    set->Tabs()->Add(s);
  Form->Show();
  EXPECT_EQ(set->TabPosition(), tpBottom);
  set->SetTabPosition(tpTop);
  set->SetStyle(tsSoftTabs);
  EXPECT_EQ(set->TabPosition(), tpTop);
  EXPECT_EQ(set->Style(), tsSoftTabs);
  // Wide enough: the tabs take their natural widths, side by side from the left.
  TRect r0 = set->ItemRect(0), r1 = set->ItemRect(1);
  EXPECT_GT(r0.Width(), 20);
  // Neighbouring tabs may share one pixel of border, hence the + 1.
  EXPECT_LE(r0.Right, r1.Left + 1);
  EXPECT_EQ(set->ItemAtPos(Point(r1.Left + 3, r1.Top + 3)), 1);
  // An index without a tab gives an empty rectangle and not an error.
  EXPECT_EQ(set->ItemRect(7), TRect{});
  // Too narrow: without ShrinkToFit the last tab lies beyond the right edge; with it every tab
  // fits inside the control.
  set->SetBounds(0, 0, 150, 22);
  EXPECT_GT(set->ItemRect(2).Right, 150);
  set->SetShrinkToFit(true);
  EXPECT_TRUE(set->ShrinkToFit());
  for (Integer i = 0; i < 3; ++i) {
    TRect r = set->ItemRect(i);
    // A tab squeezed to nothing would also fit, so the width has to stay above zero.
    EXPECT_GT(r.Width(), 0) << i;
    EXPECT_LE(r.Right, 150) << i;
  }
  EXPECT_EQ(set->ItemAtPos(Point(set->ItemRect(2).Left + 2, 5)), 2);
  // A point outside the tabs gives -1.
  EXPECT_EQ(set->ItemAtPos(Point(-5, 5)), -1);
  Form->Hide();
}

TEST_F(ExtrasFixture, TabListsFollowTheirTextsAndHonourRefusals) {
  auto* set = new TTabSet(Form.get());
  set->SetParent(Form.get());
  for (const char16_t* s : {u"one", u"two", u"three"}) set->Tabs()->Add(s);
  bool allow = true;
  std::vector<Integer> asked;
  // Runs before the change and receives the index asked for, so a refusal leaves the old tab
  // chosen.
  set->OnChange = [&](TObject*, Integer tab, bool& a) {
    asked.push_back(tab);
    a = allow;
  };
  set->SetTabIndex(2);
  EXPECT_EQ(set->TabIndex(), 2);
  allow = false;
  set->SetTabIndex(0);
  EXPECT_EQ(set->TabIndex(), 2);
  set->Tabs()->Delete(2);  // the chosen tab goes: the last one left is chosen
  EXPECT_EQ(set->TabIndex(), 1);
  // The move from 2 to 1 caused by the deletion is not in the list: the handler was not asked,
  // although allow was still false at that time.
  EXPECT_EQ(asked, (std::vector<Integer>{2, 0}));

  auto* tc = new TTabControl(Form.get());
  tc->SetParent(Form.get());
  for (const char16_t* s : {u"a", u"b"}) tc->Tabs()->Add(s);
  tc->SetTabIndex(1);
  EXPECT_EQ(tc->TabIndex(), 1);
  tc->Tabs()->Clear();
  // With no tabs left there is no chosen one, so the index must not stay at 1.
  EXPECT_EQ(tc->TabIndex(), -1);
  tc->Tabs()->Add(u"c");
  EXPECT_EQ(tc->Tabs()->Count(), 1);
}
