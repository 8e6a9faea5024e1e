/*
 * Exercises a grid's cell store through the fixture's Columns and Cells: tests add columns, then
 * rows, write values through a cell object or by column and row, and read them back. A column
 * decides which class of cell a new row gets, so the columns are set up before the rows that
 * depend on them. Change notifications gather in CellChanges, which tests clear after their set-up
 * writes so that the counts cover just the calls being checked. The later suites store packed
 * texts and compare the store's sorting with a stable sort of the plain strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/grid/GridFixture.h"

namespace {

struct CellsTest : ::testing::Test, TGridFixture {
  // The expected date texts, such as 3/5/2024 12:00:00 PM, hold under month-first settings with a
  // 12-hour clock, so those settings have to last for the whole test.
  TFormatScope Format;
};

// What each reader gives; "!" means the reader raises the conversion error.
struct ReadRow {
  const char* Name;
  TColumnType Type;
  // Writes the starting value with the writer that matches the column type, so the table checks
  // conversion on reading and not on the way in.
  std::function<void(TCell*)> Set;
  const char16_t* AsBoolean;
  const char16_t* AsDateTime;
  const char16_t* AsFloat;
  const char16_t* AsInteger;
  const char16_t* AsString;
};

// Turns any reader's result into text so that one table can hold all five. The index follows the
// order of the ReadRow fields, with 4 falling to the default. A conversion error becomes "!",
// while any other exception escapes and fails the test.
String Read(TCell* c, int which) {
  try {
    switch (which) {
      case 0: return c->AsBoolean() ? u"1" : u"0";
      // The date is compared as its raw day number, so noon on 3/5/2024 is 45356.5; the invariant
      // settings keep the decimal point a point.
      case 1: return FloatToStr(c->AsDateTime(), TFormatSettings::Invariant());
      case 2: return FloatToStr(c->AsFloat(), TFormatSettings::Invariant());
      case 3: return IntToStr(c->AsInteger());
      default: return c->AsString();
    }
  } catch (const EConvertError&) {
    return u"!";
  }
}

}  // namespace

TEST_F(CellsTest, ReadersByCellType) {
  // Floats round halves to the even neighbour (2.5 gives 2, 3.5 gives 4), but dates drop the
  // fraction: -1.5 reads as -1, where rounding would give -2. The fraction of a negative date
  // still counts forward in the day, so -1.5 is noon on 12/29/1899. As a date, the text "12" is
  // read as twelve o'clock, hence 0.5. Empty text is a valid date, 0, yet raises in the boolean,
  // float and integer readers.
  ReadRow rows[] = {
      {"bool true", ctBoolean, [](TCell* c) { c->SetAsBoolean(true); }, u"1", u"0", u"1", u"1", u"True"},
      {"bool false", ctBoolean, [](TCell* c) { c->SetAsBoolean(false); }, u"0", u"0", u"0", u"0", u"False"},
      {"date", ctDate, [](TCell* c) { c->SetAsDateTime(45356.5); }, u"0", u"45356.5", u"45356.5", u"45356",
       u"3/5/2024 12:00:00 PM"},
      {"date midnight", ctDate, [](TCell* c) { c->SetAsDateTime(45356); }, u"0", u"45356", u"45356", u"45356",
       u"3/5/2024"},
      {"negative date", ctDate, [](TCell* c) { c->SetAsDateTime(-1.5); }, u"0", u"-1.5", u"-1.5", u"-1",
       u"12/29/1899 12:00:00 PM"},
      {"float half", ctFloat, [](TCell* c) { c->SetAsFloat(2.5); }, u"0", u"2.5", u"2.5", u"2", u"2.5"},
      {"float 3.5", ctFloat, [](TCell* c) { c->SetAsFloat(3.5); }, u"0", u"3.5", u"3.5", u"4", u"3.5"},
      {"integer -5", ctInteger, [](TCell* c) { c->SetAsInteger(-5); }, u"0", u"0", u"-5", u"-5", u"-5"},
      {"integer 7", ctInteger, [](TCell* c) { c->SetAsInteger(7); }, u"1", u"0", u"7", u"7", u"7"},
      {"text number", ctString, [](TCell* c) { c->SetAsString(u"12"); }, u"1", u"0.5", u"12", u"12", u"12"},
      {"text zero", ctString, [](TCell* c) { c->SetAsString(u"0"); }, u"0", u"0", u"0", u"0", u"0"},
      {"text word", ctString, [](TCell* c) { c->SetAsString(u"abc"); }, u"!", u"!", u"!", u"!", u"abc"},
      {"text bool", ctString, [](TCell* c) { c->SetAsString(u"tRuE"); }, u"1", u"!", u"!", u"!", u"tRuE"},
      {"text empty", ctString, [](TCell* c) { c->SetAsString(u""); }, u"!", u"0", u"!", u"!", u""},
      {"text date", ctString, [](TCell* c) { c->SetAsString(u"3/5/2024"); }, u"!", u"45356", u"!", u"!",
       u"3/5/2024"},
      {"text float", ctString, [](TCell* c) { c->SetAsString(u"1.5"); }, u"1", u"!", u"1.5", u"!", u"1.5"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Dropping the previous column also empties the rows, so the new column is index 0 and the row
    // added below is row 0.
    Columns->Clear();
    AddTyped(row.Type);
    Cells->AddRow(1);
    TCell* c = Cells->GetCell(0, 0);
    row.Set(c);
    // The order has to match the cases in Read, since the loop index picks both the reader and the
    // expected text.
    const char16_t* want[5] = {row.AsBoolean, row.AsDateTime, row.AsFloat, row.AsInteger, row.AsString};
    // All five readers run on the same cell, so a reader that raises must not disturb the ones
    // after it. Wrapping the expected value in String compares characters and not pointers.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Read(c, i), String(want[i])) << "reader " << i;
  }
}

TEST_F(CellsTest, WritersByCellType) {
  // Conversions on writing differ by target type. Unknown text such as "yes" makes a boolean False
  // without an error, while "abc" raises for an integer. Empty text gives 0 for an integer and day
  // 0, 12/30/1899, for a date, but raises for a float. Some mismatched pairs store zero: a date
  // written to an integer cell, or true written to a float cell. 1e12 does not fit an integer and
  // raises.
  struct Row {
    const char* Name;
    TColumnType Type;
    std::function<void(TCell*)> Write;
    const char16_t* AsString;  // "!" when the writer raises (the value stays "seed")
  } rows[] = {
      {"bool from TRUE", ctBoolean, [](TCell* c) { c->SetAsString(u"TRUE"); }, u"True"},
      {"bool from 1", ctBoolean, [](TCell* c) { c->SetAsString(u"1"); }, u"True"},
      {"bool from yes", ctBoolean, [](TCell* c) { c->SetAsString(u"yes"); }, u"False"},
      {"bool from date", ctBoolean, [](TCell* c) { c->SetAsDateTime(5); }, u"False"},
      {"bool from 0.5", ctBoolean, [](TCell* c) { c->SetAsFloat(0.5); }, u"True"},
      {"bool from 0", ctBoolean, [](TCell* c) { c->SetAsInteger(0); }, u"False"},
      {"int from empty", ctInteger, [](TCell* c) { c->SetAsString(u""); }, u"0"},
      {"int from abc", ctInteger, [](TCell* c) { c->SetAsString(u"abc"); }, u"!"},
      {"int from 2.5", ctInteger, [](TCell* c) { c->SetAsFloat(2.5); }, u"2"},
      {"int from 3.5", ctInteger, [](TCell* c) { c->SetAsFloat(3.5); }, u"4"},
      {"int from huge", ctInteger, [](TCell* c) { c->SetAsFloat(1e12); }, u"!"},
      {"int from true", ctInteger, [](TCell* c) { c->SetAsBoolean(true); }, u"1"},
      {"int from date", ctInteger, [](TCell* c) { c->SetAsDateTime(100); }, u"0"},
      {"float from empty", ctFloat, [](TCell* c) { c->SetAsString(u""); }, u"!"},
      {"float from text", ctFloat, [](TCell* c) { c->SetAsString(u"-1.25"); }, u"-1.25"},
      {"float from bool", ctFloat, [](TCell* c) { c->SetAsBoolean(true); }, u"0"},
      {"date from empty", ctDate, [](TCell* c) { c->SetAsString(u""); }, u"12/30/1899"},
      {"date from text", ctDate, [](TCell* c) { c->SetAsString(u"3/5/2024 6:00:00 AM"); }, u"3/5/2024 6:00:00 AM"},
      {"date from garbage", ctDate, [](TCell* c) { c->SetAsString(u"not a date"); }, u"!"},
      {"text from bool", ctString, [](TCell* c) { c->SetAsBoolean(false); }, u"False"},
      {"text from float", ctString, [](TCell* c) { c->SetAsFloat(0.1); }, u"0.1"},
      {"text from date", ctString, [](TCell* c) { c->SetAsDateTime(45356); }, u"3/5/2024"},
      {"text from int", ctString, [](TCell* c) { c->SetAsInteger(-42); }, u"-42"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Columns->Clear();
    AddTyped(row.Type);
    Cells->AddRow(1);
    TCell* c = Cells->GetCell(0, 0);
    // The seed has to be valid for the type and read back exactly as written, because it is
    // compared with AsString after a failed write. That is why the boolean seed is "True" with a
    // capital; "7" serves integer, float and text cells alike.
    String seed = row.Type == ctDate ? u"1/2/2000" : row.Type == ctBoolean ? u"True" : u"7";
    c->SetAsString(seed);
    // Writing the seed notifies too, so the list is emptied before the write that is being
    // counted.
    CellChanges.clear();
    bool raised = false;
    try {
      row.Write(c);
    } catch (const EConvertError&) {
      raised = true;
    }
    if (String(row.AsString) == u"!") {
      EXPECT_TRUE(raised);
      EXPECT_EQ(c->AsString(), seed);  // unchanged
      EXPECT_TRUE(CellChanges.empty());  // a writer that raises does not notify
    } else {
      EXPECT_FALSE(raised);
      EXPECT_EQ(c->AsString(), String(row.AsString));
      // One notification is expected even when the value does not change: "bool from TRUE" writes
      // True over the seed True and still counts as one.
      EXPECT_EQ(CellChanges.size(), 1u);
    }
  }
}

TEST_F(CellsTest, DateCellFromBooleanIsToday) {
  AddTyped(ctDate);
  Cells->AddRow(1);
  // The value written is false, so the date cannot come from converting the boolean to a number,
  // which would give day 0.
  Cells->GetCell(0, 0)->SetAsBoolean(false);
  EXPECT_EQ(Cells->GetCell(0, 0)->AsDateTime(), Date());
}

TEST_F(CellsTest, IncrementGuidAndVirtualCells) {
  Columns->Add<TNxIncrementColumn>();
  AddTyped(ctGuid);
  auto* v = Columns->Add<TNxVirtualColumn>();
  Cells->AddRow(6);
  // An increment cell shows its row index plus one, so row 4 reads 5. Its boolean reader gives
  // false all the same, unlike an integer cell holding 7, which reads as true.
  EXPECT_EQ(Cells->GetCell(0, 4)->AsInteger(), 5);
  EXPECT_EQ(Cells->GetCell(0, 4)->AsString(), u"5");
  EXPECT_FALSE(Cells->GetCell(0, 4)->AsBoolean());

  TCell* g = Cells->GetCell(1, 0);
  String text = g->AsString();
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(text.size(), 38u);
  EXPECT_EQ(text.front(), u'{');
  EXPECT_EQ(text.back(), u'}');
  EXPECT_NE(text, Cells->GetCell(1, 1)->AsString());  // fresh GUIDs
  EXPECT_THROW(g->AsBoolean(), EConvertError);
  EXPECT_THROW(g->SetAsString(u"nope"), EConvertError);
  // The rejected text must leave the old GUID in place.
  EXPECT_EQ(g->AsString(), text);
  g->SetAsString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(g->AsString(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");

  EXPECT_EQ(Cells->GetCell(2, 3)->AsString(), u"");  // no OnGetText
  std::vector<String> sets;
  // The handler builds the text from the position it is given, so a wrong column or row passed by
  // the store would show in the result.
  v->OnGetText = [](TObject*, Integer c, Integer r, String& value) { value = u"c" + IntToStr(c) + u"r" + IntToStr(r); };
  // The log is captured by reference, so it has to stay alive for as long as virtual cells are
  // written.
  v->OnSetText = [&](TObject*, Integer c, Integer r, const String& value) {
    sets.push_back(IntToStr(c) + u"," + IntToStr(r) + u"=" + value);
  };
  EXPECT_EQ(Cells->GetCell(2, 3)->AsString(), u"c2r3");
  CellChanges.clear();
  // The integer reaches OnSetText once, as the text "9", although two change notifications follow
  // from the same write.
  Cells->GetCell(2, 1)->SetAsInteger(9);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], u"2,1=9");
  EXPECT_EQ(CellChanges.size(), 2u);  // inner text writer, then its own
}

TEST_F(CellsTest, StyleNotificationsAndLock) {
  auto* col = AddTyped(ctString);
  // The look is set before AddRow because a new row takes its cells' look from the column at that
  // moment.
  col->Font()->SetStyle({fsBold});
  col->Font()->SetColor(clRed);
  col->SetColor(clYellow);
  Cells->AddRow(1);
  TCell* c = Cells->GetCell(0, 0);
  EXPECT_EQ(c->FontStyle(), TFontStyles{fsBold});
  EXPECT_EQ(c->TextColor(), clRed);
  EXPECT_EQ(c->Color(), clYellow);
  EXPECT_FALSE(c->Locked());
  CellChanges.clear();
  c->SetColor(clBlue);
  c->SetLocked(true);
  c->SetHint(u"h");
  c->SetTextColor(clGreen);
  c->SetEmpty(true);  // always notifies
  c->SetAsString(u"x");  // value writers notify even when locked
  // Six calls give three notifications. SetEmpty and SetAsString account for two, so the four
  // calls before them add just one between them. The hint and the text colour set while the cell
  // was locked are stored all the same, as the next checks show.
  EXPECT_EQ(CellChanges.size(), 3u);
  EXPECT_EQ(c->Hint(), u"h");
  EXPECT_EQ(c->TextColor(), clGreen);
  // Writing "x" after SetEmpty(true) does not take the empty flag away; the state and the value
  // are kept apart.
  EXPECT_TRUE(c->State().Contains(cstEmpty));
}

// Rows added one at a time take what their columns give new cells at that moment: a change
// between two adds (type, colour, font in every way it changes, columns inserted, moved or
// deleted) shows in the next row, and the rows before keep their look.
TEST_F(CellsTest, NewRowsTakeTheColumnsCurrentLook) {
  auto* a = AddTyped(ctString);
  auto* b = AddTyped(ctInteger);
  struct Step {
    const char* Name;
    std::function<void()> Change;
    // The index to check once Change has run. It is not tied to one column, since later steps
    // insert, move and delete columns.
    Integer Col;
    TClass Class;
    TFontStyles Style;
    TColor Text, Back;
  };
  // Differs from the column's font in both style and colour, so assigning it must replace bold
  // with italic and red with maroon.
  TFont bigRed;
  bigRed.SetColor(clMaroon);
  bigRed.SetStyle({fsItalic});
  TNxCustomColumn* inserted = nullptr;
  // The steps build on one another and cannot be reordered. The column order goes from a, b to
  // date, a, b after the insert, to a, b, date after the move, and to b, date after the delete. So
  // column 0 in the last step is b, which an earlier step made boolean.
  Step steps[] = {
      {"as made", [] {}, 0, TStringCell::StaticClass(), {}, clWindowText, clWindow},
      {"type", [&] { a->SetColumnType(ctFloat); }, 0, TFloatCell::StaticClass(), {}, clWindowText, clWindow},
      {"colour", [&] { a->SetColor(clYellow); }, 0, TFloatCell::StaticClass(), {}, clWindowText, clYellow},
      {"font style", [&] { a->Font()->SetStyle({fsBold}); }, 0, TFloatCell::StaticClass(), {fsBold}, clWindowText,
       clYellow},
      {"font colour", [&] { a->Font()->SetColor(clRed); }, 0, TFloatCell::StaticClass(), {fsBold}, clRed, clYellow},
      {"font assigned", [&] { a->SetFont(&bigRed); }, 0, TFloatCell::StaticClass(), {fsItalic}, clMaroon, clYellow},
      {"other column", [&] { b->SetColumnType(ctBoolean); }, 1, TBooleanCell::StaticClass(), {}, clWindowText,
       clWindow},
      {"inserted", [&] {
         inserted = Columns->Insert(TNxTextColumn::StaticClass(), 0);
         inserted->SetColumnType(ctDate);
       },
       0, TDateTimeCell::StaticClass(), {}, clWindowText, clWindow},
      {"moved", [&] { Columns->Move(0, 2); }, 0, TFloatCell::StaticClass(), {fsItalic}, clMaroon, clYellow},
      {"deleted", [&] { Columns->Delete(0); }, 0, TBooleanCell::StaticClass(), {}, clWindowText, clWindow},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.Name);
    // The row count before the add is the index of the row about to be added.
    const Integer before = Cells->RowCount();
    // The change has to come before AddRow, because rows that already exist keep their old cells.
    st.Change();
    Cells->AddRow(1);
    EXPECT_EQ(Cells->CellClass(st.Col, before), st.Class);
    EXPECT_EQ(Cells->CellFontStyle(st.Col, before), st.Style);
    EXPECT_EQ(Cells->CellTextColor(st.Col, before), st.Text);
    EXPECT_EQ(Cells->CellColor(st.Col, before), st.Back);
  }
  // The first row kept the cell it was made with (column b, now first: an integer cell).
  EXPECT_EQ(Cells->CellClass(0, 0), TIntegerCell::StaticClass());
}

TEST_F(CellsTest, ClearByCellType) {
  AddTyped(ctBoolean);
  AddTyped(ctFloat);
  AddTyped(ctString);
  Columns->Add<TNxIncrementColumn>();
  Cells->AddRow(1);
  Cells->GetCell(0, 0)->SetAsBoolean(true);
  Cells->GetCell(1, 0)->SetAsFloat(4);
  Cells->GetCell(2, 0)->SetAsString(u"t");
  CellChanges.clear();
  // Clear resets the value in the way of each type, False, 0 or empty text, and three of the four
  // cells notify.
  for (int c = 0; c < 4; ++c) Cells->GetCell(c, 0)->Clear();
  EXPECT_EQ(Cells->CellAsString(0, 0), u"False");
  EXPECT_EQ(Cells->CellAsFloat(1, 0), 0);
  EXPECT_EQ(Cells->CellAsString(2, 0), u"");
  EXPECT_EQ(CellChanges.size(), 3u);  // the increment cell's Clear does nothing at all
}

TEST_F(CellsTest, ChangeNotificationUsesMostRecentPosition) {
  AddTyped(ctString);
  Cells->AddRow(3);
  TCell* c = Cells->GetCell(0, 2);
  // The result is dropped on purpose. Fetching another cell moves the position that the store
  // reports, although c still refers to row 2.
  Cells->GetCell(0, 1);
  c->SetAsString(u"x");
  ASSERT_EQ(CellChanges.size(), 1u);
  // The pair is column, then row. The write went into row 2 but is reported for row 1, so a caller
  // that relies on the position has to fetch the cell immediately before writing to it.
  EXPECT_EQ(CellChanges[0], std::make_pair(0, 1));
  EXPECT_EQ(Cells->CellAsString(0, 2), u"x");  // the cell object keeps its own value
}

TEST_F(CellsTest, AccessorsOutOfRangeRaise) {
  AddTyped(ctString);
  Cells->AddRow(2);
  // With one column and two rows, the valid indexes are column 0 and rows 0 to 1, so the first bad
  // index on either side is the count itself.
  EXPECT_THROW(Cells->GetCell(1, 0), EListError);
  EXPECT_THROW(Cells->GetCell(0, 2), EListError);
  EXPECT_THROW(Cells->GetCell(-1, 0), EListError);
  EXPECT_THROW(Cells->GetRow(5), EListError);
  EXPECT_THROW(Cells->CellAsString(0, -1), EListError);
  EXPECT_THROW(Cells->SwapRows(0, 9), EListError);
  // Looking up a row that is not there answers -1 and does not raise.
  EXPECT_EQ(Cells->GetRowIndex(nullptr), -1);
}

TEST_F(CellsTest, ManyColumnsWork) {
  // Odd columns are integers, so column 1099 can take the number written below.
  for (int i = 0; i < 1100; ++i) AddTyped(i % 2 ? ctInteger : ctString);
  Cells->AddRow(2);
  ASSERT_EQ(Cells->ColCount(), 1100);
  Cells->SetCellAsInteger(1099, 1, 77);
  EXPECT_EQ(Cells->CellAsString(1099, 1), u"77");
  Columns->Delete(0);
  EXPECT_EQ(Cells->ColCount(), 1099);
  // Deleting column 0 moves each later column down by one, so the value written to column 1099 is
  // now found at 1098.
  EXPECT_EQ(Cells->CellAsInteger(1098, 1), 77);
}

TEST_F(CellsTest, RowsAndVisibility) {
  AddTyped(ctString);
  Cells->SetRowHeight(21);
  Cells->AddRow(3);
  EXPECT_EQ(Cells->RowCount(), 3);
  EXPECT_EQ(Cells->VisibleRowCount(), 3);
  TRow* r0 = Cells->GetRow(0);
  EXPECT_EQ(r0->RowHeight, 21);
  EXPECT_TRUE(r0->Expanded);
  EXPECT_EQ(r0->ImageIndex, -1);
  // A child under a collapsed parent is not shown and not counted.
  r0->Expanded = false;
  // The child lands directly after its parent, at index 1, and pushes the former rows 1 and 2 to 2
  // and 3.
  Cells->AddChildRow(0, 1);
  TRow* child = Cells->GetRow(1);
  EXPECT_FALSE(child->Shown());
  EXPECT_EQ(child->Level, 1);
  // The pointer fetched before the insertion is still the parent's, so adding rows does not
  // replace existing row objects.
  EXPECT_EQ(child->ParentRow, r0);
  EXPECT_EQ(r0->ChildCount(), 1);
  EXPECT_EQ(Cells->RowCount(), 4);
  EXPECT_EQ(Cells->VisibleRowCount(), 3);
  // Hiding a collapsed-away row, then expanding, keeps the count of Visible and Shown rows.
  Cells->ShowRow(1, false);
  EXPECT_EQ(Cells->VisibleRowCount(), 3);
  Cells->ExpandRow(1, true);
  // The child's own Visible flag is still off, so the count stays at 3 until ShowRow below brings
  // it to 4.
  EXPECT_EQ(Cells->VisibleRowCount(), 3);
  Cells->ShowRow(1, true);
  EXPECT_EQ(Cells->VisibleRowCount(), 4);
  EXPECT_EQ(Cells->GetChildCount(0), 1);
  EXPECT_EQ(Cells->GetChildsCount(0), 1);
  // Deleting a row that is counted.
  Cells->DeleteRow(3);
  // The row deleted was shown, so both counts drop by one: 4 rows and 4 visible rows become 3 and
  // 3.
  EXPECT_EQ(Cells->RowCount(), 3);
  EXPECT_EQ(Cells->VisibleRowCount(), 3);
}

TEST_F(CellsTest, RowAndColumnMoves) {
  AddTyped(ctString);
  AddTyped(ctInteger);
  Cells->AddRow(3);
  // Gives row r the letter 'a' + r and the number r, so a row whose two cells got separated would
  // show up as a mismatched pair.
  for (int r = 0; r < 3; ++r) {
    Cells->SetCellAsString(0, r, String(1, char16_t(u'a' + r)));
    Cells->SetCellAsInteger(1, r, r);
  }
  TCell* held = Cells->GetCell(0, 0);
  // The row is taken out and put back at index 2, so a, b, c becomes b, c, a. The held cell object
  // travels with its row and reports its new index.
  Cells->MoveRow(0, 2);
  EXPECT_EQ(Cells->CellAsString(0, 0), u"b");
  EXPECT_EQ(Cells->CellAsString(0, 2), u"a");
  EXPECT_EQ(Cells->CellAsInteger(1, 2), 0);
  EXPECT_EQ(held->AsString(), u"a");
  EXPECT_EQ(Cells->GetCellRowIndex(held), 2);
  EXPECT_EQ(Cells->GetCellColumnIndex(held), 0);
  // Swapping the first two rows of b, c, a gives c, b, a, so the top row is now the one numbered
  // 2.
  Cells->SwapRows(0, 1);
  EXPECT_EQ(Cells->CellAsString(0, 0), u"c");
  Columns->Move(0, 1);  // index order: the store's lists follow
  EXPECT_EQ(Cells->CellAsString(1, 0), u"c");
  EXPECT_EQ(Cells->CellAsInteger(0, 0), 2);
}

TEST_F(CellsTest, InsertedAutoIncCellsAreIntegerCells) {
  Columns->Add<TNxIncrementColumn>();
  Cells->AddRow(1);
  Cells->InsertRow(0, 1);
  // The inserted row gets a plain integer cell, whereas the row made by AddRow, now pushed to
  // index 1, keeps its increment cell. That is why the 40 written below is stored and read back,
  // not replaced by a row number.
  EXPECT_EQ(Cells->CellClass(0, 0), TIntegerCell::StaticClass());
  EXPECT_EQ(Cells->CellClass(0, 1), TIncrementCell::StaticClass());
  Cells->GetCell(0, 0)->SetAsInteger(40);
  EXPECT_EQ(Cells->CellAsInteger(0, 0), 40);
  // Rows that exist when an increment column is inserted also get integer cells. They start at 0
  // and do not show their row number.
  Columns->Insert(TNxIncrementColumn::StaticClass(), 0);
  EXPECT_EQ(Cells->CellClass(0, 1), TIntegerCell::StaticClass());
  EXPECT_EQ(Cells->CellAsInteger(0, 1), 0);
}

TEST_F(CellsTest, DeletingTheLastColumnEmptiesTheRows) {
  AddTyped(ctString);
  Cells->AddRow(4);
  // The flag is set so that the check after the rows are made again can tell whether any old row
  // state leaks into a new row.
  Cells->GetRow(0)->Selected = true;
  Columns->Delete(0);
  EXPECT_EQ(Cells->RowCount(), 0);
  EXPECT_EQ(Cells->VisibleRowCount(), 0);
  AddTyped(ctString);
  Cells->AddRow(1);
  EXPECT_FALSE(Cells->GetRow(0)->Selected);
  EXPECT_TRUE(Cells->GetRow(0)->Visible);
}

TEST_F(CellsTest, SortedFlagFollowsOperations) {
  AddTyped(ctInteger);
  Cells->AddRow(3);
  // Sorts again and returns the flag, so each group of operations starts from a store marked as
  // sorted.
  auto sorted = [&] {
    Cells->SortColumn(0, stNumeric, skAscending, false);
    return Cells->Sorted();
  };
  ASSERT_TRUE(sorted());
  Cells->SetCellAsInteger(0, 1, 5);
  EXPECT_FALSE(Cells->Sorted());
  ASSERT_TRUE(sorted());
  // None of these four operations clears the flag, although swapping can change the order. The
  // flag records which operations ran and is not worked out from the values.
  Cells->SwapRows(0, 1);
  Cells->AddChildRow(0, 1);
  Cells->DeleteRow(1);
  Cells->ShowRow(0, false);
  EXPECT_TRUE(Cells->Sorted());
  Cells->AddRow(0);  // no rows, still clears
  EXPECT_FALSE(Cells->Sorted());
  ASSERT_TRUE(sorted());
  Cells->MoveRow(0, 1);
  EXPECT_FALSE(Cells->Sorted());
}

// --- packed texts ---------------------------------------------------------------------------
// Every character kept (one byte each when they fit, UTF-16 otherwise, long texts on their
// own), rows of texts written in one go, equal texts sharing a place, and the text orders over
// them (stable, ordinal or A to Z case-insensitive).

namespace {

struct CellTextsTest : ::testing::Test, TGridFixture {
  TFormatScope Format;
};

// A count of zero or less gives an empty string.
String Repeat(const String& S, int N) {
  String r;
  for (int i = 0; i < N; ++i) r += S;
  return r;
}

TEST_F(CellTextsTest, TextsKeepEveryCharacter) {
  AddTyped(ctString);
  // The texts cover each way of storing: characters up to 0xFF, letters beyond that such as Ž, and
  // an emoji that takes two UTF-16 units. The length 3 is given for "a\0b" because the constructor
  // would otherwise stop at the null. The repeated texts are 300 and 20000 characters long.
  const std::vector<String> texts = {String(),
                                     u"a",
                                     u"Žluťoučký kůň",
                                     u"日本語",
                                     u"\U0001F600 smile",
                                     String(u"a\0b", 3),
                                     String(1, u'\xFF'),
                                     Repeat(u"0123456789", 30),
                                     Repeat(u"Щ", 20000)};
  Cells->AddRow(static_cast<Integer>(texts.size()));
  // All the texts are written before any is read, so a text that overwrote its neighbour would be
  // noticed.
  for (size_t i = 0; i < texts.size(); ++i) Cells->SetCellAsString(0, static_cast<Integer>(i), texts[i]);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(Cells->CellAsString(0, static_cast<Integer>(i)), texts[i]) << i;
  // Written over, in the other order.
  for (size_t i = 0; i < texts.size(); ++i)
    Cells->SetCellAsString(0, static_cast<Integer>(i), texts[texts.size() - 1 - i]);
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(Cells->CellAsString(0, static_cast<Integer>(i)), texts[texts.size() - 1 - i]) << i;
  // A cell object reads the same text.
  EXPECT_EQ(Cells->GetCell(0, 2)->AsString(), texts[texts.size() - 3]);
}

// Rows of texts made elsewhere (a query's thread) go into the rows as SetCellAsString would
// write them: the texts of a text column, the value of a number column; a column left out
// keeps its cells.
TEST_F(CellTextsTest, RowsOfTextsWrittenInOneGo) {
  AddTyped(ctString);
  AddTyped(ctInteger);
  AddTyped(ctString);
  Cells->AddRow(4);
  Cells->SetCellAsString(2, 1, u"kept");
  // Two texts make a row, and the calls below fill the rows from left to right. Eight texts
  // therefore give four rows, and leaving one out would shift all that follow; AddEmpty holds the
  // place of a missing value.
  TTextRows rows(2);
  // 0xC3 opens a two-byte sequence, but a space follows it, so the bytes are not valid UTF-8. The
  // expected text is whatever Utf8ToString makes of the same bytes.
  const std::string invalid = "bad \xC3 byte";
  rows.AddUtf8("plain", 5);
  rows.Add(u"12");
  // The literal is split before "e" because the compiler would otherwise read it as another hex
  // digit of \x9F. The length counts bytes: 7 for the five letters.
  rows.AddUtf8("Gr\xC3\xBC\xC3\x9F" "e", 7);
  rows.AddUtf8("-4", 2);
  rows.AddUtf8(invalid.data(), invalid.size());
  rows.AddEmpty();
  rows.Add(u"日本");
  rows.Add(u"7");
  ASSERT_EQ(rows.RowCount(), 4);
  // Rows 1 to 3 of the texts into rows 0 to 2, then row 0 of the texts into row 3.
  Cells->SetTextRows(0, rows, 1, 3, {0, 1});
  // The -1 in the column list skips the second text, so "12" is not written and column 1 keeps its
  // 0 in row 3.
  Cells->SetTextRows(3, rows, 0, 1, {0, -1});
  EXPECT_EQ(Cells->CellAsString(0, 0), u"Grüße");
  EXPECT_EQ(Cells->CellAsInteger(1, 0), -4);
  EXPECT_EQ(Cells->CellAsString(0, 1), Utf8ToString(invalid));
  EXPECT_EQ(Cells->CellAsInteger(1, 1), 0);
  EXPECT_EQ(Cells->CellAsString(0, 2), u"日本");
  EXPECT_EQ(Cells->CellAsInteger(1, 2), 7);
  EXPECT_EQ(Cells->CellAsString(0, 3), u"plain");
  EXPECT_EQ(Cells->CellAsInteger(1, 3), 0);  // left out
  EXPECT_EQ(Cells->CellAsString(2, 1), u"kept");
  EXPECT_THROW(Cells->SetTextRows(2, rows, 0, 3, {0, 1}), EListError);  // rows 2 to 4: there is no row 4
}

// Sorts a column of texts and tells from the numbers beside it where each row came from. Fill
// numbers the rows, Order reads the numbers back after a sort, and Check compares them with
// Expected. Equal texts can be told apart by their numbers, which makes stability visible.
struct TextSortTest : CellTextsTest {
  // Column 0 the texts, column 1 each row's original place.
  void Fill(const std::vector<String>& Texts) {
    AddTyped(ctString);
    AddTyped(ctInteger);
    Cells->AddRow(static_cast<Integer>(Texts.size()));
    for (size_t i = 0; i < Texts.size(); ++i) {
      Cells->SetCellAsString(0, static_cast<Integer>(i), Texts[i]);
      Cells->SetCellAsInteger(1, static_cast<Integer>(i), static_cast<Integer>(i));
    }
  }
  // The original places in the order a stable sort by Key gives.
  template <class K>
  static std::vector<Integer> Expected(const std::vector<String>& Texts, K Key, bool Desc) {
    std::vector<Integer> order(Texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
    std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) {
      // Descending swaps the operands and does not reverse the result, so equal texts keep their
      // original order. Two equal texts at places 0 and 1 stay 0, 1 where a reversal would give 1,
      // 0.
      return Desc ? Key(Texts[static_cast<size_t>(b)]) < Key(Texts[static_cast<size_t>(a)])
                  : Key(Texts[static_cast<size_t>(a)]) < Key(Texts[static_cast<size_t>(b)]);
    });
    return order;
  }
  std::vector<Integer> Order() {
    std::vector<Integer> order;
    for (Integer r = 0; r < Cells->RowCount(); ++r) order.push_back(Cells->CellAsInteger(1, r));
    return order;
  }
  void Check(const std::vector<String>& Texts) {
    auto same = [](const String& s) { return s; };
    // Works on a copy and folds A to Z alone, so É and é would still differ.
    auto lowerAZ = [](String s) {
      for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      return s;
    };
    for (bool desc : {false, true}) {
      SCOPED_TRACE(desc ? "descending" : "ascending");
      Cells->SortColumn(0, stAlphabetic, desc ? skDescending : skAscending, true);
      EXPECT_EQ(Order(), Expected(Texts, same, desc));
      // A stable sort keeps equal texts in the order it finds them, so the rows have to be back in
      // their first order before the next sort is compared.
      Cells->SortColumn(1, stNumeric, skAscending, true);  // back to the original order
      Cells->SortColumn(0, stCaseInsensitive, desc ? skDescending : skAscending, true);
      EXPECT_EQ(Order(), Expected(Texts, lowerAZ, desc));
      Cells->SortColumn(1, stNumeric, skAscending, true);
    }
  }
};

// A column of few different texts (each kept once) sorts as the texts compare, equal ones in
// their order; texts that differ only in the case of A to Z are equal in the case-insensitive
// order.
TEST_F(TextSortTest, FewDifferentTexts) {
  // Includes an empty text, a prefix of another word (Ber and Berlin), pairs that differ in case
  // and two accented capitals.
  const std::vector<String> words = {u"Milan", u"milan", u"Berlin", u"", u"Zürich", u"Éze", u"berlin", u"Ber"};
  std::vector<String> texts;
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) texts.push_back(words[random() % words.size()]);
  Fill(texts);
  Check(texts);
}

// Mostly different texts that begin alike (phone numbers), more than are kept once each, with
// a few wide ones among them.
TEST_F(TextSortTest, ManyTextsThatBeginAlike) {
  std::vector<String> texts;
  for (int i = 0; i < 66000; ++i) {
    // 7919 and 100003 share no factor and i stays below 100003, so the remainders are all
    // different and come in scattered order. The largest product, about 523 million, fits an int.
    String t = u"555-" + IntToStr(static_cast<Integer>(i * 7919 % 100003));
    if (i % 997 == 0) t += u"Ω";
    // Runs after the Ω line and replaces the whole text, so row 0, which matches both conditions,
    // ends as the bare prefix. The 51 rows that match are equal to one another and check
    // stability.
    if (i % 1301 == 0) t = u"555-";
    texts.push_back(t);
  }
  Fill(texts);
  Check(texts);
}

}  // namespace
