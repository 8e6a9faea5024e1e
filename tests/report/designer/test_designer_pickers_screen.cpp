// The pickers on a real X display (Xvfb): the mouse comes from the X server (xdotool), so the
// toolkit's own pop-up handling decides what a click outside does, and the colour dialog is the
// real modal one. Skipped under the offscreen platform, which has neither. With
// FENWIC_SCREENSHOT_DIR set, both pickers are shown open beside the two rulers and the screen
// area is saved there as designer-pickers.png (ImageMagick's import takes it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "DesignerTestSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxPopupForm.h"

namespace {

bool OnRealDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  return !platform || std::string(platform).rfind("xcb", 0) == 0;
}

bool HaveTool(const char* Name) { return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0; }

// Runs the event loop until Done() holds or Ms milliseconds have passed.
template <class F>
bool PumpUntil(F Done, int Ms = 2000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < end) {
    ProcessPendingEvents();
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ProcessPendingEvents();
  return Done();
}

void Pump(int Ms) {
  PumpUntil([] { return false; }, Ms);
}

// A real button-1 click of the X server at the control's client point.
void RealClick(TControl* Control, Integer X, Integer Y) {
  const TPoint p = Control->ClientToScreen(Point(X, Y));
  const std::string cmd = "xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " sleep 0.05 click 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

class PickersOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnRealDisplay()) GTEST_SKIP() << "needs a real X display (run under Xvfb with QT_QPA_PLATFORM=xcb)";
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    StartReportLibrary();
    frxResetSelectorPalette();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(40, 40, 520, 330);
    Form->SetColor(clBtnFace);
    Form->Show();
    Pump(200);
  }
  void TearDown() override {
    Form.reset();
    ProcessPendingEvents();
    frxResetSelectorPalette();
  }
  TPanel* AddOpener(const char16_t* Caption, Integer Left, Integer Top) {
    auto* p = new TPanel(Form.get());
    p->SetParent(Form.get());
    p->SetBounds(Left, Top, 72, 22);
    p->SetCaption(Caption);
    return p;
  }
  std::unique_ptr<TForm> Form;
};

TEST_F(PickersOnScreen, AClickOnTheOpenerClosesItsListWithoutReopeningIt) {
  TPanel* opener = AddOpener(u"Colour", 30, 30);
  Pump(100);
  Integer opened = 0, swallowed = 0;
  TfrxColorSelector* selector = nullptr;
  // The opener as the designer's colour button works: a press that is the click which has
  // just closed the list does not open it again.
  opener->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (frxPopupJustClosed(GetTickCount())) {
      ++swallowed;
      return;
    }
    ++opened;
    selector = new TfrxColorSelector(opener);
  };
  RealClick(opener, 20, 10);
  ASSERT_TRUE(PumpUntil([&] { return opened == 1 && selector->PopupForm()->Visible(); }));
  const THandle32 h = selector->PopupForm()->Handle();
  Pump(300);  // well past 100 ms: the list stays open until the next click

  // The toolkit may keep the closing press to itself (X11 does) or pass it on to the control
  // under the mouse: either way the list must not open again.
  const Cardinal before = PopupFormCloseTime;
  RealClick(opener, 20, 10);
  ASSERT_TRUE(PumpUntil([&] { return PopupFormCloseTime != before; })) << "the click outside did not end the list";
  // A press passed on right after the close is recognised by the same clock.
  if (swallowed == 0) SimulateMouseDown(opener, mbLeft, {}, 20, 10);
  EXPECT_TRUE(PumpUntil([&] { return TObject::FromHandle(h) == nullptr; })) << "the ended list was not freed";
  Pump(300);
  EXPECT_EQ(opened, 1) << "the closing click opened the list again";
  EXPECT_GE(swallowed, 1);
  SimulateMouseUp(opener, mbLeft, {}, 20, 10);

  // A click long after the close opens it again.
  RealClick(opener, 20, 10);
  ASSERT_TRUE(PumpUntil([&] { return opened == 2; }));
  const THandle32 h2 = selector->PopupForm()->Handle();
  RealClick(Form.get(), 400, 300);
  EXPECT_TRUE(PumpUntil([&] { return TObject::FromHandle(h2) == nullptr; }));
  EXPECT_EQ(opened, 2);
}

TEST_F(PickersOnScreen, OtherOpensTheModalColourDialogOverTheOpenPopup) {
  TPanel* opener = AddOpener(u"Colour", 30, 30);
  Pump(100);
  auto* selector = new TfrxColorSelector(opener);
  selector->SetColor(static_cast<TColor>(0x00123456));
  TfrxPopupForm* popup = selector->PopupForm();
  const THandle32 h = popup->Handle();
  ASSERT_TRUE(PumpUntil([&] { return popup->Visible(); }));
  Integer events = 0;
  bool aliveInHandler = false, endedInHandler = false;
  PopupFormCloseTime = 0;
  TColor chosen = clNone;
  selector->OnColorChanged = [&](TObject* Sender) {
    ++events;
    aliveInHandler = TObject::FromHandle(h) == popup;
    endedInHandler = PopupFormCloseTime != 0 && !popup->Visible();
    chosen = static_cast<TfrxColorSelector*>(Sender)->Color();
  };
  // The dialog runs its own loop inside the click's handler: a timer there accepts it with
  // Enter once the X server shows it (the toolkit's default title "Select Color").
  Integer answered = 0;
  TTimer timer(nullptr);
  timer.SetInterval(250);
  timer.SetOnTimer([&](TObject*) {
    if (answered) return;
    if (std::system("xdotool search --onlyvisible --name 'Select Color' windowfocus --sync key Return >/dev/null 2>&1") == 0)
      ++answered;
  });
  timer.SetEnabled(true);
  RealClick(selector, 60, 125);
  EXPECT_TRUE(PumpUntil([&] { return events > 0; }, 8000)) << "the dialog was not answered";
  timer.SetEnabled(false);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(events, 1);
  // The dialog took the activation: the pop-up ended while the handler still ran, and only
  // its free waited.
  EXPECT_TRUE(endedInHandler) << "the dialog did not end the pop-up";
  EXPECT_TRUE(aliveInHandler) << "the pop-up was freed under its running mouse-up handler";
  EXPECT_EQ(chosen, static_cast<TColor>(0x00123456));
  EXPECT_EQ(SelectorPalette[40], static_cast<TColor>(0x00123456)) << "kept among the custom colours";
  EXPECT_TRUE(PumpUntil([&] { return TObject::FromHandle(h) == nullptr; })) << "freed once the handler returned";
}

TEST_F(PickersOnScreen, BothPickersBesideTheRulersScreenshot) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  if (!HaveTool("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
  // The rulers of a design page at 100 % in centimetres, the position line at 3.5 cm across
  // and 2.5 cm down.
  auto* top = new TfrxRuler(Form.get());
  top->SetParent(Form.get());
  top->SetAlign(alTop);
  top->SetHeight(24);
  top->SetUnits(ruCM);
  top->SetScale(1);
  top->SetOffset(24);
  top->SetPosition(3.5L);
  auto* left = new TfrxRuler(Form.get());
  left->SetParent(Form.get());
  left->SetAlign(alLeft);
  left->SetWidth(24);
  left->SetUnits(ruCM);
  left->SetScale(1);
  left->SetPosition(2.5L);
  TPanel* colour = AddOpener(u"Colour", 60, 40);
  TPanel* line = AddOpener(u"Line", 250, 40);
  Pump(200);
  // One list is open at a time (opening one ends the other), so the screen is taken twice,
  // once with each list open and hovered, and the line list's area of the second picture is
  // laid over the first.
  const TPoint o = Form->ClientToScreen(Point(0, 0));
  const std::string crop = " -crop " + std::to_string(Form->Width()) + "x" + std::to_string(Form->Height()) + "+" +
                           std::to_string(o.X) + "+" + std::to_string(o.Y) + " +repage ";
  const std::string file = std::string(dir) + "/designer-pickers.png";
  const std::string lineShot = std::string(dir) + "/designer-pickers-line.tmp.png";
  auto take = [&](TfrxCustomSelector* s, Integer HoverX, Integer HoverY, const std::string& To) {
    const THandle32 h = s->PopupForm()->Handle();
    ASSERT_TRUE(PumpUntil([&] { return s->PopupForm()->Visible(); }));
    // The hover frame, as the mouse over a cell draws it.
    SimulateMouseMove(s, {}, HoverX, HoverY);
    Pump(300);
    const std::string cmd = "import -window root" + crop + "'" + To + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    s->PopupForm()->EndPopup();
    EXPECT_TRUE(PumpUntil([&] { return TObject::FromHandle(h) == nullptr; }));
  };
  auto* cs = new TfrxColorSelector(colour);
  cs->SetColor(static_cast<TColor>(0x00808000));
  take(cs, 44, 26, file);
  if (HasFatalFailure()) return;
  auto* ls = new TfrxLineSelector(line);
  const TPoint lo = Form->ScreenToClient(ls->ClientToScreen(Point(0, 0)));
  const Integer lw = ls->Width(), lh = ls->Height();
  take(ls, 30, 28, lineShot);
  if (HasFatalFailure()) return;
  const std::string area = std::to_string(lw) + "x" + std::to_string(lh) + "+" + std::to_string(lo.X) + "+" +
                           std::to_string(lo.Y);
  const std::string cmd = "convert '" + file + "' \\( '" + lineShot + "' -crop " + area + " \\) -geometry +" +
                          std::to_string(lo.X) + "+" + std::to_string(lo.Y) + " -composite '" + file + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::remove(lineShot.c_str());
  // The rulers drew marks in centimetres.
  EXPECT_FALSE(top->Marks().Marks.empty());
  EXPECT_FALSE(left->Marks().Marks.empty());
}

}  // namespace
