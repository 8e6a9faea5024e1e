// One form with every data-aware control, the picture control's tool bar shown, painted from
// a real window. With FENWIC_SCREENSHOT_DIR set (e.g. to docs/ under Xvfb) the picture is
// saved there as app-controls.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/TestFolder.h"

namespace {

// Fills the bitmap row by row through ScanLine, where pf24bit stores three bytes a pixel in the
// order blue, green, red. The top three fifths are sky: at H = 100 rows 0 to 59, the blue falling
// from 230 to 171. The blue value 230 - y stays in a byte for H up to 386; taller pictures would
// wrap around.
std::unique_ptr<TBitmap> Landscape(Integer W, Integer H) {
  auto b = std::make_unique<TBitmap>(W, H, pf24bit);
  for (Integer y = 0; y < H; ++y) {
    Byte* row = b->ScanLine(y);
    for (Integer x = 0; x < W; ++x) {
      const bool sky = y < H * 3 / 5;
      row[x * 3] = static_cast<Byte>(sky ? 230 - y : 40);                // blue
      row[x * 3 + 1] = static_cast<Byte>(sky ? 180 - y / 2 : 120 + y / 4);  // green
      row[x * 3 + 2] = static_cast<Byte>(sky ? 120 : 50);                  // red
    }
  }
  b->Canvas()->Brush()->SetColor(clYellow);
  b->Canvas()->Pen()->SetColor(clYellow);
  // The sun is a 24 pixel circle centred at three quarters of the width, so W = 100 gives x from
  // 63 to 87. Its rows 10 to 34 are fixed and lie in the sky at the heights used here, 70 and 100.
  b->Canvas()->Ellipse(W * 3 / 4 - 12, 10, W * 3 / 4 + 12, 34);
  return b;
}

TEST(ControlsScreenshot, EveryControlOnOneForm) {
  Application->Initialize();
  // Clears forms a previous test may have left, since a failed ASSERT returns before the cleanup
  // at a test's end. The fixed forms have to exist before the controls are built, because the
  // image lists come from frmMainFenwic.
  FreeFixedForms();
  CreateFixedForms();
  TTestDialogResponder dialogs;
  TTestFolder dir;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(u"Person");
  form->SetClientWidth(620);
  form->SetClientHeight(360);
  form->SetPosition(poScreenCenter);
  TForm* f = form.get();

  // A label ends at x + 90, which is where the controls start (10 + 90 = 100); callers pass a y 4
  // pixels below the control's top to line up the text.
  auto label = [f](Integer x, Integer y, const String& text) {
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->SetBounds(x, y, 90, 16);
    l->SetCaption(text);
  };
  label(10, 14, u"Number");
  auto* count = new TdbEditCount(f);
  count->SetParent(f);
  count->SetBounds(100, 10, 80, 22);
  count->SetText(u"17");
  label(10, 44, u"Name");
  auto* name = new TdbEdit(f);
  name->SetParent(f);
  name->SetBounds(100, 40, 200, 22);
  name->SetText(u"Jane Smith");
  label(10, 74, u"City");
  auto* city = new TdbComboBox(f);
  city->SetParent(f);
  city->SetBounds(100, 70, 200, 22);
  city->AddRecord(-1, u"");
  city->AddRecord(1, u"Lisbon");
  city->AddRecord(2, u"Oslo");
  // 2 is the number Oslo was added with above.
  city->SetdbItemID(2);
  label(10, 104, u"Born");
  auto* born = new TdbDateTimePicker(f);
  born->SetParent(f);
  born->SetBounds(100, 100, 200, 22);
  born->SetdbStringDateTime(u"1984-06-21 00:00:00.000");
  auto* member = new TdbCheckBox(f);
  member->SetParent(f);
  member->SetBounds(100, 130, 200, 20);
  member->SetCaption(u"Member");
  member->SetChecked(true);
  label(10, 160, u"Notes");
  auto* notes = new TdbMemo(f);
  notes->SetParent(f);
  notes->SetBounds(100, 156, 200, 60);
  notes->SetText(u"Prefers e-mail.\r\nhttp://example.org");
  label(10, 228, u"Contract");
  dir.Write("contract.odt", "x");
  auto* contract = new TdbFileToDatabase(f);
  contract->SetParent(f);
  contract->SetBounds(100, 224, 200, 24);
  contract->SetImages(frmMainFenwic->ImageListButtonEdit);
  // Both buttons draw from the same image list: 4 to 6 for the left one, 0 to 3 for the right one,
  // which also has a disabled picture.
  contract->LeftButton()->SetImageIndex(4);
  contract->LeftButton()->SetHotImageIndex(5);
  contract->LeftButton()->SetPressedImageIndex(6);
  contract->LeftButton()->SetVisible(true);
  contract->RightButton()->SetImageIndex(0);
  contract->RightButton()->SetHotImageIndex(1);
  contract->RightButton()->SetPressedImageIndex(2);
  contract->RightButton()->SetDisabledImageIndex(3);
  contract->RightButton()->SetVisible(true);
  contract->SetText(u"contract.odt");

  auto* panel = new TdbPanel(f);
  panel->SetParent(f);
  panel->SetBounds(0, 310, 620, 50);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clBtnFace);
  // Icon name and caption are separate: the last button shows the Cancel icon under the text
  // Close.
  const std::pair<const char16_t*, const char16_t*> buttons[] = {
      {u"Save", u"Save"}, {u"Search", u"Search"}, {u"Report", u"Report"}, {u"Cancel", u"Close"}};
  Integer x = 10;
  for (const auto& [icon, caption] : buttons) {
    auto* b = new TdbButton(f);
    // The parent is the panel, so the bounds count from the panel's corner; the four buttons start
    // at x = 10, 120, 230 and 340.
    b->SetParent(panel);
    b->SetBounds(x, 12, 100, 28);
    b->SetImages(frmMainFenwic->ImageListButtonIcons);
    b->SetdbIconName(icon);
    b->SetCaption(caption);
    x += 110;
  }

  auto* calendar = new TdbMonthCalendar(f);
  calendar->SetParent(f);
  calendar->SetBounds(320, 120, 290, 180);
  calendar->SetdbStringDateTime(u"2014-04-17");

  auto* logo = new TdbImage(f);
  logo->SetParent(f);
  logo->SetBounds(320, 10, 100, 100);
  logo->SetStretch(true);
  logo->SetProportional(true);
  // Ownership of the bitmap passes to the picture. At 100 by 70 it does not match the square
  // control, so stretching and keeping proportions both come into play.
  logo->Picture()->TakeGraphic(Landscape(100, 70));

  auto* photo = new TdbImageDataBase(f);
  photo->SetParent(f);
  photo->SetBounds(430, 10, 180, 100);
  {
    TJPEGImage jpeg;
    // The temporary bitmap lives only until the end of this statement. The JPEG is written to disk
    // because the photo control below loads from a file.
    jpeg.Assign(Landscape(180, 100).get());
    jpeg.SaveToFile(dir.File("photo.jpg"));
  }
  photo->LoadPictureFromFile(dir.File("photo.jpg"));
  photo->dbFileName = dir.File("photo.jpg");

  form->Show();
  ProcessPendingEvents();
  // The tool bar checked below is brought up by the mouse entering the photo, so the form must
  // already be shown and the events processed before and after.
  SimulateMouseEnter(photo);
  ProcessPendingEvents();
  ASSERT_TRUE(photo->ToolBar->Visible());
  EXPECT_TRUE(photo->ToolButtonSave->Enabled());

  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  // An unset or empty variable sends the picture to the test's own folder, so the checks below run
  // either way.
  const String file = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"app-controls.png"
                                        : dir.File("app-controls.png");
  SaveControlScreenshot(f, file);
  // Nothing went wrong while painting.
  for (const TDialogRequest& r : dialogs.Shown()) ADD_FAILURE() << StringToUtf8(r.Text);
  // Reading the file back proves that a valid PNG was written, and its size must equal the client
  // area set above, without window borders.
  TPngImage shot;
  shot.LoadFromFile(file);
  EXPECT_EQ(shot.Width(), 620);
  EXPECT_EQ(shot.Height(), 360);
  // The form goes first, while the image lists its buttons use still exist in the fixed forms.
  form.reset();
  FreeFixedForms();
}

}  // namespace
