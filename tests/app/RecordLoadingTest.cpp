// Loading a record into an editing form, the look-up lists and the chains of dependent combos,
// over a start-up of a small order application in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/app/PackedPicturesWriter.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kLoadingTables = R"([country]
isdictionary=1
-name=TEXT

[city]
isdictionary=1
-name=TEXT
>id_country=country

[district]
-name=TEXT
>id_city=city

[customer]
isdictionary=1
-name=TEXT
_photo=IMAGE

[person]
-surname=TEXT
-name=TEXT
%initials=substr([person].[name],1,1) || '.'

[order]
*record_count=1
_title=TEXT
_amount=REAL
_due=DATE
_paid=BOOLEAN
_note=TEXT
_picture=IMAGE
_doc=FILE
>id_customer=customer
>id_city=city
>id_district=district
)";

const char* kLoadingForms = R"(<main>
  <frmMain Caption="Orders">
    <TdbComboBox Name="cbMainCity" dbForeignKey="order.id_city" dbField="name" dbSort="True" dbDefaultID="0"/>
    <TdbComboBox Name="cbPerson" dbForeignKey="order.id_person" dbField="{surname}, {name}" dbSort="True"/>
    <TdbComboBox Name="cbBroken" dbForeignKey="order.id_person" dbField="{surname, {name"/>
    <TdbComboBox Name="cbCalc" dbForeignKey="order.id_person" dbField="{initials} {surname}" dbSort="True"/>
    <TdbButton Name="bShow" dbActionType="adbShowRecord" dbGeneralTable="order" dbFormName="frmOrder"/>
    <TdbButton Name="bNowhere" dbActionType="adbShowRecord" dbGeneralTable="order" dbFormName="frmNone"/>
  </frmMain>
  <frmOrder Caption="Order">
    <TdbEditCount Name="edCount" dbTable="order"/>
    <TdbEdit Name="edTitle" dbTable="order" dbField="title"/>
    <TdbEdit Name="edAmount" dbTable="order" dbField="amount"/>
    <TdbEdit Name="edCustomer" dbTable="customer" dbField="name"/>
    <TdbMemo Name="mmNote" dbTable="order" dbField="note"/>
    <TdbCheckBox Name="chPaid" dbTable="order" dbField="paid" AllowGrayed="True"/>
    <TdbDateTimePicker Name="dtDue" dbTable="order" dbField="due" dbCalendarControl="calDue"/>
    <TdbMonthCalendar Name="calDue"/>
    <TdbComboBox Name="cbCustomer" dbForeignKey="order.id_customer" dbField="name" dbDefaultID="0"/>
    <TdbComboBox Name="cbCountry" dbForeignKey="city.id_country" dbField="name" dbSort="True"/>
    <TdbComboBox Name="cbCity" dbForeignKey="order.id_city" dbField="name" dbSort="True" dbParentCombo="cbCountry"/>
    <TdbComboBox Name="cbDistrict" dbForeignKey="order.id_district" dbField="name" dbParentCombo="cbCity"/>
    <TdbImageDataBase Name="imPicture" dbTable="order" dbField="picture"/>
    <TdbImageDataBase Name="imCustomer" dbTable="customer" dbField="photo"/>
    <TdbFileToDatabase Name="fdDoc" dbTable="order" dbField="doc" dbType="tflStore"/>
    <TdbStringGrid Name="gridCustomers" dbGeneralTable="order.id_customer" dbListFields="customer.name"
                   dbListFieldsNames="Customer" dbListControls="edTitle"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="order"/>
    <TdbButton Name="bNew" dbActionType="adbNewRecord" dbGeneralTable="order"/>
    <TdbButton Name="bSearch" dbActionType="adbSearch" dbGeneralTable="order"/>
  </frmOrder>
</main>)";

class RecordLoading : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", kLoadingTables);
    Dir.Write("forms.xml", kLoadingForms);
    StartWithoutDialogs();
    Order = FormNamed(u"frmOrder");
    ASSERT_NE(Order, nullptr);
    RunScript(Db(), 
        u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
        u"INSERT INTO city (id, name, id_country) VALUES (10, 'Oslo', 1), (11, 'Bergen', 1), (12, 'Rome', 2),"
        u" (13, 'Milan', 2);"
        u"INSERT INTO district (id, name, id_city) VALUES (100, 'Trastevere', 12), (101, 'Monti', 12),"
        u" (102, 'Frogner', 10), (103, 'Nowhere', -1);"
        u"INSERT INTO customer (id, name) VALUES (5, 'Acme'), (6, 'Brick');"
        u"INSERT INTO person (id, surname, name) VALUES (1, 'Smith', 'John'), (2, 'Adams', 'Zoe'),"
        u" (3, 'Smith', 'Anna')");
    Main()->FillDictionaries(String());
  }

  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  TfrmMainFenwic* Main() { return frmMainFenwic; }
  TdbButton* ShowButton() { return On<TdbButton>(frmMainFenwic, u"bShow"); }

  // FillForm of the record; Inspect runs while the form is shown modally, then the form
  // closes.
  String Fill(Integer Id, const std::function<void()>& Inspect = {}) {
    bool shown = false;
    Application->QueueCall([&] {
      shown = Order->FormState().Contains(fsModal);
      if (Inspect) Inspect();
      Order->SetModalResult(mrCancel);
    });
    const String hint = Main()->FillForm(Id, ShowButton());
    EXPECT_TRUE(shown);
    return hint;
  }

  TCustomForm* Order = nullptr;
};

std::vector<std::string> ItemsOf(TdbComboBox* c) {
  std::vector<std::string> items;
  for (Integer i = 0; i < c->Items()->Count(); ++i) items.push_back(U8((*c->Items())[i]));
  return items;
}

// The joined customer's name comes with the order, under the alias customer.name; without
// the reference column in the schema it is not selected and the edit stays empty.
TEST_F(RecordLoading, JoinedColumnsOfReferencedTables) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, title, id_customer) VALUES (7, 'Bolts', 5)");
  Fill(7);
  EXPECT_EQ(U8(On<TdbEdit>(Order, u"edCustomer")->Text()), "Acme");
  EXPECT_EQ(U8(On<TdbEdit>(Order, u"edTitle")->Text()), "Bolts");

  const Integer entry = SchemaList->IndexOf(u"order=id_customer=INTEGER");
  ASSERT_GE(entry, 0);
  SchemaList->Delete(entry);
  Fill(7);
  EXPECT_EQ(U8(On<TdbEdit>(Order, u"edCustomer")->Text()), "");
  EXPECT_EQ(U8(On<TdbEdit>(Order, u"edTitle")->Text()), "Bolts");
}

// Every kind of field: REAL texts with "," or ".", the counter, check box states, memo, a date
// moving its calendar, buttons and the file control.
TEST_F(RecordLoading, EveryControlKind) {
  Db()->ExecuteDirect(
      u"INSERT INTO [order] (id, record_count, title, amount, due, paid, note, doc_filename) VALUES"
      u" (1, 41, 'A', '3,5', '2024-02-29 00:00:00.000', 1, 'first', '/home/ann/docs/offer.pdf'),"
      u" (2, 42, 'B', 3.5, NULL, 0, NULL, NULL),"
      u" (3, 43, 'C', NULL, NULL, NULL, 'third', NULL)");
  auto* amount = On<TdbEdit>(Order, u"edAmount");
  auto* count = On<TdbEditCount>(Order, u"edCount");
  auto* paid = On<TdbCheckBox>(Order, u"chPaid");
  auto* due = On<TdbDateTimePicker>(Order, u"dtDue");
  auto* cal = On<TdbMonthCalendar>(Order, u"calDue");
  auto* note = On<TdbMemo>(Order, u"mmNote");
  auto* doc = On<TdbFileToDatabase>(Order, u"fdDoc");
  auto* save = On<TdbButton>(Order, u"bSave");
  auto* add = On<TdbButton>(Order, u"bNew");
  auto* show = ShowButton();
  show->dbParentTable = u"customer";
  show->dbParentTableId = 5;

  Fill(1);
  EXPECT_EQ(U8(amount->Text()), "3.5");
  EXPECT_EQ(U8(count->Text()), "41");
  EXPECT_EQ(paid->State(), cbChecked);
  EXPECT_TRUE(due->Checked());
  EXPECT_EQ(U8(due->dbGetDate()), "2024-02-29 00:00:00.000");
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(U8(note->Text()), "first");
  EXPECT_EQ(U8(doc->Text()), "offer.pdf");
  EXPECT_EQ(U8(doc->dbFileName), "/home/ann/docs/offer.pdf");
  EXPECT_EQ(doc->dbID, 1);
  EXPECT_TRUE(doc->RightButton()->Enabled());
  EXPECT_EQ(save->dbGeneralTableId, 1);
  EXPECT_EQ(U8(add->dbParentTable), "customer");
  EXPECT_EQ(add->dbParentTableId, 5);

  Fill(2);
  EXPECT_EQ(U8(amount->Text()), "3.5");
  EXPECT_EQ(paid->State(), cbUnchecked);
  EXPECT_FALSE(due->Checked());  // NULL: the picker is reset to now, unchecked
  EXPECT_LT(std::abs(double(due->DateTime() - Now())), 1.0 / 24);
  EXPECT_EQ(U8(note->Text()), "");
  EXPECT_EQ(U8(doc->Text()), "");  // reset by ClearEx, no file name stored
  EXPECT_EQ(doc->dbID, -1);
  EXPECT_FALSE(doc->RightButton()->Enabled());
  EXPECT_EQ(save->dbGeneralTableId, 2);

  Fill(3);
  EXPECT_EQ(paid->State(), cbGrayed);
  EXPECT_EQ(U8(amount->Text()), "");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// An id that does not exist (another user deleted the record) is said at once: no form is
// shown, none of its controls or links changes (the form keeps nothing of the missing record,
// and no Save can write over the record shown before), and the table's name is answered so
// that the opener reloads its list. A form name that no form has shows nothing.
TEST_F(RecordLoading, MissingRecordAndMissingForm) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, title, note, paid) VALUES (1, 'A', 'kept', 1)");
  Fill(1);
  Order->OnShow = [](TObject*) { ADD_FAILURE() << "the form is shown"; };
  EXPECT_EQ(U8(Main()->FillForm(99, ShowButton())), "order");
  Order->OnShow = nullptr;
  EXPECT_FALSE(Order->Visible());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(TLang.The_record_no_longer_exists));
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Error));
  EXPECT_EQ(On<TdbButton>(Order, u"bSave")->dbGeneralTableId, 1);

  EXPECT_EQ(U8(Main()->FillForm(1, On<TdbButton>(frmMainFenwic, u"bNowhere"))), "");
  EXPECT_FALSE(Order->Visible());
}

// The form's Hint is emptied before it shows and answered when the modal loop ends.
TEST_F(RecordLoading, AnswersTheHintOfTheClosedForm) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id) VALUES (1)");
  Order->SetHint(u"stale");
  String seen = u"?";
  EXPECT_EQ(U8(Fill(1, [&] {
              seen = Order->Hint();
              Order->SetHint(u"order");
            })),
            "order");
  EXPECT_EQ(U8(seen), "");
}

// A NULL reference shows position dbDefaultID; a reference selects its record.
TEST_F(RecordLoading, ComboOfAReference) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, id_customer) VALUES (1, 6), (2, NULL)");
  auto* customer = On<TdbComboBox>(Order, u"cbCustomer");
  Fill(1);
  EXPECT_EQ(customer->dbItemID(), 6);
  Fill(2);
  EXPECT_EQ(customer->ItemIndex(), 0);
  EXPECT_EQ(customer->dbItemID(), -1);
}

// A picture that does not decode and a date that does not parse: the rest of the record loads,
// both controls stay empty and unchanged, and one message names them before the form shows.
TEST_F(RecordLoading, BadPictureAndBadDateAreReportedOnce) {
  const std::string png = packed::PngBytes(4, 3, clRed);
  TParams params;
  params.CreateParam(ftBlob, u"good", ptInput)->SetAsBytes(TBytes(png.begin(), png.end()));
  const std::string junk = "not a picture at all";
  params.CreateParam(ftBlob, u"bad", ptInput)->SetAsBytes(TBytes(junk.begin(), junk.end()));
  Db()->Execute(u"INSERT INTO customer (id, name, photo, photo_filename) VALUES (9, 'Pix', :good, 'c.png')", &params);
  TParams bad;
  bad.CreateParam(ftBlob, u"bad", ptInput)->SetAsBytes(TBytes(junk.begin(), junk.end()));
  Db()->Execute(
      u"INSERT INTO [order] (id, title, due, picture, picture_filename, id_customer)"
      u" VALUES (1, 'Loaded', '29.02.2024', :bad, 'broken.png', 9)",
      &bad);
  auto* picture = On<TdbImageDataBase>(Order, u"imPicture");
  auto* customerPhoto = On<TdbImageDataBase>(Order, u"imCustomer");
  auto* due = On<TdbDateTimePicker>(Order, u"dtDue");
  size_t messagesWhileShown = 0;
  Fill(1, [&] { messagesWhileShown = Dialogs.Shown().size(); });
  ASSERT_EQ(messagesWhileShown, 1u);
  const std::string text = U8(Dialogs.Shown()[0].Text);
  EXPECT_NE(text.find("order.picture"), std::string::npos) << text;
  EXPECT_NE(text.find("order.due"), std::string::npos) << text;
  EXPECT_EQ(U8(On<TdbEdit>(Order, u"edTitle")->Text()), "Loaded");
  EXPECT_FALSE(picture->dbImageIsChanged);
  EXPECT_EQ(U8(picture->dbFileName), "");
  EXPECT_FALSE(due->Checked());
  EXPECT_TRUE(due->dbKeepStoredValue);
  // The joined picture loaded with its file name.
  EXPECT_EQ(U8(customerPhoto->dbFileName), "c.png");
  ASSERT_NE(customerPhoto->Picture()->Graphic(), nullptr);
  EXPECT_EQ(customerPhoto->Picture()->Width(), 4);

  // The next record with a good date clears the mark.
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, due) VALUES (2, '2020-01-02 00:00:00.000')");
  Dialogs.ClearShown();
  Fill(2);
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(due->Checked());
  EXPECT_FALSE(due->dbKeepStoredValue);
}

// A grid of the form lists its rows again for the shown record and selects the referenced row;
// its filter controls are dropped.
TEST_F(RecordLoading, GridSelectsTheReferencedRow) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, id_customer) VALUES (1, 6)");
  auto* grid = On<TdbStringGridEx>(Order, u"gridCustomers");
  Fill(1);
  EXPECT_TRUE(grid->dbIfUsed);
  EXPECT_EQ(U8(grid->dbListControls), "");
  EXPECT_EQ(grid->dbItemID(), 6);
}

// --- look-up lists ----------------------------------------------------------------------------

TEST_F(RecordLoading, TemplatesNameSeveralFields) {
  EXPECT_EQ(ItemsOf(On<TdbComboBox>(frmMainFenwic, u"cbPerson")),
            (std::vector<std::string>{"", "Adams, Zoe", "Smith, Anna", "Smith, John"}));
  EXPECT_EQ(On<TdbComboBox>(frmMainFenwic, u"cbPerson")->ItemIds(), (std::vector<Integer>{-1, 2, 3, 1}));
  // Braces that do not pair: only the empty entry, no statement.
  EXPECT_EQ(ItemsOf(On<TdbComboBox>(frmMainFenwic, u"cbBroken")), (std::vector<std::string>{""}));
  // A calculated field is selected as its expression and left out of the order (the two
  // Smiths come in either order).
  std::vector<std::string> calc = ItemsOf(On<TdbComboBox>(frmMainFenwic, u"cbCalc"));
  ASSERT_EQ(calc.size(), 4u);
  EXPECT_EQ(calc[1], "Z. Adams");
  std::sort(calc.begin() + 2, calc.end());
  EXPECT_EQ(calc[2], "A. Smith");
  EXPECT_EQ(calc[3], "J. Smith");
}

// A refill of a table refills its combos on every form, also on a form that waits for a modal
// one, each keeping its selected record; a dependent combo of the table is refilled from its
// parent's selection and keeps its record too. A combo whose record is gone selects its
// dbDefaultID position.
TEST_F(RecordLoading, RefillKeepsEveryFormsSelectedRecords) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, id_city) VALUES (1, 12)");
  auto* mainCity = On<TdbComboBox>(frmMainFenwic, u"cbMainCity");
  auto* city = On<TdbComboBox>(Order, u"cbCity");
  mainCity->SetdbItemID(12);
  std::vector<std::string> mainItems, dependentItems;
  Integer mainIndex = -5, dependentId = -5;
  Fill(1, [&] {
    RunScript(Db(), u"INSERT INTO city (id, name, id_country) VALUES (14, 'Arendal', 1), (15, 'Naples', 2)");
    Main()->FillDictionaries(u"city");
    mainItems = ItemsOf(mainCity);
    mainIndex = mainCity->ItemIndex();
    dependentItems = ItemsOf(city);
    dependentId = city->dbItemID();
  });
  EXPECT_EQ(mainItems, (std::vector<std::string>{"", "Arendal", "Bergen", "Milan", "Naples", "Oslo", "Rome"}));
  EXPECT_EQ(mainIndex, 6);
  EXPECT_EQ(mainCity->dbItemID(), 12);
  EXPECT_EQ(dependentItems, (std::vector<std::string>{"Milan", "Naples", "Rome"}));
  EXPECT_EQ(dependentId, 12);
  RunScript(Db(), u"UPDATE [order] SET id_city = NULL; DELETE FROM city WHERE id = 12");
  Main()->FillDictionaries(u"city");
  EXPECT_EQ(mainCity->ItemIndex(), 0);
  EXPECT_EQ(city->dbItemID(), -1);
}

// Choosing a country refills the chain below it: the cities of that country without an empty
// entry and without a selection, and the districts of no city (reference -1).
TEST_F(RecordLoading, ChoosingAParentRefillsTheChain) {
  auto* country = On<TdbComboBox>(Order, u"cbCountry");
  auto* city = On<TdbComboBox>(Order, u"cbCity");
  auto* district = On<TdbComboBox>(Order, u"cbDistrict");
  EXPECT_EQ(ItemsOf(country), (std::vector<std::string>{"", "Italy", "Norway"}));
  EXPECT_TRUE(ItemsOf(city).empty());  // dependent: not filled by the look-up refill
  EXPECT_EQ(TfrmMainFenwic::FindChildCombo(country), city);
  EXPECT_EQ(TfrmMainFenwic::FindChildCombo(district), nullptr);

  country->SetdbItemID(1);
  Main()->OnComboChange(country);
  EXPECT_EQ(ItemsOf(city), (std::vector<std::string>{"Bergen", "Oslo"}));
  EXPECT_EQ(city->ItemIndex(), -1);
  EXPECT_EQ(ItemsOf(district), (std::vector<std::string>{"Nowhere"}));

  city->SetdbItemID(12);  // not in the list: the selection stays empty
  city->SetdbItemID(10);
  Main()->OnComboChange(city);
  EXPECT_EQ(ItemsOf(district), (std::vector<std::string>{"Frogner"}));
}

// Showing an order of city 12 selects it, lists the cities of its country and selects that
// country; its district list is that of the city.
TEST_F(RecordLoading, ShowingARecordWalksUpTheChain) {
  Db()->ExecuteDirect(u"INSERT INTO [order] (id, id_city, id_district) VALUES (1, 12, 101)");
  auto* country = On<TdbComboBox>(Order, u"cbCountry");
  auto* city = On<TdbComboBox>(Order, u"cbCity");
  auto* district = On<TdbComboBox>(Order, u"cbDistrict");
  Fill(1);
  EXPECT_EQ(country->dbItemID(), 2);
  EXPECT_EQ(ItemsOf(city), (std::vector<std::string>{"Milan", "Rome"}));
  EXPECT_EQ(city->dbItemID(), 12);
  EXPECT_EQ(ItemsOf(district), (std::vector<std::string>{"Trastevere", "Monti"}));
  EXPECT_EQ(district->dbItemID(), 101);
}

// A change of a combo clicks its search button; combos whose parents name each other stop
// after one round.
TEST_F(RecordLoading, ComboChangeSearchesAndStopsOnLoops) {
  auto* country = On<TdbComboBox>(Order, u"cbCountry");
  auto* search = On<TdbButton>(Order, u"bSearch");
  Integer clicks = 0;
  search->OnClick = [&](TObject*) { ++clicks; };
  country->dbIncremSearch = u"bSearch";
  Main()->OnComboChange(country);
  EXPECT_EQ(clicks, 1);

  country->dbParentCombo = u"cbDistrict";  // country -> city -> district -> country
  country->SetdbItemID(2);
  Main()->OnComboChange(country);
  EXPECT_EQ(ItemsOf(On<TdbComboBox>(Order, u"cbCity")), (std::vector<std::string>{"Milan", "Rome"}));
  Main()->SetLinkedComboBoxValue(On<TdbComboBox>(Order, u"cbDistrict"), 100);
  EXPECT_EQ(On<TdbComboBox>(Order, u"cbDistrict")->dbItemID(), 100);
}

}  // namespace
