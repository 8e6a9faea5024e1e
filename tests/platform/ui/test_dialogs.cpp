// The dialog service and its test responder; the dialog components built on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace {

// Each test queues canned answers on a TTestDialogResponder, runs a dialog function or component,
// then checks both the result and what the responder recorded in Shown(). The responder must be
// created before the dialog call, because it stands in as the dialog service while it lives.
// Answers are used up in the order they were queued, so a test must also queue one for each
// message box that a file dialog raises on its own.
TEST(DialogService, ResponderAnswersInOrderAndRecordsWhatWasShown) {
  TTestDialogResponder r;
  r.Answer(mrNo);
  r.AnswerText(u"Smith");
  r.AnswerCancel();
  EXPECT_EQ(MessageDlg(u"Delete the record?", mtConfirmation, mbYesNo, 0), mrNo);
  String name = u"initial";
  EXPECT_TRUE(InputQuery(u"Search", u"Name:", name));
  EXPECT_EQ(name, u"Smith");
  EXPECT_EQ(InputBox(u"Search", u"Name:", u"fallback"), u"fallback");  // cancelled
  ASSERT_EQ(r.Shown().size(), 3u);
  // The call passes no title; "Confirm" comes from mtConfirmation.
  EXPECT_EQ(r.Shown()[0].Title, u"Confirm");
  EXPECT_EQ(r.Shown()[0].Text, u"Delete the record?");
  EXPECT_EQ(r.Shown()[0].DlgType, mtConfirmation);
  EXPECT_TRUE(r.Shown()[0].Buttons == mbYesNo);
  EXPECT_EQ(r.Shown()[1].Kind, TDialogKind::Input);
  // Value keeps the text the box opened with, even though name already holds the answer.
  EXPECT_EQ(r.Shown()[1].Value, u"initial");
  EXPECT_EQ(r.Pending(), 0u);
}

TEST(DialogService, EmptyQueueAnswersTheDefaultButtonOrCancelsAndStrictRaises) {
  TTestDialogResponder r;
  // With nothing queued and no default named, Yes is the answer; the next call names mbCancel and
  // gets that instead.
  EXPECT_EQ(MessageDlg(u"Sure?", mtWarning, mbYesNoCancel, 0), mrYes);
  EXPECT_EQ(MessageDlg(u"Sure?", mtWarning, mbYesNoCancel, 0, mbCancel), mrCancel);
  // Application->MessageBox: flags give the buttons, icon and default; IDs are the results.
  EXPECT_EQ(Application->MessageBox(u"Retry?", u"Title", MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2), IDCANCEL);
  // MB_DEFBUTTON2 picks the second of Retry and Cancel, hence the IDCANCEL above.
  EXPECT_EQ(r.LastShown().DlgType, mtError);
  EXPECT_TRUE(r.LastShown().Buttons == (TMsgDlgButtons{mbRetry, mbCancel}));
  TOpenDialog open(nullptr);
  // A file dialog has no default button to fall back on, so an empty queue cancels it.
  EXPECT_FALSE(open.Execute());
  // Set last, because the calls above depend on the automatic answers that Strict turns into
  // exceptions.
  r.Strict = true;
  EXPECT_THROW(ShowMessage(u"unexpected"), EInvalidOperation);
}

TEST(DialogService, ResponderRestoresThePreviousServiceAndShowMessageUsesTheTitle) {
  // Taken before any responder exists; the scopes then unwind in reverse, inner giving way to
  // outer and outer to this.
  TDialogService* before = DialogService();
  {
    TTestDialogResponder outer;
    {
      TTestDialogResponder inner;
      EXPECT_EQ(DialogService(), &inner);
    }
    EXPECT_EQ(DialogService(), &outer);
    Application->SetTitle(u"My App");
    ShowMessage(u"Saved");
    EXPECT_EQ(outer.LastShown().Title, u"My App");
    EXPECT_TRUE(outer.LastShown().Buttons == TMsgDlgButtons{mbOK});
  }
  EXPECT_EQ(DialogService(), before);
}

// The process id in the path keeps parallel test runs apart. Two instances in one process would
// share the directory and the first destroyed would delete it, so keep one alive at a time.
struct TempDir {
  std::filesystem::path Path;
  TempDir() {
    Path = std::filesystem::temp_directory_path() / ("fenwic-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Path);
  }
  ~TempDir() { std::filesystem::remove_all(Path); }
  // Returns the path whether or not the file exists; create makes it as an empty file.
  String File(const char* name, bool create) const {
    auto p = Path / name;
    if (create) {
      FILE* f = std::fopen(p.string().c_str(), "w");
      std::fclose(f);
    }
    return Utf8ToString(p.string());
  }
};

TEST(DialogService, OpenDialogPassesFilterAndRefusesMissingFiles) {
  TempDir dir;
  TTestDialogResponder r;
  TOpenDialog dlg(nullptr);
  dlg.SetFilter(u"Text files|*.txt|All files|*.*");
  // Differs from the 1 in the accepted answer, so the check after Execute shows that the user's
  // choice is written back.
  dlg.SetFilterIndex(2);
  dlg.SetInitialDir(Utf8ToString(dir.Path.string()));
  dlg.SetOptions({ofFileMustExist});
  String missing = dir.File("missing.txt", false);
  String present = dir.File("present.txt", true);
  // One Execute uses all three answers: the missing file brings up the message box, and closing
  // that opens the file dialog again.
  r.AnswerFile(missing);
  r.Answer(mrOk);  // the "File not found" box
  r.AnswerFile(present, 1);
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), present);
  EXPECT_EQ(dlg.FilterIndex(), 1);
  ASSERT_EQ(r.Shown().size(), 3u);
  EXPECT_EQ(r.Shown()[0].Filter, u"Text files|*.txt|All files|*.*");
  EXPECT_EQ(r.Shown()[0].FilterIndex, 2);
  EXPECT_EQ(r.Shown()[0].InitialDir, Utf8ToString(dir.Path.string()));
  EXPECT_EQ(r.Shown()[1].Kind, TDialogKind::Message);
  EXPECT_NE(r.Shown()[1].Text.find(u"File not found"), String::npos);
}

TEST(DialogService, SaveDialogAddsTheDefaultExtensionAndAsksBeforeOverwriting) {
  TempDir dir;
  TTestDialogResponder r;
  TSaveDialog dlg(nullptr);
  // The leading dot is not doubled: "report" becomes "report.pdf".
  dlg.SetDefaultExt(u".pdf");
  dlg.SetOptions({ofOverwritePrompt});
  dir.File("report.pdf", true);
  String base = Utf8ToString((dir.Path / "report").string());
  r.AnswerFile(base);   // becomes report.pdf, which exists
  r.Answer(mrNo);       // do not replace: asked again
  r.AnswerFile(base);
  r.Answer(mrYes);      // replace
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), base + u".pdf");
  // File dialog, question, file dialog, question: a No leads back to the file dialog instead of
  // ending Execute.
  ASSERT_EQ(r.Shown().size(), 4u);
  EXPECT_EQ(r.Shown()[1].Text, base + u".pdf already exists.\r\nDo you want to replace it?");
  EXPECT_TRUE(r.Shown()[1].Buttons == mbYesNo);
}

TEST(DialogService, FontColourFolderAndFindDialogs) {
  TTestDialogResponder r;
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"Arial");
  fd.Font()->SetSize(10);
  TDialogResponse font;
  font.Result = mrOk;
  font.Font.Name = u"Courier New";
  font.Font.Size = 12;
  font.Font.Style = 1;
  r.Queue(font);
  ASSERT_TRUE(fd.Execute());
  // The record shows the font the dialog opened with, not the one chosen in it.
  EXPECT_EQ(r.LastShown().Font.Name, u"Arial");
  EXPECT_EQ(fd.Font()->Name(), u"Courier New");
  EXPECT_EQ(fd.Font()->Size(), 12);
  EXPECT_TRUE(fd.Font()->Style().Contains(fsBold));

  TColorDialog cd(nullptr);
  TDialogResponse colour;
  colour.Result = mrOk;
  // Red sits in the lowest byte of a colour value, so this is clRed and not blue.
  colour.Color = 0x0000FF;
  r.Queue(colour);
  ASSERT_TRUE(cd.Execute());
  EXPECT_EQ(cd.Color(), clRed);

  // Passed in as the starting folder and overwritten with the chosen one.
  String folder = u"/tmp";
  r.AnswerFolder(u"/var");
  EXPECT_TRUE(SelectDirectory(u"Pick", u"", folder));
  EXPECT_EQ(folder, u"/var");

  TReplaceDialog rd(nullptr);
  int finds = 0, replaces = 0;
  rd.OnFind = [&](TObject*) { ++finds; };
  rd.OnReplace = [&](TObject*) { ++replaces; };
  TDialogResponse repl;
  repl.Result = mrOk;
  repl.FindText = u"a";
  repl.ReplaceText = u"b";
  // frReplaceAll sends the answer to OnReplace alone, which is why finds stays 0.
  repl.FindOptions = {frReplaceAll, frMatchCase};
  r.Queue(repl);
  ASSERT_TRUE(rd.Execute());
  EXPECT_EQ(replaces, 1);
  EXPECT_EQ(finds, 0);
  EXPECT_EQ(rd.ReplaceText(), u"b");
}

}  // namespace
