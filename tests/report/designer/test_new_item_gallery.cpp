// The New... gallery on the designer window: the wizard and template lists, OK acting on the
// active tab only, wizards run on a double click, templates loaded or inherited, damaged
// templates, a wizard's button picture added once, and the save question before a changed
// report is replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxStdWizard.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/TestText.h"

namespace fs = std::filesystem;

namespace {

using namespace dialogtest;

// A report with a data page and one page whose title band holds a single memo. The memo's name is
// left as "%s" so that a test can recognise which template was loaded.
const char* kTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
    "<TfrxReport Version=\"4.15\"><TfrxDataPage Name=\"Data\"/><TfrxReportPage Name=\"Page1\">"
    "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"30\"><TfrxMemoView Name=\"%s\" Width=\"100\" Height=\"20\" "
    "Text=\"from the template\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";

// Puts the name in by replacing the two characters of "%s" in a copy; no printf formatting takes
// place. The name is inserted unescaped, so it must not contain characters that are special in an
// XML attribute. For "B" the memo reads Name="B".
std::string TemplateText(const std::string& MemoName) {
  std::string s = kTemplate;
  s.replace(s.find("%s"), 2, MemoName);
  return s;
}

// Binary mode writes the bytes as given, which the picture case needs for its line-break and zero
// bytes. The stream closes when the function returns, so the file is complete before the gallery
// reads it.
void WriteFile(const fs::path& P, const std::string& Text) {
  std::ofstream out(P, std::ios::binary);
  out << Text;
}

// A wizard that records its runs and answers what the test asks.
struct TProbeLog {
  // Counts the calls of Execute, so a wizard that is started twice by one command is noticed.
  int Runs = 0;
  // What the next run returns from Execute; the designer's change flag is expected to follow it.
  bool Answer = true;
  // The owner the wizard had when it ran, kept only for comparison; the test does not use it to
  // reach the object.
  TComponent* Owner = nullptr;
};
// Global because a test registers just the class and never gets hold of the wizard object that is
// made from it. A test resets it before each round.
TProbeLog gProbe;

// Draws no window of its own, so a run ends at once and needs no script for a second dialog.
class TProbeWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TProbeWizard, TfrxCustomWizard)
 public:
  explicit TProbeWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override { return u"Probe"; }
  // Records the run and its owner while the wizard object still exists, then gives back the answer
  // set by the test.
  bool Execute() override {
    ++gProbe.Runs;
    gProbe.Owner = Owner();
    return gProbe.Answer;
  }
};

}  // namespace

// Placed at file scope between the two unnamed namespace blocks; the class can still be named
// here, since members of an unnamed namespace are visible in the rest of the same source file.
FENWIC_IMPLEMENT_CREATABLE(TProbeWizard, TfrxCustomWizard)

namespace {

// The point of a list view where Item lies (found by the view's own hit test).
TPoint ItemPoint(TListView* LV, TListItem* Item) {
  // Probes a grid of points 3 pixels apart, starting at 2 (2, 5, 8 and so on), row by row, and
  // returns the first one that hits the item. No knowledge of the view's layout is needed, but an
  // item scrolled out of sight is not found.
  for (Integer y = 2; y < LV->Height(); y += 3)
    for (Integer x = 2; x < LV->Width(); x += 3)
      if (LV->GetItemAt(x, y) == Item) return TPoint(x, y);
  // Marks the test as failed yet returns a point, because ASSERT cannot be used in a function that
  // returns a value.
  ADD_FAILURE() << "the item is not shown";
  return TPoint(0, 0);
}

// Compares the full caption with letter case, so "Standard Report" does not match "Standard Report
// Wizard". Returns null when nothing matches; ClickItem reports that as a failure.
TListItem* ItemCaptioned(TListView* LV, const std::string& Caption) {
  for (Integer i = 0; i < LV->Items()->Count(); ++i)
    if (U8(LV->Items()->Item(i)->Caption()) == Caption) return LV->Items()->Item(i);
  return nullptr;
}

// The item a user's click leaves selected. (Clicks on list view items do not reach the
// items in the offscreen test platform; a double click does reach the view.)
void ClickItem(TListView* LV, TListItem* Item) {
  // An ASSERT leaves only this helper, not the calling test. It keeps a null item from being
  // selected, and the second one makes sure that the view accepted the selection.
  ASSERT_NE(Item, nullptr);
  LV->SetSelected(Item);
  ASSERT_EQ(LV->Selected(), Item);
}

// The designer window on a report holding one memo "Original", its template folder a new
// temporary folder under the program's folder.
class NewItemGallery : public ::testing::Test {
 protected:
  // Builds the report first and the designer on it afterwards, and leaves the change flag off so
  // that a later true value comes from the action under test.
  void SetUp() override {
    Application->Initialize();
    // The process id keeps test programs that run side by side out of each other's folder. Lying
    // under the program's folder matters too: the inheritance test expects a parent name relative
    // to it.
    Dir = fs::path(U8(GetExePath())) / ("gallery-templates-" + std::to_string(::getpid()));
    // Removes what an aborted run with the same process id may have left behind, as a stray
    // template would change the lists.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    // Each object is created with its parent as owner and is not deleted here; the tree goes away
    // with the report.
    auto* data = new TfrxDataPage(Report.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    auto* band = new TfrxReportTitle(page);
    band->SetName(u"ReportTitle1");
    auto* memo = new TfrxMemoView(band);
    memo->SetName(u"Original");
    Designer = new TfrxDesignerForm(nullptr, Report.get());
    Report->SetDesigner(Designer);
    Designer->SetBounds(0, 0, 1000, 700);
    Designer->Show();
    Designer->SetTemplatePath(Utf8ToString(Dir.string()));
    // A changed report brings up the save question before it is replaced, which would stand in the
    // way of tests that have no answer ready.
    Designer->SetModified(false);
  }
  // The flag is cleared before closing, and messages still waiting after Close are handled while
  // the report exists, because the window works on it. The folder goes last.
  void TearDown() override {
    Designer->SetModified(false);
    Designer->Close();
    Application->ProcessMessages();
    Report.reset();
    fs::remove_all(Dir);
  }

  // Opens the gallery as the New... command does (created, shown modally, freed), with the
  // steps run while it is open.
  void RunGallery(std::vector<std::function<void(TfrxNewItemForm&)>> Steps) {
    // The script must be in place before the command, which shows the gallery modally and returns
    // only after it has closed. The steps therefore have to end by closing the window, through a
    // button or a double click. The local variable keeps the script alive until then.
    auto script = WhenOpen<TfrxNewItemForm>(std::move(Steps));
    Designer->NewItemCmdExecute(nullptr);
    Application->ProcessMessages();
  }

  // Template folder of this test, emptied and created in SetUp and removed in TearDown.
  fs::path Dir;
  // Owned by the fixture and released in TearDown after the designer window has closed.
  std::unique_ptr<TfrxReport> Report;
  // Plain pointer to the designer window; TearDown closes it and does not delete it.
  TfrxDesignerForm* Designer = nullptr;
};

TEST_F(NewItemGallery, ListsTheWizardsAndTheSortedTemplates) {
  // The files are chosen to test filter and order: an upper-case extension, a capital, accented
  // letters, a blank in a name and a text file that must be left out.
  WriteFile(Dir / "beta.do3", TemplateText("B"));
  WriteFile(Dir / "Alpha list.do3", TemplateText("A"));
  WriteFile(Dir / "ÄÖ report.DO3", TemplateText("C"));
  WriteFile(Dir / "notes.txt", "not a template");
  TStringList raw;
  Designer->GetTemplateList(&raw);
  // Three of the four files count: ".DO3" is accepted as well as ".do3", and notes.txt is not.
  EXPECT_EQ(raw.Count(), 3) << StringToUtf8(raw.Text());
  RunGallery({[&](TfrxNewItemForm& f) {
    EXPECT_EQ(U8(f.Caption()), "New Item");
    EXPECT_EQ(U8(f.ItemsTab->Caption()), "Items");
    EXPECT_EQ(U8(f.TemplateTab->Caption()), "Templates");
    EXPECT_EQ(U8(f.InheritCB->Caption()), "Inherit the report");
    EXPECT_FALSE(f.InheritCB->Checked());
    EXPECT_EQ(f.Pages->ActivePage(), f.ItemsTab);
    EXPECT_TRUE(f.ItemsLV->ReadOnly());
    EXPECT_EQ(f.ItemsLV->LargeImages(), GetResourceTable()->WizardImages());
    // The registry in order, each entry with its picture.
    TfrxWizardCollection* r = GetWizardRegistry();
    // The loop below uses the registry's count to index the view, so unequal counts must stop the
    // step first.
    ASSERT_EQ(f.ItemsLV->Items()->Count(), r->Count());
    std::vector<std::string> captions;
    for (Integer i = 0; i < r->Count(); ++i) {
      TListItem* li = f.ItemsLV->Items()->Item(i);
      // A wizard item carries a pointer to its registry entry, which ties the picked item to the
      // class to run.
      EXPECT_EQ(li->Data(), r->Items(i));
      EXPECT_EQ(li->ImageIndex(), r->Items(i)->ButtonImageIndex);
      captions.push_back(U8(li->Caption()));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Standard Report Wizard", "Standard Report", "Dot-Matrix Report Wizard",
                                                  "Dot-Matrix Report"}));
    std::vector<std::string> templates;
    for (Integer i = 0; i < f.TemplateLV->Items()->Count(); ++i) {
      TListItem* li = f.TemplateLV->Items()->Item(i);
      templates.push_back(U8(li->Caption()));
      EXPECT_EQ(li->ImageIndex(), 5);
      // A template item carries a number in its data pointer instead: its index in Templates(),
      // which leads from the picked item to the file.
      EXPECT_EQ(reinterpret_cast<intptr_t>(li->Data()), i);
    }
    // Letter case and accents do not count in the order.
    EXPECT_EQ(templates, (std::vector<std::string>{"Alpha list.do3", "ÄÖ report.DO3", "beta.do3"}));
    // The caption shows the bare file name while this list holds the full path in the same order:
    // index 2 is beta.do3, the third caption.
    EXPECT_EQ(U8(f.Templates()->Strings(2)), (Dir / "beta.do3").string());
    f.Pages->SetActivePage(f.TemplateTab);
    Shot(f, "gallery.png");
    Click(f.CancelB);
  }});
  // Closing with Cancel must leave the open report as it was.
  EXPECT_NE(Report->FindObject(u"Original"), nullptr);
}

TEST_F(NewItemGallery, OkActsOnlyOnTheActiveTabsSelection) {
  WriteFile(Dir / "List.do3", TemplateText("FromTemplate"));
  struct TCase {
    const char* Name;
    // What to select on each tab, and which tab is in front when OK is pressed.
    bool PickTemplate, PickWizard, EndOnTemplates;
  } cases[] = {{"Items active, only a template picked", true, false, false},
               {"Templates active, only a wizard picked", false, true, true},
               {"nothing picked on either", false, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RunGallery({[&](TfrxNewItemForm& f) {
      // Item 1 is "Standard Report", which would replace the report at once, so running it by
      // mistake would make "Original" disappear.
      if (c.PickWizard) ClickItem(f.ItemsLV, f.ItemsLV->Items()->Item(1));
      if (c.PickTemplate) {
        f.Pages->SetActivePage(f.TemplateTab);
        ClickItem(f.TemplateLV, f.TemplateLV->Items()->Item(0));
      }
      // Set after the picks, because picking a template brings its tab to the front. In the first
      // case the template stays selected while the Items tab, with nothing selected, is the active
      // one.
      f.Pages->SetActivePage(c.EndOnTemplates ? f.TemplateTab : f.ItemsTab);
      Click(f.OkB);
    }});
    // Neither list's selection may have been used: no wizard has emptied the report, no template
    // was loaded and the change flag is still off.
    EXPECT_NE(Report->FindObject(u"Original"), nullptr);
    EXPECT_EQ(Report->FindObject(u"FromTemplate"), nullptr);
    EXPECT_FALSE(Designer->Modified());
  }
}

TEST_F(NewItemGallery, ADoubleClickRunsTheWizardAsOkDoes) {
  RunGallery({[&](TfrxNewItemForm& f) {
    // The wizard that needs no further window, so the double click alone carries the whole action
    // through.
    TListItem* empty = ItemCaptioned(f.ItemsLV, "Standard Report");
    ClickItem(f.ItemsLV, empty);
    const TPoint p = ItemPoint(f.ItemsLV, empty);
    // No button is clicked afterwards, so the gallery has to close by itself on the double click.
    SimulateDblClick(f.ItemsLV, p.X, p.Y);
  }});
  // The old memo is gone and a page named Page1 exists again, so the wizard built a new report;
  // unlike loading a template, this counts as a change.
  EXPECT_EQ(Report->FindObject(u"Original"), nullptr);
  EXPECT_NE(Report->FindObject(u"Page1"), nullptr);
  EXPECT_TRUE(Designer->Modified());
}

TEST_F(NewItemGallery, AWizardRunsWithTheWindowAsOwnerAndItsAnswerSetsModified) {
  // Registered without a picture of its own. The gallery lists what the registry holds, so the new
  // entry appears the next time it opens.
  GetWizardRegistry()->Register(TProbeWizard::StaticClass(), nullptr);
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    // Fresh counters for each round; otherwise the second round would count two runs.
    gProbe = TProbeLog();
    gProbe.Answer = answer;
    Designer->SetModified(false);
    RunGallery({[&](TfrxNewItemForm& f) {
      ClickItem(f.ItemsLV, ItemCaptioned(f.ItemsLV, "Probe"));
      Click(f.OkB);
    }});
    EXPECT_EQ(gProbe.Runs, 1);
    EXPECT_EQ(gProbe.Owner, Designer);
    // With false the flag stays off, with true it is set, so the value returned by Execute decides
    // and not the mere fact that a wizard ran.
    EXPECT_EQ(Designer->Modified(), answer);
  }
  // The registry outlives the test, and the listing test expects exactly four entries.
  GetWizardRegistry()->Unregister(TProbeWizard::StaticClass());
}

TEST_F(NewItemGallery, AWizardsButtonPictureIsAddedOnce) {
  TBitmap bmp;
  bmp.SetSize(32, 32);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(TRect(0, 0, 32, 32));
  GetWizardRegistry()->Register(TProbeWizard::StaticClass(), &bmp);
  TImageList* images = GetResourceTable()->WizardImages();
  // Read after Register and before the first opening. The item's image index is later expected to
  // equal this count, which means the picture is appended when the gallery opens: with 4 pictures
  // it would get index 4 and the count would become 5.
  const Integer before = images->Count();
  for (int opening = 0; opening < 2; ++opening) {
    RunGallery({[&](TfrxNewItemForm& f) {
      TListItem* probe = ItemCaptioned(f.ItemsLV, "Probe");
      ASSERT_NE(probe, nullptr);
      EXPECT_EQ(probe->ImageIndex(), before);
      Click(f.CancelB);
    }});
    // The same count after both openings: the second one uses the stored index and adds nothing.
    EXPECT_EQ(images->Count(), before + 1);
  }
  // Starts with a value that no position in an image list has, so the comparison below also fails
  // if the class is not found in the registry.
  Integer index = -2;
  for (Integer i = 0; i < GetWizardRegistry()->Count(); ++i)
    if (GetWizardRegistry()->Items(i)->ClassRef == TProbeWizard::StaticClass()) index = GetWizardRegistry()->Items(i)->ButtonImageIndex;
  EXPECT_EQ(index, before);
  GetWizardRegistry()->Unregister(TProbeWizard::StaticClass());
}

TEST_F(NewItemGallery, ATemplateReplacesTheReportOrBecomesItsParent) {
  // A folder name with a blank and a file name with an accent check that paths pass through the
  // gallery unharmed.
  fs::create_directories(Dir / "Sub folder");
  WriteFile(Dir / "Sub folder" / "Liste é.do3", TemplateText("FromTemplate"));
  Designer->SetTemplatePath(Utf8ToString((Dir / "Sub folder").string()));
  for (bool inherit : {false, true}) {
    SCOPED_TRACE(inherit);
    // Some earlier name has to be there, or the check for an empty file name below would prove
    // nothing.
    Report->SetFileName(u"/tmp/earlier.do3");
    RunGallery({[&](TfrxNewItemForm& f) {
      f.Pages->SetActivePage(f.TemplateTab);
      ClickItem(f.TemplateLV, f.TemplateLV->Items()->Item(0));
      // The box starts unchecked, so a single click turns it on.
      if (inherit) Click(f.InheritCB);
      Click(f.OkB);
    }});
    EXPECT_EQ(Report->FindObject(u"Original"), nullptr);
    TfrxComponent* memo = Report->FindObject(u"FromTemplate");
    ASSERT_NE(memo, nullptr);
    // The same memo arrives in both rounds; only when inherited is it marked as coming from a
    // parent report.
    EXPECT_EQ(memo->IsAncestor(), inherit);
    EXPECT_EQ(Report->FileName(), String());
    EXPECT_FALSE(Designer->Modified());
    // When inherited, the parent is stored relative to the program's folder and with backslashes,
    // whatever separator the platform uses; a plain load leaves it empty.
    const std::string want =
        inherit ? "gallery-templates-" + std::to_string(::getpid()) + "\\Sub folder\\Liste é.do3" : std::string();
    EXPECT_EQ(U8(Report->ParentReport()), want);
  }
}

TEST_F(NewItemGallery, ATemplateLoaderOfTheHostLoadsInstead) {
  WriteFile(Dir / "List.do3", TemplateText("FromTemplate"));
  std::vector<String> asked;
  // With this handler set, the designer leaves the loading to the host. It only notes the name, so
  // whatever the report holds afterwards does not come from the file.
  Report->OnLoadTemplate = [&](TfrxReport* R, const String& Name) {
    asked.push_back(Name);
    EXPECT_EQ(R, Report.get());
  };
  RunGallery({[&](TfrxNewItemForm& f) {
    f.Pages->SetActivePage(f.TemplateTab);
    ClickItem(f.TemplateLV, f.TemplateLV->Items()->Item(0));
    const TPoint p = ItemPoint(f.TemplateLV, f.TemplateLV->Items()->Item(0));
    SimulateDblClick(f.TemplateLV, p.X, p.Y);
  }});
  // The handler refers to local variables of this test, so it is removed before they go out of
  // scope.
  Report->OnLoadTemplate = nullptr;
  // One double click must ask for the template once, by its full path.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(U8(asked[0]), (Dir / "List.do3").string());
  // The report was emptied and the host loaded nothing.
  EXPECT_EQ(Report->FindObject(u"Original"), nullptr);
}

TEST_F(NewItemGallery, ADamagedTemplateIsReportedAndTheDesignerReloaded) {
  // The picture case gives its length of 16 explicitly, because the data contains zero bytes at
  // which a plain C string would end. The last case is well-formed XML with no report page and is
  // expected to load without an error.
  struct TCase {
    const char* Name;
    std::string Text;
    bool Error = true;
  } cases[] = {{"cut off", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\"><TfrxMemoView Name="},
               {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
               {"an unknown class", "<TfrxReport><TfrxNoSuchView Name=\"X\"/></TfrxReport>"},
               {"only a data page", "<?xml version=\"1.0\"?><TfrxReport><TfrxDataPage Name=\"Data\"/></TfrxReport>", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Leaves bad.do3 as the only template, so item 0 is the file of this case.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    WriteFile(Dir / "bad.do3", c.Text);
    // Made anew for each case, so the messages counted below belong to this case alone.
    TTestDialogResponder dialogs;
    RunGallery({[&](TfrxNewItemForm& f) {
      f.Pages->SetActivePage(f.TemplateTab);
      ClickItem(f.TemplateLV, f.TemplateLV->Items()->Item(0));
      Click(f.OkB);
    }});
    // The old report is gone even when loading fails: it is emptied before the template is read.
    EXPECT_EQ(Report->FindObject(u"Original"), nullptr);
    EXPECT_EQ(Report->FileName(), String());
    // The error goes to the application's handler, which shows it.
    size_t boxes = 0;
    // Counts only plain message boxes; each comparison adds 1 or 0.
    for (const auto& r : dialogs.Shown()) boxes += r.Kind == TDialogKind::Message;
    EXPECT_EQ(boxes > 0, c.Error);
    // The designer shows the report as it is now, and takes further commands.
    EXPECT_FALSE(Designer->Modified());
    // Setting the flag and reading it back shows that the designer is not left in a state where it
    // ignores changes.
    Designer->SetModified(true);
    EXPECT_TRUE(Designer->Modified());
    Designer->SetModified(false);
  }
}

TEST_F(NewItemGallery, AChangedReportIsPutToTheSaveQuestionFirst) {
  const fs::path saved = Dir / "saved.do3";
  struct TCase {
    const char* Name;
    TModalResult Answer;
    String FileName;
    // Whether the old report should be gone afterwards, and whether saved.do3 should exist.
    bool Replaced, SavedFile;
  } cases[] = {
      {"Yes saves, then the wizard runs", mrYes, Utf8ToString(saved.string()), true, true},
      {"No goes on without saving", mrNo, Utf8ToString((Dir / "unsaved.do3").string()), true, false},
      {"Cancel keeps everything", mrCancel, Utf8ToString((Dir / "unsaved.do3").string()), false, false},
      {"a save that fails keeps everything", mrYes, Utf8ToString((Dir / "no such folder" / "x.do3").string()), false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removes the file of an earlier case, so that its presence below can only come from this one.
    fs::remove(saved);
    // Rebuild the original report each time.
    Designer->Lock();
    // The designer is locked before the objects it shows are removed, and it is reloaded only when
    // the new tree is complete.
    Report->Clear();
    auto* data = new TfrxDataPage(Report.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    auto* band = new TfrxReportTitle(page);
    band->SetName(u"ReportTitle1");
    (new TfrxMemoView(band))->SetName(u"Original");
    Designer->ReloadReport();
    // The name tells Yes where to save. The last case points into a folder that does not exist, so
    // its save fails.
    Report->SetFileName(c.FileName);
    Designer->SetModified(true);
    TTestDialogResponder dialogs;
    // The answer is laid down before the gallery opens, because the question comes up while the
    // command is still running.
    dialogs.Answer(c.Answer);
    RunGallery({[&](TfrxNewItemForm& f) {
      ClickItem(f.ItemsLV, ItemCaptioned(f.ItemsLV, "Standard Report"));
      Click(f.OkB);
    }});
    // At least one, not exactly one: a failed save may show a further message. ASSERT protects the
    // access to the first entry.
    ASSERT_GE(dialogs.Shown().size(), 1u);
    EXPECT_NE(U8(dialogs.Shown()[0].Text).find("?"), std::string::npos);
    EXPECT_EQ(Report->FindObject(u"Original") == nullptr, c.Replaced);
    EXPECT_EQ(fs::exists(saved), c.SavedFile);
    if (!c.Replaced) {
      // When the report is kept, its changes must still count as unsaved, both after Cancel and
      // after the failed save.
      EXPECT_TRUE(Designer->Modified());
    }
  }
  // An unchanged report is replaced without a question.
  Designer->SetModified(false);
  TTestDialogResponder dialogs;
  dialogs.Strict = true;
  RunGallery({[&](TfrxNewItemForm& f) {
    ClickItem(f.ItemsLV, ItemCaptioned(f.ItemsLV, "Dot-Matrix Report"));
    Click(f.OkB);
  }});
  EXPECT_TRUE(dialogs.Shown().empty());
  // Shows that the wizard did run, so the absence of a question is not simply due to nothing
  // having happened.
  EXPECT_TRUE(Report->DotMatrixReport());
}

TEST_F(NewItemGallery, ParentNamesAreRelativeToTheApplicationFolder) {
  // Ends with a separator, as the cases append a name to it directly.
  const String app = Report->GetApplicationFolder();
  struct TCase {
    String File;
    std::string Want;
  } cases[] = {{app + u"Templates/List.do3", "Templates\\List.do3"},
               {app + u"List.do3", "List.do3"},
               {app + u"a/b/../c/List.do3", "a\\c\\List.do3"}};
  // The application folder is cut off, slashes become backslashes and ".." is resolved:
  // "a/b/../c/List.do3" gives "a\c\List.do3". The files need not exist.
  for (const TCase& c : cases) EXPECT_EQ(U8(frxTemplateParentName(Report.get(), c.File)), c.Want) << U8(c.File);
}

// The road a new user takes: New..., the Standard Report Wizard, a dataset, its fields, a
// group, the layout and a style, Finish; the designer then shows the list report. With
// FENWIC_SCREENSHOT_DIR set each step is saved there.
TEST_F(NewItemGallery, FromNewThroughTheWizardToTheDesignedReport) {
  // A data source without a database: it only answers which fields there are and how wide they
  // are, which is what the wizard asks of it here.
  class TPeople : public TfrxCustomDBDataSet {
   public:
    TPeople() : TfrxCustomDBDataSet(nullptr) { SetUserName(u"People"); }
    void GetFieldList(TStrings* List) override {
      List->Clear();
      for (const char16_t* f : {u"Name", u"First name", u"City", u"Phone", u"Birthday"}) List->Add(f);
    }
    Integer GetDisplayWidth(const String& F) override { return F == u"Birthday" ? 10 : 16; }
  } people;
  // Null when the variable is not set; the steps then run the same way without saving pictures.
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  auto shot = [&](TCustomForm* F, const char* Name) {
    if (dir) SaveControlScreenshot(F, Utf8ToString(std::string(dir) + "/" + Name));
  };
  // The wizard opens from inside a gallery step, so its script is created there but kept in this
  // outer holder, which still exists after the step has returned.
  auto wizard = std::make_shared<std::shared_ptr<TModalScript>>();
  RunGallery({[&](TfrxNewItemForm& f) {
    shot(&f, "gallery.png");
    ClickItem(f.ItemsLV, ItemCaptioned(f.ItemsLV, "Standard Report Wizard"));
    *wizard = WhenOpen<TfrxStdWizardForm>({[&](TfrxStdWizardForm& w) {
      ChooseByKeys(w.DatasetsCB, w.DatasetsCB->Items()->IndexOf(u"People"));
      Click(w.NextB);
      Click(w.AddAllFieldsB);
      // Five fields were added, so index 4 is the last, Birthday. Name, First name, City and Phone
      // remain.
      w.SelectedFieldsLB->SetItemIndex(4);
      Click(w.RemoveFieldB);  // Birthday
      w.SelectedFieldsLB->SetItemIndex(0);
      shot(&w, "wizard-fields.png");
      Click(w.NextB);
      // Counted among the four remaining fields, where index 2 is City.
      w.AvailableFieldsLB->SetItemIndex(2);
      Click(w.AddGroupB);  // City
      Click(w.NextB);
      shot(&w, "wizard-layout.png");
      Click(w.NextB);
      w.StyleLB->SetItemIndex(2);
      // The click handler is called directly after the index is set from code, so the chosen style
      // takes effect.
      w.StyleLBClick(nullptr);
      shot(&w, "wizard-style.png");
      Click(w.FinishB);
    }});
    Click(f.OkB);
  }});
  EXPECT_TRUE(Designer->Modified());
  EXPECT_EQ(Report->FindObject(u"Original"), nullptr);
  auto* group = ObjectAs<TfrxGroupHeader>(Report->FindObject(u"GroupHeader1"));
  ASSERT_NE(group, nullptr);
  // The condition names dataset and field, with the field in double quotes.
  EXPECT_EQ(U8(group->Condition()), "People.\"City\"");
  TfrxComponent* data = Report->FindObject(u"MasterData1");
  ASSERT_NE(data, nullptr);
  // Four objects for the four remaining fields; City stays in the data band although it is also
  // the group field.
  EXPECT_EQ(data->Objects()->Count(), 4);
  ASSERT_NE(Report->Styles()->Find(u"Title"), nullptr);
  // 14211288 is 0xD8D8D8, with the three colour parts equal at 216, so the order of red and blue
  // does not matter.
  EXPECT_EQ(Report->Styles()->Find(u"Title")->Color(), TColor(14211288));  // "Soft gray"
  // The designer shows the new page.
  EXPECT_EQ(Designer->Page(), Report->FindObject(u"Page1"));
  Designer->SetScale(1);
  Application->ProcessMessages();
  shot(Designer, "wizard-result.png");
}

}  // namespace
