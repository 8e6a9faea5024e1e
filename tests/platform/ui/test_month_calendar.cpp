// The month calendar: days picked with the mouse and the keys (and only those picks
// reported), pages turned without changing the day, the zoomed-out views, the bounds, and the
// picture agreeing with where the mouse picks.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <memory>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

struct CalendarFixture : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TMonthCalendar* Cal = nullptr;
  int Changes = 0;
  int MouseDowns = 0;

  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 250);
    Cal = new TMonthCalendar(Form.get());
    Cal->SetParent(Form.get());
    Cal->SetBounds(10, 10, 225, 160);
    Cal->SetDate(EncodeDate(2014, 4, 17));
    Cal->OnChange = [this](TObject*) { ++Changes; };
    Cal->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++MouseDowns; };
    Form->Show();
    ProcessPendingEvents();
  }
  void TearDown() override { Form->Hide(); }

  // The cell drawn as picked (filled with the highlight colour) on the calendar's picture; an
  // empty rectangle when no cell is.
  TRect PickedCell() {
    const TColor mark = FromQRgb(WidgetOf(Cal)->palette().color(QPalette::Highlight).rgb());
    TBitmap shot;
    GrabControl(Cal, &shot);
    Integer left = shot.Width(), top = shot.Height(), right = -1, bottom = -1;
    for (Integer y = 0; y < shot.Height(); ++y)
      for (Integer x = 0; x < shot.Width(); ++x)
        if (shot.Canvas()->Pixel(x, y) == mark) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
    return right < 0 ? TRect{0, 0, 0, 0} : TRect{left, top, right + 1, bottom + 1};
  }
  static Integer CentreX(const TRect& R) { return (R.Left + R.Right) / 2; }
  static Integer CentreY(const TRect& R) { return (R.Top + R.Bottom) / 2; }
  // A cell's step: the fill leaves one pixel free on each side.
  static Integer StepX(const TRect& R) { return R.Right - R.Left + 2; }
  static Integer StepY(const TRect& R) { return R.Bottom - R.Top + 2; }
};

TEST_F(CalendarFixture, TheMouseAndTheKeysPickDaysAndOnlyTheUsersPicksAreReported) {
  const TRect cell = PickedCell();
  ASSERT_GT(cell.Right, cell.Left) << "the picked day is drawn highlighted";
  // The cell right of the 17th is the 18th; the one below it the 24th.
  SimulateClick(Cal, CentreX(cell) + StepX(cell), CentreY(cell));
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 18));
  EXPECT_EQ(MouseDowns, 1);
  EXPECT_EQ(Changes, 1);
  SimulateClick(Cal, CentreX(cell), CentreY(cell) + StepY(cell));
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 24));
  EXPECT_EQ(Changes, 2);
  // The picture follows the pick.
  const TRect now = PickedCell();
  EXPECT_EQ(CentreX(now), CentreX(cell));
  EXPECT_EQ(CentreY(now), CentreY(cell) + StepY(cell));
  // Picking the day already picked, or the program setting one, reports nothing.
  SimulateClick(Cal, CentreX(now), CentreY(now));
  Cal->SetDate(EncodeDate(2014, 4, 24));
  EXPECT_EQ(Changes, 2);

  struct Case {
    Word Key;
    TShiftState Shift;
    TDateTime Expected;
  };
  const Case cases[] = {
      {VK_RIGHT, {}, EncodeDate(2014, 4, 25)},      {VK_DOWN, {}, EncodeDate(2014, 5, 2)},
      {VK_NEXT, {}, EncodeDate(2014, 6, 2)},        {VK_NEXT, {ssCtrl}, EncodeDate(2015, 6, 2)},
      {VK_END, {}, EncodeDate(2015, 6, 30)},        {VK_HOME, {}, EncodeDate(2015, 6, 1)},
      {VK_PRIOR, {}, EncodeDate(2015, 5, 1)},       {VK_UP, {}, EncodeDate(2015, 4, 24)},
      {VK_LEFT, {}, EncodeDate(2015, 4, 23)},       {VK_PRIOR, {ssCtrl}, EncodeDate(2014, 4, 23)},
  };
  int changes = Changes;
  for (const Case& c : cases) {
    SimulateKey(Cal, c.Key, c.Shift);
    EXPECT_EQ(Cal->Date(), c.Expected) << "key " << c.Key;
    EXPECT_EQ(Changes, ++changes) << "key " << c.Key;
  }
  // Back on April 2014 the 23rd is drawn where the mouse picks it: one cell left of the 24th.
  const TRect back = PickedCell();
  EXPECT_EQ(CentreX(back), CentreX(now) - StepX(now));
  EXPECT_EQ(CentreY(back), CentreY(now));
}

TEST_F(CalendarFixture, PagesTurnWithoutChangingTheDayAndTheTitleZoomsOut) {
  const TRect cell = PickedCell();
  ASSERT_GT(cell.Right, cell.Left);
  // The wheel shows the next month: the 17th of April is not on it, and stays the date.
  SimulateWheel(Cal, -120, CentreX(cell), CentreY(cell));
  EXPECT_EQ(PickedCell().Right, 0);
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 17));
  EXPECT_EQ(Changes, 0);
  // The same place on May's page is a Thursday of May.
  SimulateClick(Cal, CentreX(cell), CentreY(cell));
  Word y = 0, m = 0, d = 0;
  DecodeDate(Cal->Date(), y, m, d);
  EXPECT_EQ(y, 2014);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(DayOfWeek(Cal->Date()), DayOfWeek(EncodeDate(2014, 4, 17)));
  EXPECT_EQ(Changes, 1);

  // The title opens the year's months, the shown month marked; a month picked there is shown
  // (the date stays), and the same place on its page is again a Thursday, now of December.
  Cal->SetDate(EncodeDate(2014, 4, 17));
  SimulateClick(Cal, Cal->Width() / 2, 6);
  const TRect april = PickedCell();
  ASSERT_GT(april.Right, april.Left);
  SimulateClick(Cal, CentreX(april), CentreY(april) + 2 * StepY(april));  // December, two rows down
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 17));
  SimulateClick(Cal, CentreX(cell), CentreY(cell));
  DecodeDate(Cal->Date(), y, m, d);
  EXPECT_EQ(y, 2014);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(DayOfWeek(Cal->Date()), DayOfWeek(EncodeDate(2014, 4, 17)));
}

TEST_F(CalendarFixture, BoundsKeepTheDayInsideThemAndDaysOutsideCannotBePicked) {
  const TRect cell = PickedCell();
  ASSERT_GT(cell.Right, cell.Left);
  // A bound set by the program moves the date inside without reporting it.
  Cal->SetMinDate(EncodeDate(2014, 4, 20));
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 20));
  Cal->SetMaxDate(EncodeDate(2014, 4, 25));
  EXPECT_EQ(Changes, 0);
  // The 17th lies before the bound: clicking it or going left of the 20th changes nothing.
  SimulateClick(Cal, CentreX(cell), CentreY(cell));
  SimulateKey(Cal, VK_LEFT);
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 20));
  EXPECT_EQ(Changes, 0);
  // A month ahead stops at the last day allowed; no page beyond the bounds is shown.
  SimulateKey(Cal, VK_NEXT);
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 25));
  EXPECT_EQ(Changes, 1);
  SimulateWheel(Cal, -120, CentreX(cell), CentreY(cell));
  const TRect picked = PickedCell();
  EXPECT_GT(picked.Right, 0) << "April stays shown";
  // Zoomed out, a month without such a day does not open; Escape goes back to the day.
  SimulateClick(Cal, Cal->Width() / 2, 6);
  const TRect april = PickedCell();
  SimulateClick(Cal, CentreX(april) - 3 * StepX(april), CentreY(april) + StepY(april));  // May
  EXPECT_EQ(PickedCell().Left, april.Left);
  EXPECT_EQ(PickedCell().Top, april.Top);
  SimulateKey(Cal, VK_ESCAPE);
  EXPECT_EQ(PickedCell().Left, picked.Left);
  EXPECT_EQ(PickedCell().Top, picked.Top);
  EXPECT_EQ(Cal->Date(), EncodeDate(2014, 4, 25));
  // A wheel turn of three pages stops at the last page with a day that can be picked: on May's
  // page the 17th of April's place is a Thursday of May.
  Cal->SetMaxDate(EncodeDate(2014, 5, 31));
  SimulateWheel(Cal, -360, CentreX(cell), CentreY(cell));
  SimulateClick(Cal, CentreX(cell), CentreY(cell));
  Word y = 0, m = 0, d = 0;
  DecodeDate(Cal->Date(), y, m, d);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(DayOfWeek(Cal->Date()), DayOfWeek(EncodeDate(2014, 4, 17)));
  // Without bounds the days end with the year 9999, as date-times do: neither a key nor a page
  // goes beyond.
  Cal->SetMinDate(0);
  Cal->SetMaxDate(0);
  Cal->SetDate(EncodeDate(9999, 12, 31));
  const int changes = Changes;
  SimulateKey(Cal, VK_RIGHT);
  SimulateKey(Cal, VK_NEXT, {ssCtrl});
  SimulateWheel(Cal, -120, CentreX(cell), CentreY(cell));
  EXPECT_EQ(Cal->Date(), EncodeDate(9999, 12, 31));
  EXPECT_EQ(Changes, changes);
  EXPECT_GT(PickedCell().Right, 0) << "December 9999 stays shown";
  Cal->SetDate(EncodeDate(2014, 4, 25));
  // Week numbers take a column of their own: the days move right.
  const TRect before = PickedCell();
  Cal->SetWeekNumbers(true);
  EXPECT_GT(PickedCell().Left, before.Left);
  // Sizes too small for the days draw what fits.
  for (const auto& [w, h] : {std::pair{60, 40}, std::pair{8, 8}, std::pair{400, 12}}) {
    Cal->SetBounds(10, 10, w, h);
    TBitmap shot;
    GrabControl(Cal, &shot);
    EXPECT_EQ(shot.Width(), w);
  }
}

}  // namespace
