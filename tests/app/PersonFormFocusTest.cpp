// The people sample with the keyboard only, under a window manager on a real X server (skipped
// elsewhere): "New person" opens the person form, which takes the focus; Tab walks its controls
// with the focus shown, typing fills them, Space ticks the date picker and the member box, and
// Tab leaves the page for the default button Save. With FENWIC_SCREENSHOT_DIR set (docs/, see
// scripts/focus-screenshot.sh) the form is saved there, window frame and focus (on Save)
// included, as app-person-form-focus.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "tests/app/StartUpFixture.h"

namespace {

class PersonFormFocus : public TStartUpTest {};

std::string NameOf(const TComponent* C) { return C ? StringToUtf8(C->Name()) : std::string("nothing"); }

TEST_F(PersonFormFocus, TheNewPersonFormWorksFromTheKeyboard) {
  Application->Initialize();
  if (!OnX11Screen()) GTEST_SKIP() << "needs an X server";
  TTestWindowManager wm;
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Start();
  ASSERT_TRUE(WaitForWindowSystem([] { return FormWithKeyboardFocus() == frmMainFenwic; }, 5000));
  auto* bNew = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bNew"));
  ASSERT_NE(bNew, nullptr);
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String file = target && *target
                          ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"app-person-form-focus.png"
                          : Dir.File("app-person-form-focus.png");
  TCustomForm* person = nullptr;
  std::vector<std::string> walk;
  bool ran = false;
  Application->QueueCall([&] {
    ran = true;
    WaitForWindowSystem([] { return FormWithKeyboardFocus() && FormWithKeyboardFocus() != frmMainFenwic; }, 5000);
    person = FormWithKeyboardFocus();
    if (!person) return;
    // The first control in tab order has the focus: the page control.
    walk.push_back(NameOf(FindControlWithFocus()));
    auto tab = [&] {
      TypeKey(VK_TAB);
      WaitForWindowSystem(50);
      walk.push_back(NameOf(FindControlWithFocus()));
    };
    tab();
    TypeText(u"Marco Bellini");
    tab();
    TypeKey(VK_SPACE);  // ticks the date
    tab();
    TypeText(u"+39 06 5550 1234");
    tab();
    tab();
    tab();
    TypeKey(VK_SPACE);  // ticks the member box
    tab();
    tab();  // out of the page to the default button
    WaitForWindowSystem(300);
    SaveWindowScreenshot(person, file);
    person->SetModalResult(mrCancel);
  });
  bNew->Click();
  ASSERT_TRUE(ran);
  ASSERT_NE(person, nullptr) << "the person form took no focus";
  EXPECT_EQ(NameOf(person), "frmPerson");
  EXPECT_EQ(walk, (std::vector<std::string>{"pcPerson", "edName", "dtBorn", "edPhone", "cbCountry", "cbCity",
                                            "chMember", "bShowCity", "bSave"}));
  auto text = [person](const char16_t* Name) {
    auto* c = dynamic_cast<TControl*>(person->FindComponent(Name));
    return c ? StringToUtf8(c->Text()) : std::string("<missing>");
  };
  EXPECT_EQ(text(u"edName"), "Marco Bellini");
  EXPECT_EQ(text(u"edPhone"), "+39 06 5550 1234");
  EXPECT_TRUE(dynamic_cast<TdbDateTimePicker*>(person->FindComponent(u"dtBorn"))->Checked());
  EXPECT_EQ(dynamic_cast<TdbCheckBox*>(person->FindComponent(u"chMember"))->State(), cbChecked);
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

}  // namespace
