// Compiling a 5,000-line PascalScript program to intermediate code.
#include <benchmark/benchmark.h>

#include <string>

#include "script/fs_iilparser.h"
#include "script/fs_iinterpreter.h"

namespace {

// A program of about 5,000 lines: declarations, procedures with parameters and local
// variables, and bodies mixing assignments, calls, conditions, loops, case and try statements.
String MakeProgram(int lines) {
  std::string s = "program Bench;\r\nvar\r\n  Total, I, J: Integer;\r\n  Name: String;\r\n"
                  "  Values: array[0..99] of Extended;\r\n";
  // Each call rescans the whole text, which is acceptable because the program is generated before
  // timing begins.
  auto count = [&s] {
    int n = 0;
    for (char c : s)
      if (c == '\n') ++n;
    return n;
  };
  int proc = 0;
  while (count() < lines / 2) {
    const std::string p = std::to_string(proc++);
    s += "procedure Step" + p + "(var A: Integer; const B: String; C: Extended);\r\n";
    s += "var\r\n  K, L: Integer;\r\n  S: String;\r\nbegin\r\n";
    s += "  K := A * 2 + Length(B) div 3 - Round(C * 1.5e2);\r\n";
    s += "  S := B + 'step " + p + "' + IntToStr(K) + #13#10;\r\n";
    s += "  if (K > 10) and not (A in [1, 3, 5..9]) then\r\n    A := A - K mod 7\r\n  else\r\n"
         "    A := A + $1F;\r\n";
    s += "  for L := 0 to 99 do\r\n  begin\r\n    Values[L] := Values[L] + L / (K + 1);\r\n"
         "    if Values[L] > 1000 then Break;\r\n  end;\r\n";
    s += "  case K of\r\n    0: S := 'zero';\r\n    1, 2: S := 'small';\r\n  else\r\n    S := 'many';\r\n  end;\r\n";
    s += "  while K > 0 do\r\n    K := K - 1;\r\n";
    s += "  repeat\r\n    Inc(A);\r\n  until A >= 100;\r\n";
    s += "  try\r\n    Name := Copy(S, 1, 3);\r\n  except\r\n    Name := '';\r\n  end;\r\n";
    s += "  Total := Total + A; { running total }\r\nend;\r\n\r\n";
  }
  s += "begin\r\n  Total := 0;\r\n";
  // Calls fill the rest, cycling through the procedures; n counts the lines, so no rescan is
  // needed. From 2,527 lines, 2,472 calls reach 4,999 and the final end makes 5,000. The modulo
  // needs at least one procedure, so the requested size must not be tiny.
  for (int n = count(), k = 0; n < lines - 1; ++n, ++k)
    s += "  Step" + std::to_string(k % proc) + "(Total, 'main', I * 0.5); // call\r\n";
  s += "end.\r\n";
  return Utf8ToString(s);
}

void BM_CompilePascal5000Lines(benchmark::State& state) {
  const String text = MakeProgram(static_cast<int>(state.range(0)));
  // The counter reports the newlines actually present in the text, not the size that was asked
  // for.
  Integer lineCount = 0;
  for (Char c : text)
    if (c == u'\n') ++lineCount;
  TfsScript script;
  for (auto _ : state) {
    // A new parser per iteration starts each compile from an empty intermediate document; its
    // construction and the language selection are part of the measured time.
    TfsILParser parser(&script);
    parser.SelectLanguage(u"PascalScript");
    if (!parser.MakeILScript(text)) {
      // SkipWithError does not leave the loop by itself, so the break is needed to stop before the
      // result is used.
      state.SkipWithError("compile failed");
      break;
    }
    benchmark::DoNotOptimize(parser.ILScript()->Root()->Count());
  }
  state.counters["lines"] = lineCount;
}
BENCHMARK(BM_CompilePascal5000Lines)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
