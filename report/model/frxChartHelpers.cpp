#include "report/model/frxChartHelpers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxSeriesHelper, TObject)
FENWIC_IMPLEMENT_CREATABLE(TfrxStdSeriesHelper, TfrxSeriesHelper)
FENWIC_IMPLEMENT_CREATABLE(TfrxPieSeriesHelper, TfrxSeriesHelper)
FENWIC_IMPLEMENT_CREATABLE(TfrxGanttSeriesHelper, TfrxSeriesHelper)
FENWIC_IMPLEMENT_CREATABLE(TfrxArrowSeriesHelper, TfrxSeriesHelper)
FENWIC_IMPLEMENT_CREATABLE(TfrxBubbleSeriesHelper, TfrxSeriesHelper)

const TfrxClassGetter frxSeriesClasses[frxChartSeriesKinds] = {
    &TLineSeries::StaticClass,     &TAreaSeries::StaticClass,  &TPointSeries::StaticClass,
    &TBarSeries::StaticClass,      &THorizBarSeries::StaticClass, &TPieSeries::StaticClass,
    &TGanttSeries::StaticClass,    &TFastLineSeries::StaticClass, &TArrowSeries::StaticClass,
    &TBubbleSeries::StaticClass,   &TChartShape::StaticClass};

const TfrxClassGetter frxSeriesHelpers[frxChartSeriesKinds] = {
    &TfrxStdSeriesHelper::StaticClass,   &TfrxStdSeriesHelper::StaticClass,  &TfrxStdSeriesHelper::StaticClass,
    &TfrxStdSeriesHelper::StaticClass,   &TfrxStdSeriesHelper::StaticClass,  &TfrxPieSeriesHelper::StaticClass,
    &TfrxGanttSeriesHelper::StaticClass, &TfrxStdSeriesHelper::StaticClass,  &TfrxArrowSeriesHelper::StaticClass,
    &TfrxBubbleSeriesHelper::StaticClass, &TfrxStdSeriesHelper::StaticClass};

std::unique_ptr<TfrxSeriesHelper> CreateSeriesHelper(TChartSeries* Series) {
  TClass helper = TfrxStdSeriesHelper::StaticClass();
  if (Series) {
    for (Integer i = 0; i < frxChartSeriesKinds; ++i)
      if (Series->ClassType() == frxSeriesClasses[i]()) {
        helper = frxSeriesHelpers[i]();
        break;
      }
  }
  return std::unique_ptr<TfrxSeriesHelper>(static_cast<TfrxSeriesHelper*>(helper->Factory(nullptr)));
}

bool frxIsNullValue(const String& Text) { return Text.empty() || SameText(Text, u"NULL"); }

TColor frxChartColor(const String& Text) {
  if (Text.empty()) return clTeeColor;
  Integer v = 0;
  if (IdentToColor(Text, v)) return v;
  if (TryStrToInt(TrimRight(Text), v)) return v;
  return clTeeColor;
}

namespace {

// A number, or a date-time when the value list holds date-times.
double ValueOf(const String& Text, const TChartValueList* List) {
  if (List && List->DateTime()) return static_cast<double>(StrToDateTime(Text));
  return static_cast<double>(TextToNumber(Text));
}

template <class T>
T* SeriesAs(TChartSeries* Series, const char16_t* Helper) {
  T* s = ObjectAs<T>(Series);
  if (!s)
    throw EInvalidCast(String(Helper) + u" cannot fill a series of class " +
                       String(Series ? Series->ClassName() : String(u"nil")));
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The helpers

String TfrxStdSeriesHelper::GetParamNames() { return u"Label;Y;X (optional);Color (optional)"; }

void TfrxStdSeriesHelper::AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                                    const String& v4, const String&, const String&, TfrxSeriesXType XType) {
  if (frxIsNullValue(v2)) {
    Series->AddNull(v1);
    return;
  }
  double y;
  if (Series->YValues()->DateTime())
    y = static_cast<double>(StrToDateTime(v2));
  else
    try {
      y = static_cast<double>(TextToNumber(v2));
    } catch (const EConvertError&) {
      y = 0;  // a Y that is no number counts as 0 here
    }
  const String& x = v3.empty() ? v1 : v3;
  const TColor color = frxChartColor(v4);
  switch (XType) {
    case xtText: Series->Add(y, v1, color); break;
    case xtNumber: Series->AddXY(static_cast<double>(TextToNumber(x)), y, v1, color); break;
    case xtDate: Series->AddXY(static_cast<double>(StrToDateTime(x)), y, v1, color); break;
  }
}

String TfrxPieSeriesHelper::GetParamNames() { return u"Label;Pie;Color (optional)"; }

void TfrxPieSeriesHelper::AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                                    const String&, const String&, const String&, TfrxSeriesXType) {
  if (frxIsNullValue(v2)) {
    Series->AddNull(v1);
    return;
  }
  Series->Add(ValueOf(v2, Series->YValues()), v1, frxChartColor(v3));
}

String TfrxGanttSeriesHelper::GetParamNames() { return u"Label;Start;End;Y;Next task"; }

void TfrxGanttSeriesHelper::AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                                      const String& v4, const String& v5, const String&, TfrxSeriesXType) {
  auto* g = SeriesAs<TGanttSeries>(Series, u"TfrxGanttSeriesHelper");
  if (frxIsNullValue(v2) || frxIsNullValue(v3) || frxIsNullValue(v4)) {
    g->AddNull(v1);
    return;
  }
  const double start = ValueOf(v2, g->StartValues());
  const double end = ValueOf(v3, g->EndValues());
  const double y = static_cast<double>(TextToNumber(v4));
  // The next-task text is checked before the point exists, so a bad one adds nothing.
  const bool hasNext = !v5.empty();
  const Integer next = hasNext ? StrToInt(v5) : 0;
  const Integer index = g->AddGantt(start, end, y, v1);
  if (hasNext) g->NextTask()->SetValue(index, next);
}

String TfrxArrowSeriesHelper::GetParamNames() { return u"Label;X0;Y0;X1;Y1;Color (optional)"; }

void TfrxArrowSeriesHelper::AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                                      const String& v4, const String& v5, const String& v6, TfrxSeriesXType) {
  auto* a = SeriesAs<TArrowSeries>(Series, u"TfrxArrowSeriesHelper");
  if (frxIsNullValue(v2) || frxIsNullValue(v3) || frxIsNullValue(v4) || frxIsNullValue(v5)) {
    a->AddNull(v1);
    return;
  }
  const double x0 = static_cast<double>(TextToNumber(v2));
  const double y0 = static_cast<double>(TextToNumber(v3));
  const double x1 = static_cast<double>(TextToNumber(v4));
  const double y1 = static_cast<double>(TextToNumber(v5));
  a->AddArrow(x0, y0, x1, y1, v1, frxChartColor(v6));
}

String TfrxBubbleSeriesHelper::GetParamNames() { return u"Label;X;Y;Radius;Color (optional)"; }

void TfrxBubbleSeriesHelper::AddValues(TChartSeries* Series, const String& v1, const String& v2, const String& v3,
                                       const String& v4, const String& v5, const String&, TfrxSeriesXType) {
  auto* b = SeriesAs<TBubbleSeries>(Series, u"TfrxBubbleSeriesHelper");
  if (frxIsNullValue(v2) || frxIsNullValue(v3) || frxIsNullValue(v4)) {
    b->AddNull(v1);
    return;
  }
  const double x = static_cast<double>(TextToNumber(v2));
  const double y = static_cast<double>(TextToNumber(v3));
  const double r = static_cast<double>(TextToNumber(v4));
  b->AddBubble(x, y, r, v1, frxChartColor(v5));
}

// ---------------------------------------------------------------------------------------
// Filling a series

namespace {

using TLists = std::array<std::vector<String>, 6>;

// The parts of a ";"-separated text after an optional leading ";" (empty parts kept, none
// after a final separator).
void SplitValues(const String& Text, std::vector<String>& Out) {
  Out.clear();
  size_t start = !Text.empty() && Text[0] == u';' ? 1 : 0;
  const size_t n = Text.size();
  while (start < n) {
    size_t p = Text.find(u';', start);
    if (p == String::npos) p = n;
    Out.emplace_back(Text, start, p - start);
    start = p + 1;
  }
}

// The working memory of one fill: the six lists, the numbers of L2 (0 where an entry is no
// number, read once for sorting and for the TopN sum) and the sort order. It is kept per
// thread between fills, so that drawing a chart of many values again does not ask the system
// for fresh memory every time.
struct TFillScratch {
  TLists L;
  std::vector<String> Out;
  std::vector<Extended> Value;
  std::vector<char> IsNumber;
  std::vector<double> Key;
  std::vector<char> Pickable;
  std::vector<size_t> Order;
};

TFillScratch& Scratch() {
  thread_local TFillScratch s;
  return s;
}

void ReadKeys(TFillScratch& S) {
  const std::vector<String>& L2 = S.L[1];
  S.Value.assign(L2.size(), 0);
  S.IsNumber.assign(L2.size(), 0);
  for (size_t i = 0; i < L2.size(); ++i) {
    try {
      S.Value[i] = TextToNumber(L2[i]);
      S.IsNumber[i] = 1;
    } catch (const EConvertError&) {
    }
  }
}

// Counts of chosen positions below an index (a Fenwick tree).
class TChosen {
 public:
  explicit TChosen(size_t n) : FTree(n + 1, 0) {}
  void Add(size_t i) {
    for (++i; i < FTree.size(); i += i & (~i + 1)) ++FTree[i];
  }
  size_t Below(size_t i) const {
    size_t s = 0;
    for (; i > 0; i -= i & (~i + 1)) s += FTree[i];
    return s;
  }

 private:
  std::vector<size_t> FTree;
};

// Orders the entries by the values of L2 as a selection sort that moves the chosen entry to
// the front would: at each position the smallest (ascending) or largest (descending)
// remaining value, the first of equal ones, found from the largest (smallest) finite double
// down (up). The result is the same as that sort's in O(n log n): a stable sort of the
// entries that such a search can pick, followed by the others (values at or beyond the
// starting bound, NaN) in their order. L1 and L2 (of equal length n) are permuted; a list of
// L3 ... L6 as long as L2 or longer is permuted in its first n entries; a shorter one takes
// only the moves the selection sort makes inside its length.
void SortLists(TFillScratch& S, bool Descending) {
  TLists& L = S.L;
  const size_t n = L[1].size();
  std::vector<double>& key = S.Key;
  std::vector<char>& pickable = S.Pickable;
  std::vector<size_t>& order = S.Order;
  key.resize(n);
  pickable.resize(n);
  for (size_t i = 0; i < n; ++i) {
    key[i] = static_cast<double>(S.Value[i]);
    pickable[i] = Descending ? key[i] > -DBL_MAX : key[i] < DBL_MAX;
  }
  order.resize(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (pickable[a] != pickable[b]) return pickable[a] > pickable[b];
    if (!pickable[a]) return false;
    return Descending ? key[a] > key[b] : key[a] < key[b];
  });
  auto permute = [&](std::vector<String>& list) {
    std::vector<String>& out = S.Out;
    out.clear();
    out.reserve(list.size());
    for (size_t i = 0; i < n; ++i) out.push_back(std::move(list[order[i]]));
    for (size_t i = n; i < list.size(); ++i) out.push_back(std::move(list[i]));
    list.swap(out);
  };
  bool shortList = false;
  for (size_t k = 0; k < 6; ++k) {
    if (L[k].size() >= n)
      permute(L[k]);
    else if (k >= 2 && !L[k].empty())
      shortList = true;
  }
  if (!shortList) return;
  // The position each chosen entry had when the selection sort moved it: behind the p
  // entries already placed, after the remaining entries that came before it originally.
  TChosen chosen(n);
  for (size_t p = 0; p < n; ++p) {
    const size_t orig = order[p];
    const size_t idx = p + (orig - chosen.Below(orig));
    chosen.Add(orig);
    if (idx == p) continue;
    for (size_t k = 2; k < 6; ++k) {
      std::vector<String>& list = L[k];
      if (list.size() >= n || idx >= list.size()) continue;
      String moved = std::move(list[idx]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(idx));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(p), std::move(moved));
    }
  }
}

}  // namespace

void FillSeries(TChartSeries* Series, TfrxSeriesItem* Item) {
  Series->Clear();
  TFillScratch& S = Scratch();
  TLists& L = S.L;
  for (Integer k = 0; k < 6; ++k) SplitValues(Item->Values(k + 1), L[static_cast<size_t>(k)]);
  std::unique_ptr<TfrxSeriesHelper> helper = CreateSeriesHelper(Series);
  if (L[1].empty()) return;

  const Integer count = static_cast<Integer>(L[1].size());
  if (Item->TopN() > 0 && Item->TopN() < count) {
    if (L[0].size() == L[1].size()) {
      Item->SetSortOrder(soDescending);
      ReadKeys(S);
      SortLists(S, true);
      const size_t keep = static_cast<size_t>(Item->TopN() - 1);
      Extended sum = 0;
      // A summed text that is no number raises its conversion error.
      for (size_t i = keep; i < L[1].size(); ++i) {
        const size_t orig = S.Order[i];
        sum += S.IsNumber[orig] ? S.Value[orig] : TextToNumber(L[1][i]);
      }
      for (auto& list : L)
        if (list.size() > keep) list.resize(keep);
      L[0].push_back(Item->TopNCaption());
      L[1].push_back(FloatToStr(sum));
    }
  } else if (Item->SortOrder() != soNone && L[0].size() == L[1].size()) {
    ReadKeys(S);
    SortLists(S, Item->SortOrder() == soDescending);
  }

  static const String empty;
  auto at = [&](size_t k, size_t i) -> const String& { return i < L[k].size() ? L[k][i] : empty; };
  for (size_t i = 0; i < L[1].size(); ++i)
    helper->AddValues(Series, at(0, i), at(1, i), at(2, i), at(3, i), at(4, i), at(5, i), Item->XType());
}
