// Running the designer-views test tool from a test: its exit code and standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace designerviews {

struct TRun {
  int Code = -1;
  std::string Out;
};

// Runs DESIGNER_VIEWS with Args, Env in front of the command; the tool's standard error joins
// the output only with Errors. Code is -1 when the tool did not end normally.
inline TRun Run(const std::string& Args, const std::string& Env = "QT_QPA_PLATFORM=offscreen", bool Errors = false) {
  TRun r;
  const std::string cmd = Env + " " + DESIGNER_VIEWS + " " + Args + (Errors ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
  const int status = pclose(p);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string ReadAll(const std::filesystem::path& P) {
  std::ifstream in(P, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace designerviews
