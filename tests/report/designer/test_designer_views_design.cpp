// designer-views design from outside: the designer window on the fixture, its Page Settings
// command driven through the real page dialog, inspector rows by dotted paths with their value
// lists and dialogs, the common dialogs answered by steps, the component editors, the query
// bound as "Report", the saved template, and the errors of steps, answers and actions that
// find nothing to act on.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesignerViewsRun.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

using designerviews::ReadAll;
using designerviews::TRun;

class DesignerViewsDesign : public designerviews::TDesignFixture {
 protected:
  DesignerViewsDesign() : TDesignFixture("fenwic-designer-design-") {}
  // The tool on the fixture with these arguments.
  TRun Design(const std::string& Args) const { return designerviews::Run("design " + Template + " " + Args); }
};

// The lines of the output that start with Prefix, in order, Prefix cut off.
std::vector<std::string> OutputLines(const std::string& Out, const std::string& Prefix) {
  std::vector<std::string> r;
  size_t at = 0;
  while (at < Out.size()) {
    size_t end = Out.find('\n', at);
    if (end == std::string::npos) end = Out.size();
    const std::string line = Out.substr(at, end - at);
    if (line.rfind(Prefix, 0) == 0) r.push_back(line.substr(Prefix.size()));
    at = end + 1;
  }
  return r;
}

// The first report page's attribute Name as saved (the text between the quotes).
std::string PageAttr(const std::string& Do3, const std::string& Name) {
  const size_t page = Do3.find("<TfrxReportPage");
  if (page == std::string::npos) return "(no page)";
  const size_t at = Do3.find(" " + Name + "=\"", page);
  if (at == std::string::npos || at > Do3.find('>', page)) return "(none)";
  const size_t from = at + Name.size() + 3;
  return Do3.substr(from, Do3.find('"', from) - from);
}

TEST_F(DesignerViewsDesign, PageSettingsChangeThePageThroughTheDialog) {
  struct TCase {
    const char* Units;
    const char* Typed;
    const char* Saved;
  } cases[] = {{"cm", "2.5", "25"}, {"in", "1", "25.4"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Units);
    const std::string out = Out("changed.do3");
    const TRun r = designerviews::Run("design " + Template + " --units " + c.Units +
                                      " --action \"ui=type MarginLeftE " + c.Typed +
                                      ";tab PageControl1 1;tab PageControl1 0;click OkB\"" +
                                      " --action cmd=PageSettingsCmd --save " + out);
    ASSERT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(r.Out, "modified=1\n");
    const std::string saved = ReadAll(out);
    EXPECT_EQ(PageAttr(saved, "LeftMargin"), c.Saved);
    // The other margins are as they were (in centimetres: inches show them rounded).
    if (std::string(c.Units) == "cm") {
      EXPECT_EQ(PageAttr(saved, "RightMargin"), PageAttr(ReadAll(Template), "RightMargin"));
    }
  }
}

TEST_F(DesignerViewsDesign, CancelOrABadNumberLeavesThePage) {
  const std::string before = PageAttr(ReadAll(Template), "LeftMargin");
  // Cancel: nothing recorded.
  TRun r = designerviews::Run("design " + Template +
                              " --action \"ui=type MarginLeftE 7;click CancelB\" --action cmd=PageSettingsCmd"
                              " --save " + Out("cancel.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "modified=0\n");
  EXPECT_EQ(PageAttr(ReadAll(Out("cancel.do3")), "LeftMargin"), before);
  // A bad number: the conversion error is shown, the dialog stays open, Cancel closes it.
  r = designerviews::Run("design " + Template +
                         " --action \"ui=type MarginLeftE abc;click OkB;click CancelB\" --action cmd=PageSettingsCmd"
                         " --save " + Out("bad.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out.rfind("dialog\terror\t", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("abc"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\nmodified=0\n"), std::string::npos) << r.Out;
  EXPECT_EQ(PageAttr(ReadAll(Out("bad.do3")), "LeftMargin"), before);
}

TEST_F(DesignerViewsDesign, MissingControlsItemsAndCommandsAreErrors) {
  struct TCase {
    std::string Args, Error;
  } cases[] = {
      {"--action \"ui=type NoSuchE 1\" --action cmd=PageSettingsCmd", "error\tno control NoSuchE in "},
      {"--action \"ui=select SizeCB \\\"No such paper\\\"\" --action cmd=PageSettingsCmd",
       "error\tno item No such paper in SizeCB"},
      {"--action \"ui=tab PageControl1 9\" --action cmd=PageSettingsCmd", "error\tno tab 9 in PageControl1"},
      {"--action cmd=NoSuchCmd", "error\tno command NoSuchCmd"},
      {"--select NoSuchMemo", "error\tno object NoSuchMemo on the page"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun r = designerviews::Run("design " + Template + " " + c.Args + " --save " + Out("e.do3"));
    EXPECT_EQ(r.Code, 3) << r.Out;
    EXPECT_EQ(r.Out.rfind(c.Error, 0), 0u) << r.Out;
    // Nothing was changed by the dialog that was cancelled.
    EXPECT_NE(r.Out.find("modified=0\n"), std::string::npos) << r.Out;
  }
}

TEST_F(DesignerViewsDesign, InspectorPropertiesAndTheDump) {
  const TRun r = designerviews::Run("design " + Template +
                                    " --select Memo1 --action get=Left --action set=Left=2 --action get=Left"
                                    " --dump " + Out("dump.txt"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out.find("prop\tLeft\t"), 0u) << r.Out;
  EXPECT_NE(r.Out.find("\nprop\tLeft\t2\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("modified=1\n"), std::string::npos) << r.Out;
  const std::string dump = ReadAll(Out("dump.txt"));
  EXPECT_EQ(dump.rfind("#page TfrxReportPage ", 0), 0u) << dump;
  EXPECT_NE(dump.find("\n#selection Memo1\n"), std::string::npos) << dump;
}

TEST_F(DesignerViewsDesign, DottedPathsReachSubProperties) {
  const TRun r = Design("--select Memo2 --action get=Font.Name --action get=Frame.Typ"
                        " --action \"set=Font.Name=Courier New\" --action get=Font.Name --action get=Font.Style.fsBold"
                        " --save " + Out("font.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(OutputLines(r.Out, "prop\t"),
            (std::vector<std::string>{"Font.Name\tArial", "Frame.Typ\t[ftBottom]", "Font.Name\tCourier New",
                                      "Font.Style.fsBold\tTrue"}))
      << r.Out;
  EXPECT_NE(ReadAll(Out("font.do3")).find("Font.Name=\"Courier New\""), std::string::npos);
  // A path one of whose parts is missing.
  for (const char* path : {"Font.NoSuch", "NoSuch.Name", "Font..Name"}) {
    const TRun e = Design(std::string("--select Memo2 --action get=") + path);
    EXPECT_EQ(e.Code, 3) << path;
    EXPECT_EQ(e.Out.rfind(std::string("error\tno property ") + path + "\n", 0), 0u) << e.Out;
  }
}

TEST_F(DesignerViewsDesign, ValueListsOfRows) {
  TRun r = Design("--select Memo7 --action values=HAlign --action values=Font.Style.fsBold");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(OutputLines(r.Out, "value\t"),
            (std::vector<std::string>{"haBlock", "haCenter", "haLeft", "haRight", "False", "True"}))
      << r.Out;
  EXPECT_NE(r.Out.find("modified=0\n"), std::string::npos) << r.Out;
  // A row without a list.
  r = Design("--select Memo7 --action values=Left");
  EXPECT_EQ(r.Code, 3);
  EXPECT_EQ(r.Out, "error\tLeft has no value list\nmodified=0\n");
}

TEST_F(DesignerViewsDesign, CommonDialogsAnsweredBySteps) {
  // The font and colour rows' dialogs take the answer in front of the steps (the action opens
  // them itself).
  TRun r = Design("--select Memo2 --action \"ui=font \\\"Courier New\\\" 14\" --action dialog=Font"
                  " --action get=Font.Name --action get=Font.Size --action \"ui=color 255\" --action dialog=Color"
                  " --action get=Color");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(OutputLines(r.Out, "prop\t"),
            (std::vector<std::string>{"Font.Name\tCourier New", "Font.Size\t14", "Color\tclRed"}))
      << r.Out;
  EXPECT_NE(r.Out.find("modified=1\n"), std::string::npos) << r.Out;
  // Cancelled: nothing changes.
  r = Design("--select Memo2 --action ui=cancel --action dialog=Font --action get=Font.Name");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "prop\tFont.Name\tArial\nmodified=0\n");
  // Answers that meet another kind of dialog, or none; malformed answers; rows without a dialog.
  struct TCase {
    std::string Args, Error;
  } cases[] = {
      {"--action \"ui=folder /tmp\" --action dialog=Font", "error\tthe answer \"folder /tmp\" meets no folder dialog"},
      {"--action \"ui=file x.png\" --action dialog=Color", "error\tthe answer \"file x.png\" meets no file dialog"},
      {"--action \"ui=color 255\" --action dialog=Font", "error\tthe answer \"color 255\" meets no colour dialog"},
      {"--action ui=ok --action get=Left", "error\tno dialog took the answer \"ok\""},
      {"--action \"ui=color red\" --action dialog=Color", "error\tbad colour red"},
      {"--action \"ui=font Arial\" --action dialog=Font", "error\tbad step font Arial"},
      {"--action \"ui=font Arial 0\" --action dialog=Font", "error\tbad font step font Arial 0"},
      {"--action dialog=Left", "error\tLeft has no dialog"},
      {"--action \"ui=click OkB\"", "error\tno action follows the steps click OkB"},
      {"--action \"ui=click OkB\" --action get=Left", "error\tno dialog is open for step click OkB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    r = Design("--select Memo2 " + c.Args);
    EXPECT_EQ(r.Code, 3) << r.Out;
    EXPECT_NE(r.Out.find(c.Error + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("modified=0\n"), std::string::npos) << r.Out;
  }
}

TEST_F(DesignerViewsDesign, ColumnsSpunInThePageDialog) {
  const TRun r = Design("--action \"ui=tab PageControl1 1;spin UpDown1 3;click OkB\" --action cmd=PageSettingsCmd"
                        " --save " + Out("columns.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  const std::string saved = ReadAll(Out("columns.do3"));
  EXPECT_EQ(PageAttr(saved, "Columns"), "3");
  EXPECT_EQ(PageAttr(saved, "ColumnWidth").substr(0, 4), "63.3") << saved.substr(0, 2000);
  // Outside the up-down's range, no number, no up-down control.
  struct TCase {
    const char* Step;
    const char* Error;
  } cases[] = {{"spin UpDown1 -1", "error\t-1 lies outside UpDown1's range"},
               {"spin UpDown1 x", "error\tspin takes a number: spin UpDown1 x"},
               {"spin SizeCB 2", "error\tSizeCB is no up-down control"}};
  for (const TCase& c : cases) {
    const TRun e = Design(std::string("--action \"ui=tab PageControl1 1;") + c.Step + "\" --action cmd=PageSettingsCmd");
    EXPECT_EQ(e.Code, 3) << e.Out;
    EXPECT_EQ(e.Out.rfind(std::string(c.Error) + "\n", 0), 0u) << e.Out;
  }
}

TEST_F(DesignerViewsDesign, AFolderAnswerTakesTheBrowseButtonsDialog) {
  // The report settings' template folder chosen through the folder dialog lists its templates.
  const std::string folder = std::string(FENWIC_SOURCE_DIR) + "/examples/reports";
  TRun r = Design("--action \"ui=tab PageControl 1;click BrowseB;folder " + folder +
                  ";dblclick InheritLV designer.do3;click CancelB\" --action cmd=ReportOptionsCmd");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "modified=0\n");
  // Cancelled, the list stays as it was.
  r = Design("--action \"ui=tab PageControl 1;click BrowseB;cancel;dblclick InheritLV designer.do3\""
             " --action cmd=ReportOptionsCmd");
  EXPECT_EQ(r.Code, 3) << r.Out;
  EXPECT_EQ(r.Out, "error\tno item designer.do3 in InheritLV\nmodified=0\n");
}

TEST_F(DesignerViewsDesign, ComponentEditors) {
  // The fixture's text object has the text object editor: edit opens its dialog (closed
  // here, nothing changes) and exec runs an item.
  const TRun closed = Design("--select Memo1 --action ui=close --action edit");
  EXPECT_EQ(closed.Code, 0) << closed.Out;
  EXPECT_EQ(closed.Out, "modified=0\n");
  const TRun wrap = Design("--select Memo1 --action exec=4:0");
  EXPECT_EQ(wrap.Code, 0) << wrap.Out;
  EXPECT_EQ(wrap.Out, "modified=1\n");
  const TRun none = Design("--select Memo1,Memo2 --action edit");
  EXPECT_EQ(none.Out.rfind("error\tedit needs one selected object\n", 0), 0u) << none.Out;
  // A chart has one: its context-menu items by tag, checked as given or turned over.
  const std::string chart = std::string(FENWIC_SOURCE_DIR) + "/examples/people/Report/people-chart.do3";
  TRun r = designerviews::Run("design " + chart +
                              " --select CityChart --action get=Printable --action exec=53:0 --action get=Printable"
                              " --action exec=53 --action get=Printable --action exec=52 --action get=Visible");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(OutputLines(r.Out, "prop\t"),
            (std::vector<std::string>{"Printable\tTrue", "Printable\tFalse", "Printable\tTrue", "Visible\tFalse"}))
      << r.Out;
  EXPECT_NE(r.Out.find("modified=1\n"), std::string::npos) << r.Out;
  // The editor's dialog: a series renamed in place in its tree (Enter ends the edit and leaves
  // the dialog open), a double click on the series, then OK.
  r = designerviews::Run("design " + chart +
                         " --select CityChart --action \"ui=label ChartTree \\\"Pie - Cities\\\" Towns;"
                         "dblclick ChartTree \\\"Pie - Towns\\\";click OkB\" --action edit --save " + Out("chart.do3"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "modified=1\n");
  // The chart's data holds the series' name as text.
  EXPECT_NE(ReadAll(Out("chart.do3")).find("546F776E73"), std::string::npos);  // "Towns"
  struct TCase {
    const char* Steps;
    const char* Error;
  } steps[] = {{"label ChartTree Chart X", "error\tChart of ChartTree cannot be renamed"},
               {"label ChartTree Nope X", "error\tno item Nope in ChartTree"},
               {"label OkB Chart X", "error\tOkB has no labels"},
               {"dblclick ChartTree Nope", "error\tno item Nope in ChartTree"},
               {"dblclick OkB Nope", "error\tOkB has no items"}};
  for (const TCase& c : steps) {
    r = designerviews::Run("design " + chart + " --select CityChart --action \"ui=" + c.Steps + "\" --action edit");
    EXPECT_EQ(r.Code, 3) << c.Steps;
    EXPECT_EQ(r.Out, std::string(c.Error) + "\nmodified=0\n") << c.Steps;
  }
  for (const char* act : {"exec=99", "exec=x", "exec=53:2"}) {
    r = designerviews::Run("design " + chart + " --select CityChart --action " + act);
    EXPECT_EQ(r.Code, 3) << act;
    EXPECT_EQ(r.Out.rfind("error\t", 0), 0u) << r.Out;
  }
}

TEST_F(DesignerViewsDesign, TheQueryIsBoundAsReport) {
  const std::string db = Out("reports.db");
  {
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(db));
    c.ExecuteDirect(Utf8ToString(ReadAll(std::string(FENWIC_SOURCE_DIR) + "/examples/reports/reports.sql")));
  }
  const std::string sql = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer.sql";
  const std::string bind = " --database " + db + " --sql-file " + sql;
  // The data band of the template finds it by its name (the row shows the report's alias).
  TRun r = Design(bind + " --select MasterData1 --action get=DataSet");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "prop\tDataSet\tReport\nmodified=0\n");
  r = Design("--select MasterData1 --action get=DataSet");
  EXPECT_EQ(r.Out, "prop\tDataSet\t(Not assigned)\nmodified=0\n");
  // A chart's editor offers it among the report's datasets.
  const std::string chart = std::string(FENWIC_SOURCE_DIR) + "/examples/people/Report/people-chart.do3";
  const std::string steps = " --select CityChart --action \"ui=dblclick ChartTree \\\"Pie - Cities\\\";"
                            "click DBSourceRB;select DatasetsCB Report;click CancelB\" --action edit";
  r = designerviews::Run("design " + chart + bind + steps);
  EXPECT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out, "modified=0\n");
  r = designerviews::Run("design " + chart + steps);
  EXPECT_EQ(r.Code, 3) << r.Out;
  EXPECT_EQ(r.Out, "error\tno item Report in DatasetsCB\nmodified=0\n");
  // A query that fails, a missing SQL file, half of the pair.
  std::ofstream(Out("bad.sql")) << "SELECT nothing FROM nowhere";
  EXPECT_EQ(Design("--database " + db + " --sql-file " + Out("bad.sql")).Code, 2);
  EXPECT_EQ(Design("--database " + db + " --sql-file " + Out("none.sql")).Code, 2);
  EXPECT_EQ(Design("--database " + db).Code, 3);
}

}  // namespace
