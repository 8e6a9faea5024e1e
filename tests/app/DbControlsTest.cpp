// The data-aware controls: constructor states, published properties in the reflection
// registry, button icons, link edits, the stored date texts and the look-up combo's ids.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"

namespace {

// Every test gets a fresh form that owns the controls it makes, so no test sees another's control
// state. The form has to exist before the first Make call, which is why SetUp builds it.
class DbControls : public ::testing::Test {
 protected:
  // Application is initialised before any form is made. The form is not shown here; tests that
  // simulate input or need the widget on screen call Show themselves.
  void SetUp() override {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
  // The form is passed as owner and set as parent, so the returned raw pointer is valid until the
  // fixture's form goes and must not be deleted by the test.
  template <class T>
  T* Make() {
    auto* c = new T(Form.get());
    c->SetParent(Form.get());
    return c;
  }
  std::unique_ptr<TForm> Form;
};

// Pins what a control holds before any form definition sets its properties. A changed default
// would alter each form that leaves the property out.
TEST_F(DbControls, ConstructorStates) {
  auto* b = Make<TdbButton>();
  EXPECT_EQ(b->dbActionType, adbSearch);
  EXPECT_TRUE(b->dbSortField.empty());
  EXPECT_TRUE(b->dbSortAsc);
  EXPECT_EQ(b->dbParentTableId, -1);
  EXPECT_TRUE(b->dbParentTable.empty());
  EXPECT_TRUE(b->dbDoCloseForm);
  EXPECT_FALSE(b->dbConfirmDelete);
  // Starts at 0, unlike dbParentTableId and the file control's dbID, which start at -1.
  EXPECT_EQ(b->dbGeneralTableId, 0);
  EXPECT_EQ(b->dbReportOpenIn, rpoPreview);
  EXPECT_EQ(b->dbIconName(), u"none");
  EXPECT_EQ(b->ImageIndex(), -1);
  EXPECT_EQ(b->ImageMargins().Left, 1);

  auto* count = Make<TdbEditCount>();
  EXPECT_TRUE(count->ReadOnly());
  EXPECT_EQ(count->Text(), u"");
  EXPECT_EQ(count->dbBeginValue, 0);

  EXPECT_EQ(Make<TdbComboBox>()->Style(), csDropDownList);
  auto* picker = Make<TdbDateTimePicker>();
  EXPECT_TRUE(picker->ShowCheckbox());
  EXPECT_FALSE(picker->dbDefaultChecked);
  EXPECT_FALSE(Make<TdbPanel>()->ParentBackground());
  EXPECT_EQ(Make<TdbCheckBox>()->dbDefaultState, cbUnchecked);

  auto* file = Make<TdbFileToDatabase>();
  EXPECT_TRUE(file->ReadOnly());
  EXPECT_EQ(file->dbID, -1);
  EXPECT_EQ(file->dbType, tflStore);
  EXPECT_FALSE(file->dbFileIsChanged);
}

// Reaches each control only through names, as a form loader would: FindClass gives the class, its
// virtual constructor the object, GetPropInfo the property. A class or property missing from the
// registry stops the test at an ASSERT before a null pointer is used.
TEST_F(DbControls, ClassesAndBindingPropertiesAreInTheReflectionRegistry) {
  struct Case {
    const char16_t* cls;
    const char16_t* prop;
    const char16_t* type;
    const char16_t* value;  // the new control's value as text
  };
  const Case cases[] = {
      {u"TdbButton", u"dbActionType", u"TActionDbType", u"adbSearch"},
      {u"TdbButton", u"dbReportOpenIn", u"TReportOpenIn", u"rpoPreview"},
      {u"TdbButton", u"dbIconName", u"string", u"none"},
      {u"TdbButton", u"dbSortAsc", u"Boolean", u"True"},
      {u"TdbButton", u"dbParentTableId", u"Integer", u"-1"},
      {u"TdbEdit", u"dbFilter", u"string", u""},
      {u"TdbEditCount", u"dbBeginValue", u"Integer", u"0"},
      {u"TdbMemo", u"dbDefaultValue", u"string", u""},
      {u"TdbCheckBox", u"dbDefaultState", u"TCheckBoxState", u"cbUnchecked"},
      {u"TdbDateTimePicker", u"dbCalendarControl", u"string", u""},
      {u"TdbMonthCalendar", u"dbIncremSearch", u"string", u""},
      {u"TdbComboBox", u"dbItemID", u"Integer", u"-1"},
      {u"TdbComboBox", u"dbParentCombo", u"string", u""},
      {u"TdbImage", u"dbFileName", u"string", u""},
      {u"TdbImageDataBase", u"dbImageIsChanged", u"Boolean", u"False"},
      {u"TdbFileToDatabase", u"dbType", u"TTypeFileDatabase", u"tflStore"},
      {u"TdbFileToDatabase", u"dbID", u"Integer", u"-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.cls) + u"." + c.prop));
    TClass cls = FindClass(c.cls);
    ASSERT_NE(cls, nullptr);
    // The class's virtual constructor makes a control of that class owned by the form.
    auto* obj = ObjectAs<TControl>(cls->Create(Form.get()));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Owner(), Form.get());
    PPropInfo p = GetPropInfo(obj, c.prop);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType->Name, c.type);
    String value;
    // The getter must match the property's kind: enumerations come back as their word, such as
    // adbSearch, integers are turned into digits, such as -1, and whatever is left is read as a
    // string.
    if (p->Kind() == tkEnumeration) value = GetEnumProp(obj, p);
    else if (p->Kind() == tkInteger) value = IntToStr(GetOrdProp(obj, p));
    else value = GetStrProp(obj, p);
    EXPECT_EQ(value, c.value);
  }
  // The enumerations list their words in value order.
  PPropInfo action = GetPropInfo(TdbButton::StaticClass(), u"dbActionType");
  // The size is asserted first because index 10 below is valid only if all 11 names are there. A
  // word added to the enumeration needs this count changed too.
  ASSERT_EQ(action->PropType->EnumNames.size(), 11u);
  EXPECT_EQ(action->PropType->EnumNames[10], u"adbGridToExcel");
  PPropInfo out = GetPropInfo(TdbButton::StaticClass(), u"dbReportOpenIn");
  ASSERT_EQ(out->PropType->EnumNames.size(), 10u);
  EXPECT_EQ(out->PropType->EnumNames[9], u"rpoTIFF");
  // Writing through the registry reaches the control's behaviour.
  auto* b = Make<TdbButton>();
  // The write has to go through the property's setter: if it only stored the text, the image index
  // would stay at -1 instead of becoming 10.
  SetStrProp(b, GetPropInfo(b, u"dbIconName"), u"Excel");
  EXPECT_EQ(b->ImageIndex(), 10);
  SetEnumProp(b, GetPropInfo(b, u"dbActionType"), u"adbSaveRecord");
  EXPECT_EQ(b->dbActionType, adbSaveRecord);
}

// The steps run in order on one button, so each expected index depends on the step before. The
// order matters when rows are added or moved.
TEST_F(DbControls, IconNamesSelectImagesByExactName) {
  auto* b = Make<TdbButton>();
  // Database leaves 11, so the four unknown names after it must all read 11. Then none resets to
  // -1 and Other keeps that; Save sets 8 again, so that NONE, which differs from none only in
  // case, can be seen to keep 8 rather than reset.
  const std::pair<const char16_t*, Integer> steps[] = {
      {u"New", 0},     {u"Edit", 1},   {u"Delete", 2},  {u"OK", 3},      {u"Cancel", 4},
      {u"Search", 5},  {u"Printer", 6}, {u"Report", 7}, {u"Save", 8},    {u"Exit", 9},
      {u"Excel", 10},  {u"Database", 11},
      // Any other name keeps the index it had.
      {u"new", 11},    {u"database", 11}, {u"", 11},    {u"Search ", 11},
      {u"none", -1},   {u"Other", -1},  {u"Save", 8},   {u"NONE", 8},
  };
  for (const auto& [name, index] : steps) {
    b->SetdbIconName(name);
    // The name is stored as written even when it matches no picture, so name and image index can
    // disagree.
    EXPECT_EQ(b->dbIconName(), name);
    EXPECT_EQ(b->ImageIndex(), index) << StringToUtf8(name);
  }
}

TEST_F(DbControls, DoubleClickOpensOnlyPlainHttpLinks) {
  std::vector<String> opened;
  // The handler records the target instead of opening a browser. It holds a reference to the local
  // list, so the previous handler has to be put back before this test returns.
  TShellOpenHandler old = SetShellOpenHandler([&](const String& t, const String&) {
    opened.push_back(t);
    return true;
  });
  auto* e = Make<TdbEdit>();
  e->SetBounds(10, 10, 200, 22);
  // The form is shown so that the simulated double click at 5, 5 has a visible edit box to land
  // in.
  Form->Show();
  const char16_t* texts[] = {u"http://example.org/a", u"https://example.org/b", u"HTTP://example.org/c",
                             u" http://example.org/d", u"www.example.org", u""};
  for (const char16_t* t : texts) {
    e->SetText(t);
    SimulateDblClick(e, 5, 5);
  }
  EXPECT_EQ(opened, (std::vector<String>{u"http://example.org/a"}));
  SetShellOpenHandler(old);
}

TEST_F(DbControls, DateTextsUseFixedSeparators) {
  // A locale with other separators must not change the stored texts.
  const TFormatSettings saved = FormatSettings;
  // FormatSettings is global, so these odd separators affect all date formatting until the saved
  // copy is put back at the end of the test.
  FormatSettings.DateSeparator = u'.';
  FormatSettings.TimeSeparator = u'-';
  FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
  auto* picker = Make<TdbDateTimePicker>();
  picker->SetDateTime(EncodeDateTime(2014, 4, 17, 9, 30, 15, 0));
  EXPECT_EQ(picker->dbStringDateTime(), u"2014-04-17 09:30:15.000");
  // The part that is left out is filled with its zero value: midnight for a date alone, and
  // 1899-12-30, day zero of TDateTime, for a time alone.
  EXPECT_EQ(picker->dbGetDate(), u"2014-04-17 00:00:00.000");
  EXPECT_EQ(picker->dbGetTime(), u"1899-12-30 09:30:15.000");

  struct Case {
    const char16_t* text;
    const char16_t* stored;  // nullptr: raises EConvertError, the value stays
  };
  const Case cases[] = {
      {u"2020-02-29 23:59:58.000", u"2020-02-29 23:59:58.000"},
      {u"2021-01-05 14:05:00.750", u"2021-01-05 14:05:00.000"},  // milliseconds read, written as 000
      {u"1999-12-31", u"1999-12-31 00:00:00.000"},
      {u"2021-02-30 10:00:00.000", nullptr},
      {u"17.04.2014 09:30", nullptr},
      {u"", nullptr},
      {u"2014-04-17 25:00:00.000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    // A known value is set before each case, so a refused text can be told from one that was half
    // applied: the box must still read 2001-02-03 04:05:06.
    picker->SetDateTime(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
    if (c.stored) {
      picker->SetdbStringDateTime(c.text);
      EXPECT_EQ(picker->dbStringDateTime(), c.stored);
    } else {
      EXPECT_THROW(picker->SetdbStringDateTime(c.text), EConvertError);
      EXPECT_EQ(picker->dbStringDateTime(), u"2001-02-03 04:05:06.000");
    }
  }

  auto* calendar = Make<TdbMonthCalendar>();
  // The calendar holds a day only, so the 09:30:15 in the text is dropped and reads back as
  // midnight.
  calendar->SetdbStringDateTime(u"2014-04-17 09:30:15.000");
  EXPECT_EQ(calendar->dbStringDateTime(), u"2014-04-17 00:00:00.000");
  EXPECT_EQ(calendar->dbGetDate(), u"2014-04-17 00:00:00.000");
  // A text that is not a date shows day zero of the calendar, without an error.
  for (const char16_t* bad : {u"not a date", u"", u"2014-13-01"}) {
    // A real day is set before each bad text; without it the second and third texts would pass
    // merely because the calendar was already at day zero.
    calendar->SetdbStringDateTime(u"2014-04-17");
    EXPECT_NO_THROW(calendar->SetdbStringDateTime(bad));
    EXPECT_EQ(calendar->dbStringDateTime(), u"1899-12-30 00:00:00.000");
  }
  // The checks above are EXPECT ones, which do not leave the test, so a failed one still reaches
  // this line and later tests get their own settings back.
  FormatSettings = saved;
}

TEST_F(DbControls, CalendarClickFiresWhenTheUserPicksADay) {
  auto* calendar = Make<TdbMonthCalendar>();
  calendar->SetdbStringDateTime(u"2014-04-17");
  Integer clicks = 0;
  calendar->OnClick = [&](TObject*) { ++clicks; };
  Form->Show();
  ProcessPendingEvents();
  // Setting the value from the program is no click; the user's choice (the selection the
  // widget reports) is.
  calendar->SetdbStringDateTime(u"2014-04-18");
  EXPECT_EQ(clicks, 0);
  // Called directly in place of a mouse click, whose position would depend on how the widget lays
  // out its days.
  calendar->Selected();
  EXPECT_EQ(clicks, 1);
}

// Ids are kept in a list beside the items, matched by position. The test follows that pairing
// through look-up, duplicates, clearing and an item that bypasses AddRecord.
TEST_F(DbControls, ComboKeepsAnIdPerItem) {
  auto* combo = Make<TdbComboBox>();
  combo->AddRecord(-1, u"");
  combo->AddRecord(7, u"Paris");
  combo->AddRecord(12, u"Oslo");
  combo->AddRecord(7, u"Paris again");
  ASSERT_EQ(combo->Items()->Count(), 4);
  EXPECT_EQ(combo->dbItemID(), -1);  // nothing selected

  struct Step {
    Integer write;
    Integer index;  // selected position afterwards
    Integer read;
  };
  // The steps share one combo, so an unknown id is judged against the step before: 99 leaves
  // position 2 from id 12, and 5 leaves position 0 from id -1.
  const Step steps[] = {
      {12, 2, 12},
      {99, 2, 12},  // unknown: the selection stays
      {7, 1, 7},    // duplicate ids: the first
      {-1, 0, -1},  // the empty entry
      {5, 0, -1},
  };
  for (const Step& s : steps) {
    combo->SetdbItemID(s.write);
    EXPECT_EQ(combo->ItemIndex(), s.index) << s.write;
    EXPECT_EQ(combo->dbItemID(), s.read) << s.write;
  }
  // Clear empties both lists, also when called through the base class.
  TCustomComboBox* base = combo;
  base->Clear();
  EXPECT_EQ(combo->Items()->Count(), 0);
  // If the ids outlived the items, the next record would sit at position 0 beside the old first
  // id, and looking up 3 would select the wrong position.
  EXPECT_TRUE(combo->ItemIds().empty());
  EXPECT_EQ(combo->dbItemID(), -1);
  combo->AddRecord(3, u"x");
  combo->SetdbItemID(3);
  EXPECT_EQ(combo->dbItemID(), 3);
  // An item added by other means has no id.
  combo->Items()->Add(u"no id");
  // Position 1 lies beyond the single stored id, so the read must give -1 rather than run past the
  // list. The caller cannot tell this from an empty entry or from no selection.
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->dbItemID(), -1);
}

// The short name is what follows the dot; the table name also loses id_ and a trailing number, so
// that id_city and id_city2 both refer to city. The case id_b0 shows that a trailing 0 is not
// always dropped, and an empty key gives two empty names.
TEST_F(DbControls, ComboReferenceNames) {
  struct Case {
    const char16_t* key;
    const char16_t* table;
    const char16_t* shortName;
  };
  const Case cases[] = {
      {u"person.id_city2", u"city", u"id_city2"},
      {u"person.id_city", u"city", u"id_city"},
      {u"order.id_item12", u"item", u"id_item12"},
      {u"a.id_b0", u"b0", u"id_b0"},
      {u"", u"", u""},
  };
  auto* combo = Make<TdbComboBox>();
  for (const Case& c : cases) {
    // One combo serves all cases, so both names must be worked out from the key as it stands now,
    // not remembered from an earlier one.
    combo->dbForeignKey = c.key;
    EXPECT_EQ(combo->dbGetTableName(), c.table) << StringToUtf8(c.key);
    EXPECT_EQ(combo->dbForeignKeyShort(), c.shortName) << StringToUtf8(c.key);
  }
}

}  // namespace

namespace {

TEST(MainFormArtwork, ImageListsHoldTheCompiledInPictures) {
  Application->Initialize();
  // Forms left by an earlier test are freed first, so the pictures checked are those loaded by
  // this creation.
  FreeFixedForms();
  CreateFixedForms();
  struct Case {
    TImageList* list;
    Integer count, size;
  };
  // The list pointers belong to the main form, so this table can be filled only after
  // CreateFixedForms and must not be used after the forms are freed.
  const Case cases[] = {{frmMainFenwic->ImageListButtonIcons, 12, 16},
                        {frmMainFenwic->ImageListImageDataBase, 3, 24},
                        {frmMainFenwic->ImageListButtonEdit, 7, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.list->Name()));
    // Asserted before the loop, which asks the list for each picture up to this count.
    ASSERT_EQ(c.list->Count(), c.count);
    EXPECT_EQ(c.list->Width(), c.size);
    EXPECT_EQ(c.list->Height(), c.size);
    // Every picture has drawn pixels and a transparent background (white in the copy).
    for (Integer i = 0; i < c.count; ++i) {
      TBitmap b;
      ASSERT_TRUE(c.list->GetBitmap(i, &b));
      Integer drawn = 0;
      for (Integer y = 0; y < b.Height(); ++y)
        for (Integer x = 0; x < b.Width(); ++x)
          if (ColorToRGB(b.Canvas()->Pixel(x, y)) != 0xFFFFFF) ++drawn;
      // Together the two limits reject a blank picture and one without background: a 16 by 16 icon
      // must have 11 to 255 pixels that are not white, a 24 by 24 one 11 to 575.
      EXPECT_GT(drawn, 10) << i;
      EXPECT_LT(drawn, c.size * c.size) << i;
    }
  }
  FreeFixedForms();
}

}  // namespace
