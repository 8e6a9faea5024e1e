// Terminate stops a running script whatever loop it is in, including loops whose body is
// empty (the running-line notification comes once, at the loop's entry, so only the
// terminated flag checked at each round can stop them) and recursions that would run for
// years, whether it is called from a running-line handler or from another thread while the
// script runs without any handler (the compiled code's quick paths).
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include "fs_run_util.h"

namespace {

struct TLoopCase {
  const char16_t* Lang;
  std::initializer_list<const char*> Lines;
};

// Each program tells the host that it runs (Started) and then runs a loop that does not end
// (or not for many seconds): every loop form of every language, with each form of a C-style
// loop's step, loops whose round runs a statement as an object, loops inside a procedure, in
// a copy of a recursive function's body or around a call, and recursions without a loop.
const TLoopCase kEndlessLoops[] = {
    {u"PascalScript", {"begin", "  Started;", "  while true do ;", "end."}},
    {u"PascalScript", {"begin", "  Started;", "  repeat until false;", "end."}},
    {u"PascalScript", {"var i: Integer;", "begin", "  Started;", "  for i := 0 to 2000000000 do ;", "end."}},
    {u"PascalScript", {"var i: Integer;", "begin", "  Started;", "  for i := 2000000000 downto 0 do ;", "end."}},
    {u"PascalScript", {"var i: Integer;", "begin", "  Started;", "  while true do i := i + 1;", "end."}},
    {u"PascalScript",
     {"var i: Integer;", "begin", "  Started;", "  repeat", "    i := i + 1;", "    if i > 0 then continue;",
      "  until false;", "end."}},
    {u"PascalScript",
     {"var i: Integer;", "begin", "  Started;", "  while true do", "    for i := 1 to 3 do",
      "      if i = 2 then break;", "end."}},
    {u"PascalScript",
     {"var i: Integer;", "begin", "  Started;", "  while true do", "    try i := i + 1; finally end;", "end."}},
    {u"PascalScript",
     {"var i: Integer;", "begin", "  Started;", "  while true do", "    case i of 0: i := 1; else i := 0; end;",
      "end."}},
    {u"PascalScript", {"procedure P;", "begin", "  while true do ;", "end;", "begin", "  Started;", "  P;", "end."}},
    {u"PascalScript",
     {"function Deep(n: Integer): Integer;", "begin", "  if n > 0 then Result := Deep(n - 1)",
      "  else while true do ;", "end;", "begin", "  Started;", "  Deep(5);", "end."}},
    {u"PascalScript",
     {"var x: Integer;", "function G(a: Integer): Integer;", "begin", "  Result := a * 3 + 1;", "end;", "begin",
      "  Started;", "  while true do x := G(x) mod 7;", "end."}},
    {u"PascalScript",
     {"function Fib(n: Integer): Integer;", "begin", "  if n < 2 then Result := n",
      "  else Result := Fib(n - 1) + Fib(n - 2);", "end;", "begin", "  Started;", "  Fib(90);", "end."}},
    {u"PascalScript",
     {"procedure Wide(n: Integer);", "begin", "  if n > 0 then begin Wide(n - 1); Wide(n - 1); end;", "end;", "begin",
      "  Started;", "  Wide(90);", "end."}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; true; i++) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; true; i--) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; true; i += 0) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; true; i = i + 1) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; true; ) {}", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  for (i = 0; i >= 0; i++) { i = 0; }", "}"}},
    {u"C++Script", {"{", "  Started();", "  while (true) {}", "}"}},
    {u"C++Script", {"{", "  Started();", "  do {} while (true);", "}"}},
    {u"C++Script", {"int i;", "{", "  Started();", "  do { i++; continue; } while (true);", "}"}},
    {u"C++Script",
     {"int Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }", "{", "  Started();", "  Fib(90);",
      "}"}},
    {u"BasicScript", {"Started", "While True", "Wend"}},
    {u"BasicScript", {"dim i", "Started", "for i = 0 to 2000000000", "next"}},
    {u"BasicScript", {"dim i", "Started", "for i = 0 to 1 step 0", "next"}},
    {u"BasicScript", {"dim i", "Started", "for i = 2000000000 to 0 step -1", "next"}},
    {u"BasicScript", {"dim i", "Started", "for i = 0.5 to 1 step 0", "next"}},
    {u"BasicScript", {"Started", "Do", "Loop Until False"}},
    {u"BasicScript", {"Started", "Do", "Loop While True"}},
    {u"BasicScript",
     {"function Fib(n)", "  if n < 2 then", "    return n", "  end if", "  return Fib(n - 1) + Fib(n - 2)",
      "end function", "Started", "Fib(90)"}},
    {u"JScript", {"Started();", "while (true) {}"}},
    {u"JScript", {"Started();", "for (var i = 0; true; i++) {}"}},
    {u"JScript", {"Started();", "for (var i = 0; true; i += 2) {}"}},
    {u"JScript", {"Started();", "for (var i = 0; true; i = i + 1) {}"}},
    {u"JScript", {"Started();", "do {} while (true);"}},
    {u"JScript",
     {"function Fib(n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }", "Started();", "Fib(90);"}},
};

// A script whose host procedure Started tells that it runs.
struct TStartedScript : fsrun::Script {
  std::atomic<bool> Started{false};
  explicit TStartedScript(const char16_t* Lang) : fsrun::Script(Lang) {
    Tagged([&](TfsScript& x) {
      x.AddMethod(u"procedure Started", [this](TObject*, TClass, const String&, TfsMethodHelper*) {
        Started = true;
        return Variant(0);
      });
    });
  }
};

// The processor time a thread's clock shows.
std::chrono::nanoseconds CpuTime(clockid_t Id) {
  timespec t{};
  clock_gettime(Id, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Runs the script on a worker thread, terminates it from this thread once it runs, and
// returns the processor time the worker spent between the call of Terminate and the end of
// the run: what the script ran before it saw the termination, without the time the worker
// waited for a processor on a busy machine. A script that does not stop ends the test program
// rather than hanging it.
std::chrono::nanoseconds TimeToStop(TStartedScript& s) {
  std::atomic<bool>& started = s.Started;
  started = false;
  clockid_t worker{};
  std::chrono::nanoseconds ended{};
  auto run = std::async(std::launch::async, [&] {
    pthread_getcpuclockid(pthread_self(), &worker);
    s.S.Execute();
    ended = CpuTime(CLOCK_THREAD_CPUTIME_ID);
  });
  for (int waited = 0; !started && waited < 20000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop has begun; let it run for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::chrono::nanoseconds asked = CpuTime(worker);
  s.S.Terminate();
  if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the script did not stop";
    std::quick_exit(1);
  }
  run.get();
  return ended - asked;
}

TEST(ScriptTerminate, StopsEveryEndlessLoopFromAnotherThreadWithoutAHandler) {
  for (const TLoopCase& c : kEndlessLoops) {
    TStartedScript s(c.Lang);
    const String text = fsrun::Text(c.Lines);
    ASSERT_EQ(s.Compile(text), "") << fsrun::U8(text);
    const auto took = TimeToStop(s);
    EXPECT_LT(took, std::chrono::milliseconds(200)) << fsrun::U8(text);
    // The script can run again afterwards: the flags were reset.
    EXPECT_FALSE(s.S.FTerminated || s.S.FExitCalled);
    EXPECT_FALSE(s.S.IsRunning());
  }
}

TEST(ScriptTerminate, AProcedureCalledAfterTheTerminationRunsNothing) {
  // The host's code terminates the script inside a call; a call made after it returns at
  // once (with its starting result), also a call of the same procedure one level up, and the
  // next run starts afresh: by Execute, or by a call from the host while nothing runs.
  fsrun::Script s;
  Integer stops = 0;
  s.Tagged([&](TfsScript& x) {
    x.AddMethod(u"procedure Stop", [&](TObject*, TClass, const String&, TfsMethodHelper*) {
      ++stops;
      s.S.Terminate();
      return Variant(0);
    });
  });
  ASSERT_EQ(s.Compile(fsrun::Text({"var n, after, last: Integer;",
                                   "function Count(k: Integer): Integer;", "begin",
                                   "  n := n + 1;", "  Result := 1;",
                                   "  if k = 3 then Stop", "  else if k > 0 then Result := Count(k - 1) + 1;",
                                   "  last := k;", "end;", "begin",
                                   "  n := 0; last := -1;", "  after := Count(10) + Count(10);", "end."})),
            "");
  for (int round = 0; round < 2; ++round) {
    s.S.Execute();
    EXPECT_EQ(s.Str(u"n"), "8");      // 10 .. 3; the second Count(10) ran nothing
    EXPECT_EQ(s.Str(u"last"), "-1");  // no call ran its last line after the stop
    EXPECT_EQ(s.Str(u"after"), "8");  // 7 + 1 from the first call, the start 0 from the second
  }
  EXPECT_EQ(stops, 2);
  s.S.SetVariables(u"n", Variant(0));
  EXPECT_EQ(U8(VarToStr(s.S.CallFunction(u"Count", VarArrayOf({Variant(2)})))), "3");
  EXPECT_EQ(s.Str(u"n"), "3");
  EXPECT_EQ(s.Str(u"last"), "2");
}

TEST(ScriptTerminate, EndlessRecursionEndsAtTheDeepestLevel) {
  const TLoopCase cases[] = {
      {u"PascalScript", {"procedure R;", "begin", "  R;", "end;", "begin", "  R;", "end."}},
      {u"PascalScript",
       {"function F(n: Integer): Integer;", "begin", "  Result := F(n + 1) + 1;", "end;", "begin", "  F(0);", "end."}},
      {u"C++Script", {"int F(int n) { return F(n + 1); }", "{", "  F(0);", "}"}},
      {u"BasicScript", {"sub R", "  R", "end sub", "R"}},
      {u"JScript", {"function F(n) { return F(n + 1) + 1; }", "F(0);"}},
  };
  for (const TLoopCase& c : cases) {
    fsrun::Script s(c.Lang);
    const String text = fsrun::Text(c.Lines);
    EXPECT_EQ(s.Run(text), "run: Stack overflow: script calls nested deeper than 400 levels") << fsrun::U8(text);
    EXPECT_FALSE(s.S.IsRunning());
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
