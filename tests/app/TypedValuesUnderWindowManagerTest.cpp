// What a user types into a record form is what the database holds, under the settings of eight
// locales: keys pressed on the X server's keyboard into the real form (numbers with the locale's
// marks, a date, a time, and a date and a time of one field), the record saved, and the stored
// values read back with the sqlite3 program. A text that is a number in no reading is refused
// with the field named. A variant of the folder writes the names in another case than
// tables.ini. Suite TypedValuesUnderWindowManager runs under openbox (CTest's app_typed_wm) and
// is skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "platform/ui/Windows.h"
#include "tests/CommandOutput.h"
#include "tests/UnderWindowManager.h"
#include "tests/XServer.h"
#include "tests/app/StartUpFixture.h"

namespace {

constexpr uint32_t kHomeKey = 0xff50, kUpKey = 0xff52;

const char* const kVisitTables =
    "[visit]\n"
    "_price=REAL\n"
    "_pills=INTEGER\n"
    "_day=DATE\n"
    "_at=TIME\n"
    "_visited=DATETIME\n";

// The visit form, its table and fields written as Table and Field give them.
std::string VisitForms(const std::function<std::string(const std::string&)>& Name) {
  const std::string t = Name("visit");
  auto bound = [&](const char* Field) { return "dbTable=\"" + t + "\" dbField=\"" + Name(Field) + "\""; };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>\n"
         "  <frmVisits Caption=\"Visits\" Width=\"300\" Height=\"80\">\n"
         "    <TdbButton Name=\"bNew\" Caption=\"New\" Left=\"10\" Top=\"10\" Width=\"90\" Height=\"28\"\n"
         "               dbActionType=\"adbNewRecord\" dbFormName=\"frmVisit\" dbGeneralTable=\"" + t + "\"/>\n"
         "  </frmVisits>\n"
         "  <frmVisit Caption=\"Visit\" Width=\"460\" Height=\"220\">\n"
         "    <TdbLabel Name=\"lbPrice\" Left=\"10\" Top=\"14\" Caption=\"Price\"/>\n"
         "    <TdbEdit Name=\"edPrice\" Left=\"100\" Top=\"10\" Width=\"120\" Height=\"21\" TabOrder=\"0\" " + bound("price") + "/>\n"
         "    <TdbLabel Name=\"lbCount\" Left=\"10\" Top=\"44\" Caption=\"Pills\"/>\n"
         "    <TdbEdit Name=\"edCount\" Left=\"100\" Top=\"40\" Width=\"120\" Height=\"21\" TabOrder=\"1\" " + bound("pills") + "/>\n"
         "    <TdbLabel Name=\"lbDay\" Left=\"10\" Top=\"74\" Caption=\"Day\"/>\n"
         "    <TdbDateTimePicker Name=\"dtDay\" Left=\"100\" Top=\"70\" Width=\"160\" Height=\"21\" TabOrder=\"2\" Kind=\"dtkDate\"\n"
         "                       dbDefaultChecked=\"True\" " + bound("day") + "/>\n"
         "    <TdbLabel Name=\"lbAt\" Left=\"10\" Top=\"104\" Caption=\"At\"/>\n"
         "    <TdbDateTimePicker Name=\"dtAt\" Left=\"100\" Top=\"100\" Width=\"160\" Height=\"21\" TabOrder=\"3\" Kind=\"dtkTime\"\n"
         "                       " + bound("at") + "/>\n"
         "    <TdbLabel Name=\"lbWhen\" Left=\"10\" Top=\"134\" Caption=\"When\"/>\n"
         "    <TdbDateTimePicker Name=\"dtWhenDate\" Left=\"100\" Top=\"130\" Width=\"160\" Height=\"21\" TabOrder=\"4\"\n"
         "                       Kind=\"dtkDate\" dbDefaultChecked=\"True\" " + bound("visited") + "/>\n"
         "    <TdbDateTimePicker Name=\"dtWhenTime\" Left=\"270\" Top=\"130\" Width=\"160\" Height=\"21\" TabOrder=\"5\"\n"
         "                       Kind=\"dtkTime\" " + bound("visited") + "/>\n"
         "    <TdbButton Name=\"bSave\" Caption=\"Save\" Left=\"250\" Top=\"180\" Width=\"90\" Height=\"28\" TabOrder=\"6\"\n"
         "               dbActionType=\"adbSaveRecord\" dbGeneralTable=\"" + t + "\"\n"
         "               dbListControls=\"edPrice,edCount,dtDay,dtAt,dtWhenDate,dtWhenTime\"/>\n"
         "  </frmVisit>\n</main>\n";
}

// A locale and the texts its users type: grouped numbers, decimals with the locale's grouping,
// a date as the digits of its short date format, times in its time format.
struct TTypingLocale {
  const char* Name;
  const char* Grouped;   // 1500
  const char* Decimals;  // 1234.5
  bool TwelveHours;
  bool Russian;  // the language of the program's texts
};

const TTypingLocale kTypingLocales[] = {
    {"C", "1,500", "1,234.5", true, false},           {"en_US.UTF-8", "1,500", "1,234.5", true, false},
    {"de_DE.UTF-8", "1.500", "1.234,5", false, false}, {"fr_FR.UTF-8", "1 500", "1 234,5", false, false},
    {"tr_TR.UTF-8", "1.500", "1.234,5", false, false}, {"ru_RU.UTF-8", "1 500", "1 234,5", false, true},
    {"ar_EG.UTF-8", "1,500", "1,234.5", true, false},  {"ja_JP.UTF-8", "1,500", "1,234.5", false, false},
};

// One record typed into the form: the texts (nullptr: left as the new form has it) and what
// the database then holds, or the message that refuses it.
struct TTypedRow {
  const char* Price;
  const char* Count;
  bool Dates;  // the day, the time and the date and time typed
  const char* Stored;   // "price|pills" as sqlite3 writes them
  const char* Refused;  // the message, English and Russian: "%s" stands for the text typed
  const char* RefusedRussian;
};

class TypedValuesUnderWindowManager : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(WM, X));
    if (IsSkipped()) return;
    Saved = FormatSettings;
    // A question on closing a form whose record was refused is answered Discard.
    Dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
      R.Result = mrNo;
      return true;
    };
  }
  void TearDown() override {
    FormatSettings = Saved;
    SetUserDefaultLangIDForTesting(0);
    TStartUpTest::TearDown();
  }

  // The program started over the folder under the locale's settings.
  void StartUnder(const TTypingLocale& L, const std::string& FormsXml) {
    FormatSettings = GetLocaleFormatSettings(L.Name);
    SetUserDefaultLangIDForTesting(L.Russian ? 1049 : 1033);
    Dir.Write("tables.ini", kVisitTables);
    Dir.Write("forms.xml", FormsXml);
    std::filesystem::remove(Dir.Path("sqlite.db"));
    Start();
    ASSERT_TRUE(WaitForWindowSystem([] { return FormWithKeyboardFocus() == frmMainFenwic; }, 5000));
  }

  // The digits of a date in the order of the locale's short date format, two for the day and the
  // month.
  static std::string DateDigits(int Year, int Month, int Day) {
    const String f = LowerCase(FormatSettings.ShortDateFormat);
    std::vector<std::pair<size_t, std::string>> parts{{f.find(u'y'), std::to_string(Year)},
                                                      {f.find(u'm'), (Month < 10 ? "0" : "") + std::to_string(Month)},
                                                      {f.find(u'd'), (Day < 10 ? "0" : "") + std::to_string(Day)}};
    std::sort(parts.begin(), parts.end());
    return parts[0].second + parts[1].second + parts[2].second;
  }
  // Whether a date is typed into the date boxes: their format is numbers alone.
  static bool DatesTyped() { return FormatSettings.ShortDateFormat.find(u"MMM") == String::npos; }

  // Focuses Control and presses the keys of Text, from the beginning of the box.
  bool TypeInto(TCustomForm* Form, const char16_t* Control, const std::string& Text, bool Home = false) {
    auto* c = On<TWinControl>(Form, Control);
    if (!c || !FocusAndWaitForKeys(c, *X)) return false;
    if (Home && !X->PressKey(kHomeKey)) return false;
    if (!X->TypeText(Text)) return false;
    WaitForWindowSystem(60);
    return true;
  }

  // Opens a new visit, types the row's texts, saves; the messages shown meanwhile.
  void EnterRow(const TTypingLocale& L, const TTypedRow& R) {
    auto* bNew = On<TdbButton>(frmMainFenwic, u"bNew");
    ASSERT_NE(bNew, nullptr);
    Dialogs.ClearShown();
    bool ran = false;
    Application->QueueCall([&] {
      ran = true;
      WaitForWindowSystem([] { return FormWithKeyboardFocus() && FormWithKeyboardFocus() != frmMainFenwic; }, 5000);
      TCustomForm* visit = FormNamed(u"frmVisit");
      if (!visit || !visit->Visible()) return ADD_FAILURE() << "the visit form did not open";
      if (R.Price) {
        EXPECT_TRUE(TypeInto(visit, u"edPrice", R.Price));
      }
      if (R.Count) {
        EXPECT_TRUE(TypeInto(visit, u"edCount", R.Count));
      }
      if (R.Dates) {
        if (DatesTyped()) {
          EXPECT_TRUE(TypeInto(visit, u"dtDay", DateDigits(1950, 11, 20)));
        }
        EXPECT_TRUE(TypeInto(visit, u"dtAt", L.TwelveHours ? "08:45:30 PM" : "20:45:30", true));
        if (DatesTyped()) {
          EXPECT_TRUE(TypeInto(visit, u"dtWhenDate", DateDigits(2024, 3, 5)));
        }
        EXPECT_TRUE(TypeInto(visit, u"dtWhenTime", L.TwelveHours ? "9:15:00 am" : "9:15:00", true));
        // With AM/PM, the Up arrow on the AM/PM part just typed turns the morning into the evening.
        if (L.TwelveHours) {
          EXPECT_TRUE(X->PressKey(kUpKey));
          WaitForWindowSystem(60);
        }
      }
      ClickButton(visit, u"bSave");
      if (visit->Visible()) visit->SetModalResult(mrCancel);
    });
    bNew->Click();
    EXPECT_TRUE(ran);
  }

  // The last record as sqlite3 reads it: price|pills|day|at|visited, each quoted as SQL writes it.
  std::string LastRecord() {
    return WithoutLineEnd(CommandOutput("sqlite3 " + ShellQuote(Dir.Path("sqlite.db")) +
                              " \"SELECT quote(price)||'|'||quote(pills)||'|'||quote(day)||'|'||quote(at)||'|'||"
                              "quote(visited) FROM visit ORDER BY id DESC LIMIT 1\""));
  }
  std::string RecordCount() {
    return WithoutLineEnd(CommandOutput("sqlite3 " + ShellQuote(Dir.Path("sqlite.db")) + " \"SELECT count(*) FROM visit\""));
  }
  static std::string WithoutLineEnd(const std::string& S) {
    size_t e = S.size();
    while (e > 0 && (S[e - 1] == '\n' || S[e - 1] == '\r' || S[e - 1] == ' ')) --e;
    return S.substr(0, e);
  }

  // Every row under the locale: each record as typed, or refused with its field named.
  void RunRows(const TTypingLocale& L) {
    const std::string today = StringToUtf8(FormatDateTime(u"yyyy-mm-dd", Date()));
    const std::string typedDay = DatesTyped() ? "1950-11-20" : today, typedWhen = DatesTyped() ? "2024-03-05" : today;
    const TTypedRow rows[] = {
        {L.Grouped, L.Grouped, true, "1500.0|1500", nullptr, nullptr},
        {"1,5", "42", false, "1.5|42", nullptr, nullptr},
        {"1.5", "-7", false, "1.5|-7", nullptr, nullptr},
        {L.Decimals, nullptr, false, "1234.5|NULL", nullptr, nullptr},
        {"1.2.3", nullptr, false, nullptr, "Price: \"%s\" is not a number", "Price: \"%s\" не является числом"},
    };
    for (const TTypedRow& r : rows) {
      SCOPED_TRACE(std::string(L.Name) + ": price \"" + (r.Price ? r.Price : "") + "\", count \"" +
                   (r.Count ? r.Count : "") + "\"");
      const std::string before = RecordCount();
      EnterRow(L, r);
      if (r.Refused) {
        EXPECT_EQ(RecordCount(), before) << "nothing is stored";
        std::string text = L.Russian ? r.RefusedRussian : r.Refused;
        text.replace(text.find("%s"), 2, r.Price);
        ASSERT_FALSE(Dialogs.Shown().empty());
        EXPECT_EQ(StringToUtf8(Dialogs.Shown()[0].Text), text);
        continue;
      }
      for (const TDialogRequest& d : Dialogs.Shown()) ADD_FAILURE() << StringToUtf8(d.Text);
      // A day typed into a date box is stored at midnight; a time box's time on 30 December
      // 1899 for a TIME field; the date and the time boxes of one field give its day and time,
      // the day at midnight while the time box is not ticked.
      const std::string dates = r.Dates ? "'" + typedDay + " 00:00:00.000'|'1899-12-30 20:45:30.000'|'" + typedWhen +
                                              (L.TwelveHours ? " 21:15:00.000'" : " 09:15:00.000'")
                                        : "'" + today + " 00:00:00.000'|NULL|'" + today + " 00:00:00.000'";
      EXPECT_EQ(LastRecord(), std::string(r.Stored) + "|" + dates);
    }
  }

  TFormatSettings Saved;
  std::unique_ptr<TTestWindowManager> WM;
  std::unique_ptr<TXServer> X;
};

TEST_F(TypedValuesUnderWindowManager, EveryLocaleStoresWhatWasTyped) {
  for (const TTypingLocale& L : kTypingLocales) {
    SCOPED_TRACE(L.Name);
    ASSERT_NO_FATAL_FAILURE(StartUnder(L, VisitForms([](const std::string& Name) { return Name; })));
    RunRows(L);
  }
}

// forms.xml writes Visit.Price and so on for visit.price of tables.ini: SQLite takes them for one
// name, and so does every look-up of a type.
TEST_F(TypedValuesUnderWindowManager, NamesInAnotherCaseKeepTheirTypes) {
  const auto mixed = [](const std::string& Name) {
    std::string n = Name;
    n[0] = static_cast<char>(n[0] - 'a' + 'A');
    return n;
  };
  for (const TTypingLocale& L : {kTypingLocales[1], kTypingLocales[2]}) {
    SCOPED_TRACE(L.Name);
    ASSERT_NO_FATAL_FAILURE(StartUnder(L, VisitForms(mixed)));
    RunRows(L);
  }
}

}  // namespace
