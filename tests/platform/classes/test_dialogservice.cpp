// The dialog service of a program without the user interface: message boxes built from the
// platform's flags answer with their default button, other dialogs are cancelled, and a test
// responder takes over while it lives.
#include <gtest/gtest.h>

#include "platform/classes/DialogService.h"

namespace {

TEST(DialogServiceWithoutWindows, MessageBoxesTakeTheirDefaultButtonOtherDialogsAreCancelled) {
  struct Case {
    Integer Flags;
    TModalResult Answer;
    TMsgDlgType Type;
  };
  const Case cases[] = {
      {MB_OK, mrOk, mtCustom},
      {MB_ICONERROR, mrOk, mtError},
      {MB_YESNO | MB_ICONQUESTION, mrYes, mtConfirmation},
      {MB_YESNO | MB_DEFBUTTON2, mrNo, mtCustom},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING, mrCancel, mtWarning},
      {MB_OKCANCEL | MB_DEFBUTTON3 | MB_ICONINFORMATION, mrOk, mtInformation},  // no third button
  };
  for (const Case& c : cases) {
    const TDialogRequest r = MessageBoxRequest(u"Text", u"Caption", c.Flags);
    EXPECT_EQ(r.Kind, TDialogKind::Message);
    EXPECT_EQ(r.Title, u"Caption");
    EXPECT_EQ(r.Text, u"Text");
    EXPECT_EQ(r.DlgType, c.Type) << c.Flags;
    EXPECT_EQ(DialogService()->Execute(r).Result, c.Answer) << c.Flags;
  }
  TDialogRequest open;
  open.Kind = TDialogKind::OpenFile;
  open.Value = u"start.txt";
  const TDialogResponse a = DialogService()->Execute(open);
  EXPECT_FALSE(a.Accepted());
  EXPECT_EQ(a.Value, u"start.txt");
}

TEST(DialogServiceWithoutWindows, AResponderAnswersWhileItLives) {
  TDialogService* before = DialogService();
  {
    TTestDialogResponder responder;
    responder.Answer(mrNo);
    EXPECT_EQ(DialogService(), &responder);
    EXPECT_EQ(DialogService()->Execute(MessageBoxRequest(u"Sure?", u"", MB_YESNO)).Result, mrNo);
    EXPECT_EQ(responder.LastShown().Text, u"Sure?");
  }
  EXPECT_EQ(DialogService(), before);
  EXPECT_EQ(DialogService()->Execute(MessageBoxRequest(u"Sure?", u"", MB_YESNO)).Result, mrYes);
}

}  // namespace
