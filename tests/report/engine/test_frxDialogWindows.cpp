// The user interface of dialog pages and dialog controls: a dialog page's window kept in step
// with the page and handing its events to the script, the modal run, thread-safe windows, a
// dialog control's native control placed by its parent and drawn, and the hidden parent
// window released at the engine's shut-down.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxDialogWindows.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/TestText.h"
#include "tests/report/EventRecordingReport.h"

namespace {

// Records the script events the page's window runs.
using TTestReport = TEventRecordingReport;

class TfrxTestButtonControl : public TfrxDialogControl {
 public:
  explicit TfrxTestButtonControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TButton(nullptr)));
    SetWidth(75);
    SetHeight(25);
  }
};

class TfrxTestPanelControl : public TfrxDialogControl {
 public:
  explicit TfrxTestPanelControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TPanel(nullptr)));
  }
};

class DialogWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
  }
};

TEST_F(DialogWindows, PageAndWindowStayInStep) {
  TTestReport report;
  auto* d = new TfrxDialogPage(&report);
  auto* form = static_cast<TfrxDialogForm*>(d->DialogForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClientWidth(), 115);
  EXPECT_EQ(form->ClientHeight(), 59);
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_TRUE(form->ShowHint());
  EXPECT_EQ(form->WMGetDlgCode(), 3);
  EXPECT_EQ(d->Font()->Name(), u"Tahoma");
  EXPECT_EQ(d->Width(), form->Width());
  d->SetLeft(30.4L);
  d->SetTop(40);
  d->SetWidth(300);
  d->SetHeight(200);
  EXPECT_EQ(form->Left(), 30);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 200);
  d->SetClientWidth(250);
  EXPECT_EQ(form->ClientWidth(), 250);
  EXPECT_EQ(d->ClientWidth(), 250);
  EXPECT_EQ(d->Width(), form->Width());
  d->SetCaption(u"Ask");
  d->SetColor(clYellow);
  EXPECT_EQ(form->Caption(), u"Ask");
  EXPECT_EQ(form->Color(), clYellow);
  d->Font()->SetSize(11);
  EXPECT_EQ(form->Font()->Size(), 11);
  // While loading, a stored client size decides the window's size.
  d->SetIsLoading(true);
  d->SetClientHeight(100);
  d->SetHeight(500);
  d->SetIsLoading(false);
  EXPECT_EQ(form->ClientHeight(), 100);
}

TEST_F(DialogWindows, PageMadeBeforeTheEngineGetsItsWindowWhenNeeded) {
  // A page made without the engine keeps its window's bounds and hands them, its caption,
  // colour and modal result to the window it gets once the engine has started.
  frxEngineShutdown();
  TTestReport report;
  auto* d = new TfrxDialogPage(&report);
  d->SetBounds(20, 30, 300, 200);
  d->SetClientWidth(250);
  d->SetCaption(u"Ask");
  d->SetColor(clYellow);
  d->SetModalResult(mrOk);
  frxEngineStartup();
  TForm* form = d->DialogForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Left(), 20);
  EXPECT_EQ(form->Top(), 30);
  EXPECT_EQ(form->ClientWidth(), 250);
  EXPECT_EQ(form->Height(), 200);
  EXPECT_EQ(d->Width(), form->Width());
  EXPECT_EQ(form->Caption(), u"Ask");
  EXPECT_EQ(form->Color(), clYellow);
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(DialogWindows, ModalRunCopiesUserMovesAndResizes) {
  TTestReport report;
  auto* d = new TfrxDialogPage(&report);
  auto* form = static_cast<TfrxDialogForm*>(d->DialogForm());
  // Refuses to close until the page initializes.
  EXPECT_FALSE(form->CloseQuery());
  d->SetBounds(50, 60, 300, 200);
  Application->QueueCall([&] {
    SimulateWindowResize(form, 400, 250);
    SimulateWindowMove(form, 70, 80);
    form->SetModalResult(mrOk);
  });
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(d->Width(), form->Width());
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(d->Left(), 70);
  EXPECT_EQ(d->Top(), 80);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  EXPECT_TRUE(form->CloseQuery());
}

TEST_F(DialogWindows, WindowEventsReachTheScript) {
  TTestReport report;
  auto* d = new TfrxDialogPage(&report);
  auto* form = static_cast<TfrxDialogForm*>(d->DialogForm());
  d->OnKeyPress = u"KeyPress";
  d->OnKeyDown = u"KeyDown";
  d->OnCloseQuery = u"CanClose";
  d->OnClick = u"Click";
  d->Initialize();
  report.OnParam = [](const String& name, Variant& p) {
    if (name == u"KeyPress") p[1] = Variant(String());
    if (name == u"KeyDown") p[1] = Variant(Integer(p[1].AsInteger() + 1));
    if (name == u"CanClose") p[1] = Variant(false);
  };
  Char ch = u'a';
  form->OnKeyPress(form, ch);
  EXPECT_EQ(ch, Char(0));
  Word key = 65;
  form->OnKeyDown(form, key, {});
  EXPECT_EQ(key, 66);
  bool can = true;
  form->OnCloseQuery(form, can);
  EXPECT_FALSE(can);
  form->OnClick(form);
  form->OnMouseMove(form, {}, 1, 1);
  EXPECT_EQ(report.ProgressHints, 1);
  EXPECT_EQ(report.Events, (std::vector<String>{u"KeyPress!", u"KeyDown!", u"CanClose!", u"Click!"}));
  // Activation copies the window's bounds and runs the controls' own activation handlers.
  form->SetBounds(11, 12, 313, 214);
  form->OnActivate(form);
  EXPECT_EQ(d->Left(), 11);
  EXPECT_EQ(d->Height(), 214);
}

TEST_F(DialogWindows, ThreadSafeWindowsSkipTheirResource) {
  TTestReport report;
  report.EngineOptions()->SetEnableThreadSafe(true);
  auto* d = new TfrxDialogPage(&report);
  auto* form = static_cast<TfrxDialogForm*>(d->DialogForm());
  EXPECT_TRUE(form->ThreadSafe());
  EXPECT_EQ(d->Tag(), 0);
  EXPECT_TRUE(form->CloseQuery());  // no refusing handler from the resource
  report.EngineOptions()->SetEnableThreadSafe(false);
  auto* e = new TfrxDialogPage(&report);
  EXPECT_FALSE(static_cast<TfrxDialogForm*>(e->DialogForm())->ThreadSafe());
}

TEST_F(DialogWindows, DialogControlWrapsItsControl) {
  TfrxReport report(nullptr);
  auto* holder = new TfrxDataPage(&report);
  auto* button = new TfrxTestButtonControl(holder);
  // On no dialog page: the hidden parent form holds the control.
  EXPECT_EQ(button->Control()->Parent(), GetHiddenParentForm());
  // The caption follows a rename while it shows the name.
  button->SetName(u"Button1");
  EXPECT_EQ(U8(button->Caption()), "Button1");
  button->SetName(u"OkButton");
  EXPECT_EQ(U8(button->Caption()), "OkButton");
  button->SetCaption(u"Proceed");
  button->SetName(u"Button2");
  EXPECT_EQ(U8(button->Caption()), "Proceed");
  // Geometry reaches the control, rounded to the nearest integer.
  button->SetLeft(10.4L);
  button->SetTop(12.6L);
  EXPECT_EQ(button->Control()->Left(), 10);
  EXPECT_EQ(button->Control()->Top(), 13);
  // The control's own state is what the dialog control answers.
  button->Control()->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  button->SetTabStop(false);
  EXPECT_FALSE(static_cast<TWinControl*>(button->Control())->TabStop());
  // Into a dialog page's window and into a container control.
  auto* dialog = new TfrxDialogPage(&report);
  button->SetParent(dialog);
  EXPECT_EQ(button->Control()->Parent(), dialog->DialogForm());
  auto* panel = new TfrxTestPanelControl(dialog);
  button->SetParent(panel);
  EXPECT_EQ(button->Control()->Parent(), panel->Control());
  // Font changes reach the control.
  button->Font()->SetSize(15);
  EXPECT_EQ(button->Control()->Font()->Size(), 15);
}

TEST_F(DialogWindows, DialogControlDrawsTheLiveControl) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* button = new TfrxTestButtonControl(page);
  button->SetCaption(u"WWWWWW");
  button->SetBounds(20, 10, 90, 30);
  auto bmp = CreateWhiteBitmap(140, 60);
  button->Draw(bmp->Canvas(), 1, 1, 0, 0);
  // Everything outside the control stays white; inside it, the caption's dark pixels show.
  EXPECT_EQ(bmp->Canvas()->Pixel(5, 5), clWhite);
  EXPECT_EQ(bmp->Canvas()->Pixel(130, 50), clWhite);
  Integer dark = 0, inside = 0;
  for (Integer y = 10; y < 40; ++y)
    for (Integer x = 20; x < 110; ++x) {
      TColorRef c = ColorToRGB(bmp->Canvas()->Pixel(x, y));
      if (c != 0xFFFFFF) ++inside;
      if (GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90 && x > 35 && x < 95 && y > 15 && y < 35)
        ++dark;
    }
  EXPECT_GT(inside, 90 * 30 / 2);
  EXPECT_GT(dark, 20);
}

TEST_F(DialogWindows, ShutDownReleasesControlsOnTheHiddenWindow) {
  // A dialog control made before the engine's shut-down may be freed after it.
  auto* control = new TfrxTestButtonControl(nullptr);
  EXPECT_EQ(control->Control()->Parent(), GetHiddenParentForm());
  frxEngineShutdown();
  EXPECT_EQ(control->Control()->Parent(), nullptr);
  delete control;
  frxEngineStartup();
}

}  // namespace
