// designer-views design from outside: the designer window on the fixture, its Page Settings
// command driven through the real page dialog, the saved template, and the errors of a step
// that names a control the dialog lacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "DesignerViewsRun.h"

namespace {

using designerviews::ReadAll;
using designerviews::TRun;

class DesignerViewsDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() / ("fenwic-designer-design-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Template = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer.do3";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::string Out(const char* Name) const { return (Dir / Name).string(); }
  std::filesystem::path Dir;
  std::string Template;
};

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
    if (std::string(c.Units) == "cm") EXPECT_EQ(PageAttr(saved, "RightMargin"), PageAttr(ReadAll(Template), "RightMargin"));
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
  EXPECT_EQ(r.Out.rfind("dialog\tmessage\t", 0), 0u) << r.Out;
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

}  // namespace
