// The result grid: the statement it composes from its bindings and filter controls, its fill
// from a temporary database (kinds, sort types, footers, widths, selection), free SQL texts,
// bad input, and its commands (show record, copy, copy all, Ctrl+click, find).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/ResultGridFixture.h"
#include "tests/app/TestFolder.h"
#include "tests/TestText.h"

namespace {

// These tests bind one result grid to a small database in memory, then either compare the
// statement text that dbComposeSelect gives or run dbExecute or dbSQLExecute and read the cells,
// columns, footers and selection back. SetUp of ResultGrid rebuilds the tables and the same three
// persons before a test, so expected row numbers, ids and totals are counted from those rows.
// Filter controls reach the grid by name alone: a test makes them on the form under the names it
// puts in dbListControls. ResultGridCommands adds a finished fill and a known clipboard text, so
// its tests start at the commands. The references from order to person and from person to city are
// what the expected joins follow.
const char* const kTables =
    "[city]\n"
    "-name=TEXT\n"
    "isdictionary=1\n"
    "[person]\n"
    "-name=TEXT\n"
    ">id_city=city\n"
    "_age=INTEGER\n"
    "_score=REAL\n"
    "_born=DATE\n"
    "_seen=DATETIME\n"
    "_active=BOOLEAN\n"
    "_note=TEXT\n"
    "*record_count=1\n"
    "%label=[person].[name]||'!'\n"
    "[order]\n"
    ">id_person=person\n"
    "_total=REAL\n";

// The three persons are picked for their edges. The scores 10, 9 and 9.5 order differently as
// texts and as numbers; the seen values lie on the first and last millisecond of 17 April 2014 and
// the first of the 18th; Cid has NULL for city, birth date, active and note. Changing a row here
// changes expected counts in many tests.
class ResultGrid : public TResultGridTest {
 public:
  void SetUp() override {
    // Goes first because it saves the format settings that TearDown puts back; called after the
    // changes below, it would save the test's own formats instead.
    TResultGridTest::SetUp();
    // Fixed formats keep expected cell texts such as "17.04.2014 23:59:59" the same under whatever
    // locale the tests run.
    FormatSettings.ShortDateFormat = u"dd.mm.yyyy";
    FormatSettings.ShortTimeFormat = u"hh:nn";
    FormatSettings.LongTimeFormat = u"hh:nn:ss";
    FormatSettings.DateSeparator = u'.';
    FormatSettings.TimeSeparator = u':';
    // Makes the database, the form and the grid, so nothing that uses Db, Form or Grid can stand
    // above it.
    Open(kTables);
    Db->ExecuteDirect(
        u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Rome');"
        u"INSERT INTO person (id, name, id_city, age, score, born, seen, active, note, record_count) VALUES "
        u"(1, 'Ann', 1, 30, 10, '2014-04-17 00:00:00.000', '2014-04-17 00:00:00.000', 1, 'a', 1),"
        u"(2, 'Bob', 2, 40, 9, '2001-02-03 00:00:00.000', '2014-04-17 23:59:59.999', 0, 'b', 2),"
        u"(3, 'Cid', NULL, 5, 9.5, NULL, '2014-04-18 00:00:00.000', NULL, NULL, 3);");
    Form->SetClientWidth(500);
    Form->SetClientHeight(300);
    Grid->SetBounds(0, 0, 480, 280);
    Grid->dbGeneralTable = u"person";
  }
  // The visible texts of a row.
  std::string RowText(Integer Row) {
    std::string s;
    // Runs over all columns, the hidden id at the end included, so seven listed fields give eight
    // parts. An empty cell still keeps its place between two bars, as in
    // "Cid|3||9.50||18.04.2014||3".
    for (Integer c = 0; c < Grid->Columns()->Count(); ++c) {
      if (c) s += "|";
      s += U8(Grid->Cells(c, Row));
    }
    return s;
  }
  // The rows of a query on the test database.
  Integer Rows(const String& Sql) { return Db->Query(Sql)->RecordCount(); }
};

// The statement for the single field person.name with no condition. Tests compare with it to show
// that a filter was left out; the unlisted id at its end fills the grid's hidden column.
const std::string kSelect = "SELECT DISTINCT [person].[name],[person].id FROM [person]";

// --- bindings -------------------------------------------------------------------------------

TEST_F(ResultGrid, DefaultsAndReflection) {
  // A second grid with nothing set, since SetUp has already bound Grid and would hide the
  // defaults.
  auto* g = new TdbStringGridEx(Form.get());
  EXPECT_TRUE(g->dbSortAsc);
  EXPECT_EQ(g->dbParentTableId, -1);
  EXPECT_FALSE(g->dbIfUsed);
  EXPECT_EQ(g->dbItemID(), -1);
  EXPECT_EQ(g->PopupMenu(), g->GridPopupMenu());
  EXPECT_EQ(g->GridPopupMenu()->Owner(), Form.get());
  // The text is split at the dot without asking the schema, which has no field id_person2. With no
  // dot, as in "person" below, both parts come back empty.
  g->dbGeneralTable = u"order.id_person2";
  EXPECT_EQ(U8(g->dbGetFKTable()), "order");
  EXPECT_EQ(U8(g->dbGetFKName()), "id_person2");
  g->dbGeneralTable = u"person";
  EXPECT_EQ(g->dbGetFKTable(), u"");
  EXPECT_EQ(g->dbGetFKName(), u"");
  // These names must be found by lookup at run time, the two dbGetFK methods among them. Renaming
  // one in the class still compiles, and this loop is what then fails.
  for (const char16_t* name : {u"dbGeneralTable", u"dbListFields", u"dbListFieldsNames", u"dbListFooters",
                               u"dbListControls", u"dbFilter", u"dbSortField", u"dbSortAsc", u"dbParentTable",
                               u"dbParentTableId", u"dbAutoExecute", u"dbSQLConnection", u"dbSQL", u"dbIfUsed",
                               u"dbItemID", u"dbGetFKTable", u"dbGetFKName", u"dbIncremSearch"})
    EXPECT_NE(GetPropInfo(g, name), nullptr) << U8(name);
  EXPECT_EQ(GetOrdProp(g, GetPropInfo(g, u"dbParentTableId")), -1);
  EXPECT_EQ(GetStrProp(g, GetPropInfo(g, u"dbSQL")), u"");
  EXPECT_EQ(FindClass(u"TdbStringGridEx"), TdbStringGridEx::StaticClass());
  // The connection reference is cleared when the connection goes.
  auto* conn = new TSQLConnection(nullptr);
  g->SetdbSQLConnection(conn);
  delete conn;
  EXPECT_EQ(g->dbSQLConnection(), nullptr);
}

TEST_F(ResultGrid, FillColumnsNameAndItemId) {
  // The empty name in the middle still counts as a column, so three columns are made and "City"
  // lands at index 2.
  Grid->dbListFieldsNames = u"Name,,City";
  Grid->dbFillColumnsName();
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(U8(Grid->Columns()->Item(2)->Header()->Caption()), "City");
  EXPECT_TRUE(Grid->Columns()->Item(0)->InheritsFrom(TNxTextColumn::StaticClass()));

  Grid->dbListFields = u"person.name";
  // Ordering by id makes the row number the id less one, so record 2 is expected in row 1.
  Grid->dbSortField = u"[person].id";
  Grid->dbExecute();
  EXPECT_EQ(Grid->dbItemID(), -1);  // nothing selected yet
  Grid->SetdbItemID(2);
  EXPECT_EQ(Grid->SelectedRow(), 1);
  EXPECT_EQ(Grid->dbItemID(), 2);
  Grid->SetdbItemID(99);  // unknown: the selection stays
  EXPECT_EQ(Grid->SelectedRow(), 1);
  // With one listed field, column 1 is the hidden id column. dbItemID reads the selected row's id
  // from that cell's text, and a text that is no number gives -1, the same as no selection.
  Grid->Cell(1, 1)->SetAsString(u"x");  // not a number
  EXPECT_EQ(Grid->dbItemID(), -1);
}

// --- composing ------------------------------------------------------------------------------

struct TComposeCase {
  const char* What;
  // Takes the fixture as an argument because the test rebuilds it for every case; the controls it
  // makes therefore land on the new form.
  std::function<void(ResultGrid&)> Setup;
  const char* Expected;
};

// The composed text has to match to the letter: the listed fields, the id last, the joins, the
// conditions joined by AND, then the order. Running the statement afterwards also catches a text
// that matches its expectation but that the database refuses.
TEST_F(ResultGrid, ComposedStatements) {
  const TComposeCase cases[] = {
      {"columns, row number and a join",
       [](ResultGrid& t) { t.Grid->dbListFields = u"person.name,#,city.name"; },
       "SELECT DISTINCT [person].[name],\"$autoinc\",[city].[name],[person].id FROM [person] "
       "LEFT OUTER JOIN [city] ON [person].[id_city]=[city].id"},
      {"a join the other way and a calculated column",
       [](ResultGrid& t) {
         t.Grid->dbGeneralTable = u"person";
         // The blank after the comma is dropped from the field name. Here the reference field lies
         // in the joined table, not the listed one, so the join compares person's id with
         // [order].[id_person].
         t.Grid->dbListFields = u"person.label, order.total";
       },
       "SELECT DISTINCT [person].[name]||'!' AS 'person.label',[order].[total],[person].id FROM [person] "
       "LEFT OUTER JOIN [order] ON [person].id=[order].[id_person]"},
      {"contains", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"E";
         auto* e = t.Make<TdbEdit>(u"E");
         // With "%s%" the typed text may stand anywhere in the field. It is written in capitals
         // between percent signs, so "ab" becomes LIKE '%AB%'.
         e->dbTable = u"person", e->dbField = u"name", e->dbFilter = u"%s%";
         e->SetText(u"ab");
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[name] LIKE '%AB%'"},
      {"equals, memo, check box, counter", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         // Conditions come out in the order of these names. "missing" is the name of no control on
         // the form and is passed over without an error.
         t.Grid->dbListControls = u"E,M,missing,C,N";
         auto* e = t.Make<TdbEdit>(u"E");
         // On a text field "=" also becomes LIKE, but without percent signs, so the whole text has
         // to match.
         e->dbTable = u"person", e->dbField = u"name", e->dbFilter = u"=";
         e->SetText(u"name");  // a column's name stays a text
         auto* m = t.Make<TdbMemo>(u"M");
         m->dbTable = u"person", m->dbField = u"note";
         // The quote is doubled inside the literal, giving 'IT''S'; a single one would end the
         // literal early and break the statement.
         m->SetText(u"it's");
         auto* c = t.Make<TdbCheckBox>(u"C");
         c->dbTable = u"person", c->dbField = u"active";
         c->SetChecked(true);
         auto* n = t.Make<TdbEditCount>(u"N");
         n->dbTable = u"person";
         n->SetText(u"+31");  // the parsed value, written plainly
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[name] LIKE 'NAME' AND "
       "[person].[note] LIKE 'IT''S' AND [person].[active]=1 AND [person].record_count = 31"},
      {"comparison", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"E";
         auto* e = t.Make<TdbEdit>(u"E");
         // On a number field the typed value is written as a bare number, without quotes or LIKE.
         e->dbTable = u"person", e->dbField = u"age", e->dbFilter = u">";
         e->SetText(u"5");
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[age]>5"},
      {"the former not-a-number default is a number", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"E";
         auto* e = t.Make<TdbEdit>(u"E");
         e->dbTable = u"person", e->dbField = u"age", e->dbFilter = u"<>";
         e->SetText(u"-2352634");
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[age]<>-2352634"},
      {"a grey check box: no condition, no join", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"C";
         auto* c = t.Make<TdbCheckBox>(u"C");
         c->dbTable = u"city", c->dbField = u"name";
         c->SetAllowGrayed(true);
         c->SetState(cbGrayed);
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person]"},
      {"an unticked check box joins its table", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"C";
         auto* c = t.Make<TdbCheckBox>(u"C");
         // The box stays as it was made, unticked, and that counts as a choice: the condition is
         // =0. Because the condition names city, the join to city comes with it, unlike in the
         // grey case above.
         c->dbTable = u"city", c->dbField = u"name";
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] LEFT OUTER JOIN [city] ON "
       "[person].[id_city]=[city].id WHERE [city].[name]=0"},
      {"combo box and another grid", [](ResultGrid& t) {
         t.Grid->dbGeneralTable = u"order";
         t.Grid->dbListFields = u"order.total";
         t.Grid->dbListControls = u"Combo,Other";
         auto* cb = t.Make<TdbComboBox>(u"Combo");
         // The combo box filters by the id of its chosen record on the reference field named here,
         // not by the text shown: record 2 gives [person].[id_city]=2. As order has no direct
         // reference to city, the joins go through person.
         cb->dbForeignKey = u"person.id_city";
         cb->dbField = u"name";
         cb->AddRecord(2, u"Rome");
         cb->SetdbItemID(2);
         auto* other = t.Make<TdbStringGridEx>(u"Other");
         other->dbGeneralTable = u"person";
         // The single column takes the place of the hidden id column, so selecting the row with
         // "7" makes this grid's dbItemID 7, which becomes the condition on [order].[id_person].
         other->Columns()->Add<TNxTextColumn>();
         other->AddCells({u"7"});
         other->SelectCell(0, 0);
       },
       "SELECT DISTINCT [order].[total],[order].id FROM [order] LEFT OUTER JOIN [person] ON "
       "[order].[id_person]=[person].id LEFT OUTER JOIN [city] ON [person].[id_city]=[city].id "
       "WHERE [person].[id_city]=2 AND [order].[id_person]=7"},
      {"another grid over a reference field", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"Other";
         auto* other = t.Make<TdbStringGridEx>(u"Other");
         // This binding names the reference field itself, so the selected id 4 is compared with
         // [order].[id_person]. The listed table is person, so order has to be joined through its
         // own reference.
         other->dbGeneralTable = u"order.id_person";
         other->Columns()->Add<TNxTextColumn>();
         other->AddCells({u"4"});
         other->SelectCell(0, 0);
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] LEFT OUTER JOIN [order] ON "
       "[person].id=[order].[id_person] WHERE [order].[id_person]=4"},
      {"parent link: filter controls ignored", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbParentTable = u"city";
         // A parent id turns into a condition on the field that refers to the parent table, here
         // id_city=7. Control E then gives no condition though it holds a text, while dbFilter
         // still applies.
         t.Grid->dbParentTableId = 7;
         t.Grid->dbListControls = u"E";
         t.Grid->dbFilter = u"[person].age > 1";
         auto* e = t.Make<TdbEdit>(u"E");
         e->dbTable = u"city", e->dbField = u"name", e->dbFilter = u"=";
         e->SetText(u"x");
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE ([person].[id_city]=7) AND "
       "([person].age > 1)"},
      {"parent link on a table named like a keyword", [](ResultGrid& t) {
         t.Grid->dbGeneralTable = u"order";
         t.Grid->dbListFields = u"order.total";
         t.Grid->dbParentTable = u"person";
         // Zero counts as a parent id and gives a condition; only the default, -1, is seen to mean
         // that there is no parent.
         t.Grid->dbParentTableId = 0;
       },
       "SELECT DISTINCT [order].[total],[order].id FROM [order] WHERE ([order].[id_person]=0)"},
      {"parent without a reference field", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         // The reference runs from order to person, not the other way, so person has no field to
         // compare with 3. The parent is then ignored, and the statement lists all persons.
         t.Grid->dbParentTable = u"order";
         t.Grid->dbParentTableId = 3;
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person]"},
      {"filter and order", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         // The filter is copied in as SQL inside parentheses of its own, so an OR within it could
         // not reach over to other conditions.
         t.Grid->dbFilter = u"[person].age > 1";
         t.Grid->dbSortField = u"[person].[name]";
         t.Grid->dbSortAsc = false;
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE ([person].age > 1) "
       "ORDER BY [person].[name] DESC"},
      {"filter without columns or parent is left out", [](ResultGrid& t) {
         t.Grid->dbListFields = u"";
         t.Grid->dbFilter = u"1=1";
       },
       "SELECT DISTINCT [person].id FROM [person]"},
      {"date picker on a DATE field", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"P";
         auto* p = t.Make<TdbDateTimePicker>(u"P");
         p->dbTable = u"person", p->dbField = u"born", p->dbFilter = u"<=";
         // The 15:30 is dropped before the value is written. The literal is the midnight form in
         // which the DATE values are stored, so a person born on the chosen day still passes "<=".
         p->SetDateTime(EncodeDateTime(2014, 4, 17, 15, 30, 0, 0));
         p->SetChecked(true);
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[born] <= "
       "'2014-04-17 00:00:00.000'"},
      {"time picker and unticked picker add nothing", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"P,Q";
         auto* p = t.Make<TdbDateTimePicker>(u"P");
         p->dbTable = u"person", p->dbField = u"born", p->dbFilter = u"=";
         // As a time picker it has no day to compare, so it adds nothing although it is ticked and
         // has a filter.
         p->SetKind(dtkTime);
         p->SetChecked(true);
         auto* q = t.Make<TdbDateTimePicker>(u"Q");
         q->dbTable = u"person", q->dbField = u"born", q->dbFilter = u"=";
         q->SetChecked(false);
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person]"},
      {"calendar: DATE fields only", [](ResultGrid& t) {
         t.Grid->dbListFields = u"person.name";
         t.Grid->dbListControls = u"K,L";
         auto* k = t.Make<TdbMonthCalendar>(u"K");
         k->dbTable = u"person", k->dbField = u"born", k->dbFilter = u">=";
         k->SetDate(EncodeDate(2001, 2, 3));
         auto* l = t.Make<TdbMonthCalendar>(u"L");
         l->dbTable = u"person", l->dbField = u"seen", l->dbFilter = u">=";
       },
       "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE [person].[born] >= "
       "'2001-02-03 00:00:00.000'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A new database, form and grid for each case. Without this the controls named E or C of an
    // earlier case would still be on the form when the next one makes its own. The last case's
    // fixture is torn down by the test framework.
    TearDown();
    SetUp();
    c.Setup(*this);
    // An old text is put in so that the check below can see composing clear it.
    Grid->dbSQL = u"SELECT 1";
    const String sql = Grid->dbComposeSelect();
    EXPECT_EQ(U8(sql), c.Expected);
    EXPECT_TRUE(Grid->dbSQL.empty());
    // Every composed statement prepares and runs.
    EXPECT_NO_THROW(Db->Query(sql));
  }
}

// The DATETIME ranges keep the records at midnight and at the day's last moment; the picker
// is cut to midnight.
TEST_F(ResultGrid, DateTimeRanges) {
  // The counts follow from the stored seen values: Ann at the first and Bob at the last
  // millisecond of the 17th, Cid at midnight of the 18th. So "=" finds Ann and Bob, ">" only Cid,
  // ">=" all three, "<" none and "<=" Ann and Bob again.
  struct Case {
    const char16_t* Filter;
    const char* Condition;
    Integer Rows;
  } cases[] = {
      {u"=", "([person].[seen] >= '2014-04-17 00:00:00.000' AND [person].[seen] <= '2014-04-17 23:59:59.999')", 2},
      {u">", "[person].[seen] > '2014-04-17 23:59:59.999'", 1},
      {u">=", "[person].[seen] >= '2014-04-17 00:00:00.000'", 3},
      {u"<", "[person].[seen] < '2014-04-17 00:00:00.000'", 0},
      {u"<=", "[person].[seen] <= '2014-04-17 23:59:59.999'", 2},
  };
  Grid->dbListFields = u"person.name";
  Grid->dbListControls = u"P";
  auto* p = Make<TdbDateTimePicker>(u"P");
  p->dbTable = u"person", p->dbField = u"seen";
  p->SetChecked(true);
  for (const auto& c : cases) {
    p->dbFilter = c.Filter;
    // Set again for every case because composing cuts the picker itself to midnight, as the check
    // on DateTime shows; without it only the first case would start from 12:05.
    p->SetDateTime(EncodeDateTime(2014, 4, 17, 12, 5, 0, 0));
    const String sql = Grid->dbComposeSelect();
    EXPECT_EQ(U8(sql), "SELECT DISTINCT [person].[name],[person].id FROM [person] WHERE " + std::string(c.Condition));
    EXPECT_EQ(p->DateTime(), EncodeDate(2014, 4, 17));
    EXPECT_EQ(Rows(sql), c.Rows) << U8(c.Filter);
  }
}

TEST_F(ResultGrid, NotANumberIsReportedAndLeftOut) {
  // Has to exist before anything is composed, since it records the messages, in order, that the
  // refused values bring up.
  TTestDialogResponder dialogs;
  Grid->dbListFields = u"person.name";
  Grid->dbListControls = u"E,N";
  auto* e = Make<TdbEdit>(u"E");
  e->dbTable = u"person", e->dbField = u"age", e->dbFilter = u">";
  e->SetText(u"five");
  auto* n = Make<TdbEditCount>(u"N");
  n->dbTable = u"person";
  // Copied in unread, this text would turn the condition into one that is true for every row. It
  // is refused as a whole instead of being read as the 1 it starts with.
  n->SetText(u"1 OR 1=1");
  EXPECT_EQ(U8(Grid->dbComposeSelect()), kSelect);
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  // The message names the field (by its label when it has one).
  EXPECT_EQ(U8(dialogs.Shown()[0].Text), "age: \"five\" is not a number");
  EXPECT_EQ(U8(dialogs.Shown()[0].Title), "Error");
  EXPECT_EQ(dialogs.Shown()[0].DlgType, mtInformation);
  EXPECT_EQ(U8(dialogs.Shown()[1].Text), "record_count: \"1 OR 1=1\" is not a number");
  // The refused text is also removed from the edit, which then counts as blank for the fill below.
  EXPECT_EQ(e->Text(), u"");
  // The search itself runs without the edit.
  Grid->dbExecute();
  // All three persons are listed, so neither refused value narrows the search.
  EXPECT_EQ(Grid->RowCount(), 3);
}

// A search collects the filter from what is typed into its controls (the fields to join first,
// then the conditions, in list order; blank and unknown names and components that are no data
// control give nothing) and the list runs that filter: typing after the search changes the
// list only when it is refreshed, which reads the controls again.
TEST_F(ResultGrid, SearchHandsItsFilterToTheList) {
  Grid->dbListFields = u"person.name";
  Grid->dbListControls = u"E,C,X";
  auto* e = Make<TdbEdit>(u"E");
  e->dbTable = u"person", e->dbField = u"name", e->dbFilter = u"%s%";
  e->SetText(u"o");
  auto* c = Make<TdbCheckBox>(u"C");
  c->dbTable = u"person", c->dbField = u"active";
  c->SetAllowGrayed(true);
  c->SetState(cbGrayed);
  Make<TLabel>(u"X");
  // The list holds E with blanks around it, a blank name, an unknown one, the grey box and a
  // label. Only E gives a field and a condition, which is why both sizes are 1.
  const TSearchFilter filter = CollectSearchFilter(Form.get(), u" E , ,Missing,C,X", u"person");
  ASSERT_EQ(filter.Fields.size(), 1u);
  EXPECT_EQ(U8(filter.Fields[0]), "person.name");
  ASSERT_EQ(filter.Conditions.size(), 1u);
  const std::string searched = kSelect + " WHERE " + U8(filter.Conditions[0]);
  EXPECT_EQ(U8(Grid->dbComposeSelect()), searched);

  // The first argument marks this fill as a new search; the second hands over the collected
  // filter, so the controls are not read. The fill may still be running when the call returns,
  // hence the wait before the rows are counted. Of the three names only "Bob" holds an o.
  Grid->dbExecute(true, &filter);
  Grid->dbWaitFilled();
  ASSERT_EQ(Grid->RowCount(), 1);
  EXPECT_EQ(U8(Grid->Cells(0, 0)), "Bob");
  e->SetText(u"i");
  c->SetState(cbChecked);
  // E now holds "i" and C is ticked, yet the statement is the one searched before, because a
  // filter that is handed over takes the place of the controls.
  EXPECT_EQ(U8(Grid->dbComposeSelect(nullptr, nullptr, &filter)), searched);
  Grid->dbExecute();
  Grid->dbWaitFilled();
  EXPECT_EQ(Grid->RowCount(), 0);  // "Cid" holds an i, and no active record does
  // With no form to look for the controls on, the result is an empty filter and not an error.
  EXPECT_TRUE(CollectSearchFilter(nullptr, u"E", u"person").Conditions.empty());
}

// No text typed into a filter control changes the statement: each control gives exactly one
// condition whose text is a literal, and the statement prepares and runs.
TEST_F(ResultGrid, HostileFilterTexts) {
  TTestDialogResponder dialogs;
  // The text with a zero character is given its length, or it would end at the "a". The last one,
  // 100,000 letters, is longer than an edit holds but not longer than a memo holds.
  const String hostile[] = {u"'",           u"\"",          u"a' OR '1'='1", u"x\" OR \"1\"=\"1", u"%", u"_",
                            u"; DROP TABLE person; --", u"-- c", u"[name]",  String(u"a\0b", 3), String(100000, u'q')};
  Grid->dbListFields = u"person.name";
  Grid->dbListControls = u"E,F,M";
  auto* e = Make<TdbEdit>(u"E");
  e->dbTable = u"person", e->dbField = u"name", e->dbFilter = u"=";
  auto* f = Make<TdbEdit>(u"F");
  f->dbTable = u"person", f->dbField = u"note", f->dbFilter = u"%s%";
  auto* m = Make<TdbMemo>(u"M");
  m->dbTable = u"city", m->dbField = u"name";
  for (const String& text : hostile) {
    e->SetText(text);
    f->SetText(text);
    m->SetText(text);
    // An edit holds at most 32,767 characters, a memo all of them.
    EXPECT_EQ(m->Text(), text);
    EXPECT_EQ(e->Text(), text.substr(0, 32767));
    const String sql = Grid->dbComposeSelect();
    // Built from the text each control holds, not from the one set, because the edits may have cut
    // it. The third argument of SearchTextLiteral asks for the form that matches anywhere, to suit
    // the "%s%" filter of F.
    const String expected = u"SELECT DISTINCT [person].[name],[person].id FROM [person] LEFT OUTER JOIN [city] ON "
                            u"[person].[id_city]=[city].id WHERE [person].[name] LIKE " +
                            SearchTextLiteral(e->Text(), u"person.name") + u" AND [person].[note] LIKE " +
                            SearchTextLiteral(f->Text(), u"person.note", true) + u" AND [city].[name] LIKE " +
                            SearchTextLiteral(m->Text(), u"city.name");
    // Length and equality are checked apart, and the message gives the first differing position,
    // so a failure does not print statements of a hundred thousand letters.
    EXPECT_EQ(sql.size(), expected.size()) << U8(text.substr(0, 40));
    EXPECT_TRUE(sql == expected) << U8(text.substr(0, 40)) << " differs at "
                                 << std::mismatch(sql.begin(), sql.end(), expected.begin(), expected.end()).first - sql.begin();
    EXPECT_NO_THROW(Db->Query(sql)) << U8(text.substr(0, 40));
  }
  // Shows that none of the texts ran as a statement of its own, such as the one that would drop
  // this table.
  EXPECT_EQ(Rows(u"SELECT * FROM person"), 3);
  EXPECT_TRUE(dialogs.Shown().empty());
  // A masked edit's blanks are not a value.
  e->SetText(String());
  f->SetText(String());
  m->SetText(String());
  // The mask has three optional digits with blanks in the unfilled places. Three blanks then mean
  // that nothing was typed, so the control gives no condition.
  e->SetEditMask(u"999;0;_");
  e->SetText(u"   ");
  EXPECT_EQ(U8(Grid->dbComposeSelect()), kSelect);
}

// --- filling --------------------------------------------------------------------------------

TEST_F(ResultGrid, FillKindsSortTypesAndHiddenId) {
  Grid->dbListFields = u"person.name,#,city.name,person.score,person.born,person.seen,person.active";
  Grid->dbListFieldsNames = u"Name,No,City,Score,Born,Seen,Active";
  Grid->dbSortField = u"[person].id";
  Grid->dbExecute();
  EXPECT_TRUE(Grid->dbIfUsed);
  // Seven listed fields and the hidden id at index 7. The "#" in the list becomes the row number
  // column at index 1.
  ASSERT_EQ(Grid->Columns()->Count(), 8);
  EXPECT_TRUE(Grid->Columns()->Item(1)->InheritsFrom(TNxIncrementColumn::StaticClass()));
  // The sort type comes from the field's kind: TEXT sorts by letters, REAL as numbers, DATE and
  // DATETIME both as dates.
  EXPECT_EQ(Grid->Columns()->Item(0)->SortType(), stAlphabetic);
  EXPECT_EQ(Grid->Columns()->Item(3)->SortType(), stNumeric);
  EXPECT_EQ(Grid->Columns()->Item(4)->SortType(), stDate);
  EXPECT_EQ(Grid->Columns()->Item(5)->SortType(), stDate);
  EXPECT_FALSE(Grid->Columns()->Item(7)->Visible());
  EXPECT_EQ(U8(Grid->Columns()->Item(6)->Header()->Caption()), "Active");
  // Seven names were given for eight columns, so the hidden one is left with an empty caption.
  EXPECT_EQ(Grid->Columns()->Item(7)->Header()->Caption(), u"");
  ASSERT_EQ(Grid->RowCount(), 3);
  // "c" leaves out a midnight time; a REAL field none of whose values has more than two
  // decimals shows money.
  EXPECT_EQ(RowText(0), "Ann|1|Oslo|10.00|17.04.2014|17.04.2014|Yes|1");
  // The milliseconds of the stored 23:59:59.999 are not shown, and the time is not rounded up to
  // the next day.
  EXPECT_EQ(RowText(1), "Bob|2|Rome|9.00|03.02.2001|17.04.2014 23:59:59|No|2");
  // NULL gives an empty cell for each kind: city, birth date and active are blank here. A BOOLEAN
  // shows Yes for 1 and No for 0, so its NULL stays distinct from No.
  EXPECT_EQ(RowText(2), "Cid|3||9.50||18.04.2014||3");
  // No footer formula: no footer row.
  EXPECT_FALSE(Grid->Options().Contains(goFooter));

  // A header click sorts the REAL column as numbers: 9 before 9.5 before 10.
  Grid->SortColumn(Grid->Columns()->Item(3), true);
  // Sorted as texts, "10.00" would come before "9.00" and Ann would be first, so this order shows
  // that the values are compared as numbers.
  EXPECT_EQ(U8(Grid->Cells(0, 0)), "Bob");
  EXPECT_EQ(U8(Grid->Cells(0, 1)), "Cid");
  EXPECT_EQ(U8(Grid->Cells(0, 2)), "Ann");
  Grid->SortColumn(Grid->Columns()->Item(4), true);  // dates: empty, 2001, 2014
  EXPECT_EQ(U8(Grid->Cells(0, 2)), "Ann");
  EXPECT_EQ(U8(Grid->Cells(0, 1)), "Bob");
}

TEST_F(ResultGrid, CaptionsFromTheResultAndDisplayCase) {
  // The cell shows this name with a capital first letter and the rest small, and Cyrillic letters
  // are handled as well. The fill is ordered by id, so record 3 is in row 2.
  Db->ExecuteDirect(u"UPDATE person SET name = 'иВАН' WHERE id = 3");
  Grid->dbListFields = u"person.name,person.age";
  Grid->dbSortField = u"[person].id";
  Grid->dbExecute();
  // With no caption list, the headers take the names of the result's columns, the hidden id's
  // included.
  EXPECT_EQ(U8(Grid->Columns()->Item(0)->Header()->Caption()), "name");
  EXPECT_EQ(U8(Grid->Columns()->Item(2)->Header()->Caption()), "id");
  EXPECT_EQ(U8(Grid->Cells(0, 2)), "Иван");
  // Captions shorter or longer than the columns.
  Grid->dbListFieldsNames = u"Only";
  Grid->dbExecute();
  EXPECT_EQ(U8(Grid->Columns()->Item(0)->Header()->Caption()), "Only");
  EXPECT_EQ(Grid->Columns()->Item(1)->Header()->Caption(), u"");
  Grid->dbListFieldsNames = u"A,B,C,D,E";
  Grid->dbExecute();
  // Two fields and the id make three columns, so the names D and E are dropped. C goes to the
  // hidden id column, because captions are given out purely by position.
  EXPECT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(U8(Grid->Columns()->Item(2)->Header()->Caption()), "C");
}

TEST_F(ResultGrid, Footers) {
  struct Case {
    // The parts between commas belong to the columns by position, so the leading comma leaves
    // column 0 without a footer. A part is a kind word, a colon and a text in which ^ marks the
    // place of the value: "Sum:Total ^ pts" gives "Total " before it and " pts" after it.
    const char16_t* Footers;
    // The footer row shows only when a column of the grid has a formula. A plain Text part, a Sum
    // without ^ or a part beyond the last column does not bring it up.
    bool FooterRow;
    TFormulaKind Kind1;
    const char* Before1;
    const char* After1;
  } cases[] = {
      {u",Sum:Total ^ pts", true, fkSum, "Total ", " pts"},
      {u",Count:^", true, fkCount, "", ""},
      {u",Maximum:^,Minimum:^", true, fkMaximum, "", ""},
      {u",Text:abc^def", false, fkNone, "abc", "def"},
      {u",Sum", false, fkNone, "", ""},  // untouched
      {u",Sum:x", false, fkNone, "", ""},
      {u",Sum^x:y", false, fkNone, "", "x:y"},  // the kind word is "Sum^x"
      {u"", false, fkNone, "", ""},
      {u",,,,,,,,Sum:^", false, fkNone, "", ""},  // beyond the columns
      {u":^:^,^,:", false, fkNone, "", ""},
  };
  Grid->dbListFields = u"person.name,person.score";
  // The same grid is filled again for every case, so a footer left over from the case before would
  // show. After "abc" and "def", for example, the next case expects both texts empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Footers));
    Grid->dbListFooters = c.Footers;
    Grid->dbExecute();
    EXPECT_EQ(Grid->Options().Contains(goFooter), c.FooterRow);
    TColumnFooter* footer = Grid->Columns()->Item(1)->Footer();
    EXPECT_EQ(footer->FormulaKind(), c.Kind1);
    EXPECT_EQ(U8(footer->TextBefore()), c.Before1);
    EXPECT_EQ(U8(footer->TextAfter()), c.After1);
  }
  Grid->dbListFooters = u"Count:^,Sum:^";
  Grid->dbExecute();
  // The scores add up to 10 + 9 + 9.5 = 28.5, and the count below covers the three persons.
  EXPECT_DOUBLE_EQ(Grid->Columns()->Item(1)->Footer()->FormulaValue(), 28.5);
  EXPECT_DOUBLE_EQ(Grid->Columns()->Item(0)->Footer()->FormulaValue(), 3);
}

TEST_F(ResultGrid, RefillKeepsWidthsByPositionAndTheSelectedRecord) {
  Grid->dbListFields = u"person.name,person.age";
  Grid->dbSortField = u"[person].name";
  Grid->dbExecute();
  Grid->Columns()->Item(0)->SetWidth(123);
  Grid->Columns()->Item(1)->SetWidth(45);
  Grid->SelectCell(0, 2);  // Cid
  // The new list has other fields in the same two places. The widths 123 and 45 are still
  // expected, so they belong to positions and not to fields.
  Grid->dbListFields = u"person.note,person.score";
  Grid->dbExecute();
  EXPECT_EQ(Grid->Columns()->Item(0)->Width(), 123);
  EXPECT_EQ(Grid->Columns()->Item(1)->Width(), 45);
  EXPECT_EQ(Grid->dbItemID(), 3);

  // The selection follows its record, never a position: records added or deleted above it
  // move it to another row, a record no longer listed leaves no row selected (no neighbour
  // takes its place), and a search starts a list of its own with no row selected.
  struct TCase {
    const char* What;
    Integer Select;       // the row selected before (-1: the one selected stays)
    const char16_t* Sql;  // run before the refill
    bool Search;
    Integer Row;  // the row selected after (-1: none)
  };
  // The cases run in order on one grid, each starting from the rows and the selection the last one
  // left. Cid is in row 2; "Aa" and "Ab" sort before "Ann" and move it to row 4, their removal
  // brings it back to 2, and without Ann it is in row 1. Once Cid is gone only Bob is left, whom
  // the last case selects in row 0.
  const TCase cases[] = {
      {"two records sorted above", -1, u"INSERT INTO person (id, name) VALUES (10, 'Aa'), (11, 'Ab')", false, 4},
      {"both gone again", -1, u"DELETE FROM person WHERE id > 3", false, 2},
      {"one above deleted", -1, u"DELETE FROM person WHERE id = 1", false, 1},
      {"the record itself deleted", -1, u"DELETE FROM person WHERE id = 3", false, -1},
      {"a new search", 0, u"", true, -1},
  };
  Grid->dbListFields = u"person.name";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.Select >= 0) Grid->SelectCell(0, c.Select);
    // Taken before the table changes, to show afterwards that the selected row is still the same
    // record and not merely a row at the expected place.
    const Integer id = Grid->dbItemID();
    if (*c.Sql) Db->ExecuteDirect(c.Sql);
    Grid->dbExecute(c.Search);
    EXPECT_EQ(Grid->SelectedRow(), c.Row);
    EXPECT_EQ(Grid->dbItemID(), c.Row >= 0 ? id : -1);
  }
  // An empty result selects nothing.
  Grid->dbFilter = u"0";
  // The condition 0 is false for every row, so the statement runs but returns nothing.
  Grid->dbExecute();
  EXPECT_EQ(Grid->RowCount(), 0);
  EXPECT_EQ(Grid->dbItemID(), -1);
}

TEST_F(ResultGrid, StatementErrorsPropagateAndLeaveTheGridEmpty) {
  Grid->dbListFields = u"person.name";
  Grid->dbExecute();
  EXPECT_EQ(Grid->RowCount(), 3);
  Grid->dbSortField = u"no_such_column";
  EXPECT_THROW(Grid->dbExecute(), EDatabaseError);
  EXPECT_EQ(Grid->RowCount(), 0);
  EXPECT_EQ(Grid->Columns()->Count(), 0);
  // The error comes in the middle of a fill. An update begun and not ended would leave the count
  // above 0, so it has to be closed on the way out as well.
  EXPECT_EQ(Grid->UpdateCount(), 0);
  Grid->dbSQL = u"SELEC nonsense";
  EXPECT_THROW(Grid->dbSQLExecute(), EDatabaseError);
  EXPECT_EQ(Grid->Columns()->Count(), 0);
  Grid->SetdbSQLConnection(nullptr);
  // Without a connection the fill raises the same kind of error as a bad statement does, so a
  // caller can handle both alike.
  EXPECT_THROW(Grid->dbExecute(), EDatabaseError);
}

TEST_F(ResultGrid, SqlExecute) {
  // Emptied because the table is taken from the statement's FROM only when none is set.
  Grid->dbGeneralTable = String();
  Grid->dbListFooters = u"Sum:^";
  // The footer row is switched on, and a formula is set, so that the check after the fill can see
  // a free statement switch it off.
  Grid->SetOptions({goHeader, goFooter});
  // Tabs, line ends and runs of blanks are mixed in to show that the table name is still found
  // after FROM. Of the four columns, delete_col gets none in the grid, "$autoinc" becomes the row
  // number, and ID is both shown and copied to the hidden id. Bob's row is therefore "Bob|2|2|2":
  // his name, his row number, his ID and the hidden id.
  Grid->dbSQL = u"SELECT name, \"$autoinc\", id AS ID, 'x' AS delete_col\n\tFROM\n  person\r\n\r\n   WHERE\tid < 3 ORDER BY id";
  Grid->dbSQLExecute();
  EXPECT_EQ(U8(Grid->dbGeneralTable), "person");
  EXPECT_FALSE(Grid->Options().Contains(goFooter));
  ASSERT_EQ(Grid->Columns()->Count(), 4);  // name, row number, ID, hidden id
  EXPECT_TRUE(Grid->Columns()->Item(1)->InheritsFrom(TNxIncrementColumn::StaticClass()));
  EXPECT_EQ(U8(Grid->Columns()->Item(2)->Header()->Caption()), "ID");
  EXPECT_FALSE(Grid->Columns()->Item(3)->Visible());
  EXPECT_EQ(RowText(1), "Bob|2|2|2");
  Grid->SetdbItemID(2);
  EXPECT_EQ(Grid->dbItemID(), 2);

  struct Case {
    const char16_t* Sql;
    // The table as written in the statement, capitals kept; empty when the statement has no FROM.
    const char* Table;
  } cases[] = {
      {u"select * from person", "person"},
      {u"SELECT * FROM City WHERE 1", "City"},
      {u"select 1", ""},
      {u"select * from\r\nperson", "person"},
  };
  for (const auto& c : cases) {
    // Cleared on every round, or the table found in the first case would stay for the others.
    Grid->dbGeneralTable = String();
    Grid->dbSQL = c.Sql;
    Grid->dbSQLExecute();
    EXPECT_EQ(U8(Grid->dbGeneralTable), c.Table) << U8(c.Sql);
  }
  // A table that is already set stays.
  Grid->dbGeneralTable = u"city";
  Grid->dbSQL = u"select * from person";
  Grid->dbSQLExecute();
  EXPECT_EQ(U8(Grid->dbGeneralTable), "city");
  // A statement without result columns fills nothing but the id column.
  Grid->dbSQL = u"UPDATE person SET note = note WHERE 0";
  Grid->dbSQLExecute();
  EXPECT_EQ(Grid->Columns()->Count(), 1);
  EXPECT_EQ(Grid->RowCount(), 0);
}

// --- commands -------------------------------------------------------------------------------

class ResultGridCommands : public ResultGrid {
 protected:
  // Leaves Ann in row 0 and Bob in row 1, as the filter keeps out Cid. The clipboard text "before"
  // lets a test tell a command that copied nothing from one that copied an empty text.
  void SetUp() override {
    ResultGrid::SetUp();
    Grid->dbListFields = u"person.name,city.name,person.note";
    Grid->dbListFieldsNames = u"Name,City,Note";
    Grid->dbSortField = u"[person].id";
    Grid->dbFilter = u"[person].id < 3";
    Grid->SetOptions({goGrid, goHeader, goSelectFullRow, goDisableColumnMoving});
    Grid->dbExecute();
    Clipboard()->SetAsText(u"before");
  }
};

TEST_F(ResultGridCommands, PopupMenu) {
  TPopupMenu* menu = Grid->GridPopupMenu();
  ASSERT_EQ(menu->Items()->Count(), 6);
  const char* names[] = {"mniShowRecord", "mniSep22", "mniCopy", "mniCopyAll", "mniSep23", "mniFind"};
  const char* captions[] = {"Show record", "-", "Copy", "Copy all", "-", "Find"};
  for (Integer i = 0; i < 6; ++i) {
    EXPECT_EQ(U8(menu->Items()->Items(i)->Name()), names[i]);
    EXPECT_EQ(U8(menu->Items()->Items(i)->Caption()), captions[i]);
  }
  EXPECT_TRUE(Grid->mniShowRecord->Default());
  EXPECT_EQ(Grid->mniCopy->ShortCut(), ShortCut(u'C', {ssCtrl}));
  EXPECT_EQ(Grid->mniCopyAll->ShortCut(), ShortCut(u'C', {ssCtrl, ssShift}));
  // The shortcuts work while the grid has the focus.
  Grid->SelectCell(0, 1);
  Word key = u'C';
  Grid->KeyDown(key, {ssCtrl, ssShift});
  // The key is passed by reference and comes back as 0 once a shortcut has used it, which is why
  // it is set again before the next call.
  EXPECT_EQ(key, 0);
  // Copy all writes a line per row, with tabs between the cells and a line end after the last row
  // too. The captions and the hidden id are left out.
  EXPECT_EQ(U8(Clipboard()->AsText()), "Ann\tOslo\ta\r\nBob\tRome\tb\r\n");
  key = u'C';
  Grid->KeyDown(key, {ssCtrl});
  // Copy writes only the selected row, as one "caption: value" line per column. It does include
  // the hidden id, whose empty caption gives the last line, ": 2".
  EXPECT_EQ(U8(Clipboard()->AsText()), "Name: Bob\r\nCity: Rome\r\nNote: b\r\n: 2");
  // A second grid on the form has its own menu with the same item names.
  auto* other = Make<TdbStringGridEx>(u"Other");
  EXPECT_NE(other->GridPopupMenu(), menu);
}

TEST_F(ResultGridCommands, CopyAndCopyAll) {
  Grid->CopyClick(nullptr);  // no row selected: the clipboard stays
  EXPECT_EQ(U8(Clipboard()->AsText()), "before");
  Grid->SelectCell(1, 0);
  Grid->CopyClick(nullptr);
  EXPECT_EQ(U8(Clipboard()->AsText()), "Name: Ann\r\nCity: Oslo\r\nNote: a\r\n: 1");
  Grid->CopyAllClick(nullptr);
  EXPECT_EQ(U8(Clipboard()->AsText()), "Ann\tOslo\ta\r\nBob\tRome\tb\r\n");
  Grid->dbFilter = u"0";
  Grid->dbExecute();
  // With no rows the clipboard is replaced by an empty text. Copy with no row selected, by
  // contrast, leaves it alone.
  Grid->CopyAllClick(nullptr);
  EXPECT_EQ(Clipboard()->AsText(), u"");
}

TEST_F(ResultGridCommands, CtrlClickCopiesTheCell) {
  Form->Show();
  const TRect r = Grid->GetCellRect(1, 1);
  // The middle of the cell in column 1 and row 1, which holds Bob's city, Rome.
  const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  SimulateMouseDown(Grid, mbLeft, {ssLeft}, x, y);
  SimulateMouseUp(Grid, mbLeft, {}, x, y);
  EXPECT_EQ(U8(Clipboard()->AsText()), "before");  // without Ctrl
  SimulateMouseDown(Grid, mbLeft, {ssLeft, ssCtrl}, x, y);
  SimulateMouseUp(Grid, mbLeft, {ssCtrl}, x, y);
  EXPECT_EQ(U8(Clipboard()->AsText()), "Rome");
  Clipboard()->SetAsText(u"before");
  // The grid is 280 high and has two rows, so y = 270 is still inside the grid but on no cell; the
  // clipboard must then stay as it is.
  SimulateMouseDown(Grid, mbLeft, {ssLeft, ssCtrl}, x, 270);  // below the rows
  SimulateMouseUp(Grid, mbLeft, {ssCtrl}, x, 270);
  EXPECT_EQ(U8(Clipboard()->AsText()), "before");
}

TEST_F(ResultGridCommands, ShowRecordClicksTheShowButtonsOfThisGrid) {
  int clicks = 0, otherClicks = 0;
  Char enter = 13;
  Grid->OnKeyPress(Grid, enter);  // no button: nothing happens
  // Of the three buttons only this one has both the show action and this grid's name. Search
  // shares the grid but not the action, Elsewhere the action but not the grid; both add to
  // otherClicks, which has to stay 0.
  auto* show = Make<TdbButton>(u"Show");
  show->dbActionType = adbShowRecord;
  show->dbResultControl = u"Grid";
  show->OnClick = [&](TObject*) { ++clicks; };
  auto* search = Make<TdbButton>(u"Search");
  search->dbActionType = adbSearch;
  search->dbResultControl = u"Grid";
  search->OnClick = [&](TObject*) { ++otherClicks; };
  auto* elsewhere = Make<TdbButton>(u"Elsewhere");
  elsewhere->dbActionType = adbShowRecord;
  elsewhere->dbResultControl = u"Other";
  elsewhere->OnClick = [&](TObject*) { ++otherClicks; };
  Grid->OnKeyPress(Grid, enter);
  EXPECT_EQ(clicks, 1);
  // Enter, a double click and the menu item all end in a click of the same button, so the count
  // goes up by one for each.
  Grid->OnCellDblClick(Grid, 0, 0);
  EXPECT_EQ(clicks, 2);
  Grid->mniShowRecord->Click();
  EXPECT_EQ(clicks, 3);
  Char other = u'a';
  Grid->OnKeyPress(Grid, other);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(otherClicks, 0);
}

TEST_F(ResultGridCommands, Find) {
  TTestDialogResponder dialogs;
  // Gives Bob's row two cells that hold "rom", the city Rome and this note, of which only the note
  // holds it in capitals.
  Db->ExecuteDirect(u"UPDATE person SET note = 'ROMAN rome' WHERE id = 2");
  Grid->dbExecute();
  Word key = u'F';
  Grid->OnKeyDown(Grid, key, {ssCtrl});
  TFindDialog* dlg = Grid->FindDialog();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dialogs.ModelessOpen(), 1u);
  EXPECT_EQ(dialogs.LastShown().Kind, TDialogKind::Find);
  EXPECT_EQ(dialogs.LastShown().FindOptions, (TFindOptions{frDown, frHideWholeWord, frHideUpDown}));

  // A text only in the first row.
  dialogs.PressFindNext(u"oslo");
  // Points are column, then row, so this is the city of the first row. The case of the letters
  // does not matter unless frMatchCase is given.
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{1, 0}));
  // A hit switches whole-row selection off, so that the single cell found can be seen as selected.
  // The original options come back when the dialog closes.
  EXPECT_EQ(Grid->Options(), (TGridOptions{goGrid, goHeader}));
  // Two hits in one row: the right-hand one stays selected; the next search goes on after it.
  dialogs.PressFindNext(u"rom");
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{2, 1}));
  EXPECT_EQ(Grid->FindPosition(), (TPoint{-1, 0}));  // the hit was the last cell: back to the start
  dialogs.PressFindNext(u"ROM", {frDown, frMatchCase});
  // With the case matched, "Rome" no longer counts, and only the note "ROMAN rome" is a hit.
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{2, 1}));
  // No further hit: the selection stays and the next search starts at the top.
  dialogs.PressFindNext(u"ann");
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{0, 0}));
  dialogs.PressFindNext(u"ann");
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{0, 0}));
  // The first "ann" was found at column 0, row 0 and the search went on from there. This second
  // one finds nothing more, so the selection stays and the position returns to -1, before the
  // first cell; the third finds Ann again.
  EXPECT_EQ(Grid->FindPosition(), (TPoint{-1, 0}));
  dialogs.PressFindNext(u"ann");
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{0, 0}));
  EXPECT_EQ(Grid->FindPosition(), (TPoint{0, 0}));
  // The hidden id column is not searched.
  dialogs.PressFindNext(u"2");
  // No visible cell holds a 2, only Bob's hidden id does. Had that column been searched, the
  // selection would have moved to his row.
  EXPECT_EQ(Grid->SelectedCell(), (TPoint{0, 0}));

  // Ctrl+F again shows the same dialog again and starts from the top.
  Grid->OnKeyDown(Grid, key, {ssCtrl});
  EXPECT_EQ(Grid->FindDialog(), dlg);
  EXPECT_EQ(dialogs.ModelessOpen(), 1u);
  EXPECT_EQ(Grid->FindPosition(), (TPoint{-1, 0}));
  // Closing restores the options the grid had.
  dialogs.PressClose();
  EXPECT_EQ(Grid->Options(), (TGridOptions{goGrid, goHeader, goSelectFullRow, goDisableColumnMoving}));
  EXPECT_FALSE(dlg->ModelessOpen());
  // The menu's Find opens the same dialog.
  Grid->mniFind->Click();
  EXPECT_EQ(Grid->FindDialog(), dlg);
  EXPECT_EQ(dialogs.ModelessOpen(), 1u);
  dialogs.PressFindNext(u"zzz");
  // A search without a hit leaves whole-row selection on, unlike the one for "oslo" above.
  EXPECT_EQ(Grid->Options(), (TGridOptions{goGrid, goHeader, goSelectFullRow, goDisableColumnMoving}));
  // A grid freed with its dialog open closes the dialog.
  Form.reset();
  EXPECT_EQ(dialogs.ModelessOpen(), 0u);
}

// The desktop's find window: shown beside the form, shown again by a second Ctrl+F, closed
// with the grid.
TEST_F(ResultGridCommands, DesktopFindWindow) {
  // No dialog responder is made in this test, so Find opens its real window. The pending events
  // are run after each step to let the window open or close before it is checked.
  Form->Show();
  ProcessPendingEvents();
  Grid->FindClick(nullptr);
  ProcessPendingEvents();
  ASSERT_NE(Grid->FindDialog(), nullptr);
  EXPECT_TRUE(Grid->FindDialog()->ModelessOpen());
  Grid->FindClick(nullptr);
  ProcessPendingEvents();
  EXPECT_TRUE(Grid->FindDialog()->ModelessOpen());
  Grid->FindDialog()->CloseDialog();
  ProcessPendingEvents();
  EXPECT_FALSE(Grid->FindDialog()->ModelessOpen());
  Grid->FindClick(nullptr);
  ProcessPendingEvents();
  // The find window is open again when its grid is freed; running the events once more then brings
  // out any that still refer to either of them.
  Form.reset();
  ProcessPendingEvents();
}

// The grid of a person search with its footers, painted from a real window. With
// FENWIC_SCREENSHOT_DIR set (e.g. to docs/ under Xvfb) the picture is saved there as
// app-result-grid.png.
TEST_F(ResultGrid, Screenshot) {
  TTestDialogResponder dialogs;
  const char* names[] = {"Dora Hale", "Egon Fry", "Fay Moss", "Gil Park", "Hana Ruiz", "Ivo Sand", "Jana Toft"};
  Integer id = 4;
  for (const char* n : names) {
    // The number only varies the values; the database gives the ids itself. For Dora Hale it is 4:
    // city 1 + 4 % 2 = 1, age 20 + 12 = 32, score 28.25, born 1954-05-14, not active. The month
    // stays within 1 to 9 and the day within 10 to 18, so each date is valid.
    Db->ExecuteDirect(Format(u"INSERT INTO person (name, id_city, age, score, born, active) VALUES "
                             u"('%s', %d, %d, %d.25, '19%d-0%d-1%d 00:00:00.000', %d)",
                             {Utf8ToString(n), 1 + id % 2, 20 + id * 3, id * 7, 50 + id, 1 + id % 9, id % 9, id % 2}));
    ++id;
  }
  Form->SetCaption(u"Persons");
  Form->SetClientWidth(560);
  Form->SetClientHeight(260);
  Grid->SetBounds(0, 0, 560, 260);
  Grid->SetOptions({goGrid, goHeader, goSelectFullRow, goDisableColumnMoving});
  Grid->dbListFields = u"#,person.name,city.name,person.age,person.score,person.born,person.active";
  Grid->dbListFieldsNames = u"No,Name,City,Age,Score,Born,Active";
  Grid->dbListFooters = u",Count:^ persons,,Average:avg ^,Sum:^,,";
  Grid->dbSortField = u"[person].[name]";
  Grid->dbExecute();
  const Integer widths[] = {34, 110, 70, 50, 70, 90, 60};
  // Widths for the seven visible columns; the eighth is the hidden id. They add up to 484, which
  // fits the grid's 560.
  for (Integer i = 0; i < 7; ++i) Grid->Columns()->Item(i)->SetWidth(widths[i]);
  Grid->SetdbItemID(3);
  Form->Show();
  ProcessPendingEvents();
  EXPECT_TRUE(Grid->Options().Contains(goFooter));
  // The three persons of SetUp and the seven added here, counted in the footer of the name column.
  EXPECT_DOUBLE_EQ(Grid->Columns()->Item(1)->Footer()->FormulaValue(), 10);

  // Unset and empty are treated alike: the picture then goes to the test's own folder.
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String file = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"app-result-grid.png"
                                        : Dir.File("app-result-grid.png");
  SaveControlScreenshot(Form.get(), file);
  // A message shown during the fill or the painting fails the test with its text.
  for (const TDialogRequest& r : dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  TPngImage shot;
  // The saved file is read back, so the check covers what was written; its size has to be the
  // form's client area.
  shot.LoadFromFile(file);
  EXPECT_EQ(shot.Width(), 560);
  EXPECT_EQ(shot.Height(), 260);
}

}  // namespace

namespace {

// Joins over a chain of references come out in an order the database accepts, whichever table
// is marked as a dictionary: a join names only the listed table and tables joined before it.
class ResultGridJoinOrder : public TResultGridTest {};

// The references run from loan to book and from book to author. The fields name author before
// book, yet book has to be joined first, because author's join uses [book].[id_author]. The same
// statement is expected whichever table is marked.
TEST_F(ResultGridJoinOrder, AJoinNeverNamesATableThatComesLater) {
  const char* const marks[] = {"", "author", "book"};
  for (const char* marked : marks) {
    SCOPED_TRACE(std::string("isdictionary on: ") + marked);
    auto table = [&](const std::string& Name, const std::string& Keys) {
      // The mark is written only into the section whose name matches; the empty mark of the first
      // round matches none, so no table is a dictionary then.
      return "[" + Name + "]\n" + (Name == marked ? "isdictionary=1\n" : "") + Keys;
    };
    const std::string tables = table("author", "-name=TEXT\n") + table("book", "-title=TEXT\n>id_author=author\n") +
                               table("loan", "-borrower=TEXT\n>id_book=book\n");
    // Makes a new database, form and grid for each mark, so the same ids can be inserted again.
    Open(tables.c_str());
    Db->ExecuteDirect(
        u"INSERT INTO author (id, name) VALUES (1, 'Le Guin');"
        u"INSERT INTO book (id, title, id_author) VALUES (1, 'The Dispossessed', 1);"
        u"INSERT INTO loan (id, borrower, id_book) VALUES (1, 'Ann', 1);");
    Grid->dbGeneralTable = u"loan";
    Grid->dbListFields = u"loan.borrower,author.name,book.title";
    EXPECT_EQ(U8(Grid->dbComposeSelect()),
              "SELECT DISTINCT [loan].[borrower],[author].[name],[book].[title],[loan].id FROM [loan] "
              "LEFT OUTER JOIN [book] ON [loan].[id_book]=[book].id "
              "LEFT OUTER JOIN [author] ON [book].[id_author]=[author].id");
    Grid->dbExecute();
    ASSERT_EQ(Grid->RowCount(), 1);
    // The author is reached only through the book, so the name shows that both joins found their
    // row.
    EXPECT_EQ(U8(Grid->Cells(1, 0)), "Le Guin");
  }
}

}  // namespace
