// The designer's page options, data band, group, picture, frame and string list dialogs, shown
// modally and driven by simulated clicks, keys and typing; common dialogs answered by the test
// responder. With FENWIC_SCREENSHOT_DIR set each dialog is saved there as it is shown.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditDataBand.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditStrings.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/report/engine/RecordingPrinter.h"
#include "tests/report/HelpTopicCapture.h"
#include "tests/TestText.h"

namespace {

using namespace dialogtest;
// The list box overload below joins the combo box one.
using dialogtest::ChooseByKeys;

// The user choosing an entry of a list box with the keys.
void ChooseByKeys(TListBox* L, Integer Index) {
  // Home first makes the result independent of what was selected before: index 0 is Home alone,
  // index 2 is Home, Down, Down. The entries on the way are selected too, so a dialog's selection
  // handler may run for them. The index has to lie within the list, as nothing here checks it.
  L->SetFocus();
  SimulateKey(L, VK_HOME);
  for (Integer i = 0; i < Index; ++i) SimulateKey(L, VK_DOWN);
}

// A report with two datasets, a page and a designer on it; a recording printer with the
// papers 1, 8, 9 and 11 and the trays Upper and Lower as the current printer.
class DialogTest : public ::testing::Test {
 protected:
  // The printer list is put in place before a page or dialog exists, and the designer comes last
  // because it is built on the finished report and page. The tests rely on the resulting numbers:
  // paper 9 of 210 x 297 mm with margins of 10 mm leaves a printable width of 190 mm.
  void SetUp() override {
    StartReportLibrary();
    // The separator is shared by the whole process. It is saved here and set to a point so that
    // expected texts such as "29.70" do not depend on the locale of the machine.
    OldSeparator = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u'.';
    Printer = new printrec::TRecordingPrinter(u"Office laser");
    // The list that was current comes back from the call and is kept, so that TearDown can make it
    // current again.
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
    Report = std::make_unique<TfrxReport>(nullptr);
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetSizeAndDimensions(9, 210, 297);
    SetMargins(10);
    Customers = AddDataSet(u"Customers", {u"Name", u"City"});
    Orders = AddDataSet(u"Orders", {u"Total", u"Date"});
    Designer = std::make_unique<TExprDesigner>(Report.get(), Page);
  }
  // The order matters: the designer was built on the report and goes first, then the report, whose
  // dataset list refers to the datasets, and only then the datasets. The printer list, the
  // separator and the units hook are process-wide, so they are put back for the next test, also
  // when a test never changed them.
  void TearDown() override {
    Designer.reset();
    Report.reset();
    DataSets.clear();
    ReplacePrinterList(std::move(OldList));
    FormatSettings.DecimalSeparator = OldSeparator;
    frxSetDesignerUnitsHook(nullptr);
    ProcessPendingEvents();
  }
  // The page's four margins, in millimetres.
  void SetMargins(Extended Millimetres) {
    Page->SetLeftMargin(Millimetres);
    Page->SetRightMargin(Millimetres);
    Page->SetTopMargin(Millimetres);
    Page->SetBottomMargin(Millimetres);
  }
  // The dataset gets no owner, so the fixture's vector owns it while the report's list merely
  // refers to it. The returned pointer is valid until TearDown clears the vector.
  TfrxUserDataSet* AddDataSet(const String& Name, std::initializer_list<const char16_t*> Fields) {
    auto* ds = new TfrxUserDataSet(nullptr);
    ds->SetUserName(Name);
    for (const char16_t* f : Fields) ds->Fields()->Add(f);
    Report->DataSets()->Add(ds);
    DataSets.emplace_back(ds);
    return ds;
  }

  Char OldSeparator = u'.';
  // Not deleted by the fixture; it is reached through the printer list that SetUp installs.
  printrec::TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxUserDataSet* Customers = nullptr;
  TfrxUserDataSet* Orders = nullptr;
  // Owns the datasets behind Customers and Orders. It must outlive the report, which is why
  // TearDown clears it after resetting the report.
  std::vector<std::unique_ptr<TfrxUserDataSet>> DataSets;
  std::unique_ptr<TExprDesigner> Designer;
  // Answers are queued before the click that opens a box, since the click does not return until
  // the box is closed. Shown() records file dialogs as well as message boxes, so tests count both.
  TTestDialogResponder Dialogs;
};

// --- shared dialog rules

using DesignerDialogs = DialogTest;

// Creating the forms by class name proves their registration as well; a class that is not
// registered, or is no form, ends the test at the null check.
TEST_F(DesignerDialogs, EveryDialogIsRegisteredByNameWithItsCaptionAndSize) {
  struct {
    const char16_t* Class;
    const char* Caption;
    Integer W, H;
  } cases[] = {{u"TfrxPageEditorForm", "Page Options", 307, 410},   {u"TfrxDataBandEditorForm", "Select DataSet", 261, 221},
               {u"TfrxGroupEditorForm", "Group", 365, 307},          {u"TfrxPictureEditorForm", "Picture", 336, 307},
               {u"TfrxFrameEditorForm", "Frame Editor", 223, 159},   {u"TfrxStringsEditorForm", "Lines", 432, 226}};
  for (const auto& c : cases) {
    // The form has the designer as owner but is deleted at the end of each round, well before the
    // fixture destroys the designer.
    std::unique_ptr<TObject> o(CreateObjectByClassName(c.Class, Designer.get()));
    auto* f = ObjectAs<TForm>(o.get());
    ASSERT_NE(f, nullptr) << U8(c.Class);
    EXPECT_EQ(U8(f->Caption()), c.Caption);
    EXPECT_EQ(f->ClientWidth(), c.W) << U8(c.Class);
    EXPECT_EQ(f->ClientHeight(), c.H) << U8(c.Class);
    // The strings editor is the one dialog of the six that the user can resize.
    EXPECT_EQ(f->BorderStyle(), U8(c.Class) == "TfrxStringsEditorForm" ? bsSizeable : bsDialog);
    EXPECT_EQ(f->Owner(), Designer.get());
  }
}

TEST_F(DesignerDialogs, F1OpensTheHelpTopicOfTheDialog) {
  THelpTopicCapture help("fenwic-editor-dialogs-test.chm");
  TfrxPageEditorForm d(Designer.get());
  // The steps run in order while the dialog is modal. The last one has to close it, here with
  // Cancel, because RunModal returns the modal result.
  RunModal(d, {[&] {
                 d.WidthE->SetFocus();
                 SimulateKey(d.WidthE, VK_F1);
               },
               [&] { Click(d.CancelB); }});
  // Just the help file's name is looked for in what was opened, so this does not pin down which
  // topic was asked for.
  EXPECT_NE(help.Opened().find("fenwic-editor-dialogs-test.chm"), std::string::npos) << help.Opened();
}

TEST_F(DesignerDialogs, ARightToLeftInterfaceMirrorsTheControls) {
  SetUserDefaultLangIDForTesting(0x040D);  // Hebrew
  // The form picks up its reading direction while it is constructed: this one stays right to left
  // although the language is reset on the next line.
  TfrxDataBandEditorForm d(Designer.get());
  // Resetting before the second form is built gives a left-to-right twin to compare with, and
  // keeps the language from reaching later tests.
  SetUserDefaultLangIDForTesting(0);
  TfrxDataBandEditorForm plain(Designer.get());
  EXPECT_EQ(d.BiDiMode(), bdRightToLeft);
  EXPECT_EQ(plain.BiDiMode(), bdLeftToRight);
  EXPECT_EQ(d.DatasetsLB->BiDiMode(), bdRightToLeft);
  // Mirroring keeps the distance to the opposite edge: new left = client width - old left - width.
  // In a client area 261 wide, a control 75 wide at 100 would move to 261 - 100 - 75 = 86.
  EXPECT_EQ(d.OkB->Left(), d.ClientWidth() - plain.OkB->Left() - plain.OkB->Width());
  EXPECT_EQ(d.RecordsL->Left(), d.ClientWidth() - plain.RecordsL->Left() - plain.RecordsL->Width());
  // Mirroring is horizontal, so the vertical position must be equal in both forms.
  EXPECT_EQ(d.OkB->Top(), plain.OkB->Top());
}

TEST(DesignerUnits, MillimetresToEachUnitAndBack) {
  struct {
    TfrxDesignerUnits Units;
    Extended Mm, X, Y;
  } cases[] = {{duCM, 210, 21, 21},
               {duInches, 25.4L, 1, 1},
               {duPixels, 25.4L, 96, 96},
               // Characters are whole cells: 9.6 x 17 report units.
               {duChars, 100, 39, 22}};
  for (const auto& c : cases) {
    EXPECT_NEAR(double(frxMmToUnits(c.Units, c.Mm, true)), double(c.X), 1e-9) << int(c.Units);
    EXPECT_NEAR(double(frxMmToUnits(c.Units, c.Mm, false)), double(c.Y), 1e-9) << int(c.Units);
  }
  EXPECT_NEAR(double(frxUnitsToMm(duCM, 6.33L)), 63.3, 1e-9);
  EXPECT_NEAR(double(frxUnitsToMm(duInches, 1)), 25.4, 1e-9);
  EXPECT_NEAR(double(frxUnitsToMm(duPixels, 96)), 25.4, 1e-9);
  // Ten characters across are 10 x 9.6 = 96 report units, and ten down are 10 x 17 = 170. Dividing
  // by 3.77953 units per millimetre gives about 25.4 mm and 44.98 mm.
  EXPECT_NEAR(double(frxUnitsToMm(duChars, 10, true)), 96 / 3.77953, 1e-9);
  EXPECT_NEAR(double(frxUnitsToMm(duChars, 10, false)), 170 / 3.77953, 1e-9);
  EXPECT_EQ(U8(frxUnitsText(duCM)), "cm");
  EXPECT_EQ(U8(frxUnitsText(duInches)), "in");
  EXPECT_EQ(U8(frxUnitsText(duPixels)), "px");
  EXPECT_EQ(U8(frxUnitsText(duChars)), "chr");
}

// Blanks around the number are ignored, and a comma counts as the decimal separator even while the
// locale uses a point. Empty text, a second comma, values beyond the range of a double, "nan" and
// "inf" are refused whatever the check. Zero tells the two sign checks apart: ncNonNegative takes
// it, ncPositive does not.
TEST(DesignerUnits, NumbersFromTheDialogsAreCheckedBeforeUse) {
  // There is no fixture here to set the separator, so the test does it itself.
  FormatSettings.DecimalSeparator = u'.';
  struct {
    const char16_t* Text;
    TfrxNumberCheck Check;
    bool Ok;
    // Compared only when Ok is true; in the refused cases it is a filler.
    double Value;
  } cases[] = {{u" 3 ", ncAny, true, 3},       {u"2,5", ncAny, true, 2.5},        {u"0.5", ncPositive, true, 0.5},
               {u"", ncAny, false, 0},         {u"abc", ncAny, false, 0},         {u"2,5,4", ncAny, false, 0},
               {u"1e400", ncAny, false, 0},    {u"-1", ncNonNegative, false, 0},  {u"0", ncPositive, false, 0},
               {u"0", ncNonNegative, true, 0}, {u"-2", ncAny, true, -2},          {u"nan", ncAny, false, 0},
               {u"inf", ncAny, false, 0}};
  for (const auto& c : cases) {
    if (c.Ok) {
      EXPECT_EQ(double(frxReadNumber(c.Text, c.Check)), c.Value) << U8(c.Text);
    } else {
      try {
        frxReadNumber(c.Text, c.Check);
        // Reached only when the call did not throw. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "accepted " << U8(c.Text);
      } catch (const EConvertError& e) {
        EXPECT_NE(U8(e.Message()).find("is not a valid floating point value"), std::string::npos) << U8(c.Text);
      }
    }
  }
}

// --- page options

using PageOptionsDialog = DialogTest;

// Covers both directions: what the page holds is shown in centimetres, and on OK the boxes go back
// as millimetres and paper, tray and duplex values.
TEST_F(PageOptionsDialog, ShowsThePageInTheDesignersUnitsAndATypedWidthSelectsCustom) {
  Page->SetBin(2);
  Page->SetBinOtherPages(99);  // no tray of the printer: the default one shows
  Page->SetDuplex(dmHorizontal);
  Page->SetMirrorMargins(true);
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.SizeCB->Text()), "Paper 9");
                           // "Custom" heads the list, so index 0 stands for it in all these tests,
                           // and the printer's papers follow from index 1.
                           EXPECT_EQ(Lines(d.SizeCB->Items()).front(), "Custom");
                           EXPECT_EQ(U8(d.WidthE->Text()), "21");
                           // A whole number is shown without decimals (21), any other with two:
                           // 297 mm is 29.7 cm and appears as "29.70".
                           EXPECT_EQ(U8(d.HeightE->Text()), "29.70");
                           EXPECT_EQ(U8(d.MarginLeftE->Text()), "1");
                           for (TLabel* l : d.UnitL) EXPECT_EQ(U8(l->Caption()), "cm");
                           EXPECT_EQ(U8(d.Tray1CB->Text()), "Lower");
                           EXPECT_EQ(U8(d.Tray2CB->Text()), "Default");
                           EXPECT_EQ(U8(d.DuplexCB->Text()), "Horizontal");
                           EXPECT_TRUE(d.MirrorMarginsCB->Checked());
                           EXPECT_TRUE(d.PortraitImg->Visible());
                           EXPECT_FALSE(d.LandscapeImg->Visible());
                           EXPECT_EQ(U8(d.ColumnsNumberE->Text()), "0");
                           Shot(d, "page-options.png");
                           // Typing a width breaks the match with paper 9, so the size box falls
                           // back to Custom. On OK that becomes paper size 256 with 15 cm = 150
                           // mm, while the height stays 297.
                           TypeInto(d.WidthE, u"15");
                           EXPECT_EQ(d.SizeCB->ItemIndex(), 0);
                           ChooseByKeys(d.Tray2CB, 1);
                           // The duplex box is used on the second tab, so that tab is brought
                           // forward before keys are sent to the box.
                           d.PageControl1->SetActivePageIndex(1);
                           ChooseByKeys(d.DuplexCB, 3);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(Page->PaperSize(), 256);
  EXPECT_EQ(double(Page->PaperWidth()), 150);
  EXPECT_EQ(double(Page->PaperHeight()), 297);
  // The first tray was not touched and keeps 2, while the other one changes from the unknown 99 to
  // the chosen tray 1.
  EXPECT_EQ(Page->Bin(), 2);
  EXPECT_EQ(Page->BinOtherPages(), 1);
  EXPECT_EQ(Page->Duplex(), dmSimplex);
  EXPECT_TRUE(Page->MirrorMargins());
}

// Two rules meet here: turning a custom paper swaps the two typed sides, whereas choosing a
// printer's paper replaces them with that paper's own sides, already turned to the chosen
// orientation.
TEST_F(PageOptionsDialog, TurningACustomPaperExchangesItsSidesAndAStandardPaperBringsItsOwn) {
  Page->SetSizeAndDimensions(256, 100, 50);
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.SizeCB->Text()), "Custom");
                           EXPECT_EQ(U8(d.WidthE->Text()), "10");
                           EXPECT_EQ(U8(d.HeightE->Text()), "5");
                           // 100 x 50 mm shows as 10 and 5, and turning swaps the boxes to 5 and
                           // 10. The dialog writes those boxes itself, which must not count as the
                           // user typing a new size.
                           Click(d.LandscapeRB);
                           EXPECT_TRUE(d.LandscapeRB->Checked());
                           EXPECT_EQ(U8(d.WidthE->Text()), "5");
                           EXPECT_EQ(U8(d.HeightE->Text()), "10");
                           EXPECT_TRUE(d.LandscapeImg->Visible());
                           EXPECT_FALSE(d.PortraitImg->Visible());
                           EXPECT_EQ(d.SizeCB->ItemIndex(), 0) << "the handler's own writes keep Custom";
                           // Paper 11 (A5) turned.
                           ChooseByKeys(d.SizeCB, 4);
                           // Index 4 is the last entry of Custom, 1, 8, 9, 11. The paper is 148 x
                           // 210 mm upright; as landscape is still chosen, it comes in as 210 x
                           // 148, shown as 21 and 14.80.
                           EXPECT_EQ(U8(d.SizeCB->Text()), "Paper 11");
                           EXPECT_EQ(U8(d.WidthE->Text()), "21");
                           EXPECT_EQ(U8(d.HeightE->Text()), "14.80");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(Page->Orientation(), poLandscape);
  EXPECT_EQ(Page->PaperSize(), 11);
  EXPECT_EQ(double(Page->PaperWidth()), 210);
  EXPECT_EQ(double(Page->PaperHeight()), 148);
}

TEST_F(PageOptionsDialog, ColumnsSplitThePrintableWidthAndOKWritesThemInMillimetres) {
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           d.PageControl1->SetActivePageIndex(1);
                           // The count starts at 0 and each click on the arrow adds one, so three
                           // clicks give three columns.
                           for (int i = 0; i < 3; ++i) SimulateClick(d.UpDown1, 8, 4);  // the upper arrow
                           EXPECT_EQ(U8(d.ColumnsNumberE->Text()), "3");
                           EXPECT_EQ(U8(d.ColumnWidthE->Text()), "6.33");
                           EXPECT_EQ(Lines(d.ColumnPositionsM->Lines()), (std::vector<std::string>{"0", "6.33", "12.67"}));
                           Click(d.PrintOnPrevCB);
                           Click(d.EndlessHeightCB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // No box is expected, so anything recorded is an error message, and its text is reported to
  // explain the failure.
  for (const auto& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  EXPECT_EQ(Page->Columns(), 3);
  // The width and positions as computed, not as the rounded centimetres shown.
  EXPECT_NEAR(double(Page->ColumnWidth()), 190.0 / 3, 1e-9);
  // Converting the shown 6.33 cm would give 63.3; the stored 63.33 and 126.67 show that the
  // computed millimetres were written.
  EXPECT_EQ(Lines(Page->ColumnPositions()), (std::vector<std::string>{"0", "63.33", "126.67"}));
  EXPECT_TRUE(Page->PrintOnPreviousPage());
  EXPECT_TRUE(Page->EndlessHeight());
  EXPECT_FALSE(Page->EndlessWidth());
}

// OK applies the dialog not only to the page it was opened for but also to the pages reached
// through its subreports. Two subreports on one band, each with a page of its own, show that more
// than the first is followed.
TEST_F(PageOptionsDialog, EverySubreportPageTakesTheSameSettings) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  std::vector<TfrxReportPage*> subPages;
  for (int i = 2; i <= 3; ++i) {
    auto* p = new TfrxReportPage(Report.get());
    // Page and subreport numbers are one apart: Page2 belongs to Subreport1 and Page3 to
    // Subreport2, since the main page is Page1.
    p->SetName(u"Page" + IntToStr(i));
    auto* s = new TfrxSubreport(band);
    s->SetName(u"Subreport" + IntToStr(i - 1));
    s->SetPage(p);
    subPages.push_back(p);
  }
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           ChooseByKeys(d.SizeCB, 2);  // Paper 8
                           Click(d.LandscapeRB);
                           // The comma is taken although the fixture's separator is a point: 2,5
                           // cm becomes 25 mm.
                           TypeInto(d.MarginTopE, u"2,5");
                           ChooseByKeys(d.Tray1CB, 2);
                           Click(d.LargeHeightCB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  for (TfrxReportPage* p : std::vector<TfrxReportPage*>{Page, subPages[0], subPages[1]}) {
    SCOPED_TRACE(U8(p->Name()));
    EXPECT_EQ(p->PaperSize(), 8);
    EXPECT_EQ(p->Orientation(), poLandscape);
    // Paper 8 is 297 x 420 mm upright, so landscape makes it 420 wide and 297 high on all three
    // pages.
    EXPECT_EQ(double(p->PaperWidth()), 420);
    EXPECT_EQ(double(p->PaperHeight()), 297);
    EXPECT_EQ(double(p->TopMargin()), 25);
    // The left margin was not typed; the subreport pages must still agree with the 10 mm of the
    // main page.
    EXPECT_EQ(double(p->LeftMargin()), 10);
    EXPECT_EQ(p->Bin(), 2);
    EXPECT_TRUE(p->LargeDesignHeight());
  }
}

// OK has to read and check every number before it writes the first one. The good bottom margin
// typed beforehand would betray a partial write, and because nothing is written, the cases can
// share one page.
TEST_F(PageOptionsDialog, ABadNumberIsNamedFocusedAndNothingIsWritten) {
  struct {
    int Field;  // 0 width, 1 left margin, 2 column width, 3 a column position
    const char16_t* Text;
  } cases[] = {{1, u""}, {1, u"abc"}, {1, u"1e400"}, {1, u"2,5,4"}, {0, u"0"}, {0, u"-3"}, {2, u"x"}, {3, u"1;2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    // The responder serves all the cases, so its record is emptied to let each one expect exactly
    // one message.
    Dialogs.ClearShown();
    TfrxPageEditorForm d(Designer.get());
    TWinControl* focused = nullptr;
    EXPECT_EQ(RunModal(d, {[&] {
                             // 3 cm would be 30 mm; the check for 10 at the end shows that even
                             // this valid entry was not written.
                             TypeInto(d.MarginBottomE, u"3");  // a good value typed first
                             switch (c.Field) {
                               case 0: TypeInto(d.WidthE, c.Text); break;
                               case 1: TypeInto(d.MarginLeftE, c.Text); break;
                               case 2:
                                 d.PageControl1->SetActivePageIndex(1);
                                 TypeInto(d.ColumnWidthE, c.Text);
                                 break;
                               default:
                                 d.PageControl1->SetActivePageIndex(1);
                                 TypeInto(d.ColumnPositionsM, u"0");
                                 // The memo then holds two lines, a good "0" and the bad text, so
                                 // the lines after the first must be checked as well.
                                 SimulateKey(d.ColumnPositionsM, VK_RETURN);
                                 for (Char ch : String(c.Text)) SimulateChar(d.ColumnPositionsM, ch);
                                 break;
                             }
                             // Going back to the first tab makes the column cases harder: the
                             // refused OK must get the focus to a field on the tab that is not in
                             // front.
                             d.PageControl1->SetActivePageIndex(0);
                             // The answer for the message box has to be queued first, because the
                             // box opens and closes inside the click on OK.
                             Dialogs.Answer(mrOk);
                             Click(d.OkB);
                           },
                           [&] {
                             EXPECT_TRUE(d.Visible());
                             // Read while the dialog is still open, since closing it takes the
                             // focus away from its controls. The comparison follows after
                             // RunModal.
                             focused = Screen->ActiveControl();
                             Click(d.CancelB);
                           }}),
              mrCancel);
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    const std::string msg = U8(Dialogs.Shown()[0].Text);
    EXPECT_NE(msg.find("is not a valid floating point value"), std::string::npos) << msg;
    // Listed in the order of the Field numbers, so that Field serves directly as the index.
    TWinControl* expected[] = {d.WidthE, d.MarginLeftE, d.ColumnWidthE, d.ColumnPositionsM};
    EXPECT_EQ(focused, expected[c.Field]);
    EXPECT_EQ(double(Page->BottomMargin()), 10);
    EXPECT_EQ(double(Page->PaperWidth()), 210);
    EXPECT_EQ(double(Page->LeftMargin()), 10);
  }
}

// The page names a paper and a tray that this printer lacks. The dialog falls back to Custom,
// keeping the page's own size, and to the single tray there is; OK then writes those.
TEST_F(PageOptionsDialog, APrinterWithOnlyTheCustomPaperAndTheDefaultTray) {
  auto* bare = new printrec::TRecordingPrinter(String(200, u'P'), u"Desk", {});
  // The list returned here is the fixture's and is dropped at once, so the fixture's Printer must
  // not be used from here on. The list from before the test is still in OldList for TearDown.
  ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{bare}));
  // The printer adds its trays in Init; this one keeps only the default.
  bare->Init();
  // Emptied after Init, because trays cleared earlier would be added again by it.
  bare->Bins()->Clear();
  // The tray's number travels as the object beside its name: 7 is what OK writes to the page. The
  // long name must come through in full.
  bare->Bins()->AddObject(String(200, u'T'), NumberToObject(7));
  Page->SetBin(5);
  // The hook overrides the units of the test designer, and TearDown removes it again.
  frxSetDesignerUnitsHook([](TfrxCustomDesigner*) { return duPixels; });
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.SizeCB->Text()), "Custom");
                           EXPECT_EQ(d.Tray1CB->Text(), String(200, u'T'));
                           // 210 mm at 96 pixels to 25.4 mm is 210 x 96 / 25.4 = 793.70.
                           EXPECT_EQ(U8(d.WidthE->Text()), "793.70");
                           EXPECT_EQ(U8(d.UnitL[0]->Caption()), "px");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(Page->PaperSize(), 256);
  EXPECT_EQ(Page->Bin(), 7);
  // The tolerance allows for the two shown decimals: 793.70 pixels read back are 209.9998 mm.
  EXPECT_NEAR(double(Page->PaperWidth()), 210, 0.01);
}

// Here the owner is the real designer window instead of the test designer, so page and units come
// from the window itself, without the hook.
TEST_F(PageOptionsDialog, OwnedByTheDesignerWindowItShowsTheWindowsPageInItsUnits) {
  auto* window = new TfrxDesignerForm(nullptr, Report.get());
  Report->SetDesigner(window);
  window->SetBounds(0, 0, 1000, 700);
  window->Show();
  window->SetUnits(duInches);
  ASSERT_EQ(window->Page(), Page);
  {
    // The inner block destroys the dialog before its owner, the window, is closed.
    TfrxPageEditorForm d(window);
    EXPECT_EQ(RunModal(d, {[&] {
                             // 210 / 25.4 = 8.268, shown with two decimals.
                             EXPECT_EQ(U8(d.WidthE->Text()), "8.27");
                             EXPECT_EQ(U8(d.UnitL[0]->Caption()), "in");
                             TypeInto(d.MarginLeftE, u"1");
                           },
                           [&] { Click(d.OkB); }}),
              mrOk);
  }
  EXPECT_NEAR(double(Page->LeftMargin()), 25.4, 1e-9);
  // The flag is cleared before Close so that the window does not count as holding unsaved changes.
  window->SetModified(false);
  window->Close();
  // The test does not delete the window; pumping the messages lets what Close has posted run while
  // the report still exists.
  Application->ProcessMessages();
}

// Typing and turning change the dialog's boxes, and these edits would also turn the paper into
// Custom. The page is written on OK alone, so paper 9, portrait and 210 mm remain.
TEST_F(PageOptionsDialog, CancelChangesNothing) {
  TfrxPageEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           TypeInto(d.WidthE, u"5");
                           Click(d.LandscapeRB);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  EXPECT_EQ(Page->PaperSize(), 9);
  EXPECT_EQ(Page->Orientation(), poPortrait);
  EXPECT_EQ(double(Page->PaperWidth()), 210);
}

// In inches every length shows rounded to hundredths (10 mm as "0.39"); what the user did not
// touch is written back exactly as the page held it, what was typed or turned takes the new value.
TEST_F(PageOptionsDialog, UntouchedLengthsInInchesStayExactlyAsTheyWere) {
  frxSetDesignerUnitsHook([](TfrxCustomDesigner*) { return duInches; });
  Page->SetColumns(2);
  // Chosen to be lost if it went through the shown text: one step of the second decimal, 0.01
  // inch, is already 0.254 mm.
  Page->SetColumnWidth(95.123);
  Page->ColumnPositions()->Clear();
  Page->ColumnPositions()->Add(u"0");
  Page->ColumnPositions()->Add(u"95.123");
  struct {
    const char* Name;
    Integer Paper;
    double PaperWidth, PaperHeight;
    // The edit made in the open dialog before OK; the last three fields are the top margin, width
    // and height expected afterwards.
    std::function<void(TfrxPageEditorForm&)> Edit;
    double Top, Width, Height;
  } cases[] = {
      {"nothing typed", 9, 210, 297, [](TfrxPageEditorForm&) {}, 10, 210, 297},
      {"a custom paper untouched", 256, 100, 50, [](TfrxPageEditorForm&) {}, 10, 100, 50},
      {"the top margin typed", 9, 210, 297, [](TfrxPageEditorForm& d) { TypeInto(d.MarginTopE, u"1"); }, 25.4, 210, 297},
      {"a custom paper turned", 256, 100, 50, [](TfrxPageEditorForm& d) { Click(d.LandscapeRB); }, 10, 50, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases work on the same page, so orientation, size and margins are set anew each time.
    // The columns are left alone on purpose: a case that disturbed them would fail its own checks
    // at the end.
    Page->SetOrientation(poPortrait);
    Page->SetSizeAndDimensions(c.Paper, c.PaperWidth, c.PaperHeight);
    SetMargins(10);
    TfrxPageEditorForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             EXPECT_EQ(U8(d.MarginLeftE->Text()), "0.39");
                             c.Edit(d);
                           },
                           [&] { Click(d.OkB); }}),
              mrOk);
    // Compared exactly, not with a tolerance: going through the shown text would give 0.39 x 25.4
    // = 9.906 instead of 10.
    EXPECT_EQ(double(Page->LeftMargin()), 10);
    EXPECT_EQ(double(Page->RightMargin()), 10);
    EXPECT_EQ(double(Page->TopMargin()), c.Top);
    EXPECT_EQ(double(Page->BottomMargin()), 10);
    // For the turned paper the stored sides themselves are exchanged. Reading back the 50 mm side
    // from its text "1.97" would give 50.038.
    EXPECT_EQ(double(Page->PaperWidth()), c.Width);
    EXPECT_EQ(double(Page->PaperHeight()), c.Height);
    EXPECT_EQ(double(Page->ColumnWidth()), 95.123);
    EXPECT_EQ(Lines(Page->ColumnPositions()), (std::vector<std::string>{"0", "95.123"}));
  }
}

// --- data band

using DataBandDialog = DialogTest;

// Entry 0 stands for no dataset and the others follow in order, so index 2 is Orders. Picking a
// dataset sets the record count to 0, because the count serves bands without one.
TEST_F(DataBandDialog, NotAssignedFirstThenTheDatasetsByNameAndAChoiceResetsTheCount) {
  auto* band = new TfrxMasterData(Page);
  band->SetRowCount(5);
  TfrxDataBandEditorForm d(Designer.get());
  d.SetDataBand(band);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.DatasetsLB->Items()),
                                     (std::vector<std::string>{"[not assigned]", "Customers", "Orders"}));
                           EXPECT_EQ(d.DatasetsLB->ItemIndex(), 0);
                           EXPECT_EQ(d.RecordsUD->Position(), 5);
                           // The row height matters to the double click test below, which aims at
                           // the middle of a row.
                           EXPECT_EQ(d.DatasetsLB->ItemHeight(), 18);
                           Shot(d, "data-band.png");
                           // Choosing the first entry keeps the count.
                           ChooseByKeys(d.DatasetsLB, 1);
                           // The count is set to 5 again so that the next choice, the empty entry,
                           // has a value other than zero to keep.
                           d.RecordsUD->SetPosition(5);
                           ChooseByKeys(d.DatasetsLB, 0);
                           EXPECT_EQ(d.RecordsUD->Position(), 5);
                           ChooseByKeys(d.DatasetsLB, 2);
                           EXPECT_EQ(d.DatasetsLB->ItemIndex(), 2);
                           // With a dataset chosen, the count falls from 5 to 0, in the up-down
                           // control as well as in the edit beside it.
                           EXPECT_EQ(d.RecordsUD->Position(), 0);
                           EXPECT_EQ(U8(d.RecordsE->Text()), "0");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(band->DataSet(), Orders);
  EXPECT_EQ(band->RowCount(), 0);
}

TEST_F(DataBandDialog, TheBandsDatasetIsChosenAndADoubleClickIsOK) {
  auto* band = new TfrxMasterData(Page);
  band->SetDataSet(Customers);
  TfrxDataBandEditorForm d(Designer.get());
  d.SetDataBand(band);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.DatasetsLB->ItemIndex(), 1);
                           // Typed in a step of its own before the choice. Choosing the empty
                           // entry does not reset the count, so 12 reaches the band.
                           TypeInto(d.RecordsE, u"12");
                         },
                         [&] {
                           ChooseByKeys(d.DatasetsLB, 0);
                           // The click lands 9 pixels below the top of an 18 pixel row, its
                           // middle. It closes the dialog as OK would, so no step clicks the
                           // button.
                           SimulateDblClick(d.DatasetsLB, 30, d.DatasetsLB->ItemRect(0).Top + 9);
                         }}),
            mrOk);
  EXPECT_EQ(band->DataSet(), nullptr);
  EXPECT_EQ(band->RowCount(), 12);

  // Cancel leaves the band.
  TfrxDataBandEditorForm c(Designer.get());
  // The second dialog opens on what the first one left, no dataset and 12 records. Choosing
  // Customers changes the dialog but must not reach the band.
  c.SetDataBand(band);
  EXPECT_EQ(RunModal(c, {[&] { ChooseByKeys(c.DatasetsLB, 1); },
                         [&] { Click(c.CancelB); }}),
            mrCancel);
  EXPECT_EQ(band->DataSet(), nullptr);
  EXPECT_EQ(band->RowCount(), 12);
}

// --- group

using GroupDialog = DialogTest;

// A condition written as dataset."field" opens with the two boxes filled and the expression box
// disabled. Switching the radio button swaps which side is enabled, and OK takes the condition
// from the chosen side.
TEST_F(GroupDialog, ADatasetFieldConditionOpensInFieldModeAndAnExpressionCanReplaceIt) {
  auto* g = new TfrxGroupHeader(Page);
  g->SetCondition(u"Customers.\"City\"");
  g->SetStartNewPage(true);
  g->SetOutlineText(u"  ");
  TfrxGroupEditorForm d(Designer.get());
  d.SetGroupHeader(g);
  // What the test designer hands back when the dialog asks it for an expression; the text it was
  // offered is recorded in Given.
  Designer->Answer = u"[Total] > 0";
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_TRUE(d.DataFieldRB->Checked());
                           EXPECT_EQ(U8(d.DataSetCB->Text()), "Customers");
                           EXPECT_EQ(U8(d.DataFieldCB->Text()), "City");
                           EXPECT_EQ(Lines(d.DataFieldCB->Items()), (std::vector<std::string>{"Name", "City"}));
                           EXPECT_TRUE(d.DataSetCB->Enabled());
                           EXPECT_FALSE(d.ExpressionE->Enabled());
                           EXPECT_EQ(d.ActiveControl(), d.DataFieldCB);
                           EXPECT_TRUE(d.StartNewPageCB->Checked());
                           EXPECT_FALSE(d.OutlineCB->Checked()) << "a blank outline text is no outline";
                           Shot(d, "group.png");
                           Click(d.ExpressionRB);
                           EXPECT_FALSE(d.DataSetCB->Enabled());
                           EXPECT_TRUE(d.ExpressionE->Enabled());
                           // The button in the edit asks the designer for an expression and puts
                           // the answer into the box.
                           Click(d.ExpressionE->Button());
                           EXPECT_EQ(U8(d.ExpressionE->Text()), "[Total] > 0");
                           Click(d.OutlineCB);
                           Click(d.ResetCB);
                           Click(d.DrillCB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // The count is asserted first because the next line reads element 0.
  ASSERT_EQ(Designer->Given.size(), 1u);
  // In field mode the expression box stayed empty, so the designer was offered an empty text and
  // not the old field condition.
  EXPECT_EQ(U8(Designer->Given[0]), "");
  EXPECT_EQ(U8(g->Condition()), "[Total] > 0");
  // The outline has no text box here: with its check box set, OK uses the condition as the outline
  // text, replacing the blanks.
  EXPECT_EQ(U8(g->OutlineText()), "[Total] > 0");
  EXPECT_TRUE(g->ResetPageNumbers());
  EXPECT_TRUE(g->StartNewPage()) << "resetting page numbers leaves the new page as it was";
  EXPECT_TRUE(g->DrillDown());
}

// Field mode needs a known dataset name before the dot, while the field may be missing. An empty
// condition counts as field mode on the first dataset. An unknown dataset or empty quotes open as
// an expression, whose text is returned unchanged.
TEST_F(GroupDialog, ConditionsOfAnyTextOpenInTheirMode) {
  struct {
    const char16_t* Condition;
    bool FieldMode;
    const char* DataSet;
    const char* Field;
  } cases[] = {{u"[Total] > 0", false, "", ""},
               {u"", true, "Customers", ""},
               {u"Orders.\"Date\"", true, "Orders", "Date"},
               {u"Unknown.\"City\"", false, "", ""},
               {u"Orders.\"", true, "Orders", ""},
               {u"\"\".\"\"", false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Condition));
    // Each case gets a header of its own, created on the page.
    auto* g = new TfrxGroupHeader(Page);
    g->SetCondition(c.Condition);
    TfrxGroupEditorForm d(Designer.get());
    d.SetGroupHeader(g);
    EXPECT_EQ(RunModal(d, {[&] {
                             EXPECT_EQ(d.DataFieldRB->Checked(), c.FieldMode);
                             EXPECT_EQ(d.ExpressionRB->Checked(), !c.FieldMode);
                             if (c.FieldMode) {
                               EXPECT_EQ(U8(d.DataSetCB->Text()), c.DataSet);
                               EXPECT_EQ(U8(d.DataFieldCB->Text()), c.Field);
                               EXPECT_EQ(d.ActiveControl(), d.DataFieldCB);
                             } else {
                               EXPECT_EQ(d.ExpressionE->Text(), String(c.Condition));
                               EXPECT_EQ(d.ActiveControl(), d.ExpressionE);
                             }
                           },
                           [&] { Click(d.OkB); }}),
              mrOk);
    // In field mode OK builds the condition anew from the two boxes, so it can differ from what
    // was opened: an empty condition becomes Customers."" and Orders." becomes Orders."".
    if (c.FieldMode)
      EXPECT_EQ(U8(g->Condition()), std::string(c.DataSet) + ".\"" + c.Field + "\"");
    else
      EXPECT_EQ(g->Condition(), String(c.Condition));
    // The outline box was not checked, so OK must not put the condition there.
    EXPECT_EQ(U8(g->OutlineText()), "");
  }
}

// A new group has an empty condition and therefore opens on the first dataset, Customers. Changing
// the dataset must refill the field list, or a field of the old one could be combined with the new
// name.
TEST_F(GroupDialog, ChoosingAnotherDatasetListsItsFields) {
  auto* g = new TfrxGroupHeader(Page);
  TfrxGroupEditorForm d(Designer.get());
  d.SetGroupHeader(g);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.DataFieldCB->Items()), (std::vector<std::string>{"Name", "City"}));
                           ChooseByKeys(d.DataSetCB, 1);
                           EXPECT_EQ(Lines(d.DataFieldCB->Items()), (std::vector<std::string>{"Total", "Date"}));
                           TypeInto(d.DataFieldCB, u"Total");
                           Click(d.KeepGroupTogetherCB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(g->Condition()), "Orders.\"Total\"");
  EXPECT_TRUE(g->KeepTogether());
}

// --- picture

class PictureDialog : public DialogTest {
 protected:
  // The process id in the directory name keeps test processes running side by side from using each
  // other's files. Tests of one process use the same name one after another, as TearDown removes
  // the directory.
  void SetUp() override {
    DialogTest::SetUp();
    Dir = std::filesystem::temp_directory_path() / ("fenwic-picture-dialog-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(Dir);
    DialogTest::TearDown();
  }
  // Builds a path without creating anything, so it also serves for a file that must not exist.
  String File(const char* Name) { return Utf8ToString((Dir / Name).string()); }
  // The size is what the tests look at, through the status bar; the teal fill merely gives the
  // picture defined pixels.
  String WriteBmp(const char* Name, Integer W, Integer H) {
    TBitmap b(W, H, pf24bit);
    b.Canvas()->Brush()->SetColor(clTeal);
    b.Canvas()->FillRect(Rect(0, 0, W, H));
    const String f = File(Name);
    b.SaveToFile(f);
    return f;
  }
  // The picture is drawn on a bitmap and handed to the PNG object, which encodes it on saving.
  String WritePng(const char* Name, Integer W, Integer H) {
    TBitmap b(W, H, pf24bit);
    b.Canvas()->Brush()->SetColor(clTeal);
    b.Canvas()->FillRect(Rect(0, 0, W, H));
    TPngImage png;
    png.Assign(&b);
    const String f = File(Name);
    png.SaveToFile(f);
    return f;
  }
  std::filesystem::path Dir;
};

// The view is 325 x 241. A picture of 640 x 480 does not fit and is stretched, while one of 16 x
// 16 fits and is centred in its own size.
TEST_F(PictureDialog, LoadShowsTheSizeAndStretchesOnlyWhatIsTooLarge) {
  const String big = WriteBmp("big.bmp", 640, 480);
  const String small = WriteBmp("small.bmp", 16, 16);
  TfrxPictureEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "Empty");
                           EXPECT_EQ(d.StatusBar->Panels(0)->Width(), 50);
                           EXPECT_EQ(d.Image->Width(), 325);
                           EXPECT_EQ(d.Image->Height(), 241);
                           Dialogs.AnswerFile(big);
                           Click(d.LoadB);
                           // A failing ASSERT leaves just this step; the next one still closes the
                           // dialog, so the modal loop can end.
                           ASSERT_GE(Dialogs.Shown().size(), 1u);
                           EXPECT_EQ(U8(Dialogs.Shown()[0].Filter),
                                     "Pictures (*.bmp *.jpg *.png *.ico *.wmf *.emf)|*.bmp;*.jpg;*.png;*.ico;*.wmf;*.emf|"
                                     "All Files|*.*");
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "640 x 480");
                           EXPECT_TRUE(d.Image->Stretch());
                           Shot(d, "picture-editor.png");
                           Dialogs.AnswerFile(small);
                           Click(d.LoadB);
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "16 x 16");
                           EXPECT_FALSE(d.Image->Stretch());
                           const TRect r = d.Image->DestRect();
                           EXPECT_EQ(r.Width(), 16);
                           // Integer halves: (325 - 16) / 2 = 154 from the left and (241 - 16) / 2
                           // = 112 from the top.
                           EXPECT_EQ(r.Left, (325 - 16) / 2);
                           EXPECT_EQ(r.Top, (241 - 16) / 2);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(d.Image->Picture()->Width(), 16);
}

TEST_F(PictureDialog, EveryKindOfPictureLoads) {
  const std::string corpus = std::string(FENWIC_SOURCE_DIR) + "/tests/fuzz/corpus/picture_sniff/";
  struct {
    const char* File;
    // Null where the test does not pin down the size; such a file must still leave something other
    // than "Empty".
    const char* Status;
  } cases[] = {{"2x2-24bit.bmp", "2 x 2"}, {"gray-8x8.jpg", "8 x 8"}, {"1x1.ico", "1 x 1"},
               {"rectangle.wmf", nullptr}, {"rectangle.emf", nullptr}, {"small.png", nullptr}};
  TfrxPictureEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           for (const auto& c : cases) {
                             Dialogs.ClearShown();
                             Dialogs.AnswerFile(Utf8ToString(corpus + c.File));
                             Click(d.LoadB);
                             // The one entry is the open dialog itself; an error message would be
                             // the second.
                             EXPECT_EQ(Dialogs.Shown().size(), 1u) << c.File << ": no error box";
                             const std::string status = U8(d.StatusBar->Panels(0)->Text());
                             if (c.Status) {
                               EXPECT_EQ(status, c.Status) << c.File;
                             }
                             EXPECT_NE(status, "Empty") << c.File;
                             // Clearing after each file keeps a picture that failed to load from
                             // passing on the status of the one before.
                             Click(d.ClearB);
                           }
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
}

// A failed load must leave the former picture in place. Three failures are tried: a PNG cut off in
// the middle, text under a picture's extension, and a file that does not exist.
TEST_F(PictureDialog, AFileThatIsNoPictureLeavesThePictureAsItWas) {
  const String good = WritePng("good.png", 40, 30);
  const String truncated = File("truncated.png");
  {
    std::ifstream in(StringToUtf8(good), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first half keeps the beginning of a valid PNG, so the failure shows up while reading on.
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // dialog opens the file.
    std::ofstream(StringToUtf8(truncated), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const String text = File("notes.jpg");
  std::ofstream(StringToUtf8(text)) << "not a picture at all";
  TfrxPictureEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           Dialogs.AnswerFile(good);
                           Click(d.LoadB);
                           for (const String& bad : {truncated, text, File("missing.png")}) {
                             Dialogs.ClearShown();
                             Dialogs.AnswerFile(bad);
                             // Two answers are needed: the file name for the open dialog and OK
                             // for the error message after it, which makes the two recorded
                             // entries below.
                             Dialogs.Answer(mrOk);
                             Click(d.LoadB);
                             ASSERT_EQ(Dialogs.Shown().size(), 2u) << U8(bad);
                             EXPECT_EQ(Dialogs.Shown()[1].Kind, TDialogKind::Message);
                             EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "40 x 30") << U8(bad);
                           }
                           // Cancelling the open dialog changes nothing either.
                           Dialogs.AnswerCancel();
                           Click(d.LoadB);
                           EXPECT_EQ(d.Image->Picture()->Width(), 40);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
}

// Walks the clipboard both ways: text is refused with a message, a bitmap is taken, and Copy
// followed by Clear and Paste brings the same picture back.
TEST_F(PictureDialog, PasteTakesAPictureAndRefusesText) {
  TfrxPictureEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           Clipboard()->SetAsText(u"just text");
                           Dialogs.Answer(mrOk);
                           Click(d.PasteB);
                           ASSERT_EQ(Dialogs.Shown().size(), 1u);
                           EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Invalid picture format");
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "Empty");
                           TBitmap b(30, 20, pf24bit);
                           b.Canvas()->Brush()->SetColor(clRed);
                           b.Canvas()->FillRect(Rect(0, 0, 30, 20));
                           Clipboard()->Assign(&b);
                           Click(d.PasteB);
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "30 x 20");
                           // Copy puts it back; Clear empties the dialog's picture only.
                           Clipboard()->SetAsText(u"x");
                           // The clipboard held text just before, so the bitmap format found on
                           // the next line can only come from this click.
                           Click(d.CopyB);
                           EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
                           Click(d.ClearB);
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "Empty");
                           // The picture returns from the clipboard, which Clear has not touched.
                           Click(d.PasteB);
                           EXPECT_EQ(U8(d.StatusBar->Panels(0)->Text()), "30 x 20");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // The single box is the refusal of the text; the later pastes went through without one.
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
}

// --- frame

class FrameDialog : public DialogTest {
 protected:
  // Input for the dialogs, new for each test. The outcome is read through the dialog's own
  // Frame().
  TfrxFrame Frame;
};

TEST_F(FrameDialog, WidthsGoToTheCurrentLineOrToAllLines) {
  Frame.SetTyp(TfrxFrameTypes{ftLeft, ftBottom});
  // Set so that the second dialog has a colour to overwrite: applying one look to all lines must
  // turn this red into the left line's black.
  Frame.TopLine()->SetColor(clRed);
  TfrxFrameEditorForm d(Designer.get());
  d.SetFrame(&Frame);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(U8(d.FrameLineCB->Text()), "Left Line");
                           EXPECT_TRUE(d.FrameLeftB->Down());
                           EXPECT_TRUE(d.FrameBottomB->Down());
                           EXPECT_FALSE(d.FrameTopB->Down());
                           EXPECT_EQ(U8(d.FrameWidthCB->Text()), "1");
                           EXPECT_EQ(U8(d.ShadowWidthCB->Text()), "4");
                           Shot(d, "frame-editor.png");
                           // The box acts on the line chosen in the line box, at first the left
                           // one, so the top line keeps its width of 1.
                           ChooseByKeys(d.FrameWidthCB, 4);  // "2"
                           EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 2);
                           EXPECT_EQ(double(d.Frame()->TopLine()->Width()), 1);
                           // The top line's own width shows when it is chosen.
                           ChooseByKeys(d.FrameLineCB, 3);
                           EXPECT_EQ(U8(d.FrameLineCB->Text()), "Top Line");
                           EXPECT_EQ(U8(d.FrameWidthCB->Text()), "1");
                           Click(d.FrameTopB);
                           EXPECT_TRUE(d.Frame()->Typ().Contains(ftTop));
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 2);
  EXPECT_EQ(double(d.Frame()->RightLine()->Width()), 1);

  // With "All Frame Lines" chosen the refresh gives every line the left line's look.
  TfrxFrameEditorForm a(Designer.get());
  // Starts from the first dialog's result, in which the left line is 2 wide and the others 1.
  a.SetFrame(d.Frame());
  EXPECT_EQ(RunModal(a, {[&] {
                           ChooseByKeys(a.FrameLineCB, 0);
                           // The left line is the model for all four, so its width of 2 is shown
                           // and its black replaces the top line's red.
                           EXPECT_EQ(U8(a.FrameWidthCB->Text()), "2");
                           EXPECT_EQ(a.Frame()->TopLine()->Color(), clBlack);
                           // A typed width and Enter: the dialog closes with it.
                           TypeInto(a.FrameWidthCB, u"3");
                           // Enter acts as OK and must take the width still being edited, so no
                           // further step is needed. All four lines get 3 because all of them are
                           // chosen.
                           SimulateKey(a.FrameWidthCB, VK_RETURN);
                         }}),
            mrOk);
  for (TfrxFrameLine* l : {a.Frame()->LeftLine(), a.Frame()->TopLine(), a.Frame()->RightLine(), a.Frame()->BottomLine()})
    EXPECT_EQ(double(l->Width()), 3);
}

// The preset widths are written with a comma. They must be read the same under either separator,
// and the box then shows the value in the locale's own form.
TEST_F(FrameDialog, AWidthWithACommaIsReadWhateverTheLocaleSeparator) {
  for (Char sep : {u'.', u','}) {
    // Changed for the whole process; TearDown restores the value saved by SetUp.
    FormatSettings.DecimalSeparator = sep;
    TfrxFrameEditorForm d(Designer.get());
    d.SetFrame(&Frame);
    EXPECT_EQ(RunModal(d, {[&] {
                             ChooseByKeys(d.FrameWidthCB, 1);  // "0,5"
                             EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 0.5);
                             // Shown with the locale's separator.
                             EXPECT_EQ(d.FrameWidthCB->Text(), String(u"0") + sep + u"5");
                             ChooseByKeys(d.ShadowWidthCB, 2);
                           },
                           [&] { Click(d.OkB); }}),
              mrOk);
    EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 0.5);
    EXPECT_EQ(double(d.Frame()->ShadowWidth()), 3);
  }
}

// The two buttons change which sides are drawn, not how the lines look: colours and dot style
// survive both clicks. That differs from choosing all lines in the line box, which copies the left
// line's look.
TEST_F(FrameDialog, AllLinesThenNoFrameClearsOnlyTheSides) {
  Frame.LeftLine()->SetColor(clBlue);
  Frame.LeftLine()->SetStyle(fsDot);
  Frame.RightLine()->SetColor(clGreen);
  TfrxFrameEditorForm d(Designer.get());
  d.SetFrame(&Frame);
  EXPECT_EQ(RunModal(d, {[&] {
                           Click(d.FrameAllB);
                           EXPECT_EQ(d.Frame()->Typ(), (TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}));
                           for (TToolButton* b : {d.FrameTopB, d.FrameBottomB, d.FrameLeftB, d.FrameRightB})
                             EXPECT_TRUE(b->Down());
                           Click(d.FrameNoB);
                           EXPECT_TRUE(d.Frame()->Typ().Empty());
                           EXPECT_FALSE(d.FrameLeftB->Down());
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(d.Frame()->LeftLine()->Color(), clBlue);
  EXPECT_EQ(d.Frame()->LeftLine()->Style(), fsDot);
  EXPECT_EQ(d.Frame()->RightLine()->Color(), clGreen);
}

TEST_F(FrameDialog, BadWidthsAreRefusedAndKeepTheDialogOpen) {
  TfrxFrameEditorForm d(Designer.get());
  d.SetFrame(&Frame);
  // Collected in a vector because the number of steps depends on the list of bad texts, two steps
  // for each.
  std::vector<std::function<void()>> steps;
  // Each bad width typed and confirmed with Enter (which is OK) shows the conversion error.
  for (const char16_t* bad : {u"-1", u"abc", u"1e400", u"", u"nan"}) {
    // The text is captured by value: the steps run after the loop has ended, when its variable is
    // gone.
    steps.push_back([&d, this, bad] {
      Dialogs.ClearShown();
      Dialogs.Answer(mrOk);
      TypeInto(d.FrameWidthCB, bad);
      SimulateKey(d.FrameWidthCB, VK_RETURN);
    });
    // Checked in a step of its own, after Enter has been handled. The dialog must still be open,
    // with one message shown and the line at its old width of 1.
    steps.push_back([&d, this, bad] {
      EXPECT_TRUE(d.Visible()) << U8(bad);
      ASSERT_EQ(Dialogs.Shown().size(), 1u) << U8(bad);
      EXPECT_NE(U8(Dialogs.Shown()[0].Text).find("is not a valid floating point value"), std::string::npos);
      EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 1) << U8(bad);
    });
  }
  steps.push_back([&] {
    Dialogs.ClearShown();
    Dialogs.Answer(mrOk);
    // The frame width is made valid again first, so that the one message expected can only concern
    // the shadow width.
    TypeInto(d.FrameWidthCB, u"1");
    TypeInto(d.ShadowWidthCB, u"-4");
    Click(d.OkB);
  });
  steps.push_back([&] {
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(Dialogs.Shown().size(), 1u);
    // A good one typed is taken by OK.
    TypeInto(d.ShadowWidthCB, u"7");
    Click(d.OkB);
  });
  EXPECT_EQ(RunModal(d, steps), mrOk);
  EXPECT_EQ(double(d.Frame()->ShadowWidth()), 7);
  EXPECT_EQ(double(d.Frame()->LeftLine()->Width()), 1);
}

// The pickers open beside the modal dialog and act on what was current: frame colour and style go
// to the chosen line, the shadow colour to the frame as a whole. Each pick is checked one step
// later, after the click in the picker has been handled.
TEST_F(FrameDialog, ColourAndStylePickersOpenUnderTheirButtonsAndShadowToggles) {
  TfrxFrameEditorForm d(Designer.get());
  d.SetFrame(&Frame);
  EXPECT_EQ(RunModal(d, {[&] {
                           ChooseByKeys(d.FrameLineCB, 2);  // right line
                           Click(d.FrameColorB);
                           auto* s = ObjectAs<TfrxColorSelector>(d.Selector());
                           ASSERT_NE(s, nullptr);
                           // Both colour buttons open the same class of selector, and the tag
                           // tells them apart: 70 for the line colour here, 110 for the shadow
                           // colour further down.
                           EXPECT_EQ(s->Tag(), 70);
                           SimulateClick(s, 44, 26);
                         },
                         [&] {
                           // Colours are stored as blue, green, red, so this value is teal. The
                           // left line stays black because the right one was chosen.
                           EXPECT_EQ(d.Frame()->RightLine()->Color(), static_cast<TColor>(0x00808000));
                           EXPECT_EQ(d.Frame()->LeftLine()->Color(), clBlack);
                           Click(d.FrameStyleB);
                           auto* s = ObjectAs<TfrxLineSelector>(d.Selector());
                           ASSERT_NE(s, nullptr);
                           EXPECT_EQ(s->Tag(), 80);
                           // The rows begin 5 pixels down and are 16 high, so y = 5 + 32 + 8 = 45
                           // is the middle of the third.
                           SimulateClick(s, 20, 5 + 2 * 16 + 8);  // the third row: dots
                         },
                         [&] {
                           EXPECT_EQ(d.Frame()->RightLine()->Style(), fsDot);
                           Click(d.ShadowColorB);
                           auto* s = ObjectAs<TfrxColorSelector>(d.Selector());
                           ASSERT_NE(s, nullptr);
                           EXPECT_EQ(s->Tag(), 110);
                           SimulateClick(s, 8, 8);
                         },
                         [&] {
                           Click(d.ShadowB);
                           EXPECT_TRUE(d.Frame()->DropShadow());
                           Click(d.OkB);
                         }}),
            mrOk);
  // The click at 8, 8 hit the first cell of the selector, which is the first palette entry.
  EXPECT_EQ(d.Frame()->ShadowColor(), SelectorPalette[0]);
  EXPECT_TRUE(d.Frame()->DropShadow());
}

// --- strings

using StringsDialog = DialogTest;

// Plain Enter belongs to the memo and starts a new line, so OK needs Ctrl+Enter; Esc leaves the
// dialog even with the focus in the memo. Both buttons are tried as well, each on a new dialog
// because the earlier ones are already closed.
TEST_F(StringsDialog, CtrlEnterIsOKAndEscIsCancelInTheMemo) {
  TfrxStringsEditorForm d(Designer.get());
  d.Memo->Lines()->SetText(u"one\r\ntwo");
  EXPECT_FALSE(d.Memo->WordWrap());
  EXPECT_EQ(d.Memo->Align(), alClient);
  EXPECT_EQ(RunModal(d, {[&] {
                           Shot(d, "strings-editor.png");
                           d.Memo->SetFocus();
                           d.Memo->SelStart();
                           // The caret goes behind the last character, so that the typed text is
                           // added after "two" and not put before "one".
                           d.Memo->SetSelStart(Integer(d.Memo->Text().size()));
                           SimulateKey(d.Memo, VK_RETURN);
                           for (Char c : String(u"three")) SimulateChar(d.Memo, c);
                           SimulateKey(d.Memo, VK_RETURN, TShiftState{ssCtrl});
                         }}),
            mrOk);
  // Three lines and no empty fourth: Ctrl+Enter closed the dialog without adding a line break.
  EXPECT_EQ(Lines(d.Memo->Lines()), (std::vector<std::string>{"one", "two", "three"}));

  TfrxStringsEditorForm c(Designer.get());
  EXPECT_EQ(RunModal(c, {[&] {
                           c.Memo->SetFocus();
                           SimulateKey(c.Memo, VK_ESCAPE);
                         }}),
            mrCancel);
  TfrxStringsEditorForm t(Designer.get());
  EXPECT_EQ(RunModal(t, {[&] { Click(t.OkB); }}), mrOk);
  TfrxStringsEditorForm u(Designer.get());
  EXPECT_EQ(RunModal(u, {[&] { Click(u.CancelB); }}), mrCancel);
  EXPECT_EQ(U8(u.OkB->Hint()), "OK");
  EXPECT_EQ(u.OkB->ImageIndex(), 56);
  EXPECT_EQ(u.CancelB->ImageIndex(), 55);
}

}  // namespace
