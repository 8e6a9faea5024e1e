#pragma once
// What the script benchmarks share: compiling a script program, and timing a peer
// interpreter run as a child process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"
#include "script/fs_iinterpreter.h"

namespace bench_script {

// Compiles Source in Script (its modules and classes already added); on an error the
// benchmark is skipped with the compiler's message and false is returned.
inline bool CompileOrSkip(benchmark::State& state, TfsScript& Script, const String& Source) {
  Script.Lines()->SetText(Source);
  if (Script.Compile()) return true;
  state.SkipWithError(StringToUtf8(Script.ErrorMsg()).c_str());
  return false;
}

// Writes Program to a file of this process for Interpreter; the file's path, or an empty path
// (the benchmark skipped, nothing left behind) when the interpreter is not installed.
inline std::string WriteChildProgram(benchmark::State& state, const char* Interpreter, const char* Program,
                                     const char* Ext) {
  const std::string file = std::string("/tmp/fs_bench_child_") + std::to_string(::getpid()) + Ext;
  {
    std::ofstream out(file);
    out << Program;
  }
  const std::string probe = std::string("command -v ") + Interpreter + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    state.SkipWithError((std::string(Interpreter) + " is not installed").c_str());
    std::remove(file.c_str());
    return std::string();
  }
  return file;
}

// Runs Interpreter on Program, written to a temporary file ending in Ext; each iteration's
// time is the child's wall time, its start-up included (register the benchmark with
// UseManualTime). The counter child_cpu_ms is the CPU time of the interpreter (and of the
// shell that starts it) per run, which a busy machine does not inflate as it does the wall
// time of a process start: it compares with the CPU time of an in-process benchmark.
// Skipped when the interpreter is not installed or the child fails.
inline void RunChild(benchmark::State& state, const char* Interpreter, const char* Program, const char* Ext) {
  const std::string file = WriteChildProgram(state, Interpreter, Program, Ext);
  if (file.empty()) return;
  const std::string cmd = std::string(Interpreter) + " " + file;
  auto childCpu = [] {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  const double cpu0 = childCpu();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) state.SkipWithError("child failed");
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (state.iterations() > 0)
    state.counters["child_cpu_ms"] = (childCpu() - cpu0) * 1000.0 / static_cast<double>(state.iterations());
  std::remove(file.c_str());
}

// Runs Interpreter on Program (written to a temporary file ending in Ext), which times its
// own run and prints, as its last line, its result and the seconds it took, separated by a
// tab. Each iteration's time is that figure (register the benchmark with UseManualTime); the
// result must equal Expected, else the benchmark fails. The result is shown as the label.
// Skipped when the interpreter is not installed.
inline void RunSelfTimedChild(benchmark::State& state, const char* Interpreter, const char* Program, const char* Ext,
                              const std::string& Expected) {
  const std::string file = WriteChildProgram(state, Interpreter, Program, Ext);
  if (file.empty()) return;
  const std::string cmd = std::string(Interpreter) + " " + file;
  for (auto _ : state) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      if (::pclose(p) != 0) out.clear();
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    const size_t nl = out.rfind('\n');
    const std::string last = nl == std::string::npos ? out : out.substr(nl + 1);
    const size_t tab = last.find('\t');
    if (tab == std::string::npos) {
      state.SkipWithError(("child failed: " + out).c_str());
      break;
    }
    const std::string result = last.substr(0, tab);
    if (result != Expected) {
      state.SkipWithError(("wrong result: " + result + ", expected " + Expected).c_str());
      break;
    }
    state.SetIterationTime(std::strtod(last.c_str() + tab + 1, nullptr));
    state.SetLabel(result);
  }
  std::remove(file.c_str());
}

}  // namespace bench_script
