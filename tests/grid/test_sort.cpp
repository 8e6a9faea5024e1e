#include <gtest/gtest.h>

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
