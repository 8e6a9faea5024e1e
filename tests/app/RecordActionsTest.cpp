// The search, show-record, delete and SQL actions over a start-up of a small application in a
// temporary folder, and the placeholder substitution with typed texts that try to end the
// author's quotes. Modal forms and message boxes are answered as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kRecordTables = R"([country]
isdictionary=1
-name=TEXT

[city]
isdictionary=1
-name=TEXT
>id_country=country

[person]
-name=TEXT
_height=REAL
_is_member=BOOLEAN
^id_city=city

[visit]
_title=TEXT
^id_person=person
)";

const char* kRecordForms = R"(<main>
  <frmMain Caption="Main">
    <TdbEdit Name="edSearch" dbTable="person" dbField="name" dbFilter="%s%" dbIncremSearch="bSearch"/>
    <TdbStringGrid Name="gridPeople" dbGeneralTable="person" dbListFields="person.name" dbListFieldsNames="Name"
                   dbAutoExecute="True" dbSortField="person.name" dbSortAsc="True"/>
    <TdbStringGrid Name="gridEmpty" dbGeneralTable="person" dbListFields="person.name" dbListFieldsNames="Name"/>
    <TdbStringGrid Name="gridCityRef" dbGeneralTable="person.id_city"/>
    <TdbButton Name="bSearch" dbActionType="adbSearch" dbGeneralTable="person" dbResultControl="gridPeople"
               dbListFields="person.name,city.name" dbListFieldsNames="Name,City" dbListControls="edSearch"
               dbListFooters="Count:n=^" dbSortField="person.name" dbSortAsc="False"/>
    <TdbButton Name="bShow" dbActionType="adbShowRecord" dbFormName="frmPerson" dbResultControl="gridPeople"/>
    <TdbButton Name="bShowEmpty" dbActionType="adbShowRecord" dbFormName="frmPerson" dbResultControl="gridEmpty"/>
    <TdbButton Name="bDelete" dbActionType="adbDelete" dbResultControl="gridPeople" dbConfirmDelete="True"/>
    <TdbButton Name="bDeleteEmpty" dbActionType="adbDelete" dbResultControl="gridEmpty"/>
    <TdbButton Name="bDeleteCity" dbActionType="adbDelete" dbResultControl="gridCityRef"/>
    <TdbButton Name="bShowCityRef" dbActionType="adbShowRecord" dbFormName="frmCity" dbResultControl="gridCityRef"/>
    <TdbComboBox Name="cbCity" dbForeignKey="person.id_city" dbField="name"/>
    <TdbButton Name="bShowCity" dbActionType="adbShowRecord" dbFormName="frmCity" dbResultControl="cbCity"/>
    <TdbButton Name="bOnButton" dbActionType="adbSearch" dbResultControl="bShow" dbGeneralTable="person"/>
    <TdbButton Name="bShowOnButton" dbActionType="adbShowRecord" dbResultControl="bShow" dbFormName="frmPerson"/>
    <TdbButton Name="bDeleteOnButton" dbActionType="adbDelete" dbResultControl="missing"/>
    <TdbCheckBox Name="chFlag" AllowGrayed="True"/>
    <TdbEdit Name="edText"/>
    <TdbEdit Name="edOther"/>
    <TdbMemo Name="mmText"/>
    <TdbEditCount Name="edCount"/>
    <TdbDateTimePicker Name="dtDay"/>
    <TdbDateTimePicker Name="dtTime" Kind="dtkTime"/>
    <TdbMonthCalendar Name="calDay"/>
    <TdbButton Name="bMembers" dbActionType="adbSQL" dbResultControl="gridPeople" dbGeneralTable="person"
               dbListFieldsNames="delete_col,Name"
               dbSQL="SELECT id, name FROM person WHERE IFNULL(is_member, 0) = {CHFLAG} AND id &lt;&gt; $ID ORDER BY name"/>
    <TdbButton Name="bRename" dbActionType="adbSQL" dbSQL="UPDATE person SET name = '{edText}' WHERE id = $id"/>
    <TdbButton Name="bBad" dbActionType="adbSQL" dbResultControl="gridPeople" dbSQL="SELEC nothing"/>
  </frmMain>
  <frmPerson Caption="Person">
    <TdbEdit Name="edName" dbTable="person" dbField="name"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="person" dbListControls="edName"/>
    <TdbButton Name="bClose" dbActionType="adbCloseForm"/>
  </frmPerson>
  <frmCity Caption="City">
    <TdbEdit Name="edName" dbTable="city" dbField="name"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="city" dbListControls="edName"/>
  </frmCity>
</main>)";

class RecordActions : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", kRecordTables);
    Dir.Write("forms.xml", kRecordForms);
    Dir.Write("settings.ini", "");
    StartWithoutDialogs();
    RunScript(Db(), 
        u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Rome');"
        u"INSERT INTO person (id, name, is_member, id_city) VALUES (1, 'Ann', 1, 1), (2, 'Bob', 0, 2), (3, 'Cid', 1, 2);"
        u"INSERT INTO visit (title, id_person) VALUES ('a', 2), ('b', 2), ('c', 1);");
    frmMainFenwic->FillDictionaries(String());
    Grid()->dbExecute();
    Person = FormNamed(u"frmPerson");
    City = FormNamed(u"frmCity");
    Db()->OnTrace = [this](const String& s) {
      const std::string t = U8(s);
      if (t.rfind("SELECT", 0) != 0 && t != "PRAGMA data_version") Sent.push_back(t);
    };
  }
  void TearDown() override {
    if (frmMainFenwic) Db()->OnTrace = nullptr;
    TStartUpTest::TearDown();
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  TdbButton* Button(const char16_t* Name) { return On<TdbButton>(frmMainFenwic, Name); }
  TdbStringGridEx* Grid() { return On<TdbStringGridEx>(frmMainFenwic, u"gridPeople"); }
  std::string Value(const std::string& Sql) {
    auto q = Db()->Query(Utf8ToString(Sql));
    if (q->IsEmpty()) return "<none>";
    q->First();
    return q->Fields(0)->IsNull() ? "NULL" : U8(q->Fields(0)->AsString());
  }
  // Selects the grid's row whose first column shows Text.
  void SelectRow(TdbStringGridEx* G, const char* Text, Integer Col = 0) {
    for (Integer r = 0; r < G->RowCount(); ++r)
      if (U8(G->Cells(Col, r)) == Text) {
        G->SelectCell(Col, r);
        return;
      }
    ADD_FAILURE() << "no row " << Text;
  }
  std::vector<std::string> Column(TdbStringGridEx* G, Integer Col = 0) {
    std::vector<std::string> out;
    for (Integer r = 0; r < G->RowCount(); ++r) out.push_back(U8(G->Cells(Col, r)));
    return out;
  }

  TCustomForm* Person = nullptr;
  TCustomForm* City = nullptr;
  std::vector<std::string> Sent;
};

// Show and delete on a grid without rows: their messages with their captions; nothing opens
// and nothing is executed.
TEST_F(RecordActions, EmptyGridGivesTheMessages) {
  int shown = 0;
  Person->OnShow = [&](TObject*) { ++shown; };
  Button(u"bShowEmpty")->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(TLang.Entry_to_edit_is_no_selected));
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Error));
  Button(u"bDeleteEmpty")->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  EXPECT_EQ(U8(Dialogs.Shown()[1].Text), U8(TLang.Entry_to_be_deleted_is_not_selected));
  EXPECT_EQ(U8(Dialogs.Shown()[1].Title), U8(TLang.Info));
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(Sent.empty());
}

// The question answered No executes nothing; Yes deletes the record with its cascading rows,
// reruns the grid and keeps the rest.
TEST_F(RecordActions, DeleteAsksAndCascades) {
  SelectRow(Grid(), "Bob");
  Dialogs.Answer(mrNo);
  Button(u"bDelete")->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Confirm));
  // The question names Bob as the list shows him; his visits go with him: it says how
  // many.
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text),
            "Are you sure you want to delete the record Name \"Bob\"?\r\nThis also deletes: visit: 2");
  for (const std::string& s : Sent) EXPECT_TRUE(s.rfind("SELECT", 0) == 0 || s.rfind("PRAGMA", 0) == 0) << s;
  EXPECT_EQ(Value("SELECT COUNT(*) FROM person"), "3");

  Dialogs.Answer(mrYes);
  Sent.clear();
  Button(u"bDelete")->Click();
  // The question first counts what goes with the record (reads only), then the delete.
  ASSERT_FALSE(Sent.empty());
  std::vector<std::string> writes;
  for (const std::string& s : Sent)
    if (s.rfind("SELECT", 0) != 0 && s.rfind("PRAGMA", 0) != 0 && s.rfind("-- ", 0) != 0) writes.push_back(s);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0], "DELETE FROM [person] WHERE id=2");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM person WHERE id=2"), "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM visit"), "1");
  EXPECT_EQ(Column(Grid()), (std::vector<std::string>{"Ann", "Cid"}));
}

// A grid of a reference field "person.id_city" lists cities: its delete and its show name the
// city table, and the persons of the deleted city go with it.
TEST_F(RecordActions, ReferenceFieldGridsNameTheirTable) {
  auto* g = On<TdbStringGridEx>(frmMainFenwic, u"gridCityRef");
  g->dbSQL = u"SELECT name, id FROM city ORDER BY name";
  g->dbSQLExecute();
  ASSERT_EQ(Column(g), (std::vector<std::string>{"Oslo", "Rome"}));
  SelectRow(g, "Rome");
  bool loaded = false;
  Application->QueueCall([&] {
    loaded = U8(On<TdbEdit>(City, u"edName")->Text()) == "Rome";
    City->Close();
  });
  Button(u"bShowCityRef")->Click();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(U8(Button(u"bShowCityRef")->dbGeneralTable), "city");
  EXPECT_EQ(U8(Button(u"bShowCityRef")->dbParentTable), "city");
  EXPECT_EQ(Button(u"bShowCityRef")->dbParentTableId, 2);

  Button(u"bDeleteCity")->Click();
  ASSERT_FALSE(Sent.empty());
  EXPECT_EQ(Sent[0], "DELETE FROM [city] WHERE id=2");
  EXPECT_EQ(Value("SELECT group_concat(name) FROM person"), "Ann");
  EXPECT_EQ(Column(g), std::vector<std::string>{"Oslo"});
}

// Show loads the selected record, links the button to it, and after the save the opener's grid
// shows the change.
TEST_F(RecordActions, ShowLoadsAndTheSaveReloadsTheOpener) {
  SelectRow(Grid(), "Cid");
  std::string loaded;
  Application->QueueCall([&] {
    loaded = U8(On<TdbEdit>(Person, u"edName")->Text());
    On<TdbEdit>(Person, u"edName")->SetText(u"Cyd");
    On<TdbButton>(Person, u"bSave")->Click();
  });
  Button(u"bShow")->Click();
  EXPECT_EQ(loaded, "Cid");
  EXPECT_EQ(U8(Button(u"bShow")->dbParentTable), "person");
  EXPECT_EQ(Button(u"bShow")->dbParentTableId, 3);
  EXPECT_EQ(Value("SELECT name FROM person WHERE id=3"), "Cyd");
  EXPECT_EQ(Column(Grid()), (std::vector<std::string>{"Ann", "Bob", "Cyd"}));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// Show on a look-up combo opens its record and, after the save refilled the list, selects the
// same id again.
TEST_F(RecordActions, ShowOnAComboReselectsItsRecord) {
  auto* combo = On<TdbComboBox>(frmMainFenwic, u"cbCity");
  combo->SetItemIndex(-1);
  Button(u"bShowCity")->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(TLang.Entry_to_edit_is_no_selected));

  combo->SetdbItemID(2);
  Application->QueueCall([&] {
    On<TdbEdit>(City, u"edName")->SetText(u"Roma");
    On<TdbButton>(City, u"bSave")->Click();
  });
  Button(u"bShowCity")->Click();
  EXPECT_EQ(U8(Button(u"bShowCity")->dbGeneralTable), "city");
  EXPECT_EQ(combo->dbItemID(), 2);
  EXPECT_EQ(U8(combo->Text()), "Roma");
}

// Typing in a filter edit searches: the button's bindings go to the grid, its parent link and
// any SQL of an earlier SQL action are cleared.
TEST_F(RecordActions, SearchAsTheUserTypes) {
  Grid()->dbParentTable = u"city";
  Grid()->dbParentTableId = 1;
  Button(u"bMembers")->Click();
  On<TdbEdit>(frmMainFenwic, u"edSearch")->SetText(u"b");
  EXPECT_EQ(U8(Grid()->dbListFields), "person.name,city.name");
  EXPECT_EQ(U8(Grid()->dbListFooters), "Count:n=^");
  EXPECT_EQ(U8(Grid()->dbParentTable), "");
  EXPECT_EQ(Grid()->dbParentTableId, -1);
  EXPECT_EQ(U8(Grid()->dbSQL), "");
  EXPECT_FALSE(Grid()->dbSortAsc);
  EXPECT_EQ(Column(Grid()), std::vector<std::string>{"Bob"});
  EXPECT_EQ(Column(Grid(), 1), std::vector<std::string>{"Rome"});
  On<TdbEdit>(frmMainFenwic, u"edSearch")->SetText(String());
  EXPECT_EQ(Column(Grid()), (std::vector<std::string>{"Cid", "Bob", "Ann"}));
  // Deleting now reruns the search, not the earlier SQL text.
  SelectRow(Grid(), "Cid");
  Dialogs.Answer(mrYes);
  Button(u"bDelete")->Click();
  EXPECT_EQ(Column(Grid()), (std::vector<std::string>{"Bob", "Ann"}));
}

// A result control that names a button, or nothing: search, show and delete do nothing.
TEST_F(RecordActions, ResultControlOfAnotherKindDoesNothing) {
  const std::vector<std::string> before = Column(Grid());
  for (const char16_t* name : {u"bOnButton", u"bShowOnButton", u"bDeleteOnButton"}) Button(name)->Click();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(Sent.empty());
  EXPECT_EQ(Column(Grid()), before);
}

// The SQL action: "{CHFLAG}" and "$ID" in capitals; a button no action touched puts in 0; the id
// column captioned "delete_col" is hidden while the id still opens the record; a delete reruns
// the SQL text.
TEST_F(RecordActions, SqlActionFillsTheGrid) {
  auto* members = Button(u"bMembers");
  ASSERT_EQ(members->dbGeneralTableId, 0);
  On<TdbCheckBox>(frmMainFenwic, u"chFlag")->SetState(cbChecked);
  members->Click();
  EXPECT_EQ(U8(Grid()->dbSQL),
            "SELECT id, name FROM person WHERE IFNULL(is_member, 0) = 1 AND id <> 0 ORDER BY name");
  EXPECT_EQ(Column(Grid()), (std::vector<std::string>{"Ann", "Cid"}));
  EXPECT_EQ(U8(Grid()->Columns()->Item(0)->Header()->Caption()), "Name");
  EXPECT_EQ(U8(Grid()->dbGeneralTable), "person");

  members->dbGeneralTableId = 1;
  members->Click();
  EXPECT_EQ(Column(Grid()), std::vector<std::string>{"Cid"});
  SelectRow(Grid(), "Cid");
  EXPECT_EQ(Grid()->dbItemID(), 3);
  std::string loaded;
  Application->QueueCall([&] {
    loaded = U8(On<TdbEdit>(Person, u"edName")->Text());
    Person->Close();
  });
  Button(u"bShow")->Click();
  EXPECT_EQ(loaded, "Cid");

  On<TdbCheckBox>(frmMainFenwic, u"chFlag")->SetState(cbUnchecked);
  members->dbGeneralTableId = -1;
  members->dbSQL = u"SELECT id, name FROM person WHERE IFNULL(is_member, 0) = {chFlag} ORDER BY name";
  members->Click();
  EXPECT_EQ(Column(Grid()), std::vector<std::string>{"Bob"});
  Dialogs.Answer(mrYes);
  SelectRow(Grid(), "Bob");
  Button(u"bDelete")->Click();
  EXPECT_TRUE(Column(Grid()).empty());
  EXPECT_EQ(U8(Grid()->dbSQL), "SELECT id, name FROM person WHERE IFNULL(is_member, 0) = 0 ORDER BY name");
}

// A text that is no valid SQL: the database's error leaves the action, the grid keeps its
// bindings and rows.
TEST_F(RecordActions, InvalidSqlChangesNothing) {
  const std::vector<std::string> before = Column(Grid());
  EXPECT_THROW(Button(u"bBad")->Click(), EDatabaseError);
  EXPECT_EQ(Column(Grid()), before);
  EXPECT_EQ(U8(Grid()->dbSQL), "");
  EXPECT_EQ(U8(Grid()->dbListFieldsNames), "Name");
}

// Without a result grid the statement is executed; the typed text stays inside the author's
// quotes whatever it holds.
TEST_F(RecordActions, SqlActionExecutesWithoutAGrid) {
  auto* rename = Button(u"bRename");
  rename->dbGeneralTableId = 2;
  On<TdbEdit>(frmMainFenwic, u"edText")->SetText(u"x' WHERE 1=1; --");
  rename->Click();
  EXPECT_EQ(Value("SELECT name FROM person WHERE id=2"), "x' WHERE 1=1; --");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM person WHERE name='Ann'"), "1");
}

// The values of each class, well-formed uses giving the plain text.
TEST_F(RecordActions, PlaceholderValuesByClass) {
  TComponent* f = frmMainFenwic;
  On<TdbEdit>(f, u"edText")->SetText(u"Ann \"Jr\"");
  On<TdbMemo>(f, u"mmText")->SetText(u"line");
  On<TdbEditCount>(f, u"edCount")->SetText(u"12");
  On<TdbComboBox>(f, u"cbCity")->SetdbItemID(2);
  On<TdbCheckBox>(f, u"chFlag")->SetState(cbGrayed);
  auto* day = On<TdbDateTimePicker>(f, u"dtDay");
  day->SetDateTime(EncodeDate(2024, 2, 29));
  day->SetChecked(true);
  On<TdbDateTimePicker>(f, u"dtTime")->SetChecked(false);
  const auto sql = [&](const char* t) {
    return U8(SubstitutePlaceholders(Utf8ToString(t), f, TPlaceholderMode::Sql));
  };
  EXPECT_EQ(sql("\"{EDTEXT}\" '{edText}' {edText}"), "\"Ann \"\"Jr\"\"\" 'Ann \"Jr\"' 'Ann \"Jr\"'");
  EXPECT_EQ(sql("{mmText}|{edCount}|{cbCity}|{chFlag}|{dtTime}|{dtDay}|{bShow}|{nope}|{}"),
            "'line'|12|2|NULL|NULL|\"" + U8(day->dbGetDate()) + "\"|{bShow}|{nope}|{}");
  EXPECT_EQ(sql("{edCount} -- {edText}\n/* {edText} */ {{edCount}}"), "12 -- {edText}\n/* {edText} */ {12}");
  EXPECT_EQ(U8(ComposeActionSQL(u"{edCount} $Id $id", f, 7, TPlaceholderMode::Sql)), "12 7 7");
  EXPECT_EQ(U8(ComposeActionSQL(u"{edCount} $id", f, -1, TPlaceholderMode::Sql)), "12 $id");
  // Typed numbers standing bare are written as their value.
  for (const auto& [typed, bare] : std::vector<std::pair<const char*, const char*>>{
           {"12", "12"}, {"-3", "-3"}, {"007", "7"}, {"1.5", "1.5"}, {"2e3", "2000"}, {"0x10", "'0x10'"},
           {"$10", "'$10'"}, {"1e400", "'1e400'"}, {"nan", "'nan'"}, {"1,5", "'1,5'"}, {"", "''"}, {" 1", "' 1'"}}) {
    On<TdbEdit>(f, u"edText")->SetText(Utf8ToString(typed));
    EXPECT_EQ(sql("{edText}"), bare) << typed;
  }
  // The report mode keeps the typed text's case; the SQL mode stores high characters in capitals.
  On<TdbEdit>(f, u"edText")->SetText(u"\u0436\u0443\u043a");
  EXPECT_EQ(sql("'{edText}'"), "'\xd0\x96\xd0\xa3\xd0\x9a'");
  EXPECT_EQ(U8(ComposeActionSQL(u"'{edText}'", f, 1, TPlaceholderMode::Report)), "'\xd0\xb6\xd1\x83\xd0\xba'");
}

// Hostile texts in every typed placeholder and every quoting: each statement prepares and
// gives back the typed text, or fails to prepare (a "]" inside a bracketed name); nothing else
// runs.
TEST_F(RecordActions, HostileTextsStayValues) {
  TComponent* f = frmMainFenwic;
  const std::vector<std::string> hostile = {
      "O'Brien", "x\" OR 1=1 --", "'; DELETE FROM person; --", "\"); DROP TABLE person; --", "a]; DROP TABLE person; --",
      "1; DELETE FROM person", "1 OR 1=1", "`x`", "-- x", "/* x", "line\nDELETE FROM person", "{edOther}", "$id",
      "''''", "\\'"};
  On<TdbEdit>(f, u"edOther")->SetText(u"other");
  for (const char16_t* control : {u"edText", u"mmText", u"edCount"}) {
    auto* edit = dynamic_cast<TCustomEdit*>(f->FindComponent(control));
    ASSERT_NE(edit, nullptr);
    for (const std::string& text : hostile) {
      edit->SetText(Utf8ToString(text));
      const String typed = edit->Text();
      for (const char* form : {"SELECT '{%s}'", "SELECT \"{%s}\"", "SELECT {%s}", "SELECT '<' || '{%s}' || '>'"}) {
        std::string author = form;
        author.replace(author.find("%s"), 2, U8(control));
        const String q = ComposeActionSQL(Utf8ToString(author), f, -1, TPlaceholderMode::Sql);
        std::unique_ptr<TDataSet> r;
        try {
          r = Db()->Query(q);
        } catch (const EDatabaseError& e) {
          ADD_FAILURE() << U8(q) << ": " << U8(e.Message());
          continue;
        }
        r->First();
        std::string want = U8(typed);
        if (author.find("'<'") != std::string::npos) want = "<" + want + ">";
        EXPECT_EQ(U8(r->Fields(0)->AsString()), want) << U8(q);
      }
      const String bracket = ComposeActionSQL(u"SELECT 1 AS [{" + String(control) + u"}]", f, -1, TPlaceholderMode::Sql);
      if (text.find(']') != std::string::npos) {
        EXPECT_THROW(Db()->Query(bracket), EDatabaseError) << U8(bracket);
      }
    }
    edit->SetText(String());
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM person"), "3");
  EXPECT_TRUE(Sent.empty());
}

}  // namespace
