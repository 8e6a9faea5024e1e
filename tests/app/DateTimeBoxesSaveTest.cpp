// What a record form's date and time boxes save: a date box and a time box of one field give the
// day of the one at the time of the other; a time box alone its time on the day it holds, or on
// the day of the month calendar or date box its dbCalendarControl names (no other control gives
// a day); a box that cannot show its field (a date box of a TIME field) saves nothing.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "tests/TestText.h"
#include "tests/app/StartUpFixture.h"

namespace {

const char* const kBoxTables =
    "[visit]\n"
    "_at=TIME\n"
    "_seen=DATETIME\n"
    "_other=DATETIME\n";

const char* const kBoxForms = R"(<main>
  <frmMain Caption="Main"/>
  <frmVisit Caption="Visit">
    <TdbDateTimePicker Name="dtSeenDate" Kind="dtkDate" dbTable="visit" dbField="seen"/>
    <TdbDateTimePicker Name="dtSeenTime" Kind="dtkTime" dbTable="Visit" dbField="SEEN"/>
    <TdbDateTimePicker Name="dtAt" Kind="dtkTime" dbTable="visit" dbField="at"/>
    <TdbDateTimePicker Name="dtAtAsDate" Kind="dtkDate" dbTable="visit" dbField="at"/>
    <TdbDateTimePicker Name="dtOther" Kind="dtkTime" dbTable="visit" dbField="other"/>
    <TdbDateTimePicker Name="dtDayOfOther" Kind="dtkDate"/>
    <TdbDateTimePicker Name="dtNoDay" Kind="dtkTime"/>
    <TdbMonthCalendar Name="calDay"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="visit"
               dbListControls="dtSeenDate,dtSeenTime,dtAt,dtAtAsDate,dtOther"/>
  </frmVisit>
</main>)";

class DateTimeBoxesSave : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", kBoxTables);
    Dir.Write("forms.xml", kBoxForms);
    StartWithoutDialogs();
    Visit = FormNamed(u"frmVisit");
    ASSERT_NE(Visit, nullptr);
  }
  TdbDateTimePicker* Box(const char16_t* Name) { return On<TdbDateTimePicker>(Visit, Name); }
  void Set(const char16_t* Name, bool Checked, TDateTime Value) {
    Box(Name)->SetDateTime(Value);
    Box(Name)->SetChecked(Checked);
  }
  // The record the save wrote: seen|at|other.
  std::string Saved() {
    On<TdbButton>(Visit, u"bSave")->dbGeneralTableId = -1;
    On<TdbButton>(Visit, u"bSave")->Click();
    auto q = frmMainFenwic->SQLConnection->Query(
        u"SELECT coalesce(seen,'NULL')||'|'||coalesce(at,'NULL')||'|'||coalesce(other,'NULL') FROM visit "
        u"ORDER BY id DESC LIMIT 1");
    if (q->IsEmpty()) return "<none>";
    q->First();
    return U8(q->Fields(0)->AsString());
  }
  TCustomForm* Visit = nullptr;
};

TEST_F(DateTimeBoxesSave, EachBoxSavesWhatItShows) {
  const TDateTime day = EncodeDate(2024, 3, 5), otherDay = EncodeDate(2020, 1, 1), calendarDay = EncodeDate(2019, 7, 8);
  const TDateTime morning = EncodeTime(9, 15, 0, 0), afternoon = EncodeTime(13, 40, 0, 0), evening = EncodeTime(20, 45, 30, 0);
  const struct {
    const char* What;
    bool DateTicked, TimeTicked;
    const char16_t* CalendarControl;  // of the lone time box dtOther
    const char* Saved;
  } cases[] = {
      {"both boxes ticked", true, true, u"", "2024-03-05 09:15:00.000|1899-12-30 20:45:30.000|2020-01-01 20:45:30.000"},
      {"the time box not ticked", true, false, u"calDay",
       "2024-03-05 00:00:00.000|1899-12-30 20:45:30.000|2019-07-08 20:45:30.000"},
      {"the date box not ticked", false, true, u"dtDayOfOther",
       "2020-01-01 09:15:00.000|1899-12-30 20:45:30.000|2024-03-05 20:45:30.000"},
      {"neither ticked; a time box gives no day", false, false, u"dtNoDay",
       "NULL|1899-12-30 20:45:30.000|2020-01-01 20:45:30.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The date box holds the afternoon of its day, which it does not show.
    Set(u"dtSeenDate", c.DateTicked, day + afternoon);
    Set(u"dtSeenTime", c.TimeTicked, otherDay + morning);
    Set(u"dtAt", true, otherDay + evening);
    Set(u"dtAtAsDate", true, day + afternoon);  // shows no time: writes nothing
    Set(u"dtOther", true, otherDay + evening);
    Set(u"dtDayOfOther", true, day + afternoon);
    Set(u"dtNoDay", true, calendarDay + morning);
    Box(u"dtOther")->dbCalendarControl = c.CalendarControl;
    On<TdbMonthCalendar>(Visit, u"calDay")->SetDate(calendarDay);
    EXPECT_EQ(Saved(), c.Saved);
    for (const TDialogRequest& d : Dialogs.Shown()) ADD_FAILURE() << U8(d.Text);
    Dialogs.ClearShown();
  }
}

}  // namespace
