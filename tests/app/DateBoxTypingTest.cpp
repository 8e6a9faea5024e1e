// A date box as the user types into it: the date in the format the box shows, or its digits
// alone, gives that date; any other text is refused with a message that names the format, and
// the box keeps the date it had.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/uLang.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/TestText.h"

namespace {

class DateBoxTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    TLang = EnglishTexts();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 100);
    Box = new TdbDateTimePicker(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 10, 160, 22);
    Box->SetFormat(u"MM/dd/yyyy");
    Box->SetDateTime(EncodeDate(2019, 11, 14));
    Form->Show();
    Box->SetFocus();
    ProcessPendingEvents();
  }
  void TearDown() override {
    delete Form;
    TLang = TLangTexts();
  }
  std::string TypeAndRead(const String& Text) {
    Box->SetFocus();
    SimulateKey(Box, VK_HOME);
    for (Char c : Text) SimulateChar(Box, c);
    SimulateKey(Box, VK_TAB);
    ProcessPendingEvents();
    return U8(Box->dbGetDate()).substr(0, 10);
  }
  TForm* Form = nullptr;
  TdbDateTimePicker* Box = nullptr;
  TTestDialogResponder Dialogs;
};

TEST_F(DateBoxTyping, TheShownFormatAndItsDigitsGiveTheDate) {
  EXPECT_EQ(TypeAndRead(u"11/20/1950"), "1950-11-20");
  EXPECT_EQ(TypeAndRead(u"03041999"), "1999-03-04");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

}  // namespace
