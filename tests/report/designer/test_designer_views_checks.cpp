// designer-views design from outside, end to end: a double click on the fixture's text objects
// opens their dialogs; the Variables, Styles, Report Options and Data commands each change the
// report through their dialogs and the saved template carries the change; the connections
// dialog of a stand-alone designer adds, edits and deletes connections through the item form
// that its buttons open, and the registry store keeps them.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DesignerViewsRun.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

using designerviews::ReadAll;
using designerviews::TRun;

class DesignerViewsChecks : public designerviews::TDesignFixture {
 protected:
  DesignerViewsChecks() : TDesignFixture("fenwic-designer-checks-") {}
  // The tool on the fixture with a registry store of this test's own.
  TRun Design(const std::string& Args) const {
    return designerviews::Run("design " + Template + " " + Args,
                              "QT_QPA_PLATFORM=offscreen FENWIC_REGISTRY_FILE=" + Out("registry.txt"));
  }
};

// The attribute Name of the object Object as saved (the text between the quotes).
std::string ObjectAttr(const std::string& Do3, const std::string& Object, const std::string& Name) {
  const size_t at = Do3.find(" Name=\"" + Object + "\"");
  if (at == std::string::npos) return "(no object)";
  const size_t end = Do3.find('>', at);
  const size_t attr = Do3.find(" " + Name + "=\"", at);
  if (attr == std::string::npos || attr > end) return "(none)";
  const size_t from = attr + Name.size() + 3;
  return Do3.substr(from, Do3.find('"', from) - from);
}

// The report's collections (datasets, variables, styles) as saved: the bytes of PropData.
std::string PropData(const std::string& Do3) {
  const size_t at = Do3.find("PropData=\"");
  if (at == std::string::npos) return std::string();
  std::string bytes;
  for (size_t i = at + 10; i + 1 < Do3.size() && Do3[i] != '"'; i += 2)
    bytes += static_cast<char>(std::stoi(Do3.substr(i, 2), nullptr, 16));
  return bytes;
}

TEST_F(DesignerViewsChecks, ADoubleClickOnTheTextObjectsOpensTheirDialogs) {
  // Memo5 has the memo dialog: its text replaced and kept.
  TRun r = Design("--select Memo5 --action \"ui=type Memo Hello there;click OkB\" --action edit --save " + Out("m.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "modified=1\n");
  EXPECT_EQ(ObjectAttr(ReadAll(Out("m.do3")), "Memo5", "Text"), "Hello there");
  // SysMemo1 has the system memo dialog: its aggregate text shows on the text radio; the
  // second system variable chosen instead.
  r = Design("--select SysMemo1 --action \"ui=click SysVariableRB;select SysVariableCB #1;click OkB\" --action edit"
             " --save " + Out("s.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(ObjectAttr(ReadAll(Out("s.do3")), "SysMemo1", "Text"), "[TIME]");
  // Cancelled, the text stays.
  r = Design("--select SysMemo1 --action \"ui=click SysVariableRB;click CancelB\" --action edit --save " + Out("c.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(ObjectAttr(ReadAll(Out("c.do3")), "SysMemo1", "Text"), "[SUM(&#60;Report.&#34;Amount&#34;&#62;,MasterData1)]");
}

TEST_F(DesignerViewsChecks, TheReportMenusDialogsChangeTheSavedTemplate) {
  const std::string db = Out("reports.db");
  {
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(db));
    c.ExecuteDirect(Utf8ToString(ReadAll(std::string(FENWIC_SOURCE_DIR) + "/examples/reports/reports.sql")));
  }
  const std::string bind =
      " --database " + db + " --sql-file " + std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer.sql";
  struct TCase {
    std::string Args;
    std::string Saved;  // found in the saved PropData, or in the template with Attr
    bool Attr = false;
  } cases[] = {
      // A category, a variable in it, its expression typed and stored by OK.
      {"--action \"ui=click NewCategoryB;click NewVarB;dblclick VarTree \\\"New Variable1\\\";type ExprMemo 6 * 7;"
       "click OkB\" --action cmd=VariablesCmd",
       "Name=\"New Variable1\" Value=\"6 * 7\""},
      // A style renamed in place.
      {"--action \"ui=label StylesTV Title Heading;click OkB\" --action cmd=ReportStylesCmd", "Name=\"Heading\""},
      // The report's name on the Description tab.
      {"--action \"ui=tab PageControl 2;type NameE Sales by city;click OkB\" --action cmd=ReportOptionsCmd",
       "ReportOptions.Name=\"Sales by city\"", true},
      // The query's dataset ticked among the report's datasets.
      {bind + " --action \"ui=check DatasetsLB Report 1;click OKB\" --action cmd=ReportDataCmd",
       "DataSet=\"frxDBDataset\" DataSetName=\"Report\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    std::filesystem::remove(Out("r.do3"));
    const TRun r = Design(c.Args + " --save " + Out("r.do3"));
    ASSERT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(r.Out, "modified=1\n");
    const std::string saved = ReadAll(Out("r.do3"));
    EXPECT_NE((c.Attr ? saved : PropData(saved)).find(c.Saved), std::string::npos) << PropData(saved);
  }
}

TEST_F(DesignerViewsChecks, ConnectionsAddedEditedAndDeletedThroughTheItemForm) {
  const std::string key = "K\tSoftware\\\\Diva Rirazez\\\\Connections\n";
  auto store = [&] { return ReadAll(Out("registry.txt")); };
  // New opens the item form; the steps after the click fill it and close it, Close writes.
  TRun r = Design("--standalone --action \"ui=click NewB;type NameE Sales;type ConnE Provider=X;click OkB;"
                  "click NewB;type NameE Stock;type ConnE Provider=S;click OkB;click OKB\" --action cmd=ConnectionsMI");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_NE(store().find(key + "V\tSales\tS\tProvider=X\nV\tStock\tS\tProvider=S\n"), std::string::npos) << store();
  // The next opening lists them: one chosen in the list and edited, another deleted.
  r = Design("--standalone --action \"ui=select ConnLV Sales;click EditB;type ConnE Provider=Y;click OkB;"
             "select ConnLV Stock;click DeleteB;yes;click OKB\" --action cmd=ConnectionsMI");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "dialog\tconfirmation\tDelete connection Stock?\nmodified=0\n");
  EXPECT_NE(store().find(key + "V\tSales\tS\tProvider=Y\n"), std::string::npos) << store();
  EXPECT_EQ(store().find("Stock"), std::string::npos) << store();
  // A step that fails in the item form cancels it and the dialog under it: nothing is written.
  struct TCase {
    const char* Steps;
    const char* Error;
  } cases[] = {{"click NewB;type NoSuchE x;click OkB;click OKB", "error\tno control NoSuchE in "},
               {"select ConnLV Nope;click OKB", "error\tno item Nope in ConnLV\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Steps);
    r = Design(std::string("--standalone --action \"ui=") + c.Steps + "\" --action cmd=ConnectionsMI");
    EXPECT_EQ(r.Code, 3) << r.Out;
    EXPECT_EQ(r.Out.rfind(c.Error, 0), 0u) << r.Out;
    EXPECT_NE(store().find(key + "V\tSales\tS\tProvider=Y\n"), std::string::npos) << store();
  }
}

}  // namespace
