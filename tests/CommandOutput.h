#pragma once
// Running a shell command from a test: its standard output and its exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct TCommandRun {
  int Code = -1;  // -1 when the command could not start or did not end normally
  std::string Out;
};

inline TCommandRun RunCommand(const std::string& Cmd) {
  TCommandRun r;
  FILE* p = ::popen(Cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
  const int status = ::pclose(p);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The command's standard output, whatever its exit code.
inline std::string CommandOutput(const std::string& Cmd) { return RunCommand(Cmd).Out; }
