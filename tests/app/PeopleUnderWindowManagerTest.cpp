// The people sample under a window manager with a real keyboard: keys pressed through the X
// server (tests/XServer.h) reach the program as a user's keys do, and the program's message
// boxes are the desktop's real windows. Suite PeopleUnderWindowManager runs under openbox
// (CTest's app_wm, scripts/run-under-openbox.sh) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxStdWizard.h"
#include "report/engine/frxPreview.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"
#include "tests/app/DesignerWalk.h"
#include "tests/app/SampleUnderWindowManager.h"
#include "tests/report/designer/DialogDriving.h"

namespace {

constexpr uint32_t kReturn = 0xff0d;

class PeopleUnderWindowManager : public TSampleUnderWindowManager {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSampleUnderWindowManager::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(WaitForWindowSystem([] { return FormWithKeyboardFocus() == frmMainFenwic; }, 5000));
  }

  // Runs Steps inside the modal person form that "New person" opens, and closes the form after,
  // the name typed taken back first (so that closing asks nothing).
  void InNewPersonForm(const std::function<void(TCustomForm*)>& Steps) {
    auto* bNew = On<TdbButton>(frmMainFenwic, u"bNew");
    ASSERT_NE(bNew, nullptr);
    bool ran = false;
    Application->QueueCall([&] {
      ran = true;
      WaitForWindowSystem([] { return FormWithKeyboardFocus() && FormWithKeyboardFocus() != frmMainFenwic; }, 5000);
      TCustomForm* person = FormWithKeyboardFocus();
      if (!person || person == frmMainFenwic) {
        ADD_FAILURE() << "the person form took no focus";
        return;
      }
      Steps(person);
      if (TCustomForm* f = FormNamed(u"frmPerson"); f && f->Visible()) {
        if (auto* name = On<TdbEdit>(f, u"edName")) name->SetText(String());
        f->SetModalResult(mrCancel);
      }
    });
    bNew->Click();
    EXPECT_TRUE(ran);
  }

  bool FocusOn(TWinControl* Control) { return FocusAndWaitForKeys(Control, *X); }

  // The texts of the message boxes that come up within the next seconds, each closed by Enter
  // on the keyboard once it has the focus, as a user closes it. The watch ends when no box has
  // been up for QuietMs after the first one came (a busy machine may take seconds to bring it
  // up after the key), or after 30 seconds.
  std::vector<std::string> MessageBoxesUntilQuiet(int QuietMs = 2500) {
    using TClock = std::chrono::steady_clock;
    const auto since = [](TClock::time_point T) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - T).count();
    };
    std::vector<std::string> texts;
    unsigned long current = 0;
    bool enterSent = false;
    TClock::time_point quiet = TClock::now();
    const TClock::time_point all = quiet;
    TTimer poll(nullptr);
    poll.SetInterval(20);
    poll.SetOnTimer([&](TObject*) {
      String text;
      unsigned long box = 0;
      if (!ActiveMessageBox(text, box)) return;
      quiet = TClock::now();
      if (box != current) {
        current = box;
        enterSent = false;
        texts.push_back(StringToUtf8(text));
      }
      if (!enterSent && X->InputFocus() == static_cast<xcb_window_t>(box)) enterSent = X->PressKey(kReturn);
      // A box that does not take the keyboard is closed all the same, so that the test cannot hang.
      if (since(all) > 20000) CloseActiveMessageBox();
    });
    poll.SetEnabled(true);
    WaitForWindowSystem([&] { return (!texts.empty() && since(quiet) > QuietMs) || since(all) > 30000; }, 40000);
    poll.SetEnabled(false);
    return texts;
  }
};

// One Enter is one save and at most one message: with no city chosen the insert fails once and
// the user reads that the city must be filled in, whichever control of the person form the key
// is pressed in (an edit, the date picker's inner edit, the default Save button itself).
TEST_F(PeopleUnderWindowManager, OneEnterSavesOnceAndShowsOneMessage) {
  TDialogService* previous = SetDialogService(nullptr);  // the desktop's real message boxes
  for (const char16_t* target : {u"edName", u"dtBorn", u"edPhone", u"bSave"}) {
    SCOPED_TRACE(StringToUtf8(target));
    std::vector<std::string> boxes;
    InNewPersonForm([&](TCustomForm* person) {
      auto* name = On<TWinControl>(person, u"edName");
      auto* control = On<TWinControl>(person, target);
      if (!name || !control) return;
      ASSERT_TRUE(FocusOn(name));
      ASSERT_TRUE(X->TypeText("Ann Lee"));
      ASSERT_TRUE(WaitForWindowSystem([&] { return name->Text() == u"Ann Lee"; }, 3000)) << StringToUtf8(name->Text());
      ASSERT_TRUE(FocusOn(control));
      ASSERT_TRUE(X->PressKey(kReturn));
      boxes = MessageBoxesUntilQuiet();
      // The form stays open, with the focus where it was.
      EXPECT_TRUE(person->Visible());
      EXPECT_TRUE(WaitForWindowSystem([&] { return FindControlWithFocus() == control; }, 3000));
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"City must be filled in"});
  }
  SetDialogService(previous);
}

// "New person" pressed from the keyboard opens the person form; Escape closes it, and the
// keyboard is back on "New person" in the main window, its focus shown.
TEST_F(PeopleUnderWindowManager, TheFocusComesBackToTheButtonThatOpenedTheForm) {
  auto* bNew = On<TdbButton>(frmMainFenwic, u"bNew");
  ASSERT_NE(bNew, nullptr);
  ASSERT_TRUE(FocusOn(bNew));
  // Escape once the person form has the keyboard (the timer fires inside its modal loop).
  bool escaped = false;
  TTimer poll(nullptr);
  poll.SetInterval(20);
  poll.SetOnTimer([&](TObject*) {
    TCustomForm* person = FormNamed(u"frmPerson");
    if (!escaped && person && person->Visible() && FormWithKeyboardFocus() == person) escaped = X->PressKey(0xff1b);
  });
  poll.SetEnabled(true);
  ASSERT_TRUE(X->PressKey(kReturn));
  const bool closed = WaitForWindowSystem([&] { return escaped && !FormNamed(u"frmPerson")->Visible(); }, 20000);
  poll.SetEnabled(false);
  ASSERT_TRUE(closed) << "the person form did not open and close";
  EXPECT_TRUE(WaitForWindowSystem(
      [&] { return FormWithKeyboardFocus() == frmMainFenwic && FindControlWithFocus() == bNew; }, 10000))
      << "the focus is on " << (FindControlWithFocus() ? StringToUtf8(FindControlWithFocus()->Name()) : "nothing");
}

}  // namespace

namespace {

// The report designer of the people sample from the keyboard alone, under a window manager:
// every key goes through the X server (tests/XServer.h) as a user's keys do, and no mouse event
// is sent. From the main window Tab reaches "Design report" and Enter opens the designer; File >
// New... runs the report wizard over the sample's query grouped by city; F6 goes to the design
// surface, where Tab selects a text object of the list; F6 to the inspector, whose rows change
// the object's font size and open its text; F6 to the data tree, where Enter inserts a field;
// Ctrl+Z takes the field back, Ctrl+S saves, Ctrl+P previews, Esc closes the preview and Alt+X
// the designer. The desktop's own message box and file dialog come up (the wizard's question,
// the file's name) and are answered with keys too. The saved file holds the changes. Suite DesignerKeyboardUnderWindowManager runs
// under openbox (CTest's app_designer_keys_wm, scripts/run-under-openbox.sh) and is skipped
// elsewhere. With FENWIC_SCREENSHOT_DIR set it saves designer-keyboard-surface.png and
// designer-keyboard-inspector.png there.

using dialogtest::OpenForm;

// Key symbols of the X keyboard.
constexpr uint32_t kTab = 0xff09, kEscape = 0xff1b, kHome = 0xff50, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54,
                   kF6 = 0xffc3, kSpace = 0x20, kShift = 0xffe1, kCtrl = 0xffe3, kAlt = 0xffe9;

class DesignerKeyboardUnderWindowManager : public TSampleUnderWindowManager {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSampleUnderWindowManager::SetUp());
    if (IsSkipped()) return;
    AddSamplePeopleAnsweringNo(3);
    ASSERT_TRUE(WaitForWindowSystem([] { return FormWithKeyboardFocus() == frmMainFenwic; }, 5000));
    const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
    Shots = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) : String();
  }

  // Form is the window the X server sends the keys to.
  bool HasKeyboard(TCustomForm* Form) const {
    return Form && Form->Visible() && FormWithKeyboardFocus() == Form && KeysReachFocusWindow(*X);
  }
  template <class T>
  bool OnTopWithKeyboard() const {
    return HasKeyboard(OpenForm<T>());
  }
  bool DesignerWithKeyboard() const { return HasKeyboard(Designer()); }
  // The desktop's message box is up and the X server sends the keys to it.
  bool MessageBoxWithKeyboard() const {
    String text;
    unsigned long id = 0;
    return ActiveMessageBox(text, id) && X->InputFocus() == id;
  }
  static String MessageBoxText() {
    String text;
    unsigned long id = 0;
    ActiveMessageBox(text, id);
    return text;
  }

  // Presses Key (Mods held) until Done, at most Max times; after each press it waits until the
  // program took the key (State changed) or Done holds, so that no key overshoots the goal.
  bool PressUntil(uint32_t Key, std::initializer_list<uint32_t> Mods, const std::function<bool()>& Done,
                  const std::function<intptr_t()>& State, int Max = 40) {
    for (int i = 0; i < Max && !Done(); ++i) {
      const intptr_t before = State();
      if (!X->PressKeyWith(Mods, Key)) return false;
      WaitForWindowSystem([&] { return Done() || State() != before; }, 3000);
    }
    return Done();
  }
  // Tab (Shift+Tab) until Control has the focus.
  bool TabTo(TWinControl* Control, bool Back = false) {
    return PressUntil(kTab, Back ? std::initializer_list<uint32_t>{kShift} : std::initializer_list<uint32_t>{},
                      [=] { return FindControlWithFocus() == Control; }, FocusState);
  }
  // One key, and the wait until Done.
  bool Press(uint32_t Key, std::initializer_list<uint32_t> Mods, const std::function<bool()>& Done) {
    return X->PressKeyWith(Mods, Key) && WaitForWindowSystem(Done, 5000);
  }
  static intptr_t FocusState() { return reinterpret_cast<intptr_t>(FindControlWithFocus()); }
  // F6 until the designer's Pane has the focus.
  bool F6To(TfrxDesignerPane Pane) {
    return PressUntil(kF6, {}, [this, Pane] { return Designer()->FocusedPane() == Pane; }, FocusState, 6);
  }
  // The inspector's rows walked with Down (Up when the row lies above) to the row Name.
  bool RowTo(const String& Name) {
    TfrxObjectInspector* insp = Designer()->Inspector();
    Integer target = -1;
    for (Integer i = 0; i < insp->GetCount(); ++i)
      if (insp->GetName(i) == Name) target = i;
    if (target < 0) return false;
    return PressUntil(insp->ItemIndex() < target ? kDown : kUp, {}, [=] { return insp->ItemIndex() == target; },
                      [=] { return static_cast<intptr_t>(insp->ItemIndex()); }, 200);
  }
  TfrxComponent* Selected() const {
    TfrxDesignerForm* d = Designer();
    return d && d->SelectedObjects()->Count() == 1 ? ObjectAs<TfrxComponent>(static_cast<TObject*>(d->SelectedObjects()->Items(0)))
                                                   : nullptr;
  }
  Integer Objects() const { return Report()->AllObjects()->Count(); }

  void Shot(TCustomForm* F, const char* Name) {
    if (Shots.empty()) return;
    ProcessPendingEvents();
    SaveWindowScreenshot(F, Shots + Utf8ToString(Name));
  }

  String Shots;
};

TEST_F(DesignerKeyboardUnderWindowManager, TheSampleReportIsMadeChangedSavedAndPreviewedWithNoMouse) {
  const String saved = Dir.File("people-keys.do3");
  struct TSeen {
    bool WizardGrouped = false, FontSize = false, TextTyped = false, Inserted = false, Undone = false;
    bool SavedFile = false, Previewed = false;
    std::string Object, Question;
    Integer ObjectsBeforeInsert = 0;
  } seen;
  TfrxMemoView* memo = nullptr;
  bool opened = false;

  TDesignerWalk walk(std::chrono::seconds(200));
  walk.ThenOpen("File > New... (Alt+F, Enter)", [&] { return DesignerWithKeyboard(); },
                [&] {
                  opened = true;
                  ASSERT_TRUE(X->PressKeyWith({kAlt}, 'f'));
                  ASSERT_TRUE(WaitForWindowSystem([] { return !OpenPopupMenuEntries().empty(); }, 5000)) << "Alt+F opened no menu";
                  ASSERT_TRUE(X->PressKey(kReturn));
                })
      .ThenOpen("the gallery: the standard report wizard, Enter", [&] { return OnTopWithKeyboard<TfrxNewItemForm>(); },
                [&] {
                  TfrxNewItemForm* f = OpenForm<TfrxNewItemForm>();
                  TListView* lv = f->ItemsLV;
                  ASSERT_TRUE(TabTo(lv));
                  auto onWizard = [lv] { return lv->Selected() && U8(lv->Selected()->Caption()) == "Standard Report Wizard"; };
                  auto state = [lv] { return reinterpret_cast<intptr_t>(lv->Selected()); };
                  // Home to the first item, Space selects it, then along the items.
                  PressUntil(kHome, {}, onWizard, state, 1);
                  PressUntil(kSpace, {}, onWizard, state, 1);
                  ASSERT_TRUE(PressUntil(kRight, {}, onWizard, state, 10));
                  ASSERT_TRUE(X->PressKey(kReturn));
                })
      .Then("the wizard: the sample's query, every field, grouped by city, Finish",
            [&] { return OnTopWithKeyboard<TfrxStdWizardForm>(); },
            [&] {
              TfrxStdWizardForm* w = OpenForm<TfrxStdWizardForm>();
              const Integer report = w->DatasetsCB->Items()->IndexOf(u"Report");
              ASSERT_GE(report, 0);
              ASSERT_TRUE(TabTo(w->DatasetsCB));
              ASSERT_TRUE(PressUntil(kDown, {}, [&] { return w->DatasetsCB->ItemIndex() == report; },
                                     [&] { return static_cast<intptr_t>(w->DatasetsCB->ItemIndex()); }, 10));
              ASSERT_TRUE(Press(kReturn, {}, [&] { return w->Pages->ActivePage() == w->FieldsTab; }));
              ASSERT_TRUE(TabTo(w->AddAllFieldsB));
              ASSERT_TRUE(Press(kSpace, {}, [&] { return w->SelectedFieldsLB->Items()->Count() == 4; }));
              // Enter would press the focused button again: Tab to Next.
              ASSERT_TRUE(TabTo(w->NextB));
              ASSERT_TRUE(Press(kSpace, {}, [&] { return w->Pages->ActivePage() == w->GroupsTab; }));
              ASSERT_TRUE(TabTo(w->AvailableFieldsLB));
              const Integer city = w->AvailableFieldsLB->Items()->IndexOf(u"city");
              ASSERT_GE(city, 0);
              ASSERT_TRUE(PressUntil(kDown, {}, [&] { return w->AvailableFieldsLB->ItemIndex() == city; },
                                     [&] { return static_cast<intptr_t>(w->AvailableFieldsLB->ItemIndex()); }, 10));
              ASSERT_TRUE(TabTo(w->AddGroupB));
              ASSERT_TRUE(Press(kSpace, {}, [&] { return w->GroupsLB->Items()->IndexOf(u"city") >= 0; }));
              seen.WizardGrouped = true;
              ASSERT_TRUE(TabTo(w->FinishB));
              ASSERT_TRUE(X->PressKey(kSpace));
            })
      .Then("the question whether the rows may stay in their order: Enter (Yes, the default)",
            [&] { return MessageBoxWithKeyboard(); },
            [&] {
              seen.Question = U8(MessageBoxText());
              ASSERT_TRUE(X->PressKey(kReturn));
            })
      .Then("F6 to the surface; Tab, Down to the list's row, Tab to the list's name", [&] {
              return DesignerWithKeyboard() && Report()->FindObject(u"MasterData1") && Report()->FindObject(u"GroupHeader1");
            },
            [&] {
              ASSERT_TRUE(F6To(TfrxDesignerPane::Surface));
              auto selectedState = [&] { return reinterpret_cast<intptr_t>(Selected()); };
              auto inRow = [&] {
                auto* m = ObjectAs<TfrxMemoView>(Selected());
                return m && ObjectAs<TfrxMasterData>(m->Parent());
              };
              ASSERT_TRUE(Press(kTab, {}, [&] { return Selected() && Selected()->Is<TfrxView>(); })) << "Tab selects no object";
              ASSERT_TRUE(PressUntil(kDown, {}, inRow, selectedState, 20)) << "Down reaches no object of the list's row";
              auto onName = [&] { return inRow() && U8(ObjectAs<TfrxMemoView>(Selected())->Text()).find("name") != std::string::npos; };
              ASSERT_TRUE(PressUntil(kTab, {}, onName, selectedState, 30)) << "Tab reaches no name in the list's row";
              memo = ObjectAs<TfrxMemoView>(Selected());
              seen.Object = U8(memo->Name());
              Shot(Designer(), "designer-keyboard-surface.png");
            })
      .ThenOpen("F6 to the inspector: Font, Size 14; the row Memo opens the text", [&] { return DesignerWithKeyboard(); },
                [&] {
                  ASSERT_NE(memo, nullptr);
                  ASSERT_TRUE(F6To(TfrxDesignerPane::Inspector));
                  TfrxObjectInspector* insp = Designer()->Inspector();
                  ASSERT_TRUE(RowTo(u"Font"));
                  const Integer rows = insp->GetCount();
                  ASSERT_TRUE(Press(kRight, {kAlt}, [&] { return insp->GetCount() > rows; }));
                  ASSERT_TRUE(RowTo(u"Size"));
                  ASSERT_TRUE(X->TypeText("14"));
                  ASSERT_TRUE(Press(kReturn, {}, [&] { return memo->Font()->Size() == 14; }));
                  seen.FontSize = true;
                  Shot(Designer(), "designer-keyboard-inspector.png");
                  ASSERT_TRUE(RowTo(u"Memo"));
                  ASSERT_TRUE(X->PressKey(kReturn));
                })
      .Then("the text editor: Ctrl+A, the new text, Ctrl+Enter", [&] { return OnTopWithKeyboard<TfrxMemoEditorForm>(); },
            [&] {
              TfrxMemoEditorForm* f = OpenForm<TfrxMemoEditorForm>();
              ASSERT_TRUE(WaitForWindowSystem([&] { return FindControlWithFocus() == f->Memo; }, 5000));
              ASSERT_TRUE(Press('a', {kCtrl}, [&] { return f->Memo->SelLength() > 0; }));
              ASSERT_TRUE(X->TypeText("Person"));
              ASSERT_TRUE(WaitForWindowSystem([&] { return TrimRight(f->Memo->Text()) == u"Person"; }, 5000)) << U8(f->Memo->Text());
              ASSERT_TRUE(X->PressKeyWith({kCtrl}, kReturn));
            })
      .Then("F6 to the data tree: Enter on the field phone, Ctrl+Z",
            [&] { return DesignerWithKeyboard() && TrimRight(memo->Text()) == u"Person"; },
            [&] {
              seen.TextTyped = true;
              ASSERT_TRUE(F6To(TfrxDesignerPane::DataTree));
              TTreeView* tree = Designer()->DataTree()->DataTree;
              auto selectedIs = [tree](const char* Text) { return tree->Selected() && U8(tree->Selected()->Text()) == Text; };
              auto state = [tree] { return reinterpret_cast<intptr_t>(tree->Selected()); };
              ASSERT_TRUE(TabTo(tree));
              if (!PressUntil(kDown, {}, [&] { return selectedIs("phone"); }, state, 20)) {
                // The dataset closed: to it, open it, then to the field.
                ASSERT_TRUE(PressUntil(kUp, {}, [&] { return selectedIs("Report"); }, state, 20));
                ASSERT_TRUE(Press(kRight, {}, [&] { return tree->Selected()->Expanded(); }));
                ASSERT_TRUE(PressUntil(kDown, {}, [&] { return selectedIs("phone"); }, state, 20));
              }
              seen.ObjectsBeforeInsert = Objects();
              seen.Inserted = Press(kReturn, {}, [&] { return Objects() == seen.ObjectsBeforeInsert + 1; });
              seen.Undone = Press('z', {kCtrl}, [&] { return Objects() == seen.ObjectsBeforeInsert; });
              ASSERT_TRUE(X->PressKeyWith({kCtrl}, 's'));
            })
      .Then("the save dialog: Ctrl+A, the file's path, Enter",
            [&] {
              String name;
              unsigned long id = 0;
              return ActiveFileDialog(name, id) && X->InputFocus() == id;
            },
            [&] {
              String name;
              unsigned long id = 0;
              ASSERT_TRUE(X->PressKeyWith({kCtrl}, 'a'));
              ASSERT_TRUE(X->TypeText(U8(saved)));
              ASSERT_TRUE(WaitForWindowSystem([&] { return ActiveFileDialog(name, id) && name == saved; }, 10000))
                  << U8(name);
              ASSERT_TRUE(X->PressKey(kReturn));
            })
      .Then("saved; Ctrl+P", [&] { return DesignerWithKeyboard() && FileExists(saved) && !Designer()->Modified(); },
            [&] {
              seen.SavedFile = true;
              ASSERT_TRUE(X->PressKeyWith({kCtrl}, 'p'));
            })
      .Then("the preview shows the list; Esc closes it",
            [&] {
              auto* f = ObjectAs<TfrxPreviewForm>(Report()->PreviewForm());
              return HasKeyboard(f) && !Report()->Engine()->Running() && f->PreviewControl()->PageCount() > 0;
            },
            [&] {
              auto* f = ObjectAs<TfrxPreviewForm>(Report()->PreviewForm());
              // The list grouped by city, the names' column showing the new text (the test's own
              // look, its "not found" answered by the test's responder).
              TfrxPreview* p = f->PreviewControl();
              SetDialogService(&Dialogs);
              seen.Previewed = p->FindText(u"Lima", true, false) && p->FindText(u"Person", true, false) &&
                               !p->FindText(u"Bo Chen", true, false);
              SetDialogService(nullptr);
              ASSERT_TRUE(X->PressKey(kEscape));
            })
      .Then("back in the designer: Alt+X", [&] { return DesignerWithKeyboard() && !Report()->PreviewForm(); },
            [&] { ASSERT_TRUE(X->PressKeyWith({kAlt}, 'x')); });

  auto* design = ObjectAs<TdbButton>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(design, nullptr);
  // The desktop's own dialogs, as a user meets them.
  SetDialogService(nullptr);
  EXPECT_TRUE(walk.Run([&] {
    // The main window: Tab to "Design report", Enter; the wait ends once the designer closed.
    if (!TabTo(design)) {
      ADD_FAILURE() << "Tab does not reach \"Design report\"";
      return;
    }
    X->PressKey(kReturn);
    WaitForWindowSystem([&] { return opened && !Designer(); }, 230000);
  }));
  SetDialogService(&Dialogs);
  EXPECT_TRUE(seen.WizardGrouped);
  EXPECT_NE(seen.Question.find("city"), std::string::npos) << seen.Question;
  EXPECT_TRUE(seen.FontSize);
  EXPECT_TRUE(seen.TextTyped);
  EXPECT_TRUE(seen.Inserted);
  EXPECT_TRUE(seen.Undone);
  EXPECT_TRUE(seen.SavedFile);
  EXPECT_TRUE(seen.Previewed);
  EXPECT_EQ(Designer(), nullptr);

  // The saved file holds the grouped list with the changed text object and not the field
  // taken back.
  ASSERT_TRUE(FileExists(saved));
  TfrxReport back(nullptr);
  back.LoadFromFile(saved);
  EXPECT_NE(back.FindObject(u"GroupHeader1"), nullptr);
  auto* m = ObjectAs<TfrxMemoView>(back.FindObject(Utf8ToString(seen.Object)));
  ASSERT_NE(m, nullptr) << seen.Object;
  EXPECT_EQ(U8(TrimRight(m->Text())), "Person");
  EXPECT_EQ(m->Font()->Size(), 14);
  Integer phones = 0;
  TList* all = back.AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* t = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))); t && U8(t->Text()).find("\"phone\"") != std::string::npos)
      ++phones;
  EXPECT_EQ(phones, 1) << "the phone the wizard made, without the one taken back";
}

}  // namespace
