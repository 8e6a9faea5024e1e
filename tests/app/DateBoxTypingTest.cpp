// A date box as the user types into it: the date in the format the box shows, or its digits
// alone, gives that date; any other text is refused with a message that names the format, and
// the box keeps the date it had.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/uLang.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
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
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 40, 160, 22);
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
    // The user goes on to the next control.
    Other->SetFocus();
    ProcessPendingEvents();
    return U8(Box->dbGetDate()).substr(0, 10);
  }
  TForm* Form = nullptr;
  TdbDateTimePicker* Box = nullptr;
  TEdit* Other = nullptr;
  TTestDialogResponder Dialogs;
};

struct TTypingCase {
  const char16_t* Format;
  const char16_t* Typed;
  const char* Date;     // what the box holds afterwards
  const char* Message;  // the message shown, or "" for none
};

TEST_F(DateBoxTyping, TheShownFormatOrItsDigitsAndNothingElse) {
  const TTypingCase cases[] = {
      {u"MM/dd/yyyy", u"11/20/1950", "1950-11-20", ""},
      {u"MM/dd/yyyy", u"11201950", "1950-11-20", ""},
      {u"M/d/yyyy", u"1/2/1950", "1950-01-02", ""},
      {u"dd.mm.yyyy", u"20.11.1950", "1950-11-20", ""},
      {u"dd.mm.yyyy", u"20111950", "1950-11-20", ""},
      // The message ends the typing (it takes the keyboard): the typed text up to the refusal.
      {u"MM/dd/yyyy", u"11-", "2019-11-14", "\"11-\" is not a date. Type the date as MM/dd/yyyy, or its digits alone."},
      {u"dd.mm.yyyy", u"x", "2019-11-14", "\"x\" is not a date. Type the date as dd.mm.yyyy, or its digits alone."},
      {u"MM/dd/yyyy", u"02/30/1950", "2019-11-14", "\"02/30/1950\" is not a date. Type the date as MM/dd/yyyy, or its digits alone."},
      {u"MM/dd/yyyy", u"11/20", "2019-11-14", "\"11/20\" is not a date. Type the date as MM/dd/yyyy, or its digits alone."},
  };
  for (const TTypingCase& c : cases) {
    SCOPED_TRACE(U8(c.Format) + " " + U8(c.Typed));
    Box->SetFormat(c.Format);
    Box->SetDateTime(EncodeDate(2019, 11, 14) + EncodeTime(9, 30, 0, 0));
    Dialogs.ClearShown();
    EXPECT_EQ(TypeAndRead(c.Typed), c.Date);
    EXPECT_EQ(U8(Box->dbStringDateTime()).substr(11), "09:30:00.000") << "the time of day stays";
    if (*c.Message) {
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(U8(Dialogs.Shown()[0].Text), c.Message);
    } else {
      EXPECT_TRUE(Dialogs.Shown().empty());
    }
  }
}

}  // namespace
