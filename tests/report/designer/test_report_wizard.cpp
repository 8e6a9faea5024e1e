// The report wizards: the registry entries, the empty reports, the wizard dialog driven by
// clicks (datasets, field and group moves, page navigation, samples, style sheet) and the
// report Finish builds (bands, memo bounds and texts, groups, columnar and dot-matrix
// layouts), measured with the synthetic fixed-width font service.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/graphics/FontService.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxStdWizard.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/CommandOutput.h"
#include "tests/TestText.h"

namespace fs = std::filesystem;

namespace {

using namespace dialogtest;

// A database dataset with fixed fields and display widths.
class TWizardDataSet : public TfrxCustomDBDataSet {
 public:
  // The parent constructor gets a null owner, so the test that creates the dataset also owns it.
  // The pairs keep their order, and that order is the field order the wizard shows and restores
  // with Add all.
  TWizardDataSet(const String& Name, std::vector<std::pair<String, Integer>> Fields)
      : TfrxCustomDBDataSet(nullptr), FFieldWidths(std::move(Fields)) {
    SetUserName(Name);
  }
  void GetFieldList(TStrings* List) override {
    // The list is cleared first, so a caller that passes the same list twice gets each field once
    // and nothing left from another dataset.
    List->Clear();
    for (const auto& f : FFieldWidths) List->Add(f.first);
  }
  // The width is a number of characters, not pixels. A field that is not in the table gives 0,
  // which the wizard must accept as well; the 500-field case below uses such zero widths on
  // purpose.
  Integer GetDisplayWidth(const String& Field) override {
    for (const auto& f : FFieldWidths)
      if (f.first == Field) return f.second;
    return 0;
  }
  std::vector<std::pair<String, Integer>> FFieldWidths;
};

// A designer that counts its locks and reloads.
class TWizardDesigner : public TTestDesigner {
 public:
  // The base class gets a null second argument, and the overridden Lock and ReloadReport only
  // count. A test can therefore tell "finished once" (1 and 1) from "cancelled" (0 and 0) without
  // a real designer window.
  explicit TWizardDesigner(TfrxReport* R) : TTestDesigner(R, nullptr) {}
  void Lock() override { ++Locks; }
  void ReloadReport() override { ++Reloads; }
  int Locks = 0, Reloads = 0;
};

// Lists the direct children in object order and does not go into them: on the report it gives the
// pages, on a page the bands. Tests that need every object at any depth use AllObjects instead.
std::vector<std::string> Names(TfrxComponent* C) {
  std::vector<std::string> r;
  for (Integer i = 0; i < C->Objects()->Count(); ++i)
    r.push_back(U8(static_cast<TfrxComponent*>(C->Objects()->Items(i))->Name()));
  return r;
}

// Gives the child at Index as a T, or null when the index is past the end or the object is of
// another class. A negative index is not checked. Callers that go on to use the pointer first
// assert the number of children.
template <class T>
T* Child(TfrxComponent* C, Integer Index) {
  if (Index >= C->Objects()->Count()) return nullptr;
  return ObjectAs<T>(static_cast<TObject*>(C->Objects()->Items(Index)));
}

// The entries a user's click and Ctrl+clicks leave picked: these selected, the first current.
// (Clicks on list entries do not reach the list's items in the offscreen test platform.)
void PickItems(TListBox* LB, std::initializer_list<Integer> Items) {
  // The old selection must go first, or entries picked by an earlier step would move along with
  // the new ones. The list of items may not be empty, because its first element is read for the
  // current index.
  LB->ClearSelection();
  LB->SetItemIndex(*Items.begin());
  for (Integer i : Items) LB->SetSelected(i, true);
}

// Collects the selected positions in ascending order, whatever order they were picked in, so the
// expected vectors in the tests are written from low to high.
std::vector<Integer> SelectedIndexes(TListBox* LB) {
  std::vector<Integer> r;
  for (Integer i = 0; i < LB->Items()->Count(); ++i)
    if (LB->Selected(i)) r.push_back(i);
  return r;
}

// A report with one page, the designer on it, two database datasets, a user dataset and the
// synthetic font service (every character 50 % of the em wide).
class ReportWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    // The report is built with one page and one title band that no wizard would make under these
    // names. "Original" and "KeepMe" are what the cancel tests look for to show that nothing was
    // emptied.
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Original");
    auto* title = new TfrxReportTitle(page);
    title->SetName(u"KeepMe");
    // A file name is set so that both outcomes can be seen: cancelling has to keep it, and
    // finishing has to leave it empty.
    Report->SetFileName(u"/tmp/original.do3");
    // The display widths are chosen so that data and captions differ: City holds 12 characters
    // against a 4-letter caption. The tests compute their expected column widths from these same
    // pairs.
    Customers = std::make_unique<TWizardDataSet>(
        u"Customers", std::vector<std::pair<String, Integer>>{{u"Id", 4}, {u"Name", 20}, {u"City", 12}, {u"Phone", 10}});
    Orders = std::make_unique<TWizardDataSet>(u"Orders", std::vector<std::pair<String, Integer>>{{u"No", 6}});
    // The name starts with "A", so this dataset would be near the head of the sorted offer if the
    // wizard listed user datasets. The test of the offered list relies on its absence.
    Users = std::make_unique<TfrxUserDataSet>(nullptr);
    Users->SetUserName(u"AUserList");
    Users->Fields()->Add(u"X");
    Designer = std::make_unique<TWizardDesigner>(Report.get());
  }
  void TearDown() override {
    // The designer was built on the report's raw pointer, so it goes before the report. The
    // datasets are still alive at this point, because they are members that are destroyed only
    // after TearDown.
    Designer.reset();
    Report.reset();
  }

  // Opens the dialog (dot-matrix with DMP), runs the steps and answers the modal result.
  TModalResult Run(TfrxStdWizardForm& F, std::vector<std::function<void()>> Steps) { return RunModal(F, std::move(Steps)); }

  // Looks the page up by name on each call, because Finish replaces the pages. Before a finished
  // wizard the answer is null, since the page made in SetUp has another name.
  TfrxReportPage* Page1() { return ObjectAs<TfrxReportPage>(Report->FindObject(u"Page1")); }

  // Declared first, so it is constructed before the report, datasets and designer and destroyed
  // after them. Text measured at any time in a test thus uses the same fixed-width font, which
  // makes the expected widths computable.
  TSyntheticFontScope Fonts{50};
  std::unique_ptr<TfrxReport> Report;
  std::unique_ptr<TWizardDataSet> Customers, Orders;
  std::unique_ptr<TfrxUserDataSet> Users;
  std::unique_ptr<TWizardDesigner> Designer;
};

// --- registry and empty reports ---------------------------------------------------------------

TEST_F(ReportWizard, TheFourWizardsAreRegisteredInOrderWithTheirPictures) {
  TfrxWizardCollection* r = GetWizardRegistry();
  struct TEntry {
    TClass Class;
    Integer Image;
    const char* Description;
  } want[] = {{TfrxStdWizard::StaticClass(), 1, "Standard Report Wizard"},
              {TfrxStdEmptyWizard::StaticClass(), 0, "Standard Report"},
              {TfrxDotMatrixWizard::StaticClass(), 1, "Dot-Matrix Report Wizard"},
              {TfrxDMPEmptyWizard::StaticClass(), 0, "Dot-Matrix Report"}};
  // The registry is shared by the whole program and may hold other entries, so the test looks for
  // the standard wizard and checks the four entries from there. They have to be adjacent: at + k
  // is read without a new search.
  Integer at = -1;
  for (Integer i = 0; i < r->Count(); ++i)
    if (r->Items(i)->ClassRef == TfrxStdWizard::StaticClass()) at = i;
  ASSERT_GE(at, 0);
  ASSERT_GE(r->Count(), at + 4);
  for (Integer k = 0; k < 4; ++k) {
    SCOPED_TRACE(want[k].Description);
    TfrxWizardItem* item = r->Items(at + k);
    EXPECT_EQ(item->ClassRef, want[k].Class);
    EXPECT_EQ(item->ButtonImageIndex, want[k].Image);
    EXPECT_FALSE(item->IsToolbarWizard);
    EXPECT_EQ(item->ButtonBmp, nullptr);
    // The description comes from an instance, so each class is created through its class reference
    // as the gallery would do it. The null owner leaves the object to the unique_ptr.
    std::unique_ptr<TObject> w(item->ClassRef->Create(nullptr));
    EXPECT_EQ(U8(ObjectAs<TfrxCustomWizard>(w.get())->GetDescription()), want[k].Description);
  }
  // The gallery's pictures: the strip has the empty report, the wizard and the template.
  TImageList* images = GetResourceTable()->WizardImages();
  EXPECT_GE(images->Count(), 6);
}

TEST_F(ReportWizard, EmptyWizardsMakeADataPageAndOnePageBetweenLockAndReload) {
  struct TCase {
    const char* Name;
    TClass Class;
    bool DotMatrix;
  } cases[] = {{"standard", TfrxStdEmptyWizard::StaticClass(), false},
               {"dot-matrix", TfrxDMPEmptyWizard::StaticClass(), true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Report->SetFileName(u"/tmp/x.do3");
    // The flag starts as the opposite of what the case wants, so the check after Execute can pass
    // only if the wizard set it. With the same start value, a wizard that ignored the flag would
    // pass too.
    Report->SetDotMatrixReport(!c.DotMatrix);
    // The designer is shared by both cases, so its counts are reset here; otherwise the second
    // case would see 2 instead of 1.
    Designer->Locks = Designer->Reloads = 0;
    std::unique_ptr<TObject> w(c.Class->Create(Designer.get()));
    EXPECT_TRUE(ObjectAs<TfrxCustomWizard>(w.get())->Execute());
    EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Data", "Page1"}));
    EXPECT_NE(ObjectAs<TfrxDataPage>(static_cast<TObject*>(Report->Objects()->Items(0))), nullptr);
    TObject* page = static_cast<TObject*>(Report->Objects()->Items(1));
    // The dot-matrix page must be there exactly in the dot-matrix case. The next check holds in
    // both cases, because a dot-matrix page is also a report page.
    EXPECT_EQ(ObjectAs<TfrxDMPPage>(page) != nullptr, c.DotMatrix);
    EXPECT_NE(ObjectAs<TfrxReportPage>(page), nullptr);
    EXPECT_GT(ObjectAs<TfrxReportPage>(page)->PaperWidth(), 0);
    EXPECT_EQ(Report->DotMatrixReport(), c.DotMatrix);
    EXPECT_EQ(Report->FileName(), String());
    EXPECT_EQ(Designer->Locks, 1);
    EXPECT_EQ(Designer->Reloads, 1);
  }
}

// --- column widths ------------------------------------------------------------------------------

TEST_F(ReportWizard, ColumnWidthsFitThePageByCaptionsOrByExcess) {
  // HW are the caption widths and DW the data widths of three columns. The larger of each pair is
  // 80, 60 and 70, together 210, so a page of 150 or 200 is too narrow and one of 300 is wide
  // enough.
  const std::vector<Extended> HW{50, 60, 70}, DW{80, 60, 40};
  struct TCase {
    const char* Name;
    Extended PageWidth;
    bool Fit;
    std::vector<Extended> Want;
  } cases[] = {
      {"captions alone too wide: captions scaled", 150, true, {50 * 150 / 180.0, 60 * 150 / 180.0, 70 * 150 / 180.0}},
      {"captions fit: the excess of wide data goes", 200, true, {70, 60, 70}},
      {"everything fits", 300, true, {80, 60, 70}},
      {"fitting off on a narrow page", 150, false, {80, 60, 70}},
      {"fitting off on a wide page", 200, false, {80, 60, 70}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // With fitting on and a page of 200, the overflow is 210 - 200 = 10. Only the first column has
    // data wider than its caption, by 30, so it gives up all 10 and becomes 70. With a page of 150
    // even the captions (180) do not fit, and each is scaled by 150/180, so 60 becomes 50.
    const std::vector<Extended> w = frxWizardColumnWidths(HW, DW, c.PageWidth, c.Fit);
    ASSERT_EQ(w.size(), c.Want.size());
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(double(w[i]), double(c.Want[i]), 1e-9) << i;
  }
  // Equal caption and data widths that overflow: the captions are scaled, nothing divides by
  // a zero excess.
  const std::vector<Extended> w = frxWizardColumnWidths({100, 100}, {100, 100}, 150, true);
  // Captions of 200 on a page of 150 are scaled by 0.75, so each 100 becomes 75. The next line
  // covers a table without columns, which has to give an empty result.
  EXPECT_NEAR(double(w[0]), 75, 1e-9);
  EXPECT_TRUE(frxWizardColumnWidths({}, {}, 100, true).empty());
}

// --- the dialog -------------------------------------------------------------------------------

TEST_F(ReportWizard, OpeningAndClosingWithoutFinishLeavesTheReportAsItWas) {
  TfrxStdWizardForm f(Designer.get());
  // The steps run while the dialog is modal, and Run returns only after it has closed. Checks of
  // the dialog therefore stand inside the lambda and checks of the outcome after it.
  EXPECT_EQ(Run(f, {[&] {
                      EXPECT_EQ(U8(f.Caption()), "Report Wizard");
                      EXPECT_FALSE(f.BackB->Enabled());
                      EXPECT_TRUE(f.NextB->Enabled());
                      EXPECT_EQ(f.Pages->ActivePage(), f.DataTab);
                      EXPECT_EQ(f.Pages->PageCount(), 5);
                      EXPECT_EQ(U8(f.Step3L->Caption()), "Step 3. Create groups (optional).");
                      EXPECT_EQ(U8(f.AvailableFieldsL1->Caption()), "Available fields:");
                      EXPECT_EQ(U8(f.FitWidthCB->Caption()), "Fit fields to page width");
                      EXPECT_TRUE(f.FitWidthCB->Checked());
                      EXPECT_TRUE(f.PortraitRB->Checked());
                      EXPECT_TRUE(f.TabularRB->Checked());
                      EXPECT_EQ(f.FinishB->ModalResult(), mrOk);
                      // The report is not touched while the dialog is open.
                      EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Original"}));
                      // Fields are moved before closing, so the test covers a dialog that has been
                      // used and not just one opened and shut.
                      Click(f.AddAllFieldsB);
                      f.Close();
                    }}),
            mrCancel);
  EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Original"}));
  EXPECT_NE(Report->FindObject(u"KeepMe"), nullptr);
  EXPECT_EQ(U8(Report->FileName()), "/tmp/original.do3");
  EXPECT_EQ(Designer->Locks, 0);
  EXPECT_EQ(Designer->Reloads, 0);
}

TEST_F(ReportWizard, CancelAndEscCloseWithoutAReportAndNoDataWizardButtonIsShown) {
  // Both ways out are tried on a new form after the same choices. The dataset, the fields and one
  // group are set first, so a wizard that wrote to the report along the way would be noticed.
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Esc" : "Cancel");
    TfrxStdWizardForm f(Designer.get());
    EXPECT_EQ(Run(f, {[&] {
                        // This program has no wizard that makes tables or queries.
                        EXPECT_FALSE(f.NewTableB->Visible());
                        EXPECT_FALSE(f.NewQueryB->Visible());
                        EXPECT_TRUE(f.CancelB->Visible());
                        EXPECT_EQ(U8(f.CancelB->Caption()), "Cancel");
                        ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
                        Click(f.AddAllFieldsB);
                        f.Pages->SetActivePage(f.GroupsTab);
                        Click(f.AddGroupB);
                        if (!byKey) {
                          Click(f.CancelB);
                          return;
                        }
                        // Esc in the list that has the focus.
                        f.GroupsLB->SetFocus();
                        // The key goes to the list and not to the form, so this passes only when
                        // Esc closes the dialog from inside a control that takes keys itself.
                        SimulateKey(f.GroupsLB, VK_ESCAPE);
                      }}),
              mrCancel);
    EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Original"}));
    EXPECT_NE(Report->FindObject(u"KeepMe"), nullptr);
    EXPECT_EQ(Designer->Locks, 0);
    EXPECT_EQ(Designer->Reloads, 0);
  }
}

// Rows of a user dataset read from a table of values, one column per field.
class TRowsDataSet : public TfrxUserDataSet {
 public:
  // The parameter Fields hides the inherited method of the same name inside the constructor, which
  // is why the call below is qualified with the base class.
  TRowsDataSet(std::vector<String> Fields, std::vector<std::vector<const char16_t*>> Rows)
      : TfrxUserDataSet(nullptr), FNames(std::move(Fields)), FRows(std::move(Rows)) {
    for (const String& f : FNames) TfrxUserDataSet::Fields()->Add(f);
    // The end of the range is given as a count, so the number of rows is known without asking a
    // host. The wizard's order check reads the rows only under such a condition, as the last part
    // of the next test shows.
    SetRangeEnd(reCount);
    SetRangeEndCount(static_cast<Integer>(FRows.size()));
    // The handler answers from the current record number and captures this, so the object must
    // stay where it was built: a copy would carry a handler that still reads the first one. For an
    // unknown field or a record past the last row, V is left as it came.
    OnGetValue = [this](const String& Name, Variant& V) {
      for (size_t i = 0; i < FNames.size(); ++i)
        if (FNames[i] == Name && RecNo() < static_cast<Integer>(FRows.size())) V = Variant(String(FRows[size_t(RecNo())][i]));
    };
  }
  std::vector<String> FNames;
  std::vector<std::vector<const char16_t*>> FRows;
};

TEST_F(ReportWizard, RowsOutOfTheGroupsOrderAreFound) {
  struct TCase {
    const char* Name;
    std::vector<String> Groups;
    std::vector<std::vector<const char16_t*>> Rows;  // country, city
    // The index in Groups of the outermost field whose values come back after another value, or -1
    // when each group is one run. An inner field is judged only within one value of the fields
    // before it.
    Integer Unordered;
  } cases[] = {
      {"each value in one run", {u"country"}, {{u"CH", u"Bern"}, {u"CH", u"Geneva"}, {u"DE", u"Bonn"}}, -1},
      {"a value back after another", {u"city"}, {{u"CH", u"Bern"}, {u"DE", u"Bonn"}, {u"CH", u"Bern"}}, 0},
      {"the inner field in order within each outer value", {u"country", u"city"},
       {{u"CH", u"Bern"}, {u"CH", u"Geneva"}, {u"DE", u"Bern"}}, -1},
      {"the inner field apart within one outer value", {u"country", u"city"},
       {{u"CH", u"Bern"}, {u"CH", u"Geneva"}, {u"CH", u"Bern"}}, 1},
      {"the outer field apart", {u"country", u"city"}, {{u"CH", u"Bern"}, {u"DE", u"Bonn"}, {u"CH", u"Chur"}}, 0},
      {"no rows", {u"country"}, {}, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowsDataSet rows({u"country", u"city"}, c.Rows);
    // With groups country and city, the rows CH/Bern, CH/Geneva, CH/Bern give 1: the country stays
    // one run, but Bern returns within CH. In CH/Bern, CH/Geneva, DE/Bern the second Bern belongs
    // to a new country, so the answer is -1.
    EXPECT_EQ(frxWizardUnorderedGroup(&rows, c.Groups), c.Unordered);
    // Read from the first row again each time.
    EXPECT_EQ(frxWizardUnorderedGroup(&rows, c.Groups), c.Unordered);
  }
  // A dataset whose end only its host knows is not read.
  TRowsDataSet open({u"country"}, {{u"CH"}, {u"DE"}, {u"CH"}});
  // The rows CH, DE, CH would give 0 if they were read. With the range end changed to reLast the
  // function has to answer -1, the same as for ordered rows, so no question would be asked.
  open.SetRangeEnd(reLast);
  EXPECT_EQ(frxWizardUnorderedGroup(&open, {u"country"}), -1);
}

TEST_F(ReportWizard, FinishNamesAGroupFieldTheRowsAreNotOrderedByAndMayGoBack) {
  // The connection, the query and the dataset are declared in the order in which each needs the
  // one before, so they are destroyed in the reverse order.
  TSQLConnection connection;
  connection.Params()->Add(u"Database=:memory:");
  connection.ExecuteDirect(
      u"CREATE TABLE person (name TEXT, city TEXT);"
      u"INSERT INTO person VALUES ('Ann', 'Oslo'), ('Bo', 'Lima'), ('Cy', 'Oslo');");
  // Ordered by name, the cities come as Oslo, Lima, Oslo. Oslo returns after Lima, so a group on
  // city would be split in two, which is the case Finish has to ask about.
  std::unique_ptr<TDataSet> rows = connection.Query(u"SELECT name, city FROM person ORDER BY name");
  TfrxDBDataset people(nullptr);
  people.SetUserName(u"People");
  people.SetDataSet(rows.get());
  TTestDialogResponder dialogs;
  TfrxStdWizardForm f(Designer.get());
  auto chooseCityGroup = [&] {
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"People"));
    Click(f.AddAllFieldsB);
    f.Pages->SetActivePage(f.GroupsTab);
    // The available fields follow the query's columns, name and then city, so position 1 is city.
    f.AvailableFieldsLB->SetItemIndex(1);
    Click(f.AddGroupB);  // city
  };
  EXPECT_EQ(Run(f, {[&] {
                      // The choices are made once and serve both clicks on Finish. The second
                      // click thus also shows that answering No kept the dataset, the fields and
                      // the group.
                      chooseCityGroup();
                      // No: back in the wizard, the report untouched.
                      dialogs.Answer(mrNo);
                      Click(f.FinishB);
                      // If this fails, ASSERT leaves only the lambda, not the test. It guards the
                      // next line, which reads the last dialog shown.
                      ASSERT_EQ(dialogs.Shown().size(), 1u);
                      const std::string text = U8(dialogs.LastShown().Text);
                      EXPECT_NE(text.find("\"People\""), std::string::npos) << text;
                      EXPECT_NE(text.find("\"city\""), std::string::npos) << text;
                      EXPECT_NE(text.find("ORDER BY"), std::string::npos) << text;
                      EXPECT_TRUE(f.Visible());
                      EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Original"}));
                      // Yes: the report as chosen.
                      dialogs.Answer(mrYes);
                      Click(f.FinishB);
                    }}),
            mrOk);
  // One question for each click on Finish, the one answered No and the one answered Yes. The order
  // is checked again each time and not remembered from the first answer.
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  ASSERT_NE(Page1(), nullptr);
  EXPECT_NE(Page1()->FindObject(u"GroupHeader1"), nullptr);

  // Rows in the order of the group: nothing is asked.
  std::unique_ptr<TDataSet> ordered = connection.Query(u"SELECT name, city FROM person ORDER BY city");
  people.SetDataSet(ordered.get());
  // The two questions from the first half are dropped here, so the final check that the list is
  // empty speaks only for the second form.
  dialogs.ClearShown();
  TfrxStdWizardForm g(Designer.get());
  EXPECT_EQ(Run(g, {[&] {
                      ChooseByKeys(g.DatasetsCB, g.DatasetsCB->Items()->IndexOf(u"People"));
                      Click(g.AddAllFieldsB);
                      g.Pages->SetActivePage(g.GroupsTab);
                      g.AvailableFieldsLB->SetItemIndex(1);
                      Click(g.AddGroupB);
                      Click(g.FinishB);
                    }}),
            mrOk);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ReportWizard, OnlyDatabaseDatasetsAreOfferedSortedByName) {
  // The report's own choice of dataset list is reset by Finish's emptying: the offer is the
  // list as it will be then (the process-wide one).
  Report->EngineOptions()->SetUseGlobalDataSetList(false);
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    std::vector<std::string> names = Lines(f.DatasetsCB->Items());
    // Datasets of other tests may be alive; ours are in name order, the user dataset absent.
    std::vector<std::string> ours;
    for (const auto& n : names)
      if (n == "Customers" || n == "Orders" || n == "AUserList") ours.push_back(n);
    EXPECT_EQ(ours, (std::vector<std::string>{"Customers", "Orders"}));
    // The whole list is checked with the text comparison that ignores case, including names from
    // other tests. A plain string comparison would put all capitals before the small letters and
    // could fail on a correct list.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const std::string& a, const std::string& b) { return AnsiCompareText(Utf8ToString(a), Utf8ToString(b)) < 0; }));
    EXPECT_EQ(f.DatasetsCB->ItemIndex(), 0);
    const Integer i = f.DatasetsCB->Items()->IndexOf(u"Orders");
    // Choosing a dataset has to refill the field list and leave its first field selected, so that
    // the add button works at once without a click in the list.
    ChooseByKeys(f.DatasetsCB, i);
    EXPECT_EQ(Lines(f.FieldsLB->Items()), (std::vector<std::string>{"No"}));
    EXPECT_EQ(SelectedIndexes(f.FieldsLB), (std::vector<Integer>{0}));
    f.Close();
  }});
  EXPECT_FALSE(Report->EngineOptions()->UseGlobalDataSetList());
}

TEST_F(ReportWizard, FieldMovesKeepThePlaceAndEmptyTheGroups) {
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
    Click(f.NextB);
    EXPECT_EQ(f.Pages->ActivePage(), f.FieldsTab);
    // Two fields at once: the first moved place (1) becomes current in the rest.
    PickItems(f.FieldsLB, {1, 3});
    EXPECT_EQ(SelectedIndexes(f.FieldsLB), (std::vector<Integer>{1, 3}));
    // Name and Phone leave, which keeps Id and City. The first freed place was 1, and City now
    // stands there, so the current index stays 1.
    Click(f.AddFieldB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"Name", "Phone"}));
    EXPECT_EQ(Lines(f.FieldsLB->Items()), (std::vector<std::string>{"Id", "City"}));
    EXPECT_EQ(f.FieldsLB->ItemIndex(), 1);
    // The last one: the place past the end steps back.
    PickItems(f.FieldsLB, {1});
    // City is the last of two fields. Once it is gone the old place 1 is past the end of the
    // one-entry list, and the index has to become 0.
    Click(f.AddFieldB);
    EXPECT_EQ(f.FieldsLB->ItemIndex(), 0);
    // Removing appends to the available fields (no dataset order).
    PickItems(f.SelectedFieldsLB, {0});
    // The chosen fields are Name, Phone, City at this point. Name goes back behind Id, and Phone
    // and City move up.
    Click(f.RemoveFieldB);
    EXPECT_EQ(Lines(f.FieldsLB->Items()), (std::vector<std::string>{"Id", "Name"}));
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"Phone", "City"}));
    // Up and down, the selection following the item; nothing at the ends.
    PickItems(f.SelectedFieldsLB, {1});
    Click(f.FieldUpB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"City", "Phone"}));
    EXPECT_EQ(f.SelectedFieldsLB->ItemIndex(), 0);
    // City is already at the top, so a further Up must leave the order as it is. The second Down
    // below tests the same at the bottom end.
    Click(f.FieldUpB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"City", "Phone"}));
    Click(f.FieldDownB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"Phone", "City"}));
    EXPECT_EQ(f.SelectedFieldsLB->ItemIndex(), 1);
    Click(f.FieldDownB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"Phone", "City"}));
    // Groups made, then any change of the fields empties them.
    Click(f.NextB);
    EXPECT_EQ(f.Pages->ActivePage(), f.GroupsTab);
    EXPECT_EQ(f.AvailableFieldsLB->ItemIndex(), 0);
    Click(f.AddGroupB);
    EXPECT_EQ(Lines(f.GroupsLB->Items()), (std::vector<std::string>{"Phone"}));
    EXPECT_EQ(Lines(f.AvailableFieldsLB->Items()), (std::vector<std::string>{"City"}));
    Click(f.BackB);
    PickItems(f.SelectedFieldsLB, {1});
    // Phone had become a group, so it was missing from the available fields. Moving City up
    // empties the groups and rebuilds that list from the chosen fields in their new order, so
    // Phone is back and stands second.
    Click(f.FieldUpB);
    EXPECT_EQ(f.GroupsLB->Items()->Count(), 0);
    EXPECT_EQ(Lines(f.AvailableFieldsLB->Items()), (std::vector<std::string>{"City", "Phone"}));
    // Add all restores the dataset order whatever the order was.
    Click(f.AddAllFieldsB);
    EXPECT_EQ(Lines(f.SelectedFieldsLB->Items()), (std::vector<std::string>{"Id", "Name", "City", "Phone"}));
    EXPECT_EQ(f.FieldsLB->Items()->Count(), 0);
    Click(f.AddAllFieldsB);  // nothing left to add: nothing changes
    EXPECT_EQ(f.SelectedFieldsLB->Items()->Count(), 4);
    Click(f.RemoveAllFieldsB);
    EXPECT_EQ(f.SelectedFieldsLB->Items()->Count(), 0);
    EXPECT_EQ(f.FieldsLB->Items()->Count(), 4);
    f.Close();
  }});
}

TEST_F(ReportWizard, GroupMovesAndRemovals) {
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
    Click(f.AddAllFieldsB);
    f.Pages->SetActivePage(f.GroupsTab);
    // Both handlers are called by hand with a null sender. They have to work without one and leave
    // the first available field current, because the first click below is expected to take Id.
    f.PagesChange(nullptr);
    f.GroupsTabShow(nullptr);
    Click(f.AddGroupB);  // Id
    // After Id is taken, Name moves to position 0 and is current, so a second click without any
    // selection takes it. Repeated clicks thus make groups in field order.
    Click(f.AddGroupB);  // Name (the next one became current)
    EXPECT_EQ(Lines(f.GroupsLB->Items()), (std::vector<std::string>{"Id", "Name"}));
    EXPECT_EQ(f.AvailableFieldsLB->ItemIndex(), 0);
    f.GroupsLB->SetItemIndex(1);
    Click(f.GroupUpB);
    EXPECT_EQ(Lines(f.GroupsLB->Items()), (std::vector<std::string>{"Name", "Id"}));
    EXPECT_EQ(f.GroupsLB->ItemIndex(), 0);
    // The moved entry stays current, so Up and then Down brings Name back to the end, and the
    // following Remove takes Name and not Id.
    Click(f.GroupDownB);
    EXPECT_EQ(Lines(f.GroupsLB->Items()), (std::vector<std::string>{"Id", "Name"}));
    Click(f.RemoveGroupB);  // Name goes back to the end of the available fields
    EXPECT_EQ(Lines(f.AvailableFieldsLB->Items()), (std::vector<std::string>{"City", "Phone", "Name"}));
    EXPECT_EQ(f.GroupsLB->ItemIndex(), -1);
    // After the removal no group is current (index -1). The button has to ignore that state
    // instead of using the index.
    Click(f.RemoveGroupB);  // nothing current: nothing happens
    EXPECT_EQ(Lines(f.GroupsLB->Items()), (std::vector<std::string>{"Id"}));
    f.Close();
  }});
}

TEST_F(ReportWizard, NextAndBackStepOverTheVisiblePages) {
  struct TCase {
    const char* Name;
    bool DotMatrix;
    Integer Pages;
  } cases[] = {{"standard", false, 5}, {"dot-matrix", true, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxStdWizardForm f(Designer.get());
    // The kind is set before the dialog is opened. It decides the number of pages: the dot-matrix
    // dialog has no style page, and StyleTab is then null, so code that uses the tab has to check
    // for it.
    f.SetDotMatrix(c.DotMatrix);
    Run(f, {[&] {
      EXPECT_EQ(f.Pages->PageCount(), c.Pages);
      EXPECT_EQ(f.StyleTab == nullptr, c.DotMatrix);
      std::vector<std::pair<bool, bool>> seen;  // (Back, Next) on each page going forward
      for (Integer i = 0; i < c.Pages; ++i) {
        // The button states are recorded before the click that leaves the page, so entry i belongs
        // to page i. For four pages the expected list is (no, yes), (yes, yes), (yes, yes), (yes,
        // no).
        seen.emplace_back(f.BackB->Enabled(), f.NextB->Enabled());
        // Next is disabled on the last page, so the loop does not click there and ends on that
        // page.
        if (f.NextB->Enabled()) Click(f.NextB);
      }
      std::vector<std::pair<bool, bool>> want(size_t(c.Pages), {true, true});
      want.front() = {false, true};
      want.back() = {true, false};
      EXPECT_EQ(seen, want);
      EXPECT_EQ(f.Pages->ActivePage(), c.DotMatrix ? f.LayoutTab : f.StyleTab);
      // One click fewer than there are pages leads from the last page back to the first: four for
      // the standard wizard, three for dot-matrix.
      for (Integer i = 1; i < c.Pages; ++i) Click(f.BackB);
      EXPECT_EQ(f.Pages->ActivePage(), f.DataTab);
      EXPECT_FALSE(f.BackB->Enabled());
      // A tab picked by the user (Ctrl+Tab) runs the same enabling.
      f.Pages->SetFocus();
      // The key changes the tab without the Next button, so the state of the buttons has to follow
      // the change of page and not only clicks on Next and Back.
      SimulateKey(f.Pages, VK_TAB, TShiftState{ssCtrl});
      EXPECT_EQ(f.Pages->ActivePage(), f.FieldsTab);
      EXPECT_TRUE(f.BackB->Enabled());
      EXPECT_TRUE(f.NextB->Enabled());
      f.Close();
    }});
  }
}

TEST_F(ReportWizard, SamplesOrientationPicturesAndStyles) {
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    EXPECT_EQ(Lines(f.StyleLB->Items()), (std::vector<std::string>{"DiraZezari", "Standard", "Soft gray", "Corporate"}));
    EXPECT_EQ(f.StyleLB->ItemIndex(), 0);
    // The style sample wears the chosen set: "Corporate" titles are black with white text.
    f.StyleLB->SetItemIndex(3);
    // The handler is called by hand after the index is set, since an entry of the list cannot be
    // clicked here. It puts the chosen set on the sample report.
    f.StyleLBClick(nullptr);
    auto* title = ObjectAs<TfrxMemoView>(f.StyleReport()->FindObject(u"Memo1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Color(), TColor(0));
    EXPECT_EQ(title->Font()->Color(), TColor(16777215));
    // The layout sample keeps the first set ("DiraZezari": grey title) and switches layout.
    auto layoutTitle = [&] { return ObjectAs<TfrxMemoView>(f.LayoutReport()->FindObject(u"Memo1")); };
    EXPECT_EQ(f.LayoutReport()->AllObjects()->Count(), 2 + 15);  // data and report page, title, 2 headers, 12 cells
    Click(f.ColumnarRB);
    EXPECT_EQ(f.LayoutReport()->AllObjects()->Count(), 2 + 15);  // pages, title, 7 label/value pairs
    ASSERT_NE(layoutTitle(), nullptr);
    EXPECT_EQ(layoutTitle()->Color(), TColor(8421504));
    auto* value = ObjectAs<TfrxMemoView>(f.LayoutReport()->FindObject(u"Memo3"));
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(double(value->Left()), 82.89765, 1e-6);
    // A memo holds its text as lines, so the text read back ends with a line break even for a
    // single line. The other text checks in these tests expect the same ending.
    EXPECT_EQ(U8(value->Text()), "Action Club\r\n");
    // The orientation pictures.
    EXPECT_TRUE(f.PortraitImg->Visible());
    EXPECT_FALSE(f.LandscapeImg->Visible());
    Click(f.LandscapeRB);
    EXPECT_FALSE(f.PortraitImg->Visible());
    EXPECT_TRUE(f.LandscapeImg->Visible());
    EXPECT_FALSE(f.LandscapeImg->Picture()->Bitmap()->Empty());
    // The preview: a black frame on the window colour, the memos 10 pixels in.
    f.Pages->SetActivePage(f.StyleTab);
    Application->ProcessMessages();
    // The preview is painted into a bitmap to read single pixels. (0, 0) lies on the frame, (5, 5)
    // in the gap of 10 pixels before the memos, and (15, 15) 5 pixels inside the title.
    TBitmap shot;
    shot.SetSize(f.StylePB->Width(), f.StylePB->Height());
    f.StylePB->PaintTo(shot.Canvas(), 0, 0);
    EXPECT_EQ(ColorToRGB(shot.Canvas()->GetPixel(0, 0)), ColorToRGB(clBlack));
    EXPECT_EQ(ColorToRGB(shot.Canvas()->GetPixel(5, 5)), ColorToRGB(clWindow));
    EXPECT_EQ(ColorToRGB(shot.Canvas()->GetPixel(15, 15)), ColorToRGB(clBlack));  // the black "Corporate" title
    f.Close();
  }});
}

// --- Finish -----------------------------------------------------------------------------------

// Expected bounds of a memo or band.
struct TBounds {
  double Left, Top, Width, Height;
};
// Compares position and size within 0.001, since the values come from millimetres turned into
// pixels. The trace names the object that differs. A null object ends only this helper, and the
// test that called it goes on.
void ExpectBounds(TfrxComponent* C, TBounds B, const char* What) {
  SCOPED_TRACE(What);
  ASSERT_NE(C, nullptr);
  EXPECT_NEAR(double(C->Left()), B.Left, 1e-3);
  EXPECT_NEAR(double(C->Top()), B.Top, 1e-3);
  EXPECT_NEAR(double(C->Width()), B.Width, 1e-3);
  EXPECT_NEAR(double(C->Height()), B.Height, 1e-3);
}

// The width a memo in the given style gives the text (the measuring the wizard does).
Extended Measure(const String& Text, TfrxStyleItem* Style) {
  TfrxMemoView m(nullptr);
  m.ApplyStyle(Style);
  m.SetText(Text);
  return m.CalcWidth();
}

TEST_F(ReportWizard, FinishBuildsTheTabularListWithGroups) {
  TfrxStdWizardForm f(Designer.get());
  EXPECT_EQ(Run(f, {[&] {
                      ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
                      Click(f.AddAllFieldsB);
                      // The page is set directly instead of through Next, which the navigation
                      // test covers. Id becomes the outer group and Name the inner one, in the
                      // order of the clicks.
                      f.Pages->SetActivePage(f.GroupsTab);
                      Click(f.AddGroupB);  // Id
                      Click(f.AddGroupB);  // Name
                      f.Pages->SetActivePage(f.StyleTab);
                      // The second set is taken and not the preselected first one, so the style
                      // checks at the end can tell whether the choice reached the report.
                      f.StyleLB->SetItemIndex(1);  // "Standard"
                      f.StyleLBClick(nullptr);
                      Click(f.FinishB);
                    }}),
            mrOk);
  EXPECT_EQ(Designer->Locks, 1);
  EXPECT_EQ(Designer->Reloads, 1);
  EXPECT_EQ(Report->FileName(), String());
  EXPECT_EQ(Names(Report.get()), (std::vector<std::string>{"Data", "Page1"}));
  EXPECT_EQ(Report->DataSets()->Count(), 1);
  // Finish empties the report, so the dataset has to be added again, or bands and memos could not
  // refer to it after loading. Only the chosen one is expected.
  EXPECT_NE(Report->DataSets()->Find(Customers.get()), nullptr);
  TfrxReportPage* P = Page1();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Names(P), (std::vector<std::string>{"ReportTitle1", "PageHeader1", "GroupHeader1", "GroupHeader2",
                                                "MasterData1", "GroupFooter1", "GroupFooter2", "PageFooter1"}));
  // Bands are as wide as the page once the designer arranges them; the wizard gives 0.
  const double mm = double(fr01cm), PW = 190 * 96 / 25.4;
  ExpectBounds(P->FindObject(u"ReportTitle1"), {0, 0, 0, 7 * mm}, "title band");
  ExpectBounds(P->FindObject(u"PageHeader1"), {0, 30, 0, 6 * mm}, "page header");
  // The page header ends at 30 + 6 mm, and the following bands start there with steps of 30: 30,
  // 60 and 90 plus 6 mm. The two group footers go the other way, 1000 and then 970, so the second
  // one stands above the first.
  ExpectBounds(P->FindObject(u"GroupHeader1"), {0, 30 + 6 * mm, 0, 7 * mm}, "outer group");
  ExpectBounds(P->FindObject(u"GroupHeader2"), {0, 60 + 6 * mm, 0, 7 * mm}, "inner group");
  ExpectBounds(P->FindObject(u"MasterData1"), {0, 90 + 6 * mm, 0, 5 * mm}, "data band");
  // The footers are a line high: they show and take objects.
  ExpectBounds(P->FindObject(u"GroupFooter1"), {0, 1000, 0, 5 * mm}, "first footer");
  ExpectBounds(P->FindObject(u"GroupFooter2"), {0, 970, 0, 5 * mm}, "second footer");
  ExpectBounds(P->FindObject(u"PageFooter1"), {0, 1000, 0, 7 * mm}, "page footer");
  // The condition is the dataset's user name, a dot and the field in double quotes. It needs the
  // user name and not the component name, so renaming a dataset afterwards would break it.
  EXPECT_EQ(U8(ObjectAs<TfrxGroupHeader>(P->FindObject(u"GroupHeader1"))->Condition()), "Customers.\"Id\"");
  EXPECT_EQ(U8(ObjectAs<TfrxGroupHeader>(P->FindObject(u"GroupHeader2"))->Condition()), "Customers.\"Name\"");
  EXPECT_EQ(ObjectAs<TfrxMasterData>(P->FindObject(u"MasterData1"))->DataSet(), Customers.get());

  // The columns are the fields not used for grouping; each as wide as the larger of caption
  // and data, measured in the chosen set's looks.
  TfrxStyles* standard = f.StyleSheet()->Find(u"Standard");
  // The first two fields, Id and Name, became groups and do not appear as columns, so only City
  // and Phone are left.
  const std::vector<std::pair<String, Integer>> fields(Customers->FFieldWidths.begin() + 2, Customers->FFieldWidths.end());
  std::vector<double> W;
  // The data width is measured on a row of as many zeros as the field has display characters, 12
  // for City. The larger of that and the caption counts, each in its own style, because headers
  // and data may differ in font.
  for (const auto& [name, chars] : fields)
    W.push_back(double(std::max(Measure(name, standard->Find(u"Header")),
                                Measure(String(size_t(chars), u'0'), standard->Find(u"Data")))));
  // City's data (12 characters) is wider than its caption; Phone's too.
  EXPECT_GT(W[0], double(Measure(u"City", standard->Find(u"Header"))));

  auto* header = P->FindObject(u"PageHeader1");
  // The underline is the first child and the two captions follow. Captions are therefore read at i
  // + 1 below, while the data band has no such extra child and is read at i.
  ASSERT_EQ(header->Objects()->Count(), 3);
  auto* underline = Child<TfrxMemoView>(header, 0);
  ExpectBounds(underline, {0, 0, PW, 6 * mm}, "underline");
  EXPECT_EQ(U8(underline->Style()), "Header line");
  EXPECT_TRUE(underline->Frame()->Typ().Contains(ftBottom));
  // The running left edge: a column starts where the one before ended, for the caption and the
  // data alike, so both stay aligned.
  double x = 0;
  for (Integer i = 0; i < 2; ++i) {
    auto* h = Child<TfrxMemoView>(header, i + 1);
    ExpectBounds(h, {x, 0, W[size_t(i)], 6 * mm}, "header");
    EXPECT_EQ(h->Text(), fields[size_t(i)].first + u"\r\n");
    EXPECT_EQ(U8(h->Style()), "Header");
    EXPECT_TRUE(h->Font()->Style().Contains(fsBold));
    auto* d = Child<TfrxMemoView>(P->FindObject(u"MasterData1"), i);
    ExpectBounds(d, {x, 0, W[size_t(i)], 5 * mm}, "data");
    EXPECT_EQ(d->DataSet(), Customers.get());
    EXPECT_EQ(d->DataField(), fields[size_t(i)].first);
    EXPECT_EQ(U8(d->Style()), "Data");
    x += W[size_t(i)];
  }
  auto* g = Child<TfrxMemoView>(P->FindObject(u"GroupHeader2"), 0);
  // The width is 0 as the wizard leaves it; the alignment baWidth checked below is what stretches
  // the memo over its band.
  ExpectBounds(g, {0, 0, 0, 6 * mm}, "group memo");
  EXPECT_EQ(g->DataField(), String(u"Name"));
  EXPECT_EQ(g->Align(), baWidth);
  EXPECT_EQ(U8(g->Style()), "Group header");
  EXPECT_EQ(P->FindObject(u"GroupFooter1")->Objects()->Count(), 0);

  auto* footer = P->FindObject(u"PageFooter1");
  ASSERT_EQ(footer->Objects()->Count(), 3);
  auto* rule = Child<TfrxMemoView>(footer, 0);
  EXPECT_EQ(rule->Align(), baWidth);
  // The comparison is for exactly the top line, so an extra side would fail. The underline above
  // is checked only for having its bottom line.
  EXPECT_TRUE(rule->Frame()->Typ() == TfrxFrameTypes{ftTop});
  EXPECT_EQ(rule->Frame()->Width(), 2);
  EXPECT_EQ(U8(Child<TfrxMemoView>(footer, 1)->Text()), "[Date] [Time]\r\n");
  EXPECT_TRUE(Child<TfrxMemoView>(footer, 1)->AutoWidth());
  auto* pageNo = Child<TfrxMemoView>(footer, 2);
  EXPECT_EQ(U8(pageNo->Text()), "Page [Page#]\r\n");
  EXPECT_EQ(pageNo->HAlign(), haRight);
  EXPECT_EQ(pageNo->Align(), baRight);
  EXPECT_NEAR(double(pageNo->Width()), 20 * mm, 1e-3);

  // The title, and the chosen set in the report.
  auto* title = Child<TfrxMemoView>(P->FindObject(u"ReportTitle1"), 0);
  EXPECT_EQ(U8(title->Text()), "Report\r\n");
  EXPECT_EQ(title->HAlign(), haCenter);
  EXPECT_EQ(title->Font()->Height(), -16);
  ASSERT_EQ(Report->Styles()->Count(), 6);
  EXPECT_NE(Report->Styles()->Find(u"Group footer"), nullptr);
  // This tells the sets apart: the group header of the first set has no frame, while the one of
  // "Standard" has a bottom line.
  EXPECT_TRUE(Report->Styles()->Find(u"Group header")->Frame()->Typ() == TfrxFrameTypes{ftBottom});  // "Standard"
  // Unique names throughout.
  TList* all = Report->AllObjects();
  std::set<std::string> names;
  for (Integer i = 0; i < all->Count(); ++i) {
    const std::string n = U8(static_cast<TfrxComponent*>(all->Items(i))->Name());
    EXPECT_FALSE(n.empty());
    // The insertion reports false for a name already in the set, so one pass over all objects
    // finds any duplicate, also between different bands.
    EXPECT_TRUE(names.insert(n).second) << n;
  }
}

TEST_F(ReportWizard, TabularRowsWrapAtThePageWidth) {
  // Twelve fields of 20 characters: more than a portrait page holds in one row.
  std::vector<std::pair<String, Integer>> many;
  for (int i = 0; i < 12; ++i) many.emplace_back(u"F" + IntToStr(i), 20);
  // The dataset is made before the form and outlives the dialog. The letters "AA" put it near the
  // head of the list, but it is still found by name.
  TWizardDataSet wide(u"AAWide", many);
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"AAWide"));
    Click(f.AddAllFieldsB);
    f.Pages->SetActivePage(f.LayoutTab);
    // Fitting is on when the dialog opens, so one click turns it off. With fitting on, the columns
    // would be narrowed to the page width and there would be nothing to wrap.
    Click(f.FitWidthCB);
    EXPECT_FALSE(f.FitWidthCB->Checked());
    Click(f.FinishB);
  }});
  const double mm = double(fr01cm), PW = 190 * 96 / 25.4;
  TfrxComponent* data = Page1()->FindObject(u"MasterData1");
  TfrxComponent* header = Page1()->FindObject(u"PageHeader1");
  ASSERT_EQ(data->Objects()->Count(), 12);
  // All twelve fields have 20 characters and captions of two or three, so the data decides the
  // width and every column is as wide as the first.
  const double w = double(Child<TfrxMemoView>(data, 0)->Width());
  // A row takes as many whole columns as fit, with one unit of tolerance. The two asserts make
  // sure that the case really wraps: at least one column per row, but not all twelve.
  const int perRow = int((PW + 1) / w);
  ASSERT_GE(perRow, 1);
  ASSERT_LT(perRow, 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // The remainder gives the column and the quotient the row. If five fitted in a row, field 7
    // would be column 2 of row 1: left 2 * w and top 5 mm for data, 6 mm for its caption.
    EXPECT_NEAR(double(Child<TfrxMemoView>(data, i)->Left()), (i % perRow) * w, 1e-3);
    EXPECT_NEAR(double(Child<TfrxMemoView>(data, i)->Top()), (i / perRow) * 5 * mm, 1e-3);
    EXPECT_NEAR(double(Child<TfrxMemoView>(header, i + 1)->Top()), (i / perRow) * 6 * mm, 1e-3);
  }
  // Rounds up, so a last row that is only partly filled still counts: with five per row, (12 + 4)
  // / 5 = 3 rows.
  const int rows = (12 + perRow - 1) / perRow;
  EXPECT_NEAR(double(data->Height()), rows * 5 * mm, 1e-3);
  EXPECT_NEAR(double(header->Height()), rows * 6 * mm, 1e-3);
  EXPECT_NEAR(double(Child<TfrxMemoView>(header, 0)->Height()), rows * 6 * mm, 1e-3);
  // The data band has to start below the grown header, so its top moves by 6 mm for each header
  // row and not only for one.
  EXPECT_NEAR(double(data->Top()), 30 + rows * 6 * mm, 1e-3);
}

TEST_F(ReportWizard, ColumnarLayoutPairsLabelsAndValues) {
  TfrxStdWizardForm f(Designer.get());
  Run(f, {[&] {
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
    Click(f.AddAllFieldsB);
    f.Pages->SetActivePage(f.LayoutTab);
    Click(f.ColumnarRB);
    Click(f.FinishB);
  }});
  TfrxReportPage* P = Page1();
  // The columnar layout puts the captions beside the values, so there is no page header band, and
  // the data band starts at 30.
  EXPECT_EQ(Names(P), (std::vector<std::string>{"ReportTitle1", "MasterData1", "PageFooter1"}));
  const double mm = double(fr01cm);
  TfrxComponent* data = P->FindObject(u"MasterData1");
  EXPECT_NEAR(double(data->Top()), 30, 1e-3);
  ASSERT_EQ(data->Objects()->Count(), 8);
  // No style is chosen in this test, so the set at index 0 is the one that was applied and the
  // widths have to be measured with it.
  TfrxStyles* first = f.StyleSheet()->Items(0);
  // All labels share the width of the widest caption. This lines up the values in one column, 5 mm
  // to the right of the labels.
  double MH = 0;
  for (const auto& fw : Customers->FFieldWidths) MH = std::max(MH, double(Measure(fw.first, first->Find(u"Header"))));
  for (Integer i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& [name, chars] = Customers->FFieldWidths[size_t(i)];
    // Labels and values alternate among the children: field i has its label at 2 * i and its value
    // at 2 * i + 1, so the four fields make eight memos.
    auto* label = Child<TfrxMemoView>(data, 2 * i);
    auto* value = Child<TfrxMemoView>(data, 2 * i + 1);
    ExpectBounds(label, {0, i * 5 * mm, MH, 5 * mm}, "label");
    EXPECT_EQ(label->Text(), name + u"\r\n");
    ExpectBounds(value, {MH + 5 * mm, i * 5 * mm, double(Measure(String(size_t(chars), u'0'), first->Find(u"Data"))), 5 * mm},
                 "value");
    EXPECT_EQ(value->DataField(), name);
  }
  // The band ends one row below the last pair.
  EXPECT_NEAR(double(data->Height()), 25 * mm, 1e-3);
}

TEST_F(ReportWizard, DotMatrixMakesFourPagesNoStylesAndNoUnderline) {
  std::unique_ptr<TObject> w(TfrxDotMatrixWizard::StaticClass()->Create(Designer.get()));
  auto* wizard = ObjectAs<TfrxCustomWizard>(w.get());
  // The wizard creates its own form inside Execute, which returns only when the dialog has closed.
  // The steps are therefore registered beforehand and run once a form of this class is open.
  auto script = WhenOpen<TfrxStdWizardForm>({[&](TfrxStdWizardForm& f) {
    EXPECT_EQ(f.Pages->PageCount(), 4);
    ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Customers"));
    Click(f.NextB);
    PickItems(f.FieldsLB, {0, 1});
    Click(f.AddFieldB);
    Click(f.FinishB);
  }});
  EXPECT_TRUE(wizard->Execute());
  EXPECT_TRUE(Report->DotMatrixReport());
  auto* P = ObjectAs<TfrxDMPPage>(Report->FindObject(u"Page1"));
  ASSERT_NE(P, nullptr);
  TfrxComponent* header = P->FindObject(u"PageHeader1");
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->Objects()->Count(), 2);  // the two captions, no underline
  // The underline was named before it went.
  EXPECT_EQ(U8(Child<TfrxComponent>(header, 0)->Name()), "DMPMemo3");
  // The dot-matrix wizard has no style page, so no style set is copied to the report.
  EXPECT_EQ(Report->Styles()->Count(), 0);
  TList* all = Report->AllObjects();
  Integer memos = 0;
  for (Integer i = 0; i < all->Count(); ++i) {
    TObject* o = static_cast<TObject*>(all->Items(i));
    if (ObjectAs<TfrxCustomMemoView>(o)) {
      ++memos;
      // Memos are found through their common base class and must all be of the dot-matrix kind; an
      // ordinary memo on such a page would be counted and then fail here.
      EXPECT_NE(ObjectAs<TfrxDMPMemoView>(o), nullptr);
    }
  }
  // One title, two captions, two data memos and the three memos of the page footer, 8 in all.
  EXPECT_EQ(memos, 1 + 2 + 2 + 3);
}

TEST_F(ReportWizard, FinishBeforeAnyFieldMakesTheFrame) {
  TfrxStdWizardForm f(Designer.get());
  // Finish is clicked on the first page with nothing chosen. The bands have to be made all the
  // same, with no columns in them.
  EXPECT_EQ(Run(f, {[&] { Click(f.FinishB); }}), mrOk);
  TfrxReportPage* P = Page1();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Names(P), (std::vector<std::string>{"ReportTitle1", "PageHeader1", "MasterData1", "PageFooter1"}));
  EXPECT_EQ(P->FindObject(u"PageHeader1")->Objects()->Count(), 1);  // the underline alone
  EXPECT_EQ(P->FindObject(u"MasterData1")->Objects()->Count(), 0);
  // The first offered dataset is bound, whatever it is.
  auto* md = ObjectAs<TfrxMasterData>(P->FindObject(u"MasterData1"));
  // The list keeps the dataset object beside its name, so the expected dataset is read from the
  // form. Its name cannot be fixed here, because datasets of other tests may come first.
  EXPECT_EQ(md->DataSet(), f.DatasetsCB->Items()->Objects(0));
  EXPECT_EQ(Report->Styles()->Count(), 6);
}

TEST_F(ReportWizard, OddDatasetsGiveAReportWithoutTrouble) {
  // No fields, 500 fields, a name of 1,000 characters and a field as wide as a text column.
  std::vector<std::pair<String, Integer>> five;
  // The widths run through 0 to 6, so the 500 fields include ones with no display width at all.
  // Each field still has to give one memo.
  for (int i = 0; i < 500; ++i) five.emplace_back(u"Field" + IntToStr(i), i % 7);
  const String longName(1000, u'N');
  struct TCase {
    const char* Name;
    std::vector<std::pair<String, Integer>> Fields;
    Integer WantData;
  } cases[] = {{"no fields", {}, 0},
               {"500 fields", five, 500},
               {"a long field name", {{longName, 3}}, 1},
               {"a text column", {{u"Notes", 2147483647}, {u"Neg", -5}}, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWizardDataSet ds(u"AAOdd", c.Fields);
    TfrxStdWizardForm f(Designer.get());
    Run(f, {[&] {
      ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"AAOdd"));
      Click(f.AddAllFieldsB);
      Click(f.FinishB);
    }});
    TfrxComponent* data = Page1()->FindObject(u"MasterData1");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Objects()->Count(), c.WantData);
    if (std::string(c.Name) == "a text column") {
      // Measured as 255 characters at most: a column, not a huge object.
      auto* notes = Child<TfrxMemoView>(data, 0);
      // The width given is the largest 32-bit integer. Measuring a text of that many characters
      // would need gigabytes, so the count has to be limited before the text is built.
      EXPECT_LE(double(notes->Width()), double(Measure(String(255, u'0'), f.StyleSheet()->Items(0)->Find(u"Data"))) + 1e-3);
      EXPECT_GT(double(notes->Width()), 0);
      // A negative width must not reach a string length, where it would turn into a huge unsigned
      // number. The caption then sets the column width; the allowance of 20 covers the style,
      // since this measurement uses none.
      EXPECT_GE(double(Child<TfrxMemoView>(data, 1)->Width()), double(Measure(u"Neg", nullptr)) - 20);
    }
  }
}

// --- the style sheet file -----------------------------------------------------------------------

TEST_F(ReportWizard, AStyleFileBesideTheProgramReplacesTheBuiltInSheet) {
  // The file goes to the very place where the form looks for it, beside the running program. It
  // must be removed at the end, or later tests would start with this sheet instead of the built-in
  // one.
  const std::string file = U8(IncludeTrailingPathDelimiter(GetExePath())) + "wizstyle.xml";
  struct TCase {
    const char* Name;
    std::string Text;
    // The sets the form should offer afterwards. A readable sheet replaces the built-in four
    // completely, while a file that cannot be used or has another root leaves them in place.
    std::vector<std::string> Sets;
    // True only when the file cannot be read as XML. A well-formed file with another root falls
    // back without a message.
    bool ErrorBox;
  } cases[] = {
      {"a sheet of its own",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><stylesheet><style Name=\"Mine\"><item Name=\"Data\" "
       "Color=\"255\"/></style><style Name=\"Bare\"/></stylesheet>",
       {"Mine", "Bare"},
       false},
      {"items without fonts and unknown attributes",
       "<?xml version=\"1.0\"?><stylesheet><style Name=\"Odd\"><item Name=\"Title\" Nonsense=\"1\"/><item/></style></stylesheet>",
       {"Odd"},
       false},
      {"another root: no set", "<?xml version=\"1.0\"?><style Name=\"Plain\"><item Name=\"Data\"/></style>",
       {"DiraZezari", "Standard", "Soft gray", "Corporate"}, false},
      {"an empty file", "", {"DiraZezari", "Standard", "Soft gray", "Corporate"}, true},
      {"no XML declaration", "<stylesheet><style Name=\"X\"/></stylesheet>", {"DiraZezari", "Standard", "Soft gray", "Corporate"}, true},
      {"damaged", "<stylesheet><style Name=\"Broken\"><item Name=", {"DiraZezari", "Standard", "Soft gray", "Corporate"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      // The inner block closes the stream, so the whole text is on disk before the form reads it.
      // Opening the file this way also drops the text of the case before.
      std::ofstream out(file, std::ios::binary);
      out << c.Text;
    }
    TTestDialogResponder dialogs;
    // The form reads the sheet each time it is created, so two openings show that the result stays
    // the same and that the message does not come twice.
    for (int opening = 0; opening < 2; ++opening) {
      TfrxStdWizardForm f(Designer.get());
      TStringList sets;
      f.StyleSheet()->GetList(&sets);
      EXPECT_EQ(Lines(&sets), c.Sets);
    }
    // A damaged file is named once, however often the wizard opens.
    size_t boxes = 0;
    for (const auto& r : dialogs.Shown())
      if (r.Kind == TDialogKind::Message) {
        ++boxes;
        EXPECT_NE(U8(r.Text).find("wizstyle.xml"), std::string::npos);
      }
    EXPECT_EQ(boxes, c.ErrorBox ? 1u : 0u);
  }
  // With the file gone, a new form has to offer the four built-in sets again, so nothing of the
  // last sheet is kept between forms.
  fs::remove(file);
  TfrxStdWizardForm f(Designer.get());
  EXPECT_EQ(f.StyleSheet()->Count(), 4);
}

TEST_F(ReportWizard, TheBuiltInSheetHoldsFourSetsOfSixItems) {
  TfrxStdWizardForm f(Designer.get());
  TfrxStyleSheet* s = f.StyleSheet();
  ASSERT_EQ(s->Count(), 4);
  // The order counts as well as the names, since the items are compared by position. Code that
  // finds an item by name depends on this exact spelling, including the capital only at the start.
  const char16_t* items[] = {u"Title", u"Header", u"Group header", u"Data", u"Group footer", u"Header line"};
  for (Integer i = 0; i < 4; ++i) {
    ASSERT_EQ(s->Items(i)->Count(), 6);
    for (Integer k = 0; k < 6; ++k) EXPECT_EQ(s->Items(i)->Items(k)->Name(), String(items[k]));
  }
  struct TRow {
    const char16_t* Set;
    const char16_t* Item;
    // The table picks rows that differ between the sets. Where an item sets no colour of its own,
    // clNone and clWindowText are expected.
    TColor Color, FontColor;
    Integer FontHeight;
    bool Bold;
    TfrxFrameTypes Frame;
    Extended FrameWidth;
  } rows[] = {
      {u"DiraZezari", u"Title", 8421504, 16777215, -16, true, {}, 1},
      {u"DiraZezari", u"Group header", 16053492, 128, -13, true, {}, 1},
      {u"DiraZezari", u"Header line", clNone, clWindowText, -13, false, {ftBottom}, 2},
      {u"Standard", u"Group header", clNone, clWindowText, -13, false, {ftBottom}, 1},
      {u"Standard", u"Group footer", clNone, clWindowText, -13, false, {ftTop}, 1},
      {u"Soft gray", u"Title", 14211288, clWindowText, -16, true, {}, 1},
      {u"Soft gray", u"Header line", clNone, clWindowText, -13, false, {}, 2},
      {u"Corporate", u"Header", 0, 16777215, -13, true, {}, 1},
      {u"Corporate", u"Group header", 52479, clWindowText, -13, true, {}, 1},
  };
  for (const TRow& r : rows) {
    // The trace names the set and the item, because the same checks run for every row and a bare
    // number would not show which row failed.
    SCOPED_TRACE(U8(String(r.Set) + u"/" + r.Item));
    TfrxStyleItem* it = s->Find(r.Set)->Find(r.Item);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->Color(), r.Color);
    EXPECT_EQ(it->Font()->Color(), r.FontColor);
    EXPECT_EQ(it->Font()->Height(), r.FontHeight);
    EXPECT_EQ(it->Font()->Style().Contains(fsBold), r.Bold);
    EXPECT_TRUE(it->Frame()->Typ() == r.Frame);
    EXPECT_EQ(double(it->Frame()->Width()), double(r.FrameWidth));
  }
}

// --- end to end -------------------------------------------------------------------------------

#ifdef REPORT_RUN
std::string ReadAll(const std::string& Path) {
  // Reads in binary mode, so line ends stay as they are. A file that cannot be opened gives an
  // empty string and no error.
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ReportWizard, TheMadeReportRunsIntoAPdfWithItsHeaderAndRows) {
  // The process number in the name keeps test runs at the same time apart. A directory left by an
  // earlier run with the same number is removed first, so the script starts with a new database.
  const fs::path dir = fs::temp_directory_path() / ("fenwic-wizard-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string db = (dir / "reports.db").string();
  // The country comes first in the order, so the group on country is one run for each value and
  // Finish asks nothing. The same text goes to report-run, which has to see the same rows in the
  // same order.
  const std::string sql = "SELECT name, city, country FROM customers ORDER BY country, city, name";
  {
    // The filling connection lives only in this block, so it is closed before the next one opens
    // the same file.
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(db));
    c.ExecuteDirect(Utf8ToString(ReadAll(std::string(FENWIC_SOURCE_DIR) + "/examples/reports/reports.sql")));
  }
  // The user's dataset over the example database, under the name report-run binds.
  TSQLConnection connection;
  connection.Params()->Add(u"Database=" + Utf8ToString(db));
  std::unique_ptr<TDataSet> rows = connection.Query(Utf8ToString(sql));
  TfrxDBDataset customers(nullptr);
  customers.SetUserName(u"Report");
  customers.SetDataSet(rows.get());
  TfrxStdWizardForm f(Designer.get());
  EXPECT_EQ(Run(f, {[&] {
                      ChooseByKeys(f.DatasetsCB, f.DatasetsCB->Items()->IndexOf(u"Report"));
                      EXPECT_EQ(Lines(f.FieldsLB->Items()), (std::vector<std::string>{"name", "city", "country"}));
                      Click(f.AddAllFieldsB);
                      f.Pages->SetActivePage(f.GroupsTab);
                      // The columns are name, city, country, so position 2 is country, the field
                      // by which the rows are ordered first.
                      f.AvailableFieldsLB->SetItemIndex(2);
                      Click(f.AddGroupB);  // country
                      Click(f.FinishB);
                    }}),
            mrOk);
  const std::string file = (dir / "wizard.do3").string();
  Report->SaveToFile(Utf8ToString(file));
  const std::string pdf = (dir / "wizard.pdf").string();
  // Paths stand in single quotes and the SQL in double quotes, so the SQL may not contain a double
  // quote. The error output is joined to the normal one and the exit code is written last, so one
  // string shows both the messages and the result.
  const std::string run = CommandOutput(std::string("'") + REPORT_RUN + "' '" + file + "' --database '" + db + "' --sql \"" + sql +
                                "\" --output '" + pdf + "' 2>&1; echo rc=$?");
  EXPECT_NE(run.find("rc=0"), std::string::npos) << run;
  // The text is taken out of the PDF with pdftotext, which has to be installed. "Page 1" in the
  // list shows that the page number in the footer was evaluated, and "Report" that the title was
  // printed.
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>&1");
  for (const char* want : {"Report", "name", "city", "Switzerland", "Adams", "Bern", "Clark", "Geneva", "Page 1"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // Rows in the query's order: Adams before Clark.
  EXPECT_LT(text.find("Adams"), text.find("Clark"));
  fs::remove_all(dir);
}
#endif

}  // namespace
