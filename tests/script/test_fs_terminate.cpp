// Terminate stops a running script whatever loop it is in, including loops whose body is
// empty (the running-line notification comes once, at the loop's entry, so only the
// terminated flag checked at each iteration can stop them), whether it is called from a
// running-line handler or from another thread while the script runs.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "fs_run_util.h"

namespace {

struct TLoopCase {
  const char16_t* Lang;
  std::initializer_list<const char*> Lines;
};

const TLoopCase kEndlessLoops[] = {
    {u"PascalScript", {"begin", "  while true do ;", "end."}},
    {u"PascalScript", {"begin", "  repeat until false;", "end."}},
    {u"PascalScript", {"var i: Integer;", "begin", "  for i := 0 to 2000000000 do ;", "end."}},
    {u"PascalScript", {"var i: Integer;", "begin", "  i := 0;", "  while true do i := i + 1;", "end."}},
    {u"BasicScript", {"While True", "Wend"}},
    {u"BasicScript", {"dim i", "for i = 0 to 2000000000", "next"}},
    {u"JScript", {"while (true) {}"}},
    {u"JScript", {"for (var i = 0; true; i++) {}"}},
    {u"C++Script", {"{", "  while (true) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  for (i = 0; true; i++) {}", "}"}},
};

// Runs the script on a worker thread, terminates it from this thread after a short delay
// and reports whether it stopped within a generous limit. A script that does not stop ends
// the test program rather than hanging it.
bool StopsWhenTerminatedFromAnotherThread(fsrun::Script& s) {
  // Terminate stops a running script; Execute clears the flag when it starts. So the call
  // waits until the script runs (its first running line) and not for a fixed time, which a
  // busy machine can exceed before the worker thread even starts.
  std::atomic<bool> started{false};
  s.S.SetOnRunLine([&](TfsScript*, const String&, const String&) { started = true; });
  auto run = std::async(std::launch::async, [&] { s.S.Execute(); });
  for (int waited = 0; !started && waited < 20000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  s.S.Terminate();
  if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the script did not stop";
    std::quick_exit(1);
  }
  run.get();
  return true;
}

TEST(ScriptTerminate, StopsEndlessLoopsFromAnotherThread) {
  for (const TLoopCase& c : kEndlessLoops) {
    fsrun::Script s(c.Lang);
    const String text = fsrun::Text(c.Lines);
    ASSERT_EQ(s.Compile(text), "") << fsrun::U8(text);
    EXPECT_TRUE(StopsWhenTerminatedFromAnotherThread(s)) << fsrun::U8(text);
    // The script can run again afterwards: the flags were reset.
    EXPECT_FALSE(s.S.FTerminated || s.S.FExitCalled);
  }
}

TEST(ScriptTerminate, RunningLineHandlerStopsLoopsWithABody) {
  const TLoopCase cases[] = {
      {u"PascalScript", {"var i: Integer;", "begin", "  i := 0;", "  while true do i := i + 1;", "end."}},
      {u"PascalScript", {"var i: Integer;", "begin", "  i := 0;", "  repeat i := i + 1 until false;", "end."}},
      {u"BasicScript", {"dim i", "i = 0", "While True", "  i = i + 1", "Wend"}},
      {u"JScript", {"var i = 0;", "while (true) { i = i + 1; }"}},
  };
  for (const TLoopCase& c : cases) {
    fsrun::Script s(c.Lang);
    int lines = 0;
    s.S.SetOnRunLine([&](TfsScript* sender, const String&, const String&) {
      if (++lines == 100) sender->Terminate();
    });
    const String text = fsrun::Text(c.Lines);
    ASSERT_EQ(s.Compile(text), "") << fsrun::U8(text);
    s.S.Execute();
    EXPECT_EQ(lines, 100) << fsrun::U8(text);
  }
}

}  // namespace
