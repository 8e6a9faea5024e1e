// Variant arithmetic and comparison, and published-property access by name.
#include <benchmark/benchmark.h>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Variants.h"

FENWIC_ENUM(TBenchAlign, baNoneB, baLeftB, baRightB);

// A small component to read and write through its published properties. Its fields are public, so
// a benchmark can prepare a value or check the result without going through the property access it
// measures.
class TBenchView : public TComponent {
  FENWIC_CLASS(TBenchView, TComponent)
 public:
  using TComponent::TComponent;
  Integer GetLeft() const { return FLeft; }
  void SetLeft(Integer v) { FLeft = v; }
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  double FRatio = 0;
  String FCaption;
  TBenchAlign FAlign = baNoneB;
  bool FVisible = true;
};

// The names given here are the ones the benchmarks look up. Left goes through its getter and
// setter while the others bind straight to a field, so both paths can be measured. The defaults
// agree with the field initialisers and should be changed together with them.
FENWIC_PUBLISHED(TBenchView, TComponent) {
  P.Prop(u"Left", &TBenchView::GetLeft, &TBenchView::SetLeft).Default(0);
  P.Field(u"Top", &TBenchView::FTop).Default(0);
  P.Field(u"Width", &TBenchView::FWidth).Default(0);
  P.Field(u"Height", &TBenchView::FHeight).Default(0);
  P.Field(u"Ratio", &TBenchView::FRatio);
  P.Field(u"Caption", &TBenchView::FCaption);
  P.Field(u"Align", &TBenchView::FAlign).Default(baNoneB);
  P.Field(u"Visible", &TBenchView::FVisible).Default(true);
}

// The operands are made once outside the loop; each pass times the operator and the life of its
// result. DoNotOptimize keeps the compiler from dropping a result nobody reads. The arithmetic
// cases below follow the same pattern.
static void BM_VariantAddInt(benchmark::State& state) {
  Variant a = 12345, b = 678;
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAddInt);

static void BM_VariantMulDouble(benchmark::State& state) {
  Variant a = 1.5, b = 2.25;
  for (auto _ : state) {
    Variant r = a * b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantMulDouble);

static void BM_VariantAddIntDouble(benchmark::State& state) {
  // The operands have different types, so this adds the cost of bringing them together to that of
  // the plain sum.
  Variant a = 3, b = 0.5;
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAddIntDouble);

static void BM_VariantConcatStrings(benchmark::State& state) {
  Variant a = u"Total: ", b = u"12345";
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantConcatStrings);

static void BM_VariantNumericStringPlusInt(benchmark::State& state) {
  // Text and an integer meet in one plus, unlike the case above where both sides are text.
  Variant a = u"10.5", b = 2;
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantNumericStringPlusInt);

static void BM_VariantCompareInt(benchmark::State& state) {
  Variant a = 5, b = 7;
  for (auto _ : state) benchmark::DoNotOptimize(a < b);
}
BENCHMARK(BM_VariantCompareInt);

static void BM_VariantCompareIntDouble(benchmark::State& state) {
  Variant a = 5, b = 7.5;
  for (auto _ : state) benchmark::DoNotOptimize(a < b);
}
BENCHMARK(BM_VariantCompareIntDouble);

static void BM_VariantCompareStrings(benchmark::State& state) {
  // The texts share their first six characters but have 10 and 11 in all, so an equality test that
  // looks at lengths first need not read them.
  Variant a = u"Alpha beta", b = u"Alpha gamma";
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_VariantCompareStrings);

static void BM_VariantCopyString(benchmark::State& state) {
  Variant a = u"a string long enough to live on the heap";
  for (auto _ : state) {
    // Each pass covers both the copy and its destruction at the end of the block.
    Variant c = a;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_VariantCopyString);

static void BM_VariantArrayElementUpdate(benchmark::State& state) {
  // The bounds are inclusive, so 0 to 99 gives 100 elements.
  Variant arr = VarArrayCreate({0, 99}, varVariant);
  Integer i = 0;
  for (auto _ : state) {
    // A reference into the array, so the assignment changes the element in place. The index wraps
    // from 99 to 0 and stays within the bounds.
    Variant& e = arr.ElementRef({i});
    e = e + Variant(1);
    i = (i + 1) % 100;
  }
  benchmark::DoNotOptimize(arr);
}
BENCHMARK(BM_VariantArrayElementUpdate);

static void BM_GetOrdPropByName(benchmark::State& state) {
  TBenchView v(nullptr);
  v.FLeft = 10;
  // Finds the property by its name in each pass. BM_GetOrdPropByInfo reads the same property with
  // the lookup done beforehand, so the difference between the two is the price of the lookup.
  for (auto _ : state) benchmark::DoNotOptimize(GetOrdProp(&v, u"Left"));
}
BENCHMARK(BM_GetOrdPropByName);

static void BM_SetOrdPropByName(benchmark::State& state) {
  TBenchView v(nullptr);
  Integer i = 0;
  // The value changes with each pass, and the field is read after the loop so that the writes
  // count as used.
  for (auto _ : state) SetOrdProp(&v, u"Width", ++i);
  benchmark::DoNotOptimize(v.FWidth);
}
BENCHMARK(BM_SetOrdPropByName);

static void BM_GetOrdPropByInfo(benchmark::State& state) {
  TBenchView v(nullptr);
  // Looked up once, outside the timing.
  PPropInfo p = GetPropInfo(&v, u"Left");
  for (auto _ : state) benchmark::DoNotOptimize(GetOrdProp(&v, p));
}
BENCHMARK(BM_GetOrdPropByInfo);

static void BM_SetStrPropByName(benchmark::State& state) {
  TBenchView v(nullptr);
  String s = u"Caption text";
  for (auto _ : state) SetStrProp(&v, u"Caption", s);
  benchmark::DoNotOptimize(v.FCaption);
}
BENCHMARK(BM_SetStrPropByName);

static void BM_GetPropValueEnumByName(benchmark::State& state) {
  TBenchView v(nullptr);
  v.FAlign = baRightB;
  for (auto _ : state) {
    // Asks for "align" although the property is published as "Align", so it depends on a lookup
    // that ignores case.
    Variant r = GetPropValue(&v, u"align");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GetPropValueEnumByName);

static void BM_SetPropValueFloatByName(benchmark::State& state) {
  TBenchView v(nullptr);
  Variant x = 2.5;
  // The value arrives as a Variant and ends up in a double field, so the conversion is part of the
  // time.
  for (auto _ : state) SetPropValue(&v, u"Ratio", x);
  benchmark::DoNotOptimize(v.FRatio);
}
BENCHMARK(BM_SetPropValueFloatByName);

BENCHMARK_MAIN();
