// designer-views trees and watch from outside, on examples/reports/designer-script.do3, which
// is made here in code (FENWIC_WRITE_EXAMPLES=1 writes it again; otherwise the stored file must
// hold what the code makes).
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include "DesignerViewsRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"

namespace {

using designerviews::TRun;

// Runs the tool; its standard error joins the output only with Errors.
TRun RunTreesTool(const std::string& Args, bool Errors = false) {
  // The offscreen Qt platform lets the tool run on a machine without a display.
  return designerviews::Run(Args, "QT_QPA_PLATFORM=offscreen", Errors);
}

const char16_t* const kScript =
    u"// stop-line: 11\r\n"
    u"var\r\n"
    u"  s: String;\r\n"
    u"  i: Integer;\r\n"
    u"  b: Boolean;\r\n"
    u"  v: Variant;\r\n"
    u"begin\r\n"
    u"  s := 'abc';\r\n"
    u"  i := 42;\r\n"
    u"  b := True;\r\n"
    u"  i := i + 1;\r\n"
    u"end.\r\n";

// The example: variables in two categories, a page with a band and a text, the script above.
void MakeExample(TfrxReport& R) {
  R.Clear();
  TfrxVariables* v = R.Variables();
  // A leading space makes the entry a category; the variables set after it belong to it until the
  // next such entry. The order of these calls therefore shapes the tree: TaxRate lands under
  // Totals.
  v->SetVariable(u" Company", Variant());
  // The value is an expression, so a string needs its own quotes inside the literal, while 0.25
  // below does without.
  v->SetVariable(u"CompanyName", u"'Fenwic Ltd'");
  v->SetVariable(u"Country", u"'Norway'");
  v->SetVariable(u" Totals", Variant());
  v->SetVariable(u"TaxRate", u"0.25");
  // Passing the parent to each constructor builds the nesting report, page, band, memo that the
  // report tree prints. Nothing here deletes these objects.
  auto* page = new TfrxReportPage(&R);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"MasterData1");
  band->SetHeight(20);
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Memo1");
  memo->SetBounds(0, 0, 200, 18);
  memo->SetText(u"[CompanyName]");
  R.ScriptText()->SetText(kScript);
}

std::string ExamplePath() { return std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer-script.do3"; }

TEST(DesignerViewsTrees, ExampleTemplateIsWhatTheCodeMakes) {
  TfrxReport made(nullptr);
  MakeExample(made);
  // With the variable set, the file is written before it is loaded below, so the checks then
  // compare the code with its own fresh output.
  if (std::getenv("FENWIC_WRITE_EXAMPLES")) made.SaveToFile(Utf8ToString(ExamplePath()));
  TfrxReport stored(nullptr);
  stored.EngineOptions()->SetNewSilentMode(simSilent);
  ASSERT_TRUE(stored.LoadFromFile(Utf8ToString(ExamplePath())));
  EXPECT_EQ(stored.Errors()->Count(), 0) << StringToUtf8(stored.Errors()->Text());
  EXPECT_EQ(stored.ScriptText()->Text(), made.ScriptText()->Text());
  // Equal counts are asserted first because the loop indexes both lists by the same i. Only names
  // are compared there, not values.
  ASSERT_EQ(stored.Variables()->Count(), made.Variables()->Count());
  for (Integer i = 0; i < made.Variables()->Count(); ++i)
    EXPECT_EQ(stored.Variables()->Items(i)->Name(), made.Variables()->Items(i)->Name());
  EXPECT_NE(stored.FindObject(u"Memo1"), nullptr);
}

TEST(DesignerViewsTrees, PrintsTreesAndFieldNames) {
  // Sections come out in the order of the --print options, then the field names. Orders is
  // collapsed, yet its child Total is still expected in the output. A field path gives dataset and
  // field, as in Customers."Name", while a variable loses its category: Variables/Totals/TaxRate
  // becomes just TaxRate.
  const TRun r = RunTreesTool("trees " + ExamplePath() + " --dataset Customers=Name,City --dataset Orders=Total" +
                         " --collapse Orders --print data --print variables --print report" +
                         " --field-name Data/Customers/Name --field-name Variables/Totals/TaxRate");
  ASSERT_EQ(r.Code, 0) << r.Out;
  // The root texts come from the string table.
  EXPECT_EQ(r.Out,
            "Data [image=53] [bold]\n"
            "  Customers [image=72] [bold]\n"
            "    Name [image=54]\n"
            "    City [image=54]\n"
            "  Orders [image=72] [bold]\n"
            "    Total [image=54]\n"
            "Variables [image=66] [bold]\n"
            "  Company [image=66] [bold]\n"
            "    CompanyName [image=80]\n"
            "    Country [image=80]\n"
            "  Totals [image=66] [bold]\n"
            "    TaxRate [image=80]\n"
            "  System variables [image=66] [bold]\n"
            "    Date [image=80]\n"
            "    Time [image=80]\n"
            "    Page [image=80]\n"
            "    Page# [image=80]\n"
            "    TotalPages [image=80]\n"
            "    TotalPages# [image=80]\n"
            "    Line [image=80]\n"
            "    Line# [image=80]\n"
            "    CopyName# [image=80]\n"
            "Report [image=34]\n"
            "  Data [image=37]\n"  // the data page every loaded report gets
            "  Page1 [image=35]\n"
            "    MasterData1 [image=40]\n"
            "      Memo1 [image=2]\n"
            "<Customers.\"Name\">\n"
            "<TaxRate>\n");
}

TEST(DesignerViewsTrees, ClassesExpandAndFunctions) {
  // Only TfrxMemoView is expanded, so its properties are listed, while other classes show a
  // "more..." child instead.
  const TRun r = RunTreesTool("trees " + ExamplePath() + " --expand TfrxMemoView --print classes");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_NE(r.Out.find(" [bold]\n"), std::string::npos);
  EXPECT_NE(r.Out.find("\n  TfrxMemoView = class("), std::string::npos);
  EXPECT_NE(r.Out.find("\n    property Name: String [image=73]\n"), std::string::npos);
  EXPECT_NE(r.Out.find("\n    more... [image=78]\n"), std::string::npos);  // the classes not expanded
  const TRun f = RunTreesTool("trees " + ExamplePath() + " --print functions");
  ASSERT_EQ(f.Code, 0);
  EXPECT_NE(f.Out.find("IntToStr(i: Integer): String [image=52]\n"), std::string::npos) << f.Out.substr(0, 400);
  EXPECT_EQ(RunTreesTool("trees " + ExamplePath() + " --print nothing").Code, 3);
  EXPECT_EQ(RunTreesTool("trees /nonexistent/x.do3 --print data").Code, 2);
}

TEST(DesignerViewsTrees, WatchListAtTheStopLine) {
  // --before prints the list once before the script runs, when no variable is accessible, and
  // again at the stop. The disabled i is a separate entry after the four watches, so i appears
  // twice in each half: once with its value and once as disabled.
  const TRun r = RunTreesTool("watch " + ExamplePath() + " --line 11 --watch s --watch i --watch b --watch v --disabled i --before");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out,
            "s: not accessible\ni: not accessible\nb: not accessible\nv: not accessible\ni: disabled\n"
            "s: 'abc'\ni: 42\nb: True\nv: Null\ni: disabled\n");
  EXPECT_EQ(RunTreesTool("watch " + ExamplePath() + " --line 99 --watch s").Code, 4);
}

TEST(DesignerViewsTrees, WatchCompileErrorGivesTwo) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fenwic-dv-trees-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TfrxReport bad(nullptr);
  MakeExample(bad);
  // The assignment has no right-hand side, so the script cannot compile. The rest of the report
  // stays the working example.
  bad.ScriptText()->SetText(u"begin\r\n  x := ;\r\nend.");
  const std::string path = (dir / "bad.do3").string();
  bad.SaveToFile(Utf8ToString(path));
  // Errors is on so that text the tool writes to standard error also counts for the non-empty
  // check below.
  const TRun r = RunTreesTool("watch " + path + " --line 2 --watch x", true);
  EXPECT_EQ(r.Code, 2);
  EXPECT_FALSE(r.Out.empty());
  // With an error_code, remove_all reports a failure there instead of throwing, so a failed
  // cleanup does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
