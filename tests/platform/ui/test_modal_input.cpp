// A form given the user's input while another form's modal loop runs, and taking it back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

struct ModalInput : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// A form that records the enabled states its window reports.
struct TRecordingForm : TForm {
  using TForm::TForm;
  std::vector<bool> States;
  void WMEnable(bool Enabled) override { States.push_back(Enabled); }
};

TEST_F(ModalInput, AGrantedFormAndItsToolWindowTakeInputUntilTakenBack) {
  TRecordingForm main(nullptr);
  main.Show();
  TForm tool(nullptr);
  SetToolWindowOwner(&tool, &main);
  tool.Show();
  TForm other(nullptr);
  other.Show();
  TForm modal(nullptr);

  struct TState {
    bool Main, Tool, Other;
  };
  std::vector<TState> seen;
  bool grantedAnswer = false, secondGrant = false;
  auto record = [&] {
    seen.push_back({IsInputBlockedByModal(&main), IsInputBlockedByModal(&tool), IsInputBlockedByModal(&other)});
  };
  Application->QueueCall([&] {
    record();  // all blocked
    main.States.clear();
    grantedAnswer = GrantInputUnderModal(&main);
    secondGrant = GrantInputUnderModal(&main);  // granted twice: still one grant to take back
    record();  // the form and its tool window take input, the other form does not
    TakeBackInputUnderModal(&main);
    record();  // blocked again
    TakeBackInputUnderModal(&main);  // nothing to take back
    GrantInputUnderModal(&main);
    modal.SetModalResult(mrOk);  // the loop ends while the grant is in force
  });
  EXPECT_EQ(modal.ShowModal(), mrOk);
  EXPECT_TRUE(grantedAnswer);
  EXPECT_TRUE(secondGrant);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].Main && seen[0].Tool && seen[0].Other);
  EXPECT_FALSE(seen[1].Main);
  EXPECT_FALSE(seen[1].Tool);
  EXPECT_TRUE(seen[1].Other);
  EXPECT_TRUE(seen[2].Main && seen[2].Tool && seen[2].Other);
  // The window was told when it was released and blocked again.
  ASSERT_GE(main.States.size(), 2u);
  EXPECT_TRUE(main.States[0]);
  EXPECT_FALSE(main.States[1]);

  // After the loop nothing is blocked; taking back the last grant leaves the form as it was.
  TakeBackInputUnderModal(&main);
  EXPECT_FALSE(IsInputBlockedByModal(&main));
  EXPECT_FALSE(IsInputBlockedByModal(&tool));

  // A later modal loop blocks the form again: no grant lingers.
  bool blockedLater = false;
  TForm modal2(nullptr);
  Application->QueueCall([&] {
    blockedLater = IsInputBlockedByModal(&main);
    modal2.SetModalResult(mrOk);
  });
  modal2.ShowModal();
  EXPECT_TRUE(blockedLater);
  SetToolWindowOwner(&tool, nullptr);
}

TEST_F(ModalInput, NoGrantWithoutAModalLoopOrForTheModalFormItself) {
  TForm main(nullptr);
  main.Show();
  EXPECT_FALSE(GrantInputUnderModal(&main));
  EXPECT_FALSE(GrantInputUnderModal(nullptr));
  TakeBackInputUnderModal(nullptr);
  TForm modal(nullptr);
  bool self = true;
  Application->QueueCall([&] {
    self = GrantInputUnderModal(&modal);
    modal.SetModalResult(mrOk);
  });
  modal.ShowModal();
  EXPECT_FALSE(self);
}

}  // namespace

namespace {

// While a modal window runs, a blocked window that focuses one of its controls (a deferred
// refresh of a window under the dialog, say) neither becomes active nor takes the keys: Esc
// typed into the dialog still reaches its Cancel button.
TEST_F(ModalInput, ABlockedWindowFocusingAControlLeavesTheKeysWithTheModalWindow) {
  TForm main(nullptr);
  auto* mainEdit = new TEdit(&main);
  mainEdit->SetParent(&main);
  main.Show();
  TForm modal(nullptr);
  auto* edit = new TEdit(&modal);
  edit->SetParent(&modal);
  auto* cancel = new TButton(&modal);
  cancel->SetParent(&modal);
  cancel->SetTop(40);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  bool blocked = false;
  Application->QueueCall([&] {
    edit->SetFocus();
    if (mainEdit->CanFocus()) mainEdit->SetFocus();
    ProcessPendingEvents();
    blocked = IsInputBlockedByModal(&main);
    EXPECT_EQ(Screen->ActiveControl(), edit);
    SimulateKey(edit, VK_ESCAPE);
  });
  // Should the key go astray, the loop still ends.
  Application->QueueCall([&] {
    Application->QueueCall([&] {
      if (modal.ModalResult() == mrNone) modal.SetModalResult(mrAbort);
    });
  });
  EXPECT_EQ(modal.ShowModal(), mrCancel);
  EXPECT_TRUE(blocked);
}

}  // namespace
