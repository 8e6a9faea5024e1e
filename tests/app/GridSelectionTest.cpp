// The main list of the people sample as a user works it: the row painted as selected is the row
// that Open and Delete act on, after Find, a reload and a sort; the pop-up menu's shortcuts
// reach the grid as key events of the toolkit while it has the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/UITest.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {


class GridSelection : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    StartWithoutDialogs();
    AddSamplePeopleAnsweringNo(3);
    Grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
    ASSERT_NE(Grid, nullptr);
    Grid->dbExecute();
    ASSERT_EQ(Grid->RowCount(), 3);
    Clipboard()->SetAsText(u"before");
  }

  // The rows painted as selected, read from the grid's pixels: a row counts when one of its
  // visible cells is not filled with the grid's own colour near its right edge, in the middle
  // (where no text, grid line or focus frame is drawn).
  std::vector<Integer> PaintedRows() {
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(Grid, &shot);
    const TColor plain = static_cast<TColor>(ColorToRGB(Grid->Color()));
    std::vector<Integer> rows;
    for (Integer r = 0; r < Grid->RowCount(); ++r) {
      bool painted = false;
      for (Integer c = 0; c < Grid->Columns()->Count() && !painted; ++c) {
        if (!Grid->Columns()->Item(c)->Visible()) continue;
        const TRect cell = Grid->GetCellRect(c, r);
        painted = shot.Canvas()->Pixel(cell.Right - 4, (cell.Top + cell.Bottom) / 2) != plain;
      }
      if (painted) rows.push_back(r);
    }
    return rows;
  }
  // The name shown in a row of the list.
  std::string NameIn(Integer Row) { return U8(Grid->Cells(2, Row)); }
  // The painted selection is one row, and it is the row whose id the actions use.
  void ExpectPaintedIsCurrent(const char* Name) {
    const std::vector<Integer> painted = PaintedRows();
    ASSERT_EQ(painted.size(), 1u) << "painted rows: " << painted.size() << ", current: " << Grid->SelectedRow();
    EXPECT_EQ(NameIn(painted[0]), Name);
    EXPECT_EQ(painted[0], Grid->SelectedRow());
    EXPECT_EQ(U8(Grid->Cells(Grid->Columns()->Count() - 1, painted[0])), std::to_string(Grid->dbItemID()));
  }
  // A user's click on the row that shows Name.
  void ClickRow(const char* Name) {
    for (Integer r = 0; r < Grid->RowCount(); ++r)
      if (NameIn(r) == Name) {
        const TRect cell = Grid->GetCellRect(2, r);
        SimulateClick(Grid, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
        return;
      }
    ADD_FAILURE() << Name;
  }
  // The name that the person form shows when Open is pressed.
  std::string Opened() {
    TCustomForm* person = FormNamed(u"frmPerson");
    std::string name = "<not shown>";
    Application->QueueCall([&] {
      name = U8(dynamic_cast<TControl*>(person->FindComponent(u"edName"))->Text());
      person->Close();
    });
    dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bShow"))->Click();
    return name;
  }

  TdbStringGridEx* Grid = nullptr;
};

// Find moves the current row; once the dialog closes, the found row is the one painted as
// selected, and Open and Delete act on it (Delete asks about the row the user sees).
TEST_F(GridSelection, FindThenOpenAndDeleteActOnThePaintedRow) {
  ClickRow("Ann Lee");
  ExpectPaintedIsCurrent("Ann Lee");
  Grid->mniFind->Click();
  Dialogs.PressFindNext(u"diaz");
  // While the dialog is open the found cell is what shows as selected.
  EXPECT_EQ(PaintedRows(), std::vector<Integer>{2});
  Dialogs.PressClose();
  ExpectPaintedIsCurrent("Cy Diaz");
  EXPECT_EQ(Opened(), "Cy Diaz");

  Dialogs.ClearShown();
  Dialogs.Answer(mrYes);
  dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDelete"))->Click();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Title, TLang.Confirm);
  auto q = frmMainFenwic->SQLConnection->Query(
      u"SELECT group_concat(name, ',') FROM (SELECT name FROM person ORDER BY id)");
  q->First();
  EXPECT_EQ(U8(q->Fields(0)->AsString()), "Ann Lee,Bo Chen");
  // The reload lists no row of the deleted record: none is painted or acted on.
  EXPECT_EQ(PaintedRows(), std::vector<Integer>{});
  EXPECT_EQ(Grid->dbItemID(), -1);
}

// A find that the user leaves open while the list reloads, then a sort by a click on the
// header: the painted row follows the current row each time.
TEST_F(GridSelection, ReloadAndSortAfterFind) {
  ClickRow("Ann Lee");
  Grid->FindClick(nullptr);
  Dialogs.PressFindNext(u"bo");
  Grid->dbExecute();
  Dialogs.PressClose();
  ExpectPaintedIsCurrent("Bo Chen");

  Grid->FindClick(nullptr);
  Dialogs.PressFindNext(u"cy");
  Dialogs.PressClose();
  const TRect header = Grid->GetHeaderRect(), name = Grid->GetCellRect(2, 0);
  for (int click = 0; click < 2; ++click)  // ascending, then descending
    SimulateClick(Grid, (name.Left + name.Right) / 2, (header.Top + header.Bottom) / 2);
  ProcessPendingEvents();
  ASSERT_EQ(NameIn(0), "Cy Diaz");
  ExpectPaintedIsCurrent("Cy Diaz");
  EXPECT_EQ(Opened(), "Cy Diaz");
  Grid->dbExecute();  // the list's own order again, the record kept
  ExpectPaintedIsCurrent("Cy Diaz");
}

// The pop-up menu's shortcuts, as key events of the toolkit delivered to the focused grid.
TEST_F(GridSelection, PopupShortcutsAsRealKeys) {
  Grid->SetFocus();
  ProcessPendingEvents();
  ASSERT_TRUE(Grid->Focused());
  ClickRow("Bo Chen");
  SimulateKey(Grid, u'C', {ssCtrl, ssShift});
  EXPECT_EQ(U8(Clipboard()->AsText()),
            "1\t1\tAnn Lee\t\t\tOslo\t\t\r\n2\t2\tBo Chen\t\t\tLima\t\t\r\n3\t3\tCy Diaz\t\t\tOslo\t\t\r\n");
  SimulateKey(Grid, u'C', {ssCtrl});
  EXPECT_EQ(U8(Clipboard()->AsText()),
            "No.: 2\r\nCard: 2\r\nName: Bo Chen\r\nBorn: \r\nAge: \r\nCity: Lima\r\nPhone: \r\nMember: \r\n: 2");
  // With a Cyrillic keyboard layout the C key produces a Cyrillic letter; the shortcuts go by
  // the key's place on the keyboard (X11 key code 54), as users of such layouts expect.
  Clipboard()->SetAsText(u"before");
  SimulateLayoutKey(Grid, u'\u0441', 54, {ssCtrl, ssShift});
  EXPECT_EQ(U8(Clipboard()->AsText()),
            "1\t1\tAnn Lee\t\t\tOslo\t\t\r\n2\t2\tBo Chen\t\t\tLima\t\t\r\n3\t3\tCy Diaz\t\t\tOslo\t\t\r\n");
  Clipboard()->SetAsText(u"before");
  SimulateLayoutKey(Grid, u'\u0441', 54, {ssCtrl});
  EXPECT_EQ(U8(Clipboard()->AsText()).substr(0, 6), "No.: 2");
  // Without Ctrl the key is typed, not a shortcut: the clipboard stays.
  Clipboard()->SetAsText(u"before");
  SimulateLayoutKey(Grid, u'\u0441', 54, {ssShift});
  EXPECT_EQ(U8(Clipboard()->AsText()), "before");
}

}  // namespace
