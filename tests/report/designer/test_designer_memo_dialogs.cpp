// The designer's display-format, highlight, memo and system memo dialogs and the expression
// editor, shown modally and driven by simulated clicks, keys and typing; colour dialogs
// answered by the test responder; dialogs that open dialogs driven on the inner dialog's own
// event loop. With FENWIC_SCREENSHOT_DIR set the dialogs are saved there as they are shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditExpr.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/designer/frxUnicodeCtrls.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/report/HelpTopicCapture.h"
#include "tests/TestText.h"

namespace {

using namespace dialogtest;

// --- driving modal dialogs

// The user choosing entry Index of a list box with the keys (each step selects the entry it
// reaches, as it does for the user).
void ChooseItem(TListBox* L, Integer Index) {
  L->SetFocus();
  // Home, then down and up again: the first entry counts as chosen even without a current one.
  SimulateKey(L, VK_HOME);
  SimulateKey(L, VK_DOWN);
  SimulateKey(L, VK_UP);
  // Starting from entry 0, Index presses of Down land on entry Index: for 2 the list passes 1 and
  // stops on 2. Each press selects the entry it reaches, so a dialog that reacts to the selection
  // sees the entries in between as well and must end up in the state of the last one. Index has to
  // be an existing entry, counted from zero.
  for (Integer i = 0; i < Index; ++i) SimulateKey(L, VK_DOWN);
}

// A report with a data band over a user dataset and a database dataset, a memo on the band,
// a designer on the page and a settings file of its own.
class MemoDialogTest : public ::testing::Test {
 protected:
  // Builds the report from the outside in: settings file, page, band, memo, datasets, and the
  // designer last, when the objects it works on are in place. A test that adds bands or datasets
  // later calls Designer->Refill() before it opens a dialog. Page, Band and Memo are created with
  // an owner, and nothing in the fixture deletes them by hand.
  void SetUp() override {
    StartReportLibrary();
    // The separator is global state, so the value found here is put aside and TearDown puts it
    // back. With a fixed '.' the tests do not depend on the settings of the machine they run on.
    OldSeparator = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u'.';
    // The seed and the test's name keep tests from sharing one settings file. That matters because
    // the dialogs store their size and word wrap there, and a test could otherwise open with the
    // placement another one left behind. The same name can come up again in a later run, so a
    // leftover file is deleted before the report gets the path.
    IniPath = std::filesystem::temp_directory_path() /
              ("fenwic-memo-dialogs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
    std::filesystem::remove(IniPath);
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetIniFile(Utf8ToString(IniPath.string()));
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetTop(100);
    Band->SetHeight(20);
    Memo = new TfrxMemoView(Band);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(0, 0, 200, 18);
    Orders = AddDataSet(u"Orders", {u"Amount", u"Date"});
    Customers = AddDataSet(u"Customers", {u"Name", u"City"});
    Designer = std::make_unique<TExprDesigner>(Report.get(), Page);
  }
  // The order follows who points at whom. The designer was built on the report and the page, so it
  // goes first; the report's list holds plain pointers to the datasets, so the report goes before
  // DataSets is cleared. The settings file is deleted at the end, after everything that could
  // still write to it.
  void TearDown() override {
    Designer.reset();
    Report.reset();
    DataSets.clear();
    FormatSettings.DecimalSeparator = OldSeparator;
    // The expression editor keeps its last tab and scroll position in static state that outlives
    // the dialog. Without the reset a test that left the tree on tab 2 would change the start of
    // the next one, which expects tab 0.
    TfrxExprEditorForm::ResetLastPosition();
    ProcessPendingEvents();
    std::filesystem::remove(IniPath);
  }
  // The dataset has no owner, so DataSets owns it, while the report's list gets a plain pointer.
  // The order of the calls is the order of the entries in the dialogs' dataset boxes: Orders is
  // entry 0 and Customers entry 1, and the tests choose by these numbers.
  TfrxUserDataSet* AddDataSet(const String& Name, std::initializer_list<const char16_t*> Fields) {
    auto* ds = new TfrxUserDataSet(nullptr);
    ds->SetUserName(Name);
    for (const char16_t* f : Fields) ds->Fields()->Add(f);
    Report->DataSets()->Add(ds);
    DataSets.emplace_back(ds);
    return ds;
  }
  // Takes over the settings object that the report hands out, so the caller decides how long it
  // lives. The tests that write settings hold it in a block of its own or reset it, so that it is
  // gone before the next dialog reads the file.
  std::unique_ptr<TCustomIniFile> Ini() { return std::unique_ptr<TCustomIniFile>(Report->GetIniFile()); }

  Char OldSeparator = u'.';
  std::filesystem::path IniPath;
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  TfrxUserDataSet* Orders = nullptr;
  TfrxUserDataSet* Customers = nullptr;
  // Held by the base class because one test puts a TfrxDBDataset beside the user datasets.
  std::vector<std::unique_ptr<TfrxDataSet>> DataSets;
  std::unique_ptr<TExprDesigner> Designer;
  // Lives as long as the fixture. A test queues its answer before the click that opens a colour
  // dialog, because that click does not return until the dialog has been answered.
  TTestDialogResponder Dialogs;
};

// Creates each dialog from its class name alone, which works only while the class is registered
// under exactly that name. The memo dialog has -1 as its size, and since sizes are compared only
// for W above 0, just its caption and border are checked.
TEST_F(MemoDialogTest, EveryDialogIsRegisteredByNameWithItsCaptionAndSize) {
  struct {
    const char16_t* Class;
    const char* Caption;
    Integer W, H;
    TFormBorderStyle Border;
  } cases[] = {{u"TfrxFormatEditorForm", "Display Format", 316, 264, bsDialog},
               {u"TfrxHighlightEditorForm", "Highlight", 294, 263, bsDialog},
               {u"TfrxSysMemoEditorForm", "System Memo", 290, 507, bsDialog},
               {u"TfrxMemoEditorForm", "Memo", -1, -1, bsSizeable},
               {u"TfrxExprEditorForm", "Expression Editor", 640, 546, bsSizeable}};
  for (const auto& c : cases) {
    // The designer is given as the owner, but the unique_ptr destroys the dialog at the end of
    // each round, well before the designer goes in TearDown.
    std::unique_ptr<TObject> o(CreateObjectByClassName(c.Class, Designer.get()));
    auto* f = ObjectAs<TForm>(o.get());
    ASSERT_NE(f, nullptr) << U8(c.Class);
    EXPECT_EQ(U8(f->Caption()), c.Caption);
    if (c.W > 0) {
      EXPECT_EQ(f->ClientWidth(), c.W) << U8(c.Class);
      EXPECT_EQ(f->ClientHeight(), c.H) << U8(c.Class);
    }
    EXPECT_EQ(f->BorderStyle(), c.Border) << U8(c.Class);
  }
}

// --- display format

using FormatDialog = MemoDialogTest;

// The format starts with a string and both separators filled in. For the text kind none of them
// means anything, so after OK all three must come back empty: "ignored", "." and " " each turn
// into "".
TEST_F(FormatDialog, TheTextKindShowsAnEmptyListAndADisabledSeparator) {
  TfrxFormatEditorForm d(Designer.get());
  TfrxFormat f;
  f.SetKind(fkText);
  f.SetFormatStr(u"ignored");
  f.SetDecimalSeparator(u".");
  f.SetThousandSeparator(u" ");
  d.SetFormat(&f);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.CategoryLB->Items()),
                                     (std::vector<std::string>{"Text (no formatting)", "Number", "Date/Time", "Boolean"}));
                           EXPECT_EQ(d.CategoryLB->ItemIndex(), 0);
                           EXPECT_EQ(d.FormatLB->Items()->Count(), 0);
                           EXPECT_FALSE(d.SeparatorE->Enabled());
                           EXPECT_FALSE(d.SeparatorL->Enabled());
                           EXPECT_EQ(d.FormatLB->Style(), lbOwnerDrawFixed);
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(d.Format()->Kind(), fkText);
  EXPECT_EQ(U8(d.Format()->FormatStr()), "");
  EXPECT_EQ(U8(d.Format()->DecimalSeparator()), "");
  EXPECT_EQ(U8(d.Format()->ThousandSeparator()), "");
}

// Entries have the form "example;format", and choosing one copies the part after the semicolon
// into the edit field: "1234.50;%2.2f" gives "%2.2f". The walk through the other categories shows
// that each brings its own list and that the separator field is enabled for numbers but not for
// dates.
TEST_F(FormatDialog, ACategoryListsItsExamplesAndAClickTakesTheFormatString) {
  TfrxFormatEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           ChooseItem(d.CategoryLB, 1);
                           EXPECT_EQ(Lines(d.FormatLB->Items()),
                                     (std::vector<std::string>{"1234.5;%g", "1234.50;%2.2f", "1,234.50;%2.2n",
                                                               "$1,234.50;%2.2m"}));
                           EXPECT_TRUE(d.SeparatorE->Enabled());
                           ChooseItem(d.FormatLB, 1);
                           EXPECT_EQ(U8(d.FormatE->Text()), "%2.2f");
                           ChooseItem(d.CategoryLB, 2);
                           EXPECT_EQ(d.FormatLB->Items()->Count(), 7);
                           EXPECT_FALSE(d.SeparatorE->Enabled());
                           ChooseItem(d.CategoryLB, 3);
                           EXPECT_EQ(d.FormatLB->Items()->Count(), 4);
                           // Going back to the numbers fills the format list afresh, so the entry
                           // is chosen a second time before the separator is typed.
                           ChooseItem(d.CategoryLB, 1);
                           ChooseItem(d.FormatLB, 1);
                           // Two characters are typed but the result holds one: ";x" comes back as
                           // ";", since a decimal separator is a single character.
                           TypeInto(d.SeparatorE, u";x");
                           Shot(d, "display-format.png");
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(d.Format()->Kind(), fkNumeric);
  EXPECT_EQ(U8(d.Format()->FormatStr()), "%2.2f");
  EXPECT_EQ(U8(d.Format()->DecimalSeparator()), ";");
}

// The dialog has to find the list entry that belongs to a stored format. With the three added
// entries the list has 4 + 3 = 7 rows, and "%2.2f" stands at index 1 and again at index 4. The
// later one wins, so 4 is expected. The sample in that row shows a comma, yet the separator field
// keeps the "." of the format given in.
TEST_F(FormatDialog, ShowingPicksTheLastMatchingEntryAndKeepsTheSeparator) {
  // Entries a language file adds: one with the same format, one without ";", one long.
  TfrxResources* res = GetResourceTable();
  const String longFormat(300, u'0');
  res->Add(u"fkNumber5", u"1 234,50;%2.2f");
  res->Add(u"fkNumber6", u"plain entry");
  res->Add(u"fkNumber7", u"long;" + longFormat);
  TfrxFormat f;
  f.SetKind(fkNumeric);
  f.SetFormatStr(u"%2.2f");
  f.SetDecimalSeparator(u".");
  TfrxFormatEditorForm d(Designer.get());
  d.SetFormat(&f);
  const TModalResult r = RunModal(d, {[&] {
                                        EXPECT_EQ(d.FormatLB->Items()->Count(), 7);
                                        EXPECT_EQ(d.FormatLB->ItemIndex(), 4);
                                        EXPECT_EQ(U8(d.FormatE->Text()), "%2.2f");
                                        EXPECT_EQ(U8(d.SeparatorE->Text()), ".");
                                        ChooseItem(d.FormatLB, 5);
                                        // Entry 5 has no semicolon, so there is no format part and
                                        // the field becomes empty rather than keeping the "%2.2f"
                                        // of the row before.
                                        EXPECT_EQ(U8(d.FormatE->Text()), "");
                                        ChooseItem(d.FormatLB, 6);
                                        // The added entry has 300 zeros after its semicolon; the
                                        // field takes the first 255 of them.
                                        EXPECT_EQ(d.FormatE->Text(), longFormat.substr(0, 255));
                                        // Any text may be typed as the format string.
                                        TypeInto(d.FormatE, u"#,##0.00 '€' \"x\" %%");
                                        Click(d.CancelB);
                                      }});
  // The resource table is shared with the other tests, so the added keys must not stay in effect.
  // Each is set to its own name again; the test that lists the number category expects exactly
  // four entries, whatever order the tests run in.
  for (const char16_t* k : {u"fkNumber5", u"fkNumber6", u"fkNumber7"}) res->Add(k, k);
  EXPECT_EQ(r, mrCancel);
  // The dialog's own format is written whatever the result; the opener decides.
  EXPECT_EQ(U8(d.Format()->FormatStr()), "#,##0.00 '€' \"x\" %%");
  // The dialog works on a copy. Its own format has the typed string although the dialog was
  // cancelled, while f still has "%2.2f". A caller therefore has to look at the modal result
  // before it takes over d.Format().
  EXPECT_EQ(U8(d.Format()->DecimalSeparator()), ".");
  EXPECT_EQ(U8(f.FormatStr()), "%2.2f");
}

// An entry is cut at its first semicolon, so later ones belong to the format: "a;b;c" gives "a"
// and "b;c". Without a semicolon the whole entry is the caption and the format is empty; with one
// at the front it is the other way round. The two functions are static and need no open dialog.
TEST(FormatEntries, CaptionAndFormatOfAListEntry) {
  struct {
    const char16_t* Entry;
    const char* Caption;
    const char* Format;
  } cases[] = {{u"1234.50;%2.2f", "1234.50", "%2.2f"},
               {u"02:14am, November 28, 2002;hh:mm am/pm, mmmm dd, yyyy", "02:14am, November 28, 2002",
                "hh:mm am/pm, mmmm dd, yyyy"},
               {u"no separator", "no separator", ""},
               {u";only format", "", "only format"},
               {u"a;b;c", "a", "b;c"},
               {u"", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TfrxFormatEditorForm::EntryCaption(c.Entry)), c.Caption) << U8(c.Entry);
    EXPECT_EQ(U8(TfrxFormatEditorForm::EntryFormat(c.Entry)), c.Format) << U8(c.Entry);
  }
}

// --- highlight

using HighlightDialog = MemoDialogTest;

TColor Pixel(TBitmap* B, Integer X, Integer Y) { return B->Canvas()->Pixel(X, Y); }

// Follows a highlight from the view through the dialog and back. The written font is put together
// from two sources: name and size come from the memo's own font (Arial, 14), style and colour from
// the dialog. The memo's strike-out is therefore not carried over, and the result has exactly the
// style that the check boxes show.
TEST_F(HighlightDialog, ShowsTheHighlightAndOKWritesConditionFontAndOtherBackground) {
  Memo->Font()->SetName(u"Arial");
  Memo->Font()->SetSize(14);
  Memo->Font()->SetStyle({fsStrikeOut});
  TfrxHighlight* h = Memo->Highlight();
  h->SetCondition(u"Value > 10");
  h->Font()->SetStyle({fsItalic});
  h->Font()->SetColor(clRed);
  h->SetColor(clNone);
  TfrxHighlightEditorForm d(Designer.get());
  d.SetMemoView(Memo);
  // Designer stands in for the expression editor: it returns Answer and records in Given the text
  // it was handed. The answer must be set before the button is clicked.
  Designer->Answer = u"<Orders.\"Amount\"> > 100";
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.ConditionE->Text()), "Value > 10");
                           EXPECT_FALSE(d.BoldCB->Checked());
                           EXPECT_TRUE(d.ItalicCB->Checked());
                           EXPECT_TRUE(d.TransparentRB->Checked());
                           EXPECT_FALSE(d.BackColorB->Enabled());
                           EXPECT_EQ(d.FontColor(), clRed);
                           Shot(d, "highlight.png");
                           // The condition button goes through the designer's expression insertion.
                           Click(d.ConditionE->Button());
                           ASSERT_EQ(Designer->Given.size(), 1u);
                           EXPECT_EQ(U8(Designer->Given[0]), "Value > 10");
                           EXPECT_EQ(U8(d.ConditionE->Text()), "<Orders.\"Amount\"> > 100");
                           // Both boxes are flipped: bold goes from off to on and italic from on
                           // to off, which is why the style written at the end is bold alone.
                           Click(d.BoldCB);
                           Click(d.ItalicCB);
                           Click(d.OtherRB);
                           EXPECT_TRUE(d.BackColorB->Enabled());
                           // The answers are used up in the order they are queued, so the first
                           // colour belongs to the background button and the second to the font
                           // button. Each is queued just before its own click.
                           TDialogResponse c;
                           c.Result = mrOk;
                           c.Color = 0x00FFFF;
                           Dialogs.Queue(c);
                           Click(d.BackColorB);
                           TDialogResponse fc;
                           fc.Result = mrOk;
                           fc.Color = 0x008000;
                           Dialogs.Queue(fc);
                           Click(d.FontColorB);
                           ASSERT_EQ(Dialogs.Shown().size(), 2u);
                           EXPECT_EQ(Dialogs.Shown()[0].Kind, TDialogKind::Color);
                           // A TColor holds red in its lowest byte, so clRed is 0x0000FF. The
                           // second colour dialog must open with the font's present colour and not
                           // with the 0x00FFFF just picked for the background.
                           EXPECT_EQ(Dialogs.Shown()[1].Color, Integer(0x0000FF)) << "starts with the font colour";
                           EXPECT_EQ(d.BackColor(), static_cast<TColor>(0x00FFFF));
                           // The glyph: button face, a grey outline and the colour inside.
                           TBitmap* g = d.BackColorB->Glyph();
                           // The glyph is 14 wide and 15 high, and the outlined square fills 14 by
                           // 14 of it. Its corners (0,0) and (13,13) are grey, (6,6) lies inside
                           // and has the chosen colour, and row 14 is below the square, so (0,14)
                           // still has the button face.
                           EXPECT_EQ(g->Width(), 14);
                           EXPECT_EQ(g->Height(), 15);
                           EXPECT_EQ(ColorToRGB(Pixel(g, 0, 0)), 0x808080u);
                           EXPECT_EQ(ColorToRGB(Pixel(g, 13, 13)), 0x808080u);
                           EXPECT_EQ(ColorToRGB(Pixel(g, 6, 6)), 0x00FFFFu);
                           EXPECT_EQ(ColorToRGB(Pixel(g, 0, 14)), ColorToRGB(clBtnFace));
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(U8(h->Condition()), "<Orders.\"Amount\"> > 100");
  EXPECT_EQ(h->Color(), static_cast<TColor>(0x00FFFF));
  EXPECT_EQ(U8(h->Font()->Name()), "Arial");
  EXPECT_EQ(h->Font()->Size(), 14);
  EXPECT_EQ(h->Font()->Style(), (TFontStyles{fsBold}));
  EXPECT_EQ(h->Font()->Color(), static_cast<TColor>(0x008000));
}

// Two dialogs run one after the other on the same highlight. The first starts from yellow, and
// choosing transparent must write clNone even though a colour was set. The second changes the
// condition and the background choice and is then cancelled, so the values the first one wrote,
// "A" and clNone, have to survive.
TEST_F(HighlightDialog, TransparentAfterAColourWinsAndCancelWritesNothing) {
  TfrxHighlight* h = Memo->Highlight();
  h->SetColor(clYellow);
  h->SetCondition(u"A");
  {
    TfrxHighlightEditorForm d(Designer.get());
    d.SetMemoView(Memo);
    Designer->Answer = u"";
    EXPECT_EQ(RunModal(d, {[&] {
                             EXPECT_TRUE(d.OtherRB->Checked());
                             EXPECT_TRUE(d.BackColorB->Enabled());
                             // An empty answer of the expression editor keeps the text.
                             Click(d.ConditionE->Button());
                             EXPECT_EQ(U8(d.ConditionE->Text()), "A");
                             Click(d.TransparentRB);
                             EXPECT_FALSE(d.BackColorB->Enabled());
                             Click(d.OkB);
                           }}),
              mrOk);
    EXPECT_EQ(h->Color(), clNone);
  }
  TfrxHighlightEditorForm c(Designer.get());
  c.SetMemoView(Memo);
  EXPECT_EQ(RunModal(c, {[&] {
                           TypeInto(c.ConditionE, u"B");
                           Click(c.OtherRB);
                           // Makes the colour dialog behind the background button end without a
                           // choice, so that a cancelled inner dialog is covered as well as the
                           // cancelled outer one.
                           Dialogs.AnswerCancel();
                           Click(c.BackColorB);
                           Click(c.CancelB);
                         }}),
            mrCancel);
  EXPECT_EQ(U8(h->Condition()), "A");
  EXPECT_EQ(h->Color(), clNone);
}

// --- system memo

using SysMemoDialog = MemoDialogTest;

// SetText decides which radio button is on. One line break at the end is dropped first, then the
// rest is compared with the variables: "[PAGE#]\r\n" matches, while "[DATE] \r\n" keeps its blank
// and counts as free text. An empty text opens on the variable side. In "a\r\nb\r\n" just the
// final break goes and the inner one stays.
TEST_F(SysMemoDialog, AVariableOpensOnTheVariableRadioAnyOtherWordOnTheText) {
  struct {
    const char16_t* Text;
    bool Variable;
    const char* Shown;
  } cases[] = {{u"[PAGE#]\r\n", true, "[PAGE#]"},
               // A text without the line break loses nothing.
               {u"[PAGE#]", true, "[PAGE#]"},
               {u"", true, ""},
               {u"Total\r\n", false, "Total"},
               {u"[DATE] \r\n", false, "[DATE] "},
               {u"a\r\nb\r\n", false, "a\r\nb"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    TfrxSysMemoEditorForm d(Designer.get());
    d.SetText(c.Text);
    EXPECT_EQ(RunModal(d, {[&] {
                             EXPECT_EQ(d.SysVariableRB->Checked(), c.Variable);
                             EXPECT_EQ(d.TextRB->Checked(), !c.Variable);
                             EXPECT_FALSE(d.AggregateRB->Checked());
                             EXPECT_EQ(U8(c.Variable ? d.SysVariableCB->Text() : d.TextE->Text()), c.Shown);
                             if (!c.Variable) {
                               EXPECT_EQ(d.ActiveControl(), d.TextE);
                             }
                             // The sample belongs to the aggregate group and stays blank as long
                             // as another radio button is on.
                             EXPECT_EQ(U8(d.SampleL->Caption()), "");
                             Click(d.OkB);
                           }}),
              mrOk);
    // The result has no closing line break even where the text given in had one.
    EXPECT_EQ(U8(d.Text()), c.Shown);
  }
  TfrxSysMemoEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.SysVariableCB->Items()),
                                     (std::vector<std::string>{"[DATE]", "[TIME]", "[PAGE#]", "[TOTALPAGES#]",
                                                               "[PAGE#] of [TOTALPAGES#]", "[LINE#]", "[PAGE]",
                                                               "[TOTALPAGES]", "[PAGE] of [TOTALPAGES]"}));
                           // The note under the list tells the two page counts apart, and shows whole.
                           const std::string note = U8(d.PageNoteL->Caption());
                           EXPECT_NE(note.find("[PAGE] and [TOTALPAGES] count the pages since the last group with "
                                               "\"Reset Page Numbers\""),
                                     std::string::npos)
                               << note;
                           EXPECT_NE(note.find("[PAGE#] and [TOTALPAGES#] count the whole report"), std::string::npos);
                           // Compares bottom edges: the note must end inside the client area of
                           // its group box, and the group box must end above the aggregate group.
                           // A longer note or a larger font would break one of the two.
                           EXPECT_LE(d.PageNoteL->Top() + d.PageNoteL->Height(), d.VariableGB->ClientHeight());
                           EXPECT_LE(d.VariableGB->Top() + d.VariableGB->Height(), d.AggregateGB->Top());
                           // Entry 4, counted from zero, is the combined "[PAGE#] of
                           // [TOTALPAGES#]", so a choice made of two variables must come back
                           // whole.
                           ChooseByKeys(d.SysVariableCB, 4);
                           Shot(d, "system-memo.png");
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "[PAGE#] of [TOTALPAGES#]");
}

// The sample label is rebuilt after each choice, so it can be read step by step to see what every
// control adds: function, field, band and a number for the options. The label shows the bare call;
// the square brackets are put round it in the text that the dialog returns.
TEST_F(SysMemoDialog, TheAggregateTextFollowsEveryChoice) {
  TfrxSysMemoEditorForm d(Designer.get());
  d.SetText(u"old\r\n");
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.DataBandCB->Items()), (std::vector<std::string>{"MasterData1"}));
                           EXPECT_EQ(Lines(d.DataSetCB->Items()), (std::vector<std::string>{"Orders", "Customers"}));
                           Click(d.AggregateRB);
                           EXPECT_FALSE(d.TextRB->Checked());
                           // With nothing chosen yet the dataset and field parts are simply empty,
                           // which leaves the dot and the quotes in <."">.
                           EXPECT_EQ(U8(d.SampleL->Caption()), "SUM(<.\"\">)");
                           ChooseByKeys(d.FunctionCB, 4);  // COUNT
                           Click(d.RunningTotalCB);
                           // COUNT takes no field, so the band comes first. No band is chosen, so
                           // that place is empty, and the running total adds the 2 behind the
                           // comma: "COUNT(,2)".
                           EXPECT_EQ(U8(d.SampleL->Caption()), "COUNT(,2)");
                           ChooseByKeys(d.FunctionCB, 0);
                           ChooseByKeys(d.DataSetCB, 0);
                           EXPECT_EQ(Lines(d.DataFieldCB->Items()), (std::vector<std::string>{"Amount", "Date"}));
                           ChooseByKeys(d.DataFieldCB, 0);
                           ChooseByKeys(d.DataBandCB, 0);
                           EXPECT_EQ(U8(d.SampleL->Caption()), "SUM(<Orders.\"Amount\">,MasterData1,2)");
                           Click(d.CountInvisibleCB);
                           // The last argument combines the two check boxes: the running total
                           // alone gives 2, and counting invisible bands as well raises it to 3.
                           // The box is clicked again below, so the final text has 2.
                           EXPECT_EQ(U8(d.SampleL->Caption()), "SUM(<Orders.\"Amount\">,MasterData1,3)");
                           Click(d.CountInvisibleCB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "[SUM(<Orders.\"Amount\">,MasterData1,2)]");
}

// The expression and the field compete for the same place in the aggregate. A filled expression
// wins; changing the dataset or the field clears it, and the field is used again. The button hands
// the typed text on to the editor ("x") and puts the answer in its place.
TEST_F(SysMemoDialog, AnExpressionReplacesTheFieldUntilTheDatasetOrFieldChanges) {
  TfrxSysMemoEditorForm d(Designer.get());
  Designer->Answer = u"<Orders.\"Amount\"> * 2";
  EXPECT_EQ(RunModal(d, {[&] {
                           Click(d.AggregateRB);
                           ChooseByKeys(d.FunctionCB, 2);  // MAX
                           TypeInto(d.ExpressionE, u"x");
                           Click(d.ExpressionE->Button());
                           ASSERT_EQ(Designer->Given.size(), 1u);
                           EXPECT_EQ(U8(Designer->Given[0]), "x");
                           EXPECT_EQ(U8(d.SampleL->Caption()), "MAX(<Orders.\"Amount\"> * 2)");
                           // An empty answer keeps the expression.
                           Designer->Answer = u"";
                           Click(d.ExpressionE->Button());
                           EXPECT_EQ(U8(d.ExpressionE->Text()), "<Orders.\"Amount\"> * 2");
                           // Customers replaces Orders: the expression is cleared because it named
                           // a field of the old dataset, and the field list is filled from the new
                           // one.
                           ChooseByKeys(d.DataSetCB, 1);
                           EXPECT_EQ(U8(d.ExpressionE->Text()), "");
                           EXPECT_EQ(Lines(d.DataFieldCB->Items()), (std::vector<std::string>{"Name", "City"}));
                           TypeInto(d.ExpressionE, u"1");
                           ChooseByKeys(d.DataFieldCB, 1);
                           EXPECT_EQ(U8(d.ExpressionE->Text()), "");
                           EXPECT_EQ(U8(d.SampleL->Caption()), "MAX(<Customers.\"City\">)");
                           // A dataset name of nothing empties the field list.
                           TypeInto(d.DataSetCB, u"Nowhere");
                           // Unknown dataset names are accepted as typed. The list of fields is
                           // emptied, but the field's text "City" stays, and so the result is
                           // built as <Nowhere."City">.
                           EXPECT_EQ(d.DataFieldCB->Items()->Count(), 0);
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "[MAX(<Nowhere.\"City\">)]");
}

// Choosing a band may switch the dataset box to the dataset of that band, but only in one case:
// the name must be that of a data band, and its dataset must not be a user dataset. Each name
// tried here fails one of these conditions except the last, MasterData1, which stands over the
// database dataset Empty.
TEST_F(SysMemoDialog, OnlyADataBandNameBringsItsDataset) {
  // A database dataset (not a user dataset) on the band, with no fields and with 1,000.
  auto* empty = new TfrxDBDataset(nullptr);
  empty->SetUserName(u"Empty");
  Report->DataSets()->Add(empty);
  DataSets.emplace_back(empty);
  auto* wide = new TfrxUserDataSet(nullptr);
  wide->SetUserName(u"Wide");
  for (int i = 0; i < 1000; ++i) wide->Fields()->Add(u"F" + IntToStr(i));
  Report->DataSets()->Add(wide);
  DataSets.emplace_back(wide);
  Band->SetDataSet(empty);
  auto* userBand = new TfrxDetailData(Page);
  userBand->SetName(u"DetailData1");
  userBand->SetTop(200);
  userBand->SetDataSet(Orders);
  auto* sum = new TfrxMemoView(userBand);
  sum->SetName(u"Sum1");
  // The band, the memo and two datasets were added after SetUp had built the designer, so it has
  // to gather its objects again before the dialog fills its boxes from it.
  Designer->Refill();
  TfrxSysMemoEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           Click(d.AggregateRB);
                           EXPECT_EQ(Lines(d.DataBandCB->Items()), (std::vector<std::string>{"MasterData1", "DetailData1"}));
                           EXPECT_EQ(Lines(d.DataSetCB->Items()),
                                     (std::vector<std::string>{"Orders", "Customers", "Empty", "Wide"}));
                           // Wide is chosen first because its 1000 fields make a wrong switch easy
                           // to see: any change of dataset also changes the number of fields.
                           ChooseByKeys(d.DataSetCB, 3);
                           EXPECT_EQ(d.DataFieldCB->Items()->Count(), 1000);
                           // Names of the page, of a text object and of nothing change nothing.
                           for (const char16_t* name : {u"Page1", u"Sum1", u"NoSuchBand", u""}) {
                             TypeInto(d.DataBandCB, name);
                             EXPECT_EQ(U8(d.DataSetCB->Text()), "Wide") << U8(name);
                             EXPECT_EQ(d.DataFieldCB->Items()->Count(), 1000) << U8(name);
                           }
                           // A band over a user dataset keeps the choice too.
                           TypeInto(d.DataBandCB, u"DetailData1");
                           EXPECT_EQ(U8(d.DataSetCB->Text()), "Wide");
                           ChooseByKeys(d.DataBandCB, 0);
                           // The switch shows in both boxes: the dataset becomes Empty, and the
                           // field list drops from 1000 entries to 0.
                           EXPECT_EQ(U8(d.DataSetCB->Text()), "Empty");
                           EXPECT_EQ(d.DataFieldCB->Items()->Count(), 0);
                           Click(d.CancelB);
                         }}),
            mrCancel);
  EXPECT_EQ(U8(d.Text()), "");
}

// The restricted mode must win over the text: "[PAGE#]" would normally open on the variable radio
// button, but the aggregate one is on and the other groups are hidden.
TEST_F(SysMemoDialog, AggregateOnlyShowsJustTheAggregateGroup) {
  TfrxSysMemoEditorForm d(Designer.get());
  d.SetAggregateOnly(true);
  d.SetText(u"[PAGE#]\r\n");
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.Caption()), "Insert Aggregate");
                           EXPECT_TRUE(d.AggregateRB->Checked());
                           for (TControl* c : std::initializer_list<TControl*>{d.SysVariableRB, d.TextRB, d.SysVariableCB,
                                                                               d.TextE, d.VariableGB, d.TextGB})
                             EXPECT_FALSE(c->Visible()) << U8(c->ClassName());
                           EXPECT_TRUE(d.AggregateRB->Visible());
                           EXPECT_EQ(d.AggregateGB->Top(), 4);
                           // The layout closes up round the one group left: it moves to the top at
                           // 4, the buttons go 18 below its height, and the client area ends 33
                           // below the top of the buttons. With a group 200 high the buttons would
                           // be at 218 and the client height 251.
                           EXPECT_EQ(d.OkB->Top(), d.AggregateGB->Height() + 18);
                           EXPECT_EQ(d.CancelB->Top(), d.OkB->Top());
                           EXPECT_EQ(d.ClientHeight(), d.CancelB->Top() + 33);
                           Shot(d, "system-memo-aggregate.png");
                           ChooseByKeys(d.FunctionCB, 4);
                           Click(d.OkB);
                         }}),
            mrOk);
  // COUNT with neither a band nor an option has nothing to list, so even the comma is left out.
  EXPECT_EQ(U8(d.Text()), "[COUNT()]");
}

// --- memo

class MemoDialog : public MemoDialogTest {
 protected:
  // Opens the memo dialog on Memo and runs Steps.
  TModalResult Run(TfrxMemoEditorForm& D, std::vector<std::function<void()>> Steps) {
    // The view is set before each showing, so a dialog object used twice takes in the memo's
    // current text, format and highlight each time.
    D.SetMemoView(Memo);
    return RunModal(D, std::move(Steps));
  }
  // The length is set to zero after the position so that nothing is selected; otherwise the next
  // insertion would replace text instead of going in at Pos.
  void SetCaret(TCustomMemo* M, Integer Pos) {
    M->SetSelStart(Pos);
    M->SetSelLength(0);
  }
};

// Walks all three tabs in one showing. The results leave the dialog by two routes: the text is
// read from d.Text(), while the format and the highlight are read from the memo view, into which
// OK has written them.
TEST_F(MemoDialog, OKGivesTheTextAndWritesFormatAndHighlight) {
  Memo->SetText(u"Hello [Date]\r\n");
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      ASSERT_NE(d.Memo, nullptr);
                      EXPECT_TRUE(ObjectAs<TUnicodeMemo>(d.Memo));
                      EXPECT_TRUE(d.IsUnicode());
                      EXPECT_EQ(d.Memo->Parent(), d.TextTS);
                      EXPECT_EQ(d.Memo->ScrollBars(), ssBoth);
                      EXPECT_EQ(d.Memo->SelStart(), 0);
                      EXPECT_EQ(d.ActiveControl(), d.Memo);
                      EXPECT_EQ(U8(d.Memo->Text()), "Hello [Date]\r\n");
                      // A designer without memo font options keeps a readable font.
                      EXPECT_GT(d.Memo->Font()->Size(), 0);
                      EXPECT_FALSE(d.Memo->Font()->Name().empty());
                      EXPECT_EQ(d.ExprB->ImageIndex(), 70);
                      EXPECT_EQ(d.AggregateB->ImageIndex(), 85);
                      EXPECT_EQ(d.LocalFormatB->ImageIndex(), 86);
                      EXPECT_EQ(d.WordWrapB->ImageIndex(), 25);
                      EXPECT_EQ(U8(d.ExprB->Hint()), "Insert Expression");
                      // The layout of the page control and the buttons.
                      EXPECT_EQ(d.PageControl->Height(), d.ClientHeight() - d.OkB->Height() - 8);
                      // The buttons are laid out from the right edge: Cancel ends 4 before it and
                      // OK ends 4 before Cancel. In a client width of 400 with a Cancel button of
                      // 75, Cancel runs from 321 to 396 and OK ends at 317.
                      EXPECT_EQ(d.CancelB->Left() + d.CancelB->Width(), d.ClientWidth() - 4);
                      EXPECT_EQ(d.OkB->Left() + d.OkB->Width(), d.ClientWidth() - d.CancelB->Width() - 8);
                      EXPECT_EQ(d.OkB->Top() + d.OkB->Height(), d.ClientHeight() - 4);
                      Shot(d, "memo-editor.png");
                      // Position 5 is right behind "Hello", so the typed character gives "Hello!
                      // [Date]".
                      SetCaret(d.Memo, 5);
                      SimulateChar(d.Memo, u'!');
                      // The Format and Highlight tabs show the controls of the two separate
                      // dialogs, moved onto the tab sheets. That is why the group boxes have the
                      // tab as their parent, and why the tests reach these controls through
                      // FormatDialog() and HighlightDialog().
                      d.PageControl->SetActivePage(d.FormatTS);
                      ASSERT_NE(d.FormatDialog(), nullptr);
                      EXPECT_EQ(d.FormatDialog()->CategoryGB->Parent(), d.FormatTS);
                      // Category 2 holds the dates, and its first entry is the source of the
                      // "mm.dd.yyyy" checked below.
                      ChooseItem(d.FormatDialog()->CategoryLB, 2);
                      ChooseItem(d.FormatDialog()->FormatLB, 0);
                      Shot(d, "memo-editor-format.png");
                      d.PageControl->SetActivePage(d.HighlightTS);
                      EXPECT_EQ(d.HighlightDialog()->ConditionGB->Parent(), d.HighlightTS);
                      TypeInto(d.HighlightDialog()->ConditionE, u"Value < 0");
                      Click(d.HighlightDialog()->BoldCB);
                      Shot(d, "memo-editor-highlight.png");
                      Click(d.OkB);
                    }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "Hello! [Date]\r\n");
  // The embedded dialogs exist only while the memo dialog is running. After it closes
  // FormatDialog() is null, so what they held has to be checked on the view.
  EXPECT_EQ(d.FormatDialog(), nullptr);
  EXPECT_EQ(Memo->DisplayFormat()->Kind(), fkDateTime);
  EXPECT_EQ(U8(Memo->DisplayFormat()->FormatStr()), "mm.dd.yyyy");
  EXPECT_EQ(U8(Memo->Highlight()->Condition()), "Value < 0");
  EXPECT_TRUE(Memo->Highlight()->Font()->Style().Contains(fsBold));
}

// Changes something on each tab and leaves with Esc. The view's text, format and condition must
// stay as they were, while the window's size and the word wrap are habits of the user and are
// stored even so.
TEST_F(MemoDialog, CancelKeepsEverythingButRemembersSizeAndWordWrap) {
  Memo->SetText(u"keep\r\n");
  Memo->DisplayFormat()->SetKind(fkNumeric);
  Memo->DisplayFormat()->SetFormatStr(u"%g");
  Memo->Highlight()->SetCondition(u"c");
  {
    TfrxMemoEditorForm d(Designer.get());
    EXPECT_EQ(Run(d, {[&] {
                        EXPECT_FALSE(d.WordWrapB->Down());
                        SimulateWindowResize(&d, 500, 420);
                        Click(d.WordWrapB);
                        EXPECT_TRUE(d.Memo->WordWrap());
                        // A wrapped text has no long lines to scroll sideways, so the horizontal
                        // bar goes away. The text itself must not pick up breaks from the
                        // wrapping.
                        EXPECT_EQ(d.Memo->ScrollBars(), ssVertical);
                        EXPECT_EQ(U8(d.Memo->Text()), "keep\r\n");
                        TypeInto(d.Memo, u"changed");
                        d.PageControl->SetActivePage(d.FormatTS);
                        ChooseItem(d.FormatDialog()->CategoryLB, 0);
                        d.PageControl->SetActivePage(d.HighlightTS);
                        TypeInto(d.HighlightDialog()->ConditionE, u"other");
                        d.PageControl->SetActivePage(d.TextTS);
                        d.Memo->SetFocus();
                        SimulateKey(d.Memo, VK_ESCAPE);
                      }}),
              mrCancel);
    // Text() gives what was in the edit control at closing, even after Esc. The caller tells from
    // the mrCancel that it must not be used.
    EXPECT_EQ(U8(d.Text()), "changed");
  }
  EXPECT_EQ(U8(Memo->Text()), "keep\r\n");
  EXPECT_EQ(Memo->DisplayFormat()->Kind(), fkNumeric);
  EXPECT_EQ(U8(Memo->DisplayFormat()->FormatStr()), "%g");
  EXPECT_EQ(U8(Memo->Highlight()->Condition()), "c");
  auto ini = Ini();
  EXPECT_TRUE(ini->ReadBool(u"Form4.TfrxMemoEditorForm", u"WordWrap", false));
  // The saved width is read back instead of being compared with 500, because what counts is that
  // the next dialog opens exactly as wide as the stored value.
  const Integer savedWidth = ini->ReadInteger(u"Form4.TfrxMemoEditorForm", u"Width", 0);
  EXPECT_GT(savedWidth, 0);
  ini.reset();
  // The next dialog opens wrapped and with that size.
  TfrxMemoEditorForm again(Designer.get());
  EXPECT_EQ(Run(again, {[&] {
                          EXPECT_TRUE(again.WordWrapB->Down());
                          EXPECT_TRUE(again.Memo->WordWrap());
                          EXPECT_EQ(again.Width(), savedWidth);
                          again.Memo->SetFocus();
                          SimulateKey(again.Memo, VK_RETURN, TShiftState{ssCtrl});
                        }}),
            mrOk);
  EXPECT_EQ(U8(again.Text()), "keep\r\n");
}

// One dialog shown twice: while shown again its result is still the first closing's text; the
// second closing gives the text then typed, and the view's lines come in whole each time.
TEST_F(MemoDialog, ADialogShownAgainGivesTheTextOfItsLastClosing) {
  Memo->SetText(u"first\r\n\r\nlast\r\n");
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      EXPECT_EQ(U8(d.Memo->Text()), "first\r\n\r\nlast\r\n");
                      // The empty line in the middle counts, and the break at the end does not
                      // start a fourth line.
                      EXPECT_EQ(d.Memo->Lines()->Count(), 3);
                      TypeInto(d.Memo, u"one");
                      Click(d.OkB);
                    }}),
            mrOk);
  Memo->SetText(u"second\r\n");
  EXPECT_EQ(Run(d, {[&] {
                      // The text in the edit control is already the new "second", but Text()
                      // changes only when the dialog closes, so it still gives "one" here.
                      EXPECT_EQ(U8(d.Text()), "one");
                      EXPECT_EQ(U8(d.Memo->Text()), "second\r\n");
                      SetCaret(d.Memo, 0);
                      SimulateChar(d.Memo, u'2');
                      d.Memo->SetFocus();
                      SimulateKey(d.Memo, VK_ESCAPE);
                    }}),
            mrCancel);
  EXPECT_EQ(U8(d.Text()), "2second\r\n");
  // Read a second time on purpose: asking for the text must not use it up or change it.
  EXPECT_EQ(U8(d.Text()), "2second\r\n");
}

// The stored numbers each fit a 32-bit Integer, but sums of them do not: a top of 2000000000 plus
// an equal height would pass 2147483647. The placement has to be limited before edges are worked
// out from it. The stored Visible = false must not keep the dialog hidden either, since a hidden
// modal dialog could not be closed by the user.
TEST_F(MemoDialog, AbsurdPlacementsInTheSettingsAreClamped) {
  {
    auto ini = Ini();
    ini->WriteInteger(u"Form4.TfrxMemoEditorForm", u"Left", -2000000000);
    ini->WriteInteger(u"Form4.TfrxMemoEditorForm", u"Top", 2000000000);
    ini->WriteInteger(u"Form4.TfrxMemoEditorForm", u"Width", 2000000000);
    ini->WriteInteger(u"Form4.TfrxMemoEditorForm", u"Height", -5);
    ini->WriteBool(u"Form4.TfrxMemoEditorForm", u"Visible", false);
  }
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      EXPECT_TRUE(d.Visible());
                      const TRect wa = Screen->WorkAreaRect();
                      // One limit is checked for each bad value: the width may not exceed the work
                      // area, the left edge may not lie before it, and the bottom edge may not lie
                      // below it.
                      EXPECT_LE(d.Width(), wa.Right - wa.Left);
                      EXPECT_GE(d.Left(), wa.Left);
                      EXPECT_LE(d.Top() + d.Height(), wa.Bottom);
                      Click(d.CancelB);
                    }}),
            mrCancel);
}

// Two decisions are covered. The charset decides the kind of edit control: 204 gives the plain
// one, and UseDefaultCharset brings back the Unicode one although the font still has 204.
// UseObjectFont decides the font: the memo's own name and height, or the name and size from the
// options.
TEST_F(MemoDialog, TheEditControlAndItsFontFollowTheViewAndTheOptions) {
  Memo->Font()->SetName(u"Times New Roman");
  Memo->Font()->SetHeight(-20);
  Memo->Font()->SetColor(clRed);
  Memo->Font()->SetCharset(204);
  Designer->SetUseObjectFont(true);
  {
    TfrxMemoEditorForm d(Designer.get());
    EXPECT_EQ(Run(d, {[&] {
                        EXPECT_FALSE(d.IsUnicode());
                        EXPECT_FALSE(ObjectAs<TUnicodeMemo>(d.Memo));
                        EXPECT_EQ(U8(d.Memo->Font()->Name()), "Times New Roman");
                        EXPECT_EQ(d.Memo->Font()->Height(), -20);
                        // The memo's red is not taken over. The editor writes in black even when
                        // it uses the object's font.
                        EXPECT_EQ(d.Memo->Font()->Color(), clBlack);
                        Click(d.CancelB);
                      }}),
              mrCancel);
  }
  Memo->SetUseDefaultCharset(true);
  Designer->SetUseObjectFont(false);
  Designer->SetMemoFontName(u"Courier New");
  Designer->SetMemoFontSize(13);
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      EXPECT_TRUE(d.IsUnicode());
                      EXPECT_EQ(U8(d.Memo->Font()->Name()), "Courier New");
                      EXPECT_EQ(d.Memo->Font()->Size(), 13);
                      Click(d.CancelB);
                    }}),
            mrCancel);
}

// BracketExpression first takes off an outer pair of angle brackets, then puts the delimiters
// round the rest. "<Date>" becomes "[Date]", but in "<a> + <b>" the first and the last bracket
// belong to different names, so nothing is taken off. A lone "<" is no pair and stays. Without a
// comma there is no closing part: "[" gives "[a". From "{,}," the closing part is "},".
TEST(MemoBrackets, TheDelimitersSplitAtTheirFirstComma) {
  struct {
    const char16_t* Expr;
    const char16_t* Delimiters;
    const char* Result;
  } cases[] = {{u"<Date>", u"[,]", "[Date]"},
               {u"<a> + <b>", u"[,]", "[<a> + <b>]"},
               {u"<Orders.\"Amount\">", u"[,]", "[Orders.\"Amount\"]"},
               {u"Date", u"[,]", "[Date]"},
               {u"<", u"[,]", "[<]"},
               {u"<>", u"[,]", "[]"},
               {u"<a>", u"", "a"},
               {u"<a>", u"[", "[a"},
               {u"<a>", u",", "a"},
               {u"<a>", u"<<,>>", "<<a>>"},
               {u"x", u"{,},", "{x},"}};
  for (const auto& c : cases)
    EXPECT_EQ(U8(TfrxMemoEditorForm::BracketExpression(c.Expr, c.Delimiters)), c.Result)
        << U8(c.Expr) << " " << U8(c.Delimiters);
  // At most 255 characters of either part.
  const String open(400, u'('), close(300, u')');
  // The opening part has 400 characters and the closing one 300; each is cut to 255 by itself, and
  // the expression between them is untouched.
  EXPECT_EQ(TfrxMemoEditorForm::BracketExpression(u"x", open + u"," + close),
            open.substr(0, 255) + u"x" + close.substr(0, 255));
}

// The suffix is a blank, a mark for the kind (#n, #d or #b) and the format. In numbers each of
// '.', ',' and '-' gives way to the separator, so "#,##0.-" with ";" becomes "#;##0;;", and with
// an empty separator "%2.2n" stays as it is. Dates keep their dots whatever the separator is, and
// the text kind gives no suffix.
TEST(MemoFormatSuffix, EachKindItsMarkAndTheNumberSeparator) {
  struct {
    TfrxFormatKind Kind;
    const char16_t* Format;
    const char16_t* Separator;
    const char* Suffix;
  } cases[] = {{fkNumeric, u"%2.2f", u",", " #n%2,2f"},   {fkNumeric, u"%2.2n", u"", " #n%2.2n"},
               {fkNumeric, u"#,##0.-", u";", " #n#;##0;;"}, {fkDateTime, u"dd.mm.yyyy", u",", " #ddd.mm.yyyy"},
               {fkBoolean, u"No,Yes", u"", " #bNo,Yes"},    {fkText, u"%g", u",", ""}};
  for (const auto& c : cases) {
    TfrxFormat f;
    f.SetKind(c.Kind);
    f.SetFormatStr(c.Format);
    f.SetDecimalSeparator(c.Separator);
    EXPECT_EQ(U8(TfrxMemoEditorForm::FormatSuffix(&f, u'.')), c.Suffix) << U8(c.Format);
  }
}

TEST_F(MemoDialog, InsertExpressionBracketsTheEditorsResultAtTheCaret) {
  Memo->SetText(u"Sum: \r\n");
  Designer->Answer = u"<Date>";
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      // Position 5 is the end of "Sum: ". The editor's answer "<Date>" loses its
                      // angle brackets and goes in there as "[Date]".
                      SetCaret(d.Memo, 5);
                      Click(d.ExprB);
                      ASSERT_EQ(Designer->Given.size(), 1u);
                      EXPECT_EQ(U8(Designer->Given[0]), "") << "the editor starts empty";
                      EXPECT_EQ(U8(d.Memo->Text()), "Sum: [Date]\r\n");
                      // A selection is replaced.
                      d.Memo->SetSelStart(0);
                      // The first three characters, "Sum", are selected, so the new expression
                      // takes their place and the ": [Date]" behind them stays.
                      d.Memo->SetSelLength(3);
                      Designer->Answer = u"<a> + <b>";
                      Click(d.ExprB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[<a> + <b>]: [Date]\r\n");
                      // An empty answer means that the editor was cancelled. Nothing may be
                      // inserted then, not even an empty pair of brackets.
                      Designer->Answer = u"";
                      Click(d.ExprB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[<a> + <b>]: [Date]\r\n");
                      Click(d.OkB);
                    }}),
            mrOk);
}

TEST_F(MemoDialog, InsertFormattingGoesInsideTheBracketBeforeTheCaret) {
  Memo->SetText(u"[Orders.\"Amount\"] x\r\n");
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      // The bracketed field is 17 characters long, so the caret stands right
                      // behind the "]". The suffix has to go in before that bracket, where it
                      // belongs to the field, and not at the caret itself.
                      SetCaret(d.Memo, 17);
                      // The format dialog opens on its own loop; chosen there, then OK.
                      WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& f) {
                                                        EXPECT_EQ(f.CategoryLB->ItemIndex(), 0);
                                                        EXPECT_EQ(f.Owner(), f.Owner());
                                                        ChooseItem(f.CategoryLB, 1);
                                                        ChooseItem(f.FormatLB, 1);
                                                        // The separator typed here replaces the dot of
                                                        // "%2.2f", which gives the "#n%2,2f" in the memo.
                                                        TypeInto(f.SeparatorE, u",");
                                                      },
                                                      [](TfrxFormatEditorForm& f) { Click(f.OkB); }});
                      // The script for the inner dialog is registered before this click, because
                      // the click comes back only after the inner dialog has closed.
                      Click(d.LocalFormatB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[Orders.\"Amount\" #n%2,2f] x\r\n");
                      // Elsewhere it goes at the caret; the text kind inserts nothing.
                      SetCaret(d.Memo, 0);
                      // A new format dialog starts on the text category, so OK alone gives the
                      // text kind.
                      WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& f) { Click(f.OkB); }});
                      Click(d.LocalFormatB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[Orders.\"Amount\" #n%2,2f] x\r\n");
                      WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& f) {
                                                        ChooseItem(f.CategoryLB, 3);
                                                        ChooseItem(f.FormatLB, 1);
                                                        Click(f.OkB);
                                                      }});
                      Click(d.LocalFormatB);
                      // The caret is at 0 with no bracket before it, so the suffix goes in exactly
                      // there, leading blank included.
                      EXPECT_EQ(U8(d.Memo->Text()), " #bNo,Yes[Orders.\"Amount\" #n%2,2f] x\r\n");
                      Click(d.OkB);
                    }}),
            mrOk);
}

// The system memo dialog returns its aggregate with the square brackets already on, so the memo
// dialog inserts it as it is. This differs from the expression button, which adds the brackets
// itself. Adding them here as well would double them.
TEST_F(MemoDialog, InsertAggregateOpensTheSystemMemoDialogForAggregatesOnly) {
  Memo->SetText(u"\r\n");
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      SetCaret(d.Memo, 0);
                      WhenOpen<TfrxSysMemoEditorForm>({[](TfrxSysMemoEditorForm& s) {
                                                         EXPECT_TRUE(s.AggregateOnly());
                                                         EXPECT_FALSE(s.TextRB->Visible());
                                                         ChooseByKeys(s.DataSetCB, 0);
                                                         ChooseByKeys(s.DataFieldCB, 0);
                                                         Click(s.OkB);
                                                       }});
                      Click(d.AggregateB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[SUM(<Orders.\"Amount\">)]\r\n");
                      // The same button once more with Cancel in the inner dialog: the text from
                      // the first round must stay as it is, with no second aggregate.
                      WhenOpen<TfrxSysMemoEditorForm>({[](TfrxSysMemoEditorForm& s) { Click(s.CancelB); }});
                      Click(d.AggregateB);
                      EXPECT_EQ(U8(d.Memo->Text()), "[SUM(<Orders.\"Amount\">)]\r\n");
                      Click(d.OkB);
                    }}),
            mrOk);
}

// Separates the keys that belong to the text from those that belong to the dialog. Ctrl+A takes in
// the final line break too, plain Enter at position 0 puts "\r\n" before "one", and Ctrl+Enter
// closes with OK. The returned text shows that Ctrl+Enter added no break of its own.
TEST_F(MemoDialog, KeysOfTheEditControl) {
  Memo->SetText(u"one\r\ntwo\r\n");
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
                      d.Memo->SetFocus();
                      SimulateKey(d.Memo, 'A', TShiftState{ssCtrl});
                      EXPECT_EQ(U8(d.Memo->SelText()), "one\r\ntwo\r\n");
                      // Ctrl+Shift+A is no select-all.
                      SetCaret(d.Memo, 0);
                      SimulateKey(d.Memo, 'A', TShiftState{ssCtrl, ssShift});
                      EXPECT_EQ(d.Memo->SelLength(), 0);
                      // Enter breaks the line and leaves the dialog open.
                      SimulateKey(d.Memo, VK_RETURN);
                      EXPECT_TRUE(d.Visible());
                      SimulateKey(d.Memo, VK_RETURN, TShiftState{ssCtrl});
                    }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "\r\none\r\ntwo\r\n");
}

// Enter closes the dialog with OK from the Format and Highlight tabs, wherever the focus is
// there but on a push button (which takes Enter itself); Ctrl+Enter closes it with OK from every
// tab. What was chosen on the Format tab is written.
TEST_F(MemoDialog, EnterAndCtrlEnterOnTheFormatAndHighlightTabs) {
  struct TCase {
    const char* Name;
    // A function instead of a pointer, since the table is built before any dialog exists and each
    // case makes a new one. It is called inside the running dialog, when the embedded controls are
    // there.
    std::function<TWinControl*(TfrxMemoEditorForm&)> Focus;
    TShiftState Shift;
    // Whether the key is expected to end the dialog. The loop checks it twice, on the modal result
    // right after the key and on the result of the whole run.
    bool Closes;
  };
  auto format = [](TfrxMemoEditorForm& D) { return D.FormatDialog(); };
  auto highlight = [](TfrxMemoEditorForm& D) { return D.HighlightDialog(); };
  const TCase cases[] = {
      {"format list, Enter", [&](auto& D) { return format(D)->FormatLB; }, {}, true},
      {"format list, Ctrl+Enter", [&](auto& D) { return format(D)->FormatLB; }, {ssCtrl}, true},
      {"category list, Enter", [&](auto& D) { return format(D)->CategoryLB; }, {}, true},
      {"format string, Enter", [&](auto& D) { return format(D)->FormatE; }, {}, true},
      {"separator, Ctrl+Enter", [&](auto& D) { return format(D)->SeparatorE; }, {ssCtrl}, true},
      {"condition, Enter", [&](auto& D) { return highlight(D)->ConditionE; }, {}, true},
      {"bold, Ctrl+Enter", [&](auto& D) { return highlight(D)->BoldCB; }, {ssCtrl}, true},
      {"colour button, Enter", [&](auto& D) { return highlight(D)->FontColorB; }, {}, false},
      {"colour button, Ctrl+Enter", [&](auto& D) { return highlight(D)->FontColorB; }, {ssCtrl}, true},
      {"text, Enter", [&](auto& D) { return D.Memo; }, {}, false},
      {"text, Ctrl+Enter", [&](auto& D) { return D.Memo; }, {ssCtrl}, true},
      {"format list, Shift+Enter", [&](auto& D) { return format(D)->FormatLB; }, {ssShift}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A case that closes with OK writes its format into the shared memo. Setting the kind back to
    // text gives each case the same start.
    Memo->DisplayFormat()->SetKind(fkText);
    TfrxMemoEditorForm d(Designer.get());
    bool open = true;
    const TModalResult result = Run(d, {[&] {
      TWinControl* target = c.Focus(d);
      ASSERT_NE(target, nullptr);
      // A control can take the focus only on the active page. The sheet is found by looking at the
      // control's parent and grandparent, since the embedded controls sit in group boxes on the
      // sheet.
      for (TTabSheet* tab : {d.TextTS, d.FormatTS, d.HighlightTS})
        if (target->Parent() && (target->Parent() == tab || target->Parent()->Parent() == tab))
          d.PageControl->SetActivePage(tab);
      // The number category: its list has entries and its separator takes input.
      if (target == format(d)->FormatLB || target == format(d)->SeparatorE) {
        // A new format dialog starts on the text category, where the list is empty and the
        // separator is disabled and could not take the focus.
        ChooseItem(format(d)->CategoryLB, 1);
        ChooseItem(format(d)->FormatLB, 1);
      }
      target->SetFocus();
      ProcessPendingEvents();
      ASSERT_EQ(FindControlWithFocus(), target);
      SimulateKey(target, VK_RETURN, c.Shift);
      ProcessPendingEvents();
      // The modal result is still mrNone if the key did not close the dialog. In that case Cancel
      // ends it so that the run returns, and this is why mrCancel is the result expected for a key
      // that should do nothing.
      open = d.ModalResult() == mrNone;
      if (open) d.CancelB->Click();
    }});
    EXPECT_EQ(!open, c.Closes);
    EXPECT_EQ(result, c.Closes ? mrOk : mrCancel);
  }
  // The format chosen on the tab is written when Enter closes the dialog.
  Memo->DisplayFormat()->SetKind(fkText);
  TfrxMemoEditorForm d(Designer.get());
  EXPECT_EQ(Run(d, {[&] {
              d.PageControl->SetActivePage(d.FormatTS);
              ChooseItem(d.FormatDialog()->CategoryLB, 1);
              ChooseItem(d.FormatDialog()->FormatLB, 1);
              SimulateKey(d.FormatDialog()->FormatLB, VK_RETURN);
            }}),
            mrOk);
  EXPECT_EQ(Memo->DisplayFormat()->Kind(), fkNumeric);
  EXPECT_EQ(U8(Memo->DisplayFormat()->FormatStr()), "%2.2f");
}

// Pushes two difficult texts through the dialog without editing them: 100000 lines, and one line
// with a zero character, right-to-left letters and a character that takes two UTF-16 units. The
// zero is appended as a Char because a literal would end at it.
TEST_F(MemoDialog, LargeAndUnusualTextsComeBackUnchanged) {
  String big;
  big.reserve(100000 * 8);
  for (int i = 0; i < 100000; ++i) big += u"line " + IntToStr(i % 1000) + u"\r\n";
  String odd = u"a";
  odd += Char(0);
  odd += u"b \u05D0\u05D1\u05D2 abc \u0627\u0644\u0639 \U0001F600\r\n";
  for (const String& text : {big, odd}) {
    Memo->SetText(text);
    TfrxMemoEditorForm d(Designer.get());
    EXPECT_EQ(Run(d, {[&] {
                        SetCaret(d.Memo, 0);
                        // Word wrap is switched on and off again, so the text also has to come
                        // through both changes of the edit control unaltered.
                        Click(d.WordWrapB);
                        Click(d.WordWrapB);
                        Click(d.OkB);
                      }}),
              mrOk);
    // The lengths are compared first, and the texts through a plain bool. A failure then reports
    // two numbers instead of printing the big text, which is over a million characters long.
    EXPECT_EQ(d.Text().size(), text.size());
    EXPECT_TRUE(d.Text() == text);
  }
}

// --- expression editor

class ExpressionEditor : public MemoDialogTest {
 protected:
  // The designer window works on the report, so it has to be closed before the base class destroys
  // the report.
  void TearDown() override {
    CloseWindow();
    MemoDialogTest::TearDown();
  }
  TfrxDesignerForm* OpenWindow() {
    Window = new TfrxDesignerForm(nullptr, Report.get());
    Report->SetDesigner(Window);
    Window->SetBounds(0, 0, 1000, 700);
    Window->Show();
    return Window;
  }
  void CloseWindow() {
    // Some of these tests work without a window, and for them there is nothing to close. Otherwise
    // the modified mark is cleared first, so that the window closes as one without changes, and
    // the messages still pending are handled before the pointer is dropped.
    if (!Window) return;
    Window->SetModified(false);
    Window->Close();
    Application->ProcessMessages();
    Window = nullptr;
  }
  // The node of the active tab's tree with this text.
  static TTreeNode* NodeNamed(TTreeView* Tree, const String& Text) {
    // GetNext goes through the nodes in tree order, children included, so fields are found below
    // their datasets. With equal texts the first one counts; if there is none the result is null,
    // which callers have to check before using it.
    for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == Text) return n;
    return nullptr;
  }
  // Selects the node and then double-clicks the middle of its label: a label from 20 to 60 across
  // is hit at 40. The rectangle is that of the text alone, so the click does not land on the
  // expand button.
  static void DoubleClickNode(TTreeView* Tree, TTreeNode* Node) {
    Tree->SetSelected(Node);
    const TRect r = Node->DisplayRect(true);
    SimulateDblClick(Tree, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Runs the designer window's InsertExpression with Steps on the editor.
  String Insert(const String& Expr, std::vector<std::function<void(TfrxExprEditorForm&)>> Steps) {
    // The script is set up first because InsertExpression does not return until the editor has
    // closed. Its result is the text after OK and an empty string after Cancel.
    auto s = WhenOpen<TfrxExprEditorForm>(std::move(Steps));
    const String r = Window->InsertExpression(Expr);
    s->Done = true;
    // Expectations in a step that did not run would go unnoticed, so the number of steps done is
    // compared with the number given.
    EXPECT_EQ(s->Next, s->Steps.size()) << "the editor closed before every step ran";
    return r;
  }
  TfrxDesignerForm* Window = nullptr;
};

// Takes the whole path from a double click in the tree to the string that InsertExpression
// returns. Along the way it checks that the data tree's controls have been moved into the editor's
// panel and fill it, since they are built for a form of their own.
TEST_F(ExpressionEditor, ADoubleClickedFieldReplacesTheSelectionThroughTheDesignerWindow) {
  OpenWindow();
  const String r = Insert(u"1 + 2", {[&](TfrxExprEditorForm& e) {
                            EXPECT_EQ(e.Owner(), Window);
                            EXPECT_EQ(e.Report(), Report.get());
                            EXPECT_EQ(U8(e.ExprMemo->Text()), "1 + 2");
                            EXPECT_EQ(e.ActiveControl(), e.ExprMemo);
                            EXPECT_EQ(e.ExprMemo->Height(), 56);
                            EXPECT_EQ(e.DataTree()->HintPanel->Height(), 60);
                            EXPECT_EQ(e.DataTree()->Tabs()->Parent(), e.Panel);
                            EXPECT_EQ(e.Splitter1->Height(), 4);
                            // The tree fills the panel under the tabs.
                            EXPECT_EQ(e.DataTree()->Tabs()->Width(), e.Panel->ClientWidth());
                            EXPECT_TRUE(e.DataTree()->DataPn->Visible());
                            EXPECT_TRUE(e.DataTree()->DataTree->Visible());
                            EXPECT_EQ(e.DataTree()->DataPn->Top() + e.DataTree()->DataPn->Height(),
                                      e.Panel->ClientHeight());
                            EXPECT_GT(e.DataTree()->DataTree->Height(), 100);
                            EXPECT_GT(e.Panel->Height(), 300);
                            EXPECT_TRUE(e.BorderIcons().Contains(biHelp));
                            TTreeView* tree = e.DataTree()->DataTree;
                            TTreeNode* field = NodeNamed(tree, u"Amount");
                            ASSERT_NE(field, nullptr);
                            Shot(e, "expression-editor.png");
                            // Position 4 with length 1 is the "2" of "1 + 2", so the field's
                            // expression takes its place. The keyboard must then be back in the
                            // text, ready for more typing.
                            e.ExprMemo->SetSelStart(4);
                            e.ExprMemo->SetSelLength(1);
                            DoubleClickNode(tree, field);
                            EXPECT_EQ(U8(e.ExprMemo->Text()), "1 + <Orders.\"Amount\">");
                            EXPECT_EQ(Screen->ActiveControl(), e.ExprMemo);
                            // A dataset node inserts nothing.
                            DoubleClickNode(tree, NodeNamed(tree, u"Orders"));
                            EXPECT_EQ(U8(e.ExprMemo->Text()), "1 + <Orders.\"Amount\">");
                            Click(e.OkB);
                          }});
  EXPECT_EQ(U8(r), "1 + <Orders.\"Amount\">");
}

// A real key press reaches the control twice, as a key and as a character, so both are sent;
// either one alone could still break the line. The check sits in a second step, which can only run
// if the editor is still open after the first.
TEST_F(ExpressionEditor, CancelReturnsNothingAndReturnDoesNothing) {
  OpenWindow();
  const String r = Insert(u"<Date>", {[&](TfrxExprEditorForm& e) {
                            e.ExprMemo->SetFocus();
                            e.ExprMemo->SetSelStart(6);
                            SimulateKey(e.ExprMemo, VK_RETURN);
                            SimulateChar(e.ExprMemo, u'\r');
                          },
                          [&](TfrxExprEditorForm& e) {
                            EXPECT_TRUE(e.Visible());
                            EXPECT_EQ(U8(e.ExprMemo->Text()), "<Date>");
                            SimulateKey(e.ExprMemo, VK_ESCAPE);
                          }});
  EXPECT_EQ(U8(r), "");
}

// The position is kept in static state, so it passes from one editor object to the next within the
// program. X holds the index of the tab: it is 0 at the start and 2 after the first editor was
// closed on that tab, even though it was cancelled.
TEST_F(ExpressionEditor, TheTreesTabAndScrollCarryOverToTheNextEditor) {
  OpenWindow();
  EXPECT_EQ(TfrxExprEditorForm::LastPosition().X, 0);
  Insert(u"", {[&](TfrxExprEditorForm& e) {
           EXPECT_EQ(e.DataTree()->GetActivePage(), 0);
           e.DataTree()->ShowTab(2);
           Click(e.CancelB);
         }});
  EXPECT_EQ(TfrxExprEditorForm::LastPosition().X, 2);
  // The stored placement says hidden: the editor still shows.
  {
    auto ini = Ini();
    ini->WriteBool(u"Form4.TfrxExprEditorForm", u"Visible", false);
  }
  Insert(u"", {[&](TfrxExprEditorForm& e) {
           EXPECT_EQ(e.DataTree()->GetActivePage(), 2);
           Click(e.CancelB);
         }});
  // Closing also writes the window's placement into the report's settings, under a section named
  // after the class.
  EXPECT_GT(Ini()->ReadInteger(u"Form4.TfrxExprEditorForm", u"Width", 0), 0);
}

// Calls the drag handlers directly with different sources. A drop is allowed only when the source
// is the editor's own tree and the selected node is a field. The accept flag starts out true, so
// the handler must really set it to false for a dataset node.
TEST_F(ExpressionEditor, OnlyAFieldOfItsOwnDataTreeMayBeDropped) {
  TfrxExprEditorForm e(Designer.get());
  TfrxDataTreeForm other(Designer.get());
  other.UpdateItems();
  EXPECT_EQ(RunModal(e, {[&] {
                           TTreeView* tree = e.DataTree()->DataTree;
                           bool accept = true;
                           tree->SetSelected(NodeNamed(tree, u"Orders"));
                           e.ExprMemoDragOver(e.ExprMemo, tree, 5, 5, dsDragMove, accept);
                           EXPECT_FALSE(accept) << "a dataset node";
                           tree->SetSelected(NodeNamed(tree, u"City"));
                           e.ExprMemoDragOver(e.ExprMemo, tree, 5, 5, dsDragMove, accept);
                           EXPECT_TRUE(accept);
                           e.ExprMemoDragOver(e.ExprMemo, other.DataTree, 5, 5, dsDragMove, accept);
                           EXPECT_FALSE(accept) << "another data tree";
                           e.ExprMemoDragOver(e.ExprMemo, e.ExprMemo, 5, 5, dsDragMove, accept);
                           EXPECT_FALSE(accept);
                           // The drop handler checks its source again and does not rely on the
                           // earlier drag-over: a drop from the other tree leaves the text empty.
                           e.ExprMemoDragDrop(e.ExprMemo, other.DataTree, 5, 5);
                           EXPECT_EQ(U8(e.ExprMemo->Text()), "");
                           e.ExprMemoDragDrop(e.ExprMemo, tree, 5, 5);
                           EXPECT_EQ(U8(e.ExprMemo->Text()), "<Customers.\"City\">");
                           Click(e.OkB);
                         }}),
            mrOk);
}

// The capture is set up before the dialog so that the help file it names is the one in use when F1
// is pressed. Closing is a step of its own, after the key has been handled.
TEST_F(ExpressionEditor, F1OpensTheHelpTopic) {
  THelpTopicCapture help("fenwic-expr-editor-test.chm");
  TfrxExprEditorForm e(Designer.get());
  RunModal(e, {[&] {
                 e.ExprMemo->SetFocus();
                 SimulateKey(e.ExprMemo, VK_F1);
               },
               [&] { Click(e.CancelB); }});
  EXPECT_NE(help.Opened().find("fenwic-expr-editor-test.chm"), std::string::npos) << help.Opened();
}

// Joins the group dialog, the designer window and the true editor. The condition "1 + 1" is no
// plain field, so the dialog opens on its expression side, and the button must hand that text to
// the editor.
TEST_F(ExpressionEditor, TheGroupDialogsExpressionButtonOpensTheRealEditor) {
  OpenWindow();
  auto* header = new TfrxGroupHeader(Page);
  header->SetName(u"GroupHeader1");
  header->SetCondition(u"1 + 1");
  TfrxGroupEditorForm g(Window);
  g.SetGroupHeader(header);
  EXPECT_EQ(RunModal(g, {[&] {
                           EXPECT_TRUE(g.ExpressionRB->Checked());
                           WhenOpen<TfrxExprEditorForm>({[](TfrxExprEditorForm& e) {
                             EXPECT_EQ(U8(e.ExprMemo->Text()), "1 + 1");
                             e.ExprMemo->SetFocus();
                             // The old text is selected as a whole, so the first typed character
                             // replaces it and "<Page>" ends up alone in the field.
                             e.ExprMemo->SelectAll();
                             for (Char c : String(u"<Page>")) SimulateChar(e.ExprMemo, c);
                             Click(e.OkB);
                           }});
                           Click(g.ExpressionE->Button());
                           EXPECT_EQ(U8(g.ExpressionE->Text()), "<Page>");
                           Click(g.OkB);
                         }}),
            mrOk);
  // A group condition is an expression itself and is stored with its angle brackets, unlike an
  // expression inserted into a memo's text.
  EXPECT_EQ(U8(header->Condition()), "<Page>");
}

// The same insertion as with the prepared answer, this time with the true editor behind the
// button. The field comes back as <Orders."Amount">, and the memo dialog turns it into
// [Orders."Amount"] at position 7, right after "Total: ".
TEST_F(ExpressionEditor, TheMemoDialogsExpressionButtonOpensTheRealEditor) {
  OpenWindow();
  Memo->SetText(u"Total: \r\n");
  TfrxMemoEditorForm d(Window);
  d.SetMemoView(Memo);
  EXPECT_EQ(RunModal(d, {[&] {
                           d.Memo->SetSelStart(7);
                           WhenOpen<TfrxExprEditorForm>({[](TfrxExprEditorForm& e) {
                             EXPECT_EQ(U8(e.ExprMemo->Text()), "");
                             TTreeView* tree = e.DataTree()->DataTree;
                             DoubleClickNode(tree, NodeNamed(tree, u"Amount"));
                             Click(e.OkB);
                           }});
                           Click(d.ExprB);
                           EXPECT_EQ(U8(d.Memo->Text()), "Total: [Orders.\"Amount\"]\r\n");
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(U8(d.Text()), "Total: [Orders.\"Amount\"]\r\n");
}

}  // namespace
