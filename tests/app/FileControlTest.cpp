// The file control of a record: its menu per kind, choosing files and folders, reading the
// stored file from a temporary database, opening and saving it, and clearing it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "tests/app/TestFolder.h"

namespace {

// Drives a real TdbFileToDatabase against a temporary SQLite file, while file dialogs get scripted
// answers and desktop calls are recorded instead of carried out. SetUp builds the fixed forms
// first, because the connection and the open dialog belong to frmMainFenwic, and then puts the
// control on a form of its own. A typical test stores a row through Store, points dbID or
// dbFileName at it, runs a click handler and reads the outcome from Dialogs, Shell or the disk.
// Handler, language and remembered folder are process-wide, so TearDown has to put them back.
class FileControl : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    // Drops forms left by an earlier test, so that the connection below starts without that test's
    // Database parameter.
    FreeFixedForms();
    CreateFixedForms();
    TLang = EnglishTexts();
    TSQLConnection* db = frmMainFenwic->SQLConnection;
    // The path has to be in Params before the first statement; the CREATE TABLE that follows
    // already works on this file.
    db->Params()->Add(u"Database=" + Dir.File("sqlite.db"));
    // A table whose name is an SQL keyword.
    db->ExecuteDirect(u"CREATE TABLE [order] (id INTEGER PRIMARY KEY, doc BLOB, doc_filename TEXT)");
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(200);
    // Form owns the control, so the raw pointer is valid only while Form lives.
    Edit = new TdbFileToDatabase(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 300, 24);
    Edit->dbTable = u"order";
    Edit->dbField = u"doc";
    Edit->LeftButton()->SetVisible(true);
    Edit->RightButton()->SetVisible(true);
    // The lambda captures this fixture, so it must not stay installed once the test object is
    // gone. The previous handler is kept for TearDown.
    OldShell = SetShellOpenHandler([this](const String& t, const String& p) {
      Shell.emplace_back(t, p);
      return true;
    });
  }
  void TearDown() override {
    SetShellOpenHandler(OldShell);
    Form.reset();
    FreeFixedForms();
    TLang = TLangTexts();
    // The last chosen folder outlives the controls; left set, it would become the starting folder
    // in a later test that expects an empty one.
    SetRememberedFolder(String());
  }
  // Stores a record with the file's bytes (or NULL) and name; answers its id.
  Integer Store(const std::string* bytes, const String& name) {
    TParams params;
    TParam* p = params.CreateParam(ftBlob, u"doc");
    // A null pointer leaves the parameter without a value, which stores NULL: a record that has a
    // file name but no file.
    if (bytes) p->SetAsBlob(TBytes(bytes->begin(), bytes->end()));
    frmMainFenwic->SQLConnection->Execute(u"INSERT INTO [order] (doc, doc_filename) VALUES (:doc, " +
                                              SqlTextLiteral(name) + u")",
                                          &params);
    // id is the INTEGER PRIMARY KEY and therefore the rowid; read it before any other insert on
    // this connection.
    return static_cast<Integer>(frmMainFenwic->SQLConnection->LastInsertRowId());
  }
  std::vector<String> MenuEntries() {
    Edit->RightButton()->Click();
    // The entries can be read only while the popup is open, and it is closed again so that the
    // next call opens a fresh one.
    std::vector<String> entries = OpenPopupMenuEntries();
    Edit->Menu()->CloseMenu();
    return entries;
  }

  TTestFolder Dir;
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  TdbFileToDatabase* Edit = nullptr;
  std::vector<std::pair<String, String>> Shell;
  TShellOpenHandler OldShell;
};

TEST_F(FileControl, MenuFollowsTheKind) {
  ASSERT_NE(Edit->Menu(), nullptr);
  // The owner is the form, not the control, so the menu does not go away through ownership when
  // the control alone is deleted; the end of this test checks that case.
  EXPECT_EQ(Edit->Menu()->Owner(), Form.get());
  EXPECT_EQ(Edit->mniRunFile->Name(), u"mniRunFile");
  EXPECT_EQ(Edit->mniSaveFile->Name(), u"mniSaveFile");
  EXPECT_EQ(Edit->mniDeleteFile->Name(), u"mniDeleteFile");
  Form->Show();
  ProcessPendingEvents();
  const std::pair<TTypeFileDatabase, std::vector<String>> cases[] = {
      {tflLinkFolder, {u"Open", u"-", u"Clear"}},
      {tflLinkFile, {u"Open file", u"Open folder with file", u"-", u"Clear"}},
      {tflStore, {u"Open file", u"Save file", u"-", u"Delete file"}},
  };
  // One control goes through all three kinds, so the entries must be worked out anew at each
  // opening.
  for (const auto& [type, entries] : cases) {
    Edit->dbType = type;
    EXPECT_EQ(MenuEntries(), entries) << int(type);
  }
  // The menu goes away with the control.
  TPopupMenu* menu = Edit->Menu();
  // Taken before the delete, since menu dangles afterwards and only a lookup by handle can tell
  // whether the object still exists.
  const THandle32 handle = menu->Handle();
  delete Edit;
  EXPECT_EQ(TObject::FromHandle(handle), nullptr);
}

TEST_F(FileControl, ChoosesAFileOrAFolder) {
  Dir.Write("report.txt", "x");
  Dialogs.AnswerFile(Dir.File("report.txt"));
  // The dialog object is shared, so a name from an earlier use must not show up as the proposed
  // one.
  frmMainFenwic->OpenDialog->SetFileName(u"left over");
  Edit->LeftButton()->Click();
  EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::OpenFile);
  EXPECT_EQ(Dialogs.LastShown().Value, u"");
  EXPECT_EQ(Dialogs.LastShown().OwnerWindow, Form->Handle());
  // For a file the full path is kept in dbFileName and the edit shows just the last part; a
  // folder, further down, is shown with its whole path.
  EXPECT_EQ(Edit->dbFileName, Dir.File("report.txt"));
  EXPECT_EQ(Edit->Text(), u"report.txt");
  EXPECT_TRUE(Edit->dbFileIsChanged);

  // A name that does not exist changes nothing.
  Edit->dbFileIsChanged = false;
  Dialogs.AnswerFile(Dir.File("missing.txt"));
  Edit->SelectFileClick(nullptr);
  EXPECT_EQ(Edit->dbFileName, Dir.File("report.txt"));
  EXPECT_FALSE(Edit->dbFileIsChanged);

  // Folders: the choice starts at the folder last chosen in any such control.
  Edit->dbType = tflLinkFolder;
  std::filesystem::create_directories(Dir.Path("a"));
  std::filesystem::create_directories(Dir.Path("b"));
  Dialogs.AnswerFolder(Dir.File("a"));
  Edit->SelectFileClick(nullptr);
  EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::Folder);
  EXPECT_EQ(Dialogs.LastShown().Text, u"Select Folder");
  EXPECT_EQ(Dialogs.LastShown().Value, u"");
  EXPECT_EQ(Edit->dbFileName, Dir.File("a"));
  EXPECT_EQ(Edit->Text(), Dir.File("a"));
  EXPECT_TRUE(Edit->dbFileIsChanged);
  auto* other = new TdbFileToDatabase(Form.get());
  other->dbType = tflLinkFolder;
  Dialogs.AnswerFolder(Dir.File("missing"));
  other->SelectFileClick(nullptr);
  // The starting folder comes from Edit's choice, although this is another control.
  EXPECT_EQ(Dialogs.LastShown().Value, Dir.File("a"));
  EXPECT_TRUE(other->dbFileName.empty());
  EXPECT_FALSE(other->dbFileIsChanged);
}

TEST_F(FileControl, ReadsTheStoredFileOfATableNamedLikeAKeyword) {
  // The explicit length keeps the zero byte inside the text from ending it: 18 characters plus the
  // literal's closing zero make 19.
  const std::string bytes("PK\x03\x04 binary \x00 data", 19);
  const Integer id = Store(&bytes, u"C:\\docs\\contract.odt");
  EXPECT_EQ(Edit->LoadFileStream(), nullptr);  // dbID -1
  Edit->dbID = id;
  std::unique_ptr<TMemoryStream> s = Edit->LoadFileStream();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(s->Memory()), static_cast<std::size_t>(s->Size())), bytes);
  // Loading also fills dbFileName, with the stored name untouched; directories are stripped only
  // when the file is opened or saved.
  EXPECT_EQ(Edit->dbFileName, u"C:\\docs\\contract.odt");
  // No such record, and a record whose file is NULL: no stream.
  Edit->dbID = id + 100;
  EXPECT_EQ(Edit->LoadFileStream(), nullptr);
  Edit->dbID = Store(nullptr, u"gone.txt");
  EXPECT_EQ(Edit->LoadFileStream(), nullptr);
}

TEST_F(FileControl, NoStoredFileIsReportedAndNothingIsWritten) {
  const Integer nullRecord = Store(nullptr, u"empty.txt");
  const std::vector<std::function<void(TdbFileToDatabase*)>> commands = {
      [](TdbFileToDatabase* e) { e->OpenFileClick(nullptr); },
      [](TdbFileToDatabase* e) { e->SaveFileClick(nullptr); }};
  // Two ways to have no file: no record at all (-1), and a record whose doc is NULL.
  for (Integer id : {Integer(-1), nullRecord}) {
    Edit->dbID = id;
    for (const auto& command : commands) {
      Dialogs.ClearShown();
      command(Edit);
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(Dialogs.LastShown().Text, u"There is no file to save.");
      EXPECT_EQ(Dialogs.LastShown().Title, u"Error");
      EXPECT_EQ(Dialogs.LastShown().DlgType, mtInformation);
    }
  }
  EXPECT_TRUE(Shell.empty());
  EXPECT_FALSE(FileExists(RunTempFolder() + u"empty.txt"));
}

TEST_F(FileControl, OpenWritesTheStoredFileInsideThisRunsTemporaryFolder) {
  const String folder = RunTempFolder();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(folder.rfind(GetTempPath(), 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(StringToUtf8(folder).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);  // private to the user

  struct Case {
    const char16_t* stored;
    const char16_t* written;
  };
  // Both slash and backslash separate directories, whatever the platform. When the last part is
  // empty, "." or "..", the name becomes "file": "dir/" has nothing after its slash.
  const Case cases[] = {
      {u"notes.txt", u"notes.txt"},
      {u"../../../../tmp/evil.sh", u"evil.sh"},
      {u"..\\..\\windows\\evil.bat", u"evil.bat"},
      {u"/etc/passwd", u"passwd"},
      {u"dir/", u"file"},
      {u"..", u"file"},
      {u".", u"file"},
      {u"", u"file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.stored));
    // The content includes the stored name, so the four cases that all end up as "file" differ in
    // bytes, and a leftover from the case before would be noticed.
    const std::string bytes = "#!/bin/sh\necho " + StringToUtf8(c.stored) + "\n";
    Edit->dbID = Store(&bytes, c.stored);
    Shell.clear();
    Edit->OpenFileClick(nullptr);
    const String path = folder + c.written;
    ASSERT_EQ(Shell.size(), 1u);
    EXPECT_EQ(Shell[0].first, path);
    EXPECT_EQ(ReadFileBytes(path), bytes);  // an older file of that name is replaced
    ASSERT_EQ(::stat(StringToUtf8(path).c_str(), &st), 0);
    // No execute bit for anyone, so a stored script is not written as a runnable program.
    EXPECT_EQ(st.st_mode & 0111, 0u);
  }
  EXPECT_EQ(StoredFileBaseName(u"a/b\\c.txt"), u"c.txt");
}

TEST_F(FileControl, SaveWritesTheStoredFileWhereTheUserSays) {
  const std::string bytes = "stored bytes";
  Edit->dbID = Store(&bytes, u"..\\in\\plan.pdf");
  Dialogs.AnswerFile(Dir.File("saved.pdf"));
  Edit->SaveFileClick(nullptr);
  EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::SaveFile);
  // The dialog proposes the bare name, without the stored "..\in\" part.
  EXPECT_EQ(Dialogs.LastShown().Value, u"plan.pdf");
  EXPECT_EQ(Dir.Read("saved.pdf"), bytes);
  // Cancelled: nothing is written.
  Dialogs.AnswerCancel();
  Edit->SaveFileClick(nullptr);
  EXPECT_FALSE(Dir.Exists("plan.pdf"));
}

TEST_F(FileControl, LinkedFilesOpenThroughTheDesktop) {
  Dir.Write("linked.txt", "x");
  Edit->dbType = tflLinkFile;
  // dbID stays unset: a linked file is found by its path, not through a record.
  Edit->dbFileName = Dir.File("linked.txt");
  Edit->OpenFileClick(nullptr);
  Edit->SaveFileClick(nullptr);  // shows the file in its folder
  ASSERT_EQ(Shell.size(), 2u);
  EXPECT_EQ(Shell[0].first, Dir.File("linked.txt"));
  EXPECT_EQ(Shell[1].second, u"ShowItems");
  EXPECT_NE(Shell[1].first.find(u"linked.txt"), String::npos);
  // A linked folder has no second command.
  Shell.clear();
  Edit->dbType = tflLinkFolder;
  Edit->SaveFileClick(nullptr);
  EXPECT_TRUE(Shell.empty());
}

TEST_F(FileControl, DeleteAsksThenClears) {
  Edit->SetText(u"contract.odt");
  Edit->dbFileName = u"contract.odt";
  // No row 5 is stored; the checks look only at the control's own fields.
  Edit->dbID = 5;
  Dialogs.Answer(mrNo);
  Edit->DeleteFileClick(nullptr);
  EXPECT_EQ(Dialogs.LastShown().Text, u"Do you really want to delete the file from the database?");
  EXPECT_EQ(Dialogs.LastShown().Title, u"Confirm");
  EXPECT_EQ(Dialogs.LastShown().DlgType, mtConfirmation);
  EXPECT_EQ(Edit->dbID, 5);
  EXPECT_FALSE(Edit->dbFileIsChanged);

  Dialogs.Answer(mrYes);
  Edit->DeleteFileClick(nullptr);
  EXPECT_EQ(Edit->Text(), u"");
  EXPECT_TRUE(Edit->dbFileName.empty());
  EXPECT_EQ(Edit->dbID, -1);
  // Deleting counts as a change to the record, whereas a bare ClearEx leaves the flag false.
  EXPECT_TRUE(Edit->dbFileIsChanged);
  EXPECT_FALSE(Edit->RightButton()->Enabled());

  // ClearEx alone also clears the change flag.
  Edit->ClearEx();
  EXPECT_FALSE(Edit->dbFileIsChanged);
}

}  // namespace
