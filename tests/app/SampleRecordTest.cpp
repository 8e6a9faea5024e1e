// The people sample with a filled database: its look-up lists and a person shown in its form
// with country, city and photo. With FENWIC_SCREENSHOT_DIR set (e.g. to docs/ under Xvfb) the
// shown person form is saved there as app-person-form.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/UITest.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

// A portrait: a head and shoulders on a soft background, as PNG bytes.
std::string Portrait() {
  // The same bytes have to come out of each call: the form test below stores one portrait and
  // compares the blob with a second one. Nothing drawn here may depend on time or chance.
  TBitmap b(120, 150, pf24bit);
  TCanvas* c = b.Canvas();
  for (Integer y = 0; y < 150; ++y) {
    // Integer division makes a slow gradient: row 0 is (200, 214, 230), and row 149 is (151, 177,
    // 230) because 149 / 3 is 49 and 149 / 4 is 37.
    c->Pen()->SetColor(RGB(200 - y / 3, 214 - y / 4, 230));
    c->MoveTo(0, y);
    c->LineTo(120, y);
  }
  c->Pen()->SetColor(RGB(60, 70, 90));
  c->Brush()->SetColor(RGB(60, 70, 90));
  // The ellipse reaches down to 190 on a bitmap 150 high, so its lower part is cut off and the
  // shoulders run out of the picture.
  c->Ellipse(14, 104, 106, 190);  // shoulders
  c->Pen()->SetColor(RGB(233, 196, 160));
  c->Brush()->SetColor(RGB(233, 196, 160));
  c->Ellipse(36, 30, 84, 92);  // face
  c->Pen()->SetColor(RGB(90, 60, 40));
  c->Brush()->SetColor(RGB(90, 60, 40));
  c->Chord(34, 24, 86, 70, 86, 48, 34, 48);  // hair
  TPngImage png;
  png.Assign(&b);
  TMemoryStream out;
  png.SaveToStream(&out);
  return out.Bytes();
}

class SampleRecord : public TStartUpTest {};

TEST_F(SampleRecord, PersonShownWithCountryCityAndPhoto) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  StartWithoutDialogs();
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  // Parents go in before children and carry fixed ids, so the links can be written as plain
  // numbers: Marco's id_city 4 is Milan, whose id_country 2 is Italy.
  RunScript(db, 
      u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1), (3, 'Rome', 2),"
      u" (4, 'Milan', 2), (5, 'Turin', 2);"
      u"INSERT INTO person (record_count, name, born, phone, is_member, id_city) VALUES"
      u" (1, 'Ann Lee', '1980-04-17 00:00:00.000', '555-0101', 1, 2)");
  const std::string photo = Portrait();
  TParams params;
  // The PNG holds arbitrary bytes, so it travels as a blob parameter; the name has to match :photo
  // in the statement.
  params.CreateParam(ftBlob, u"photo", ptInput)->SetAsBytes(TBytes(photo.begin(), photo.end()));
  db->Execute(
      u"INSERT INTO person (record_count, name, born, phone, is_member, id_city, photo, photo_filename, notes)"
      u" VALUES (2, 'Marco Bellini', '1984-09-03 00:00:00.000', '+39 06 5550 1234', 1, 4, :photo, 'marco.png',"
      u" 'Joined in spring.')",
      &params);
  // The rows were written by SQL and not through the forms, so the lists are filled again before
  // anything is shown.
  frmMainFenwic->FillDictionaries(String());
  frmMainFenwic->FillDictionaries(u"person");

  auto* show = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bShow"));
  ASSERT_NE(show, nullptr);
  TCustomForm* person = FormNamed(u"frmPerson");
  ASSERT_NE(person, nullptr);
  // A name that is absent, or is not a control, yields "<missing>", so the comparison fails with a
  // readable value.
  auto text = [person](const char16_t* name) {
    auto* c = dynamic_cast<TControl*>(person->FindComponent(name));
    return c ? U8(c->Text()) : std::string("<missing>");
  };
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  // An unset and an empty variable are treated alike: the picture then goes to the test's own
  // folder.
  const String file = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"app-person-form.png"
                                        : Dir.File("app-person-form.png");
  bool inspected = false;
  // Queued before FillForm, which returns only when the form closes; the call runs while the form
  // is open. Capturing locals by reference works because they outlive that wait.
  Application->QueueCall([&] {
    inspected = true;
    EXPECT_EQ(text(u"edName"), "Marco Bellini");
    EXPECT_EQ(text(u"edCard"), "2");
    EXPECT_EQ(text(u"edPhone"), "+39 06 5550 1234");
    // The person row holds only the city, so the country shown has to be found through it: city 4,
    // then country 2.
    EXPECT_EQ(text(u"cbCountry"), "Italy");
    EXPECT_EQ(text(u"cbCity"), "Milan");
    EXPECT_EQ(text(u"mmNotes"), "Joined in spring.");
    auto* city = dynamic_cast<TdbComboBox*>(person->FindComponent(u"cbCity"));
    // The table has five cities; a count of 5 here would mean the list was not narrowed to the
    // country.
    EXPECT_EQ(city->Items()->Count(), 3);  // the cities of Italy
    auto* picture = dynamic_cast<TdbImageDataBase*>(person->FindComponent(u"imPhoto"));
    EXPECT_EQ(U8(picture->dbFileName), "marco.png");
    // 120 is the width of the bitmap drawn in Portrait, so the stored blob was decoded back into a
    // picture.
    EXPECT_EQ(picture->Picture()->Width(), 120);
    auto* born = dynamic_cast<TdbDateTimePicker*>(person->FindComponent(u"dtBorn"));
    EXPECT_TRUE(born->Checked());
    // Pending painting is finished before the picture is taken.
    person->Repaint();
    Application->ProcessMessages();
    SaveControlScreenshot(person, file);
    // Ends the modal form; without it FillForm would not return and the test would hang.
    person->SetModalResult(mrCancel);
  });
  // The insert named no id, and Marco is the second person added, so his id is 2. The button tells
  // FillForm which table and form to use.
  frmMainFenwic->FillForm(2, show);
  // Guards the queued checks: had the call never run, none of them could have failed.
  EXPECT_TRUE(inspected);
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A user picks an entry of a combo: the selection changes and the change handler runs.
void Pick(TComponent* Form, const char16_t* Combo, const char16_t* Text) {
  auto* c = dynamic_cast<TdbComboBox*>(Form->FindComponent(Combo));
  // A fatal assertion leaves only this helper; the calling test goes on with its next line.
  ASSERT_NE(c, nullptr);
  const Integer i = c->Items()->IndexOf(Text);
  ASSERT_GE(i, 0) << U8(Text);
  c->SetItemIndex(i);
  // The handler is called here by hand, after the index is set, so that it sees the new selection.
  if (c->OnChange) c->OnChange(c);
}

// Replaces the whole text in one step and, unlike Pick, calls no handler: anything that should
// follow typing has to react to SetText itself.
void Type(TComponent* Form, const char16_t* Control, const String& Text) {
  auto* c = dynamic_cast<TControl*>(Form->FindComponent(Control));
  ASSERT_NE(c, nullptr);
  c->SetText(Text);
}

// When the button opens a modal form, Click returns only after that form closes, so the input for
// the form must be queued beforehand.
void Press(TComponent* Form, const char16_t* Button) {
  auto* b = dynamic_cast<TdbButton*>(Form->FindComponent(Button));
  ASSERT_NE(b, nullptr);
  b->Click();
}

// As a new user: a country, a city of it and a person with a photo, a document and a folder,
// each from its form; the rows are in the database and the list shows the person.
TEST_F(SampleRecord, ANewUserFillsTheDatabaseFromTheForms) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Start();
  TCustomForm* country = FormNamed(u"frmCountry");
  TCustomForm* city = FormNamed(u"frmCity");
  TCustomForm* person = FormNamed(u"frmPerson");
  ASSERT_TRUE(country && city && person);
  Application->QueueCall([&] {
    Type(country, u"edName", u"Norway");
    Press(country, u"bSave");
  });
  Press(frmMainFenwic, u"bCountries");
  TCustomForm* cities = FormNamed(u"frmCities");
  ASSERT_NE(cities, nullptr);
  // Two levels, because two forms open in turn: the outer call runs in the city list, and queues
  // the inner one just before bNewCity opens the city form. bCloseCities is reached only after
  // that form has closed.
  Application->QueueCall([&] {
    Application->QueueCall([&] {
      Type(city, u"edName", u"Oslo");
      Pick(city, u"cbCountry", u"Norway");
      Press(city, u"bSave");
    });
    Press(cities, u"bNewCity");
    Press(cities, u"bCloseCities");
  });
  Press(frmMainFenwic, u"bCities");

  Dir.Write("me.png", Portrait());
  Dir.Write("cv.txt", "curriculum");
  Application->QueueCall([&] {
    Type(person, u"edName", u"Ann Lee");
    Type(person, u"edPhone", u"555-0101");
    // Country before city, since the choice of cities depends on the country.
    Pick(person, u"cbCountry", u"Norway");
    Pick(person, u"cbCity", u"Oslo");
    // Each answer is set before the click that asks for it, as the dialog is answered during the
    // click.
    Dialogs.AnswerFile(Dir.File("me.png"));
    dynamic_cast<TdbImageDataBase*>(person->FindComponent(u"imPhoto"))->OpenImageClick(nullptr);
    Dialogs.AnswerFile(Dir.File("cv.txt"));
    dynamic_cast<TdbFileToDatabase*>(person->FindComponent(u"fdDocument"))->SelectFileClick(nullptr);
    Dialogs.AnswerFolder(Dir.Dir());
    dynamic_cast<TdbFileToDatabase*>(person->FindComponent(u"fdFolder"))->SelectFileClick(nullptr);
    Press(person, u"bSave");
  });
  Press(frmMainFenwic, u"bNew");
  // File and folder dialogs are expected here; only a message counts as a failure, and its text is
  // reported.
  for (const TDialogRequest& r : Dialogs.Shown())
    if (r.Kind == TDialogKind::Message) ADD_FAILURE() << U8(r.Text);

  TSQLConnection* db = frmMainFenwic->SQLConnection;
  // The inner joins drop a person whose city or country link is not set, so a lost link shows as a
  // record count of 0.
  auto q = db->Query(
      u"SELECT p.name, c.name, k.name, p.record_count, p.photo, p.photo_filename, p.document, p.folder_filename"
      u" FROM person p JOIN city c ON c.id = p.id_city JOIN country k ON k.id = c.id_country");
  ASSERT_EQ(q->RecordCount(), 1);
  q->First();
  EXPECT_EQ(U8(q->Fields(0)->AsString()), "Ann Lee");
  EXPECT_EQ(U8(q->Fields(1)->AsString()), "Oslo");
  EXPECT_EQ(U8(q->Fields(2)->AsString()), "Norway");
  EXPECT_EQ(U8(q->Fields(3)->AsString()), "1");
  EXPECT_EQ(std::string(q->Fields(4)->RawBytes()), Portrait());
  // A photo chosen through the dialog is stored with its full path.
  EXPECT_EQ(U8(q->Fields(5)->AsString()), Dir.Path("me.png"));
  EXPECT_EQ(std::string(q->Fields(6)->RawBytes()), "curriculum");
  EXPECT_FALSE(q->Fields(7)->AsString().empty());
  auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->RowCount(), 1);
}

// One person's whole road through the sample, checked in the database file through a second
// connection after each step: search as the user types, new, save, open, update, the members
// list with its hidden id, delete with confirmation (the answer No first).
TEST_F(SampleRecord, TheWholeRoad) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Start();
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  RunScript(db, 
      u"INSERT INTO country (id, name) VALUES (1, 'Norway');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1);"
      u"INSERT INTO person (record_count, name, phone, is_member, id_city) VALUES (1, 'Kari Nordmann', '1', 1, 1)");
  frmMainFenwic->FillDictionaries(String());
  frmMainFenwic->FillDictionaries(u"person");
  // A separate connection sees only committed rows, so each count also proves that the step before
  // it was committed.
  TSQLConnection check(nullptr);
  check.Params()->Add(u"Database=" + db->Params()->Values(u"Database"));
  check.Open();
  // The condition is pasted in as SQL; "1" is true for each row and so counts the whole table.
  auto count = [&](const char16_t* where) {
    auto q = check.Query(String(u"SELECT COUNT(*) FROM person WHERE ") + where);
    q->First();
    return q->Fields(0)->AsInteger();
  };
  auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
  ASSERT_NE(grid, nullptr);
  TCustomForm* person = FormNamed(u"frmPerson");
  // Reads the grid afresh on each call. The name is in column 2 of the search list, but in column
  // 0 of the members list.
  auto names = [&] {
    std::vector<std::string> out;
    for (Integer r = 0; r < grid->RowCount(); ++r) out.push_back(U8(grid->Cells(2, r)));
    return out;
  };
  // Selects the first row whose cell matches; without a match the test is marked failed but
  // continues.
  auto select = [&](const char* name, Integer col) {
    for (Integer r = 0; r < grid->RowCount(); ++r)
      if (U8(grid->Cells(col, r)) == name) return grid->SelectCell(col, r);
    ADD_FAILURE() << name;
  };

  // New person, saved.
  Application->QueueCall([&] {
    Type(person, u"edName", u"Ola Hansen");
    Pick(person, u"cbCountry", u"Norway");
    Pick(person, u"cbCity", u"Bergen");
    Press(person, u"bSave");
  });
  Press(frmMainFenwic, u"bNew");
  // Bergen is city 2, and the counter continues after Kari's 1.
  EXPECT_EQ(count(u"name = 'Ola Hansen' AND id_city = 2 AND record_count = 2"), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Kari Nordmann", "Ola Hansen"}));

  // Search as the user types; the footer counts the rows.
  Type(frmMainFenwic, u"edSearchName", u"ola");
  // Lower-case "ola" has to find "Ola Hansen", so the search ignores case.
  EXPECT_EQ(names(), std::vector<std::string>{"Ola Hansen"});
  EXPECT_TRUE(grid->Options().Contains(goFooter));
  Type(frmMainFenwic, u"edSearchName", String());
  EXPECT_EQ(grid->RowCount(), 2);

  // Open, update the phone and the member flag.
  select("Ola Hansen", 2);
  // Kept outside the queued call so that the name the form opened with can be checked after it
  // closes.
  std::string loaded;
  Application->QueueCall([&] {
    auto* name = dynamic_cast<TControl*>(person->FindComponent(u"edName"));
    loaded = U8(name->Text());
    Type(person, u"edPhone", u"555-0199");
    dynamic_cast<TdbCheckBox*>(person->FindComponent(u"chMember"))->SetState(cbChecked);
    Press(person, u"bSave");
  });
  Press(frmMainFenwic, u"bShow");
  EXPECT_EQ(loaded, "Ola Hansen");
  EXPECT_EQ(count(u"name = 'Ola Hansen' AND phone = '555-0199' AND is_member = 1"), 1);
  // Still two rows: the save changed the open record and did not insert another.
  EXPECT_EQ(count(u"1"), 2);

  // The members list: the check box set, its id column hidden; the id still opens the record.
  auto* member = dynamic_cast<TdbCheckBox*>(frmMainFenwic->FindComponent(u"chMember"));
  ASSERT_NE(member, nullptr);
  member->SetState(cbChecked);
  if (member->OnClick) member->OnClick(member);
  // Both are members by now: Kari from the script, Ola through the check box saved above.
  ASSERT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(U8(grid->Columns()->Item(0)->Header()->Caption()), "Name");
  select("Ola Hansen", 0);
  std::string opened;
  Application->QueueCall([&] {
    opened = U8(dynamic_cast<TControl*>(person->FindComponent(u"edName"))->Text());
    Press(person, u"bClose");
  });
  Press(frmMainFenwic, u"bShow");
  EXPECT_EQ(opened, "Ola Hansen");

  // Back to the search; delete: No keeps the person, Yes deletes it and the list shows the rest.
  Press(frmMainFenwic, u"bSearch");
  select("Ola Hansen", 2);
  Dialogs.Answer(mrNo);
  Press(frmMainFenwic, u"bDelete");
  EXPECT_EQ(count(u"1"), 2);
  // The row is not selected again: the selection has to survive the answer No for this second
  // press to delete the same person.
  Dialogs.Answer(mrYes);
  Press(frmMainFenwic, u"bDelete");
  EXPECT_EQ(count(u"name = 'Ola Hansen'"), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"Kari Nordmann"});
  // The delete questions are messages too, so those with the confirm title are let through and any
  // other fails the test.
  for (const TDialogRequest& r : Dialogs.Shown())
    if (r.Kind == TDialogKind::Message && r.Title != TLang.Confirm) ADD_FAILURE() << U8(r.Text);
}

}  // namespace
