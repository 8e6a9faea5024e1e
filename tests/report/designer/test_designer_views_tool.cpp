// The designer-views test tool from outside: copy prints the clipboard text, paste reports
// availability, dumps the page and keeps going after a paste error, bad arguments give 3.
#include <gtest/gtest.h>

#include "DesignerViewsRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using designerviews::TRun;
using designerviews::ReadAll;

TRun RunTool(const std::string& Args) { return designerviews::Run(Args); }

class DesignerViewsTool : public designerviews::TDesignFixture {
 protected:
  DesignerViewsTool() : TDesignFixture("fenwic-designer-views-", "keep-together.do3") {}
};

TEST_F(DesignerViewsTool, CopyThenPasteOntoTheSamePage) {
  TRun copy = RunTool("copy " + Template + " --select HQty,Product");
  ASSERT_EQ(copy.Code, 0);
  // rfind with start 0 can match only at the very beginning, so this is a prefix test: nothing may
  // be printed before the header and HQty.
  EXPECT_EQ(copy.Out.rfind("#DO3 clipboard#\n\r<TfrxMemoView Name=\"HQty\" Left=\"350\" Top=\"0\"", 0), 0u) << copy.Out;
  EXPECT_NE(copy.Out.find("<TfrxMemoView Name=\"Product\" Left=\"0\" Top=\"80\""), std::string::npos) << copy.Out;
  const auto clip = Dir / "clip.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it. Binary mode keeps the header's line ending byte for byte.
  std::ofstream(clip, std::ios::binary) << copy.Out;
  TRun paste = RunTool("paste " + Template + " --clipboard " + clip.string() + " --dump " + (Dir / "dump.txt").string() +
                   " --save " + (Dir / "out.do3").string());
  ASSERT_EQ(paste.Code, 0);
  EXPECT_EQ(paste.Out, "paste-available=1\n");
  const std::string dump = ReadAll(Dir / "dump.txt");
  EXPECT_EQ(dump.rfind("#page TfrxReportPage Page1\n", 0), 0u);
  // The copy of HQty arrives under a new name, Memo1, but with the Left 350 and Top 0 of the
  // clipboard text.
  EXPECT_NE(dump.find("TfrxMemoView\tMemo1\tPage1\t350.00000000\t0.00000000\t60.00000000\t18.90000000\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\n#selection Memo1,Memo2\n"), std::string::npos) << dump;
  EXPECT_NE(ReadAll(Dir / "out.do3").find("Name=\"Memo2\""), std::string::npos);
}

TEST_F(DesignerViewsTool, PasteErrorsAndBadArguments) {
  const auto plain = Dir / "plain.txt";
  std::ofstream(plain, std::ios::binary) << "just text";
  EXPECT_EQ(RunTool("paste " + Template + " --clipboard " + plain.string()).Out, "paste-available=0\n");
  const auto bad = Dir / "bad.txt";
  // The header is right this time, so it is the unknown class that makes the paste fail. The dump
  // must still be written, with the page selected.
  std::ofstream(bad, std::ios::binary) << "#DO3 clipboard#\n\r<TfrxNoSuchView Name=\"X\"/>";
  TRun r = RunTool("paste " + Template + " --clipboard " + bad.string() + " --dump " + (Dir / "d.txt").string());
  EXPECT_EQ(r.Code, 2);
  EXPECT_NE(ReadAll(Dir / "d.txt").find("#selection Page1\n"), std::string::npos);
  EXPECT_EQ(RunTool("copy " + (Dir / "missing.do3").string() + " --select A").Code, 2);
  // Each of these lacks a needed argument or gives a value or command the tool refuses. The
  // missing template above is a well-formed call, hence 2 and not 3.
  for (const char* args : {"", "copy", "copy x.do3", "paste x.do3", "pickers --open blue", "nonsense"})
    EXPECT_EQ(RunTool(args).Code, 3) << args;
}

}  // namespace
