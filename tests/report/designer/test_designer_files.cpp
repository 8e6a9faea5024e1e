// The designer window's file commands: New Report, the load paths (a name, the host's events,
// the open dialog), saving, the recent-file list and the caption, the template list and the
// preview run from the designer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxRes.h"
#include "report/model/frxVariables.h"
#include "DesignerWindowSupport.h"
#include "tests/TestText.h"
#include "tests/WriteFaults.h"

namespace fs = std::filesystem;

namespace {

String U16(const std::string& s) { return Utf8ToString(s); }

class DesignerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Dir = fs::temp_directory_path() / ("fenwic-files-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir / "store");
    SetRegistryStoreFileName(U16((Dir / "store" / "registry.txt").string()));
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    AddDataPageAndBandedPage1(Report.get());
    Report->ScriptText()->SetText(u"begin\r\nend.");
  }
  void TearDown() override {
    Close();
    Report.reset();
    SetRegistryStoreFileName(String());
    std::error_code ec;
    fs::permissions(Dir, fs::perms::all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(Dir, ec)) fs::permissions(e.path(), fs::perms::all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
  }

  TfrxDesignerForm* Open() {
    return D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, Report.get()), Report.get());
  }
  void Close() { CloseDesignerWindow(D); }
  // A template written by the report library itself (a memo with Text on a master band).
  String WriteTemplate(const std::string& Name, const char16_t* Text = u"from file") {
    TfrxReport r(nullptr);
    new TfrxDataPage(&r);
    auto* page = new TfrxReportPage(&r);
    page->SetName(u"Page1");
    page->SetDefaults();
    auto* band = new TfrxMasterData(page);
    band->SetName(u"FileBand");
    auto* memo = new TfrxMemoView(band);
    memo->SetName(u"FileMemo");
    memo->SetText(Text);
    const String file = U16((Dir / Name).string());
    r.SaveToFile(file);
    return file;
  }
  String Path(const std::string& Name) { return U16((Dir / Name).string()); }
  TfrxComponent* Find(const char16_t* Name) { return Report->FindObject(Name); }
  // Marks the report as changed, as a view does after an edit.
  void Change() {
    ObjectAs<TfrxMemoView>(Find(u"OldMemo"))->SetText(u"changed");
    D->SetModified(true);
  }
  std::vector<std::string> Messages(const TTestDialogResponder& R) {
    std::vector<std::string> r;
    for (const auto& q : R.Shown())
      if (q.Kind == TDialogKind::Message) r.push_back(U8(q.Text));
    return r;
  }
  // The recent-file items of the File menu, top to bottom.
  std::vector<std::string> RecentItems() {
    std::vector<std::string> r;
    for (Integer i = 0; i < D->FileMenu->Count(); ++i)
      if (D->FileMenu->Items(i)->Tag() == 100) r.push_back(U8(D->FileMenu->Items(i)->Caption()));
    return r;
  }

  fs::path Dir;
  std::unique_ptr<TfrxReport> Report;
  TfrxDesignerForm* D = nullptr;
};

// --- New Report

TEST_F(DesignerFiles, NewReportLaysOutThreeBandsByTheUnit) {
  struct {
    TfrxDesignerUnits Units;
    Extended H;
  } cases[] = {{duCM, 22.67718}, {duInches, 28.8}, {duPixels, 20}, {duChars, 17}};
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Units));
    // The user's unit; the surface leaves the bands where the command puts them.
    D->SetOldUnits(c.Units);
    D->SetUnits(c.Units);
    D->Workspace()->SetFreeBandsPlacement(true);
    const Extended B = D->Workspace()->BandHeader();
    const Integer undoBefore = D->UndoBuffer()->UndoCount();
    D->NewReportCmd->Execute();
    ASSERT_EQ(Report->PagesCount(), 2);
    EXPECT_EQ(U8(Report->Pages(0)->Name()), "Data");
    auto* page = ObjectAs<TfrxReportPage>(Report->Pages(1));
    ASSERT_TRUE(page);
    EXPECT_EQ(U8(page->Name()), "Page1");
    EXPECT_FALSE(Find(u"OldMemo"));
    const struct {
      const char16_t* Name;
      Extended Top;
    } bands[] = {{u"ReportTitle1", B}, {u"MasterData1", 2 * B + 2 * c.H}, {u"PageFooter1", 3 * B + 4 * c.H}};
    for (const auto& b : bands) {
      auto* band = ObjectAs<TfrxBand>(Find(b.Name));
      ASSERT_TRUE(band) << U8(b.Name);
      EXPECT_NEAR(band->Top(), b.Top, 1e-4) << U8(b.Name);
      EXPECT_NEAR(band->Height(), c.H, 1e-4) << U8(b.Name);
      EXPECT_EQ(band->Parent(), page);
    }
    EXPECT_TRUE(ObjectAs<TfrxReportTitle>(Find(u"ReportTitle1")));
    EXPECT_TRUE(ObjectAs<TfrxMasterData>(Find(u"MasterData1")));
    auto* memo = ObjectAs<TfrxMemoView>(Find(u"Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Parent(), Find(u"PageFooter1"));
    EXPECT_NEAR(memo->Left(), (page->PaperWidth() - page->LeftMargin() - page->RightMargin() - 20) * 3.77953, 1e-3);
    EXPECT_NEAR(memo->Top(), 0, 1e-9);
    EXPECT_NEAR(memo->Width(), 2 * 37.7953, 1e-3);
    EXPECT_NEAR(memo->Height(), 5 * 3.77953, 1e-3);
    EXPECT_EQ(memo->HAlign(), haRight);
    EXPECT_EQ(U8(TrimRight(memo->Text())), "[Page#]");
    EXPECT_TRUE(Report->FileName().empty());
    EXPECT_FALSE(D->Modified());
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), undoBefore + 1) << "the undo list is kept";
    EXPECT_EQ(U8(D->Caption()), "DiraZezari - Untitled.do3");
    EXPECT_EQ(D->Page(), page);
  }
}

TEST_F(DesignerFiles, UndoAfterNewReportBringsThePreviousReportBack) {
  Open();
  D->NewReportCmd->Execute();
  ASSERT_FALSE(Find(u"OldMemo"));
  D->UndoCmdClick(nullptr);
  auto* memo = ObjectAs<TfrxMemoView>(Find(u"OldMemo"));
  ASSERT_TRUE(memo);
  EXPECT_EQ(U8(TrimRight(memo->Text())), "designed");
  EXPECT_FALSE(Find(u"Memo1"));
}

TEST_F(DesignerFiles, TheSaveQuestionDecidesWhetherTheReportIsReplaced) {
  // Each way of answering, for New Report, Open by name and the open dialog.
  const String other = WriteTemplate("other.do3");
  struct {
    const char* Name;
    std::function<void(TTestDialogResponder&)> Answer;
    bool Replaced;
  } answers[] = {
      {"Cancel", [](TTestDialogResponder& R) { R.Answer(mrCancel); }, false},
      {"Yes, save dialog cancelled", [](TTestDialogResponder& R) {
         R.Answer(mrYes);
         R.AnswerCancel();
       }, false},
      {"No", [](TTestDialogResponder& R) { R.Answer(mrNo); }, true},
  };
  struct {
    const char* Name;
    std::function<void(TfrxDesignerForm*, TTestDialogResponder&)> Run;
  } commands[] = {
      {"New Report", [](TfrxDesignerForm* W, TTestDialogResponder&) { W->NewReportCmd->Execute(); }},
      {"recent file", [&](TfrxDesignerForm* W, TTestDialogResponder&) { W->LoadFile(other, true); }},
      {"open dialog", [&](TfrxDesignerForm* W, TTestDialogResponder&) { W->OpenCmdExecute(nullptr); }},
  };
  for (const auto& cmd : commands) {
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(cmd.Name) + ": " + a.Name);
      Close();
      // A report without file: Yes opens the save dialog.
      Report->Clear();
      Report->LoadFromFile(WriteTemplate("start.do3"));
      Report->SetFileName(String());
      Open();
      ObjectAs<TfrxMemoView>(Find(u"FileMemo"))->SetText(u"unsaved");
      D->SetModified(true);
      const Integer undo = D->UndoBuffer()->UndoCount();
      TTestDialogResponder dialogs;
      // The open dialog comes before the question.
      if (std::string(cmd.Name) == "open dialog") dialogs.AnswerFile(other);
      a.Answer(dialogs);
      cmd.Run(D, dialogs);
      ASSERT_EQ(dialogs.Pending(), 0u);
      auto* memo = ObjectAs<TfrxMemoView>(Find(u"FileMemo"));
      if (a.Replaced) {
        EXPECT_FALSE(memo && TrimRight(memo->Text()) == u"unsaved");
        EXPECT_FALSE(D->Modified());
      } else {
        ASSERT_TRUE(memo);
        EXPECT_EQ(U8(TrimRight(memo->Text())), "unsaved");
        EXPECT_TRUE(D->Modified());
        EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
        EXPECT_TRUE(Report->FileName().empty());
      }
    }
  }
}

// --- loading

TEST_F(DesignerFiles, LoadingANamedFileReplacesTheReportAndRecordsIt) {
  const String file = WriteTemplate("loaded.do3");
  Open();
  Report->EngineOptions()->SetSilentMode(true);
  EXPECT_TRUE(D->LoadFile(file, false));
  auto* memo = ObjectAs<TfrxMemoView>(Find(u"FileMemo"));
  ASSERT_TRUE(memo);
  EXPECT_EQ(U8(TrimRight(memo->Text())), "from file");
  EXPECT_EQ(U8(Report->FileName()), U8(file));
  EXPECT_FALSE(D->Modified());
  EXPECT_EQ(U8(D->Caption()), "DiraZezari - loaded.do3");
  EXPECT_EQ(RecentItems(), std::vector<std::string>{U8(file)});
  EXPECT_TRUE(D->SepMI11->Visible());
  EXPECT_TRUE(Report->EngineOptions()->SilentMode());
}

TEST_F(DesignerFiles, AfterALoadTheToolBarBoxesShowTheLoadedReport) {
  // A memo with its own font and frame width selected, then the file loaded again: the boxes
  // end as the reload leaves them (it passes through an empty selection to the page), which is
  // also what a fresh refresh shows.
  const String file = WriteTemplate("boxes.do3");
  Open();
  Report->EngineOptions()->SetSilentMode(true);
  ASSERT_TRUE(D->LoadFile(file, false));
  auto* memo = ObjectAs<TfrxMemoView>(Find(u"FileMemo"));
  ASSERT_TRUE(memo);
  memo->Font()->SetName(u"Courier New");
  memo->Font()->SetSize(17);
  memo->Frame()->SetWidth(3);
  D->SelectedObjects()->Clear();
  D->SelectedObjects()->Add(memo);
  D->OnSelectionChanged(D->Workspace());
  ASSERT_EQ(U8(D->FontNameCB->Text()), "Courier New");
  ASSERT_EQ(U8(D->FontSizeCB->Text()), "17");
  ASSERT_EQ(U8(D->FrameWidthCB->Text()), "3");
  ASSERT_TRUE(D->FrameWidthCB->Enabled());
  ASSERT_TRUE(D->StyleCB->Enabled());
  ASSERT_TRUE(D->TextAlignLeftB->Enabled());
  ASSERT_TRUE(D->RotateB->Enabled());
  ASSERT_TRUE(D->LoadFile(file, false));
  ASSERT_EQ(D->SelectedObjects()->Count(), 1);
  ASSERT_EQ(D->SelectedObjects()->Items(0), static_cast<void*>(D->Page()));
  const std::vector<TControl*> boxes{D->FontNameCB, D->FontSizeCB, D->FrameWidthCB, D->StyleCB, D->ScaleCB};
  auto states = [&] {
    std::vector<std::pair<bool, std::string>> v;
    for (TControl* c : boxes) v.emplace_back(c->Enabled(), U8(c->Text()));
    return v;
  };
  const std::vector<TToolButton*> buttons{D->BoldB, D->TextAlignLeftB, D->TextAlignTopB, D->FrameTopB,
                                          D->ShadowB, D->FillColorB, D->HandToolB, D->RotateB};
  auto buttonStates = [&] {
    std::vector<std::pair<bool, bool>> v;
    for (TToolButton* b : buttons) v.emplace_back(b->Enabled(), b->Down());
    return v;
  };
  const auto afterLoad = states();
  const auto buttonsAfterLoad = buttonStates();
  // The page's font and frame; no style box for a page.
  EXPECT_EQ(afterLoad[0], std::make_pair(true, U8(D->Page()->Font()->Name())));
  EXPECT_EQ(afterLoad[1], std::make_pair(true, U8(IntToStr(D->Page()->Font()->Size()))));
  EXPECT_NE(afterLoad[2].second, "3");
  EXPECT_FALSE(afterLoad[3].first);
  // Alignment belongs to texts: off for a page.
  EXPECT_FALSE(D->TextAlignLeftB->Enabled());
  EXPECT_FALSE(D->RotateB->Enabled());
  D->UpdateControls();
  EXPECT_EQ(states(), afterLoad);
  EXPECT_EQ(buttonStates(), buttonsAfterLoad);
}

TEST_F(DesignerFiles, AFileThatCannotBeLoadedSaysSoAndLeavesABlankReport) {
  // A missing file, a folder named like a template and a file without read permission, on the
  // recent-file path and on the open-dialog path.
  fs::create_directories(Dir / "folder.do3");
  const String locked = WriteTemplate("locked.do3");
  ::chmod(U8(locked).c_str(), 0);
  const bool root = ::geteuid() == 0;
  struct {
    String File;
    bool Skip;
  } files[] = {{Path("missing.do3"), false}, {Path("folder.do3"), false}, {locked, root}};
  for (bool dialog : {false, true}) {
    for (const auto& f : files) {
      if (f.Skip) continue;
      SCOPED_TRACE(U8(f.File) + (dialog ? " (dialog)" : " (name)"));
      Close();
      Open();
      Report->EngineOptions()->SetSilentMode(true);
      TTestDialogResponder dialogs;
      if (dialog) {
        dialogs.AnswerFile(f.File);
        D->LoadFile(String(), false);
      } else {
        D->LoadFile(f.File, true);
      }
      const auto msgs = Messages(dialogs);
      ASSERT_EQ(msgs.size(), 1u);
      EXPECT_EQ(msgs[0].rfind("Couldn't load file", 0), 0u) << msgs[0];
      ASSERT_EQ(Report->PagesCount(), 2);
      EXPECT_TRUE(ObjectAs<TfrxDataPage>(Report->Pages(0)));
      EXPECT_EQ(U8(Report->Pages(1)->Name()), "Page1");
      EXPECT_FALSE(Find(u"OldMemo"));
      EXPECT_TRUE(Report->EngineOptions()->SilentMode());
      // The designer is usable: its page is shown and a change is recorded.
      EXPECT_EQ(D->Page(), Report->Pages(1));
      D->SetModified(true);
      EXPECT_TRUE(D->Modified());
    }
  }
}

TEST_F(DesignerFiles, DamagedTemplatesGiveAnErrorAndAUsableDesigner) {
  struct {
    const char* Name;
    std::string Content;
  } cases[] = {
      {"empty", ""},
      {"not xml", "this is no template \x01\x02"},
      {"foreign xml", "<?xml version=\"1.0\"?><html><body>hello</body></html>"},
      {"cut off", "<?xml version=\"1.0\"?><TfrxReport Version=\"4\"><TfrxReportPage Name=\"P\"><TfrxMasterData"},
      {"missing parent", "<?xml version=\"1.0\"?><TfrxReport ParentReport=\"nowhere.do3\"></TfrxReport>"},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path p = Dir / (std::string("bad-") + std::to_string(&c - cases) + ".do3");
    std::ofstream(p, std::ios::binary) << c.Content;
    TTestDialogResponder dialogs;
    dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
      R.Result = mrOk;
      return true;
    };
    EXPECT_NO_THROW(D->LoadFile(U16(p.string()), false));
    ASSERT_GE(Report->PagesCount(), 1);
    EXPECT_TRUE(D->Page() != nullptr || D->Tabs()->TabIndex() == 0);
    EXPECT_FALSE(D->Modified());
    // Still usable: New Report works on it.
    D->NewReportCmd->Execute();
    EXPECT_TRUE(Find(u"Memo1"));
  }
}

TEST_F(DesignerFiles, OnlyTheOpenActionUsesTheHostsLoadEvent) {
  TfrxDesigner comp(nullptr);
  comp.SetOpenDir(Path("opendir"));
  std::vector<std::string> calls;
  bool answer = true;
  comp.OnLoadReport = [&](TfrxReport* R, bool& Result) {
    calls.push_back("load");
    R->LoadFromFile(WriteTemplate("host.do3", u"host"));
    Result = answer;
  };
  comp.OnLoadRecentReport = [&](TfrxReport* R, const String& Name, bool& Result) {
    calls.push_back("recent " + U8(ExtractFileName(Name)));
    R->LoadFromFile(Name);
    Result = true;
  };
  Open();
  // The action: the host's event, no dialog.
  {
    TTestDialogResponder dialogs;
    dialogs.Strict = true;
    D->OpenCmd->Execute();
    EXPECT_EQ(calls, std::vector<std::string>{"load"});
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(U8(TrimRight(ObjectAs<TfrxMemoView>(Find(u"FileMemo"))->Text())), "host");
  }
  // Another sender: the open dialog in the component's folder with the report filter.
  {
    TTestDialogResponder dialogs;
    dialogs.AnswerCancel();
    D->OpenCmdExecute(nullptr);
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const TDialogRequest& q = dialogs.Shown()[0];
    EXPECT_EQ(q.Kind, TDialogKind::OpenFile);
    EXPECT_EQ(U8(q.InitialDir), U8(Path("opendir")));
    EXPECT_EQ(U8(q.Filter), U8(GetResourceTable()->Get(u"dsRepFilter")));
    EXPECT_TRUE(q.Options.Contains(ofNoChangeDir));
  }
  // A name with the event flag: the host's recent-file event.
  D->LoadFile(WriteTemplate("recent.do3"), true);
  EXPECT_EQ(calls.back(), "recent recent.do3");
  EXPECT_TRUE(Find(u"FileMemo"));
  // The host answering False leaves the report as it was.
  answer = false;
  D->OpenCmd->Execute();
  EXPECT_FALSE(D->Modified());
}

TEST_F(DesignerFiles, ACancelledOpenDialogKeepsTheReportAndTheSilentMode) {
  Open();
  for (TfrxSilentMode mode : {simSilent, simMessageBoxes, simReThrow}) {
    Report->EngineOptions()->SetNewSilentMode(mode);
    TTestDialogResponder dialogs;
    dialogs.AnswerCancel();
    EXPECT_FALSE(D->LoadFile(String(), false));
    EXPECT_EQ(Report->EngineOptions()->NewSilentMode(), mode);
    EXPECT_TRUE(Find(u"OldMemo"));
  }
}

// --- saving

TEST_F(DesignerFiles, SaveAsAsksForTheFileAndWritesTheTemplate) {
  TfrxDesigner comp(nullptr);
  comp.SetSaveDir(Path("savedir"));
  Open();
  D->CodeWindow()->Lines()->SetText(u"begin\r\n  // typed\r\nend.");
  const String cwd = GetCurrentDir();
  TTestDialogResponder dialogs;
  dialogs.AnswerFile(Path("saved"), 1);
  const TDateTime before = Now();
  Change();
  EXPECT_TRUE(D->SaveFile(true, false));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  const TDialogRequest& q = dialogs.Shown()[0];
  EXPECT_EQ(q.Kind, TDialogKind::SaveFile);
  EXPECT_EQ(U8(q.Filter), U8(GetResourceTable()->Get(u"dsRepFilter")));
  EXPECT_EQ(q.FilterIndex, 1);
  EXPECT_EQ(U8(q.DefaultExt), "do3");
  EXPECT_EQ(U8(q.InitialDir), U8(Path("savedir")));
  EXPECT_TRUE(q.Options.Contains(ofOverwritePrompt));
  EXPECT_TRUE(q.Options.Contains(ofNoChangeDir));
  EXPECT_EQ(U8(GetCurrentDir()), U8(cwd));
  EXPECT_EQ(U8(Report->FileName()), U8(Path("saved.do3")));
  EXPECT_FALSE(Report->ReportOptions()->FCompressed);
  EXPECT_GE(Report->ReportOptions()->FLastChange, before - 1.0 / 86400);
  EXPECT_FALSE(D->Modified());
  EXPECT_EQ(U8(D->Caption()), "DiraZezari - saved.do3");
  EXPECT_EQ(RecentItems(), std::vector<std::string>{U8(Path("saved.do3"))});
  // What was written is the designed report with the typed script.
  TfrxReport back(nullptr);
  ASSERT_TRUE(back.LoadFromFile(Path("saved.do3")));
  EXPECT_EQ(U8(TrimRight(ObjectAs<TfrxMemoView>(back.FindObject(u"OldMemo"))->Text())), "changed");
  EXPECT_NE(U8(back.ScriptText()->Text()).find("// typed"), std::string::npos);
  // Save with a name: no dialog.
  Change();
  TTestDialogResponder again;
  again.Strict = true;
  EXPECT_TRUE(D->SaveFile(false, false));
  EXPECT_TRUE(again.Shown().empty());
}

// Saving marks the report saved with an undo snapshot, made while the file is written (the
// same text with pictures by their number): undoing a later change gives back exactly the
// report as saved, pictures included, and the snapshot is the one a change would take.
TEST_F(DesignerFiles, UndoAfterASaveGivesBackTheSavedReport) {
  auto xml = [this] {
    TMemoryStream ms;
    Report->SaveToStream(&ms, true, false, false);
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
  };
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    Close();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    TfrxMemoView* memo = AddDataPageAndBandedPage1(Report.get());
    if (picture) {
      auto* view = new TfrxPictureView(memo->Parent());
      view->SetName(u"Picture1");
      view->SetBounds(200, 0, 30, 30);
      TBitmap bmp;
      bmp.SetSize(4, 3);
      bmp.Canvas()->Brush()->SetColor(clRed);
      bmp.Canvas()->FillRect(Rect(0, 0, 4, 3));
      view->Picture()->Assign(&bmp);
    }
    Open();
    Change();
    TTestDialogResponder dialogs;
    dialogs.AnswerFile(Path(picture ? "with-picture" : "plain"), 1);
    ASSERT_TRUE(D->SaveFile(true, false));
    std::ifstream in(Dir / (picture ? "with-picture.do3" : "plain.do3"), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(xml(), saved);
    // Saved again under its name with nothing changed, then changed.
    ASSERT_TRUE(D->SaveFile(false, false));
    const std::string savedAgain = xml();
    ObjectAs<TfrxMemoView>(Find(u"OldMemo"))->SetText(u"after the save");
    D->SetModified(true);
    const std::string changed = xml();
    D->UndoCmdClick(nullptr);
    EXPECT_EQ(xml(), savedAgain);
    D->UndoCmdClick(nullptr);
    EXPECT_EQ(xml(), saved);
    D->RedoCmdClick(nullptr);
    D->RedoCmdClick(nullptr);
    EXPECT_EQ(xml(), changed);
    if (picture) EXPECT_NE(changed.find("Picture1"), std::string::npos);
    // The snapshot a save leaves is byte for byte the one the undo list writes itself: one
    // written after it for the unchanged report adds no stored bytes.
    Change();
    ASSERT_TRUE(D->SaveFile(false, false));
    const Int64 stored = D->UndoBuffer()->StoredSize();
    D->UndoBuffer()->AddUndo(Report.get());
    EXPECT_EQ(D->UndoBuffer()->StoredSize(), stored);
  }
}

TEST_F(DesignerFiles, ASaveThatDoesNotHappenKeepsNameAndChanges) {
  const String start = WriteTemplate("start.do3");
  Report->LoadFromFile(start);
  Open();
  fs::create_directories(Dir / "readonly");
  fs::permissions(Dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;
  // Cancel.
  {
    ObjectAs<TfrxMemoView>(Find(u"FileMemo"))->SetText(u"unsaved");
    D->SetModified(true);
    TTestDialogResponder dialogs;
    dialogs.AnswerCancel();
    EXPECT_FALSE(D->SaveFile(true, false));
    EXPECT_EQ(U8(Report->FileName()), U8(start));
    EXPECT_TRUE(D->Modified());
  }
  // A folder that cannot be written: the error reaches the caller, nothing is renamed.
  if (!root) {
    TTestDialogResponder dialogs;
    dialogs.AnswerFile(U16((Dir / "readonly" / "x.do3").string()), 1);
    EXPECT_THROW(D->SaveFile(true, false), Exception);
    EXPECT_EQ(U8(Report->FileName()), U8(start));
    EXPECT_TRUE(D->Modified());
    EXPECT_FALSE(fs::exists(Dir / "readonly" / "x.do3"));
    // Through the command the error is shown.
    TTestDialogResponder shown;
    shown.AnswerFile(U16((Dir / "readonly" / "x.do3").string()), 1);
    D->SaveAsCmd->Execute();
    EXPECT_EQ(Messages(shown).size(), 1u);
    EXPECT_EQ(U8(Report->FileName()), U8(start));
  }
}

// Save and Save As onto a full disk and into a folder without write permission (the failures
// injected where the file is written): one message names the file and the cause, the old
// template stays as it was and no other file appears, and the designer keeps the report's name
// and its changes, so a later save with room again writes them.
TEST_F(DesignerFiles, ASaveThatCannotBeWrittenKeepsTheOldTemplate) {
  fs::create_directories(Dir / "templates");
  const String start = WriteTemplate("templates/start.do3");
  auto read = [](const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto names = [this] {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(Dir / "templates")) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  const std::string old = read(Dir / "templates" / "start.do3");
  Report->LoadFromFile(start);
  Open();
  for (const TWriteFault& fault : kWriteFaults)
    for (const char* target : {"", "start.do3", "copy.do3"}) {
      // "": Save under the report's name; a name: Save As that file.
      SCOPED_TRACE(std::string(fault.What) + ", " + (*target ? std::string("Save As ") + target : "Save"));
      ObjectAs<TfrxMemoView>(Find(u"FileMemo"))->SetText(u"unsaved");
      D->SetModified(true);
      TTestDialogResponder dialogs;
      const std::string file = (Dir / "templates" / (*target ? target : "start.do3")).string();
      std::vector<std::string> expected;
      if (*target) dialogs.AnswerFile(U16(file), 1);
      if (std::string(target) == "start.do3") {
        // Save As onto the file itself asks first.
        dialogs.Answer(mrYes);
        expected.push_back(file + " already exists.\r\nDo you want to replace it?");
      }
      expected.push_back("Cannot write \"" + file + "\": " + fault.Cause + ".");
      SetFileWriteFault(fault.Stage, fault.Errno, U16((Dir / "templates").string()));
      (*target ? D->SaveAsCmd : D->SaveCmd)->Execute();
      SetFileWriteFault(TFileWriteStage::Create, 0);
      EXPECT_EQ(Messages(dialogs), expected);
      EXPECT_EQ(read(Dir / "templates" / "start.do3"), old);
      EXPECT_EQ(names(), std::vector<std::string>{"start.do3"});
      EXPECT_EQ(U8(Report->FileName()), U8(start));
      EXPECT_TRUE(D->Modified());
    }
  // With room again the same command writes the changes.
  TTestDialogResponder dialogs;
  D->SaveCmd->Execute();
  EXPECT_TRUE(Messages(dialogs).empty());
  EXPECT_FALSE(D->Modified());
  TfrxReport back(nullptr);
  ASSERT_TRUE(back.LoadFromFile(start));
  EXPECT_EQ(U8(TrimRight(ObjectAs<TfrxMemoView>(back.FindObject(u"FileMemo"))->Text())), "unsaved");
}

TEST_F(DesignerFiles, TheHostsSaveEventDecidesTheResult) {
  TfrxDesigner comp(nullptr);
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    Close();
    Open();
    Change();
    bool saveAs = false;
    comp.OnSaveReport = [&](TfrxReport* R, bool SaveAs, bool& Result) {
      saveAs = SaveAs;
      R->SetFileName(u"/host/name.do3");
      Result = answer;
    };
    TTestDialogResponder dialogs;
    dialogs.Strict = true;
    EXPECT_EQ(D->SaveFile(true, true), answer);
    EXPECT_TRUE(saveAs);
    EXPECT_EQ(D->Modified(), !answer);
    EXPECT_EQ(RecentItems().size(), answer ? 1u : 0u);
  }
}

// --- recent files

TEST_F(DesignerFiles, TheRecentListKeepsTheNewestEightOnTop) {
  std::vector<String> files;
  for (int i = 0; i < 10; ++i) files.push_back(WriteTemplate("r" + std::to_string(i) + ".do3"));
  Open();
  for (const String& f : files) D->LoadFile(f, false);
  std::vector<std::string> expected;
  for (int i = 9; i >= 2; --i) expected.push_back(U8(files[i]));
  EXPECT_EQ(RecentItems(), expected);
  EXPECT_EQ(D->RecentFiles()->Count(), 8);
  // The items sit between SepMI11 and SepMI4.
  const Integer sep11 = D->FileMenu->IndexOf(D->SepMI11), sep4 = D->FileMenu->IndexOf(D->SepMI4);
  EXPECT_EQ(sep4 - sep11 - 1, 8);
  // Re-opening a listed file through its item moves it to the top.
  TMenuItem* item = D->FileMenu->Items(sep11 + 4);
  const std::string name = U8(item->Caption());
  item->Click();
  EXPECT_EQ(U8(Report->FileName()), name);
  ASSERT_FALSE(RecentItems().empty());
  EXPECT_EQ(RecentItems()[0], name);
  EXPECT_EQ(RecentItems().size(), 8u);
  // Exact comparison: another spelling is another name.
  const String upper = U16((Dir / "R9.do3").string());
  fs::copy_file(U8(files[9]), U8(upper));
  D->LoadFile(upper, false);
  const auto items = RecentItems();
  EXPECT_EQ(items[0], U8(upper));
  EXPECT_EQ(std::count(items.begin(), items.end(), U8(files[9])), 1);
}

TEST_F(DesignerFiles, HiddenRecentFilesAreStillKept) {
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions(TfrxDesignerRestrictions{drDontShowRecentFiles});
  Open();
  const String f = WriteTemplate("kept.do3");
  D->LoadFile(f, false);
  EXPECT_TRUE(RecentItems().empty());
  ASSERT_EQ(D->RecentFiles()->Count(), 1);
  EXPECT_EQ(U8(D->RecentFiles()->Strings(0)), U8(f));
  // A new report changes nothing in the list.
  comp.SetRestrictions({});
  D->NewReportCmd->Execute();
  EXPECT_EQ(RecentItems(), std::vector<std::string>{U8(f)});
}

// A save comes back to the recent files with the name on top of the list already: the menu
// keeps its items while they show the list, and is made again when they do not (the
// restriction switched, an item's text changed).
TEST_F(DesignerFiles, RecentItemsStayWhileTheyShowTheList) {
  TfrxDesigner comp(nullptr);
  Open();
  const String a = WriteTemplate("a.do3"), b = WriteTemplate("b.do3");
  D->LoadFile(a, false);
  D->LoadFile(b, false);
  const std::vector<std::string> shown{U8(b), U8(a)};
  ASSERT_EQ(RecentItems(), shown);
  auto items = [&] {
    std::vector<TMenuItem*> r;
    for (Integer i = 0; i < D->FileMenu->Count(); ++i)
      if (D->FileMenu->Items(i)->Tag() == 100) r.push_back(D->FileMenu->Items(i));
    return r;
  };
  const std::vector<TMenuItem*> before = items();
  ASSERT_TRUE(D->SaveFile(false, false));
  EXPECT_EQ(items(), before) << "the same items";
  EXPECT_EQ(RecentItems(), shown);
  comp.SetRestrictions(TfrxDesignerRestrictions{drDontShowRecentFiles});
  ASSERT_TRUE(D->SaveFile(false, false));
  EXPECT_TRUE(RecentItems().empty());
  EXPECT_EQ(D->RecentFiles()->Count(), 2);
  comp.SetRestrictions({});
  ASSERT_TRUE(D->SaveFile(false, false));
  EXPECT_EQ(RecentItems(), shown);
  items()[1]->SetCaption(u"other");
  ASSERT_TRUE(D->SaveFile(false, false));
  EXPECT_EQ(RecentItems(), shown);
  // An item put between them: they are made again together, just above SepMI4.
  auto* foreign = new TMenuItem(D->FileMenu);
  D->FileMenu->Insert(D->FileMenu->IndexOf(items()[1]), foreign);
  ASSERT_TRUE(D->SaveFile(false, false));
  EXPECT_EQ(RecentItems(), shown);
  const Integer sep4 = D->FileMenu->IndexOf(D->SepMI4);
  EXPECT_EQ(D->FileMenu->IndexOf(items()[0]), sep4 - 2);
  EXPECT_EQ(D->FileMenu->IndexOf(foreign), sep4 - 3);
  // The items open what they name.
  items()[1]->Click();
  EXPECT_EQ(U8(Report->FileName()), U8(a));
}

// --- templates

TEST_F(DesignerFiles, TheTemplateListScansTheFolder) {
  fs::create_directories(Dir / "tpl" / "sub.do3");
  for (const char* n : {"b.do3", "A.DO3", "c.Do3", "notes.txt", "do3", "x.do3.bak"}) std::ofstream(Dir / "tpl" / n) << "x";
  Open();
  const std::string folder = (Dir / "tpl").string();
  const std::vector<std::string> expected = {folder + "/A.DO3", folder + "/b.do3", folder + "/c.Do3"};
  struct {
    const char* Name;
    String Path;
  } cases[] = {{"plain", U16(folder)},
               {"trailing slash", U16(folder + "/")},
               {"blanks around", U16("  " + folder + "  ")},
               {"backslashes", U16(std::string(folder).replace(folder.rfind('/'), 1, "\\"))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    D->SetTemplatePath(c.Path);
    TStringList list;
    list.Add(u"stale");
    D->GetTemplateList(&list);
    std::vector<std::string> got;
    for (Integer i = 0; i < list.Count(); ++i) got.push_back(U8(list.Strings(i)));
    EXPECT_EQ(got, expected);
  }
  // Without a folder: the executable's.
  for (const char16_t* empty : {u"", u".", u"  "}) {
    D->SetTemplatePath(empty);
    TStringList list;
    D->GetTemplateList(&list);
    for (Integer i = 0; i < list.Count(); ++i) EXPECT_EQ(U8(ExtractFilePath(list.Strings(i))), U8(GetExePath()));
  }
  // The host's event replaces the scan.
  TfrxDesigner comp(nullptr);
  comp.OnGetTemplateList = [](TStrings* L) { L->Add(u"host.do3"); };
  D->SetTemplatePath(U16(folder));
  TStringList list;
  list.Add(u"stale");
  D->GetTemplateList(&list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(U8(list.Strings(0)), "host.do3");
}

// --- preview

// Runs Work once the modal preview has built its pages, then closes it; a preview that does
// not open within 60 seconds fails the test.
void WhenPreviewBuilt(TfrxReport* R, std::function<void()> Work, int* Polls) {
  static std::chrono::steady_clock::time_point deadline;
  if (*Polls == 0) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  Application->QueueCall([=] {
    ++*Polls;
    TfrxCustomPreviewForm* f = R->PreviewForm();
    const bool building = R->Timer() && R->Timer()->Enabled();
    if (!f || !f->Visible() || building || R->Engine()->Running()) {
      if (std::chrono::steady_clock::now() < deadline) {
        ::usleep(1000);
        WhenPreviewBuilt(R, Work, Polls);
      } else {
        ADD_FAILURE() << "the preview did not open";
      }
      return;
    }
    Work();
    f->Close();
  });
}

TEST_F(DesignerFiles, APreviewLeavesTheReportAsDesigned) {
  Report->ScriptText()->SetText(
      u"procedure OldMemoOnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  OldMemo.Text := 'built';\r\n"
      u"  OldMemo.Left := 300;\r\nend;\r\n\r\nbegin\r\nend.");
  ObjectAs<TfrxMemoView>(Report->FindObject(u"OldMemo"))->SetOnBeforePrint(u"OldMemoOnBeforePrint");
  ObjectAs<TfrxMasterData>(Report->FindObject(u"Band1"))->SetRowCount(3);
  auto* v = Report->Variables()->Add();
  v->SetName(u"Answer");
  v->SetValue(42);
  Open();
  const Integer undo = D->UndoBuffer()->UndoCount();
  const Integer errors = Report->Errors()->Count();
  const String shown = D->Page()->Name();
  int polls = 0;
  bool built = false;
  // While the preview is open the report is changed as a building script changes it: an
  // object's text and place, a variable, an error line.
  WhenPreviewBuilt(Report.get(), [&] {
    built = true;
    if (auto* m = ObjectAs<TfrxMemoView>(Report->FindObject(u"OldMemo"))) {
      m->SetText(u"built");
      m->SetLeft(300);
    }
    Report->Variables()->Clear();
  }, &polls);
  D->PreviewCmd->Execute();
  EXPECT_TRUE(built);
  auto* memo = ObjectAs<TfrxMemoView>(Find(u"OldMemo"));
  ASSERT_TRUE(memo);
  EXPECT_EQ(U8(TrimRight(memo->Text())), "designed");
  EXPECT_NEAR(memo->Left(), 10, 1e-9);
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
  ASSERT_EQ(Report->Variables()->Count(), 1);
  EXPECT_EQ(U8(Report->Variables()->Items(0)->Name()), "Answer");
  EXPECT_EQ(Report->Errors()->Count(), errors);
  ASSERT_TRUE(D->Page());
  EXPECT_EQ(U8(D->Page()->Name()), U8(shown));
  EXPECT_TRUE(Report->PreviewOptions()->FModal);
  EXPECT_TRUE(Report->EngineOptions()->DestroyForms());
  EXPECT_FALSE(D->Modified());
}

// Each preview asks the report's datasets to run their queries again: a value changed in the
// database since the last preview shows.
TEST_F(DesignerFiles, EveryPreviewRunsTheDatasetsAgain) {
  TfrxUserDataSet people(nullptr);
  people.SetUserName(u"People");
  people.Fields()->Add(u"phone");
  people.SetRangeEnd(reCount);
  people.SetRangeEndCount(1);
  Integer runs = 0;
  String phone = u"555-0100";
  people.OnRefresh = [&](TObject*) {
    ++runs;
    if (runs == 2) phone = u"555-0199";  // changed in the database meanwhile
    if (runs == 3) throw Exception(u"database is locked");
  };
  people.OnGetValue = [&](const String&, Variant& V) { V = Variant(phone); };
  Report->DataSets()->Add(&people);
  ObjectAs<TfrxMasterData>(Report->FindObject(u"Band1"))->SetDataSet(&people);
  ObjectAs<TfrxMemoView>(Report->FindObject(u"OldMemo"))->SetText(u"[People.\"phone\"]");
  Open();
  // The text the built report shows (its pages outlive the preview window).
  TTestDialogResponder dialogs;
  bool built = false;
  Report->OnEndDoc = [&](TObject*) { built = true; };
  TTimer close(nullptr);
  close.SetInterval(5);
  close.SetOnTimer([&](TObject*) {
    if (built && Report->PreviewForm() && Report->PreviewForm()->Visible()) Report->PreviewForm()->Close();
  });
  auto previewed = [&] {
    built = false;
    close.SetEnabled(true);
    D->PreviewCmd->Execute();
    close.SetEnabled(false);
    std::string shown;
    TfrxReportPage* page = Report->PreviewPages()->Count() > 0 ? Report->PreviewPages()->GetPage(0) : nullptr;
    TList* all = page ? page->AllObjects() : nullptr;
    for (Integer i = 0; all && i < all->Count(); ++i)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i)))) shown += U8(TrimRight(m->Text()));
    return shown;
  };
  EXPECT_EQ(previewed(), "555-0100");
  EXPECT_EQ(previewed(), "555-0199");
  EXPECT_EQ(runs, 2);
  // A query that fails says why; nothing is previewed and the report stays as designed.
  dialogs.ClearShown();
  D->PreviewCmd->Execute();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(Report->PreviewForm(), nullptr);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(U8(dialogs.LastShown().Text).find("database is locked"), std::string::npos);
  EXPECT_NE(Find(u"OldMemo"), nullptr);
  Report->OnEndDoc = nullptr;
  Report->DataSets()->Clear();
}

TEST_F(DesignerFiles, APreviewFromTheCodeTabReturnsThere) {
  Open();
  D->SetPage(nullptr);
  int polls = 0;
  WhenPreviewBuilt(Report.get(), [] {}, &polls);
  D->PreviewCmd->Execute();
  EXPECT_EQ(D->Page(), nullptr);
  EXPECT_EQ(D->Tabs()->TabIndex(), 0);
  EXPECT_TRUE(D->CodePanel->Visible());
}

TEST_F(DesignerFiles, AScriptThatDoesNotCompileShowsTheErrorLine) {
  Open();
  D->CodeWindow()->Lines()->SetText(u"begin\r\n  x := ;\r\nend.");
  TTestDialogResponder dialogs;
  D->PreviewCmd->Execute();
  EXPECT_EQ(Report->PreviewForm(), nullptr);
  EXPECT_EQ(D->Page(), nullptr);
  EXPECT_EQ(D->Tabs()->TabIndex(), 0);
  EXPECT_EQ(D->CodeWindow()->GetPos().Y, 2);
  EXPECT_FALSE(D->CodeWindow()->Model()->Message().empty());
}

TEST_F(DesignerFiles, APreviewThatRaisesStillRestoresTheReport) {
  // No preview window class: ShowReport raises; the report is put back all the same.
  Open();
  auto saved = frxPreviewFormClass;
  frxPreviewFormClass = nullptr;
  const Integer undo = D->UndoBuffer()->UndoCount();
  EXPECT_NO_THROW(D->PreviewCmd->Execute());
  frxPreviewFormClass = saved;
  EXPECT_TRUE(Find(u"OldMemo"));
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
  EXPECT_EQ(Report->Preview(), nullptr);
}

}  // namespace
