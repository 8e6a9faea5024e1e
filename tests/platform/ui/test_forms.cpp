// Forms, the modal loop, the close sequence and the default exception handler.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

struct FormFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  void SetUp() override { Application->Initialize(); }
};

// A form with an OK and a Cancel button.
struct TOkCancelForm : TForm {
  TButton* Ok;
  TButton* Cancel;
  explicit TOkCancelForm(TComponent* Owner) : TForm(Owner) {
    SetClientWidth(300);
    SetClientHeight(120);
    Ok = new TButton(this);
    Ok->SetParent(this);
    Ok->SetCaption(u"OK");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetBounds(120, 80, 75, 25);
    Cancel = new TButton(this);
    Cancel->SetParent(this);
    Cancel->SetCaption(u"Cancel");
    Cancel->SetModalResult(mrCancel);
    Cancel->SetCancel(true);
    Cancel->SetBounds(210, 80, 75, 25);
  }
};

TEST_F(FormFixture, ModalFormReturnsTheResultOfTheButtonThatClosedIt) {
  struct Case {
    const char* name;
    std::function<void(TOkCancelForm*)> action;
    TModalResult expected;
  };
  const Case cases[] = {
      {"OK button clicked", [](TOkCancelForm* f) { SimulateClick(f->Ok, 5, 5); }, mrOk},
      {"Cancel button clicked", [](TOkCancelForm* f) { SimulateClick(f->Cancel, 5, 5); }, mrCancel},
      {"Enter reaches the default button", [](TOkCancelForm* f) { f->ActiveControl() ? SimulateKey(f->ActiveControl(), VK_RETURN) : f->Ok->Click(); }, mrOk},
      {"Esc reaches the cancel button", [](TOkCancelForm* f) { SimulateKey(f->Ok, VK_ESCAPE); }, mrCancel},
      {"ModalResult set by the program", [](TOkCancelForm* f) { f->SetModalResult(mrRetry); }, mrRetry},
      {"window closed by the user", [](TOkCancelForm* f) { SimulateWindowClose(f); }, mrCancel},
      {"Close called", [](TOkCancelForm* f) { f->Close(); }, mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<TOkCancelForm>(nullptr);
    TOkCancelForm* f = form.get();
    Application->QueueCall([f, &c] { c.action(f); });
    EXPECT_EQ(f->ShowModal(), c.expected);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->FormState().Contains(fsModal));
  }
}

TEST_F(FormFixture, ModalResultFromAClickHandlerAndCloseQuery) {
  TOkCancelForm form(nullptr);
  int queries = 0;
  std::vector<TCloseAction> closes;
  // The first close request is refused, the second accepted.
  form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  form.OnClose = [&](TObject*, TCloseAction& a) { closes.push_back(a); };
  form.Ok->SetModalResult(mrNone);
  form.Ok->OnClick = [&](TObject*) { form.SetModalResult(mrYes); };
  Application->QueueCall([&] {
    form.Ok->Click();
    Application->QueueCall([&] {
      EXPECT_TRUE(form.Visible());  // refused: still shown, loop still running
      form.Ok->Click();
    });
  });
  EXPECT_EQ(form.ShowModal(), mrYes);
  EXPECT_EQ(queries, 2);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0], caHide);
}

TEST_F(FormFixture, ModalResultSetWhileShowingEndsTheLoopAtOnce) {
  TForm form(nullptr);
  form.OnShow = [&](TObject*) { form.SetModalResult(mrYesToAll); };
  EXPECT_EQ(form.ShowModal(), mrYesToAll);
}

TEST_F(FormFixture, ShowingAVisibleFormModallyRaises) {
  TForm form(nullptr);
  form.Show();
  EXPECT_THROW(form.ShowModal(), EInvalidOperation);
  form.Hide();
}

TEST_F(FormFixture, NestedModalFormsUnwindInOrder) {
  TOkCancelForm outer(nullptr);
  TOkCancelForm inner(nullptr);
  TModalResult innerResult = mrNone;
  outer.Ok->SetModalResult(mrNone);
  outer.Ok->OnClick = [&](TObject*) {
    Application->QueueCall([&] { inner.SetModalResult(mrAbort); });
    innerResult = inner.ShowModal();
    outer.SetModalResult(mrIgnore);
  };
  Application->QueueCall([&] { outer.Ok->Click(); });
  EXPECT_EQ(outer.ShowModal(), mrIgnore);
  EXPECT_EQ(innerResult, mrAbort);
}

// After a modal form closes, the toolkit must no longer treat it as the modal window: otherwise
// every other window ignores the user's real mouse and keyboard (simulated input does not show it).
// It stands before the test that runs the application to its end: a terminated application ends
// every modal loop at once.
TEST_F(FormFixture, OtherWindowsTakeInputAgainAfterAModalForm) {
  TForm main(nullptr);
  main.Show();
  TOkCancelForm dialog(nullptr);
  bool blockedWhileShown = false;
  Application->QueueCall([&] {
    blockedWhileShown = IsInputBlockedByModal(&main);
    dialog.SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(blockedWhileShown);
  EXPECT_FALSE(IsInputBlockedByModal(&main));

  // Also when the modal loop ends by an exception.
  dialog.OnCloseQuery = [&](TObject*, bool&) { throw Exception("refused"); };
  Application->QueueCall([&] { dialog.SetModalResult(mrCancel); });
  EXPECT_THROW(dialog.ShowModal(), Exception);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(IsInputBlockedByModal(&main));
  main.Hide();
}

TEST_F(FormFixture, CloseActionFreeReleasesTheForm) {
  auto* form = new TForm(nullptr);
  THandle32 h = form->Handle();
  form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  form->Show();
  form->Close();
  EXPECT_NE(TObject::FromHandle(h), nullptr);  // freed only after the current event
  ProcessPendingEvents();
  EXPECT_EQ(TObject::FromHandle(h), nullptr);
}

TEST_F(FormFixture, ExceptionInAClickHandlerReachesTheDefaultHandlerAndTheLoopGoesOn) {
  Application->SetTitle(u"Fenwic Test");
  TOkCancelForm form(nullptr);
  form.Ok->SetModalResult(mrNone);
  int clicks = 0;
  form.Ok->OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw EConvertError(u"'abc' is not a valid integer value");
    form.SetModalResult(mrOk);
  };
  // The first click raises; the modal loop keeps running and the second click closes it.
  Application->QueueCall([&] {
    SimulateClick(form.Ok, 3, 3);
    Application->QueueCall([&] { SimulateClick(form.Ok, 3, 3); });
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  const TDialogRequest& box = Dialogs.Shown()[0];
  EXPECT_EQ(box.Kind, TDialogKind::Message);
  EXPECT_EQ(box.Title, u"Fenwic Test");
  // The platform's handler ends the message with a period.
  EXPECT_EQ(box.Text, u"'abc' is not a valid integer value.");
  EXPECT_EQ(box.DlgType, mtError);
}

TEST_F(FormFixture, OnExceptionReplacesTheBoxAndAbortIsSilent) {
  std::vector<String> seen;
  Application->OnException = [&](TObject*, const Exception& e) { seen.push_back(e.ClassName() + u":" + e.Message()); };
  TButton button(nullptr);
  button.OnClick = [](TObject*) { throw EDatabaseError(u"no such table: t"); };
  SimulateClick(&button, 2, 2);
  button.OnClick = [](TObject*) { Abort(); };
  SimulateClick(&button, 2, 2);
  Application->OnException = nullptr;
  SimulateClick(&button, 2, 2);  // EAbort without a handler: no box either
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], u"EDatabaseError:no such table: t");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(FormFixture, ExceptionInOnShowOfTheMainFormGoesToTheHandlerAndRunContinues) {
  // Run ends the application for good: it runs in a process of its own, so the tests after
  // this one still have an application whose modal loops run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto* form = new TForm(Application);
        Application->SetMainForm(form);
        form->OnShow = [](TObject*) { throw EDatabaseError(u"unable to open database file"); };
        Application->QueueCall([&] { form->Close(); });
        Application->Run();
        const bool ok = Application->Terminated() && Dialogs.Shown().size() == 1 &&
                        Dialogs.Shown()[0].Text == u"unable to open database file.";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FormFixture, AHandlerMayFreeItsOwnControl) {
  TForm form(nullptr);
  form.Show();
  auto* custom = new TCustomControl(&form);
  custom->SetParent(&form);
  custom->SetBounds(0, 0, 50, 50);
  custom->OnMouseDown = [custom](TObject*, TMouseButton, TShiftState, Integer, Integer) { delete custom; };
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->OnClick = [button](TObject*) { delete button; };
  Integer before = form.ControlCount();
  SimulateClick(custom, 5, 5);
  SimulateClick(button, 5, 5);
  ProcessPendingEvents();
  EXPECT_EQ(form.ControlCount(), before - 2);
  form.Hide();
}

TEST_F(FormFixture, ScreenTracksFormsAndTheActiveForm) {
  Integer before = Screen->FormCount();
  {
    TForm a(nullptr), b(nullptr);
    EXPECT_EQ(Screen->FormCount(), before + 2);
    a.Show();
    EXPECT_EQ(Screen->ActiveForm(), &a);
    b.Show();
    EXPECT_EQ(Screen->ActiveForm(), &b);
    b.Hide();
    EXPECT_NE(Screen->ActiveForm(), &b);
  }
  EXPECT_EQ(Screen->FormCount(), before);
}

TEST_F(FormFixture, ClientSizeAndPositionOnScreen) {
  TForm form(nullptr);
  form.SetClientWidth(719);
  form.SetClientHeight(426);
  EXPECT_EQ(form.ClientWidth(), 719);
  EXPECT_EQ(form.ClientHeight(), 426);
  EXPECT_GT(form.Width(), form.ClientWidth());  // frame and caption outside the client area
  form.SetPosition(poScreenCenter);
  form.Show();
  TRect wa = Screen->WorkAreaRect();
  EXPECT_NEAR(form.Left() + form.Width() / 2, wa.Left + wa.Width() / 2, 1);
  EXPECT_NEAR(form.Top() + form.Height() / 2, wa.Top + wa.Height() / 2, 1);
  // The user resizes the window: the client size follows.
  SimulateWindowResize(&form, 760, 480);
  EXPECT_EQ(form.ClientWidth(), 760);
  EXPECT_EQ(form.ClientHeight(), 480);
  form.Hide();
}

// A form without an OnPaint handler paints straight onto its window; its canvas used outside
// a paint then gets a back buffer holding what the window shows, so drawings stay on top of
// the form's colour until the form is invalidated.
TEST_F(FormFixture, AFormShowsItsColourItsOnPaintAndDrawingsOnItsCanvas) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  form.SetColor(clRed);
  form.Show();
  TBitmap shot;
  GrabControl(&form, &shot);
  ASSERT_GE(shot.Width(), 200);
  EXPECT_EQ(shot.Canvas()->Pixel(50, 50), clRed);
  EXPECT_EQ(shot.Canvas()->Pixel(199, 99), clRed);

  form.Canvas()->Brush()->SetColor(clBlue);
  form.Canvas()->FillRect(Rect(0, 0, 10, 10));
  TBitmap drawn;
  GrabControl(&form, &drawn);
  EXPECT_EQ(drawn.Canvas()->Pixel(5, 5), clBlue);
  EXPECT_EQ(drawn.Canvas()->Pixel(50, 50), clRed);

  form.SetColor(clLime);
  TBitmap recoloured;
  GrabControl(&form, &recoloured);
  EXPECT_EQ(recoloured.Canvas()->Pixel(5, 5), clLime);
  EXPECT_EQ(recoloured.Canvas()->Pixel(50, 50), clLime);

  form.OnPaint = [&](TObject*) {
    form.Canvas()->Brush()->SetColor(clYellow);
    form.Canvas()->FillRect(Rect(20, 20, 30, 30));
  };
  form.Invalidate();
  TBitmap painted;
  GrabControl(&form, &painted);
  EXPECT_EQ(painted.Canvas()->Pixel(25, 25), clYellow);
  EXPECT_EQ(painted.Canvas()->Pixel(50, 50), clLime);
  form.Hide();

  // Shown again after its canvas was wanted before any paint.
  TForm other(nullptr);
  other.SetClientWidth(120);
  other.SetClientHeight(80);
  other.SetColor(clNavy);
  other.Canvas()->Brush()->SetColor(clYellow);
  other.Canvas()->FillRect(Rect(0, 0, 10, 10));
  other.Show();
  TBitmap first;
  GrabControl(&other, &first);
  EXPECT_EQ(first.Canvas()->Pixel(5, 5), clNavy);
  EXPECT_EQ(first.Canvas()->Pixel(60, 40), clNavy);
  other.Hide();
}

TEST_F(FormFixture, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  edit->SetFocus();
  std::vector<std::string> order;
  form.SetKeyPreview(true);
  form.OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    order.push_back("form");
    if (key == VK_F2) key = 0;  // eaten by the form
  };
  edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { order.push_back("edit"); };
  SimulateKey(edit, VK_F3);
  SimulateKey(edit, VK_F2);
  EXPECT_EQ(order, (std::vector<std::string>{"form", "edit", "form"}));
  form.Hide();
}

TEST_F(FormFixture, TabMovesTheFocusInTabOrderAndFiresEnterAndExit) {
  TForm form(nullptr);
  auto* a = new TEdit(&form);
  auto* b = new TEdit(&form);
  auto* c = new TEdit(&form);
  for (TEdit* e : {a, b, c}) e->SetParent(&form);
  c->SetTabOrder(0);  // c, a, b
  std::vector<std::string> log;
  a->OnEnter = [&](TObject*) { log.push_back("enter a"); };
  a->OnExit = [&](TObject*) { log.push_back("exit a"); };
  b->OnEnter = [&](TObject*) { log.push_back("enter b"); };
  c->OnExit = [&](TObject*) { log.push_back("exit c"); };
  form.Show();
  EXPECT_EQ(form.ActiveControl(), c);
  SimulateKey(c, VK_TAB);
  EXPECT_EQ(form.ActiveControl(), a);
  SimulateKey(a, VK_TAB);
  EXPECT_EQ(form.ActiveControl(), b);
  SimulateKey(b, VK_TAB, {ssShift});
  EXPECT_EQ(form.ActiveControl(), a);
  EXPECT_EQ(log, (std::vector<std::string>{"exit c", "enter a", "exit a", "enter b", "enter a"}));
  form.Hide();
}

}  // namespace

namespace {

// A solid W x H bitmap of one colour.
void FillBitmap(TBitmap* Bmp, Integer W, Integer H, TColor Color) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(W, H);
  src.Canvas()->Brush()->SetColor(Color);
  src.Canvas()->FillRect(TRect(0, 0, W, H));
  Bmp->Assign(&src);
}

TColor IconCentre(TCustomForm* Form, Integer& W) {
  TBitmap icon;
  GrabWindowIcon(Form, &icon);
  W = icon.Width();
  if (icon.Empty()) return clNone;
  return icon.Canvas()->Pixel(icon.Width() / 2, icon.Height() / 2);
}

TEST_F(FormFixture, FormAndApplicationIconsAreShownOnTheWindow) {
  TForm own(nullptr), plain(nullptr);
  Integer w = 0;
  // The application's icon shows on windows without their own.
  FillBitmap(Application->Icon(), 16, 16, clBlue);
  EXPECT_EQ(IconCentre(&plain, w), clBlue);
  EXPECT_EQ(w, 16);
  // A form's own icon wins; changing it later updates the window.
  FillBitmap(own.Icon(), 32, 32, clRed);
  EXPECT_EQ(IconCentre(&own, w), clRed);
  EXPECT_EQ(w, 32);
  FillBitmap(own.Icon(), 32, 32, clLime);
  EXPECT_EQ(IconCentre(&own, w), clLime);
  // Clearing the form's icon falls back to the application's.
  own.Icon()->Assign(nullptr);
  EXPECT_EQ(IconCentre(&own, w), clBlue);
  Application->Icon()->Assign(nullptr);
  EXPECT_EQ(IconCentre(&plain, w), clNone);
}

}  // namespace

namespace {

TEST_F(FormFixture, FreeingTheFocusedControlClearsTheScreensActiveControl) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  form->Show();
  edit->SetFocus();
  ASSERT_EQ(Screen->ActiveControl(), edit);
  delete edit;
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
  form.reset();  // used to read the freed control
}

}  // namespace
