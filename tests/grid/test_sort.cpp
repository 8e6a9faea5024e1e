#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "grid/NxGrid.h"
#include "tests/grid/GridFixture.h"

namespace {

struct SortTest : ::testing::Test, TGridFixture {
  TFormatScope Format;
  // One text column with the given texts, and a second column with the original row number.
  void Fill(TColumnType type, std::initializer_list<const char16_t*> texts) {
    AddTyped(type);
    AddTyped(ctInteger);
    Cells->AddRow(static_cast<Integer>(texts.size()));
    Integer r = 0;
    for (auto t : texts) {
      Cells->SetCellAsString(0, r, t);
      Cells->SetCellAsInteger(1, r, r);
      ++r;
    }
  }
  String Column0() {
    String s;
    for (Integer r = 0; r < Cells->RowCount(); ++r) s += (r ? u"|" : u"") + Cells->CellAsString(0, r);
    return s;
  }
  String Origins() {
    String s;
    for (Integer r = 0; r < Cells->RowCount(); ++r) s += (r ? u"," : u"") + Cells->CellAsString(1, r);
    return s;
  }
};

}  // namespace

TEST_F(SortTest, OrdersBySortType) {
  struct Case {
    const char* Name;
    TColumnType Type;
    std::vector<const char16_t*> Texts;
    TSortType SortType;
    TSortKind Kind;
    const char16_t* Want;
  } cases[] = {
      {"ordinal", ctString, {u"b", u"B", u"a", u"10", u"9"}, stAlphabetic, skAscending, u"10|9|B|a|b"},
      {"ordinal desc", ctString, {u"b", u"B", u"a"}, stAlphabetic, skDescending, u"b|a|B"},
      // Texts that share their first four characters, are shorter than four, or hold
      // characters above the ASCII range (compared as unsigned code units).
      {"ordinal long", ctString, {u"abcdz", u"abcda", u"abc", u"abcd", u"\u00e9t\u00e9", u"ab", u"\uffffa", u""},
       stAlphabetic, skAscending, u"|ab|abc|abcd|abcda|abcdz|\u00e9t\u00e9|\uffffa"},
      {"ordinal ascii long", ctString, {u"abcdefghiz", u"abcdefghia", u"abcdefghi", u"abcdefgh", u"B", u"~", u""},
       stAlphabetic, skAscending, u"|B|abcdefgh|abcdefghi|abcdefghia|abcdefghiz|~"},
      {"ordinal long desc stable", ctString, {u"abcdz", u"abcda", u"abcdz", u"abc"}, stAlphabetic, skDescending,
       u"abcdz|abcdz|abcda|abc"},
      {"case-insensitive stable", ctString, {u"b", u"B", u"a", u"A"}, stCaseInsensitive, skAscending,
       u"a|A|b|B"},
      {"numeric text", ctString, {u"10", u"9", u"2.5", u"-1"}, stNumeric, skAscending, u"-1|2.5|9|10"},
      {"numeric text, a word after numbers", ctString, {u"10", u"9", u"abc", u"2.5"}, stNumeric, skAscending,
       u"2.5|9|10|abc"},
      {"numeric typed", ctFloat, {u"10", u"9", u"2.5", u"-1"}, stNumeric, skDescending, u"10|9|2.5|-1"},
      {"numeric typed ascending", ctInteger, {u"10", u"-3", u"7", u"-3"}, stNumeric, skAscending, u"-3|-3|7|10"},
      {"integer as text", ctInteger, {u"10", u"9", u"100"}, stAlphabetic, skAscending, u"10|100|9"},
      {"boolean", ctBoolean, {u"True", u"False", u"True", u"False"}, stBoolean, skAscending,
       u"False|False|True|True"},
      {"boolean desc", ctBoolean, {u"False", u"True"}, stBoolean, skDescending, u"True|False"},
      {"date", ctDate, {u"3/5/2024", u"1/1/2000", u"12/31/2023"}, stDate, skAscending,
       u"1/1/2000|12/31/2023|3/5/2024"},
      {"date text", ctString, {u"3/5/2024", u"", u"1/1/2000"}, stDate, skAscending, u"|1/1/2000|3/5/2024"},
      {"dotted", ctString, {u"10.0.0.2", u"9.0.0.3", u"1.1.1.1"}, stIP, skAscending,
       u"9.0.0.3|10.0.0.2|1.1.1.1"},
      {"dotted desc", ctString, {u"10.0.0.2", u"9.0.0.3", u"", u"1.1.1.1"}, stIP, skDescending,
       u"|1.1.1.1|10.0.0.2|9.0.0.3"},
      {"unicode", ctString, {u"b", u"a", u"c"}, stUnicodeAlphabetic, skAscending, u"a|b|c"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Columns->Clear();
    AddTyped(c.Type);
    Cells->AddRow(static_cast<Integer>(c.Texts.size()));
    for (size_t r = 0; r < c.Texts.size(); ++r) Cells->SetCellAsString(0, static_cast<Integer>(r), c.Texts[r]);
    Cells->SortColumn(0, c.SortType, c.Kind, false);
    EXPECT_EQ(Column0(), String(c.Want));
    EXPECT_TRUE(Cells->Sorted());
    EXPECT_EQ(Cells->SortKind(), c.Kind);
  }
}

TEST_F(SortTest, NumericFallsBackToTextForNonNumbers) {
  Fill(ctString, {u"abc", u"10", u"9"});
  Cells->SortColumn(0, stNumeric, skAscending, false);
  // 9 < 10 as numbers; "10" < "abc" and "9" < "abc" as texts.
  EXPECT_EQ(Column0(), u"9|10|abc");
}

TEST_F(SortTest, StableForEqualKeysInBothDirections) {
  Fill(ctString, {u"x", u"a", u"x", u"a", u"x"});
  Cells->SortColumn(0, stAlphabetic, skAscending, true);
  EXPECT_EQ(Origins(), u"1,3,0,2,4");
  Cells->SortColumn(0, stAlphabetic, skDescending, true);
  EXPECT_EQ(Origins(), u"0,2,4,1,3");
}

TEST_F(SortTest, OtherDirectionReversesWithoutComparing) {
  Fill(ctString, {u"b", u"a", u"b", u"c"});
  Integer compares = 0;
  Cells->OnCompare = [&](TObject*, TCell* a, TCell* b, Integer& cmp) {
    ++compares;
    cmp = CompareStr(a->AsString(), b->AsString());
  };
  Cells->SortColumn(0, stCustom, skAscending, false);
  EXPECT_GT(compares, 0);
  EXPECT_EQ(Column0(), u"a|b|b|c");
  EXPECT_EQ(Origins(), u"1,0,2,3");
  compares = 0;
  Cells->SortColumn(0, stCustom, skDescending, false);
  EXPECT_EQ(compares, 0);
  EXPECT_EQ(Origins(), u"3,2,0,1");  // a plain reversal
  Cells->SortColumn(0, stCustom, skAscending, true);  // Resort sorts fully
  EXPECT_GT(compares, 0);
  EXPECT_EQ(Column0(), u"a|b|b|c");
  compares = 0;
  Cells->SortColumn(0, stCustom, skAscending, false);  // same direction sorts fully
  EXPECT_GT(compares, 0);
}

TEST_F(SortTest, AfterACellChangeTheOtherDirectionSortsFully) {
  Fill(ctString, {u"b", u"a", u"c"});
  Cells->SortColumn(0, stAlphabetic, skAscending, false);
  Cells->SetCellAsString(0, 0, u"z");
  Cells->SortColumn(0, stAlphabetic, skDescending, false);
  EXPECT_EQ(Column0(), u"z|c|b");
}

TEST_F(SortTest, ChildRowsSortAsAFlatList) {
  Fill(ctString, {u"b", u"a"});
  Cells->AddChildRow(0, 1);
  Cells->SetCellAsString(0, 1, u"c");
  Cells->SortColumn(0, stAlphabetic, skAscending, false);
  EXPECT_EQ(Column0(), u"a|b|c");
  EXPECT_EQ(Cells->GetRow(2)->Level, 1);
  EXPECT_EQ(Cells->GetRow(2)->ParentRow, Cells->GetRow(1));
}

TEST_F(SortTest, FailedSortKeepsRowsAndState) {
  Fill(ctString, {u"1/1/2000", u"bad date", u"3/5/2024"});
  Cells->SortColumn(1, stNumeric, skAscending, false);
  ASSERT_TRUE(Cells->Sorted());
  EXPECT_THROW(Cells->SortColumn(0, stDate, skDescending, false), EConvertError);
  EXPECT_EQ(Origins(), u"0,1,2");
  EXPECT_EQ(Cells->SortKind(), skDescending);
  EXPECT_EQ(Cells->SortIndex(), 1);
  EXPECT_TRUE(Cells->Sorted());

  Cells->OnCompare = [](TObject*, TCell*, TCell*, Integer&) { throw EAbort(u"stop"); };
  EXPECT_THROW(Cells->SortColumn(0, stCustom, skAscending, false), EAbort);
  EXPECT_EQ(Origins(), u"0,1,2");

  Columns->Clear();
  Fill(ctString, {u"1.2.3.4", u"1..3"});
  EXPECT_THROW(Cells->SortColumn(0, stIP, skAscending, false), EConvertError);
  EXPECT_EQ(Origins(), u"0,1");
}

TEST_F(SortTest, IncrementAndVirtualColumnsSortByTheirRows) {
  Columns->Add<TNxIncrementColumn>();
  auto* v = Columns->Add<TNxVirtualColumn>();
  v->OnGetText = [](TObject*, Integer, Integer r, String& value) { value = String(1, char16_t(u'c' - r)); };
  Cells->AddRow(3);
  TRow* first = Cells->GetRow(0);
  Cells->SortColumn(1, stAlphabetic, skAscending, false);
  // The virtual texts are read for each row: c, b, a → the rows reverse.
  EXPECT_EQ(Cells->GetRow(2), first);
  Cells->SortColumn(0, stNumeric, skDescending, true);
  EXPECT_EQ(Cells->GetRow(0), first);
}

// A walk down sorted rows that asks for the cells ahead (as the footers do) reads the same
// values and leaves the store's position alone, at every edge of the rows and columns: rows
// reusing the slots of deleted ones, a column added after the rows, text and typed cells.
TEST_F(SortTest, WalkingAheadOverSortedRowsChangesNothing) {
  AddTyped(ctString);
  AddTyped(ctFloat);
  const Integer n = 3000;
  Cells->AddRow(n);
  for (Integer r = 0; r < n; ++r) {
    Cells->SetCellAsString(0, r, r % 11 == 0 ? String() : IntToStr((r * 7919) % 1000) + u".25");
    Cells->SetCellAsFloat(1, r, r * 0.5);
  }
  for (Integer r = 0; r < 200; ++r) Cells->DeleteRow(r * 3 % Cells->RowCount());
  Cells->AddRow(150);
  AddTyped(ctInteger);
  Cells->SortColumn(0, stNumeric, skDescending, true);
  const Integer rows = Cells->RowCount();
  std::vector<double> plain;
  for (Integer c = 0; c < 3; ++c)
    for (Integer r = 0; r < rows; ++r) {
      double v = -1;
      plain.push_back(Cells->CellNumber(c, r, v) ? v : -1);
    }
  Cells->GetCell(1, 5);
  std::size_t k = 0;
  for (Integer c = -1; c <= 3; ++c)
    for (Integer r = -60; r < rows + 60; ++r) {
      Cells->PrefetchAhead(c, r);
      ASSERT_TRUE(Cells->LastColIndex() == 1 && Cells->LastRowIndex() == 5) << c << " " << r;
      if (c < 0 || c >= 3 || r < 0 || r >= rows) continue;
      double v = -1;
      bool ok = Cells->CellNumber(c, r, v);
      ASSERT_EQ(ok ? v : -1, plain[k++]) << c << " " << r;
      Cells->GetCell(1, 5);
    }
}

// Footers over a sorted grid read the cells where the store keeps them: the same rows count
// (hidden ones with VisibleOnly, those OnCalculateRow rejects, deleted ones never), each row
// is asked once in row order, and a sum does not change to the last bit when the rows are
// sorted. Row numbers are read row by row.
TEST(SortedFooterTest, FootersOfSortedRows) {
  TFormatScope format;
  TDataGrid g(nullptr);
  g.SetBounds(0, 0, 400, 300);
  auto* text = g.Columns()->Add<TNxTextColumn>(u"T");
  auto* num = g.Columns()->Add<TNxTextColumn>(u"F");
  num->SetColumnType(ctFloat);
  num->SetSortType(stNumeric);
  auto* inc = g.Columns()->Add<TNxIncrementColumn>(u"#");
  // Added in this order the sum is 1; in ascending order it would be 0 (1 is lost next to 1e16).
  const std::vector<String> values = {u"1e16", u"1", u"-1e16", u"1", u"0", u"0.0", u"7"};
  for (const String& v : values) g.AddCells({v, v});
  g.DeleteRow(6);  // its slot is free: never read
  for (TNxCustomColumn* c : std::vector<TNxCustomColumn*>{text, num, inc}) c->Footer()->SetFormulaKind(fkSum);
  g.CalculateFooter();
  EXPECT_EQ(text->Footer()->FormulaValue(), 1.0);
  EXPECT_EQ(num->Footer()->FormulaValue(), 1.0);
  EXPECT_EQ(inc->Footer()->FormulaValue(), 21.0);  // rows 1 to 6
  num->SetSorted(true);
  ASSERT_EQ(g.Cells(1, 0), u"-1E16");
  g.CalculateFooter();
  EXPECT_EQ(text->Footer()->FormulaValue(), 1.0);
  EXPECT_EQ(num->Footer()->FormulaValue(), 1.0);
  EXPECT_EQ(inc->Footer()->FormulaValue(), 21.0);

  // Without the big pair: the rows' order no longer matters to the figures.
  g.DeleteRow(0);
  g.DeleteRow(g.RowCount() - 1);
  g.AddCells({u"5", u"5"});
  g.AddCells({u"2", u"2"});
  num->SetSorted(false);
  num->SetSortKind(skDescending);
  num->SetSorted(true);  // F: 5 2 1 1 0 0; T: 5 2 1 1 0 0.0 in some order
  std::vector<Integer> asked;
  g.OnCalculateRow = [&](TObject*, Integer r, bool& accept) {
    asked.push_back(r);
    accept = g.Cells(1, r) != u"2";
  };
  g.SetRowVisible(0, false);  // the 5
  text->Footer()->SetFormulaKind(fkNone);  // each footer asks every row
  inc->Footer()->SetFormulaKind(fkNone);
  const std::pair<TFormulaKind, double> cases[] = {
      {fkSum, 2}, {fkAverage, 0.4}, {fkMaximum, 1}, {fkMinimum, 0}, {fkCount, 4}};  // average over 5
  for (auto [kind, expected] : cases) {
    num->Footer()->SetFormulaKind(kind);
    asked.clear();
    g.CalculateFooter(true);
    EXPECT_EQ(num->Footer()->FormulaValue(), expected) << int(kind);
    EXPECT_EQ(asked, (std::vector<Integer>{1, 2, 3, 4, 5})) << int(kind);
  }
  num->Footer()->SetFormulaKind(fkNone);
  text->Footer()->SetFormulaKind(fkAverage);
  g.CalculateFooter();  // every row: 5, 1, 1, 0 and 0 count (2 rejected), over the six rows
  EXPECT_EQ(text->Footer()->FormulaValue(), 7.0 / 6);
  // A text without a number in a counted row is an error; in the rejected row it is not read.
  for (Integer r = 0; r < g.RowCount(); ++r)
    if (g.Cells(0, r) == u"2") g.SetCells(0, r, u"x");
  g.CalculateFooter();
  EXPECT_EQ(text->Footer()->FormulaValue(), 7.0 / 6);
  for (Integer r = 0; r < g.RowCount(); ++r)
    if (g.Cells(0, r) == u"0.0") g.SetCells(0, r, String());
  EXPECT_THROW(g.CalculateFooter(), EConvertError);
}

// Number orders of many rows (where the sort no longer compares pairs) against a stable sort
// of the same values: ties keep their rows' order, -0 ties with 0, infinities and tiny
// values at their places, both directions; float, date and Boolean keys.
TEST_F(SortTest, ManyNumbersOrderAsAStableSort) {
  AddTyped(ctFloat);
  AddTyped(ctInteger);
  AddTyped(ctBoolean);
  const Integer n = 5000;
  Cells->AddRow(n);
  std::mt19937 rng(7);
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 1e-310, -1e-310, 1e300, -1e300,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::vector<double> values(n);
  for (Integer r = 0; r < n; ++r) {
    std::uint32_t x = rng();
    values[r] = x % 4 == 0 ? specials[x / 4 % 10] : (x % 4 == 1 ? double(int(x % 50) - 25) : (double(x) - 2e9) / 977.0);
    Cells->SetCellAsFloat(0, r, values[r]);
    Cells->SetCellAsInteger(1, r, r);
    Cells->SetCellAsBoolean(2, r, values[r] > 0);
  }
  struct Case {
    TSortType Type;
    TSortKind Kind;
  } cases[] = {{stNumeric, skAscending}, {stNumeric, skDescending}, {stDate, skAscending}, {stDate, skDescending}};
  for (const Case& c : cases) {
    // Back to the rows' first order, then the sort under test.
    Cells->SortColumn(1, stNumeric, skAscending, true);
    Cells->SortColumn(0, c.Type, c.Kind, true);
    std::vector<Integer> want(n);
    for (Integer r = 0; r < n; ++r) want[r] = r;
    std::stable_sort(want.begin(), want.end(), [&](Integer a, Integer b) {
      return c.Kind == skAscending ? values[a] < values[b] : values[a] > values[b];
    });
    for (Integer r = 0; r < n; ++r) ASSERT_EQ(Cells->CellAsInteger(1, r), want[r]) << int(c.Type) << " " << int(c.Kind) << " row " << r;
  }
  // Booleans: the false rows first, each group in its first order.
  Cells->SortColumn(1, stNumeric, skAscending, true);
  Cells->SortColumn(2, stBoolean, skAscending, true);
  Integer prev = -1;
  bool seenTrue = false;
  for (Integer r = 0; r < n; ++r) {
    Integer o = Cells->CellAsInteger(1, r);
    bool t = values[o] > 0;
    if (t && !seenTrue) prev = -1;
    ASSERT_FALSE(seenTrue && !t);
    ASSERT_GT(o, prev);
    seenTrue = seenTrue || t;
    prev = o;
  }
  // A NaN among the numbers leaves every row in place once (the pairwise sort takes over).
  Cells->SortColumn(1, stNumeric, skAscending, true);
  Cells->SetCellAsFloat(0, 17, std::numeric_limits<double>::quiet_NaN());
  Cells->SortColumn(0, stNumeric, skAscending, true);
  std::vector<bool> seen(n);
  for (Integer r = 0; r < n; ++r) seen[Cells->CellAsInteger(1, r)] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), n);
}
