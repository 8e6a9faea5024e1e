// The designer's options dialog, tab order dialog, connection dialogs and about box, shown
// modally and driven by simulated clicks, keys and typing; colour, message and shell requests
// answered or recorded. With FENWIC_SCREENSHOT_DIR set each dialog is saved there as shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/ProductInfo.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxAbout.h"
#include "report/designer/frxConnEditor.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxEditOptions.h"
#include "report/designer/frxEditTabOrder.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxDialogWindows.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/TestText.h"

namespace {

using namespace dialogtest;

// --- driving a modal dialog

// Line Index of a list box made the current one.
void ClickLine(TListBox* L, Integer Index) {
  // The list takes the focus first and the index is then set directly, so no mouse position is
  // worked out from Index.
  L->SetFocus();
  L->SetItemIndex(Index);
  // A failed ASSERT only returns from this helper. The calling step runs on with whatever line is
  // current, so later failures in the same step may follow from this one.
  ASSERT_EQ(L->ItemIndex(), Index);
}

// A colour dialog answer.
TDialogResponse ColorAnswer(TColor C) {
  // The answer has to be queued before the click that opens the colour dialog, because that click
  // does not return until the dialog is answered.
  TDialogResponse r;
  r.Result = mrOk;
  r.Color = Integer(C);
  return r;
}

// --- the designer window the options dialog belongs to

// A designer window whose defaults, when restored, are known: the window's own restore reads
// the settings store, which the tests leave alone.
class TRestoringDesigner : public TfrxDesignerForm {
 public:
  using TfrxDesignerForm::TfrxDesignerForm;
  // The inherited method is not called, so nothing here depends on stored settings. Calls without
  // RestoreDefault return before anything is recorded, which keeps Restores a list of default
  // restores alone.
  void RestoreState(bool RestoreDefault, bool RestoreMainForm) override {
    // The window's own calls when it is made and shown restore no defaults.
    if (!RestoreDefault) return;
    // The flag is recorded before any setter runs, one entry per restore, in call order.
    Restores.push_back(RestoreMainForm);
    // Most of these values differ from those of SetKnownValues, so a test can tell a restored
    // setting from one that was left as it was. The memo font name, the object font switch, the
    // band captions and the code font name are the same in both and prove nothing either way.
    SetUnits(duCM);
    SetGridSize1(0.1);
    SetGridSize2(0.1);
    SetGridSize3(4);
    SetGridSize4(4);
    SetShowGrid(true);
    SetGridAlign(true);
    SetEditAfterInsert(false);
    SetDropFields(true);
    SetShowStartup(true);
    SetMemoFontName(u"Arial");
    SetMemoFontSize(10);
    SetUseObjectFont(true);
    SetWorkspaceColor(clWindow);
    SetToolsColor(clWindow);
    Workspace()->SetShowBandCaptions(true);
    Workspace()->SetFreeBandsPlacement(false);
    Workspace()->SetGapBetweenBands(4);
    Workspace()->SetGridLCD(false);
    CodeWindow()->Font()->SetName(u"Courier New");
    CodeWindow()->Font()->SetSize(10);
  }
  // RestoreMainForm of every restore of the defaults.
  std::vector<bool> Restores;
};

// Gives each test a report with one report page and one dialog page, opened in a real designer
// window. Tests set values in the window, run the options dialog against it and read the window
// again, so the window is the state that both sides share.
class OptionsTest : public ::testing::Test {
 protected:
  // The report and its pages are built before the window, which receives the report in its
  // constructor. Show comes last, once the report knows its designer and the bounds are set.
  void SetUp() override {
    StartReportLibrary();
    Application->Initialize();
    // FormatSettings is global to the process, so the old separator is kept for TearDown. With a
    // point fixed here, texts such as "0.25" come out the same under any system locale.
    OldSeparator = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u'.';
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    // Kept in a member because one test switches the window to this page. It is a plain pointer,
    // valid as long as Report lives.
    Dialog = new TfrxDialogPage(Report.get());
    Dialog->SetName(u"Dialog1");
    Dialog->SetWidth(300);
    Dialog->SetHeight(200);
    // The window is not held by a smart pointer. TearDown closes it and leaves its disposal to the
    // window itself and the message loop.
    Window = new TRestoringDesigner(nullptr, Report.get());
    Report->SetDesigner(Window);
    Window->SetBounds(0, 0, 1000, 700);
    Window->Show();
  }
  // The order matters: the window is closed as unmodified, then pending messages run while the
  // report it was given still exists, and only after that is the report destroyed. The separator
  // goes back last.
  void TearDown() override {
    Window->SetModified(false);
    Window->Close();
    Application->ProcessMessages();
    Report.reset();
    FormatSettings.DecimalSeparator = OldSeparator;
  }
  // The values every control of the dialog shows, set in the window.
  void SetKnownValues() {
    // The four grid sizes, 0.2, 0.25, 5 and 8, all differ, as do the gap of 7 and the font sizes
    // 11 and 12. A dialog field wired to the wrong setting would therefore show a wrong number.
    Window->SetUnits(duInches);
    Window->SetGridSize1(0.2);
    Window->SetGridSize2(0.25);
    Window->SetGridSize3(5);
    Window->SetGridSize4(8);
    Window->SetShowGrid(false);
    Window->SetGridAlign(false);
    Window->SetEditAfterInsert(true);
    Window->Workspace()->SetShowBandCaptions(true);
    Window->SetDropFields(false);
    Window->SetShowStartup(false);
    Window->Workspace()->SetFreeBandsPlacement(true);
    Window->Workspace()->SetGapBetweenBands(7);
    Window->CodeWindow()->Font()->SetName(u"Courier New");
    Window->CodeWindow()->Font()->SetSize(11);
    Window->SetMemoFontName(u"Arial");
    Window->SetMemoFontSize(12);
    Window->SetUseObjectFont(true);
    // The two colours share no byte value, so neither swapped colours nor swapped colour channels
    // could pass unnoticed.
    Window->SetWorkspaceColor(TColor(0x102030));
    Window->SetToolsColor(TColor(0x405060));
    Window->Workspace()->SetGridLCD(true);
  }

  Char OldSeparator = u'.';
  std::unique_ptr<TfrxReport> Report;
  TfrxDialogPage* Dialog = nullptr;
  TRestoringDesigner* Window = nullptr;
  // The responder lives as long as the fixture, and googletest makes a new fixture for each test,
  // so the recorded requests start empty every time.
  TTestDialogResponder Dialogs;
};

using DesignerOptionsDialog = OptionsTest;

// The forms are made from their class names alone, as a caller without their headers would make
// them. The table checks that each name yields a form with the expected caption, client size and
// border.
TEST_F(DesignerOptionsDialog, RegisteredByNameWithTheOtherDialogsOfThisGroup) {
  struct {
    const char16_t* Class;
    const char* Caption;
    Integer W, H;
    TFormBorderStyle Border;
  } cases[] = {{u"TfrxOptionsEditor", "Designer Options", 349, 536, bsDialog},
               {u"TfrxTabOrderEditorForm", "Tab Order", 303, 215, bsDialog},
               {u"TfrxConnEditorForm", "Connections", 614, 241, bsDialog},
               {u"TfrxConnectionItemEdit", "Edit connection", 445, 225, bsDialog},
               {u"TfrxAboutForm", "", 261, 265, bsNone}};
  for (const auto& c : cases) {
    std::unique_ptr<TObject> o(CreateObjectByClassName(c.Class, Window));
    // The result is null when the created object is no form. ASSERT stops the test then, since the
    // next lines use the pointer.
    auto* f = ObjectAs<TForm>(o.get());
    ASSERT_NE(f, nullptr) << U8(c.Class);
    EXPECT_EQ(U8(f->Caption()), c.Caption);
    // Client sizes are compared, not outer ones, so the width of the system's window frame does
    // not enter into it.
    EXPECT_EQ(f->ClientWidth(), c.W) << U8(c.Class);
    EXPECT_EQ(f->ClientHeight(), c.H) << U8(c.Class);
    EXPECT_EQ(f->BorderStyle(), c.Border) << U8(c.Class);
  }
}

// A full round trip: known values go into the window, the first step reads them from the controls,
// the second changes the controls, the third clicks OK. After that the window must hold what the
// controls held.
TEST_F(DesignerOptionsDialog, ShowsEveryValueOfTheWindowAndOKWritesEveryControl) {
  SetKnownValues();
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           Shot(d, "designer-options.png");
                           EXPECT_FALSE(d.CMRB->Checked());
                           EXPECT_TRUE(d.InchesRB->Checked());
                           EXPECT_FALSE(d.PixelsRB->Checked());
                           EXPECT_TRUE(d.CMRB->Enabled());
                           // The number is shown with the point that SetUp fixed and without
                           // trailing zeros.
                           EXPECT_EQ(U8(d.CME->Text()), "0.2");
                           EXPECT_EQ(U8(d.InchesE->Text()), "0.25");
                           EXPECT_EQ(U8(d.PixelsE->Text()), "5");
                           EXPECT_EQ(U8(d.DialogFormE->Text()), "8");
                           EXPECT_FALSE(d.ShowGridCB->Checked());
                           EXPECT_FALSE(d.AlignGridCB->Checked());
                           EXPECT_TRUE(d.EditAfterInsCB->Checked());
                           EXPECT_TRUE(d.BandsCaptionsCB->Checked());
                           EXPECT_FALSE(d.DropFieldsCB->Checked());
                           EXPECT_FALSE(d.StartupCB->Checked());
                           // Without the stand-alone Connections item there is no start-up screen.
                           EXPECT_FALSE(d.StartupCB->Visible());
                           EXPECT_TRUE(d.FreeBandsCB->Checked());
                           EXPECT_EQ(U8(d.GapE->Text()), "7");
                           EXPECT_EQ(U8(d.CodeWindowFontCB->Text()), "Courier New");
                           EXPECT_EQ(U8(d.CodeWindowSizeCB->Text()), "11");
                           EXPECT_EQ(U8(d.MemoEditorFontCB->Text()), "Arial");
                           EXPECT_EQ(U8(d.MemoEditorSizeCB->Text()), "12");
                           EXPECT_TRUE(d.ObjectFontCB->Checked());
                           // The colours are not shown as text. The dialog keeps them in FWColor
                           // and FTColor until it is closed.
                           EXPECT_EQ(d.FWColor, TColor(0x102030));
                           EXPECT_EQ(d.FTColor, TColor(0x405060));
                           EXPECT_TRUE(d.LCDCB->Checked());
                           // Both font boxes offer the screen's fonts, the sizes 8 to 14.
                           EXPECT_EQ(d.CodeWindowFontCB->Items()->Count(), Screen->Fonts()->Count());
                           EXPECT_EQ(d.MemoEditorFontCB->Items()->Text(), Screen->Fonts()->Text());
                           EXPECT_EQ(U8(d.MemoEditorSizeCB->Items()->CommaText()), "8,9,10,11,12,14");
                           EXPECT_EQ(d.CodeWindowFontCB->DropDownCount(), 12);
                           EXPECT_EQ(d.CodeWindowFontCB->Style(), csDropDown);
                         },
                         [&] {
                           Click(d.PixelsRB);
                           // A comma goes into this field and a point into the next, though the
                           // separator is a point. Both must arrive as 0.5, so either character is
                           // accepted as the decimal mark.
                           TypeInto(d.CME, u"0,5");
                           TypeInto(d.InchesE, u"0.5");
                           TypeInto(d.PixelsE, u"6");
                           TypeInto(d.DialogFormE, u"10");
                           // One click flips a box, so each of these eight settings must end as
                           // the opposite of its known value: the grid goes from hidden to shown,
                           // for example, and the band captions from shown to hidden. StartupCB is
                           // not among them, being hidden in this test.
                           for (TCheckBox* c : {d.ShowGridCB, d.AlignGridCB, d.EditAfterInsCB, d.BandsCaptionsCB,
                                                d.DropFieldsCB, d.FreeBandsCB, d.ObjectFontCB, d.LCDCB})
                             Click(c);
                           TypeInto(d.GapE, u"12");
                           TypeInto(d.CodeWindowFontCB, u"Arial");
                           TypeInto(d.CodeWindowSizeCB, u"14");
                           TypeInto(d.MemoEditorFontCB, u"Courier New");
                           TypeInto(d.MemoEditorSizeCB, u"9");
                           // One answer is queued right before each click, so the first colour can
                           // only go to the workspace and the second to the tools.
                           Dialogs.Queue(ColorAnswer(TColor(0x0000FF)));
                           Click(d.WorkspaceB);
                           Dialogs.Queue(ColorAnswer(TColor(0x00FF00)));
                           Click(d.ToolB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(Window->Units(), duPixels);
  // Exact comparison is sound here, because 0.5, 6 and 10 have exact binary representations.
  EXPECT_EQ(double(Window->GridSize1()), 0.5);
  EXPECT_EQ(double(Window->GridSize2()), 0.5);
  EXPECT_EQ(double(Window->GridSize3()), 6);
  EXPECT_EQ(double(Window->GridSize4()), 10);
  EXPECT_TRUE(Window->ShowGrid());
  EXPECT_TRUE(Window->GridAlign());
  EXPECT_FALSE(Window->EditAfterInsert());
  EXPECT_FALSE(Window->Workspace()->ShowBandCaptions());
  EXPECT_TRUE(Window->DropFields());
  EXPECT_FALSE(Window->Workspace()->FreeBandsPlacement());
  EXPECT_EQ(Window->Workspace()->GapBetweenBands(), 12);
  EXPECT_EQ(U8(Window->CodeWindow()->Font()->Name()), "Arial");
  EXPECT_EQ(Window->CodeWindow()->Font()->Size(), 14);
  EXPECT_EQ(U8(Window->MemoFontName()), "Courier New");
  EXPECT_EQ(Window->MemoFontSize(), 9);
  EXPECT_FALSE(Window->UseObjectFont());
  EXPECT_EQ(Window->WorkspaceColor(), TColor(0x0000FF));
  EXPECT_EQ(Window->ToolsColor(), TColor(0x00FF00));
  EXPECT_FALSE(Window->Workspace()->GridLCD());
  // The pixel grid went to the workspace through the unit setter.
  EXPECT_EQ(Window->Workspace()->GridType(), gt1pt);
  // The colour dialog opened fully expanded with the face colour as its one custom colour.
  const TDialogRequest& r = Dialogs.LastShown();
  // LastShown is the request made by ToolB, the later of the two colour buttons clicked.
  EXPECT_EQ(r.Kind, TDialogKind::Color);
  EXPECT_TRUE(r.FullOpen);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(r.CustomColors.size(), 1u);
  EXPECT_EQ(r.CustomColors[0], Integer(ColorToRGB(clBtnFace)));
  // The request carries the colour the dialog opened with, which is the old tools colour and not
  // the queued answer 0x00FF00.
  EXPECT_EQ(r.Color, 0x405060);
}

// Covers two states that the known values do not reach: a visible start-up box and a unit without
// a radio button.
TEST_F(DesignerOptionsDialog, TheStartupBoxIsThereWithTheConnectionsItemAndCharactersSelectNoUnit) {
  Window->ConnectionsMI->SetVisible(true);
  // None of the three radio buttons stands for duChars, so all of them must be unchecked. The test
  // cancels and so makes no statement about what OK would write in this state.
  Window->SetUnits(duChars);
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_TRUE(d.StartupCB->Visible());
                           EXPECT_FALSE(d.CMRB->Checked() || d.InchesRB->Checked() || d.PixelsRB->Checked());
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
}

TEST_F(DesignerOptionsDialog, OnADialogPageTheUnitsStayAndOnlyTheDialogGridIsWritten) {
  Window->SetGridSize1(0.2);
  // Showing the dialog page changes the workspace's grid type to gtDialog. The assert makes sure
  // of it, since the rest of the test is about that state.
  Window->SetPage(Dialog);
  ASSERT_EQ(Window->Workspace()->GridType(), gtDialog);
  // Read after the page change, so the comparison at the end covers only what the dialog did.
  const TfrxDesignerUnits units = Window->Units();
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           for (TControl* c : std::initializer_list<TControl*>{d.CMRB, d.InchesRB, d.PixelsRB, d.CME,
                                                                               d.InchesE, d.PixelsE})
                             EXPECT_FALSE(c->Enabled());
                           EXPECT_TRUE(d.DialogFormE->Enabled());
                           // A disabled field is not read: its text may be anything.
                           d.CME->SetText(u"abc");
                           TypeInto(d.DialogFormE, u"6");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // No message means that "abc" was not parsed. The kept grid size of 0.2 below shows that it was
  // not written either.
  EXPECT_EQ(Dialogs.Shown().size(), 0u);
  EXPECT_EQ(Window->Units(), units);
  EXPECT_EQ(double(Window->GridSize1()), 0.2);
  EXPECT_EQ(double(Window->GridSize4()), 6);
}

// One table covers accepted and refused input. Each case opens a new dialog, changes a check box,
// types one number and clicks OK. An accepted number closes the dialog with all values written,
// while a refused one must show one error, move the focus to its field and write nothing.
TEST_F(DesignerOptionsDialog, TypedNumbersAreCheckedAtOKAndABadOneKeepsTheDialogOpen) {
  // The grid sizes take fractions and exponents, but 1e400 lies beyond the range of a double,
  // about 1.8e308. The gap and font sizes refuse 12.5 and 99999. Zero is accepted for the gap and
  // the memo size but refused for the code size. A grid size of -1 or 0 is accepted at OK and ends
  // as 0.1 or 4, the values set before the dialog opened.
  struct {
    int Field;  // 0 CME, 1 DialogFormE, 2 GapE, 3 code size, 4 memo size
    const char16_t* Text;
    bool Ok;
    double Expected;  // the value written (GridSize1, GridSize4, gap, sizes)
  } cases[] = {{0, u"0,5", true, 0.5},  {0, u"0.5", true, 0.5},   {0, u"1e9", true, 1e9},
               {0, u"-1", true, 0.1},   {1, u"0", true, 4},       {0, u"abc", false, 0},
               {0, u"", false, 0},      {1, u"1e400", false, 0},  {2, u"12.5", false, 0},
               {2, u"", false, 0},      {2, u"99999", false, 0},  {2, u"-1", false, 0},
               {2, u"0", true, 0},      {3, u"12.5", false, 0},   {3, u"", false, 0},
               {4, u"99999", false, 0}, {3, u"0", false, 0},      {4, u"13", true, 13},
               {4, u"0", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Field) + " " + U8(c.Text));
    // An accepted case leaves its number in the window, 1e9 for instance, so the values are set
    // again before each case. The code font size needs no reset, because all its cases are
    // refused.
    Window->SetGridSize1(0.1);
    Window->SetGridSize4(4);
    Window->SetShowGrid(true);
    Window->Workspace()->SetGapBetweenBands(3);
    Window->SetMemoFontSize(10);
    // The count of messages checked below must belong to this case alone.
    Dialogs.ClearShown();
    // Made after the reset and anew for each case, so no text typed in an earlier case is left in
    // a field.
    TfrxOptionsEditor d(Window);
    // Field is the index into this array and also into written below. Both must keep the same
    // order as the list in the struct's comment.
    TWinControl* fields[] = {d.CME, d.DialogFormE, d.GapE, d.CodeWindowSizeCB, d.MemoEditorSizeCB};
    TWinControl* focused = nullptr;
    std::vector<std::function<void()>> steps = {[&] {
      Click(d.ShowGridCB);  // a change before the bad value
      // The first three fields are edits and the last two combo boxes. The cast gives null for a
      // combo box, which selects the other branch.
      if (auto* e = ObjectAs<TEdit>(fields[c.Field])) TypeInto(e, c.Text);
      else TypeInto(ObjectAs<TComboBox>(fields[c.Field]), c.Text);
      Click(d.OkB);
    }};
    // Only a refused number leaves the dialog open for a second step. That step then has to cancel
    // it, or RunModal would not return.
    if (!c.Ok)
      steps.push_back([&] {
        EXPECT_TRUE(d.Visible());
        // Taken before the click on Cancel, as closing the dialog takes the focus away from the
        // field. The comparison follows once the dialog is closed.
        focused = Screen->ActiveControl();
        Click(d.CancelB);
      });
    EXPECT_EQ(RunModal(d, steps), c.Ok ? mrOk : mrCancel);
    if (c.Ok) {
      EXPECT_EQ(Dialogs.Shown().size(), 0u);
      // The grid was shown before and the box was clicked once, so a hidden grid proves that OK
      // wrote the other controls too and not only the typed number.
      EXPECT_FALSE(Window->ShowGrid());
      const double written[] = {double(Window->GridSize1()), double(Window->GridSize4()),
                                double(Window->Workspace()->GapBetweenBands()),
                                double(Window->CodeWindow()->Font()->Size()), double(Window->MemoFontSize())};
      EXPECT_EQ(written[c.Field], c.Expected);
      continue;
    }
    // Exactly one message is expected: checking stops at the bad field and does not report it
    // twice.
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtError);
    EXPECT_EQ(focused, fields[c.Field]);
    // Nothing was written, not even the values before the bad one.
    EXPECT_TRUE(Window->ShowGrid());
    // These were all set at the top of the loop. A value written before the check had finished
    // would show up as a difference here.
    EXPECT_EQ(double(Window->GridSize1()), 0.1);
    EXPECT_EQ(Window->Workspace()->GapBetweenBands(), 3);
    EXPECT_EQ(Window->MemoFontSize(), 10);
  }
}

TEST_F(DesignerOptionsDialog, CancelAfterChoosingColoursLeavesTheColours) {
  Window->SetWorkspaceColor(TColor(0x102030));
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           Dialogs.Queue(ColorAnswer(TColor(0x0000FF)));
                           Click(d.WorkspaceB);
                           // The chosen colour goes into the dialog's own field at once. The
                           // window is to receive it only at OK, which this test does not click.
                           EXPECT_EQ(d.FWColor, TColor(0x0000FF));
                           // A cancelled colour dialog keeps the colour.
                           Dialogs.AnswerCancel();
                           Click(d.ToolB);
                           // This is the colour the window had when the dialog opened, as the test
                           // sets no tools colour.
                           EXPECT_EQ(d.FTColor, clWindow);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  EXPECT_EQ(Window->WorkspaceColor(), TColor(0x102030));
  EXPECT_EQ(Window->ToolsColor(), clWindow);
}

TEST_F(DesignerOptionsDialog, TheSwatchesShowTheChosenColours) {
  TfrxOptionsEditor d(Window);
  RunModal(d, {[&] {
                 Dialogs.Queue(ColorAnswer(TColor(0x0000FF)));
                 Click(d.WorkspaceB);
               },
               [&] {
                 // The pixels are read in a step of their own, after the one that chose the
                 // colour, and not straight after the click.
                 TBitmap b;
                 GrabControl(d.WorkspacePB, &b);
                 // The point (40, 10) lies inside the swatch and shows the colour itself. The
                 // corner at (0, 0) belongs to the frame, whose colour 8421504 is the grey
                 // 0x808080.
                 EXPECT_EQ(b.Canvas()->Pixel(40, 10), TColor(0x0000FF));
                 EXPECT_EQ(b.Canvas()->Pixel(0, 0), TColor(8421504));
                 GrabControl(d.ToolPB, &b);
                 // clWindow is a system colour constant and not an RGB value, while a pixel read
                 // from a bitmap is RGB. It has to be converted before the two can be compared.
                 EXPECT_EQ(b.Canvas()->Pixel(40, 10), TColor(ColorToRGB(clWindow)));
                 Click(d.CancelB);
               }});
}

TEST_F(DesignerOptionsDialog, RestoreDefaultsRestoresThenWritesTheDefaultsBack) {
  SetKnownValues();
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           // What was typed before is replaced by the defaults.
                           TypeInto(d.CME, u"0.7");
                           Click(d.LCDCB);
                           // There is no later step that clicks OK. The button itself must close
                           // the dialog, with mrOk as the result.
                           Click(d.RestoreDefaultsB);
                         }}),
            mrOk);
  // One restore and no more, and with RestoreMainForm false, as the next line checks.
  ASSERT_EQ(Window->Restores.size(), 1u);
  EXPECT_EQ(Window->Restores[0], false);
  EXPECT_EQ(Window->Units(), duCM);
  // Three values compete for this setting: 0.2 from the window, the typed 0.7 and the default 0.1.
  // Only the default may be left.
  EXPECT_EQ(double(Window->GridSize1()), 0.1);
  EXPECT_EQ(double(Window->GridSize2()), 0.1);
  EXPECT_EQ(double(Window->GridSize4()), 4);
  EXPECT_TRUE(Window->ShowGrid());
  EXPECT_TRUE(Window->DropFields());
  EXPECT_EQ(Window->Workspace()->GapBetweenBands(), 4);
  EXPECT_EQ(U8(Window->CodeWindow()->Font()->Name()), "Courier New");
  EXPECT_EQ(Window->CodeWindow()->Font()->Size(), 10);
  EXPECT_EQ(U8(Window->MemoFontName()), "Arial");
  EXPECT_EQ(Window->WorkspaceColor(), clWindow);
  EXPECT_EQ(Window->ToolsColor(), clWindow);
  EXPECT_FALSE(Window->Workspace()->GridLCD());
}

// The numbers are checked before the restore and not only at the final write. With "x" as the gap,
// RestoreState must not be called with RestoreDefault at all, and the window keeps its known
// values.
TEST_F(DesignerOptionsDialog, RestoreDefaultsWithABadNumberRestoresNothing) {
  SetKnownValues();
  TfrxOptionsEditor d(Window);
  EXPECT_EQ(RunModal(d, {[&] {
                           TypeInto(d.GapE, u"x");
                           Click(d.RestoreDefaultsB);
                         },
                         [&] {
                           EXPECT_TRUE(d.Visible());
                           EXPECT_EQ(Screen->ActiveControl(), d.GapE);
                           Click(d.CancelB);
                         }}),
            mrCancel);
  EXPECT_TRUE(Window->Restores.empty());
  EXPECT_EQ(Window->Units(), duInches);
  // The one message is the error about the gap. Cancelling afterwards asks nothing more.
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
}

TEST_F(DesignerOptionsDialog, TheCustomColourIsAddedAfreshAtEveryOpening) {
  TfrxOptionsEditor d(Window);
  // The same dialog object is shown twice on purpose. If each opening added its colour without
  // clearing the list, the second round would find two entries.
  for (int i = 0; i < 2; ++i) {
    RunModal(d, {[&] {
                   Dialogs.AnswerCancel();
                   Click(d.WorkspaceB);
                   Click(d.CancelB);
                 }});
    EXPECT_EQ(d.ColorDialog->CustomColors()->Count(), 1);
    // The entry has the form name=value, with the colour as six hexadecimal digits.
    EXPECT_EQ(U8(d.ColorDialog->CustomColors()->Strings(0)),
              "ColorA=" + U8(IntToHex(Integer(ColorToRGB(clBtnFace)), 6)));
  }
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  // The count is checked in the second request as well, so the list was already right when the
  // colour dialog opened and not merely afterwards.
  EXPECT_EQ(Dialogs.Shown()[1].CustomColors.size(), 1u);
}

// --- tab order

// A dialog control over a platform control: a button, an edit, a label (not windowed) or a
// panel that holds other controls.
enum TTestControlKind { tkButton, tkEdit, tkLabel, tkPanel };

// Pairs a report component with a platform control of the wanted kind, so the tab order tests can
// mix windowed controls, labels and containers without the real dialog controls.
class TTestDialogControl : public TfrxDialogControl {
 public:
  TTestDialogControl(TfrxComponent* AParent, const String& AName, TTestControlKind Kind)
      : TfrxDialogControl(AParent), FKind(Kind) {
    // All four kinds have a case. A new kind needs one too, or the null pointer would go on to
    // frxControlPeer.
    TControl* c = nullptr;
    switch (Kind) {
      case tkButton: c = new TButton(nullptr); break;
      case tkEdit: c = new TEdit(nullptr); break;
      case tkLabel: c = new TLabel(nullptr); break;
      case tkPanel: c = new TPanel(nullptr); break;
    }
    // The component gets its parent and name before InitControl connects the platform control to
    // it.
    SetParent(AParent);
    SetName(AName);
    InitControl(frxControlPeer(c));
  }
  String GetDescription() const override {
    // Indexed by FKind, so the names must stand in the order of the enumeration. They appear in
    // the dialog's list after the colon, as in "OkButton: Button".
    static const char16_t* const names[] = {u"Button", u"Edit", u"Label", u"Panel"};
    return names[FKind];
  }

 private:
  TTestControlKind FKind;
};

// Runs the tab order dialog against a test designer with one dialog page. The tests compare three
// things: the lines of the list, the order of the page's child objects and the TabOrder of the
// platform controls. A move has to change all of them together.
class TabOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    Report = std::make_unique<TfrxReport>(nullptr);
    Page = new TfrxDialogPage(Report.get());
    Page->SetName(u"Dialog1");
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
  }
  // The designer was built on the report and its page, so it goes first. Events still queued are
  // run after both are gone.
  void TearDown() override {
    Designer.reset();
    Report.reset();
    ProcessPendingEvents();
  }
  // The new control is handed to Parent and belongs to it. The returned pointer is only for
  // looking at it later.
  TTestDialogControl* Add(TfrxComponent* Parent, const char16_t* Name, TTestControlKind Kind) {
    return new TTestDialogControl(Parent, Name, Kind);
  }
  static std::vector<std::string> Names(TList* L) {
    std::vector<std::string> v;
    // The list holds untyped pointers. The cast is valid for the child lists of components, which
    // is what the tests pass in. Labels are included here, unlike in the dialog's list.
    for (Integer i = 0; i < L->Count(); ++i) v.push_back(U8(static_cast<TfrxComponent*>(L->Items(i))->Name()));
    return v;
  }
  static std::vector<std::string> Lines(TStrings* L) {
    std::vector<std::string> v;
    for (Integer i = 0; i < L->Count(); ++i) v.push_back(U8(L->Strings(i)));
    return v;
  }
  // For windowed controls only: the cast gives null for a label, which has no tab order.
  static Integer TabOrderOf(TfrxDialogControl* C) { return ObjectAs<TWinControl>(C->Control())->TabOrder(); }

  std::unique_ptr<TfrxReport> Report;
  TfrxDialogPage* Page = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
};

using TabOrderEditor = TabOrderTest;

TEST_F(TabOrderEditor, ListsThePagesWindowedControlsAndMovesThemPastLabelsThatKeepTheirPlaces) {
  auto* ok = Add(Page, u"OkButton", tkButton);
  Add(Page, u"NameLabel", tkLabel);
  auto* name = Add(Page, u"NameEdit", tkEdit);
  Add(Page, u"CityLabel", tkLabel);
  auto* city = Add(Page, u"CityEdit", tkEdit);
  auto* panel = Add(Page, u"Panel1", tkPanel);
  // A child of the panel and not of the page, so it must be missing from the list while the panel
  // itself is in it.
  Add(panel, u"Inner", tkEdit);
  TfrxTabOrderEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           Shot(d, "tab-order.png");
                           EXPECT_EQ(d.ParentComponent(), Page);
                           EXPECT_EQ(Lines(d.ControlsLB->Items()),
                                     (std::vector<std::string>{"OkButton: Button", "NameEdit: Edit", "CityEdit: Edit",
                                                               "Panel1: Panel"}));
                           // The OK button goes last: three moves down.
                           ClickLine(d.ControlsLB, 0);
                           // Each move swaps the button with the next windowed control and jumps
                           // over the label between them. The children go from OkButton,
                           // NameLabel, NameEdit, CityLabel, CityEdit, Panel1 to NameEdit,
                           // NameLabel, CityEdit, CityLabel, Panel1, OkButton. The labels stay at
                           // positions 1 and 3.
                           for (int i = 0; i < 3; ++i) Click(d.DownB);
                           // At the end it stays there.
                           Click(d.DownB);
                           // The selection moves along with the line, which is why repeated clicks
                           // push the same control further.
                           EXPECT_EQ(d.ControlsLB->ItemIndex(), 3);
                         },
                         [&] {
                           EXPECT_EQ(Lines(d.ControlsLB->Items()),
                                     (std::vector<std::string>{"NameEdit: Edit", "CityEdit: Edit", "Panel1: Panel",
                                                               "OkButton: Button"}));
                           // The child list and the tab orders have changed while the dialog is
                           // still open. Moves take effect at once, and OK only keeps them.
                           EXPECT_EQ(Names(Page->Objects()),
                                     (std::vector<std::string>{"NameEdit", "NameLabel", "CityEdit", "CityLabel",
                                                               "Panel1", "OkButton"}));
                           EXPECT_EQ(TabOrderOf(name), 0);
                           EXPECT_EQ(TabOrderOf(city), 1);
                           EXPECT_EQ(TabOrderOf(panel), 2);
                           EXPECT_EQ(TabOrderOf(ok), 3);
                           // Up from the second line, and nothing from the first.
                           ClickLine(d.ControlsLB, 1);
                           Click(d.UpB);
                           Click(d.UpB);
                           EXPECT_EQ(d.ControlsLB->ItemIndex(), 0);
                           EXPECT_EQ(TabOrderOf(city), 0);
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(Names(Page->Objects()),
            (std::vector<std::string>{"CityEdit", "NameLabel", "NameEdit", "CityLabel", "Panel1", "OkButton"}));
}

TEST_F(TabOrderEditor, ASelectedPanelListsItsChildren) {
  Add(Page, u"Edit1", tkEdit);
  auto* panel = Add(Page, u"Panel1", tkPanel);
  Add(panel, u"Edit2", tkEdit);
  Add(panel, u"Label1", tkLabel);
  auto* b = Add(panel, u"Button1", tkButton);
  // With a single container selected, the dialog works on that container's children and not on the
  // page's.
  Designer->Select({panel});
  TfrxTabOrderEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.ParentComponent(), panel);
                           EXPECT_EQ(Lines(d.ControlsLB->Items()),
                                     (std::vector<std::string>{"Edit2: Edit", "Button1: Button"}));
                           // The saved order has all three children, the label included, though
                           // only two are listed. Restoring the order needs the labels' places as
                           // well.
                           EXPECT_EQ(d.OldOrder()->Count(), 3);
                           ClickLine(d.ControlsLB, 1);
                           Click(d.UpB);
                           Click(d.OkB);
                         }}),
            mrOk);
  // The button and the edit have changed places around the label, which stays in the middle.
  EXPECT_EQ(Names(panel->Objects()), (std::vector<std::string>{"Button1", "Label1", "Edit2"}));
  EXPECT_EQ(TabOrderOf(b), 0);
}

TEST_F(TabOrderEditor, CancelAndTheTitleBarCloseRestoreTheChildListExactly) {
  for (bool titleBar : {false, true}) {
    SCOPED_TRACE(titleBar);
    // Deleting a component takes it out of the page's child list, so the loop runs over a copy.
    for (TfrxComponent* c : frxListCopy<TfrxComponent>(Page->Objects())) delete c;
    for (const char16_t* n : {u"A", u"B", u"C", u"D"}) Add(Page, n, tkEdit);
    Add(Page, u"L", tkLabel);
    Add(Page, u"E", tkButton);
    const std::vector<std::string> before = Names(Page->Objects());
    TfrxTabOrderEditorForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             ClickLine(d.ControlsLB, 0);
                             Click(d.DownB);
                             Click(d.DownB);
                             ClickLine(d.ControlsLB, 4);
                             Click(d.UpB);
                             // Makes sure there is something to undo. Without it the final
                             // comparison would also pass if the moves had done nothing.
                             EXPECT_NE(Names(Page->Objects()), before);
                           },
                           [&] {
                             // Both ways of leaving must give mrCancel and the saved order, so
                             // closing by the title bar does not count as accepting.
                             if (titleBar) SimulateWindowClose(&d);
                             else Click(d.CancelB);
                           }}),
              mrCancel);
    EXPECT_EQ(Names(Page->Objects()), before);
  }
}

TEST_F(TabOrderEditor, PagesWithoutWindowedControlsWithNoneAndWithFiveHundred) {
  // Labels only, then nothing: an empty list whose buttons do nothing.
  for (bool labels : {true, false}) {
    for (TfrxComponent* c : frxListCopy<TfrxComponent>(Page->Objects())) delete c;
    if (labels)
      for (const char16_t* n : {u"L1", u"L2"}) Add(Page, n, tkLabel);
    TfrxTabOrderEditorForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             // The buttons are clicked with no line selected, and the child count
                             // after the dialog must be what it was.
                             EXPECT_EQ(d.ControlsLB->Items()->Count(), 0);
                             Click(d.UpB);
                             Click(d.DownB);
                             Click(d.OkB);
                           }}),
              mrOk);
    EXPECT_EQ(Page->Objects()->Count(), labels ? 2 : 0);
  }
  // The page is empty again after the second round above. Every fifth control is a label, Edit5,
  // Edit10 and so on to Edit500, which makes 100 labels and 400 edits.
  for (Integer i = 0; i < 500; ++i) Add(Page, (u"Edit" + IntToStr(i + 1)).c_str(), i % 5 == 4 ? tkLabel : tkEdit);
  // Index 498 is Edit499, the last windowed control, since 498 % 5 is 3. Edit500 after it is a
  // label.
  auto* last = static_cast<TfrxDialogControl*>(Page->Objects()->Items(498));
  TfrxTabOrderEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.ControlsLB->Items()->Count(), 400);
                           d.ControlsLB->SetFocus();
                           SimulateKey(d.ControlsLB, VK_END);
                           ASSERT_EQ(d.ControlsLB->ItemIndex(), 399);
                           Click(d.UpB);
                           Click(d.OkB);
                         }}),
            mrOk);
  // Edit499 has changed places with Edit498, so its tab order drops from 399 to 398 and its index
  // in the child list from 498 to 497. The label Edit500 keeps the last place.
  EXPECT_EQ(TabOrderOf(last), 398);
  EXPECT_EQ(U8(static_cast<TfrxComponent*>(Page->Objects()->Items(497))->Name()), "Edit499");
  EXPECT_EQ(U8(static_cast<TfrxComponent*>(Page->Objects()->Items(499))->Name()), "Edit500");
}

// --- connections

class ConnectionsTest : public ::testing::Test {
 protected:
  // The registry store is redirected to a file in a temporary folder before any dialog is made, so
  // the tests do not touch the user's own settings. The process number in the name keeps test
  // processes that run at the same time apart.
  void SetUp() override {
    StartReportLibrary();
    Dir = std::filesystem::temp_directory_path() / ("fenwic-conn-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Dir);
    // The file lies in a subfolder of its own, so that one test can move that folder away and make
    // writing fail.
    std::filesystem::create_directories(Dir / "store");
    SetRegistryStoreFileName(Utf8ToString((Dir / "store" / "registry.txt").string()));
    Report = std::make_unique<TfrxReport>(nullptr);
  }
  // The store's file name is changed before the folder is deleted, so the store no longer refers
  // to a file in it.
  void TearDown() override {
    Report.reset();
    SetRegistryStoreFileName(String());
    std::filesystem::remove_all(Dir);
    ProcessPendingEvents();
  }
  // Creates the key if it is missing. Values already there stay, so a test can add to them.
  void WriteUser(std::initializer_list<std::pair<const char16_t*, const char16_t*>> Values) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(frxConnectionsKey, true));
    for (const auto& [n, v] : Values) reg.WriteString(n, v);
  }
  // The user's connections as "name=string".
  static std::vector<std::string> UserValues() {
    TRegistry reg(KEY_READ);
    std::vector<std::string> r;
    // A key that does not exist counts as having no connections. That differs from a key that
    // cannot be read only in the eyes of the reader, not in the result.
    if (!reg.OpenKeyReadOnly(frxConnectionsKey)) return r;
    for (const auto& v : reg.ReadStringValues()) r.push_back(U8(v.Name + u"=" + v.Value));
    return r;
  }
  static std::vector<std::string> Items(TListView* LV) {
    std::vector<std::string> r;
    for (Integer i = 0; i < LV->Items()->Count(); ++i) {
      TListItem* it = LV->Items()->Item(i);
      std::string s = U8(it->Caption());
      // Gives a whole row as one string, such as "Sales|User|ADO Database|...", so a test compares
      // all the columns at once.
      for (Integer k = 0; k < it->SubItems()->Count(); ++k) s += "|" + U8(it->SubItems()->Strings(k));
      r.push_back(s);
    }
    return r;
  }
  // Drives the item dialog the next click opens: Edit runs on it, then OK or Cancel.
  void OnItemDialog(std::function<void(TfrxConnectionItemEdit&)> Edit, bool Ok = true) {
    // Must be called before the click that opens the item dialog, because that click blocks until
    // the dialog closes. The queued call runs from the item dialog's own message loop. Edit and Ok
    // are captured by value, since this function has long returned by then.
    Application->QueueCall([this, Edit, Ok] {
      TfrxConnectionItemEdit* e = frxConnectionItemEdit;
      // Null means the click opened no dialog. The failure is recorded and nothing is clicked, as
      // there is nothing to close.
      if (!e) {
        ADD_FAILURE() << "no item dialog open";
        return;
      }
      ItemDialogOpened = true;
      Edit(*e);
      Click(Ok ? e->OkB : e->CancelB);
    });
  }
  // Selects line Index of the list as the keyboard does.
  static void Choose(TListView* LV, Integer Index) {
    LV->SetFocus();
    LV->SetItemIndex(Index);
    ASSERT_EQ(LV->ItemIndex(), Index);
  }

  std::filesystem::path Dir;
  std::unique_ptr<TfrxReport> Report;
  TTestDialogResponder Dialogs;
  // Set by the queued call and not reset, so it tells whether an item dialog was opened at any
  // time in the test.
  bool ItemDialogOpened = false;
};

using ConnectionEditors = ConnectionsTest;

TEST_F(ConnectionEditors, ListsTheUsersConnectionsAndWritesBackExactlyTheListedOnes) {
  // The second name contains a backslash and an equals sign. It must be treated as a plain value
  // name, neither as a key path nor cut at the equals sign.
  WriteUser({{u"Sales", u"Provider=A;Data Source=sales.db"}, {u"a\\b=c", u"x"}});
  {
    TRegistry reg;
    reg.OpenKey(frxConnectionsKey, false);
    reg.WriteInteger(u"Count", 3);  // no connection
  }
  TfrxConnEditorForm d(nullptr);
  d.Report = Report.get();
  EXPECT_EQ(RunModal(d, {[&] {
                           Shot(d, "connections.png");
                           EXPECT_EQ(U8(d.Caption()), "Connections");
                           EXPECT_EQ(U8(d.OKB->Caption()), "Close");
                           EXPECT_EQ(U8(d.EditB->Caption()), "Edit");
                           EXPECT_EQ(U8(d.ConnLV->Columns()->Items(0)->Caption()), "Name");
                           EXPECT_TRUE(d.ConnLV->GridLines());
                           EXPECT_TRUE(d.ConnLV->RowSelect());
                           EXPECT_TRUE(d.ConnLV->HotTrack());
                           EXPECT_EQ(Items(d.ConnLV),
                                     (std::vector<std::string>{"Sales|User|ADO Database|Provider=A;Data Source=sales.db",
                                                               "a\\b=c|User|ADO Database|x"}));
                           Choose(d.ConnLV, 0);
                           Click(d.TestB);  // does nothing
                           Click(d.OKB);
                         }}),
            mrOk);
  // The row chosen in the step is no longer selected once the dialog has closed.
  EXPECT_EQ(d.ConnLV->Selected(), nullptr);
  EXPECT_EQ(UserValues(), (std::vector<std::string>{"Sales=Provider=A;Data Source=sales.db", "a\\b=c=x"}));
  TRegistry reg(KEY_READ);
  reg.OpenKeyReadOnly(frxConnectionsKey);
  // The integer was not listed, so it was not written back. The dialog replaces the whole content
  // of the key with its rows and does not merge them into it.
  EXPECT_FALSE(reg.ValueExists(u"Count"));
}

TEST_F(ConnectionEditors, NewEditAndDeleteWithTheConfirmation) {
  WriteUser({{u"Old", u"one"}, {u"Gone", u"two"}});
  // Appends a fixed mark, so the test can see that the text went through the handler and came back
  // into the edit.
  Report->OnEditConnection = [](const String& S) { return S + u";Edited"; };
  TfrxConnEditorForm d(nullptr);
  d.Report = Report.get();
  EXPECT_EQ(RunModal(d, {[&] {
                           OnItemDialog([&](TfrxConnectionItemEdit& e) {
                             Shot(e, "connection-item.png");
                             EXPECT_EQ(e.Report, Report.get());
                             // The machine's scope cannot be written here.
                             EXPECT_FALSE(e.SystemRB->Enabled());
                             EXPECT_TRUE(e.UserRB->Checked());
                             EXPECT_EQ(U8(e.UserRB->Hint()), "Generic applications");
                             EXPECT_FALSE(e.OkB->Enabled());  // no name yet
                             TypeInto(e.NameE, u"Fresh");
                             EXPECT_TRUE(e.OkB->Enabled());
                             TypeInto(e.ConnE, u"Provider=B");
                             Click(e.ConnB);
                             EXPECT_EQ(U8(e.ConnE->Text()), "Provider=B;Edited");
                           });
                           Click(d.NewB);
                           EXPECT_TRUE(ItemDialogOpened);
                           EXPECT_EQ(frxConnectionItemEdit, nullptr);
                           // The new row is added after "Old" and "Gone" and becomes the current
                           // one.
                           EXPECT_EQ(d.ConnLV->ItemIndex(), 2);
                         },
                         [&] {
                           Choose(d.ConnLV, 0);
                           OnItemDialog([&](TfrxConnectionItemEdit& e) {
                             EXPECT_EQ(U8(e.NameE->Text()), "Old");
                             EXPECT_EQ(U8(e.ConnE->Text()), "one");
                             EXPECT_TRUE(e.UserRB->Checked());
                             TypeInto(e.NameE, u"Renamed");
                           });
                           Click(d.EditB);
                         },
                         [&] {
                           // Cancelled edits change nothing.
                           Choose(d.ConnLV, 1);
                           OnItemDialog([&](TfrxConnectionItemEdit& e) { TypeInto(e.NameE, u"Nope"); }, false);
                           Click(d.EditB);
                         },
                         [&] {
                           Choose(d.ConnLV, 1);
                           Dialogs.Answer(mrNo);
                           Click(d.DeleteB);
                           // Answering No keeps all three rows. The same row is then still
                           // selected, so the second click asks about it again.
                           EXPECT_EQ(d.ConnLV->Items()->Count(), 3);
                           Dialogs.Answer(mrYes);
                           Click(d.DeleteB);
                           EXPECT_EQ(d.ConnLV->Items()->Count(), 2);
                         },
                         [&] { Click(d.OKB); }}),
            mrOk);
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  // The question names "Gone", which also shows that the cancelled rename to "Nope" left no trace
  // in the list.
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Delete connection Gone?");
  EXPECT_EQ(Dialogs.Shown()[0].Buttons, mbYesNo);
  // The renamed connection keeps its place and its string. The new one follows with the text that
  // the handler returned.
  EXPECT_EQ(UserValues(), (std::vector<std::string>{"Renamed=one", "Fresh=Provider=B;Edited"}));
}

TEST_F(ConnectionEditors, CreatedByClassNameTheReportIsSetThroughItsPublishedProperty) {
  for (const char16_t* cls : {u"TfrxConnEditorForm", u"TfrxConnectionItemEdit"}) {
    std::unique_ptr<TObject> o(CreateObjectByClassName(cls, nullptr));
    // The lookup goes through the published type information and accepts only a property of class
    // type. Null means that the property is not published under this name.
    PPropInfo p = GetPropInfo(o.get(), u"Report", TTypeKinds{tkClass});
    ASSERT_NE(p, nullptr) << U8(cls);
    SetObjectProp(o.get(), p, Report.get());
    if (auto* list = ObjectAs<TfrxConnEditorForm>(o.get())) EXPECT_EQ(list->Report, Report.get());
    if (auto* item = ObjectAs<TfrxConnectionItemEdit>(o.get())) EXPECT_EQ(item->Report, Report.get());
  }
}

TEST_F(ConnectionEditors, WithoutOnEditConnectionTheButtonDoesNothing) {
  TfrxConnectionItemEdit e(nullptr);
  e.Report = Report.get();
  e.ConnE->SetText(u"keep");
  Click(e.ConnB);
  EXPECT_EQ(U8(e.ConnE->Text()), "keep");
  // The second way to have no handler: no report at all, where the first half had a report without
  // a handler. The dialog is not shown in either case.
  e.Report = nullptr;
  Click(e.ConnB);
  EXPECT_EQ(U8(e.ConnE->Text()), "keep");
}

TEST_F(ConnectionEditors, TwoEqualNamesAreBothListedAndTheLaterOneWins) {
  TfrxConnEditorForm d(nullptr);
  EXPECT_EQ(RunModal(d, {[&] {
                           for (const char16_t* s : {u"first", u"second"}) {
                             OnItemDialog([s](TfrxConnectionItemEdit& e) {
                               TypeInto(e.NameE, u"Same");
                               TypeInto(e.ConnE, s);
                             });
                             // Each item dialog is finished before its click returns, so the two
                             // entries are made strictly one after the other.
                             Click(d.NewB);
                           }
                           EXPECT_EQ(d.ConnLV->Items()->Count(), 2);
                           // Escape closes the list like its Close button, with mrOk, and the rows
                           // are written.
                           SimulateKey(d.ConnLV, VK_ESCAPE);
                         }}),
            mrOk);
  // The list allows equal names, but the registry holds one value per name. Of the two rows, the
  // one lower in the list remains.
  EXPECT_EQ(UserValues(), (std::vector<std::string>{"Same=second"}));
}

TEST_F(ConnectionEditors, EscAndCloseWriteTheTitleBarCloseDiscards) {
  for (int way : {0, 1, 2}) {
    SCOPED_TRACE(way);
    // Two of the three ways delete the only connection, so each round starts again from a new
    // store with the single value A.
    std::filesystem::remove(Dir / "store" / "registry.txt");
    WriteUser({{u"A", u"a"}});
    TfrxConnEditorForm d(nullptr);
    const TModalResult r = RunModal(d, {[&] {
                                          Choose(d.ConnLV, 0);
                                          Dialogs.Answer(mrYes);
                                          Click(d.DeleteB);
                                        },
                                        [&] {
                                          if (way == 0) SimulateKey(d.ConnLV, VK_ESCAPE);
                                          else if (way == 1) Click(d.OKB);
                                          else SimulateWindowClose(&d);
                                        }});
    EXPECT_EQ(r, way == 2 ? mrCancel : mrOk);
    // Escape and Close write the emptied list. Closing by the title bar leaves the stored
    // connection alone, though its row was already deleted in the dialog.
    EXPECT_EQ(UserValues().size(), way == 2 ? 1u : 0u);
  }
}

TEST_F(ConnectionEditors, AStoreThatCannotBeWrittenKeepsItsValuesAndTheDialogOpen) {
  WriteUser({{u"A", u"a"}});
  const auto store = Dir / "store";
  const auto moved = Dir / "moved";
  TfrxConnEditorForm d(nullptr);
  EXPECT_EQ(RunModal(d, {[&] {
                           OnItemDialog([&](TfrxConnectionItemEdit& e) { TypeInto(e.NameE, u"B"); });
                           Click(d.NewB);
                           // The store's folder becomes a file: no write can succeed.
                           std::filesystem::rename(store, moved);
                           // The temporary stream is closed at the end of the statement, so the
                           // file is complete before the click on Close.
                           std::ofstream(store.string()) << "x";
                           Click(d.OKB);
                         },
                         [&] {
                           EXPECT_TRUE(d.Visible());
                           ASSERT_EQ(Dialogs.Shown().size(), 1u);
                           const std::string msg = U8(Dialogs.Shown()[0].Text);
                           // A search limited to position 0 tests that the text begins with "User:
                           // ". What follows is left open, as it depends on the system.
                           EXPECT_EQ(msg.rfind("User: ", 0), 0u) << msg;
                           EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtError);
                           EXPECT_EQ(d.ConnLV->Items()->Count(), 2);
                           // Put back, Close writes.
                           std::filesystem::remove(store);
                           std::filesystem::rename(moved, store);
                           Click(d.OKB);
                         }}),
            mrOk);
  // B was given only a name, so it is stored with an empty string. Both rows outlasted the failed
  // attempt.
  EXPECT_EQ(UserValues(), (std::vector<std::string>{"A=a", "B="}));
}

TEST_F(ConnectionEditors, ThousandsOfConnectionsAndLongStringsGoThroughOneWrite) {
  {
    TRegistry reg;
    std::vector<TRegistry::TStringValue> values;
    // Ten thousand short values and one string of 1048576 characters. They are stored by one
    // replacing call, not by 10001 separate writes.
    for (Integer i = 0; i < 10000; ++i) values.push_back({u"Conn" + IntToStr(i), u"Data Source=" + IntToStr(i)});
    values.push_back({u"Big", String(1 << 20, u'x')});
    reg.ReplaceStringValues(frxConnectionsKey, values);
  }
  TfrxConnEditorForm d(nullptr);
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.ConnLV->Items()->Count(), 10001);
                           Click(d.OKB);
                         }}),
            mrOk);
  const std::vector<std::string> v = UserValues();
  ASSERT_EQ(v.size(), 10001u);
  // The order of the values is kept through reading, listing and writing: the short ones fill
  // positions 0 to 9999 and the long one comes last.
  EXPECT_EQ(v[9999], "Conn9999=Data Source=9999");
  // Four characters for "Big=" and 1048576 for the value. Each x is one byte in UTF-8, so nothing
  // was cut off.
  EXPECT_EQ(v[10000].size(), std::string("Big=").size() + (1u << 20));
}

// --- the registry store's replacing write

TEST(RegistryStoreReplace, ReplacesEveryValueInOneWriteAndKeepsThemWhenTheWriteFails) {
  const auto dir = std::filesystem::temp_directory_path() / ("fenwic-regrep-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "s");
  const String file = Utf8ToString((dir / "s" / "r.txt").string());
  SetRegistryStoreFileName(file);
  {
    TRegistry reg;
    // Opens a subkey of \K, so Old and N are written there and not into \K itself. The replace
    // that follows is aimed at the parent.
    ASSERT_TRUE(reg.OpenKey(u"\\K\\Sub", true));
    reg.WriteString(u"Old", u"1");
    reg.WriteInteger(u"N", 5);
    // Names are compared without regard to case, so x and X are the same name. X=3 takes over the
    // place of x=1 at the front, with the later spelling, and Y=2 follows. The empty name is
    // accepted like any other.
    reg.ReplaceStringValues(u"\\K", {{u"x", u"1"}, {u"Y", u"2"}, {u"X", u"3"}, {u"", u"default"}});
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\K"));
    std::vector<std::string> got;
    for (const auto& v : reg.ReadStringValues()) got.push_back(U8(v.Name + u"=" + v.Value));
    // A later value of a name takes the first one's place; the subkey stays.
    EXPECT_EQ(got, (std::vector<std::string>{"X=3", "Y=2", "=default"}));
    EXPECT_TRUE(reg.KeyExists(u"\\K\\Sub"));
    // Not the user's root: refused.
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_THROW(machine.ReplaceStringValues(u"\\K", {{u"a", u"b"}}), ERegistryException);
  }
  // The bytes are read before the folder is moved, to be compared with the file after the failed
  // writes.
  const std::string before = ReadFileBytes(file);
  std::filesystem::rename(dir / "s", dir / "t");
  std::ofstream((dir / "s").string()) << "x";
  {
    TRegistry reg;
    EXPECT_THROW(reg.ReplaceStringValues(u"\\K", {{u"z", u"9"}}), ERegistryException);
    // The same failure for a key that does not exist yet. A failed write must not leave the new
    // key behind, which is checked below once the store is back.
    EXPECT_THROW(reg.ReplaceStringValues(u"\\New\\Key", {{u"z", u"9"}}), ERegistryException);
  }
  std::filesystem::remove(dir / "s");
  std::filesystem::rename(dir / "t", dir / "s");
  EXPECT_EQ(ReadFileBytes(file), before);
  {
    // The registry is asked as well as the file, because values kept in memory could differ from
    // the unchanged bytes on disk.
    TRegistry reg(KEY_READ);
    EXPECT_FALSE(reg.KeyExists(u"\\New"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\K"));
    // The three values of the successful replace, with no z among them.
    EXPECT_EQ(reg.ReadStringValues().size(), 3u);
  }
  SetRegistryStoreFileName(String());
  std::filesystem::remove_all(dir);
}

// --- about box

using AboutBox = ::testing::Test;

TEST_F(AboutBox, BorderlessWithTheVersionAndLinksThatOpenThroughTheShell) {
  StartReportLibrary();
  std::vector<std::string> opened;
  // Collects the targets instead of opening a browser or mail program, and returns true to report
  // success. The handler refers to a local vector, so the old handler must be put back before the
  // test ends.
  TShellOpenHandler old = SetShellOpenHandler([&](const String& Target, const String&) {
    opened.push_back(U8(Target));
    return true;
  });
  TfrxAboutForm d(nullptr);
  EXPECT_EQ(d.BorderStyle(), bsNone);
  EXPECT_EQ(d.Color(), clWindow);
  EXPECT_EQ(d.Position(), poScreenCenter);
  // KeyPreview lets the form see a key before the focused control does. The last step sends Escape
  // to the button and expects the form to close with mrCancel.
  EXPECT_TRUE(d.KeyPreview());
  EXPECT_EQ(RunModal(d, {[&] {
                           Shot(d, "about.png");
                           EXPECT_EQ(U8(d.Label1->Caption()), "DiraZezari");
                           // A negative height gives the size of the characters without the
                           // internal leading.
                           EXPECT_EQ(d.Label1->Font()->Height(), -24);
                           EXPECT_NE(U8(d.Label2->Caption()).find(U8(FenwicVersion)), std::string::npos);
                           EXPECT_EQ(d.Label5->Cursor(), crHandPoint);
                           EXPECT_TRUE(d.Label7->Font()->Style().Contains(fsUnderline));
                           Click(d.Label5);
                           Click(d.Label7);
                           Click(d.Label9);
                           Click(d.Label4);  // no link
                         },
                         [&] { SimulateKey(d.Button1, VK_ESCAPE); }}),
            mrCancel);
  SetShellOpenHandler(old);
  // Three targets in the order of the clicks, and none from Label4. The web page is opened as it
  // is, while the two mail addresses get the prefix "mailto:".
  EXPECT_EQ(opened, (std::vector<std::string>{U8(FenwicWebPage), "mailto:" + U8(FenwicSalesMail),
                                              "mailto:" + U8(FenwicSupportMail)}));
}

TEST_F(AboutBox, OKCloses) {
  StartReportLibrary();
  TfrxAboutForm d(nullptr);
  // The button gives mrOk, unlike Escape in the test above, which gives mrCancel.
  EXPECT_EQ(RunModal(d, {[&] { Click(d.Button1); }}), mrOk);
}

}  // namespace
