#pragma once
// Another user's program: the test tool app-users (tests/tools/app-users) started as a process
// of its own, its standard output read through a pipe.
#include "fenwic_build_paths.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/CommandOutput.h"

// An app-users process with Args; it runs beside the test until Finish.
class TAppUsersProcess {
 public:
  explicit TAppUsersProcess(const std::string& Args)
      : FPipe(::popen((ShellQuote(APP_USERS) + " " + Args).c_str(), "r")) {}
  ~TAppUsersProcess() { Finish(); }
  TAppUsersProcess(const TAppUsersProcess&) = delete;
  TAppUsersProcess& operator=(const TAppUsersProcess&) = delete;
  // Reads the output up to the line Line (true) or its end (false).
  bool WaitForLine(const std::string& Line) {
    char buf[512];
    while (FPipe && std::fgets(buf, sizeof buf, FPipe)) {
      FOut += buf;
      if (std::string(buf) == Line + "\n") return true;
    }
    return false;
  }
  // Waits for the end: the whole output and the exit code (-1 when it did not end normally).
  TCommandRun Finish() {
    if (FPipe) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, FPipe)) > 0) FOut.append(buf, n);
      const int status = ::pclose(FPipe);
      FPipe = nullptr;
      FCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return TCommandRun{FCode, FOut};
  }

 private:
  FILE* FPipe;
  std::string FOut;
  int FCode = -1;
};

// Another user's program runs the statements Sql on the database file File and ends.
inline TCommandRun OtherProgramRuns(const std::string& File, const std::string& Sql) {
  return TAppUsersProcess("sql " + ShellQuote(File) + " " + ShellQuote(Sql)).Finish();
}
