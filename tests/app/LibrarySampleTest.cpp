// The lending library sample (examples/library) as a user works it from its forms: an author,
// a book with its author looked up, a loan with its book looked up, a loan date and the
// "returned" box; the search over loans, books and authors; a loan opened and changed; the
// report; a book deleted with its loans; a book's form with its loans and the fees report with
// its totals. Along the way the faults a user of an own folder met:
// a whole-number field refusing "x19", a database error naming where it happened, a report
// template without its dataset declaration, a date field shown as a date in the report, and
// type words in lower case.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/dbCheckFolder.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "tests/app/StartUpFixture.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/TestText.h"

namespace {

std::string ReadSample(const std::string& Name) {
  std::ifstream in(std::string(FENWIC_SOURCE_DIR) + "/examples/library/" + Name, std::ios::binary);
  EXPECT_TRUE(in) << Name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LibrarySample : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    for (const char* name : {"tables.ini", "forms.xml", "settings.ini"}) Dir.Write(name, ReadSample(name));
    std::filesystem::create_directories(Dir.Path("Report"));
    std::filesystem::create_directories(Dir.Path("out"));
    for (const char* report : {"Report/loans.do3", "Report/fees.do3"}) Dir.Write(report, ReadSample(report));
    const char* tmp = std::getenv("TMPDIR");
    FHadTmp = tmp != nullptr;
    FOldTmp = tmp ? tmp : "";
    ::setenv("TMPDIR", Dir.Path("out").c_str(), 1);
    FOldShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
  }
  void TearDown() override {
    SetShellOpenHandler(FOldShell);
    if (FHadTmp) ::setenv("TMPDIR", FOldTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    TStartUpTest::TearDown();
  }

  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  std::string Value(const char16_t* Sql) {
    auto q = Db()->Query(Sql);
    if (q->IsEmpty()) return "<none>";
    q->First();
    return q->Fields(0)->IsNull() ? "<null>" : U8(q->Fields(0)->AsString());
  }
  static TCustomForm* Form(const char16_t* Name) {
    TCustomForm* f = FormNamed(Name);
    EXPECT_NE(f, nullptr) << U8(Name);
    return f;
  }
  template <class T>
  static T* Get(const char16_t* FormName, const char16_t* Name) {
    return On<T>(Form(FormName), Name);
  }
  static void Type(const char16_t* FormName, const char16_t* Control, const String& Text) {
    if (auto* c = Get<TControl>(FormName, Control)) c->SetText(Text);
  }
  // A user picks an entry of a look-up list.
  static void Pick(const char16_t* FormName, const char16_t* Combo, const String& Text) {
    auto* c = Get<TdbComboBox>(FormName, Combo);
    if (!c) return;
    const Integer i = c->Items()->IndexOf(Text);
    ASSERT_GE(i, 0) << U8(Text);
    c->SetItemIndex(i);
    if (c->OnChange) c->OnChange(c);
  }
  // Clicks a button; the text of an error it raises (which the default handler would show).
  static std::string Press(const char16_t* FormName, const char16_t* Button) {
    auto* b = Get<TdbButton>(FormName, Button);
    if (!b) return "<no button>";
    try {
      b->Click();
    } catch (const Exception& e) {
      return U8(e.Message());
    }
    return std::string();
  }
  // Clicks a button that opens a modal form, working that form with Work while it is open.
  static void PressAndWork(const char16_t* FormName, const char16_t* Button, std::function<void()> Work) {
    bool worked = false;
    Application->QueueCall([&] {
      worked = true;
      Work();
    });
    EXPECT_EQ(Press(FormName, Button), "");
    EXPECT_TRUE(worked) << U8(Button);
  }
  static std::vector<std::string> Row(const char16_t* FormName, const char16_t* GridName, Integer R) {
    std::vector<std::string> cells;
    auto* g = Get<TdbStringGridEx>(FormName, GridName);
    if (!g || R >= g->RowCount()) return cells;
    for (Integer c = 0; c + 1 < g->Columns()->Count(); ++c) cells.push_back(U8(g->Cells(c, R)));
    return cells;
  }
  std::string PdfText(const std::string& Path) {
    const auto r = exporttest::RunReader("pdftotext", "'" + Path + "' -", "poppler-utils");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
  }
  // A report button's output as a PDF file, read back as text.
  std::string ReportText(const char16_t* Button = u"bReport") {
    Get<TdbButton>(u"frmLibrary", Button)->dbReportOpenIn = rpoPDF;
    Opened.clear();
    EXPECT_EQ(Press(u"frmLibrary", Button), "");
    if (Opened.size() != 1) {
      ADD_FAILURE() << "no report file was opened";
      return std::string();
    }
    return PdfText(Opened.front());
  }

  std::vector<std::string> Opened;

 private:
  bool FHadTmp = false;
  std::string FOldTmp;
  TShellOpenHandler FOldShell;
};

TEST_F(LibrarySample, AUserLendsABookFromTheForms) {
  // The start's folder check finds nothing in the sample.
  CheckFolderAtStart = true;
  StartWithoutDialogs();
  Dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
    R.Result = mrYes;
    return true;
  };

  // An author, from the list of authors; the year of birth first typed wrong.
  PressAndWork(u"frmLibrary", u"bAuthors", [&] {
    PressAndWork(u"frmAuthors", u"bNewAuthor", [&] {
      Type(u"frmAuthor", u"edName", u"Ursula Le Guin");
      Type(u"frmAuthor", u"edBorn", u"x19");
      EXPECT_EQ(Press(u"frmAuthor", u"bSave"), "");
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Born: \"x19\" is not a number");
      EXPECT_EQ(Value(u"SELECT count(*) FROM author"), "0");
      EXPECT_TRUE(Form(u"frmAuthor")->Visible()) << "the form stays open to be mended";
      Dialogs.ClearShown();
      Type(u"frmAuthor", u"edBorn", u" 1929 ");
      EXPECT_EQ(Press(u"frmAuthor", u"bSave"), "");
    });
    EXPECT_EQ(Row(u"frmAuthors", u"gridAuthors", 0), (std::vector<std::string>{"Ursula Le Guin", "1929", ""}));
    EXPECT_EQ(Press(u"frmAuthors", u"bCloseAuthors"), "");
  });
  EXPECT_EQ(Value(u"SELECT typeof(born) || ' ' || born FROM author"), "integer 1929");

  // A book with its author looked up; saving it without a title says that the title must be
  // filled in, naming it by its label.
  PressAndWork(u"frmLibrary", u"bBooks", [&] {
    PressAndWork(u"frmBooks", u"bNewBook", [&] {
      Pick(u"frmBook", u"cbAuthor", u"Ursula Le Guin");
      Type(u"frmBook", u"edYear", u"1974");
      Dialogs.ClearShown();
      EXPECT_EQ(Press(u"frmBook", u"bSave"), "");
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Title must be filled in");
      EXPECT_EQ(Value(u"SELECT count(*) FROM book"), "0");
      Type(u"frmBook", u"edTitle", u"The Dispossessed");
      EXPECT_EQ(Press(u"frmBook", u"bSave"), "");
    });
    EXPECT_EQ(Row(u"frmBooks", u"gridBooks", 0), (std::vector<std::string>{"The Dispossessed", "Ursula Le Guin", "1974"}));
    EXPECT_EQ(Press(u"frmBooks", u"bCloseBooks"), "");
  });

  // A loan with its book looked up, a loan date and the returned box left clear.
  PressAndWork(u"frmLibrary", u"bNewLoan", [&] {
    Pick(u"frmLoan", u"cbBook", u"The Dispossessed");
    Type(u"frmLoan", u"edBorrower", u"Ann Lee");
    Get<TdbDateTimePicker>(u"frmLoan", u"dtLoanDate")->SetDateTime(EncodeDate(2026, 12, 14) + EncodeTime(15, 30, 0, 0));
    EXPECT_EQ(Press(u"frmLoan", u"bSave"), "");
  });
  EXPECT_EQ(Value(u"SELECT loan_date || ' ' || returned || ' ' || borrower FROM loan"),
            "2026-12-14 00:00:00.000 0 Ann Lee");
  // The main list joins loan, book and author whatever their names' order.
  const std::string shown = U8(FormatDbDateTime(u"2026-12-14 00:00:00.000", FormatSettings.ShortDateFormat));
  EXPECT_EQ(Row(u"frmLibrary", u"gridLoans", 0),
            (std::vector<std::string>{"1", shown, "The Dispossessed", "Ursula Le Guin", "Ann Lee", U8(TLang.No)}));

  // The search as the user types a title.
  auto* grid = Get<TdbStringGridEx>(u"frmLibrary", u"gridLoans");
  Type(u"frmLibrary", u"edSearchTitle", u"dispo");
  EXPECT_EQ(grid->RowCount(), 1);
  Type(u"frmLibrary", u"edSearchTitle", u"earthsea");
  EXPECT_EQ(grid->RowCount(), 0);
  Type(u"frmLibrary", u"edSearchTitle", u"");
  ASSERT_EQ(grid->RowCount(), 1);

  // The loan opened and returned.
  grid->SelectCell(0, 0);
  PressAndWork(u"frmLibrary", u"bOpenLoan", [&] {
    EXPECT_EQ(U8(Get<TdbComboBox>(u"frmLoan", u"cbBook")->Text()), "The Dispossessed");
    EXPECT_EQ(U8(Get<TdbEdit>(u"frmLoan", u"edBorrower")->Text()), "Ann Lee");
    Get<TdbCheckBox>(u"frmLoan", u"chReturned")->SetChecked(true);
    EXPECT_EQ(Press(u"frmLoan", u"bSave"), "");
  });
  EXPECT_EQ(Value(u"SELECT returned FROM loan"), "1");
  EXPECT_EQ(Row(u"frmLibrary", u"gridLoans", 0).back(), U8(TLang.Yes));

  // The report lists the loan, its date shown as a date.
  std::string text = ReportText();
  for (const char* expected : {"Loans", "The Dispossessed", "Ursula Le Guin", "Ann Lee", "14.12.2026"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_EQ(text.find("2026-12-14"), std::string::npos) << text;

  // A template written without the dataset declaration gets the query all the same.
  std::string bare = ReadSample("Report/loans.do3");
  const size_t at = bare.find(" PropData=\"");
  ASSERT_NE(at, std::string::npos);
  bare.erase(at, bare.find('"', at + 11) + 1 - at);
  Dir.Write("Report/loans.do3", bare);
  text = ReportText();
  EXPECT_NE(text.find("The Dispossessed"), std::string::npos) << text;

  // The book deleted from the list of books: its loans go with it.
  PressAndWork(u"frmLibrary", u"bBooks", [&] {
    Get<TdbStringGridEx>(u"frmBooks", u"gridBooks")->SelectCell(0, 0);
    EXPECT_EQ(Press(u"frmBooks", u"bDeleteBook"), "");
    EXPECT_EQ(Get<TdbStringGridEx>(u"frmBooks", u"gridBooks")->RowCount(), 0);
    EXPECT_EQ(Press(u"frmBooks", u"bCloseBooks"), "");
  });
  EXPECT_EQ(Value(u"SELECT count(*) FROM loan"), "0");
  EXPECT_EQ(Value(u"SELECT count(*) FROM author"), "1");

  // The folder with its database is still sound.
  EXPECT_TRUE(CheckAppFolder(Dir.Dir()).empty());
}

// The book form lists the book's loans: New loan adds one to the book shown and the list shows
// it with the fees summed; the fees report totals them per borrower and in all.
TEST_F(LibrarySample, ABookFormListsItsLoansAndTheFeesReportAddsThemUp) {
  CheckFolderAtStart = true;
  StartWithoutDialogs();
  RunScript(Db(), u"INSERT INTO author (name) VALUES ('Ursula Le Guin');"
                      u"INSERT INTO book (title, id_author) VALUES ('The Dispossessed', 1), ('The Lathe of Heaven', 1);"
                      u"INSERT INTO loan (id_book, borrower, loan_date, fee) VALUES (2, 'Ann Lee', '2026-12-01 00:00:00.000', 0.5)");
  const auto lend = [&](const char16_t* Borrower, const char16_t* Fee) {
    PressAndWork(u"frmBook", u"bNewBookLoan", [&] {
      Type(u"frmBookLoan", u"edBorrower", Borrower);
      Type(u"frmBookLoan", u"edFee", Fee);
      EXPECT_EQ(Press(u"frmBookLoan", u"bSave"), "");
    });
  };
  PressAndWork(u"frmLibrary", u"bBooks", [&] {
    Get<TdbStringGridEx>(u"frmBooks", u"gridBooks")->SelectCell(0, 0);
    PressAndWork(u"frmBooks", u"bOpenBook", [&] {
      EXPECT_EQ(U8(Get<TdbEdit>(u"frmBook", u"edTitle")->Text()), "The Dispossessed");
      auto* loans = Get<TdbStringGridEx>(u"frmBook", u"gridBookLoans");
      EXPECT_EQ(loans->RowCount(), 0) << "the other book's loan is not listed";
      lend(u"Ann Lee", u"1.5");
      lend(u"Bo Chen", u"2.25");
      ASSERT_EQ(loans->RowCount(), 2);
      EXPECT_EQ(Row(u"frmBook", u"gridBookLoans", 0)[1], "Ann Lee");
      EXPECT_EQ(Row(u"frmBook", u"gridBookLoans", 1)[1], "Bo Chen");
      EXPECT_EQ(Press(u"frmBook", u"bClose"), "");
    });
    EXPECT_EQ(Press(u"frmBooks", u"bCloseBooks"), "");
  });
  EXPECT_EQ(Value(u"SELECT group_concat(borrower || ' ' || fee, '; ') FROM loan WHERE id_book = 1"),
            "Ann Lee 1.5; Bo Chen 2.25");

  const std::string text = ReportText(u"bFees");
  const auto money = [](double V) { return U8(Format(u"%2.2f", {V})); };
  for (const std::string& expected : {std::string("Fees by borrower"), std::string("Fees of Ann Lee"), money(2.0),
                                      std::string("Fees of Bo Chen"), money(2.25), std::string("All fees"), money(4.25)})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_LT(text.find("Fees of Ann Lee"), text.find("Fees of Bo Chen")) << text;
}

// A new book's form lists no loans (not those of the book shown before); New loan saves the book
// first, and from then on the list shows that book's loans.
TEST_F(LibrarySample, ANewBookListsOnlyItsOwnLoans) {
  StartWithoutDialogs();
  RunScript(Db(), u"INSERT INTO book (title) VALUES ('Kindred');"
                      u"INSERT INTO loan (id_book, borrower, loan_date) VALUES (1, 'Ann Lee', '2026-12-01 00:00:00.000')");
  PressAndWork(u"frmLibrary", u"bBooks", [&] {
    Get<TdbStringGridEx>(u"frmBooks", u"gridBooks")->SelectCell(0, 0);
    PressAndWork(u"frmBooks", u"bOpenBook", [&] {
      EXPECT_EQ(Get<TdbStringGridEx>(u"frmBook", u"gridBookLoans")->RowCount(), 1);
      EXPECT_EQ(Press(u"frmBook", u"bClose"), "");
    });
    PressAndWork(u"frmBooks", u"bNewBook", [&] {
      auto* loans = Get<TdbStringGridEx>(u"frmBook", u"gridBookLoans");
      EXPECT_EQ(loans->RowCount(), 0) << "a new book has no loans";
      Type(u"frmBook", u"edTitle", u"Dawn");
      PressAndWork(u"frmBook", u"bNewBookLoan", [&] {
        Type(u"frmBookLoan", u"edBorrower", u"Bo Chen");
        EXPECT_EQ(Press(u"frmBookLoan", u"bSave"), "");
      });
      ASSERT_EQ(loans->RowCount(), 1);
      EXPECT_EQ(Row(u"frmBook", u"gridBookLoans", 0)[1], "Bo Chen");
      EXPECT_EQ(Press(u"frmBook", u"bSave"), "");
    });
    EXPECT_EQ(Press(u"frmBooks", u"bCloseBooks"), "");
  });
  EXPECT_EQ(Value(u"SELECT group_concat(b.title || ' ' || l.borrower, '; ') FROM loan l JOIN book b ON b.id = l.id_book"),
            "Kindred Ann Lee; Dawn Bo Chen");
}

// A database error while New loan first saves the new book names the book's table, whose
// statement failed, not the table of the button.
TEST_F(LibrarySample, AnErrorOfTheImplicitSaveNamesItsTable) {
  StartWithoutDialogs();
  Db()->ExecuteDirect(u"CREATE TRIGGER no_new_books BEFORE INSERT ON book BEGIN SELECT RAISE(ABORT, 'no new books today'); END");
  PressAndWork(u"frmLibrary", u"bBooks", [&] {
    PressAndWork(u"frmBooks", u"bNewBook", [&] {
      Type(u"frmBook", u"edTitle", u"Always Coming Home");
      EXPECT_EQ(Press(u"frmBook", u"bNewBookLoan"),
                "Form \"frmBook\", button \"bNewBookLoan\", table \"book\": no new books today");
      // The typed title is thrown away.
      Dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
        R.Result = mrNo;
        return true;
      };
      EXPECT_EQ(Press(u"frmBook", u"bClose"), "");
    });
    EXPECT_EQ(Press(u"frmBooks", u"bCloseBooks"), "");
  });
}

// A type word written in lower case is the same word: a date field of "date" keeps whole days
// and a result grid shows it as a date.
class TypeWords : public TStartUpTest {};

TEST_F(TypeWords, ALowerCaseDateIsADate) {
  Dir.Write("tables.ini", "[visit]\n-name=TEXT\n_day=date\n");
  Dir.Write("forms.xml",
            "<main>\n"
            "  <frmMain>\n"
            "    <TdbStringGrid Name=\"gridVisits\" dbGeneralTable=\"visit\" dbListFields=\"visit.name,visit.day\"/>\n"
            "    <TdbButton Name=\"bList\" dbActionType=\"adbSearch\" dbGeneralTable=\"visit\" dbResultControl=\"gridVisits\"\n"
            "               dbListFields=\"visit.name,visit.day\"/>\n"
            "    <TdbButton Name=\"bNew\" dbActionType=\"adbNewRecord\" dbFormName=\"frmVisit\"/>\n"
            "  </frmMain>\n"
            "  <frmVisit>\n"
            "    <TdbEdit Name=\"edName\" dbTable=\"visit\" dbField=\"name\"/>\n"
            "    <TdbDateTimePicker Name=\"dtDay\" dbTable=\"visit\" dbField=\"day\" dbDefaultChecked=\"True\"/>\n"
            "    <TdbButton Name=\"bSave\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"visit\" dbListControls=\"edName,dtDay\"/>\n"
            "  </frmVisit>\n"
            "</main>\n");
  StartWithoutDialogs();
  bool worked = false;
  Application->QueueCall([&] {
    worked = true;
    TCustomForm* f = FormNamed(u"frmVisit");
    ASSERT_NE(f, nullptr);
    On<TControl>(f, u"edName")->SetText(u"Ann");
    On<TdbDateTimePicker>(f, u"dtDay")->SetDateTime(EncodeDate(2026, 12, 14) + EncodeTime(15, 30, 0, 0));
    On<TdbButton>(f, u"bSave")->Click();
  });
  On<TdbButton>(frmMainFenwic, u"bNew")->Click();
  EXPECT_TRUE(worked);
  auto q = frmMainFenwic->SQLConnection->Query(u"SELECT day FROM visit");
  ASSERT_FALSE(q->IsEmpty());
  q->First();
  EXPECT_EQ(U8(q->Fields(0)->AsString()), "2026-12-14 00:00:00.000");
  On<TdbButton>(frmMainFenwic, u"bList")->Click();
  auto* g = On<TdbStringGridEx>(frmMainFenwic, u"gridVisits");
  ASSERT_EQ(g->RowCount(), 1);
  EXPECT_EQ(U8(g->Cells(1, 0)), U8(FormatDbDateTime(u"2026-12-14 00:00:00.000", FormatSettings.ShortDateFormat)));
}

}  // namespace
