// A form with a system-command handler hears the user's minimise button as SC_MINIMIZE before
// anything happens: the default minimises the window, a handler may do something else instead;
// the program's own changes of the window state are no system commands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/SysCommand.h"
#include "platform/ui/UITest.h"

namespace {

// Records the system commands; Ignore keeps SC_MINIMIZE from being carried out.
struct TCommandForm : TForm {
  std::vector<Integer> Commands;
  bool Ignore = false;
  explicit TCommandForm(TComponent* Owner) : TForm(Owner) {
    SetSysCommandHandler(this, [this](Integer Command) {
      Commands.push_back(Command);
      if (!(Ignore && Command == SC_MINIMIZE)) DefaultSysCommand(this, Command);
    });
  }
};

struct SysCommandFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

TEST_F(SysCommandFixture, TheMinimiseButtonArrivesAsSCMinimizeBeforeItIsCarriedOut) {
  struct Case {
    const char* name;
    bool ignore;
    TWindowState before;
    TWindowState after;
  };
  const Case cases[] = {
      {"default minimises", false, wsNormal, wsMinimized},
      {"an override keeps the window", true, wsNormal, wsNormal},
      {"a kept maximised window stays maximised", true, wsMaximized, wsMaximized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommandForm f(nullptr);
    f.Ignore = c.ignore;
    f.Show();
    f.SetWindowState(c.before);
    ProcessPendingEvents();
    SimulateWindowMinimize(&f);
    ProcessPendingEvents();
    EXPECT_EQ(f.Commands, std::vector<Integer>{SC_MINIMIZE});
    EXPECT_EQ(f.WindowState(), c.after);
    EXPECT_EQ(IsWindowMinimized(&f), c.after == wsMinimized);
  }
}

TEST_F(SysCommandFixture, TheProgramsOwnStateChangesAreNoSystemCommands) {
  TCommandForm main(nullptr);
  TCommandForm other(nullptr);
  Application->SetMainForm(&main);
  main.Show();
  other.Show();
  other.SetWindowState(wsMinimized);
  other.SetWindowState(wsNormal);
  Application->Minimize();
  ProcessPendingEvents();
  EXPECT_TRUE(IsWindowMinimized(&main));
  Application->Restore();
  ProcessPendingEvents();
  EXPECT_FALSE(IsWindowMinimized(&main));
  EXPECT_TRUE(main.Commands.empty());
  EXPECT_TRUE(other.Commands.empty());
  // A form shown minimised is no command either.
  TCommandForm shownMinimised(nullptr);
  shownMinimised.SetWindowState(wsMinimized);
  shownMinimised.Show();
  ProcessPendingEvents();
  EXPECT_TRUE(shownMinimised.Commands.empty());
  Application->SetMainForm(nullptr);
}

TEST_F(SysCommandFixture, AFormWithoutHandlerIsMinimisedByTheWindowManagerAlone) {
  TForm f(nullptr);
  f.Show();
  ProcessPendingEvents();
  SimulateWindowMinimize(&f);
  ProcessPendingEvents();
  EXPECT_TRUE(IsWindowMinimized(&f));
  EXPECT_EQ(f.WindowState(), wsMinimized);
}

TEST_F(SysCommandFixture, AFormFreedBeforeTheCommandArrivesIsLeftAlone) {
  auto* f = new TCommandForm(nullptr);
  f->Show();
  ProcessPendingEvents();
  SimulateWindowMinimize(f);
  delete f;
  ProcessPendingEvents();  // the queued command finds no window and does nothing
  SUCCEED();
}

}  // namespace
