#pragma once
// The start of a test that runs under a window manager and presses keys on the X server's
// keyboard: a window manager on the test's display (openbox, when the display has none yet) and
// the test's own connection to the X server.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/UITestScreen.h"
#include "tests/XServer.h"

// Skips the test off an X server or when no window manager comes up; fails it when the X server
// refuses the connection. Call through ASSERT_NO_FATAL_FAILURE and leave the set-up when
// ::testing::Test::IsSkipped().
inline void StartUnderWindowManager(std::unique_ptr<TTestWindowManager>& WM, std::unique_ptr<TXServer>& X) {
  if (!OnX11Screen()) GTEST_SKIP() << "needs an X server";
  WM = std::make_unique<TTestWindowManager>();
  X = std::make_unique<TXServer>();
  ASSERT_TRUE(X->Connected());
  if (!WaitForWindowSystem([&] { return X->WindowManagerRunning(); }, 5000)) GTEST_SKIP() << "needs a window manager";
}

// The window the program takes for focused is the one the X server sends the keys to.
inline bool KeysReachFocusWindow(TXServer& X) {
  const unsigned long focus = KeyboardFocusWindowId();
  return focus && X.InputFocus() == focus;
}

// Gives Control the focus and waits until the window system agrees: the X server sends the keys
// to the control's window.
inline bool FocusAndWaitForKeys(TWinControl* Control, TXServer& X) {
  Control->SetFocus();
  return WaitForWindowSystem([&] { return FindControlWithFocus() == Control && KeysReachFocusWindow(X); }, 5000);
}
