// Formatting routines of the run-time library: Format, FloatToStr, FormatFloat and
// FormatDateTime, as reports and grids call them for every cell.
#include <benchmark/benchmark.h>

#include "platform/rtl/SysUtils.h"

namespace {

// Fixed settings keep separators, names and date order independent of the machine's locale, so
// runs on different machines format the same text.
const TFormatSettings kSettings = TFormatSettings::Invariant();

void BM_FormatInteger(benchmark::State& state) {
  Integer i = 0;
  for (auto _ : state) {
    String s = Format(u"Page %d of %d", {++i, 1000}, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatInteger);

void BM_FormatMixed(benchmark::State& state) {
  String name = u"Customer name";
  double v = 0;
  for (auto _ : state) {
    v += 1.25;
    // The widths force padding on both sides: the 13-character name is filled to 20 on the right,
    // while 1.25 is filled to 10 and 42 to 5 on the left.
    String s = Format(u"%-20s|%10.2f|%5d|%x", {name, v, 42, 0xBEEF}, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatMixed);

void BM_FormatMoney(benchmark::State& state) {
  double v = 0;
  for (auto _ : state) {
    v += 1234.567;
    String s = Format(u"%2.2n", {v}, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatMoney);

void BM_IntToStr(benchmark::State& state) {
  Int64 i = 123456;
  for (auto _ : state) {
    String s = IntToStr(++i);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_IntToStr);

void BM_FloatToStr(benchmark::State& state) {
  double v = 0.1;
  for (auto _ : state) {
    v += 0.731;
    String s = FloatToStr(v, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FloatToStr);

void BM_StrToFloat(benchmark::State& state) {
  const String text = u"12345.678";
  for (auto _ : state) {
    Extended v = StrToFloat(text, kSettings);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_StrToFloat);

void BM_FormatFloat(benchmark::State& state) {
  double v = 0;
  for (auto _ : state) {
    v += 1234.567;
    // The sections are for positive, negative and zero values. Since v is raised before the call,
    // the first one applies throughout: 1234.567 becomes 1,234.57.
    String s = FormatFloat(u"#,##0.00;(#,##0.00);\"zero\"", v, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatFloat);

void BM_FormatFloatExponent(benchmark::State& state) {
  double v = 1e-5;
  for (auto _ : state) {
    v *= 1.001;
    // Growing by 0.1% a step, v takes roughly 34,500 iterations to get from 1e-5 to 1e10. Starting
    // over keeps it from running to infinity and covers negative as well as positive exponents.
    if (v > 1e10) v = 1e-5;
    String s = FormatFloat(u"0.000E+00", v, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatFloatExponent);

void BM_FormatDateTime(benchmark::State& state) {
  TDateTime d = EncodeDate(2014, 4, 17) + EncodeTime(9, 5, 3, 7);
  for (auto _ : state) {
    // The step is about 19 minutes 44 seconds, so the time differs on each iteration and the date
    // moves on after some 73 of them. The first value formatted is about 09:24:46.
    d += 0.0137;
    String s = FormatDateTime(u"dd.mm.yyyy hh:nn:ss", d, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatDateTime);

void BM_FormatDateTimeNames(benchmark::State& state) {
  TDateTime d = EncodeDate(2014, 4, 17) + EncodeTime(9, 5, 3, 7);
  for (auto _ : state) {
    d += 0.0137;
    // Unlike the numeric pattern above, this one needs day and month names and a 12-hour clock:
    // the first text is for Thursday, April 17.
    String s = FormatDateTime(u"dddd, mmmm d, yyyy h:nn am/pm", d, kSettings);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatDateTimeNames);

void BM_StrToDateTime(benchmark::State& state) {
  // The month comes first, as the invariant settings expect; 17 could not be read as a month.
  const String text = u"4/17/2014 9:05:03 AM";
  for (auto _ : state) {
    TDateTime d = StrToDateTime(text, kSettings);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_StrToDateTime);

}  // namespace

BENCHMARK_MAIN();
