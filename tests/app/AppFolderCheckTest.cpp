// The check of an application folder: a table of small folders, one for each kind of mistake,
// each with the exact lines the check prints; the shipped samples and sound variants (those a
// check once took for mistakes among them) with none; the packed pictures file; the start
// showing the same findings once and going on, and nothing for a sound folder; and
// docs/app-folder.md kept whole against the loader's own tables.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/dbCheckFolder.h"
#include "app/dbLoadForm.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "tests/app/PackedPicturesWriter.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kTables =
    "[author]\n"           // 1
    "-name=TEXT\n"         // 2
    "_born=INTEGER\n"      // 3
    "\n"                   // 4
    "[book]\n"             // 5
    "-title=TEXT\n"        // 6
    ">id_author=author\n"  // 7
    "_lent=DATE\n";        // 8

const char* kForms =
    "<main>\n"                                                                                              // 1
    "  <frmMain Caption=\"Main\">\n"                                                                         // 2
    "    <TdbStringGrid Name=\"gridBooks\" dbGeneralTable=\"book\" dbListFields=\"book.title,author.name\"/>\n"  // 3
    "    <TdbButton Name=\"bNew\" dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"/>\n"                  // 4
    "  </frmMain>\n"                                                                                         // 5
    "  <frmAuthor>\n"                                                                                        // 6
    "    <TdbEdit Name=\"edName\" dbTable=\"author\" dbField=\"name\"/>\n"                                   // 7
    "    <TdbEdit Name=\"edBorn\" dbTable=\"author\" dbField=\"born\"/>\n"                                   // 8
    "    <TdbButton Name=\"bSave\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"author\"\n"               // 9
    "               dbListControls=\"edName,edBorn\" dbSortAsc=\"False\"/>\n"                                // 10
    "  </frmAuthor>\n"                                                                                       // 11
    "</main>\n";                                                                                             // 12

// Replaces the first From in Text by To (a failure of the test when there is none).
std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function has
  // to return a string. From is printed with the failure: when a base text changes and an edit no
  // longer finds its place, the reason is then named, and not just a puzzling difference in the
  // findings.
  EXPECT_NE(at, std::string::npos) << From;
  // With npos as its position replace would throw std::out_of_range. The unchanged text goes back
  // instead, and the case runs on after the failure noted above.
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

// The check's lines with the folder left out of the file names.
std::vector<std::string> Check(const TTestFolder& Dir) {
  std::vector<std::string> lines;
  // The folder's path is not known when the expected texts are written, so it has to go before
  // they can be compared. Dir() ends with the path separator: what is left of a line after the
  // erase begins with the bare file name, as in "forms.xml:4:".
  const std::string folder = U8(Dir.Dir());
  for (const String& l : CheckAppFolder(Dir.Dir())) {
    std::string s = U8(l);
    // The path is taken off only where the line begins with it. A path further inside the line
    // stays, and a line that begins in some other way stays whole, so it differs from the expected
    // text and shows up as a failure.
    if (s.compare(0, folder.size(), folder) == 0) s.erase(0, folder.size());
    lines.push_back(s);
  }
  return lines;
}

// Puts a database into the folder as an earlier start could have left it, with the tables that Sql
// creates, so that the check has something to hold tables.ini against. The connection is a local
// and ends with the function, before the caller reads the file's time or runs the check.
void MakeDatabase(const TTestFolder& Dir, const char16_t* Sql) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Dir.File("sqlite.db"));
  db.ExecuteDirect(Sql);
}

// A folder of the base files with changes: each edit replaces a text of one file
// ("tables.ini", "forms.xml"), or, for any other file, writes it whole (From is ignored).
struct TFileEdit {
  // Points to a literal in the tables of cases and is not owned here.
  const char* File;
  // From has to occur in the text as the earlier edits of the same case have left it. For a file
  // other than the two base files it is given as "" and To is the whole content, as in the case
  // that writes "%PDF-1.4" into Report/books.do3.
  std::string From, To;
};

// Starts from fresh copies of the two base texts, takes the edits in their order and writes both
// files at the end, so a case gives only what differs from the sound folder. Two edits of one file
// add up: the second searches the text the first one made. An empty list of edits gives the sound
// folder itself. Nothing already in the folder is removed, so a folder used twice would keep the
// extra files of its first use.
void WriteFolder(const TTestFolder& Dir, const std::vector<TFileEdit>& Edits) {
  std::string tables = kTables, forms = kForms;
  std::filesystem::create_directories(Dir.Path("Report"));
  // No button of the base forms names books.do3. It stands there so that a button naming
  // "book.do3" can be given it as the near name. It has to be written before the loop, since an
  // edit of Report/books.do3 is meant to replace this empty file by a template or by something
  // that is none.
  Dir.Write("Report/books.do3", "");
  for (const TFileEdit& e : Edits) {
    // A std::string, so that the comparisons below look at the characters. With == between two
    // const char* the addresses would be compared, and equal texts could count as different.
    const std::string file = e.File;
    // The two base files are changed in memory only, because a later edit of the case may have to
    // work on the same text. Any other file, settings.ini for example, has no base text to change
    // and is written at once with To as its content.
    if (file == "tables.ini") tables = Replaced(tables, e.From, e.To);
    else if (file == "forms.xml") forms = Replaced(forms, e.From, e.To);
    else Dir.Write(file, e.To);
  }
  // Written whether or not an edit touched them, so each case has both files and a finding about a
  // missing one cannot mix with the finding the case is about. MissingFiles, which wants just that
  // finding, does not call this function.
  Dir.Write("tables.ini", tables);
  Dir.Write("forms.xml", forms);
}

// One row of the table: the edits that put a mistake into the sound folder and the findings they
// have to bring.
struct TCheckCase {
  // Tells the rows apart when one fails; the test itself does not use it.
  const char* Name;
  std::vector<TFileEdit> Edits;
  // The complete list in the order the check gives it, not a selection: a finding too many, one
  // missing, or two in the other order fails the row. The folder's path is left out, as Check
  // takes it off.
  std::vector<std::string> Expected;
};

// The endings from here on occur in more than one expected line, so a change of wording in the
// check is followed here once. Each begins with its own punctuation or space and is joined
// straight onto the text before it. A wording that belongs to one case is written out in that
// case.
const std::string kNotSaved = ": what is typed there is not saved";
const std::string kNotBuilt = ": building the forms stops there";
// For a mistake in one table that keeps the others from being made as well. A column made twice in
// [book], for example, leaves a new database without author too.
const std::string kNoTables = ": the table cannot be created, and then the start creates none of the tables the "
                              "database lacks";
// Closes a finding about a footer that has no effect, alone or after another ending. "Count",
// which lacks the ":", gets only this one; "Cuont:^" gets the suggestion, then kNoKind, then " and
// sets no text", and then this one.
const std::string kNoFooter = ", so it does nothing (write Kind:text before^text after)";
const std::string kNoKind = ", which is none of Sum, Count, Average, Maximum, Minimum and Distinct";
// An example of the harm: a stored 2025-03-05 tested with >= '01.12.2026' is decided at the first
// character, "2" against "0", and passes although the day is earlier. Tested with < "31.12.2026",
// a stored 2027-01-01 passes as well, since "2" comes before "3".
const std::string kNotStored = ", which is not written as the stored dates are (yyyy-mm-dd): the texts are compared "
                               "character by character, so the wrong dates pass";
// The bracket is left open: the case adds the rest in quotes and closes it. What is quoted is all
// that follows the first statement, so the case of the grid's filter shows two statements. The ")"
// at the end of that quotation is not in the filter's own text, which ends in "(1"; it comes from
// the brackets the list puts round a filter.
const std::string kSecond = " holds more than one statement, and only one may run, so none of it runs (after the first "
                            "statement comes ";
// Serves two mistakes of a template: a field that the button's query has no column for, and a band
// named in a sum that the template does not have.
const std::string kNoValue = ": building the report shows an error, and the text is printed without its value";
// The search button that replaces bNew in the cases of statements (line 4).
const std::string kNewButton = "Name=\"bNew\" dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"";
TFileEdit Statement(const std::string& Sql, const std::string& Action = "adbSQL") {
  // Sql goes into the attribute as it is, so a caller has to write a less-than sign or a double
  // quote as an XML entity. Report makes use of this: it ends dbSQL with a quote of its own and
  // begins dbReportFile, and the quote added here then closes that second attribute.
  return {"forms.xml", kNewButton, "Name=\"bRun\" dbActionType=\"" + Action + "\" dbSQL=\"" + Sql + "\""};
}

// A report template: a group by Condition, then a data band of the query "Report" (named
// MasterData1) with the text Detail, and a group footer with the text Footer.
std::string Template(const std::string& Condition, const std::string& Detail, const std::string& Footer) {
  // The three texts go into attributes as they are, so callers write quotes and angle brackets as
  // character references. The names fixed here, GroupHeader1, MasterData1, Detail and Footer, come
  // back in the expected findings and have to be changed together with them. The texts reach the
  // button's query under the name "Report", the same as the DataSetName of the data band. An empty
  // Footer leaves a text that adds up nothing.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.15\">\n"
         "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
         "<TfrxGroupHeader Name=\"GroupHeader1\" Top=\"10\" Width=\"700\" Height=\"20\" Condition=\"" + Condition + "\"/>\n"
         "<TfrxMasterData Name=\"MasterData1\" Top=\"40\" Width=\"700\" Height=\"20\" DataSetName=\"Report\">\n"
         "<TfrxMemoView Name=\"Detail\" Width=\"300\" Height=\"18\" Text=\"" + Detail + "\"/></TfrxMasterData>\n"
         "<TfrxGroupFooter Name=\"GroupFooter1\" Top=\"70\" Width=\"700\" Height=\"20\">\n"
         "<TfrxMemoView Name=\"Footer\" Width=\"300\" Height=\"18\" Text=\"" + Footer + "\"/></TfrxGroupFooter>\n"
         "</TfrxReportPage>\n</TfrxReport>\n";
}

// A report button of the template books.do3 with the statement Sql.
TFileEdit Report(const std::string& Sql) { return Statement(Sql + "\" dbReportFile=\"books.do3", "adbReport"); }

std::vector<TCheckCase> Cases() {
  // How the positions in the rows work out: an edit at Left 250 with Width 100 ends at 350, beyond
  // the form's 300, so it lies partly outside; one at Left -90 with Width 80 ends at -10, wholly
  // outside. edUnder reaches from 10 to 110 across and from 10 to 31 down, so pnlOver with its 200
  // by 100 hides it. edA and edB have the same place inside pnlBox, which shows that the controls
  // of a panel are compared with each other, and that the later one hides the earlier.
  return {
      // --- names, values and actions ---
      {"an action word that is no action", {{"forms.xml", "adbSaveRecord", "adbSave"}},
       {"forms.xml:9: frmAuthor, bSave: dbActionType=\"adbSave\" is not one of its words, so it is read as \"adbSearch\""}},
      {"a save list naming a control that is not there", {{"forms.xml", "edName,edBorn", "edName,edBron"}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBron\", which is no control of the form (did you "
        "mean \"edBorn\"?)",
        "forms.xml:10: frmAuthor, bSave: dbListControls leaves out \"edBorn\", which is bound to author.born" +
            kNotSaved}},
      {"a bound control left out of the save list", {{"forms.xml", "edName,edBorn", "edName"}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls leaves out \"edBorn\", which is bound to author.born" +
        kNotSaved}},
      {"a form name naming nothing", {{"forms.xml", "dbFormName=\"frmAuthor\"", "dbFormName=\"frmAuthr\""}},
       {"forms.xml:4: frmMain, bNew: dbFormName names the form \"frmAuthr\", which forms.xml does not have (did you "
        "mean \"frmAuthor\"?)"}},
      {"a result control naming nothing",
       {{"forms.xml", "Name=\"bNew\" dbActionType=\"adbNewRecord\"",
         "Name=\"bOpen\" dbActionType=\"adbShowRecord\" dbResultControl=\"gridBook\""}},
       {"forms.xml:4: frmMain, bOpen: dbResultControl names \"gridBook\", which is no control of the form (did you "
        "mean \"gridBooks\"?)"}},
      {"an action without what it needs",
       {{"forms.xml", "dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"", "dbActionType=\"adbShowForm\""}},
       {"forms.xml:4: frmMain, bNew: adbShowForm needs dbFormName (the form it opens)"}},
      {"an unknown element", {{"forms.xml", "<TdbEdit Name=\"edBorn\"", "<TdbEditt Name=\"edBorn\""}},
       {"forms.xml:8: frmAuthor, edBorn: unknown element <TdbEditt> (did you mean \"TdbEdit\"?), which builds nothing",
        "forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is no control of the form"}},
      {"an unknown attribute", {{"forms.xml", "dbField=\"born\"", "dbFeild=\"born\""}},
       {"forms.xml:8: frmAuthor, edBorn: unknown attribute \"dbFeild\" of <TdbEdit> (did you mean \"dbField\"?), "
        "which the loader ignores"}},
      {"a bound control without a name", {{"forms.xml", "<TdbEdit Name=\"edBorn\" dbTable", "<TdbEdit dbTable"}},
       {"forms.xml:8: frmAuthor, <TdbEdit>: a <TdbEdit> without a Name is bound to author.born: no save can list it, "
        "so what is typed there is not saved",
        "forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is no control of the form"}},
      {"a yes/no value that is not True or False", {{"forms.xml", "dbSortAsc=\"False\"", "dbSortAsc=\"true\""}},
       {"forms.xml:10: frmAuthor, bSave: dbSortAsc=\"true\" is read as False; write \"True\" or \"False\""}},
      {"a field the table does not have", {{"forms.xml", "dbField=\"born\"", "dbField=\"bron\""}},
       {"forms.xml:8: frmAuthor, edBorn: dbField names the field \"bron\", which the table \"author\" does not have "
        "(did you mean \"born\"?)"}},
      {"a table of a grid's columns that is not there", {{"forms.xml", "book.title,author.name", "book.title,autor.name"}},
       {"forms.xml:3: frmMain, gridBooks: dbListFields names the table \"autor\", which tables.ini does not have (did "
        "you mean \"author\"?)"}},
      {"a report file that is not there",
       {{"forms.xml", kNewButton, "Name=\"bReport\" dbActionType=\"adbReport\" dbReportFile=\"book.do3\""}},
       {"forms.xml:4: frmMain, bReport: dbReportFile names \"book.do3\", which is not in the folder Report (did you "
        "mean \"books.do3\"?)"}},
      {"a report file that is not a template",
       {{"forms.xml", kNewButton, "Name=\"bReport\" dbActionType=\"adbReport\" dbReportFile=\"books.do3\""},
        {"Report/books.do3", "", "%PDF-1.4\n"}},
       {"forms.xml:4: frmMain, bReport: dbReportFile names \"books.do3\", which is not a template the report library "
        "reads (Invalid file format), so the button shows nothing"}},
      {"search as you type naming a button that does not search",
       {{"forms.xml", "dbField=\"name\"", "dbField=\"name\" dbIncremSearch=\"bSave\""}},
       {"forms.xml:7: frmAuthor, edName: dbIncremSearch names \"bSave\", an adbSaveRecord button: typing clicks only a "
        "search or SQL button, so it does nothing"}},
      {"a look-up list that depends on itself",
       {{"forms.xml", "<TdbEdit Name=\"edBorn\"", "<TdbComboBox Name=\"cbA\" dbParentCombo=\"cbA\"/><TdbEdit Name=\"edBorn\""}},
       {"forms.xml:8: frmAuthor, cbA: dbParentCombo names the list itself: it depends on itself, so it is never filled"}},
      {"look-up lists that depend on each other",
       {{"forms.xml", "<TdbEdit Name=\"edBorn\"",
         "<TdbComboBox Name=\"cbA\" dbParentCombo=\"cbB\"/><TdbComboBox Name=\"cbB\" dbParentCombo=\"cbA\"/>"
         "<TdbEdit Name=\"edBorn\""}},
       {"forms.xml:8: frmAuthor, cbA: dbParentCombo closes a cycle (cbA -> cbB -> cbA): the lists depend on each "
        "other, so none is ever filled"}},

      // --- what the start stops at ---
      {"a control name used twice", {{"forms.xml", "Name=\"edBorn\"", "Name=\"EDNAME\""}},
       {"forms.xml:8: frmAuthor, EDNAME: the Name is used twice on the form (also on line 7)" + kNotBuilt,
        "forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is no control of the form"}},
      {"a form name used twice", {{"forms.xml", "</main>", "  <frmMAIN/>\n</main>"}},
       {"forms.xml:12: frmMAIN: the form's name is used twice (also on line 2)" + kNotBuilt}},
      {"a form named like the run-time's own", {{"forms.xml", "</main>", "  <frmOptionsFenwic/>\n</main>"}},
       {"forms.xml:12: frmOptionsFenwic: the form's name is the name of the run-time's own form \"frmOptionsFenwic\"" +
        kNotBuilt}},
      {"a name that is no name", {{"forms.xml", "<TdbEdit Name=\"edBorn\"", "<TdbLabel Name=\"lb-born\"/><TdbEdit Name=\"edBorn\""}},
       {"forms.xml:8: frmAuthor, lb-born: the Name is not a valid name (letters A to Z, digits and \"_\", not starting "
        "with a digit)" + kNotBuilt}},
      {"a database named in settings.ini that does not exist",
       {{"settings.ini", "", "[Options]\nserver=/nonexistent/fenwic/shop.db\n"}},
       {"settings.ini:2: [Options] server names the database \"/nonexistent/fenwic/shop.db\", which does not exist: "
        "the start says so and builds no form"}},

      // --- XML the reader passes over ---
      {"an entity XML does not define", {{"forms.xml", "Caption=\"Main\"", "Caption=\"Main&nbsp;list\""}},
       {"forms.xml:2: the entity \"&nbsp;\" is not one of XML's, so the text keeps it as written: XML knows &lt; &gt; "
        "&amp; &apos; &quot; and character references such as &#160;"}},
      {"bytes that are not UTF-8", {{"forms.xml", "Caption=\"Main\"", "Caption=\"M\xE4in\""}},
       {"forms.xml:2: bytes that are not UTF-8, in a file read as UTF-8: they show as \"\xEF\xBF\xBD\"; save the file "
        "as UTF-8 or name its encoding in the declaration (<?xml version=\"1.0\" encoding=\"windows-1252\"?>)"}},
      {"an attribute written twice", {{"forms.xml", "dbField=\"born\"", "dbField=\"born\" dbField=\"name\""}},
       {"forms.xml:8: frmAuthor, edBorn: the attribute \"dbField\" is written twice (also on line 8): the loader reads "
        "the first and ignores this one"}},
      {"a control inside a label",
       {{"forms.xml", "<TdbEdit Name=\"edBorn\" dbTable=\"author\" dbField=\"born\"/>",
         "<TdbLabel Name=\"lbBorn\"><TdbEdit Name=\"edBorn\" dbTable=\"author\" dbField=\"born\"/></TdbLabel>"}},
       {"forms.xml:8: frmAuthor, edBorn: it stands inside the <TdbLabel> \"lbBorn\", which holds no controls, so it is "
        "not built",
        "forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is no control of the form (did you "
        "mean \"lbBorn\"?)"}},
      {"forms.xml that is not well-formed", {{"forms.xml", "</frmAuthor>", "</frmAuthr>"}},
       {"forms.xml:11: End tag does not match the start tag (column 5)"}},

      // --- statements ---
      {"a statement with a syntax error", {Statement("SELEC title FROM book")},
       {"forms.xml:4: frmMain, bRun: dbSQL does not run: near \"SELEC\": syntax error"}},
      {"a statement naming a table tables.ini does not have", {Statement("SELECT title FROM books")},
       {"forms.xml:4: frmMain, bRun: dbSQL names the table \"books\", which tables.ini does not have (did you mean "
        "\"book\"?)"}},
      {"a statement naming a column the table does not have", {Statement("UPDATE book SET titel = 'x' WHERE id = 1")},
       {"forms.xml:4: frmMain, bRun: dbSQL does not run: no such column: titel"}},
      {"a placeholder naming no control", {Statement("SELECT title FROM book WHERE title LIKE {edTitel}")},
       {"forms.xml:4: frmMain, bRun: dbSQL: {edTitel} names no control of the form, so the text {edTitel} stays in "
        "the statement"}},
      {"a placeholder naming a control without a value", {Statement("SELECT title FROM book WHERE id = {gridBooks}")},
       {"forms.xml:4: frmMain, bRun: dbSQL: {gridBooks} names a <TdbStringGrid>, which has no value for it, so the "
        "text {gridBooks} stays in the statement"}},
      {"$id on a form no record is opened in", {Statement("DELETE FROM book WHERE id = $id")},
       {"forms.xml:4: frmMain, bRun: dbSQL uses $id, but no adbShowRecord or adbNewRecord button opens the form "
        "\"frmMain\", so the button never has a record id and $id stands for no record"}},
      {"$id in a report on a form no record is opened in", {Statement("SELECT title FROM book WHERE id = $id", "adbReport")},
       {"forms.xml:4: frmMain, bRun: dbSQL uses $id, but no adbShowRecord or adbNewRecord button opens the form "
        "\"frmMain\", so the button never has a record id and $id stands for no record"}},
      {"a calculated field that does not compile", {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n%label=upper([book].[titel])\n"}},
       {"tables.ini:9: [book] %label: the expression does not compile (no such column: book.titel), so every list "
        "that shows the field fails"}},

      // --- shapes that do nothing ---
      {"fewer captions than columns", {{"forms.xml", "author.name\"/>", "author.name\" dbListFieldsNames=\"Title\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: dbListFieldsNames has 1 caption for the 2 columns of dbListFields: the last "
        "columns have no caption"}},
      {"more captions than columns", {{"forms.xml", "author.name\"/>", "author.name\" dbListFieldsNames=\"Title,Author,Year\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: dbListFieldsNames has 3 captions for the 2 columns of dbListFields: the last "
        "captions are not shown"}},
      {"footers with a wrong word and without \":\"", {{"forms.xml", "author.name\"/>", "author.name\" dbListFooters=\"Cuont:^,Count\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: the footer \"Cuont:^\" starts with \"Cuont\" (did you mean \"Count\"?)" +
            kNoKind + " and sets no text" + kNoFooter,
        "forms.xml:3: frmMain, gridBooks: the footer \"Count\" has no \":\"" + kNoFooter}},
      {"footers without \"^\" and beyond the columns",
       {{"forms.xml", "author.name\"/>", "author.name\" dbListFooters=\"Count:,Sum:^,Sum:^\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: the footer \"Count:\" has no \"^\"" + kNoFooter,
        "forms.xml:3: frmMain, gridBooks: the footer \"Sum:^\" needs numbers, and column 2 (author.name) is a TEXT field: "
        "the list fails at its first value that is no number",
        "forms.xml:3: frmMain, gridBooks: the footer \"Sum:^\" is for column 3, and dbListFields has 2" + kNoFooter}},
      {"a saved control beyond a fixed form's client area",
       {{"forms.xml", "<frmAuthor>", "<frmAuthor Sizeable=\"True\" Width=\"300\" Height=\"200\">"},
        {"forms.xml", "dbField=\"born\"", "dbField=\"born\" Left=\"250\" Top=\"10\" Width=\"100\" Height=\"21\""}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which lies partly outside the form's client "
        "area (300 x 200 pixels, and Sizeable=\"True\" keeps the form from growing): part of it cannot be seen"}},
      {"a saved control left of the client area", {{"forms.xml", "dbField=\"born\"", "dbField=\"born\" Left=\"-90\" Width=\"80\""}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which lies wholly outside the form's client "
        "area (640 x 480 pixels): nothing can be typed there"}},
      {"a saved control bound to a calculated field",
       {{"tables.ini", "_born=INTEGER\n", "_born=INTEGER\n%age=2026 - [author].[born]\n"},
        {"forms.xml", "dbField=\"born\"", "dbField=\"age\""}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is bound to the calculated field "
        "author.age: it has no column, so the save fails"}},
      {"a saved control bound to another table's field", {{"forms.xml", "dbTable=\"author\" dbField=\"born\"", "dbTable=\"book\" dbField=\"lent\""}},
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is bound to book.lent, a field of "
        "another table: the save writes it as author.lent"}},

      // --- tables.ini ---
      {"a key without a prefix character", {{"tables.ini", "_born=INTEGER", "born=INTEGER"}},
       {"tables.ini:3: [author] \"born\" has no prefix character, so it makes no column: write _born (may be empty), "
        "-born (required), >born or +born or ^born (a reference), *born (a whole number) or %born (calculated)",
        "forms.xml:8: frmAuthor, edBorn: dbField names the field \"born\", which the table \"author\" does not have"}},
      {"a type word one letter from a known one", {{"tables.ini", "_born=INTEGER", "_born=INTEGR"}},
       {"tables.ini:3: [author] _born: \"INTEGR\" is no type word of tables.ini (did you mean \"INTEGER\"?): the "
        "column is made as written and the forms handle the field as text"}},
      {"type words near known ones", {{"tables.ini", "_lent=DATE", "_lent=DATTE\n_open=boolen\n_from=DATE(10)"}},
       {"tables.ini:8: [book] _lent: \"DATTE\" is no type word of tables.ini (did you mean \"DATE\"?): the column is "
        "made as written and the forms handle the field as text",
        "tables.ini:9: [book] _open: \"boolen\" is no type word of tables.ini (did you mean \"BOOLEAN\"?): the column "
        "is made as written and the forms handle the field as text",
        "tables.ini:10: [book] _from: \"DATE(10)\" is no type word of tables.ini (did you mean \"DATE\"?): the column "
        "is made as written and the forms handle the field as text"}},
      {"a reference to a table that is not there", {{"tables.ini", ">id_author=author", ">id_author=authr"}},
       {"tables.ini:7: [book] >id_author refers to the table \"authr\", which tables.ini does not have (did you mean "
        "\"author\"?)"}},
      {"a field written twice", {{"tables.ini", "-title=TEXT\n", "-title=TEXT\n_Title=TEXT\n"}},
       {"tables.ini:7: [book] _Title: the column \"Title\" is made twice (also on line 6)" + kNoTables}},
      {"a field named id", {{"tables.ini", "-name=TEXT\n", "-name=TEXT\n*id=1\n"}},
       {"tables.ini:3: [author] *id: the field \"id\" is the key column every table has" + kNoTables}},
      {"a picture field and its file name written again",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n_cover=IMAGE\n_cover_filename=TEXT\n"}},
       {"tables.ini:10: [book] _cover_filename: the column \"cover_filename\" is made twice (also on line 9)" +
        kNoTables}},
      {"a table that cannot be created", {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n\n[sqlite_notes]\n-text=TEXT\n"}},
       {"tables.ini:10: [sqlite_notes] the table cannot be created (object name reserved for internal use: "
        "sqlite_notes), and then the start creates none of the tables the database lacks"}},

      // --- texts that would make a statement more than one ---
      {"a type word that carries a statement", {{"tables.ini", "_born=INTEGER", "_born=INTEGER); DROP TABLE book; --"}},
       {"tables.ini:3: [author] _born: the type word \"INTEGER); DROP TABLE book; --\" cannot go into SQL: a \")\" closes "
        "no \"(\" (write a type name such as INTEGER or DECIMAL(10,2), with column constraints such as DEFAULT 0 or "
        "DEFAULT 'x')" + kNoTables}},
      {"a field name that leaves its brackets", {{"tables.ini", "_born=INTEGER", "_born] INTEGER, [x=INTEGER"}},
       {"tables.ini:3: [author] _born] INTEGER, [x: the name holds \"]\", which ends a name in brackets" + kNoTables,
        "forms.xml:8: frmAuthor, edBorn: dbField names the field \"born\", which the table \"author\" does not have"}},
      {"a calculated field that carries a statement", {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n%label=1; DELETE FROM book\n"}},
       {"tables.ini:9: [book] %label: the expression" + kSecond + "\"DELETE FROM book\"), and every list that shows "
        "the field is refused"}},
      {"a grid's filter that carries a statement",
       {{"forms.xml", "author.name\"/>", "author.name\" dbFilter=\"1) ; DELETE FROM book; SELECT 1 WHERE (1\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: dbFilter" + kSecond + "\"DELETE FROM book; SELECT 1 WHERE (1)\"), and the list is "
        "refused"}},
      {"a search's sort that carries a statement",
       {{"forms.xml", kNewButton, "Name=\"bFind\" dbGeneralTable=\"book\" dbResultControl=\"gridBooks\" "
                                 "dbListFields=\"book.title\" dbSortField=\"book.title; DELETE FROM book\""}},
       {"forms.xml:4: frmMain, bFind: dbSortField" + kSecond + "\"DELETE FROM book\"), and the list is refused"}},
      {"a statement of two", {Statement("UPDATE book SET title = 'x'; DELETE FROM book")},
       {"forms.xml:4: frmMain, bRun: dbSQL" + kSecond + "\"DELETE FROM book\")"}},

      // --- footers that are labels ---
      {"a footer label in a list without a formula", {{"forms.xml", "author.name\"/>", "author.name\" dbListFooters=\"Label:Notes^\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: the footer \"Label:Notes^\" is a label (\"Label\"" + kNoKind +
        "), and no column of the list has a formula, so the footer row is not shown (write Kind:text before^text after)"}},

      // --- names the run-time brackets, and the author's SQL must ---
      {"a field named like an SQL word, unbracketed in the author's SQL",
       {{"tables.ini", "_lent=DATE", "_lent=DATE\n_order=INTEGER\n%next=order + 1"},
        Statement("SELECT title FROM book WHERE order = 1")},
       {"tables.ini:10: [book] %next: the expression does not compile (near \"order\": syntax error) (\"order\" is a word "
        "of SQL as well as a name of tables.ini: write the name in brackets, [order]), so every list that shows the field "
        "fails",
        "forms.xml:4: frmMain, bRun: dbSQL does not run: near \"order\": syntax error (\"order\" is a word of SQL as well "
        "as a name of tables.ini: write the name in brackets, [order])"}},

      // --- mistakes of lists and statements that are silent at the start ---
      {"a sum over a text column", {{"forms.xml", "author.name\"/>", "author.name\" dbListFooters=\"Sum:^\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: the footer \"Sum:^\" needs numbers, and column 1 (book.title) is a TEXT field: "
        "the list fails at its first value that is no number"}},
      {"a sort naming a column the list does not have",
       {{"forms.xml", "author.name\"/>", "author.name\" dbSortField=\"book.titel\"/>"}},
       {"forms.xml:3: frmMain, gridBooks: dbSortField does not compile in the list's statement (no such column: "
        "book.titel): the list fails each time it is filled"}},
      {"a filter comparing a date with a text in another format",
       {{"forms.xml", "author.name\"/>", "author.name\" dbFilter=\"book.lent &gt;= '01.12.2026'\"/>"},
        Statement("SELECT title FROM book b WHERE b.lent &lt; &quot;31.12.2026&quot;")},
       {"forms.xml:3: frmMain, gridBooks: dbFilter compares the DATE field book.lent with \"01.12.2026\"" + kNotStored,
        "forms.xml:4: frmMain, bRun: dbSQL compares the DATE field book.lent with \"31.12.2026\"" + kNotStored}},
      {"a list on a record's form that is not linked to the record",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n[loan]\n>id_book=book\n_who=TEXT\n"},
        {"forms.xml", "<TdbButton Name=\"bSave\"",
         "<TdbStringGrid Name=\"gridLoans\" dbGeneralTable=\"loan\" dbAutoExecute=\"True\" dbListFields=\"loan.who\"/>"
         "<TdbButton Name=\"bSave\""}},
       {"forms.xml:9: frmAuthor, gridLoans: the list of \"loan\" on the form of a \"author\" record is not linked to the "
        "record (\"loan\" has no field id_author), so it lists the rows of every record"}},
      {"a dependent look-up list whose table lacks the parent's reference field",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n>id_city=city\n>id_country=country\n[country]\n-name=TEXT\n"
                                       "[city]\n-name=TEXT\n"},
        {"forms.xml", "<TdbButton Name=\"bNew\"",
         "<TdbComboBox Name=\"cbCountry\" dbForeignKey=\"book.id_country\" dbField=\"name\"/>"
         "<TdbComboBox Name=\"cbCity\" dbForeignKey=\"book.id_city\" dbField=\"name\" dbParentCombo=\"cbCountry\"/>"
         "<TdbButton Name=\"bNew\""}},
       {"forms.xml:4: frmMain, cbCity: dbParentCombo names \"cbCountry\", which chooses book.id_country, and the list's "
        "table \"city\" has no field id_country to choose its rows by: the list fails at the first choice"}},
      {"an SQL list without an id, then Open",
       {{"forms.xml", kNewButton,
         "Name=\"bRun\" dbActionType=\"adbSQL\" dbResultControl=\"gridBooks\" dbSQL=\"SELECT title FROM book\"/>"
         "<TdbButton Name=\"bOpen\" dbActionType=\"adbShowRecord\" dbResultControl=\"gridBooks\" dbFormName=\"frmAuthor\""}},
       {"forms.xml:4: frmMain, bRun: dbSQL gives the grid \"gridBooks\" no column named id, so \"bOpen\" (adbShowRecord) "
        "finds no record in its rows (\"Unable to determine the record ID\"): select the id as well, and caption it "
        "delete_col to hide it"}},
      {"a search filter on a table the search does not join",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n[shelf]\n-code=TEXT\n"},
        {"forms.xml", kNewButton,
         "Name=\"bFind\" dbGeneralTable=\"book\" dbResultControl=\"gridBooks\" dbListFields=\"book.title\" "
         "dbListControls=\"edShelf\"/><TdbEdit Name=\"edShelf\" dbTable=\"shelf\" dbField=\"code\""}},
       {"forms.xml:4: frmMain, bFind: dbListControls names \"edShelf\", which filters by a field of \"shelf\", and the "
        "search's list of \"book\" does not join \"shelf\" (neither table has a reference field id_ to the other, nor "
        "do the list's other tables): the search fails with \"no such column\""}},
      {"boxes, a month calendar and a picture on fields of another kind; calendar controls that give no day",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n_at=TIME\n_due=DATETIME\n"},
        {"forms.xml", "<TdbButton Name=\"bNew\"",
         "<TdbDateTimePicker Name=\"dtAt\" dbTable=\"book\" dbField=\"at\"/>"
         "<TdbMonthCalendar Name=\"mcAt\" dbTable=\"book\" dbField=\"at\"/>"
         "<TdbDateTimePicker Name=\"dtLent\" dbTable=\"book\" dbField=\"lent\" Kind=\"dtkTime\"/>\n"
         "<TdbDateTimePicker Name=\"dtDue\" dbTable=\"book\" dbField=\"due\" Kind=\"dtkTime\" dbCalendarControl=\"gridBooks\"/>"
         "<TdbDateTimePicker Name=\"dtDue2\" dbTable=\"book\" dbField=\"due\" Kind=\"dtkTime\" dbCalendarControl=\"dtDue\"/>\n"
         "<TdbImageDataBase Name=\"imgCover\" dbTable=\"book\" dbField=\"title\"/>"
         "<TdbImageDataBase Name=\"imgAuthor\" dbTable=\"book\" dbField=\"id_author\"/><TdbButton Name=\"bNew\""}},
       {"forms.xml:4: frmMain, dtAt: a date box bound to the TIME field book.at: it shows and saves a day, and the field "
        "holds a time of day (make it a time box, Kind=\"dtkTime\", or the field a DATETIME)",
        "forms.xml:4: frmMain, mcAt: a month calendar bound to the TIME field book.at: it shows and saves a day, and the "
        "field holds a time of day (make it a time box, Kind=\"dtkTime\", or the field a DATETIME)",
        "forms.xml:4: frmMain, dtLent: a time box bound to the DATE field book.lent: it shows and saves a time of day, and "
        "the field holds a day (make it a date box, or the field a DATETIME)",
        "forms.xml:5: frmMain, dtDue: dbCalendarControl names \"gridBooks\", a <TdbStringGrid>, which is neither a month "
        "calendar <TdbMonthCalendar> nor a date box <TdbDateTimePicker>: the time box takes no day from it",
        "forms.xml:5: frmMain, dtDue2: dbCalendarControl names \"dtDue\", a time box, which is neither a month calendar "
        "<TdbMonthCalendar> nor a date box <TdbDateTimePicker>: the time box takes no day from it",
        "forms.xml:6: frmMain, imgCover: a picture control bound to book.title, a TEXT field: a picture needs an IMAGE "
        "field, which has the column title_filename for its file name as well, so each save with a picture fails",
        "forms.xml:6: frmMain, imgAuthor: a picture control bound to book.id_author, a reference field: a picture needs "
        "an IMAGE field, which has the column id_author_filename for its file name as well, so each save with a picture "
        "fails"}},
      {"a required field no control of the save fills",
       {{"forms.xml", "<TdbEdit Name=\"edName\" dbTable=\"author\" dbField=\"name\"/>", ""},
        {"forms.xml", "edName,edBorn", "edBorn"}},
       {"forms.xml:10: frmAuthor, bSave: no control of dbListControls fills author.name, which is required (NOT NULL, "
        "without a DEFAULT): the save of each new record fails"}},
      {"a new record's required reference and NOT NULL field that nothing fills",
       {{"tables.ini", ">id_author=author", "+id_author=author\n_isbn=TEXT NOT NULL"},
        {"forms.xml", kNewButton, "Name=\"bNewBook\" dbActionType=\"adbNewRecord\" dbFormName=\"frmBook\""},
        {"forms.xml", "</main>", "<frmBook><TdbEdit Name=\"edTitle\" dbTable=\"book\" dbField=\"title\"/><TdbButton "
                                 "Name=\"bSaveBook\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"book\" "
                                 "dbListControls=\"edTitle\"/></frmBook></main>"}},
       {"forms.xml:12: frmBook, bSaveBook: no control of dbListControls fills book.id_author, book.isbn, which are "
        "required (NOT NULL, without a DEFAULT): the save of each new record fails"}},
      {"a report's fields and bands that the query and the template lack, its group not the first order",
       {Report("SELECT b.title, a.name FROM book b JOIN author a ON a.id = b.id_author ORDER BY b.title, a.name"),
        {"Report/books.do3", "",
         Template("Report.&#34;name&#34;", "[Report.&#34;titel&#34;] [Report.&#34;lent&#34;]",
                  "[SUM(&#60;Report.&#34;born&#34;&#62;, MasterData2)] [COUNT(MasterData1)] 'COUNT(x, y)'")}},
       {"forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose \"Detail\" shows Report.\"titel\", and the "
        "button's query gives no column \"titel\" (did you mean \"title\"?) (it gives title, name)" + kNoValue,
        "forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose \"Detail\" shows Report.\"lent\", and the "
        "button's query gives no column \"lent\" (it gives title, name)" + kNoValue,
        "forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose \"Footer\" shows Report.\"born\", and the "
        "button's query gives no column \"born\" (it gives title, name)" + kNoValue,
        "forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose \"Footer\" adds up over the band "
        "\"MasterData2\", which the template does not have (did you mean \"MasterData1\"?)" + kNoValue,
        "forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose group \"GroupHeader1\" goes by "
        "Report.\"name\", and the button's query is not ordered by name first: the rows of one group do not come "
        "together, so the group is split"}},
      {"a report grouped by a field of a query without an order",
       {Report("SELECT title, lent FROM book"),
        {"Report/books.do3", "", Template("&#60;Report.&#34;lent&#34;&#62;", "[Report.&#34;title&#34;]", "")}},
       {"forms.xml:4: frmMain, bRun: dbReportFile names \"books.do3\", whose group \"GroupHeader1\" goes by "
        "Report.\"lent\", and the button's query has no ORDER BY: the rows of one group do not come together, so the "
        "group is split"}},
      {"controls wholly covered by a later control",
       {{"forms.xml", "<TdbButton Name=\"bNew\"",
         "<TdbEdit Name=\"edUnder\" Left=\"10\" Top=\"10\" Width=\"100\" Height=\"21\"/>"
         "<TdbPanel Name=\"pnlOver\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"100\"/>"
         "<TdbPanel Name=\"pnlBox\" Left=\"300\" Top=\"0\" Width=\"200\" Height=\"100\">"
         "<TdbEdit Name=\"edA\" Left=\"5\" Top=\"5\" Width=\"50\" Height=\"21\"/>"
         "<TdbEdit Name=\"edB\" Left=\"5\" Top=\"5\" Width=\"50\" Height=\"21\"/></TdbPanel><TdbButton Name=\"bNew\""}},
       {"forms.xml:4: frmMain, edUnder: it lies wholly under \"pnlOver\" (line 4), which comes later in the same form and "
        "is drawn over it: nothing of it can be seen or clicked",
        "forms.xml:4: frmMain, edA: it lies wholly under \"edB\" (line 4), which comes later in the same <TdbPanel> and "
        "is drawn over it: nothing of it can be seen or clicked"}},
  };
}

// For the tests that build a single application folder. The two tests that go through a table make
// a folder of their own for each row and do not use this one.
class FolderCheck : public ::testing::Test {
 protected:
  // googletest makes a new fixture object for each test, so the files one test writes here are not
  // in the way of the next. MissingFiles depends on that, as it needs the folder empty to begin
  // with.
  TTestFolder Dir;
};

// One small folder per mistake: exactly the lines a user gets, in file and line order.
TEST_F(FolderCheck, EachMistakeIsReportedWithItsPlace) {
  // Cases() returns its vector by value; the loop keeps that temporary alive until it ends, so c
  // can be a reference into it.
  for (const TCheckCase& c : Cases()) {
    // Adds the row's name to every failure reported until the end of this pass, also to one from
    // Replaced, which knows only the text it looked for.
    SCOPED_TRACE(c.Name);
    // A folder for each row, because WriteFolder takes nothing away: the settings.ini of one row
    // would otherwise still be there for all the rows after it and name its missing database
    // again.
    TTestFolder dir;
    WriteFolder(dir, c.Edits);
    // The vectors are compared as a whole, so side effects of a mistake have to be written into
    // the row as well. EXPECT lets the loop go on, and one run shows all rows that fail.
    EXPECT_EQ(Check(dir), c.Expected);
  }
}

// Folders the run-time reads as meant: no finding, whatever a stricter reading would say.
TEST_F(FolderCheck, SoundVariantsHaveNoFinding) {
  // The three bytes of a UTF-8 byte-order mark. The rows that use it put it before "[author]" and
  // before the XML declaration, where a reader that did not skip it would take it as part of the
  // first line.
  const std::string bom = "\xEF\xBB\xBF";
  std::string crlf;
  // Makes each "\n" of the base text into "\r\n" and copies every other character. Both arms of
  // the choice have to be of the same type, hence std::string(1, c). The row that uses the result
  // gives all of kTables as its From, so the edit exchanges the whole file. The row for forms.xml
  // changes its first line only, and the remaining lines keep their plain "\n".
  for (char c : std::string(kTables)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Many rows are close neighbours of a mistake above and mark where it ends. A semicolon inside
  // 'a;b' or in a trigger's body does not begin a second statement; {edGone} in an SQL comment is
  // no placeholder; a calculated field may be left out of the save when its edit is read-only;
  // ORDER BY 2 orders by day, the second column of that query. edPart reaches from 150 to 250
  // across while pnlB ends at 200, so the two overlap by 50 pixels and neither hides the other.
  const std::vector<std::pair<const char*, std::vector<TFileEdit>>> variants{
      {"the base folder", {}},
      {"tables.ini with a byte-order mark", {{"tables.ini", "[author]", bom + "[author]"}}},
      {"tables.ini with CR LF line ends", {{"tables.ini", kTables, crlf}}},
      {"forms.xml with a byte-order mark and CR LF line ends",
       {{"forms.xml", "<main>\n", bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<main>\r\n"}}},
      {"SQL type names and type words in lower case",
       {{"tables.ini", "_lent=DATE", "_lent=date\n_code=VARCHAR(12)\n_price=NUMERIC\n_tax=DECIMAL(10,2)\n"
                                      "_weight=DOUBLE PRECISION\n_note=TEXT(200)\n_pages=int\n_blurb=CLOB\n_old=BOOL"}}},
      {"a read-only edit of a calculated field left out of the save",
       {{"tables.ini", "_born=INTEGER\n", "_born=INTEGER\n%age=2026 - [author].[born]\n"},
        {"forms.xml", "<TdbButton Name=\"bSave\"",
         "<TdbEdit Name=\"edAge\" dbTable=\"author\" dbField=\"age\" ReadOnly=\"True\"/><TdbButton Name=\"bSave\""}}},
      {"search edits and SQL placeholders on a form that also saves",
       {{"forms.xml", "<TdbButton Name=\"bSave\"",
         "<TdbEdit Name=\"edFind\" dbTable=\"author\" dbField=\"name\" dbFilter=\"%s%\" dbIncremSearch=\"bFind\"/>"
         "<TdbEdit Name=\"edFrom\" dbTable=\"author\" dbField=\"born\"/>"
         "<TdbStringGrid Name=\"gridFound\"/>"
         "<TdbButton Name=\"bFind\" dbGeneralTable=\"author\" dbResultControl=\"gridFound\" "
         "dbListFields=\"author.name\" dbListControls=\"edFind\"/>"
         "<TdbButton Name=\"bCount\" dbActionType=\"adbSQL\" dbResultControl=\"gridFound\" "
         "dbSQL=\"SELECT count(*) FROM author WHERE born &gt;= {edFrom} -- not {edGone}\"/>"
         "<TdbButton Name=\"bSave\""}}},
      {"placeholders of every kind, quoted or not, and $id on a record form",
       {{"forms.xml", "<TdbButton Name=\"bSave\"",
         "<TdbDateTimePicker Name=\"dtDay\"/><TdbComboBox Name=\"cbAuthor\" dbForeignKey=\"book.id_author\" "
         "dbField=\"name\"/><TdbCheckBox Name=\"chOld\"/>"
         "<TdbButton Name=\"bMark\" dbActionType=\"adbSQL\" dbSQL=\"UPDATE book SET lent = {dtDay}, title = "
         "'{edName}' || {edName} WHERE id_author = {cbAuthor} AND {chOld} = 1 AND id_author = $ID\"/>"
         "<TdbButton Name=\"bSave\""}}},
      {"footers and captions that fit, labels in footers",
       {{"forms.xml", "author.name\"/>", "author.name\" dbListFieldsNames=\"Title,Author\" dbListFooters=\":Books^,Count:^\"/>"}}},
      {"values read as their authors meant them, an unnamed label",
       {{"forms.xml", "dbSortAsc=\"False\"", "dbSortAsc=\"false\" dbIconName=\"None\" dbReportOpenIn=\"rpopreview\""},
        {"forms.xml", "<frmAuthor>", "<frmAuthor Sizeable=\"0\"><TdbLabel Caption=\"Name\"/>"},
        {"forms.xml", "dbField=\"name\"", "dbField=\"name\" dbFilter=\" = \""}}},
      {"names in another case than tables.ini, as SQLite matches them",
       {{"tables.ini", ">id_author=author", ">ID_Author2=author"},
        {"forms.xml", "dbListFields=\"book.title,author.name\"", "dbListFields=\"Book.Title,AUTHOR.Name\""},
        {"forms.xml", "dbTable=\"author\" dbField=\"name\"", "dbTable=\"Author\" dbField=\"Name\""}}},
      {"a fixed form its controls fit", {{"forms.xml", "<frmAuthor>", "<frmAuthor Sizeable=\"True\" Width=\"300\" Height=\"200\">"}}},
      {"type words with column constraints of literal values",
       {{"tables.ini", "_born=INTEGER", "_born=INTEGER DEFAULT 0\n_s=TEXT DEFAULT 'x'\n_t=TEXT DEFAULT 'it''s'"},
        {"tables.ini", "_lent=DATE", "_lent=DATE DEFAULT '2026-01-01'\n_price=DECIMAL(10,2) NOT NULL DEFAULT -1.5"}}},
      {"one statement with a semicolon and a comment after it, a trigger's body",
       {{"forms.xml", kNewButton,
         "Name=\"bRun\" dbActionType=\"adbSQL\" dbSQL=\"UPDATE book SET title = 'a;b'; -- all of them\"/>"
         "<TdbButton Name=\"bTrigger\" dbActionType=\"adbSQL\" dbSQL=\"CREATE TRIGGER upper_title AFTER INSERT ON "
         "book BEGIN UPDATE book SET title = upper(title) WHERE id = new.id; END\""}}},
      {"a filter with a semicolon in quotes and a stored date, a label beside a formula",
       {{"forms.xml", "author.name\"/>",
         "author.name\" dbFilter=\"book.title &lt;&gt; 'a;b' AND book.lent &gt;= '2026-12-01' AND author.born &gt; 1900\" "
         "dbListFooters=\"Label:Notes^,Count:^\" dbSortField=\"author.name, book.title\"/>"}}},
      {"lists on a record's form: its own table with captions of its own, and its detail rows",
       {{"forms.xml", "<TdbButton Name=\"bSave\"",
         "<TdbStringGrid Name=\"gridOthers\" dbGeneralTable=\"author\" dbAutoExecute=\"True\" "
         "dbListFields=\"author.name\" dbListFieldsNames=\"Other authors\"/>"
         "<TdbStringGrid Name=\"gridAuthorBooks\" dbGeneralTable=\"book\" dbAutoExecute=\"True\" "
         "dbListFields=\"book.title\" dbListFieldsNames=\"Books\"/><TdbButton Name=\"bSave\""}}},
      {"a dependent look-up list whose table has the parent's reference field",
       {{"tables.ini", "_lent=DATE\n", "_lent=DATE\n>id_city=city\n>id_country=country\n[country]\n-name=TEXT\n"
                                       "[city]\n-name=TEXT\n>id_country=country\n"},
        {"forms.xml", "<TdbButton Name=\"bNew\"",
         "<TdbComboBox Name=\"cbCountry\" dbForeignKey=\"book.id_country\" dbField=\"name\"/>"
         "<TdbComboBox Name=\"cbCity\" dbForeignKey=\"book.id_city\" dbField=\"name\" dbParentCombo=\"cbCountry\"/>"
         "<TdbButton Name=\"bNew\""}}},
      {"an SQL list with a hidden id, then Open; a picture in an IMAGE field; boxes of their kinds",
       {{"tables.ini", "_lent=DATE", "_lent=DATE\n_cover=IMAGE\n_at=TIME\n_due=DATETIME"},
        {"forms.xml", kNewButton,
         "Name=\"bRun\" dbActionType=\"adbSQL\" dbResultControl=\"gridBooks\" dbListFieldsNames=\"delete_col,Title\" "
         "dbSQL=\"SELECT id, title FROM book\"/>"
         "<TdbButton Name=\"bOpen\" dbActionType=\"adbShowRecord\" dbResultControl=\"gridBooks\" dbFormName=\"frmAuthor\"/>"
         "<TdbImageDataBase Name=\"imgCover\" dbTable=\"book\" dbField=\"cover\"/>"
         "<TdbMonthCalendar Name=\"mcDay\"/>"
         "<TdbDateTimePicker Name=\"dtAt\" dbTable=\"book\" dbField=\"at\" Kind=\"dtkTime\" dbCalendarControl=\"mcDay\"/>"
         "<TdbDateTimePicker Name=\"dtDue\" dbTable=\"book\" dbField=\"due\"/>"
         "<TdbDateTimePicker Name=\"dtDueTime\" dbTable=\"book\" dbField=\"due\" Kind=\"dtkTime\" dbCalendarControl=\"dtDue\""}}},
      {"required fields with a default, and a detail form whose reference its parent fills",
       {{"tables.ini", "-name=TEXT", "-name=TEXT DEFAULT ''"},
        {"tables.ini", ">id_author=author", "^id_author=author"},
        {"forms.xml", "<TdbEdit Name=\"edName\" dbTable=\"author\" dbField=\"name\"/>",
         "<TdbButton Name=\"bNewBook\" dbActionType=\"adbNewRecord\" dbFormName=\"frmBook\"/>"},
        {"forms.xml", "edName,edBorn", "edBorn"},
        {"forms.xml", "</main>", "<frmBook><TdbEdit Name=\"edTitle\" dbTable=\"book\" dbField=\"title\"/><TdbButton "
                                 "Name=\"bSaveBook\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"book\" "
                                 "dbListControls=\"edTitle\"/></frmBook></main>"}}},
      {"a search filter on a joined table",
       {{"forms.xml", kNewButton,
         "Name=\"bFind\" dbGeneralTable=\"book\" dbResultControl=\"gridBooks\" dbListFields=\"book.title\" "
         "dbListControls=\"edWho\"/><TdbEdit Name=\"edWho\" dbTable=\"author\" dbField=\"name\""}}},
      {"a form opened only on existing records saves without its required fields",
       {{"forms.xml", "Name=\"gridBooks\" dbGeneralTable=\"book\"",
         "Name=\"gridBooks\" dbGeneralTable=\"book.id_author\""},
        {"forms.xml", "dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"",
         "dbActionType=\"adbShowRecord\" dbResultControl=\"gridBooks\" dbFormName=\"frmAuthor\""},
        {"forms.xml", "<TdbEdit Name=\"edName\" dbTable=\"author\" dbField=\"name\"/>", ""},
        {"forms.xml", "edName,edBorn", "edBorn"}}},
      {"a report's fields in another case, its group ordered by the column's expression",
       {Report("SELECT b.title, a.name AS writer, a.born FROM book b JOIN author a ON a.id = b.id_author "
               "ORDER BY a.name COLLATE NOCASE DESC, b.title LIMIT 10"),
        {"Report/books.do3", "",
         Template("Report.&#34;Writer&#34;", "[Report.&#34;TITLE&#34;]",
                  "[SUM(&#60;Report.&#34;born&#34;&#62;,MasterData1)] [COUNT(masterdata1)]")}}},
      {"a report grouped by an expression's alias written without AS",
       {Report("SELECT upper(b.title) t, b.lent + 0 &quot;when&quot; FROM book b ORDER BY upper(b.title)"),
        {"Report/books.do3", "", Template("Report.&#34;t&#34;", "[Report.&#34;when&#34;]", "")}}},
      {"a report grouped by a CASE with its alias written without AS",
       {Report("SELECT CASE WHEN lent IS NULL THEN 'in' ELSE 'out' END state, title FROM book "
               "ORDER BY CASE WHEN lent IS NULL THEN 'in' ELSE 'out' END, title"),
        {"Report/books.do3", "", Template("Report.&#34;state&#34;", "[Report.&#34;title&#34;]", "")}}},
      {"a report grouped by a column named or numbered in the order",
       {Report("SELECT title, lent AS day FROM book ORDER BY 2, title"),
        {"Report/books.do3", "", Template("Report.&#34;day&#34;", "[Report.&#34;title&#34;]", "")}}},
      {"controls inside a panel, and controls that overlap in part",
       {{"forms.xml", "<TdbButton Name=\"bNew\"",
         "<TdbPanel Name=\"pnlB\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"100\">"
         "<TdbEdit Name=\"edIn\" Left=\"10\" Top=\"10\" Width=\"100\" Height=\"21\"/></TdbPanel>"
         "<TdbEdit Name=\"edPart\" Left=\"150\" Top=\"10\" Width=\"100\" Height=\"21\"/>"
         "<TdbLabel Name=\"lbOver\" Left=\"12\" Top=\"12\" Caption=\"x\"/><TdbButton Name=\"bNew\""}}},
  };
  // The rows carry no findings, since the answer is the same empty list for each of them. When a
  // stricter check starts to complain about something the run-time accepts, this is the loop that
  // fails, with the name of the variant.
  for (const auto& v : variants) {
    SCOPED_TRACE(v.first);
    TTestFolder dir;
    WriteFolder(dir, v.second);
    // Compared with an empty vector and not asked whether it is empty, so that a failure prints
    // the unwanted findings themselves.
    EXPECT_EQ(Check(dir), std::vector<std::string>{});
  }
  // The samples are checked where they lie in the source tree, not as copies, so a mistake made
  // while editing one of them fails this test as well.
  for (const char* sample : {"people", "library"}) {
    SCOPED_TRACE(sample);
    const String folder = Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/" + sample);
    std::vector<std::string> lines;
    // CheckAppFolder is called directly, because Check takes a TTestFolder. The lines keep the
    // full path of the sample, which shows in a failure which file is meant.
    for (const String& l : CheckAppFolder(folder)) lines.push_back(U8(l));
    EXPECT_EQ(lines, std::vector<std::string>{});
  }
}

// A database made before tables.ini changed: each missing field, with what to do; a missing
// table is no finding, since each start creates it.
TEST_F(FolderCheck, FieldsAnExistingDatabaseLacks) {
  // The two files as they are bring no finding, as the variant "the base folder" shows, so what is
  // found below comes from the database.
  WriteFolder(Dir, {});
  // author gets its id and its name but not born, and book is not made at all. The first has to be
  // reported and the second passed over, so one database covers both rules.
  MakeDatabase(Dir, u"CREATE TABLE author (id INTEGER PRIMARY KEY, name TEXT NOT NULL);");
  // Taken after MakeDatabase has let go of the file and before the check looks at it; between the
  // two readings of the time only the check has run.
  const auto before = std::filesystem::last_write_time(Dir.Path("sqlite.db"));
  EXPECT_EQ(Check(Dir), (std::vector<std::string>{
                            "tables.ini:3: [author] the field \"born\" is not in the database sqlite.db, which was made "
                            "before: add the column by hand (ALTER TABLE [author] ADD COLUMN [born] INTEGER) or let the "
                            "next start make a new sqlite.db (rename the old one)"}));
  // Read-only: the file is as it was.
  EXPECT_EQ(std::filesystem::last_write_time(Dir.Path("sqlite.db")), before);
}

// Missing files: each reported once; no database is created by the check.
TEST_F(FolderCheck, MissingFiles) {
  EXPECT_EQ(Check(Dir), (std::vector<std::string>{
                            "tables.ini:1: the file is missing: without it the database gets no tables (each start "
                            "creates the tables of tables.ini that the database lacks)",
                            "forms.xml:1: the file is missing: the start builds no form"}));
  // Now the forms name the tables author and book while tables.ini is still missing, which could
  // bring a finding for each of those names. Only the one about the missing file may be left.
  Dir.Write("forms.xml", kForms);
  EXPECT_EQ(Check(Dir).size(), 1u) << "without tables.ini no table or field is held against it";
  // SQLite normally creates a database file when it opens one that does not exist, so a check that
  // opened sqlite.db without looking first would leave an empty file behind. Two checks have run
  // by now.
  EXPECT_FALSE(Dir.Exists("sqlite.db"));
}

// graphics.dll: every entry that shows nothing is named, and the check stops where the start
// stops reading.
TEST_F(FolderCheck, PackedPicturesThatShowNothing) {
  // The base forms have no picture control, so frmMain gets imgLogo as the one place where a
  // packed picture can be shown. The edit itself brings no finding, and all the lines below are
  // about graphics.dll.
  WriteFolder(Dir, {{"forms.xml", "<TdbButton Name=\"bNew\"", "<TdbImage Name=\"imgLogo\"/><TdbButton Name=\"bNew\""}});
  // The bytes of a real picture, given to every entry but the sixth, so that entries 2 to 5 differ
  // from a good one in their names alone.
  const std::string png = packed::PngBytes(4, 4, clRed);
  // A name is read as anything.form.control.ext. Entry 1 is right and brings nothing. Entries 2 to
  // 5 have one thing wrong each: the form, the control, the extension, the number of parts. Entry
  // 6 has a good name, but its bytes are no picture, and reading ends there; entry 7 stands behind
  // that point. That makes five findings, for the entries 2 to 6.
  std::string file = packed::File({{u"a.frmMain.imgLogo.png", png},
                                   {u"b.frmMian.imgLogo.png", png},
                                   {u"c.frmMain.imgLgo.png", png},
                                   {u"d.frmMain.imgLogo.tif", png},
                                   {u"logo.png", png},
                                   {u"e.frmMain.imgLogo.png", "not a picture"},
                                   {u"f.frmMain.imgLogo.png", png}});
  Dir.Write("graphics.dll", file);
  const std::vector<std::string> lines = Check(Dir);
  // ASSERT, because the lines below are reached by index and a shorter list would be read past its
  // end. The whole list is printed, as the number alone would not tell which finding is missing or
  // new.
  ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "graphics.dll:1: entry 2 (\"b.frmMian.imgLogo.png\"): forms.xml has no form \"frmMian\" (did you "
                      "mean \"frmMain\"?), so the picture is not shown");
  // The form is right this time, so the near name is looked for among the picture controls of
  // frmMain and not among the forms.
  EXPECT_EQ(lines[1], "graphics.dll:1: entry 3 (\"c.frmMain.imgLgo.png\"): the form \"frmMain\" has no picture control "
                      "<TdbImage> \"imgLgo\" (did you mean \"imgLogo\"?), so the picture is not shown");
  // The bytes of this entry are the same PNG as in the others. The extension in the name decides,
  // not the content.
  EXPECT_EQ(lines[2], "graphics.dll:1: entry 4 (\"d.frmMain.imgLogo.tif\"): \".tif\" is none of bmp, png, jpg, jpeg "
                      "and gif, so the picture is not shown");
  // Two parts where four are needed: there is no form and no control to look up, and so no near
  // name to offer.
  EXPECT_EQ(lines[3], "graphics.dll:1: entry 5 (\"logo.png\"): the name is not \"anything.form.control.ext\", so the "
                      "picture is not shown");
  // rfind with position 0 can match only at the start, so this is a test of the beginning. The
  // reason why the bytes could not be read stands in the middle of the line and is left open here;
  // the next test looks for the words that say what the start does about it.
  EXPECT_EQ(lines[4].rfind("graphics.dll:1: graphics.dll: entry 6 (\"e.frmMain.imgLogo.png\"): ", 0), 0u) << lines[4];
  EXPECT_NE(lines[4].find(": the start stops reading the file there"), std::string::npos) << lines[4];

  // A file cut short, and an entry whose size no file backs.
  Dir.Write("graphics.dll", file.substr(0, 30));
  // Thirty bytes still hold the name of the first entry, since the finding can quote it, but not
  // its whole picture. Reading ends at that entry, so the bad names of entries 2 to 5, reported
  // above, are not mentioned any more.
  std::vector<std::string> cut = Check(Dir);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].rfind("graphics.dll:1: graphics.dll: entry 1 (\"a.frmMain.imgLogo.png\"): ", 0), 0u) << cut[0];
  std::string huge;
  // This file is put together by hand, because packed::File would not give a wrong size: first the
  // number of entries, 1, then one entry whose third argument is the size it claims. That is 1 <<
  // 30, or 1073741824, which still fits a signed 32-bit number, while the picture behind it is 4
  // by 4 pixels. The size is therefore a valid number and is wrong only when held against the
  // length of the file.
  packed::PutInt32(huge, 1);
  Dir.Write("graphics.dll", huge + packed::Entry(u"a.frmMain.imgLogo.png", png, 1 << 30));
  // Here the whole line can be compared, unlike the two findings above, whose reason for the
  // failure the test leaves open.
  EXPECT_EQ(Check(Dir), (std::vector<std::string>{"graphics.dll:1: graphics.dll: entry 1 (\"a.frmMain.imgLogo.png\"): "
                                                  "the picture size 1073741824 does not fit the file: the start stops "
                                                  "reading the file there"}));
}

// The answer is the near name as the list writes it, or an empty string when none is near enough,
// which a caller can take as "nothing to suggest".
TEST(NearestName, WithinTwoEditsIgnoringCase) {
  const std::vector<String> names{u"edBorn", u"edName", u"TdbEdit"};
  // Two letters have changed places, which two replacements put right: edBron, edBoon, edBorn.
  // That is the largest distance the test's name allows.
  EXPECT_EQ(U8(NearestName(u"edBron", names)), "edBorn");
  // Only the case differs, so the distance is zero. The result has the spelling of the list and
  // not the one that was asked for.
  EXPECT_EQ(U8(NearestName(u"EDBORN", names)), "edBorn");
  // One letter too many, so one edit is enough.
  EXPECT_EQ(U8(NearestName(u"TdbEditt", names)), "TdbEdit");
  // Nine letters against the six of edBorn and edName need at least three deletions, and TdbEdit
  // has too few letters in common with it, so no name is offered.
  EXPECT_EQ(U8(NearestName(u"edCountry", names)), "");
}

// The table of a failing statement, as a database error of a button names it.
TEST(StatementTable, TheTableAStatementWorksOn) {
  // Each row is a statement and the bare name it has to give: brackets and double quotes come off,
  // a name in quotes may hold a blank, the "main." before a name is dropped, and leading blanks,
  // lower case and words such as OR REPLACE do not disturb. A SELECT gives the first table after
  // FROM, here b, not the joined a or the a of the column list. In the row of person the word FROM
  // stands three times, in a comment, in a text and as the keyword, and only the last counts. A
  // statement without a table gives an empty string.
  const std::vector<std::pair<const char16_t*, const char*>> cases{
      {u"INSERT INTO [orders] (total) VALUES (1)", "orders"},
      {u"  insert or replace into \"order line\" (qty) values (2)", "order line"},
      {u"UPDATE [book] SET [title]='x' WHERE id = 3", "book"},
      {u"UPDATE OR ROLLBACK main.book SET title = 1", "book"},
      {u"DELETE FROM [loan] WHERE id=4", "loan"},
      {u"SELECT DISTINCT [a].[name],[b].id FROM [b] LEFT OUTER JOIN [a] ON [b].[id_a]=[a].id", "b"},
      {u"-- FROM note\nSELECT 'FROM x' AS t FROM /* c */ person", "person"},
      {u"PRAGMA foreign_keys=ON", ""},
  };
  // U8 gives a std::string, so the comparison with the const char* goes by characters and not by
  // address. The statement is printed along with a failure, since the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(U8(StatementTable(c.first)), c.second) << U8(c.first);
}

// A start over a folder with a mistake shows the check's lines once, in one message, and
// builds the forms all the same; over a sound folder it shows nothing.
class FolderCheckAtStart : public TStartUpTest {};

// Goes through the real start, not through CheckAppFolder alone: the findings have to reach the
// user as a message, and neither the forms nor the database may suffer from them.
TEST_F(FolderCheckAtStart, TheStartShowsTheFindingsOnceAndGoesOn) {
  Dir.Write("tables.ini", kTables);
  // Only the reference in bNew is misspelt, and the element frmAuthor stays as it is. That gives
  // exactly one finding, and a form that can still be built, which the end of the test relies on.
  Dir.Write("forms.xml", Replaced(kForms, "dbFormName=\"frmAuthor\"", "dbFormName=\"frmAuthr\""));
  // Has to be set before Start(), so that the check is part of it.
  CheckFolderAtStart = true;
  Start();
  // One message is expected in all. ASSERT, because the first one is read by index right after.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(FolderFindingsCaption));
  // The folder's path is still in the text, since the lines of the start do not pass through
  // Check. The whole text is compared, so the message holds nothing apart from the one finding.
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text),
            U8(Dir.Dir()) + "forms.xml:4: frmMain, bNew: dbFormName names the form \"frmAuthr\", which forms.xml does "
                            "not have (did you mean \"frmAuthor\"?)");
  // The form that the finding is about was built all the same. The database tested below is the
  // other half of going on: its tables come from tables.ini, which has no mistake here.
  EXPECT_NE(FormNamed(u"frmAuthor"), nullptr);
  EXPECT_TRUE(Dir.Exists("sqlite.db"));
}

// The counterpart of the test above, with the sample application in place of the small base
// folder. StartWithoutDialogs stands in for Start, as here a message of any kind would be wrong.
TEST_F(FolderCheckAtStart, ASoundFolderStartsWithoutAMessage) {
  CopySampleApplication();
  CheckFolderAtStart = true;
  StartWithoutDialogs();
  // Shows that the start got as far as building the forms. Without it, a start that did nothing at
  // all would be just as silent and pass.
  EXPECT_NE(FormNamed(u"frmPerson"), nullptr);
  // Started again over its database, the folder is as sound.
  FreeFixedForms();
  // This start differs from the first in that the database already exists, so its columns can now
  // be held against tables.ini. Had the first start made them other than the check expects, the
  // fields would be reported as missing here. The forms of the first start are freed before, so
  // the second one builds its own.
  StartWithoutDialogs();
}

// The reference page names every element, attribute, enumeration word, prefix and type word
// that the loader's own tables know, each in backticks.
TEST(AppFolderPage, NamesEverythingTheLoaderKnows) {
  // The page is read from the source tree, so the test goes by the text that is changed together
  // with the loader.
  std::ifstream in(std::string(FENWIC_SOURCE_DIR) + "/docs/app-folder.md");
  // Stops here when the page cannot be opened; otherwise the page would be empty and every single
  // name would be reported as not in it.
  ASSERT_TRUE(in);
  // The extra parentheses round the first iterator are needed: without them the line would declare
  // a function named page and not a string.
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Looks for the name between backticks, so a longer name that contains it does not count:
  // `dbFormName` does not stand in for `Name`. EXPECT and not ASSERT, so that one run lists all
  // the names the page lacks. The test works in one direction: a name the loader knows must be in
  // the page, while a name that only the page has is not looked at.
  auto named = [&](const String& Name) {
    EXPECT_NE(page.find("`" + U8(Name) + "`"), std::string::npos) << "`" << U8(Name) << "` is not in the page";
  };
  // The root element is named by hand here, apart from the loops over the loader's tables.
  named(u"main");
  // From here on the names come from the loader's own tables. A new attribute there fails this
  // test until the page names it, with nothing to add here.
  for (const TAttrInfo& a : FormAttributes()) named(a.Name);
  for (const TAttrInfo& a : FontAttributes()) named(a.Name);
  for (const TAttrInfo& a : TabAttributes()) named(a.Name);
  // An attribute that several elements share is looked for once for each of them. The page needs
  // to name it only once, and one that is missing is reported for every element that has it.
  for (const TControlKind& k : ControlKinds()) {
    named(k.Element);
    for (const TAttrInfo& a : k.Attributes) named(a.Name);
  }
  // EnumAttributes gives the attributes that take one of a fixed set of words, and EnumWords the
  // words for each. A word that two attributes share is simply looked for twice.
  for (const String& attribute : EnumAttributes())
    for (const String& word : EnumWords(attribute)) named(word);
  // The words of a filter depend on the kind of control, so they are asked for by kind and not by
  // attribute name. The three kinds are listed by hand: one more kind with words of its own has to
  // be added to this list.
  for (TAttrKind kind : {TAttrKind::EditFilter, TAttrKind::PickerFilter, TAttrKind::CalendarFilter})
    for (const String& word : FilterWords(kind)) named(word);
  // The prefix characters of tables.ini are written out by hand and are the same seven that the
  // finding about a key without a prefix lists. A new prefix has to be added here as well as in
  // the page.
  for (const char16_t* prefix : {u"_", u"-", u">", u"+", u"^", u"*", u"%"}) named(prefix);
  named(u"isdictionary");
  // These are the type words that a misspelt one is held against, as "INTEGR" is against
  // "INTEGER", so each word a finding can suggest is also to be found in the page.
  for (const String& word : KnownTypeWords()) named(word);
  // Also a list by hand: the section names are looked for with their square brackets, the way they
  // stand in an ini file, and the two keys without. A new section or key is tested only once it is
  // added here.
  for (const char16_t* section : {u"[Options]", u"[Grids]", u"[DisableUpperCase]", u"server", u"mniReport"}) named(section);
}

}  // namespace
