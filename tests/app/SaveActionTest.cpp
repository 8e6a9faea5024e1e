// The button dispatch, the save action with its statements as sent, the implicit save, and the
// new-record, show-form and close-form actions, over a start-up of a small application in a
// temporary folder. Modal forms are answered by queued calls, as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/app/PackedPicturesWriter.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kSaveTables = R"([city]
isdictionary=1
-name=TEXT

[order]
*record_count=1
_title=TEXT

[person]
*record_count=1
-name=TEXT
_height=REAL
_born=DATE
_stamp=DATETIME
_is_member=BOOLEAN
_note=TEXT
_photo=IMAGE
_doc=FILE
_folder=FILE
>id_city=city
>id_order=order
)";

const char* kSaveForms = R"(<main>
  <frmMain Caption="Main">
    <TdbStringGrid Name="gridAll" dbGeneralTable="person" dbListFields="person.name" dbListFieldsNames="Name"
                   dbAutoExecute="True"/>
    <TdbStringGrid Name="gridOrders" dbGeneralTable="order" dbListFields="order.title" dbListFieldsNames="Title"/>
    <TdbButton Name="bNewPerson" dbActionType="adbNewRecord" dbGeneralTable="person" dbFormName="frmPerson"/>
    <TdbButton Name="bNewOrder" dbActionType="adbNewRecord" dbGeneralTable="order" dbFormName="frmOrder"/>
    <TdbButton Name="bShowPerson" dbActionType="adbShowForm" dbFormName="frmPerson"/>
    <TdbButton Name="bNothing" dbActionType="adbNone"/>
    <TdbButton Name="bQuit" dbActionType="adbCloseForm"/>
  </frmMain>
  <frmPerson Caption="Person">
    <TdbEditCount Name="edCard" dbTable="person" dbBeginValue="100" ReadOnly="True"/>
    <TdbEditCount Name="edCardFree" dbTable="person"/>
    <TdbEdit Name="edName" dbTable="person" dbField="name" dbDefaultValue="Nobody"/>
    <TdbEdit Name="edHeight" dbTable="person" dbField="height"/>
    <TdbDateTimePicker Name="dtBorn" dbTable="person" dbField="born"/>
    <TdbDateTimePicker Name="dtStamp" Kind="dtkTime" dbTable="person" dbField="stamp" dbCalendarControl="calDay"/>
    <TdbMonthCalendar Name="calDay"/>
    <TdbComboBox Name="cbCity" dbForeignKey="person.id_city" dbField="name"/>
    <TdbCheckBox Name="chMember" dbTable="person" dbField="is_member" dbDefaultState="cbGrayed" AllowGrayed="True"/>
    <TdbMemo Name="mmNote" dbTable="person" dbField="note"/>
    <TdbImageDataBase Name="imPhoto" dbTable="person" dbField="photo"/>
    <TdbFileToDatabase Name="fdDoc" dbTable="person" dbField="doc" dbType="tflStore"/>
    <TdbFileToDatabase Name="fdFolder" dbTable="person" dbField="folder" dbType="tflLinkFolder"/>
    <TdbStringGrid Name="gridPersonAuto" dbGeneralTable="city" dbListFields="city.name" dbListFieldsNames="City"
                   dbAutoExecute="True"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="person"
               dbListControls="edCard,edName,edHeight,dtBorn,dtStamp,cbCity,chMember,mmNote,imPhoto,fdDoc,fdFolder"/>
    <TdbButton Name="bExample" dbActionType="adbSaveRecord" dbGeneralTable="person"
               dbListControls="EDNAME,edHeight,dtBorn,cbCity,missing,"/>
    <TdbButton Name="bTyped" dbActionType="adbSaveRecord" dbGeneralTable="person" dbListControls="edName,edCardFree"/>
    <TdbButton Name="bClose" dbActionType="adbCloseForm"/>
  </frmPerson>
  <frmOrder Caption="Order">
    <TdbEdit Name="edTitle" dbTable="order" dbField="title"/>
    <TdbButton Name="bSaveOrder" dbActionType="adbSaveRecord" dbGeneralTable="order" dbListControls="edTitle"/>
    <TdbButton Name="bAddPerson" dbActionType="adbNewRecord" dbGeneralTable="person" dbFormName="frmPerson"/>
  </frmOrder>
</main>)";

class SaveAction : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", kSaveTables);
    Dir.Write("forms.xml", kSaveForms);
    Dir.Write("settings.ini", "[DisableUpperCase]\nperson.note\n");
    StartWithoutDialogs();
    Person = FormNamed(u"frmPerson");
    Order = FormNamed(u"frmOrder");
    ASSERT_NE(Person, nullptr);
    ASSERT_NE(Order, nullptr);
    Db()->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Rome'), (3, 'Turin')");
    frmMainFenwic->FillDictionaries(String());
    Db()->OnTrace = [this](const String& s) {
      const std::string t = U8(s);
      if (t.rfind("SELECT", 0) != 0 && t != "PRAGMA data_version" && t != "BEGIN IMMEDIATE" && t != "COMMIT" &&
          t != "ROLLBACK")
        Sent.push_back(t);
    };
  }
  void TearDown() override {
    if (frmMainFenwic) Db()->OnTrace = nullptr;
    TStartUpTest::TearDown();
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // The person form as a new record (the new-record action's preparation), not shown.
  void NewPerson() {
    On<TdbButton>(Person, u"bSave")->dbGeneralTableId = -1;
    On<TdbButton>(Person, u"bExample")->dbGeneralTableId = -1;
    On<TdbButton>(Person, u"bTyped")->dbGeneralTableId = -1;
    On<TdbEdit>(Person, u"edName")->SetText(String());
    On<TdbDateTimePicker>(Person, u"dtBorn")->SetChecked(false);
    On<TdbDateTimePicker>(Person, u"dtStamp")->SetChecked(false);
    On<TdbComboBox>(Person, u"cbCity")->SetItemIndex(0);
  }
  std::string Value(const std::string& Sql) {
    auto q = Db()->Query(Utf8ToString(Sql));
    if (q->IsEmpty()) return "<none>";
    q->First();
    return q->Fields(0)->IsNull() ? "NULL" : U8(q->Fields(0)->AsString());
  }
  std::string LastMessage() { return Dialogs.Shown().empty() ? std::string() : U8(Dialogs.Shown().back().Text); }

  TCustomForm* Person = nullptr;
  TCustomForm* Order = nullptr;
  std::vector<std::string> Sent;
};

// The example of the save: the list's names are found ignoring case, missing and empty ones
// are skipped; texts are single-quoted literals, REAL texts normalised numbers.
TEST_F(SaveAction, InsertAndUpdateStatements) {
  NewPerson();
  On<TdbEdit>(Person, u"edName")->SetText(u"Ann \"Jr\"");
  On<TdbEdit>(Person, u"edHeight")->SetText(u"1,75");
  On<TdbComboBox>(Person, u"cbCity")->SetdbItemID(3);
  auto* save = On<TdbButton>(Person, u"bExample");
  save->Click();
  ASSERT_EQ(Sent.size(), 1u) << LastMessage();
  EXPECT_EQ(Sent[0], "INSERT INTO [person] ([name],[height],[born],id_city) VALUES ('Ann \"Jr\"',1.75,NULL,3);");
  EXPECT_EQ(U8(Person->Hint()), "person");
  EXPECT_EQ(Value("SELECT name FROM person"), "Ann \"Jr\"");

  Sent.clear();
  Db()->ExecuteDirect(u"INSERT INTO person (id, name) VALUES (7, 'x')");
  save->dbGeneralTableId = 7;
  On<TdbEdit>(Person, u"edHeight")->SetText(u"2,5");
  save->Click();
  ASSERT_EQ(Sent.size(), 2u);
  EXPECT_EQ(Sent[1], "UPDATE [person] SET [name]='Ann \"Jr\"',[height]=2.5,[born]=NULL,id_city=3 WHERE id = 7");
  EXPECT_EQ(Value("SELECT height FROM person WHERE id=7"), "2.5");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A REAL edit's text is read as a number the user types (under the test's English settings
// "," groups three digits and is the decimal mark otherwise); a text that is a number in no
// reading ends the save before anything is written, and the message names the field.
TEST_F(SaveAction, NumbersAreChecked) {
  struct {
    const char16_t* Text;
    const char* Written;  // nullptr: refused
  } cases[] = {{u"2,5", "2.5"}, {u"-0.125", "-0.125"}, {u"1e3", "1000"}, {u"1,500", "1500"}, {u"1.2.3", nullptr}, {u"abc", nullptr},
               {u"1e400", nullptr}, {u"nan", nullptr}, {u"1,2,3", nullptr}, {u"2.5; DROP TABLE person", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    NewPerson();
    Sent.clear();
    Dialogs.ClearShown();
    On<TdbEdit>(Person, u"edName")->SetText(u"N");
    On<TdbEdit>(Person, u"edHeight")->SetText(c.Text);
    On<TdbButton>(Person, u"bExample")->Click();
    if (c.Written) {
      ASSERT_EQ(Sent.size(), 1u);
      EXPECT_NE(Sent[0].find(std::string(",") + c.Written + ","), std::string::npos) << Sent[0];
    } else {
      EXPECT_TRUE(Sent.empty());
      EXPECT_EQ(LastMessage(), "height: \"" + U8(c.Text) + "\" is not a number");
      EXPECT_EQ(U8(Dialogs.Shown().back().Title), "Error");
    }
  }
}

// An editable counter writes its typed number, parsed (hexadecimal forms too) and written in
// decimal.
TEST_F(SaveAction, TypedCounterNumbers) {
  struct {
    const char16_t* Text;
    const char* Written;
  } cases[] = {{u"42", "42"}, {u"$10", "16"}, {u"x10", "16"}, {u"12abc", nullptr}, {u"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    NewPerson();
    Sent.clear();
    On<TdbEdit>(Person, u"edName")->SetText(u"C");
    On<TdbEditCount>(Person, u"edCardFree")->SetText(c.Text);
    On<TdbButton>(Person, u"bTyped")->Click();
    if (c.Written) {
      ASSERT_EQ(Sent.size(), 1u);
      EXPECT_EQ(Sent[0], std::string("INSERT INTO [person] ([name],record_count) VALUES ('C',") + c.Written + ");");
    } else {
      EXPECT_TRUE(Sent.empty());
      EXPECT_EQ(LastMessage(), "\"" + U8(c.Text) + "\" Not a number.");
    }
  }
}

// Pickers: a time picker takes its calendar's day, a DATE column whole days; the adjusted
// values show on the form. An unchecked picker writes NULL.
TEST_F(SaveAction, PickersAndCalendars) {
  NewPerson();
  auto* born = On<TdbDateTimePicker>(Person, u"dtBorn");
  auto* stamp = On<TdbDateTimePicker>(Person, u"dtStamp");
  On<TdbMonthCalendar>(Person, u"calDay")->SetDate(EncodeDate(2024, 5, 6));
  born->SetChecked(true);
  born->SetDateTime(EncodeDate(1980, 4, 17) + EncodeTime(15, 30, 0, 0));
  stamp->SetChecked(true);
  stamp->SetDateTime(EncodeDate(2000, 1, 1) + EncodeTime(13, 45, 10, 0));
  On<TdbEdit>(Person, u"edName")->SetText(u"P");
  On<TdbButton>(Person, u"bSave")->Click();
  ASSERT_EQ(Sent.size(), 1u) << LastMessage();
  EXPECT_NE(Sent[0].find("'1980-04-17 00:00:00.000'"), std::string::npos) << Sent[0];
  EXPECT_NE(Sent[0].find("'2024-05-06 13:45:10.000'"), std::string::npos) << Sent[0];
  EXPECT_EQ(U8(stamp->dbStringDateTime()), "2024-05-06 13:45:10.000");
}

// A combo without a selection is left out of an insert and written NULL in an update; a
// parent record ends the insert's lists. An update of the record the form holds writes only
// what changed since it was written (nothing at all when nothing did); an update of a record
// the form was not filled with writes every listed control.
TEST_F(SaveAction, CombosAndParentRecord) {
  NewPerson();
  auto* save = On<TdbButton>(Person, u"bExample");
  save->dbParentTable = u"order";
  save->dbParentTableId = 5;
  On<TdbEdit>(Person, u"edName")->SetText(u"Kid");
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, title) VALUES (5, 'o')");
  save->Click();
  ASSERT_EQ(Sent.size(), 2u);
  EXPECT_EQ(Sent[1], "INSERT INTO [person] ([name],[born],id_order) VALUES ('Kid',NULL,5);");
  save->dbGeneralTableId = static_cast<Integer>(Db()->LastInsertRowId());
  save->Click();
  EXPECT_EQ(Sent.size(), 2u);
  EXPECT_TRUE(Dialogs.Shown().empty());
  On<TdbEdit>(Person, u"edName")->SetText(u"Kid2");
  save->Click();
  EXPECT_EQ(Sent.back(), "UPDATE [person] SET [name]='Kid2' WHERE id = " + std::to_string(save->dbGeneralTableId));
  Db()->ExecuteDirect(u"INSERT INTO person (id, name) VALUES (9, 'x')");
  save->dbGeneralTableId = 9;
  save->Click();
  EXPECT_EQ(Sent.back(), "UPDATE [person] SET [name]='Kid2',[height]=NULL,[born]=NULL,id_city=NULL WHERE id = 9");
}

// Nothing to write: "No data to add." and no statement, for an insert and for an update; a
// save button that no action prepared (id 0) finds no record: a message, the form open.
TEST_F(SaveAction, NothingToWriteAndRecordZero) {
  auto* save = On<TdbButton>(Order, u"bSaveOrder");
  save->dbGeneralTableId = -1;
  save->Click();
  EXPECT_TRUE(Sent.empty());
  EXPECT_EQ(LastMessage(), "No data to add.");
  save->dbListControls = u"nothing";
  save->dbGeneralTableId = 1;
  save->Click();
  EXPECT_TRUE(Sent.empty());

  save->dbListControls = u"edTitle";
  save->dbGeneralTableId = 0;
  On<TdbEdit>(Order, u"edTitle")->SetText(u"T");
  Order->Show();
  Dialogs.ClearShown();
  save->Click();
  EXPECT_EQ(LastMessage(), U8(TLang.Unable_to_determine_the_record_ID));
  EXPECT_EQ(U8(Order->Hint()), "");
  EXPECT_TRUE(Order->Visible());
  Order->Hide();
}

// The counter draws its number with the statement; with dbDoCloseForm off the form stays open
// and the next save inserts again.
TEST_F(SaveAction, CounterAndStayingOpen) {
  NewPerson();
  auto* save = On<TdbButton>(Person, u"bSave");
  auto* card = On<TdbEditCount>(Person, u"edCard");
  card->SetText(u"old");
  On<TdbEdit>(Person, u"edName")->SetText(u"A");
  save->dbDoCloseForm = false;
  Person->Show();
  save->Click();
  EXPECT_TRUE(Person->Visible());
  EXPECT_TRUE(save->dbDoCloseForm);
  EXPECT_EQ(U8(card->Text()), "100");
  save->dbDoCloseForm = false;
  save->Click();
  EXPECT_EQ(U8(card->Text()), "101");
  EXPECT_EQ(Value("SELECT count(*) FROM person"), "2");
  EXPECT_EQ(Value("SELECT max(record_count) FROM person"), "101");
  save->Click();  // closes now
  EXPECT_FALSE(Person->Visible());
}

// Pictures and files: BLOB bytes read back equal; an unchanged picture is left alone by an
// update, a removed one written NULL, NULL; a vanished stored file stops the save first.
TEST_F(SaveAction, PicturesAndFiles) {
  NewPerson();
  const std::string png = packed::PngBytes(9, 7, clRed);
  Dir.Write("p.png", png);
  Dir.Write("doc.bin", std::string("a\0b\xff", 4));
  auto* photo = On<TdbImageDataBase>(Person, u"imPhoto");
  photo->LoadPictureFromFile(Dir.File("p.png"));
  photo->dbFileName = Dir.File("p.png");
  photo->dbImageIsChanged = true;
  auto* doc = On<TdbFileToDatabase>(Person, u"fdDoc");
  doc->dbFileName = Dir.File("doc.bin");
  doc->dbFileIsChanged = true;
  auto* folder = On<TdbFileToDatabase>(Person, u"fdFolder");
  folder->dbFileName = u"/srv/people/ann";
  folder->dbFileIsChanged = true;
  On<TdbEdit>(Person, u"edName")->SetText(u"Pic");
  auto* save = On<TdbButton>(Person, u"bSave");
  save->Click();
  ASSERT_EQ(Sent.size(), 1u) << LastMessage();
  EXPECT_NE(Sent[0].find("[photo],[photo_filename]"), std::string::npos) << Sent[0];
  EXPECT_NE(Sent[0].find(":p1,'" + Dir.Path("p.png") + "'"), std::string::npos) << Sent[0];
  EXPECT_NE(Sent[0].find("[folder_filename]"), std::string::npos);
  EXPECT_FALSE(photo->HasPictureData());  // emptied after the commit, the form closed
  auto q = Db()->Query(u"SELECT id, photo, doc, doc_filename, folder_filename, folder FROM person");
  q->First();
  EXPECT_EQ(std::string(q->Fields(1)->RawBytes()), png);
  EXPECT_EQ(std::string(q->Fields(2)->RawBytes()), std::string("a\0b\xff", 4));
  EXPECT_EQ(U8(q->Fields(4)->AsString()), "/srv/people/ann");
  EXPECT_TRUE(q->Fields(5)->IsNull());
  const Integer id = q->Fields(0)->AsInteger();

  // Update: unchanged picture and files contribute nothing; a removed picture writes NULL.
  save->dbGeneralTableId = id;
  save->dbListControls = u"edName,imPhoto,fdDoc";
  doc->dbFileIsChanged = false;
  photo->dbImageIsChanged = false;
  On<TdbEdit>(Person, u"edName")->SetText(u"Pic2");
  Sent.clear();
  save->Click();
  ASSERT_FALSE(Sent.empty());
  EXPECT_EQ(Sent.back(), "UPDATE [person] SET [name]='Pic2' WHERE id = " + std::to_string(id));
  photo->Clear();
  photo->dbImageIsChanged = true;
  save->Click();
  EXPECT_EQ(Sent.back(), "UPDATE [person] SET [photo]=NULL,[photo_filename]=NULL WHERE id = " + std::to_string(id));

  // A stored file that vanished: a message, nothing written.
  doc->dbFileName = Dir.File("gone.bin");
  doc->dbFileIsChanged = true;
  Sent.clear();
  save->Click();
  EXPECT_TRUE(Sent.empty());
  EXPECT_NE(LastMessage().find("gone.bin"), std::string::npos);
}

// A failing insert (a required field left empty, a trigger that raises) is rolled back: the
// form is as it was, its new picture still shown, no Hint, no refill, the counter's text
// untouched. The empty field is named (by its field name: the form has no labels); the
// trigger's failure reaches the default handler.
TEST_F(SaveAction, FailureLeavesTheFormAsItWas) {
  Db()->ExecuteDirect(u"CREATE TRIGGER no_bob BEFORE INSERT ON person WHEN new.name = 'Bob'"
                      u" BEGIN SELECT RAISE(ABORT, 'Bob is not welcome'); END");
  for (const char16_t* name : {u"", u"Bob"}) {
    SCOPED_TRACE(U8(name));
    NewPerson();
    Dir.Write("p.png", packed::PngBytes(5, 5, clBlue));
    auto* photo = On<TdbImageDataBase>(Person, u"imPhoto");
    photo->LoadPictureFromFile(Dir.File("p.png"));
    photo->dbFileName = Dir.File("p.png");
    photo->dbImageIsChanged = true;
    auto* card = On<TdbEditCount>(Person, u"edCard");
    card->SetText(u"7");
    auto* born = On<TdbDateTimePicker>(Person, u"dtBorn");
    born->SetChecked(true);
    const TDateTime bornValue = EncodeDate(1990, 1, 2) + EncodeTime(10, 0, 0, 0);
    born->SetDateTime(bornValue);
    On<TdbEdit>(Person, u"edName")->SetText(name);
    Person->SetHint(String());
    auto* city = On<TdbComboBox>(Person, u"cbCity");
    city->SetdbItemID(2);
    Person->Show();
    Dialogs.ClearShown();
    if (*name) {
      EXPECT_THROW(On<TdbButton>(Person, u"bSave")->Click(), EDatabaseError);
      EXPECT_TRUE(Dialogs.Shown().empty());
    } else {
      On<TdbButton>(Person, u"bSave")->Click();
      EXPECT_EQ(LastMessage(), "name must be filled in");
    }
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(Value("SELECT count(*) FROM person"), "0");
    EXPECT_TRUE(photo->HasPictureData());
    EXPECT_EQ(U8(card->Text()), "7");
    EXPECT_EQ(born->DateTime(), bornValue);  // the DATE adjustment undone
    EXPECT_EQ(U8(Person->Hint()), "");
    EXPECT_EQ(city->dbItemID(), 2);  // no refill
    EXPECT_TRUE(Person->Visible());
    Person->Hide();
  }
}

// Texts of every shape are stored and read back unchanged through the save and FillForm.
TEST_F(SaveAction, TextsRoundTrip) {
  std::string big(1 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = "'\"\\;%_\n"[i % 7];
  const String texts[] = {u"It's \"quoted\" and 'single'", u"back\\slash \\' \\\"", u"name", u"[person].[name]",
                          u"--comment", String(u"nul\0in", 6), Utf8ToString(big)};
  auto* memo = On<TdbMemo>(Person, u"mmNote");
  auto* save = On<TdbButton>(Person, u"bSave");
  size_t tried = 0;
  for (const String& text : texts) {
    SCOPED_TRACE(U8(text.substr(0, 40)));
    NewPerson();
    On<TdbEdit>(Person, u"edName")->SetText(u"T");
    memo->SetText(text);
    if (memo->Text() != text) continue;  // the control does not hold this text
    ++tried;
    save->Click();
    auto q = Db()->Query(u"SELECT note, id FROM person ORDER BY id DESC LIMIT 1");
    q->First();
    EXPECT_TRUE(q->Fields(0)->AsString() == text);
    memo->SetText(String());
    Application->QueueCall([this] { Person->SetModalResult(mrCancel); });
    auto* show = new TdbButton(frmMainFenwic);
    show->dbGeneralTable = u"person";
    show->dbFormName = u"frmPerson";
    frmMainFenwic->FillForm(q->Fields(1)->AsInteger(), show);
    delete show;
    EXPECT_TRUE(memo->Text() == text);
  }
  EXPECT_GE(tried, 6u);
}

// --- new record, show form, close form ---------------------------------------------------------

// A new record from the main form never saves implicitly; the saved form's table reloads the
// opener's grids. Closing without saving reloads nothing.
TEST_F(SaveAction, NewRecordFromTheMainForm) {
  auto* grid = On<TdbStringGridEx>(frmMainFenwic, u"gridAll");
  const Integer rowsBefore = grid->RowCount();
  bool prepared = false;
  Application->QueueCall([&] {
    prepared = U8(On<TdbEdit>(Person, u"edName")->Text()) == "Nobody" &&
               On<TdbButton>(Person, u"bSave")->dbGeneralTableId == -1 &&
               On<TdbCheckBox>(Person, u"chMember")->State() == cbGrayed &&
               U8(On<TdbEditCount>(Person, u"edCard")->Text()) == "100" && On<TdbComboBox>(Person, u"cbCity")->ItemIndex() == 0;
    On<TdbEdit>(Person, u"edName")->SetText(u"New");
    On<TdbButton>(Person, u"bSave")->Click();
  });
  On<TdbButton>(frmMainFenwic, u"bNewPerson")->Click();
  EXPECT_TRUE(prepared);
  EXPECT_EQ(Sent.size(), 1u);
  EXPECT_EQ(grid->RowCount(), rowsBefore + 1);

  Sent.clear();
  Application->QueueCall([&] { On<TdbButton>(Person, u"bClose")->Click(); });
  On<TdbButton>(frmMainFenwic, u"bNewPerson")->Click();
  EXPECT_TRUE(Sent.empty());
  EXPECT_EQ(grid->RowCount(), rowsBefore + 1);
}

// On an editing form the new-record button saves that form first, once: the new record
// becomes the parent of the person added from it, and the opener's grids of that table are
// filtered by it.
TEST_F(SaveAction, NewRecordFromAnEditingFormSavesItOnce) {
  auto* add = On<TdbButton>(Order, u"bAddPerson");
  auto* orderSave = On<TdbButton>(Order, u"bSaveOrder");
  bool checked = false;
  Application->QueueCall([&] {
    // The order form is open; two persons are added from it.
    On<TdbEdit>(Order, u"edTitle")->SetText(u"First order");
    Application->QueueCall([&] {
      On<TdbEdit>(Person, u"edName")->SetText(u"Child one");
      On<TdbButton>(Person, u"bSave")->Click();
    });
    add->Click();
    Application->QueueCall([&] {
      On<TdbEdit>(Person, u"edName")->SetText(u"Child two");
      On<TdbButton>(Person, u"bSave")->Click();
    });
    add->Click();
    checked = U8(add->dbParentTable) == "order" && add->dbParentTableId > 0 && orderSave->dbGeneralTableId == add->dbParentTableId;
    Order->SetModalResult(mrCancel);
  });
  On<TdbButton>(frmMainFenwic, u"bNewOrder")->Click();
  EXPECT_TRUE(checked);
  EXPECT_EQ(Value("SELECT count(*) FROM [order]"), "1");
  EXPECT_EQ(Value("SELECT count(*) FROM person WHERE id_order = (SELECT id FROM [order])"), "2");
}

// An editing form whose implicit save writes nothing stops the new-record action.
TEST_F(SaveAction, NewRecordStopsWhenTheImplicitSaveWritesNothing) {
  auto* add = On<TdbButton>(Order, u"bAddPerson");
  add->dbParentTable.clear();
  On<TdbEdit>(Order, u"edTitle")->SetText(String());
  On<TdbButton>(Order, u"bSaveOrder")->dbGeneralTableId = -1;
  add->Click();
  EXPECT_EQ(LastMessage(), "No data to add.");
  EXPECT_FALSE(Person->Visible());
  EXPECT_TRUE(On<TdbButton>(Order, u"bSaveOrder")->dbDoCloseForm);
  EXPECT_TRUE(Sent.empty());
}

// Show form: save buttons at -1, self-loading grids run; adbNone does nothing.
TEST_F(SaveAction, ShowFormAndNone) {
  On<TdbButton>(Person, u"bSave")->dbGeneralTableId = 12;
  auto* grid = On<TdbStringGridEx>(Person, u"gridPersonAuto");
  bool ready = false;
  Application->QueueCall([&] {
    ready = On<TdbButton>(Person, u"bSave")->dbGeneralTableId == -1 && grid->dbIfUsed && grid->RowCount() == 3;
    On<TdbButton>(Person, u"bClose")->Click();
  });
  On<TdbButton>(frmMainFenwic, u"bShowPerson")->Click();
  EXPECT_TRUE(ready);
  On<TdbButton>(frmMainFenwic, u"bNothing")->Click();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(Sent.empty());
}

using SaveActionDeathTest = SaveAction;

TEST_F(SaveActionDeathTest, CloseOnTheMainFormQuits) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        On<TdbButton>(frmMainFenwic, u"bQuit")->Click();
        std::_Exit(Application->Terminated() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
