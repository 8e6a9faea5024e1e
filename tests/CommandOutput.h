#pragma once
// Running a shell command from a test: its standard output and its exit code; quoting a word
// for the command line and reading a file the command wrote.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Runs independent commands side by side, at most Jobs at a time, and returns what each gave,
// in the order of Cmds: a test whose cases each start a program of their own waits for the
// slowest case rather than for their sum. The commands must not write the same files.
inline std::vector<TCommandRun> RunCommandsSideBySide(const std::vector<std::string>& Cmds, unsigned Jobs = 4) {
  std::vector<TCommandRun> runs(Cmds.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < Cmds.size();) runs[i] = RunCommand(Cmds[i]);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::min<unsigned>(Jobs, Cmds.size())); ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  return runs;
}

// The command's standard output, whatever its exit code.
inline std::string CommandOutput(const std::string& Cmd) { return RunCommand(Cmd).Out; }

// S as one word of a shell command line, whatever characters it holds.
inline std::string ShellQuote(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The whole content of file P (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& P) {
  std::ifstream f(P, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
