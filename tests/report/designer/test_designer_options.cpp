// The designer window's options and window state: the first start, every key saved and read
// back through the three kinds of store, absurd stored values, stores that raise, the
// preview designer, the dock arrangement, and the language menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxDock.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace fs = std::filesystem;

namespace {

String FromU8(const std::string& s) { return Utf8ToString(s); }

// Section of the designer's own keys. Stored section names are a prefix and a class or component
// name, and the tests that read the file back use the same spelling.
const char16_t* const kDesigner = u"Form4.TfrxDesignerForm";

// A store that raises on every read (or every write), as a damaged or locked store does.
class TFailingIni : public TMemIniFile {
 public:
  // No file stands behind this store. The two flags are independent, so one test can fail the
  // reads alone and another the writes alone.
  TFailingIni(bool OnRead, bool OnWrite) : TMemIniFile(String()), FOnRead(OnRead), FOnWrite(OnWrite) {}
  String ReadString(const String& S, const String& I, const String& D) override {
    if (FOnRead) throw EIniFileException(u"store unreadable");
    return TMemIniFile::ReadString(S, I, D);
  }
  void WriteString(const String& S, const String& I, const String& V) override {
    if (FOnWrite) throw EIniFileException(u"store not writable");
    TMemIniFile::WriteString(S, I, V);
  }
  // Flushing does nothing, so the errors this class itself raises come from ReadString and
  // WriteString.
  void UpdateFile() override {}
  // With OnRead set, an honest answer would be that no key exists, which looks like a first start.
  // The defaults could then appear without one read having raised.
  bool ValueExists(const String& S, const String& I) override {
    if (FOnRead) return true;  // looks stored, raises once read
    return TMemIniFile::ValueExists(S, I);
  }

 private:
  bool FOnRead, FOnWrite;
};

// A designer whose store comes from a factory, whose language files lie in a folder of the
// test's, and that counts the stores it was given.
class TStoreDesigner : public TfrxDesignerForm {
 public:
  TStoreDesigner(TfrxReport* R, bool Preview, std::function<TCustomIniFile*()> Store, String Languages)
      : TfrxDesignerForm(nullptr, R, Preview), FStore(std::move(Store)), FLanguages(std::move(Languages)) {}
  // The factory, where there is one, wins over the ini file named by the report. It runs anew on
  // each call, so values survive between calls only if its stores share a backing file.
  TCustomIniFile* GetIniFile() const override { return FStore ? FStore() : TfrxDesignerForm::GetIniFile(); }
  String LanguageFolder() const override { return FLanguages.empty() ? TfrxDesignerForm::LanguageFolder() : FLanguages; }

 private:
  std::function<TCustomIniFile*()> FStore;
  String FLanguages;
};

// Each test gets its own folder, registry file and one-page report. The usual path is to prepare a
// store, Open, change options, Close, which saves them, and then Open again or read the file.
class DesignerOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Dir = fs::temp_directory_path() / ("fenwic-options-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir / "store");
    // Redirected before a designer can open, so that registry access in these tests lands in the
    // test's folder.
    SetRegistryStoreFileName(FromU8((Dir / "store" / "registry.txt").string()));
    Report = NewReport();
  }
  // The order matters: the window works on one of the reports, so it closes before they are freed,
  // and the folder goes last because closing still writes to the store in it.
  void TearDown() override {
    Close();
    Report.reset();
    Preview.reset();
    SetRegistryStoreFileName(String());
    fs::remove_all(Dir);
  }
  static std::unique_ptr<TfrxReport> NewReport() {
    auto r = std::make_unique<TfrxReport>(nullptr);
    auto* data = new TfrxDataPage(r.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(r.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    return r;
  }
  // Store, Languages and the report's ini file are taken as they stand now, so a test sets them
  // first. An earlier designer is not closed here, only its pointer is overwritten, so call Close
  // before opening again.
  TfrxDesignerForm* Open(bool PreviewDesigner = false) {
    TfrxReport* r = Report.get();
    if (PreviewDesigner) {
      Preview = NewReport();
      r = Preview.get();
    }
    D = new TStoreDesigner(r, PreviewDesigner, Store, Languages);
    r->SetDesigner(D);
    // A fixed size keeps positions and widths independent of the screen.
    D->SetBounds(0, 0, 1000, 700);
    D->Show();
    return D;
  }
  // Does nothing when no window is open, so tests and TearDown may call it freely. Clearing the
  // modified flag keeps the save question away. Messages are pumped before D is dropped so that
  // whatever the close has posted is handled while the report still exists.
  void Close() {
    if (!D) return;
    D->SetModified(false);
    D->Close();
    Application->ProcessMessages();
    D = nullptr;
  }
  // Writes an ini file and makes it the report's store.
  void UseIniFile(const std::string& Text) {
    const fs::path p = Dir / "designer.ini";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the report is given the file name. Earlier contents are replaced.
    std::ofstream(p) << Text;
    Report->SetIniFile(FromU8(p.string()));
  }
  // Opens the file anew on each call and so sees what was last written. Call it after Close, since
  // closing is what saves the options.
  std::unique_ptr<TIniFile> ReadIni() { return std::make_unique<TIniFile>(FromU8((Dir / "designer.ini").string())); }

  fs::path Dir;
  std::unique_ptr<TfrxReport> Report, Preview;
  TfrxDesignerForm* D = nullptr;
  // While this is empty, the designer falls back to the store that its report names.
  std::function<TCustomIniFile*()> Store;
  String Languages;
};

// Covers the option values but not the docking, which has its own check below. EXPECT rather than
// ASSERT lets one run report each default that is off.
void ExpectDefaults(TfrxDesignerForm* D) {
  EXPECT_DOUBLE_EQ(D->Scale(), 1);
  EXPECT_TRUE(D->ShowGrid());
  EXPECT_TRUE(D->GridAlign());
  EXPECT_TRUE(D->ShowRulers());
  EXPECT_TRUE(D->ShowGuides());
  EXPECT_EQ(D->Units(), duCM);
  EXPECT_EQ(D->OldUnits(), duCM);
  EXPECT_DOUBLE_EQ(D->GridSize1(), 0.1);
  EXPECT_DOUBLE_EQ(D->GridSize2(), 0.1);
  EXPECT_DOUBLE_EQ(D->GridSize3(), 4);
  EXPECT_DOUBLE_EQ(D->GridSize4(), 4);
  EXPECT_EQ(U8(D->CodeWindow()->Font()->Name()), "Courier New");
  EXPECT_EQ(D->CodeWindow()->Font()->Size(), 10);
  EXPECT_EQ(U8(D->MemoFontName()), "Arial");
  EXPECT_EQ(D->MemoFontSize(), 10);
  EXPECT_TRUE(D->UseObjectFont());
  EXPECT_EQ(D->WorkspaceColor(), clWindow);
  EXPECT_EQ(D->ToolsColor(), clWindow);
  EXPECT_TRUE(D->EditAfterInsert());
  EXPECT_TRUE(D->DropFields());
  EXPECT_TRUE(D->ShowStartup());
  EXPECT_EQ(D->RecentFiles()->Count(), 0);
}

// AlignTB and ExtraToolsTB start hidden while the other three toolbars show, so a test that wants
// to prove visibility is stored has to turn one of the hidden ones on.
void ExpectDefaultLayout(TfrxDesignerForm* D) {
  EXPECT_EQ(D->WindowState(), wsMaximized);
  EXPECT_EQ(D->Inspector()->HostDockSite(), D->LeftDockSite2);
  EXPECT_EQ(D->ReportTree()->HostDockSite(), D->LeftDockSite2);
  EXPECT_EQ(D->DataTree()->HostDockSite(), D->RightDockSite);
  EXPECT_EQ(D->WatchList()->HostDockSite(), D->CodeDockSite);
  EXPECT_FALSE(D->AlignTB->Visible());
  EXPECT_FALSE(D->ExtraToolsTB->Visible());
  EXPECT_TRUE(D->StandardTB->Visible());
  EXPECT_TRUE(D->TextTB->Visible());
  EXPECT_TRUE(D->FrameTB->Visible());
}

TEST_F(DesignerOptions, FirstStartTakesTheBuiltInLayout) {
  // Nothing stored, and a store holding everything but "Scale": both are a first start.
  for (const char* text : {"", "[Form4.TfrxDesignerForm]\nShowGrid=0\nUnits=2\n"}) {
    SCOPED_TRACE(text);
    // Close comes before the new text is written: closing saves the options and would otherwise
    // overwrite the prepared file.
    Close();
    UseIniFile(text);
    Open();
    // The second store says ShowGrid=0 and Units=2, yet the grid must be on and the unit duCM.
    // Without "Scale" the other keys are ignored, which is why later tests put a Scale line into
    // their stores.
    ExpectDefaults(D);
    ExpectDefaultLayout(D);
  }
}

// The values set differ from the defaults, for example 0.25 against 0.1 for the first grid, so a
// key that is not saved or not read shows up as its default after the reopening.
TEST_F(DesignerOptions, EveryKeyComesBackFromEachKindOfStore) {
  struct {
    const char* Name;
    std::function<void()> Use;
  } stores[] = {
      {"ini file", [&] { Report->SetIniFile(FromU8((Dir / "round.ini").string())); }},
      {"registry store", [&] { Report->SetIniFile(u"\\Software\\Fenwic Test\\Designer"); }},
      {"memory ini", [&] {
         // The name is copied into the factory because this local is gone by the time the factory
         // runs. A TMemIniFile keeps changes in memory until it is flushed, so this case passes
         // only if the designer calls UpdateFile before it lets the store go.
         const String f = FromU8((Dir / "mem.ini").string());
         Store = [f] { return new TMemIniFile(f); };
       }},
  };
  for (const auto& s : stores) {
    SCOPED_TRACE(s.Name);
    // Cleared before Use, which may set it again. A factory left from an earlier turn would win
    // over the report's ini file, and the wrong store would be tested.
    Store = nullptr;
    s.Use();
    Open();
    D->SetScale(1.5);
    D->SetShowGrid(false);
    D->SetGridAlign(false);
    D->SetShowRulers(false);
    D->SetShowGuides(false);
    D->SetGridSize1(0.25);
    D->SetGridSize2(0.2);
    D->SetGridSize3(8);
    D->SetGridSize4(6);
    D->SetUnits(duInches);
    D->SetOldUnits(duInches);
    D->CodeWindow()->Font()->SetName(u"Monospace");
    D->CodeWindow()->Font()->SetSize(13);
    D->SetMemoFontName(u"Sans");
    D->SetMemoFontSize(12);
    D->SetUseObjectFont(false);
    D->SetWorkspaceColor(static_cast<TColor>(0x123456));
    D->SetToolsColor(static_cast<TColor>(0x00FF00));
    D->Workspace()->SetGridLCD(true);
    D->SetEditAfterInsert(false);
    D->RecentFiles()->Clear();
    // Comma, blank and quote are the characters that a comma-separated list must escape.
    // Unescaped, the first name would come back as two, "/tmp/a" and "b.do3".
    for (const char16_t* n : {u"/tmp/a, b.do3", u"/tmp/with blank.do3", u"/tmp/\"quoted\".do3"}) D->RecentFiles()->Add(n);
    D->Workspace()->SetFreeBandsPlacement(true);
    D->Workspace()->SetGapBetweenBands(9);
    D->Workspace()->SetShowBandCaptions(false);
    D->SetDropFields(false);
    D->SetShowStartup(false);
    // A value in an ini file ends with its line, so the line break has to be encoded when written
    // and decoded when read.
    D->WatchList()->Watches()->SetText(u"Page#\r\n[Date] + 1");
    D->Inspector()->SetSplitterPos(70);
    // Hidden by default, so finding it visible after the reopening proves that the toolbar's state
    // was stored.
    D->AlignTB->SetVisible(true);
    // Saves everything set above. The next Open builds a new designer, so the values checked below
    // can have come only from the store.
    Close();
    Open();
    EXPECT_DOUBLE_EQ(D->Scale(), 1.5);
    EXPECT_FALSE(D->ShowGrid());
    EXPECT_FALSE(D->GridAlign());
    EXPECT_FALSE(D->ShowRulers());
    EXPECT_FALSE(D->ShowGuides());
    EXPECT_DOUBLE_EQ(D->GridSize1(), 0.25);
    EXPECT_DOUBLE_EQ(D->GridSize2(), 0.2);
    EXPECT_DOUBLE_EQ(D->GridSize3(), 8);
    EXPECT_DOUBLE_EQ(D->GridSize4(), 6);
    // Only the user's unit is checked, as that is the one the "Units" key holds. The unit shown
    // can differ from it.
    EXPECT_EQ(D->OldUnits(), duInches);
    EXPECT_EQ(U8(D->CodeWindow()->Font()->Name()), "Monospace");
    EXPECT_EQ(D->CodeWindow()->Font()->Size(), 13);
    EXPECT_EQ(U8(D->MemoFontName()), "Sans");
    EXPECT_EQ(D->MemoFontSize(), 12);
    EXPECT_FALSE(D->UseObjectFont());
    EXPECT_EQ(D->WorkspaceColor(), static_cast<TColor>(0x123456));
    EXPECT_EQ(D->ToolsColor(), static_cast<TColor>(0x00FF00));
    EXPECT_TRUE(D->Workspace()->GridLCD());
    EXPECT_FALSE(D->EditAfterInsert());
    // ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(D->RecentFiles()->Count(), 3);
    EXPECT_EQ(U8(D->RecentFiles()->Strings(0)), "/tmp/a, b.do3");
    EXPECT_EQ(U8(D->RecentFiles()->Strings(1)), "/tmp/with blank.do3");
    EXPECT_EQ(U8(D->RecentFiles()->Strings(2)), "/tmp/\"quoted\".do3");
    EXPECT_TRUE(D->Workspace()->FreeBandsPlacement());
    EXPECT_EQ(D->Workspace()->GapBetweenBands(), 9);
    EXPECT_FALSE(D->Workspace()->ShowBandCaptions());
    EXPECT_FALSE(D->DropFields());
    EXPECT_FALSE(D->ShowStartup());
    // The watch list is one value of two lines; every kind of store gives both back.
    ASSERT_EQ(D->WatchList()->Watches()->Count(), 2);
    EXPECT_EQ(U8(D->WatchList()->Watches()->Strings(0)), "Page#");
    EXPECT_EQ(U8(D->WatchList()->Watches()->Strings(1)), "[Date] + 1");
    EXPECT_EQ(D->Inspector()->SplitterPos(), 70);
    EXPECT_TRUE(D->AlignTB->Visible());
    EXPECT_EQ(D->WatchList()->HostDockSite(), D->CodeDockSite);
    Close();
  }
}

TEST_F(DesignerOptions, KeysAreWrittenInTheirSectionsAndTheUserUnitIsStored) {
  UseIniFile("");
  Open();
  D->SetUnits(duPixels);
  D->SetOldUnits(duInches);  // the unit shown is a page's, the user's unit is inches
  Close();
  auto ini = ReadIni();
  // The fallbacks here are values the test would reject, -1 for the unit and true for LocalizedOI,
  // so a missing key cannot pass for a stored one.
  EXPECT_EQ(ini->ReadInteger(kDesigner, u"Units", -1), 1);
  EXPECT_TRUE(ini->ValueExists(kDesigner, u"Scale"));
  EXPECT_FALSE(ini->ReadBool(kDesigner, u"LocalizedOI", true));
  EXPECT_TRUE(ini->ValueExists(u"Form4.TfrxObjectInspector", u"SplitPos"));
  EXPECT_TRUE(ini->ValueExists(u"Form4.TfrxObjectInspector", u"Split1Pos"));
  // LeftDockSite1 is expected too, although the default layout puts none of the four tool windows
  // there: a dock site gets its section even when it is not in use.
  for (const char16_t* s : {u"Form4.TfrxDesignerForm", u"Form4.TfrxObjectInspector", u"Form4.TfrxDataTreeForm",
                            u"Form4.TfrxReportTreeForm", u"Form4.TfrxWatchForm", u"ToolBar4.StandardTB",
                            u"ToolBar4.TextTB", u"ToolBar4.FrameTB", u"ToolBar4.AlignTB", u"ToolBar4.ExtraToolsTB",
                            u"Dock4.LeftDockSite1", u"Dock4.LeftDockSite2", u"Dock4.RightDockSite",
                            u"Dock4.CodeDockSite"})
    EXPECT_TRUE(ini->SectionExists(s)) << U8(s);
}

TEST_F(DesignerOptions, AbsurdStoredValuesAreClampedOrTakeTheDefaults) {
  std::string recent;
  // Builds "/r/f0.do3,/r/f1.do3" and so on up to f999, with no comma before the first name.
  for (int i = 0; i < 1000; ++i) recent += (i ? "," : "") + std::string("/r/f") + std::to_string(i) + ".do3";
  struct {
    const char* Lines;
    std::function<void(TfrxDesignerForm*)> Check;
  } cases[] = {
      {"Scale=-1", [](TfrxDesignerForm* W) { EXPECT_DOUBLE_EQ(W->Scale(), 1); }},
      {"Scale=1000000000", [](TfrxDesignerForm* W) { EXPECT_DOUBLE_EQ(W->Scale(), 20); }},
      {"Scale=abc", [](TfrxDesignerForm* W) { EXPECT_DOUBLE_EQ(W->Scale(), 1); }},
      {"Units=7", [](TfrxDesignerForm* W) { EXPECT_EQ(W->OldUnits(), duCM); }},
      {"Units=-3", [](TfrxDesignerForm* W) { EXPECT_EQ(W->OldUnits(), duCM); }},
      {"Grid1=0\nGrid2=0\nGrid3=0\nGrid4=0",
       [](TfrxDesignerForm* W) {
         // A grid step of zero is replaced by that grid's own default, 0.1 for the first two and 4
         // for the others.
         EXPECT_DOUBLE_EQ(W->GridSize1(), 0.1);
         EXPECT_DOUBLE_EQ(W->GridSize2(), 0.1);
         EXPECT_DOUBLE_EQ(W->GridSize3(), 4);
         EXPECT_DOUBLE_EQ(W->GridSize4(), 4);
       }},
      {"Grid1=-5\nGrid3=1e12", [](TfrxDesignerForm* W) {
         // Out-of-range grid steps go back to the default and not to the nearest limit: 1e12 gives
         // 4. Scale differs, as 1000000000 is cut to 20 while -1 gives 1.
         EXPECT_DOUBLE_EQ(W->GridSize1(), 0.1);
         EXPECT_DOUBLE_EQ(W->GridSize3(), 4);
       }},
      {"ScriptFontSize=0\nMemoFontSize=-4\nScriptFontName=\nMemoFontName=  ",
       [](TfrxDesignerForm* W) {
         // Sizes of zero or less and names that are empty or blank count as not stored.
         EXPECT_EQ(W->CodeWindow()->Font()->Size(), 10);
         EXPECT_EQ(W->MemoFontSize(), 10);
         EXPECT_EQ(U8(W->CodeWindow()->Font()->Name()), "Courier New");
         EXPECT_EQ(U8(W->MemoFontName()), "Arial");
       }},
      {"BandsGap=1000000000", [](TfrxDesignerForm* W) { EXPECT_EQ(W->Workspace()->GapBetweenBands(), 4); }},
      {"WorkspaceColor=0", [](TfrxDesignerForm* W) { EXPECT_EQ(W->WorkspaceColor(), static_cast<TColor>(0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lines);
    // The previous case's window saves on closing, so it must be gone before this case's file is
    // written.
    Close();
    const std::string lines = c.Lines;
    // "Units=7" becomes "Scale=1" followed by "Units=7", as without a Scale key the store would
    // pass for a first start and the odd value would never be looked at. Lines that begin with
    // Scale themselves get no second one.
    UseIniFile("[Form4.TfrxDesignerForm]\n" + (lines.find("Scale=") == 0 ? "" : std::string("Scale=1\n")) + lines + "\n");
    Open();
    c.Check(D);
  }
  // The inspector's splitters and a thousand recent names.
  Close();
  UseIniFile("[Form4.TfrxObjectInspector]\nSplitPos=1000000\nSplit1Pos=3\n[Form4.TfrxDesignerForm]\nScale=1\n"
             "RecentFiles=" + recent + "\n");
  Open();
  // The stored 1000000 is cut to half the inspector's width, and the 3 for the other splitter is
  // raised to 65.
  EXPECT_EQ(D->Inspector()->SplitterPos(), D->Inspector()->Width() / 2);
  EXPECT_EQ(D->Inspector()->Splitter1Pos(), 65);
  ASSERT_EQ(D->RecentFiles()->Count(), 8);
  // Of the thousand names eight remain, and the last stored one is among them, so the list is
  // shortened from its front.
  EXPECT_EQ(U8(D->RecentFiles()->Strings(7)), "/r/f999.do3");
}

// Black is the number 0, which is easily mistaken for "no colour stored" and replaced by clWindow.
// The Scale of 2 beside it shows that the store was really read.
TEST_F(DesignerOptions, BlackIsAColourLikeAnyOther) {
  UseIniFile("");
  Open();
  D->SetWorkspaceColor(static_cast<TColor>(0));
  D->SetScale(2);
  Close();
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(ReadIni()->ReadInteger(kDesigner, u"WorkspaceColor", -1), 0);
  EXPECT_DOUBLE_EQ(ReadIni()->ReadFloat(kDesigner, u"Scale", 0), 2);
  Open();
  EXPECT_EQ(D->WorkspaceColor(), static_cast<TColor>(0));
  EXPECT_DOUBLE_EQ(D->Scale(), 2);
}

TEST_F(DesignerOptions, AStoreThatRaisesGivesTheDefaultLayout) {
  Store = [] { return new TFailingIni(true, false); };
  Open();
  ExpectDefaults(D);
  ExpectDefaultLayout(D);
  // A store that cannot even be made.
  Close();
  // Here the factory itself raises, so GetIniFile throws and there is no store object at all. The
  // return type is spelled out because a lambda that only throws would be deduced as returning
  // void.
  Store = []() -> TCustomIniFile* { throw EIniFileException(u"no store"); };
  Open();
  ExpectDefaults(D);
  // Closing says that the options could not be stored.
  TTestDialogResponder dialogs;
  Close();
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(DesignerOptions, AStoreThatCannotBeWrittenDoesNotStopTheClose) {
  Store = [] { return new TFailingIni(false, true); };
  Open();
  TTestDialogResponder dialogs;
  // The answer is given before the close, as the question comes up inside D->Close().
  dialogs.Answer(mrNo);  // the close question: the changes are not saved
  // The fixture's Close would clear this flag and no question would be asked, so the steps of that
  // helper are written out here.
  D->SetModified(true);
  D->Close();
  Application->ProcessMessages();
  D = nullptr;
  // The report has lost its designer, which shows that the window went away although the write had
  // raised.
  EXPECT_EQ(Report->Designer(), nullptr);
  bool said = false;
  // The save question is among the dialogs as well, so the list is searched instead of being
  // expected to hold one entry.
  for (const auto& q : dialogs.Shown())
    if (q.Kind == TDialogKind::Message && q.Text.find(u"store not writable") != String::npos) said = true;
  EXPECT_TRUE(said);
}

TEST_F(DesignerOptions, APreviewDesignerSavesNothingAndRestoresOnlyPart) {
  UseIniFile("[Form4.TfrxDesignerForm]\nScale=1.25\n[Form4.TfrxDataTreeForm]\nDock4=LeftDockSite1\n"
             "[Form4.TfrxObjectInspector]\nDock4=RightDockSite\n[Dock4.RightDockSite]\nWidth=333\n");
  // Taken before the designer exists. The size backs up the time, which may be too coarse for a
  // quick rewrite: storing Scale=3 in place of Scale=1.25 would change the length.
  const auto before = fs::last_write_time(Dir / "designer.ini");
  const auto size = fs::file_size(Dir / "designer.ini");
  Preview = NewReport();
  Preview->SetIniFile(Report->IniFile());
  // Built by hand because Open makes the preview report and shows the window in one go, leaving no
  // moment to give that report its ini file. An empty factory sends the designer to that file.
  D = new TStoreDesigner(Preview.get(), true, nullptr, String());
  Preview->SetDesigner(D);
  D->SetBounds(0, 0, 1000, 700);
  D->Show();
  EXPECT_DOUBLE_EQ(D->Scale(), 1.25);
  // The inspector takes its stored dock site, whereas the data tree's stored site and the stored
  // dock width of 333 below are ignored.
  EXPECT_EQ(D->Inspector()->HostDockSite(), D->RightDockSite);
  EXPECT_NE(D->DataTree()->HostDockSite(), D->LeftDockSite1);
  EXPECT_NE(D->RightDockSite->Width(), 333);
  D->SetScale(3);
  Close();
  EXPECT_EQ(fs::last_write_time(Dir / "designer.ini"), before);
  EXPECT_EQ(fs::file_size(Dir / "designer.ini"), size);
}

TEST_F(DesignerOptions, ARenamedToolWindowStopsTheDockArrangement) {
  UseIniFile("");
  Open();
  // Only the component's name changes. Its section is still found under the class name below,
  // while the sections of all four dock sites are left out. The rename has to come before Close,
  // which does the saving.
  D->ReportTree()->SetName(u"MyReportTree");
  Close();
  auto ini = ReadIni();
  EXPECT_TRUE(ini->SectionExists(u"Form4.TfrxReportTreeForm"));
  for (const char16_t* s : {u"Dock4.LeftDockSite1", u"Dock4.LeftDockSite2", u"Dock4.RightDockSite", u"Dock4.CodeDockSite"})
    EXPECT_FALSE(ini->SectionExists(s)) << U8(s);
}

TEST_F(DesignerOptions, RestoreDefaultPutsTheLayoutBack) {
  UseIniFile("[Form4.TfrxDesignerForm]\nScale=2\nShowGrid=0\n");
  Open();
  // Shows first that the stored values took effect; otherwise the defaults checked below would
  // prove nothing.
  EXPECT_DOUBLE_EQ(D->Scale(), 2);
  // Works on the open window, with no reopening, even though the store still holds Scale=2 and
  // ShowGrid=0.
  D->RestoreState(true, false);
  ExpectDefaults(D);
}

// --- languages

class DesignerLanguages : public DesignerOptions {
 protected:
  // The base SetUp runs first, since it empties and creates the folder. One language file replaces
  // two texts, 2378 for the File menu and 2475 for the language menu. The other is broken but must
  // still be listed.
  void SetUp() override {
    DesignerOptions::SetUp();
    fs::create_directories(Dir / "lang");
    std::ofstream(Dir / "lang" / "testish.frc")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Resources CodePage=\"1252\">\n"
           "<StrRes Name=\"2378\" Text=\"&amp;Fichier\"/>\n<StrRes Name=\"2475\" Text=\"Langue\"/>\n</Resources>\n";
    std::ofstream(Dir / "lang" / "broken.frc") << "<Resources CodePage=\"x\">";
    Languages = FromU8((Dir / "lang").string());
    // The resource table outlives the test, so the texts are kept before a language can replace
    // them, and TearDown puts them back.
    OldFile = GetResourceTable()->GetTextById(2378);
    OldLang = GetResourceTable()->GetTextById(2475);
    // Must happen before Open, as the language menu is filled from the list made here.
    GetResourceTable()->BuildLanguages(Languages);
  }
  // Restores the two texts that testish.frc replaces and rebuilds the language list from the
  // program's folder, so later tests see neither. The base TearDown then finds no open window and
  // deletes the language files.
  void TearDown() override {
    Close();
    GetResourceTable()->Add(u"2378", OldFile);
    GetResourceTable()->Add(u"2475", OldLang);
    GetResourceTable()->BuildLanguages(GetExePath());
    DesignerOptions::TearDown();
  }
  // Searches by tag, because choosing a language changes the caption, from the old text to
  // "Langue" for example. Null means that the View menu has no such entry.
  TMenuItem* LangMenu() {
    for (Integer i = 0; i < D->ViewMenu->Count(); ++i)
      if (D->ViewMenu->Items(i)->Tag() == 2475) return D->ViewMenu->Items(i);
    return nullptr;
  }
  // Gives null when either the menu or the item is missing, so tests assert on it before use. The
  // caption is the file's base name with a capital: testish.frc is "Testish". It is looked up anew
  // on each call, so no pointer is held across a click.
  TMenuItem* Item(const char16_t* Caption) {
    TMenuItem* m = LangMenu();
    for (Integer i = 0; m && i < m->Count(); ++i)
      if (m->Items(i)->Caption() == Caption) return m->Items(i);
    return nullptr;
  }
  String OldFile, OldLang;
};

TEST_F(DesignerLanguages, TheStoredLanguageOnlyTicksItsItem) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Diva Rirazez\\Resources", true));
    // Upper case on purpose: the item is captioned "Testish" and must be ticked all the same, so
    // the match ignores case. The inner block releases the registry object before the designer
    // opens.
    reg.WriteString(u"Language", u"TESTISH");
  }
  Open();
  ASSERT_TRUE(LangMenu());
  EXPECT_EQ(U8(LangMenu()->Caption()), U8(OldLang));
  ASSERT_TRUE(Item(u"Testish"));
  EXPECT_TRUE(Item(u"Testish")->Checked());
  EXPECT_TRUE(Item(u"Testish")->RadioItem());
  EXPECT_FALSE(Item(u"Broken")->Checked());
  // Nothing was loaded at start.
  EXPECT_EQ(U8(D->FileMenu->Caption()), U8(OldFile));
}

TEST_F(DesignerLanguages, ChoosingALanguageRelabelsTheWindow) {
  for (bool keyExists : {false, true}) {
    SCOPED_TRACE(keyExists);
    Close();
    // The turn before has loaded "&Fichier" into the shared table. Without this reset the second
    // turn would start with the new captions and the click would prove nothing.
    GetResourceTable()->Add(u"2378", OldFile);
    GetResourceTable()->Add(u"2475", OldLang);
    TRegistry reg;
    // Both turns start without the key, and only the second creates it, still with no Language
    // value in it.
    reg.DeleteKey(u"\\Software\\Diva Rirazez\\Resources");
    if (keyExists) ASSERT_TRUE(reg.CreateKey(u"\\Software\\Diva Rirazez\\Resources"));
    Open();
    ASSERT_TRUE(Item(u"Testish"));
    Item(u"Testish")->Click();
    EXPECT_EQ(U8(D->FileMenu->Caption()), "&Fichier");
    EXPECT_EQ(U8(LangMenu()->Caption()), "Langue");
    EXPECT_TRUE(Item(u"Testish")->Checked());
    // A separate read-only object, so that the check cannot itself create the key whose absence it
    // tests.
    TRegistry check(KEY_READ);
    // The chain stops at the first failure, so the value is read only when key and value exist.
    // The choice is stored under the item's caption, and only where the key was there already.
    const bool stored = check.OpenKeyReadOnly(u"\\Software\\Diva Rirazez\\Resources") &&
                        check.ValueExists(u"Language") && check.ReadString(u"Language") == u"Testish";
    EXPECT_EQ(stored, keyExists);
    EXPECT_EQ(check.KeyExists(u"\\Software\\Diva Rirazez\\Resources"), keyExists) << "the key is never created";
  }
}

TEST_F(DesignerLanguages, AnUnreadableLanguageFileSaysSoAndLeavesTheDesignerUsable) {
  Open();
  // Created after Open, so only dialogs caused by the click are counted.
  TTestDialogResponder dialogs;
  ASSERT_TRUE(Item(u"Broken"));
  Item(u"Broken")->Click();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(D->FileMenu->Caption()), U8(OldFile));
  // A command run after the failed load shows that the designer still works: the new report must
  // contain Memo1.
  D->NewReportCmd->Execute();
  EXPECT_TRUE(Report->FindObject(u"Memo1"));
}

TEST_F(DesignerLanguages, NoLanguageFilesNoMenu) {
  // The store folder exists but holds no language files. Languages still names the folder with two
  // of them, so the missing menu shows that it follows the table's list.
  GetResourceTable()->BuildLanguages(FromU8((Dir / "store").string()));
  Open();
  EXPECT_EQ(LangMenu(), nullptr);
}

}  // namespace
