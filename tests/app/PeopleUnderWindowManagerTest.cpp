// The people sample under a window manager with a real keyboard: keys pressed through the X
// server (tests/XServer.h) reach the program as a user's keys do, and the program's message
// boxes are the desktop's real windows. Suite PeopleUnderWindowManager runs under openbox
// (CTest's app_wm, scripts/run-under-openbox.sh) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/UITestScreen.h"
#include "tests/UnderWindowManager.h"
#include "tests/XServer.h"
#include "tests/app/StartUpFixture.h"

namespace {

constexpr uint32_t kReturn = 0xff0d;

class PeopleUnderWindowManager : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(WM, X));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    Start();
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

  // Gives Control the focus and waits until the window system agrees: the X server sends the
  // keys to the control's window.
  bool FocusOn(TWinControl* Control) {
    Control->SetFocus();
    return WaitForWindowSystem(
        [&] {
          const unsigned long focus = KeyboardFocusWindowId();
          return FindControlWithFocus() == Control && focus && X->InputFocus() == focus;
        },
        5000);
  }

  // The texts of the message boxes that come up within the next seconds, each closed by Enter
  // on the keyboard once it has the focus, as a user closes it. The watch ends when no box has
  // been up for QuietMs.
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
    WaitForWindowSystem([&] { return since(quiet) > QuietMs || since(all) > 30000; }, 40000);
    poll.SetEnabled(false);
    return texts;
  }

  std::unique_ptr<TTestWindowManager> WM;
  std::unique_ptr<TXServer> X;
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
