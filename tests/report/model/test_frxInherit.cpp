// Templates that inherit from other templates: loading a parent by a relative name, saving
// only differences, chains that are cyclic or broken, and making a report the child of a
// template with its clashing objects deleted or renamed.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxInheritHook.h"
#include "tests/TestText.h"

namespace {

namespace fs = std::filesystem;

// Goes through UTF-8, so a path with non-ASCII characters keeps them when it becomes a String.
String S16(const fs::path& p) { return Utf8ToString(p.string()); }

// Binary mode keeps every CR LF as stored, which the exact comparisons below depend on. A file
// that cannot be opened gives an empty string, not an exception.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces whatever the file held. Binary mode again, so the \r\n in the literals reaches the disk
// as written.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// Saves to memory and returns the exact bytes, so two states of a report can be compared with ==.
// The stream stands at its end after saving and has to be rewound before the read.
std::string Save(TfrxReport& r) {
  TMemoryStream s;
  r.SaveToStream(&s);
  std::string t(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(t.data(), s.Size());
  return t;
}

// Creates an object under the given parent and names it. The parent passed to the constructor puts
// it in the report's tree, where FindObject later looks it up by that name.
template <class T>
T* Make(TfrxComponent* parent, const char16_t* name) {
  T* c = new T(parent);
  c->SetName(name);
  return c;
}

class Inheritance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("frxinherit_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    // Some tests change the current folder, which belongs to the whole process, so it is put back
    // in TearDown.
    oldCwd_ = fs::current_path();
  }
  void TearDown() override {
    // Must come before the removal: a test may have moved into dir_/sub, and with the current
    // folder deleted the next SetUp could not read it.
    fs::current_path(oldCwd_);
    fs::remove_all(dir_);
  }
  // For the reports under test, which report problems through Errors(); the tests read that list
  // after each load.
  static void Quiet(TfrxReport& r) {
    r.EngineOptions()->SetNewSilentMode(simSilent);
    r.EngineOptions()->SetEnableThreadSafe(true);
  }
  // A template: Page1 > ReportTitle1 > Memo1 "Parent", and a script.
  void WriteParent(const fs::path& where) {
    TfrxReport p(nullptr);
    auto* page = Make<TfrxReportPage>(&p, u"Page1");
    auto* title = Make<TfrxReportTitle>(page, u"ReportTitle1");
    title->SetHeight(40);
    auto* memo = Make<TfrxMemoView>(title, u"Memo1");
    // The text is kept as lines, so it reads back as "Parent\r\n"; in the saved file it is plain
    // "Parent".
    memo->SetText(u"Parent");
    memo->SetWidth(100);
    memo->SetHeight(20);
    TStringList script;
    // "procedure P" is the marker by which the tests tell whether the parent's script is present.
    script.SetText(u"procedure P;\r\nbegin\r\nend;\r\n\r\nbegin\r\n\r\nend.");
    p.SetScriptText(&script);
    p.SaveToFile(S16(where));
  }

  fs::path dir_;
  fs::path oldCwd_;
};

TEST_F(Inheritance, ChildBesideParentSavesDifferencesAndReloadsEqual) {
  WriteParent(dir_ / "parent.do3");
  std::string saved;
  {
    TfrxReport child(nullptr);
    Quiet(child);
    // Has to precede SetParentReport: "parent.do3" is looked up beside this file name, although
    // child.do3 itself is not on disk yet.
    child.SetFileName(S16(dir_ / "child.do3"));
    // Loads the parent at once, so its objects can be found right after the call, already marked
    // as inherited.
    child.SetParentReport(u"parent.do3");
    EXPECT_EQ(child.ParentReport(), u"parent.do3");
    auto* memo = static_cast<TfrxMemoView*>(child.FindObject(u"Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->IsAncestor());
    EXPECT_TRUE(child.IsAncestor());
    memo->SetText(u"Child");
    // A new object placed inside an inherited band. The mark belongs to each object, so this one
    // counts as the child's own.
    auto* own = Make<TfrxMemoView>(static_cast<TfrxComponent*>(child.FindObject(u"ReportTitle1")), u"Memo2");
    own->SetText(u"Own");
    EXPECT_FALSE(own->IsAncestor());
    child.SaveToFile(S16(dir_ / "child.do3"));
    saved = ReadAll(dir_ / "child.do3");
  }
  // The line ends on both sides show that the root carries no attribute besides the parent's name.
  EXPECT_NE(saved.find("\r\n<inherited ParentReport=\"parent.do3\">\r\n"), std::string::npos)
      << "the root holds only what differs from the parent: " << saved;
  // The element closes straight after Text: the width of 100 and height of 20 equal the parent's
  // and are left out.
  EXPECT_NE(saved.find("<inherited Name=\"Memo1\" Text=\"Child\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<TfrxMemoView Name=\"Memo2\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("procedure P"), std::string::npos) << "the parent's script is not repeated";

  // Loaded from another current folder.
  fs::current_path(dir_ / "sub");
  TfrxReport again(nullptr);
  Quiet(again);
  ASSERT_TRUE(again.LoadFromFile(S16(dir_ / "child.do3")));
  EXPECT_EQ(again.Errors()->Count(), 0) << U8(again.Errors()->Text());
  auto* memo = static_cast<TfrxMemoView*>(again.FindObject(u"Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Text(), u"Child\r\n");
  EXPECT_TRUE(memo->IsAncestor());
  // The name is what ties an inherited element to the parent's object, so it is locked while the
  // mark is set.
  EXPECT_THROW(memo->SetName(u"Renamed"), Exception);
  auto* own = again.FindObject(u"Memo2");
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->IsAncestor());
  EXPECT_NO_THROW(own->SetName(u"Memo3"));
  // Puts the first name back, since the file saved below is compared byte for byte with the
  // earlier one.
  own->SetName(u"Memo2");
  EXPECT_NE(U8(again.ScriptText()->Text()).find("procedure P"), std::string::npos);
  again.SaveToFile(S16(dir_ / "again.do3"));
  EXPECT_EQ(ReadAll(dir_ / "again.do3"), saved);

  // An absolute parent name is written relative to the child's folder.
  TfrxReport abs(nullptr);
  Quiet(abs);
  abs.SetParentReport(S16(dir_ / "parent.do3"));
  // Saving also updates the report in memory: ParentReport() changes from the absolute name to the
  // relative one, written with a backslash.
  abs.SaveToFile(S16(dir_ / "sub" / "abs.do3"));
  EXPECT_EQ(abs.ParentReport(), u"..\\parent.do3");
  TfrxReport absBack(nullptr);
  Quiet(absBack);
  absBack.LoadFromFile(S16(dir_ / "sub" / "abs.do3"));
  EXPECT_NE(absBack.FindObject(u"Memo1"), nullptr);

  // An empty parent name clears the marks.
  again.SetParentReport(u"");
  // The same memo pointer is still in use: the objects stay in the report and lose only their
  // inherited state.
  EXPECT_FALSE(memo->IsAncestor());
  EXPECT_FALSE(again.IsAncestor());
}

// The parent copy is made when first needed, from the parent's bytes as the child read them:
// a parent file replaced in between changes neither the copy nor the differences written.
TEST_F(Inheritance, ParentCopyComesFromTheParentAsLoaded) {
  WriteParent(dir_ / "parent.do3");
  TfrxReport child(nullptr);
  Quiet(child);
  child.SetFileName(S16(dir_ / "child.do3"));
  child.SetParentReport(u"parent.do3");
  {
    // Overwrites the parent with a version that differs in Memo1's text and size and has no
    // script, so a second read of the file would show in each check below.
    TfrxReport changed(nullptr);
    auto* page = Make<TfrxReportPage>(&changed, u"Page1");
    auto* title = Make<TfrxReportTitle>(page, u"ReportTitle1");
    Make<TfrxMemoView>(title, u"Memo1")->SetText(u"Changed");
    changed.SaveToFile(S16(dir_ / "parent.do3"));
  }
  // Saving needs the parent to compare with, which makes this the first use of the copy.
  const std::string saved = Save(child);
  // An unchanged inherited object is still written, with its name alone.
  EXPECT_NE(saved.find("<inherited Name=\"Memo1\"/>"), std::string::npos)
      << "Memo1 is the parent's as loaded: " << saved;
  EXPECT_EQ(saved.find("Changed"), std::string::npos) << saved;
  TfrxReport* copy = child.ParentReportObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, child.ParentReportObject()) << "made once";
  auto* memo = static_cast<TfrxMemoView*>(copy->FindObject(u"Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Text(), u"Parent\r\n");
  EXPECT_NE(U8(copy->ScriptText()->Text()).find("procedure P"), std::string::npos);

  // Naming no parent drops a copy still to be made.
  child.SetParentReport(u"");
  EXPECT_EQ(child.ParentReportObject(), nullptr);
}

TEST_F(Inheritance, ApplicationFolderFallbackAndLoadHandler) {
  // The process id is in the name because this file goes into the application folder, outside the
  // test's own directory.
  const String name = u"frxinherit_parent_" + IntToStr(static_cast<Integer>(::getpid())) + u".do3";
  TfrxReport probe(nullptr);
  const fs::path appParent = fs::path(U8(probe.GetApplicationFolder())) / U8(name);
  WriteParent(appParent);
  // Written by hand to name a parent that is not in dir_, which leaves the application folder as
  // the place to find it.
  WriteAll(dir_ / "child.do3",
           "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<inherited ParentReport=\"" + U8(name) +
               "\">\r\n  <inherited Name=\"Memo1\" Text=\"Child\"/>\r\n</inherited>\r\n");
  TfrxReport child(nullptr);
  Quiet(child);
  child.LoadFromFile(S16(dir_ / "child.do3"));
  // Removed before the first ASSERT, which would leave the test early and the file behind.
  fs::remove(appParent);
  auto* memo = static_cast<TfrxMemoView*>(child.FindObject(u"Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Text(), u"Child\r\n");
  EXPECT_EQ(child.Errors()->Count(), 0);

  // A load handler replaces the file: it gets the stored name.
  String asked;
  TfrxReport viaHandler(nullptr);
  Quiet(viaHandler);
  // Fills the report it is given instead of reading a file. No anything.do3 exists, so FromHandler
  // can come only from here.
  viaHandler.OnLoadTemplate = [&](TfrxReport* r, const String& n) {
    asked = n;
    (void)Make<TfrxReportPage>(r, u"FromHandler");
  };
  viaHandler.SetParentReport(u"anything.do3");
  EXPECT_EQ(asked, u"anything.do3");
  ASSERT_NE(viaHandler.FindObject(u"FromHandler"), nullptr);
  EXPECT_TRUE(viaHandler.FindObject(u"FromHandler")->IsAncestor());
}

TEST_F(Inheritance, ChainsCyclesAndMissingParents) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
  // A chain of three levels.
  WriteParent(dir_ / "a.do3");
  WriteAll(dir_ / "b.do3", head + "<inherited ParentReport=\"a.do3\"><inherited Name=\"Memo1\" Text=\"B\"/>"
                                  "<TfrxReportPage Name=\"PageB\"/></inherited>");
  // Two folders are in play: "..\b.do3" counts from sub, while the "a.do3" inside b counts from
  // b's own folder. Resolving both from sub would miss a.do3.
  WriteAll(dir_ / "sub" / "c.do3", head + "<inherited ParentReport=\"..\\b.do3\"><TfrxReportPage Name=\"PageC\"/></inherited>");
  {
    TfrxReport c(nullptr);
    Quiet(c);
    c.LoadFromFile(S16(dir_ / "sub" / "c.do3"));
    EXPECT_EQ(c.Errors()->Count(), 0) << U8(c.Errors()->Text());
    ASSERT_NE(c.FindObject(u"Memo1"), nullptr);
    EXPECT_EQ(static_cast<TfrxMemoView*>(c.FindObject(u"Memo1"))->Text(), u"B\r\n");
    // The mark is relative to the report that was loaded: PageB is b's own page but is inherited
    // when seen from c.
    EXPECT_TRUE(c.FindObject(u"PageB")->IsAncestor());
    EXPECT_FALSE(c.FindObject(u"PageC")->IsAncestor());
  }
  // x -> y -> x.
  WriteAll(dir_ / "x.do3", head + "<TfrxReport ParentReport=\"y.do3\"><TfrxReportPage Name=\"PageX\"/></TfrxReport>");
  WriteAll(dir_ / "y.do3", head + "<TfrxReport ParentReport=\"x.do3\"><TfrxReportPage Name=\"PageY\"/></TfrxReport>");
  {
    TfrxReport x(nullptr);
    Quiet(x);
    // The load has to end by itself: the cycle is reported with the path of files, and x keeps its
    // own page.
    x.LoadFromFile(S16(dir_ / "x.do3"));
    const std::string errors = U8(x.Errors()->Text());
    EXPECT_NE(errors.find("Parent templates form a cycle: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("x.do3 -> "), std::string::npos) << errors;
    EXPECT_NE(x.FindObject(u"PageX"), nullptr);
  }
  // A parent that does not exist: the child's own content loads, an error line names it.
  WriteAll(dir_ / "orphan.do3", head + "<inherited ParentReport=\"gone.do3\"><inherited Name=\"Memo1\" Text=\"lost\"/>"
                                       "<TfrxReportPage Name=\"Own\"/></inherited>");
  {
    TfrxReport o(nullptr);
    Quiet(o);
    o.LoadFromFile(S16(dir_ / "orphan.do3"));
    const std::string errors = U8(o.Errors()->Text());
    EXPECT_NE(errors.find("Parent template not found: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("gone.do3"), std::string::npos) << errors;
    // An inherited element only changes an object the parent supplies. With no parent there is
    // nothing to change, so no Memo1 appears, while the plain page Own is created as usual.
    EXPECT_EQ(o.FindObject(u"Memo1"), nullptr);
    EXPECT_NE(o.FindObject(u"Own"), nullptr);
  }
}

// ---------------------------------------------------------------------------------------

class InheritFrom : public Inheritance {
 protected:
  // The report: Page1 > MasterData1 (Child = Child1) > Memo1 "Mine"; Child1; saved as rep.do3.
  void MakeReport(TfrxReport& r) {
    Quiet(r);
    auto* page = Make<TfrxReportPage>(&r, u"Page1");
    auto* data = Make<TfrxMasterData>(page, u"MasterData1");
    data->SetTop(100);
    data->SetHeight(30);
    auto* child = Make<TfrxChild>(page, u"Child1");
    // The template's Child1 is at 300, so the position tells which of the two bands a name or
    // reference leads to.
    child->SetTop(200);
    // The link that must still lead to this band after it is renamed.
    data->SetChild(child);
    Make<TfrxMemoView>(data, u"Memo1")->SetText(u"Mine");
    TStringList script;
    script.SetText(u"begin\r\n  ShowMessage('mine');\r\nend.");
    r.SetScriptText(&script);
    r.CheckDataPage();  // as every loaded report has
    r.SaveToFile(S16(dir_ / "rep.do3"));
    // InheritFromTemplate uses this name to write the template's name relative to the report,
    // giving "tmpl.do3", and to recognise the report's own file.
    r.SetFileName(S16(dir_ / "rep.do3"));
  }
  void MakeTemplate() {
    WriteParent(dir_ / "tmpl.do3");
    // The template also has a band named Child1.
    TfrxReport t(nullptr);
    Quiet(t);
    // Loads the file just written and saves it back over itself with one more band, so the
    // template holds both clashing names, Memo1 and Child1.
    t.LoadFromFile(S16(dir_ / "tmpl.do3"));
    Make<TfrxChild>(static_cast<TfrxComponent*>(t.FindObject(u"Page1")), u"Child1")->SetTop(300);
    t.SaveToFile(S16(dir_ / "tmpl.do3"));
  }
};

TEST_F(InheritFrom, RenameKeepsTheTemplatesObjectsAndFollowsReferences) {
  MakeTemplate();
  TfrxReport r(nullptr);
  MakeReport(r);
  // Memo1 and Child1 exist on both sides. The template's objects keep their names and the report's
  // take new ones: its Memo1 becomes Memo2, and its Child1 gets another name.
  ASSERT_TRUE(r.InheritFromTemplate(S16(dir_ / "tmpl.do3"), imRename));
  EXPECT_EQ(r.ParentReport(), u"tmpl.do3");
  auto* memo1 = static_cast<TfrxMemoView*>(r.FindObject(u"Memo1"));
  ASSERT_NE(memo1, nullptr);
  EXPECT_EQ(memo1->Text(), u"Parent\r\n");
  EXPECT_TRUE(memo1->IsAncestor());
  auto* memo2 = static_cast<TfrxMemoView*>(r.FindObject(u"Memo2"));
  ASSERT_NE(memo2, nullptr) << "the report's Memo1 takes the next free name";
  EXPECT_EQ(memo2->Text(), u"Mine\r\n");
  EXPECT_FALSE(memo2->IsAncestor());
  auto* data = static_cast<TfrxMasterData*>(r.FindObject(u"MasterData1"));
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->Child(), nullptr);
  EXPECT_NE(data->Child()->Name(), u"Child1") << "the reference follows the renamed band";
  EXPECT_DOUBLE_EQ(static_cast<double>(data->Child()->Top()), 200);
  EXPECT_DOUBLE_EQ(static_cast<double>(static_cast<TfrxChild*>(r.FindObject(u"Child1"))->Top()), 300);

  const std::string script = U8(r.ScriptText()->Text());
  // The report's script stays first and unchanged. The template's follows inside comment marks, so
  // it is kept for reading but does not run.
  EXPECT_EQ(script,
            "begin\r\n  ShowMessage('mine');\r\nend.\r\n{\r\n**********Script from parent report**********\r\n"
            "procedure P;\r\nbegin\r\nend;\r\n\r\nbegin\r\n\r\nend.\r\n}\r\n");
  // The report's own file is not a template of itself.
  EXPECT_FALSE(r.InheritFromTemplate(S16(dir_ / "rep.do3"), imRename));
  // The same file spelled relative to the current folder, so the check has to compare resolved
  // paths and not the strings.
  EXPECT_FALSE(r.InheritFromTemplate(u"./" + S16(fs::relative(dir_ / "rep.do3", fs::current_path())), imRename));
}

TEST_F(InheritFrom, DeleteDropsTheReportsDuplicatesAndScriptMarksFollowTheLanguage) {
  MakeTemplate();
  struct Case {
    const char16_t* language;
    // The marks put around the template's script. The last language has none, so its two mark
    // lines are expected to be empty.
    const char* open;
    const char* close;
  } cases[] = {{u"C++Script", "/*", "*/"}, {u"JScript", "/*", "*/"}, {u"BasicScript", "/\\", "/\\"}, {u"Other", "", ""}};
  for (const Case& c : cases) {
    TfrxReport r(nullptr);
    MakeReport(r);
    // Set before inheriting, because the marks are chosen while the template's script is appended.
    r.SetScriptLanguage(c.language);
    ASSERT_TRUE(r.InheritFromTemplate(S16(dir_ / "tmpl.do3"), imDelete));
    EXPECT_EQ(static_cast<TfrxMemoView*>(r.FindObject(u"Memo1"))->Text(), u"Parent\r\n");
    EXPECT_EQ(r.FindObject(u"Memo2"), nullptr);
    // Only clashing objects are deleted: MasterData1 has no namesake in the template and survives,
    // though the Memo1 inside it is gone.
    EXPECT_NE(r.FindObject(u"MasterData1"), nullptr);
    const std::string script = U8(r.ScriptText()->Text());
    EXPECT_NE(script.find(std::string("end.\r\n") + c.open + "\r\n**********Script from parent report"), std::string::npos)
        << script;
    EXPECT_NE(script.find(std::string("end.\r\n") + c.close + "\r\n"), std::string::npos) << script;
  }
}

TEST_F(InheritFrom, TheAnswerToTheClashQuestionDecides) {
  MakeTemplate();
  // The question is a global hook shared by all tests, so it is restored at the end. The loop uses
  // only EXPECT, which does not leave the test before that.
  const auto saved = frxAskInheritClash;
  struct {
    const char* Case;
    TfrxInheriteMode Mode;    // asked of InheritFromTemplate
    bool Ask;                 // a question is installed
    // imDefault as an answer means cancelled. In the last row the answer differs from Mode, so
    // following it by mistake would show as a missing Memo2.
    TfrxInheriteMode Answer;  // its answer
    bool Inherited;
    bool Renamed;  // the report's Memo1 became Memo2
    Integer Asked;
  } cases[] = {
      {"delete", imDefault, true, imDelete, true, false, 1},
      {"rename", imDefault, true, imRename, true, true, 1},
      {"cancelled", imDefault, true, imDefault, false, false, 1},
      {"no one to ask", imDefault, false, imDefault, false, false, 0},
      {"the caller decided", imRename, true, imDelete, true, true, 0},
  };
  for (const auto& c : cases) {
    TfrxReport r(nullptr);
    MakeReport(r);
    const std::string before = Save(r);
    Integer asked = 0;
    // Clears the question of the previous round, so a row without one really has nobody to ask.
    frxAskInheritClash = nullptr;
    if (c.Ask)
      frxAskInheritClash = [&] {
        ++asked;
        return c.Answer;
      };
    EXPECT_EQ(r.InheritFromTemplate(S16(dir_ / "tmpl.do3"), c.Mode), c.Inherited) << c.Case;
    // Several names clash, yet one question is expected: the answer covers the whole template.
    EXPECT_EQ(asked, c.Asked) << c.Case;
    if (c.Inherited) {
      EXPECT_EQ(r.ParentReport(), u"tmpl.do3") << c.Case;
      EXPECT_EQ(r.FindObject(u"Memo2") != nullptr, c.Renamed) << c.Case;
    } else {  // the report is as it was
      // Comparing the full saved bytes shows that a refused call leaves no partial change, in
      // objects or in script.
      EXPECT_EQ(Save(r), before) << c.Case;
      EXPECT_EQ(r.FileName(), S16(dir_ / "rep.do3")) << c.Case;
      EXPECT_TRUE(r.ParentReport().empty()) << c.Case;
      EXPECT_FALSE(r.FindObject(u"Memo1")->IsAncestor()) << c.Case;
    }
  }
  frxAskInheritClash = saved;
}

// Runs on a real example from the source tree instead of generated files, without the fixture, so
// the settings made by Quiet are repeated here.
TEST(InheritanceExample, PeopleChildLoadsAndSavesByteForByte) {
  const fs::path file = fs::path(FENWIC_SOURCE_DIR) / "examples/people/Report/people-child.do3";
  const std::string text = ReadAll(file);
  // A missing example reads as an empty string; stopping here makes that the reported failure.
  ASSERT_FALSE(text.empty());
  TfrxReport r(nullptr);
  r.EngineOptions()->SetNewSilentMode(simSilent);
  r.EngineOptions()->SetEnableThreadSafe(true);
  ASSERT_TRUE(r.LoadFromFile(S16(file)));
  EXPECT_EQ(r.Errors()->Count(), 0) << U8(r.Errors()->Text());
  auto* title = static_cast<TfrxMemoView*>(r.FindObject(u"TitleMemo"));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->IsAncestor());
  EXPECT_NE(title->Text(), u"People");
  // Equal bytes mean that loading and saving keep the same differences, order and line ends as the
  // stored file.
  EXPECT_EQ(Save(r), text);
}

}  // namespace
