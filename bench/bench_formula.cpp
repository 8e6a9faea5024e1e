// The formula engine: evaluation of compiled formulas (a polynomial in two variables, a
// nested condition with comparisons, a text expression with built-in functions) and the
// compile time of a 50-token expression, with the same numeric formulas in muParser.
#include <benchmark/benchmark.h>

#include "bench/OneProcessor.h"
#include "formula/formula.h"
#include "platform/rtl/SysUtils.h"

#ifdef HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

// Times formula evaluation apart from compilation. The numeric benchmarks share one driver per
// engine, which compiles the formula before the timed loop, feeds it a repeating series of x and y
// values and sums the results so that the work cannot be optimized away. The text benchmark does
// the same with one string variable, while the compile benchmark puts compilation itself inside
// the loop. Evaluation runs have a fixed iteration count, so both engines work through the same
// inputs.
constexpr int kEvaluations = 1000000;

const char16_t* const kPolynomial = u"3*x*x + 2*x*y - 5*y*y + 7*x - y + 11";
const char* const kPolynomialMu = "3*x*x + 2*x*y - 5*y*y + 7*x - y + 11";
const char16_t* const kCondition =
    u"CONDITION(x < y, CONDITION(x > 0, x, -x), CONDITION(y >= 10, y * 2, y))";
const char* const kConditionMu = "x < y ? (x > 0 ? x : -x) : (y >= 10 ? y * 2 : y)";
const char16_t* const kText = u"UPPERCASE(LEFTSTR(s, 3)) @ '-' @ LENGTH(TRIM(s)) @ RIGHTSTR(s, 2)";
// 50 tokens: names, numbers, operators, parentheses and commas.
const char16_t* const kFiftyTokens =
    u"3*x*x + 2*x*y - 5*y*y + 7*x - y + 11 + SIN(x) * COS(y) - SQRT(x*x + y*y) / (1 + ABS(x - y))";

void EvaluateNumeric(benchmark::State& state, const char16_t* formula) {
  TFormulaEngine e(nullptr);
  StringArray vars{u"x", u"y"};
  e.Compile(formula, 2, &vars);
  // Slots follow the order of vars: index 0 is x, index 1 is y. The loop overwrites their data in
  // place, so no items are built while timing.
  TCalcArray vals{NumberItem(0), NumberItem(0)};
  double sum = 0;
  int i = 0;
  for (auto _ : state) {
    // x steps on every pass and y on every eighth: i = 1000 gives x = 7 and y = 125 * 0.02 - 2 =
    // 0.5. EvaluateMu must use the same series for the figures to compare.
    vals[0].data = (i & 1023) * 0.01 - 3;
    vals[1].data = ((i >> 3) & 511) * 0.02 - 2;
    sum += e.ComputeN(2, &vals);
    ++i;
  }
  benchmark::DoNotOptimize(sum);
}

void BM_FormulaPolynomial(benchmark::State& state) { EvaluateNumeric(state, kPolynomial); }
void BM_FormulaNestedCondition(benchmark::State& state) { EvaluateNumeric(state, kCondition); }

void BM_FormulaText(benchmark::State& state) {
  TFormulaEngine e(nullptr);
  StringArray vars{u"s"};
  e.Compile(kText, 1, &vars);
  TCalcArray vals{StringItem(u"  formula engine  ")};
  std::size_t total = 0;
  for (auto _ : state) total += e.Compute(1, &vals).size();
  benchmark::DoNotOptimize(total);
}

void BM_FormulaCompile50Tokens(benchmark::State& state) {
  TFormulaEngine e(nullptr);
  StringArray vars{u"x", u"y"};
  for (auto _ : state) benchmark::DoNotOptimize(e.Compile(kFiftyTokens, 2, &vars));
}

#ifdef HAVE_MUPARSER
void EvaluateMu(benchmark::State& state, const char* formula) {
  double x = 0, y = 0;
  mu::Parser p;
  // muParser keeps the address, so x and y must outlive p, and assigning to them is enough to
  // change the next Eval.
  p.DefineVar("x", &x);
  p.DefineVar("y", &y);
  p.SetExpr(formula);
  p.Eval();  // compiles to byte code
  double sum = 0;
  int i = 0;
  for (auto _ : state) {
    x = (i & 1023) * 0.01 - 3;
    y = ((i >> 3) & 511) * 0.02 - 2;
    sum += p.Eval();
    ++i;
  }
  benchmark::DoNotOptimize(sum);
}
void BM_MuParserPolynomial(benchmark::State& state) { EvaluateMu(state, kPolynomialMu); }
void BM_MuParserNestedCondition(benchmark::State& state) { EvaluateMu(state, kConditionMu); }
#endif

}  // namespace

BENCHMARK(BM_FormulaPolynomial)->Iterations(kEvaluations);
BENCHMARK(BM_FormulaNestedCondition)->Iterations(kEvaluations);
BENCHMARK(BM_FormulaText)->Iterations(kEvaluations);
BENCHMARK(BM_FormulaCompile50Tokens);
#ifdef HAVE_MUPARSER
BENCHMARK(BM_MuParserPolynomial)->Iterations(kEvaluations);
BENCHMARK(BM_MuParserNestedCondition)->Iterations(kEvaluations);
#endif

BENCHMARK_MAIN_ON_ONE_PROCESSOR();
