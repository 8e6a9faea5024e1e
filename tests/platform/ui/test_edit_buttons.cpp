// Edits with buttons, button images, self-sizing tool bars, dialogs owned by a given window
// and showing a file in its folder.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QLineEdit>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

// Checks controls that show images, file dialogs, showing a file in its folder and a faked screen
// size by driving them and reading back events, Qt widget state or grabbed pixels. The fixture's
// list holds solid red, lime, blue and yellow at indexes 0 to 3, so a colour found in a grab tells
// which index was drawn. Images is declared after Form and therefore destroyed before it, so a
// control left on the form outlives its list. The tests that replace the shell handler or the
// screen size put the old state back before they end.
struct EditButtonsFixture : ::testing::Test {
  // Declared first, so it is destroyed last and still exists while the form and its controls go
  // down.
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TImageList> Images;
  void SetUp() override {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(300);
    Form->SetClientHeight(200);
    Images = std::make_unique<TImageList>(16, 16);
    for (TColor c : {clRed, clLime, clBlue, clYellow}) {
      TBitmap b(16, 16);
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect(Rect(0, 0, 16, 16));
      Images->Add(&b, nullptr);
    }
  }
  // Whether the edit's right third (where its right button sits) shows the colour.
  static bool ButtonAreaShows(TButtonedEdit* e, TColorRef rgb) {
    // Setters may leave a repaint queued, so the events run first and the grab shows the settled
    // state.
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(e, &shot);
    // The scan starts at two thirds of the width: in a shot 200 pixels wide it covers x from 133
    // to 199. A left button or text at the start of the edit cannot satisfy it.
    for (Integer y = 0; y < shot.Height(); ++y)
      for (Integer x = shot.Width() * 2 / 3; x < shot.Width(); ++x)
        if (ColorToRGB(shot.Canvas()->Pixel(x, y)) == rgb) return true;
    return false;
  }
};

TEST_F(EditButtonsFixture, ButtonedEditRaisesTheClickOfAVisibleEnabledButtonOnly) {
  auto* e = new TButtonedEdit(Form.get());
  e->SetParent(Form.get());
  e->SetImages(Images.get());
  std::vector<std::string> clicks;
  // The sender has to be the edit and not the button object, otherwise a "?" is logged and the
  // comparison below fails.
  e->OnLeftButtonClick = [&](TObject* s) { clicks.push_back(s == e ? "left" : "?"); };
  e->OnRightButtonClick = [&](TObject* s) { clicks.push_back(s == e ? "right" : "?"); };
  // New buttons are hidden: a click does nothing.
  EXPECT_FALSE(e->LeftButton()->Visible());
  EXPECT_TRUE(e->LeftButton()->Enabled());
  e->LeftButton()->Click();
  EXPECT_TRUE(clicks.empty());

  e->LeftButton()->SetVisible(true);
  e->RightButton()->SetVisible(true);
  e->RightButton()->SetImageIndex(0);
  // Set while the button is still enabled, so index 0 stays the current one until
  // SetEnabled(false) switches it to 3.
  e->RightButton()->SetDisabledImageIndex(3);
  e->LeftButton()->Click();
  e->RightButton()->Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(e->RightButton()->CurrentImageIndex(), 0);

  e->RightButton()->SetEnabled(false);
  e->RightButton()->Click();
  // Still the two clicks from before: the disabled button added none.
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(e->RightButton()->CurrentImageIndex(), 3);

  // The image list going away leaves the edit without images, not with a dangling list.
  Images.reset();
  EXPECT_EQ(e->Images(), nullptr);
}

TEST_F(EditButtonsFixture, ButtonedEditShowsItsButtonImagesInsideTheEdit) {
  auto* e = new TButtonedEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 200, 26);
  e->SetImages(Images.get());
  e->RightButton()->SetImageIndex(0);  // red
  e->RightButton()->SetVisible(true);
  Form->Show();
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(e, &shot);
  // Without this a failed grab would look like a missing image, as the loop below would have no
  // pixels to visit.
  ASSERT_FALSE(shot.Empty());
  // Some pixel of the right third is the red image.
  bool red = false;
  for (Integer y = 0; y < shot.Height() && !red; ++y)
    for (Integer x = shot.Width() * 2 / 3; x < shot.Width() && !red; ++x)
      red = ColorToRGB(shot.Canvas()->Pixel(x, y)) == 0x0000FF;
  EXPECT_TRUE(red);
}

// The button's picture follows its index, its disabled index and the list; the hint and the
// other settings leave it as it is.
TEST_F(EditButtonsFixture, ButtonedEditImageFollowsIndexesEnabledStateAndList) {
  auto* e = new TButtonedEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 200, 26);
  e->SetImages(Images.get());
  e->RightButton()->SetVisible(true);
  e->RightButton()->SetImageIndex(0);
  e->RightButton()->SetDisabledImageIndex(3);
  Form->Show();
  ProcessPendingEvents();
  auto shows = [&](TColorRef rgb) { return ButtonAreaShows(e, rgb); };
  // The red byte is the lowest and the blue byte the highest, so red is 0x0000FF and blue is
  // 0xFF0000.
  const TColorRef red = 0x0000FF, blue = 0xFF0000, yellow = 0x00FFFF;
  EXPECT_TRUE(shows(red));
  e->RightButton()->SetImageIndex(2);
  EXPECT_TRUE(shows(blue));
  EXPECT_FALSE(shows(red));
  e->RightButton()->SetHint(u"Open");
  // Index 1 is lime. Giving the button a hot image must not replace the normal one, so blue still
  // has to show.
  e->RightButton()->SetHotImageIndex(1);
  EXPECT_TRUE(shows(blue));
  e->RightButton()->SetEnabled(false);
  EXPECT_TRUE(shows(yellow));
  e->RightButton()->SetEnabled(true);
  EXPECT_TRUE(shows(blue));
  // Taking the list away must not reset the button's own index: when the list comes back below,
  // blue shows again without another SetImageIndex.
  e->SetImages(nullptr);
  EXPECT_FALSE(shows(blue));
  e->SetImages(Images.get());
  EXPECT_TRUE(shows(blue));
}

// The hint, the visibility and the enabled state reach the edit's button action, also when set
// back to what they were before.
TEST_F(EditButtonsFixture, ButtonHintVisibilityAndStateReachTheirAction) {
  auto* e = new TButtonedEdit(Form.get());
  e->SetParent(Form.get());
  // The checks read the underlying Qt widget directly. The cast gives null if the edit is not
  // built on a QLineEdit, and the test then stops before using it.
  auto* edit = qobject_cast<QLineEdit*>(WidgetOf(e));
  ASSERT_NE(edit, nullptr);
  // The edit has one action per button, the left at index 0 and the right at index 1. The last two
  // checks use the left one to show that changes to the right button do not spill over.
  QList<QAction*> actions = edit->actions();
  ASSERT_EQ(actions.size(), 2);
  QAction* right = actions[1];
  TEditButton* b = e->RightButton();
  EXPECT_FALSE(right->isVisible());
  b->SetVisible(true);
  b->SetHint(u"Open");
  EXPECT_TRUE(right->isVisible());
  EXPECT_EQ(right->toolTip(), QString("Open"));
  // Setting the same hint twice and then changing another setting must leave the tooltip in place.
  b->SetHint(u"Open");
  b->SetEnabled(false);
  EXPECT_EQ(right->toolTip(), QString("Open"));
  EXPECT_FALSE(right->isEnabled());
  b->SetHint(u"");
  b->SetVisible(false);
  // QAction falls back to its text when it has no tooltip, so an empty result also means that the
  // action carries no text.
  EXPECT_EQ(right->toolTip(), QString());
  EXPECT_FALSE(right->isVisible());
  // Goes back to the earlier values after they were cleared, which would fail if a setter compared
  // with an outdated remembered value and skipped the update.
  b->SetHint(u"Open");
  b->SetEnabled(true);
  b->SetVisible(true);
  EXPECT_EQ(right->toolTip(), QString("Open"));
  EXPECT_TRUE(right->isEnabled());
  EXPECT_TRUE(right->isVisible());
  EXPECT_EQ(actions[0]->toolTip(), QString());
  EXPECT_FALSE(actions[0]->isVisible());
}

// The images of a list are drawn once for all the buttons showing them; a change of the list
// shows in the buttons made after it and in a button whose settings change after it, and a new
// list (perhaps where a freed one was) shows its own images.
TEST_F(EditButtonsFixture, ButtonImagesFollowChangesOfTheirList) {
  Form->Show();
  // Sets the index before the list, so the picture has to appear when the list arrives. The edits
  // take the same place on the form, and the loops below delete them before the next round.
  auto newEdit = [&](TImageList* list) {
    auto* e = new TButtonedEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 200, 26);
    e->RightButton()->SetVisible(true);
    e->RightButton()->SetImageIndex(0);
    e->SetImages(list);
    return e;
  };
  // Adds one solid image per colour in the order given, so a colour's position in the braces is
  // its index in the list.
  auto fill = [](TImageList* list, std::initializer_list<TColor> colors) {
    for (TColor c : colors) {
      TBitmap b(16, 16);
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect(Rect(0, 0, 16, 16));
      list->Add(&b, nullptr);
    }
  };
  const TColorRef red = 0x0000FF, lime = 0x00FF00, blue = 0xFF0000, yellow = 0x00FFFF;
  struct Case {
    const char* name;
    std::function<void(TImageList*)> change;
    TColorRef after;
  };
  // Index 0 starts red and ends as the colour in "after". From red, lime, blue, yellow, Delete(0)
  // moves lime to the front, and Move(3, 0) gives yellow, red, lime, blue, where red is still in
  // the list but no longer at index 0.
  const Case cases[] = {
      {"replace", [&](TImageList* l) {
         TBitmap b(16, 16);
         b.Canvas()->Brush()->SetColor(clBlue);
         b.Canvas()->FillRect(Rect(0, 0, 16, 16));
         l->Replace(0, &b, nullptr);
       }, blue},
      {"delete", [](TImageList* l) { l->Delete(0); }, lime},
      {"move", [](TImageList* l) { l->Move(3, 0); }, yellow},
      {"clear and add", [&](TImageList* l) { l->Clear(); fill(l, {clLime}); }, lime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_unique<TImageList>(16, 16);
    fill(list.get(), {clRed, clLime, clBlue, clYellow});
    TButtonedEdit* before = newEdit(list.get());
    // Has to hold before the change: it makes sure the red image was really drawn, so that a
    // remembered copy of it would be caught afterwards.
    ASSERT_TRUE(ButtonAreaShows(before, red));
    c.change(list.get());
    TButtonedEdit* after = newEdit(list.get());
    EXPECT_TRUE(ButtonAreaShows(after, c.after));
    EXPECT_FALSE(ButtonAreaShows(after, red));
    // The earlier edit draws its button again with the next change of its settings.
    before->RightButton()->SetHotImageIndex(1);
    EXPECT_TRUE(ButtonAreaShows(before, c.after));
    // Both edits go before the list does, which is freed at the end of this round.
    delete before;
    delete after;
  }
  // Lists freed and made again, often at the same address, show their own images.
  for (TColor c : {clRed, clBlue, clLime, clYellow}) {
    // The list lives for one round, so a picture remembered by the list's address alone would show
    // the colour of the round before.
    auto list = std::make_unique<TImageList>(16, 16);
    fill(list.get(), {c});
    TButtonedEdit* e = newEdit(list.get());
    EXPECT_TRUE(ButtonAreaShows(e, ColorToRGB(c))) << std::hex << ColorToRGB(c);
    delete e;
  }
}

// How a list draws (its drawing style, its background colour) is no change of its images,
// yet buttons made after it show the images as the list now draws them.
TEST_F(EditButtonsFixture, ButtonImagesFollowHowTheirListDraws) {
  Form->Show();
  const TColorRef red = 0x0000FF;
  struct Case {
    const char* name;
    std::function<void(TImageList*)> change;
  };
  const Case cases[] = {
      {"selected", [](TImageList* l) { l->SetDrawingStyle(dsSelected); }},
      {"focus", [](TImageList* l) { l->SetDrawingStyle(dsFocus); }},
      {"selected on a background", [](TImageList* l) {
         l->SetDrawingStyle(dsSelected);
         l->SetBkColor(clLime);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageList list(16, 16);
    TBitmap b(16, 16);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 16, 16));
    list.Add(&b, nullptr);
    auto newEdit = [&] {
      auto* e = new TButtonedEdit(Form.get());
      e->SetParent(Form.get());
      e->SetBounds(10, 10, 200, 26);
      e->RightButton()->SetVisible(true);
      e->RightButton()->SetImageIndex(0);
      e->SetImages(&list);
      return e;
    };
    TButtonedEdit* first = newEdit();
    ASSERT_TRUE(ButtonAreaShows(first, red));
    // With the first edit gone, red could only come back from a picture remembered outside the
    // edit.
    delete first;
    c.change(&list);
    // The expected colour is not written down but measured: the list draws image 0 in its new
    // style, and the pixel at 8,8, in the middle of the 16 by 16 image, is taken.
    TBitmap drawn(16, 16);
    list.Draw(drawn.Canvas(), 0, 0, 0, true);
    const TColorRef now = ColorToRGB(drawn.Canvas()->Pixel(8, 8));
    // If the style did not alter the colour, the checks below could not tell a fresh picture from
    // a stale one.
    ASSERT_NE(now, red);
    TButtonedEdit* second = newEdit();
    EXPECT_TRUE(ButtonAreaShows(second, now)) << std::hex << now;
    EXPECT_FALSE(ButtonAreaShows(second, red));
    delete second;
  }
}

TEST_F(EditButtonsFixture, AutoSizedToolBarTakesTheExtentOfItsButtons) {
  auto* bar = new TToolBar(Form.get());
  bar->SetParent(Form.get());
  // No alignment and no wrapping leave the bar in a single row whose width follows from its
  // buttons and not from the form.
  bar->SetAlign(alNone);
  bar->SetWrapable(false);
  bar->SetAutoSize(true);
  TImageList big(24, 24);
  bar->SetImages(&big);
  for (int i = 0; i < 3; ++i) {
    auto* b = new TToolButton(Form.get());
    b->SetParent(bar);
  }
  EXPECT_EQ(bar->Width(), 3 * bar->ButtonWidth());
  EXPECT_EQ(bar->Height(), bar->ButtonHeight());
  // A button is at least 7 pixels wider than its image, so 31 for these 24 pixel images. The two
  // checks above would also pass with buttons that ignored the image size.
  EXPECT_GE(bar->ButtonWidth(), 24 + 7);
  bar->Buttons(2)->SetVisible(false);
  bar->ArrangeButtons();
  EXPECT_EQ(bar->Width(), 2 * bar->ButtonWidth());
  // The list is a local that dies at the end of this test while the bar lives on with the form, so
  // it is detached first.
  bar->SetImages(nullptr);
}

TEST_F(EditButtonsFixture, ButtonShowsTheImageOfItsIndex) {
  auto* b = new TButton(Form.get());
  b->SetParent(Form.get());
  b->SetBounds(10, 10, 120, 30);
  b->SetCaption(u"");
  b->SetImages(Images.get());
  b->SetImageIndex(2);  // blue
  Form->Show();
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(b, &shot);
  Integer blue = 0;
  for (Integer y = 0; y < shot.Height(); ++y)
    for (Integer x = 0; x < shot.Width(); ++x)
      if (ColorToRGB(shot.Canvas()->Pixel(x, y)) == 0xFF0000) ++blue;
  // The solid image has 16 * 16 = 256 pixels. Asking for more than 100 tolerates blended edges but
  // not a few stray blue pixels.
  EXPECT_GT(blue, 100);
  b->SetImageIndex(-1);
  ProcessPendingEvents();
  GrabControl(b, &shot);
  blue = 0;
  for (Integer y = 0; y < shot.Height(); ++y)
    for (Integer x = 0; x < shot.Width(); ++x)
      if (ColorToRGB(shot.Canvas()->Pixel(x, y)) == 0xFF0000) ++blue;
  EXPECT_EQ(blue, 0);
}

TEST_F(EditButtonsFixture, ImagePaintsPicturesOfEveryFormat) {
  TBitmap source(20, 20, pf24bit);
  source.Canvas()->Brush()->SetColor(clBlue);
  source.Canvas()->FillRect(Rect(0, 0, 20, 20));
  std::vector<std::unique_ptr<TGraphic>> graphics;
  graphics.push_back(std::make_unique<TPngImage>());
  graphics.push_back(std::make_unique<TJPEGImage>());
  graphics.push_back(std::make_unique<TGIFImage>());
  auto* image = new TImage(Form.get());
  image->SetParent(Form.get());
  image->SetBounds(10, 10, 40, 40);
  Form->Show();
  // Collects dialogs shown from here on. It must still be empty at the end, so a painting error
  // reported in a dialog fails the test.
  TTestDialogResponder errors;
  for (auto& g : graphics) {
    // Assign converts the same blue bitmap into the format of the graphic, so the three formats
    // share one expected colour.
    g->Assign(&source);
    image->Picture()->SetGraphic(g.get());
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(image, &shot);
    // Point 10,10 is the middle of the 20 by 20 picture, away from its edges.
    const TColorRef c = ColorToRGB(shot.Canvas()->Pixel(10, 10));
    // JPEG is lossy, so the colour is checked by range: the blue byte above 200 and the red byte
    // below 60.
    EXPECT_GT(c >> 16 & 0xFF, 200u) << StringToUtf8(g->ClassName());  // blue
    EXPECT_LT(c & 0xFF, 60u);
  }
  EXPECT_TRUE(errors.Shown().empty());
}

TEST_F(EditButtonsFixture, FileDialogCarriesTheOwnerWindowOfItsCall) {
  TOpenDialog d(nullptr);
  // The answer is queued before Execute, and one is queued again for the second call.
  Dialogs.AnswerCancel();
  EXPECT_FALSE(d.Execute(Form.get()));
  EXPECT_EQ(Dialogs.LastShown().OwnerWindow, Form->Handle());
  // A later call without an owner goes back to the active window.
  Dialogs.AnswerCancel();
  d.Execute();
  // The same dialog object is used twice, so a zero here shows that the owner of the first call
  // was not kept.
  EXPECT_EQ(Dialogs.LastShown().OwnerWindow, 0u);
}

TEST(ShowFileInFolder, AsksTheFileManagerThenOpensTheFolder) {
  std::vector<std::pair<String, String>> calls;
  bool fileManager = true;
  // Records the requests and plays the desktop: a call with an empty parameter succeeds, one with
  // a parameter succeeds only while fileManager is true. It captures locals, so the old handler
  // has to be back before the test ends.
  TShellOpenHandler old = SetShellOpenHandler([&](const String& t, const String& p) {
    calls.emplace_back(t, p);
    return p.empty() || fileManager;
  });
  EXPECT_TRUE(ShowFileInFolder(u"/tmp/some folder/a b.txt"));
  ASSERT_EQ(calls.size(), 1u);
  // The file manager is asked with a file URL, in which spaces become %20; the fallback below
  // passes the plain folder path.
  EXPECT_EQ(calls[0].first, u"file:///tmp/some%20folder/a%20b.txt");
  EXPECT_EQ(calls[0].second, u"ShowItems");
  // No file manager answers: the containing folder is opened.
  calls.clear();
  fileManager = false;
  EXPECT_TRUE(ShowFileInFolder(u"/tmp/some folder/a b.txt"));
  // The first of the two calls is the file manager request that was refused, the second the
  // fallback.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, u"/tmp/some folder");
  EXPECT_EQ(calls[1].second, u"");
  EXPECT_FALSE(ShowFileInFolder(u""));
  SetShellOpenHandler(old);
}

TEST(ScreenSizeForTesting, OverridesAndRestoresTheScreenSize) {
  Application->Initialize();
  const Integer w = Screen->Width(), h = Screen->Height();
  SetScreenSizeForTesting(1920, 1080);
  EXPECT_EQ(Screen->Width(), 1920);
  EXPECT_EQ(Screen->Height(), 1080);
  // Zero for both sizes ends the override, which would otherwise stay on for later tests in the
  // same process.
  SetScreenSizeForTesting(0, 0);
  EXPECT_EQ(Screen->Width(), w);
  EXPECT_EQ(Screen->Height(), h);
}

}  // namespace
