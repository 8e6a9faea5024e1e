// Running the designer-views test tool from a test: its exit code and standard output.
#pragma once

#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/CommandOutput.h"

namespace designerviews {

using TRun = TCommandRun;

// Runs DESIGNER_VIEWS with Args, Env in front of the command; the tool's standard error joins
// the output only with Errors. Code is -1 when the tool did not end normally.
inline TRun Run(const std::string& Args, const std::string& Env = "QT_QPA_PLATFORM=offscreen", bool Errors = false) {
  return RunCommand(Env + " " + DESIGNER_VIEWS + " " + Args + (Errors ? " 2>&1" : " 2>/dev/null"));
}

inline std::string ReadAll(const std::filesystem::path& P) {
  std::ifstream in(P, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A test of the tool on a template of examples/reports (designer.do3 unless named), with a
// temporary folder of its own (named by Prefix and the process) for what the tool writes,
// removed afterwards.
class TDesignFixture : public ::testing::Test {
 protected:
  explicit TDesignFixture(const char* Prefix, const char* TemplateName = "designer.do3")
      : FPrefix(Prefix), FTemplateName(TemplateName) {}
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() / (FPrefix + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Template = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/" + FTemplateName;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::string Out(const char* Name) const { return (Dir / Name).string(); }
  std::filesystem::path Dir;
  std::string Template;

 private:
  std::string FPrefix;
  std::string FTemplateName;
};

}  // namespace designerviews
