// The lending library sample (examples/library) and variants of its folder, over a real
// sqlite.db that another user's program (the app-users tool, a process of its own) changes:
//  - a show-record button whose list shows another table's rows than the form it opens edits
//    opens nothing and says so, and the folder check names it;
//  - a book deleted by another user while its form is open: a new loan of it saves nothing and
//    says why, and the book's form, once acted on or activated again, says the book is gone
//    and offers only Close, which asks nothing.
// The database is compared before and after each step.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/dbCheckFolder.h"
#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITest.h"
#include "tests/app/AppUsersProcess.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace multiuserlibrary {

std::string ReadSample(const std::string& Name) {
  std::ifstream in(std::string(FENWIC_SOURCE_DIR) + "/examples/library/" + Name, std::ios::binary);
  EXPECT_TRUE(in) << Name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MultiUserLibrary : public TStartUpTest {
 protected:
  // The sample's folder, its forms.xml with From replaced by To (nothing replaced when From is
  // empty), started with two authors, three books and their loans.
  void StartVariant(const std::string& From = std::string(), const std::string& To = std::string()) {
    std::string forms = ReadSample("forms.xml");
    if (!From.empty()) {
      const size_t at = forms.find(From);
      ASSERT_NE(at, std::string::npos) << From;
      forms.replace(at, From.size(), To);
    }
    Dir.Write("forms.xml", forms);
    for (const char* name : {"tables.ini", "settings.ini"}) Dir.Write(name, ReadSample(name));
    std::filesystem::create_directories(Dir.Path("Report"));
    for (const char* report : {"Report/loans.do3", "Report/fees.do3"}) Dir.Write(report, ReadSample(report));
    StartWithoutDialogs();
    RunScript(Db(),
              u"INSERT INTO author (id, name, born, country) VALUES (1, 'Frank Herbert', 1920, 'USA'),"
              u" (2, 'Jane Austen', 1775, 'England');"
              u"INSERT INTO book (id, title, id_author, year) VALUES (1, 'Dune', 1, 1965), (2, 'Emma', 2, 1815),"
              u" (3, 'Persuasion', 2, 1817);"
              u"INSERT INTO loan (id, id_book, borrower, loan_date, fee) VALUES"
              u" (1, 1, 'Ann Lee', '2026-12-15 00:00:00.000', 1.5), (2, 2, 'Bo Chen', '2026-12-15 00:00:00.000', 2),"
              u" (3, 1, 'Cy Diaz', '2026-12-14 00:00:00.000', NULL)");
    frmMainFenwic->FillDictionaries(String());
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // Every row of the three tables, read through the run-time's connection.
  std::string Stored() {
    std::string out;
    for (const char16_t* sql :
         {u"SELECT id || ':' || name || ':' || IFNULL(born, '') FROM author ORDER BY id",
          u"SELECT id || ':' || title || ':' || IFNULL(id_author, '') || ':' || IFNULL(year, '') FROM book ORDER BY id",
          u"SELECT id || ':' || id_book || ':' || borrower || ':' || IFNULL(fee, '') FROM loan ORDER BY id"}) {
      auto q = Db()->Query(sql);
      for (q->First(); !q->Eof(); q->Next()) out += U8(q->Fields(0)->AsString()) + "\n";
      out += "--\n";
    }
    return out;
  }
  // Another user's program runs Sql on the database file.
  void OtherUserRuns(const std::string& Sql) {
    const TCommandRun run = OtherProgramRuns(Dir.Path("sqlite.db"), Sql);
    ASSERT_EQ(run.Code, 0) << run.Out;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const TDialogRequest& r : Dialogs.Shown()) out.push_back(U8(r.Text));
    return out;
  }
  // Clicks Button of Form after selecting the row of Grid whose first column shows Text, and
  // runs Work inside the modal form it opens (if it opens one).
  void OpenRow(TCustomForm* Form, const char16_t* Grid, const char* Text, const char16_t* Button,
               const std::function<void()>& Work) {
    auto* g = On<TdbStringGridEx>(Form, Grid);
    ASSERT_NE(g, nullptr);
    Integer row = -1;
    for (Integer r = 0; r < g->RowCount(); ++r)
      if (U8(g->Cells(0, r)) == Text) row = r;
    ASSERT_GE(row, 0) << Text;
    g->SelectCell(0, row);
    Within(Form, Button, Work);
  }
  // Shows a form of the main form's show-form buttons and runs Work inside it.
  void InForm(const char16_t* Button, const std::function<void()>& Work) { Within(frmMainFenwic, Button, Work); }
  // Clicks Button of Form with Work queued, to run in the modal loop of the form it opens; when
  // none opens, Work runs after the click (a form not shown runs no loop of its own).
  static void Within(TComponent* Form, const char16_t* Button, const std::function<void()>& Work) {
    auto pending = std::make_shared<bool>(true);
    Application->QueueCall([pending, Work] {
      if (!*pending) return;
      *pending = false;
      Work();
    });
    ClickButton(Form, Button);
    if (*pending) {
      *pending = false;
      Work();
    }
  }
};

// The authors' list opens the book form: an author's id would show the book of that id, and a
// save would write over it. Open says which tables differ and opens nothing; the check names
// the button; the unchanged sample opens the author.
TEST_F(MultiUserLibrary, AShowRecordButtonOfAnotherTablesListOpensNothing) {
  const std::string from = "dbFormName=\"frmAuthor\" dbResultControl=\"gridAuthors\"";
  ASSERT_NO_FATAL_FAILURE(StartVariant(from, "dbFormName=\"frmBook\" dbResultControl=\"gridAuthors\""));
  const std::string before = Stored();
  TCustomForm* authors = FormNamed(u"frmAuthors");
  TCustomForm* book = FormNamed(u"frmBook");
  ASSERT_TRUE(authors && book);
  bool bookShown = false;
  InForm(u"bAuthors", [&] {
    OpenRow(authors, u"gridAuthors", "Jane Austen", u"bOpenAuthor", [&] {
      bookShown = book->Visible();
      if (bookShown) book->Close();
    });
    authors->Close();
  });
  EXPECT_FALSE(bookShown);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The button \"bOpenAuthor\" opens nothing: its list shows records of "
                                                 "the table \"author\", but the form \"frmBook\" edits records of the "
                                                 "table \"book\"."});
  EXPECT_EQ(Stored(), before);

  std::vector<std::string> findings;
  for (const String& f : CheckAppFolder(Dir.Dir())) findings.push_back(U8(f).substr(U8(Dir.Dir()).size()));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].find("frmAuthors, bOpenAuthor: the list \"gridAuthors\" shows records of \"author\", but the "
                             "form \"frmBook\" edits records of \"book\""),
            std::string::npos)
      << findings[0];
  EXPECT_EQ(findings[0].rfind("forms.xml:", 0), 0u) << findings[0];
}

TEST_F(MultiUserLibrary, TheSampleOpensTheRecordsOfItsLists) {
  ASSERT_NO_FATAL_FAILURE(StartVariant());
  TCustomForm* authors = FormNamed(u"frmAuthors");
  TCustomForm* author = FormNamed(u"frmAuthor");
  std::string shown;
  InForm(u"bAuthors", [&] {
    OpenRow(authors, u"gridAuthors", "Jane Austen", u"bOpenAuthor", [&] {
      shown = U8(On<TdbEdit>(author, u"edName")->Text());
      author->Close();
    });
    authors->Close();
  });
  EXPECT_EQ(shown, "Jane Austen");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(CheckAppFolder(Dir.Dir()), std::vector<String>{});
}

// Dune's form is open, and a new loan of it is being typed, when another user deletes Dune
// (its loans go with it). Save of the loan writes nothing and names the book; the loan form
// stays open. Back on Dune's form, New loan says that Dune is gone and opens nothing; every
// control but Close is disabled, and Close, though the title was changed, asks nothing.
TEST_F(MultiUserLibrary, ANewLoanOfABookAnotherUserDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartVariant());
  TCustomForm* books = FormNamed(u"frmBooks");
  TCustomForm* book = FormNamed(u"frmBook");
  TCustomForm* loan = FormNamed(u"frmBookLoan");
  ASSERT_TRUE(books && book && loan);
  std::string title, afterSave, loanFormsAfter;
  bool loanOpenAfterSave = false, loanShownAgain = false;
  std::vector<bool> enabled;
  bool closedAtOnce = false;
  std::string expected;
  InForm(u"bBooks", [&] {
    OpenRow(books, u"gridBooks", "Dune", u"bOpenBook", [&] {
      title = U8(On<TdbEdit>(book, u"edTitle")->Text());
      On<TdbEdit>(book, u"edTitle")->SetText(u"Dune Messiah");
      Within(book, u"bNewBookLoan", [&] {
        On<TdbEdit>(loan, u"edBorrower")->SetText(u"Di Evans");
        OtherUserRuns("DELETE FROM book WHERE id = 1");
        expected = Stored();
        ClickButton(loan, u"bSave");
        loanOpenAfterSave = loan->Visible();
        afterSave = Stored();
        Dialogs.Answer(mrNo);  // the loan typed is not saved: its close question
        ClickButton(loan, u"bClose");
      });
      // Acted on again: the book is gone.
      Within(book, u"bNewBookLoan", [&] {
        loanShownAgain = loan->Visible();
        if (loanShownAgain) loan->Close();
      });
      for (const char16_t* name : {u"edTitle", u"cbAuthor", u"gridBookLoans", u"bNewBookLoan", u"bSave", u"bClose"})
        enabled.push_back(On<TControl>(book, name)->Enabled());
      ClickButton(book, u"bClose");
      closedAtOnce = book->ModalResult() != mrNone;
      if (!closedAtOnce) book->SetModalResult(mrCancel);
    });
    books->Close();
  });
  EXPECT_EQ(title, "Dune");
  EXPECT_TRUE(loanOpenAfterSave);
  EXPECT_EQ(afterSave, expected);
  EXPECT_EQ(Stored(), expected);
  EXPECT_EQ(expected.find("Dune"), std::string::npos);
  EXPECT_EQ(expected.find("Di Evans"), std::string::npos);
  EXPECT_FALSE(loanShownAgain);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_TRUE(closedAtOnce);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"The Book \"Dune\" was deleted by another user. Nothing was saved.",
                                                  U8(TLang.Save_the_changes),
                                                  "The Book \"Dune\" was deleted by another user. The form can only "
                                                  "be closed."}));

  // The form filled again with another book is whole again.
  Dialogs.ClearShown();
  std::vector<bool> enabledAgain;
  InForm(u"bBooks", [&] {
    OpenRow(books, u"gridBooks", "Emma", u"bOpenBook", [&] {
      for (const char16_t* name : {u"edTitle", u"bNewBookLoan", u"bSave"})
        enabledAgain.push_back(On<TControl>(book, name)->Enabled());
      book->Close();
    });
    books->Close();
  });
  EXPECT_EQ(enabledAgain, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Emma's form is open when another user deletes Emma: once the form is activated again (as
// when the user comes back to it from another window) it says so, once, and offers only Close.
TEST_F(MultiUserLibrary, TheFormOfABookAnotherUserDeletedSaysSoWhenActivated) {
  ASSERT_NO_FATAL_FAILURE(StartVariant());
  TCustomForm* books = FormNamed(u"frmBooks");
  TCustomForm* book = FormNamed(u"frmBook");
  ASSERT_TRUE(books && book);
  std::vector<std::string> beforeDelete, afterActivation;
  bool saveEnabled = true;
  InForm(u"bBooks", [&] {
    OpenRow(books, u"gridBooks", "Emma", u"bOpenBook", [&] {
      book->Activate();
      ProcessPendingEvents();
      beforeDelete = Messages();
      OtherUserRuns("DELETE FROM book WHERE id = 2");
      for (int i = 0; i < 2; ++i) {
        book->Activate();
        ProcessPendingEvents();
      }
      afterActivation = Messages();
      saveEnabled = On<TControl>(book, u"bSave")->Enabled();
      ClickButton(book, u"bClose");
      if (book->Visible()) book->Close();
    });
    books->Close();
  });
  EXPECT_EQ(beforeDelete, std::vector<std::string>{});
  EXPECT_EQ(afterActivation, std::vector<std::string>{
                                 "The Book \"Emma\" was deleted by another user. The form can only be closed."});
  EXPECT_FALSE(saveEnabled);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace multiuserlibrary
