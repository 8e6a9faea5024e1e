// designer-views inspector from outside: the rows of a text object, descriptions as the
// inspector shows them, values written or refused by their editors, the events tab and the
// saved template.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include "DesignerViewsRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using designerviews::TRun;

TRun RunInspector(const std::string& Args) { return designerviews::Run("inspector " + Args); }

const std::string kTemplate = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/list-groups.do3";

TEST(ObjectInspectorTool, ListsDescribesAndSetsRows) {
  TRun rows = RunInspector(kTemplate + " --select TitleMemo --rows");
  ASSERT_EQ(rows.Code, 0);
  EXPECT_NE(rows.Out.find("0\tName\tTitleMemo\n"), std::string::npos) << rows.Out;
  // Event rows stay off the default tab; the run below has to ask for them with --tab events.
  EXPECT_EQ(rows.Out.find("OnBeforePrint"), std::string::npos);
  // The first Color row must have 0 in its leading column. If the row is missing, npos + 1 wraps
  // to 0 and the comparison still fails.
  EXPECT_EQ(rows.Out.find("\tColor\t"), rows.Out.find("0\tColor\t") + 1);

  TRun events = RunInspector(kTemplate + " --select TitleMemo,HCustomer --tab events --rows");
  ASSERT_EQ(events.Code, 0);
  EXPECT_NE(events.Out.find("0\tOnBeforePrint\t"), std::string::npos) << events.Out;

  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("fenwic-insp-tool-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string saved = (dir / "out.do3").string();
  // Left=abc and the duplicate name are refused with an error line, yet the run goes on: later
  // settings apply, the file is saved and the exit code stays 0.
  TRun set = RunInspector(kTemplate +
                          " --select TitleMemo --describe Font.Color --describe Color --set Left=abc"
                          " --set Font.Size=14 --set Name=HCustomer --set Name=Title2 --rows --save " +
                          saved);
  ASSERT_EQ(set.Code, 0);
  // rfind from position 0 matches only at the very start, so nothing may be printed before or
  // between these lines.
  EXPECT_EQ(set.Out.rfind("Font.Color\tColor\tThe color of the text\nColor\tColor\tThe color of the object\n"
                          "error='abc' is not a valid floating point value\nerror=Duplicate name\n",
                          0),
            0u)
      << set.Out;
  EXPECT_NE(set.Out.find("1\tSize\t14\n"), std::string::npos) << set.Out;
  std::ifstream in(saved, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string xml = ss.str();
  const size_t at = xml.find("<TfrxMemoView Name=\"Title2\"");
  ASSERT_NE(at, std::string::npos);
  // The search stops at the tag's closing bracket, so another object's font cannot satisfy it.
  // Size 14 at 96 dpi gives 14 * 96 / 72 = 18.67, rounded to 19 and stored negative.
  EXPECT_NE(xml.substr(at, xml.find('>', at) - at).find("Font.Height=\"-19\""), std::string::npos);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  // Unlike a refused value, an unknown row or object, a --set without a value and a missing
  // selection each end the run with code 3.
  EXPECT_EQ(RunInspector(kTemplate + " --select TitleMemo --describe NoSuchRow").Code, 3);
  EXPECT_EQ(RunInspector(kTemplate + " --select NoSuchObject --rows").Code, 3);
  EXPECT_EQ(RunInspector(kTemplate + " --select TitleMemo --set Left").Code, 3);
  EXPECT_EQ(RunInspector(kTemplate + " --rows").Code, 3);
}

}  // namespace
