// A record deleted behind an open form, in the sample application and in a small application
// of its own, each over a real sqlite.db in a temporary application folder: its Save (clicked,
// or run implicitly before a new dependent record) writes into no other record, tells the user
// that the record is gone and leaves the form open; a delete of a record already gone deletes
// nothing and reloads the list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/UITest.h"
#include "tests/app/OtherUser.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {


// The row of a grid whose column Col shows Text (-1: none).
Integer RowOf(TdbStringGridEx* Grid, Integer Col, const char* Text) {
  for (Integer r = 0; r < Grid->RowCount(); ++r)
    if (U8(Grid->Cells(Col, r)) == Text) return r;
  return -1;
}

// A user's double click on the row of the grid that shows Text in column Col.
void DoubleClickRow(TdbStringGridEx* Grid, Integer Col, const char* Text) {
  const Integer row = RowOf(Grid, Col, Text);
  ASSERT_GE(row, 0) << Text;
  Grid->ScrollToRow(row);
  const TRect r = Grid->GetCellRect(Col, row);
  SimulateDblClick(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}


class RecordGone : public TStartUpTest {
 protected:
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const TDialogRequest& r : Dialogs.Shown())
      if (r.Kind == TDialogKind::Message) out.push_back(U8(r.Title) + ": " + U8(r.Text));
    return out;
  }
  std::string GoneMessage() { return U8(TLang.Error) + ": " + U8(TLang.The_record_no_longer_exists); }
};

// --- the people sample --------------------------------------------------------------------------

class RecordGoneOnSample : public RecordGone {
 protected:
  void SetUp() override {
    RecordGone::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    StartWithoutDialogs();
    RunScript(frmMainFenwic->SQLConnection, 
        u"INSERT INTO country (id, name) VALUES (1, 'Norway');"
        u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1);"
        u"INSERT INTO person (id, record_count, name, born, phone, id_city) VALUES"
        u" (1, 1, 'Ann Lee', '1980-04-17 00:00:00.000', '555-0101', 1),"
        u" (2, 2, 'Bo Chen', '1990-01-02 00:00:00.000', '555-0202', 2),"
        u" (3, 3, 'Cy Diaz', NULL, '555-0303', 1)");
    frmMainFenwic->FillDictionaries(String());
    Main = On<TdbStringGridEx>(frmMainFenwic, u"gridPeople");
    Main->dbExecute();
    Person = FormNamed(u"frmPerson");
    ASSERT_NE(Person, nullptr);
    Other = std::make_unique<TOtherUser>(Dir.File("sqlite.db"));
  }
  // Every person as "name|born|phone|record_count", read through the other connection.
  std::vector<std::string> People() {
    std::vector<std::string> out;
    auto q = Other->Db.Query(u"SELECT name, born, phone, record_count FROM person ORDER BY id");
    for (q->First(); !q->Eof(); q->Next())
      out.push_back(U8(q->Fields(0)->AsString()) + "|" + U8(q->Fields(1)->AsString()) + "|" +
                    U8(q->Fields(2)->AsString()) + "|" + U8(q->Fields(3)->AsString()));
    return out;
  }
  // While the person form is open: Act runs, then the form is closed if it is still open.
  void WithPersonForm(const std::function<void()>& Act) {
    Application->QueueCall([this, Act] {
      Act();
      if (Person->Visible()) On<TdbButton>(Person, u"bClose")->Click();
    });
  }
  TdbStringGridEx* Main = nullptr;
  TCustomForm* Person = nullptr;
  std::unique_ptr<TOtherUser> Other;
};

// The user's own steps: open Ann and close her form; delete Bergen in "Cities" (Bo goes with
// it); the main list still shows Bo. Deleting Bo from the list then deletes nothing and
// reloads the list, without an error. Another user deletes Cy: opening Cy from the list, which
// still shows her, says at once that the record is gone, opens no form (which would show the
// previous record's card number, country and city) and reloads the list.
TEST_F(RecordGoneOnSample, OpenAndDeleteOfARecordDeletedElsewhere) {
  const std::vector<std::string> before = People();
  const Integer nameCol = 2;
  bool annShown = false;
  WithPersonForm([&] { annShown = U8(On<TdbEdit>(Person, u"edName")->Text()) == "Ann Lee"; });
  DoubleClickRow(Main, nameCol, "Ann Lee");
  EXPECT_TRUE(annShown);

  TCustomForm* cities = FormNamed(u"frmCities");
  ASSERT_NE(cities, nullptr);
  Application->QueueCall([&] {
    auto* grid = On<TdbStringGridEx>(cities, u"gridCities");
    const Integer row = RowOf(grid, 0, "Bergen");
    ASSERT_GE(row, 0);
    grid->SelectCell(0, row);
    Dialogs.Answer(mrYes);
    On<TdbButton>(cities, u"bDeleteCity")->Click();
    On<TdbButton>(cities, u"bCloseCities")->Click();
  });
  On<TdbButton>(frmMainFenwic, u"bCities")->Click();
  ASSERT_EQ(Other->Value(u"SELECT COUNT(*) FROM person WHERE id = 2"), "0");
  ASSERT_GE(RowOf(Main, nameCol, "Bo Chen"), 0);  // the list is not reloaded
  std::vector<std::string> expected = before;
  expected.erase(expected.begin() + 1);  // Bo, with Bergen

  // Delete Bo, already gone: nothing is deleted, the list is reloaded, only the question shows.
  Dialogs.ClearShown();
  Main->SelectCell(nameCol, RowOf(Main, nameCol, "Bo Chen"));
  Dialogs.Answer(mrYes);
  On<TdbButton>(frmMainFenwic, u"bDelete")->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Title, TLang.Confirm);
  EXPECT_EQ(People(), expected);
  EXPECT_EQ(RowOf(Main, nameCol, "Bo Chen"), -1);
  EXPECT_EQ(Main->RowCount(), 2);

  // Open Cy, deleted by another user.
  Other->Db.ExecuteDirect(u"DELETE FROM person WHERE id = 3");
  expected.pop_back();
  Dialogs.ClearShown();
  bool formShown = false;
  WithPersonForm([&] { formShown = Person->Visible(); });
  DoubleClickRow(Main, nameCol, "Cy Diaz");
  ProcessPendingEvents();
  EXPECT_FALSE(formShown);
  EXPECT_FALSE(Person->Visible());
  EXPECT_EQ(Messages(), std::vector<std::string>{GoneMessage()});
  EXPECT_EQ(RowOf(Main, nameCol, "Cy Diaz"), -1);
  EXPECT_EQ(Main->RowCount(), 1);
  EXPECT_EQ(People(), expected);
}

// Another user deletes the record that this user has open (two connections on one database
// file): the save writes nothing, the user reads that the person was deleted, the form offers
// only Close, which asks nothing, and the file is not held locked while the message is shown,
// so the other user can go on writing.
TEST_F(RecordGoneOnSample, SaveOfARecordDeletedByAnotherUser) {
  const std::vector<std::string> before = People();
  // A save button that no action prepared still holds 0 and keeps its own message (the form
  // shown before with Ann).
  WithPersonForm([] {});
  Main->SelectCell(2, RowOf(Main, 2, "Ann Lee"));
  On<TdbButton>(frmMainFenwic, u"bShow")->Click();
  On<TdbButton>(Person, u"bSave")->dbGeneralTableId = 0;
  Person->Show();
  On<TdbButton>(Person, u"bSave")->Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{U8(TLang.Error) + ": " + U8(TLang.Unable_to_determine_the_record_ID)});
  EXPECT_TRUE(Person->Visible());
  Person->Hide();
  EXPECT_EQ(People(), before);
  Dialogs.ClearShown();

  bool otherCouldWrite = false;
  std::string otherError;
  Dialogs.OnDialog = [&](const TDialogRequest& Q, TDialogResponse& R) {
    // Closing the form, whose phone the user changed, asks: the changes are discarded.
    if (Q.Text == TLang.Save_the_changes) {
      R.Result = mrNo;
      return true;
    }
    try {
      Other->Db.ExecuteDirect(u"INSERT INTO country (name) VALUES ('Peru')");
      otherCouldWrite = true;
    } catch (const Exception& e) {
      otherError = U8(e.Message());
    }
    R.Result = mrOk;
    return true;
  };
  bool openAfterSave = false;
  WithPersonForm([&] {
    Other->Db.ExecuteDirect(u"DELETE FROM person WHERE id = 3");
    On<TdbEdit>(Person, u"edPhone")->SetText(u"555-9999");
    On<TdbButton>(Person, u"bSave")->Click();
    openAfterSave = Person->Visible();
  });
  Main->SelectCell(2, RowOf(Main, 2, "Cy Diaz"));
  On<TdbButton>(frmMainFenwic, u"bShow")->Click();
  EXPECT_TRUE(openAfterSave);
  EXPECT_FALSE(Person->Visible());
  EXPECT_EQ(Messages(), (std::vector<std::string>{U8(TLang.Error) + ": " +
                                                  U8(Format(TLang.The_record_was_deleted_only_close,
                                                            {u"Person", u"\"Cy Diaz\""}))}));
  EXPECT_TRUE(otherCouldWrite) << otherError;
  std::vector<std::string> expected = before;
  expected.pop_back();  // Cy, deleted by the other user
  EXPECT_EQ(People(), expected);
  EXPECT_EQ(Other->Value(u"SELECT COUNT(*) FROM person WHERE phone = '555-9999'"), "0");
}

// --- a form opened from a look-up combo, with a new-record button ------------------------------

const char* kGoneTables = R"([city]
isdictionary=1
-name=TEXT

[district]
-name=TEXT
^id_city=city
)";

const char* kGoneForms = R"(<main>
  <frmMain Caption="Main">
    <TdbComboBox Name="cbCity" dbForeignKey="district.id_city" dbField="name" dbSort="True"/>
    <TdbButton Name="bShowCity" dbActionType="adbShowRecord" dbResultControl="cbCity" dbFormName="frmCity"/>
  </frmMain>
  <frmCity Caption="City">
    <TdbEdit Name="edName" dbTable="city" dbField="name"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="city" dbListControls="edName"/>
    <TdbButton Name="bNewDistrict" dbActionType="adbNewRecord" dbGeneralTable="district" dbFormName="frmDistrict"/>
    <TdbButton Name="bClose" dbActionType="adbCloseForm"/>
  </frmCity>
  <frmDistrict Caption="District">
    <TdbEdit Name="edName" dbTable="district" dbField="name"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="district" dbListControls="edName"/>
  </frmDistrict>
</main>)";

// The form of the city chosen in a look-up combo, the city deleted by another user meanwhile:
// the new-district button finds the form's record gone. Nothing is written (no implicit save
// of the city, no district form), the user is told that the city was deleted, the city form
// stays open with only Close, and closing it asks nothing though its name was changed.
TEST_F(RecordGone, ImplicitSaveOnAFormOpenedFromALookUp) {
  Dir.Write("tables.ini", kGoneTables);
  Dir.Write("forms.xml", kGoneForms);
  StartWithoutDialogs();
  RunScript(frmMainFenwic->SQLConnection, 
      u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Lima');"
      u"INSERT INTO district (id, name, id_city) VALUES (1, 'Frogner', 1)");
  frmMainFenwic->FillDictionaries(String());
  TOtherUser other(Dir.File("sqlite.db"));
  auto* combo = On<TdbComboBox>(frmMainFenwic, u"cbCity");
  combo->SetdbItemID(2);
  TCustomForm* city = FormNamed(u"frmCity");
  TCustomForm* district = FormNamed(u"frmDistrict");
  ASSERT_TRUE(city && district);

  bool loaded = false, openAfter = false, districtShown = false;
  std::string parentTable = "?";
  Application->QueueCall([&] {
    loaded = U8(On<TdbEdit>(city, u"edName")->Text()) == "Lima";
    parentTable = U8(On<TdbButton>(city, u"bNewDistrict")->dbParentTable);
    other.Db.ExecuteDirect(u"DELETE FROM city WHERE id = 2");
    On<TdbEdit>(city, u"edName")->SetText(u"Lima Norte");
    Application->QueueCall([&] {
      // Runs inside the district form's modal loop if that form opens.
      districtShown = district->Visible();
      if (districtShown) district->Close();
    });
    On<TdbButton>(city, u"bNewDistrict")->Click();
    openAfter = city->Visible();
    ProcessPendingEvents();
    // The name typed stays unsaved: closing asks nothing.
    city->Close();
  });
  On<TdbButton>(frmMainFenwic, u"bShowCity")->Click();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(parentTable, "");  // no parent: the new-record button saves the city first
  EXPECT_TRUE(openAfter);
  EXPECT_FALSE(districtShown);
  EXPECT_FALSE(city->Visible());
  EXPECT_EQ(Messages(), (std::vector<std::string>{U8(TLang.Error) + ": " +
                                                  U8(Format(TLang.The_record_was_deleted_only_close,
                                                            {u"City", u"\"Lima\""}))}));
  EXPECT_EQ(other.Value(u"SELECT group_concat(name, ',') FROM (SELECT name FROM city ORDER BY id)"), "Oslo");
  EXPECT_EQ(other.Value(u"SELECT group_concat(name, ',') FROM district"), "Frogner");
}

}  // namespace
