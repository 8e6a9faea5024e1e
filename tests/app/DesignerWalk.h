#pragma once
// Walks through the report designer of the sample application as a new user takes them:
// the sample's "Design report" button (or the Options menu's "Report designer") opens the
// designer modally, and the steps of a walk click and type in it and in the windows it opens.
//
// Each step waits until what it needs is on the screen (its Ready test) and then runs from
// the event loop, so a step that opens a modal window (marked Opens) waits inside that
// window's loop while the next steps drive it; a step that opens none returns before the next
// one starts. A walk that does not end in time fails, closes the modal windows it finds and,
// if even that does not end it, stops the program: the test never hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

class TDesignerWalk {
 public:
  struct TStep {
    std::string Name;
    std::function<bool()> Ready;
    std::function<void()> Act;
    bool Opens = false;
  };

  explicit TDesignerWalk(std::chrono::seconds TimeOut = std::chrono::seconds(120)) : FTimeOut(TimeOut) {
    if (const char* t = std::getenv("FENWIC_WALK_TIMEOUT")) FTimeOut = std::chrono::seconds(std::atoi(t));
    FTimer.SetEnabled(false);
    FTimer.SetInterval(40);
    FTimer.SetOnTimer([this](TObject*) { Tick(); });
  }
  ~TDesignerWalk() { FTimer.SetEnabled(false); }

  TDesignerWalk& Then(std::string Name, std::function<bool()> Ready, std::function<void()> Act) {
    FSteps.push_back({std::move(Name), std::move(Ready), std::move(Act), false});
    return *this;
  }
  // A step whose action opens a modal window: the next steps run while it waits there.
  TDesignerWalk& ThenOpen(std::string Name, std::function<bool()> Ready, std::function<void()> Act) {
    FSteps.push_back({std::move(Name), std::move(Ready), std::move(Act), true});
    return *this;
  }

  // Runs Start (which shows the first modal window and returns once it has closed) with the
  // steps driving it. Answers whether every step ran within the time-out.
  bool Run(const std::function<void()>& Start) {
    FStart = std::chrono::steady_clock::now();
    FTimer.SetEnabled(true);
    Start();
    FTimer.SetEnabled(false);
    Application->ProcessMessages();
    if (FNext < FSteps.size()) ADD_FAILURE() << "the walk ended before the step \"" << FSteps[FNext].Name << "\"";
    return FNext == FSteps.size() && !FTimedOut;
  }

 private:
  void Tick() {
    const auto waited = std::chrono::steady_clock::now() - FStart;
    if (waited > FTimeOut + std::chrono::seconds(20)) {
      std::fprintf(stderr, "DesignerWalk: the modal windows do not close; stopping\n");
      std::fflush(stderr);
      std::_Exit(2);
    }
    if (waited > FTimeOut) {
      if (!FTimedOut) {
        FTimedOut = true;
        ADD_FAILURE() << "time-out waiting for the step \""
                      << (FNext < FSteps.size() ? FSteps[FNext].Name : std::string("(end)"))
                      << "\"; windows shown: " << ShownWindows();
      }
      CloseModalWindows();
      return;
    }
    if (std::getenv("FENWIC_WALK_TRACE")) {
      static int n = 0;
      if (++n % 25 == 0) std::fprintf(stderr, "walk: next %zu acting %d windows %s\n", FNext, int(FActing), ShownWindows().c_str());
    }
    if (FActing || FNext >= FSteps.size()) return;
    const size_t i = FNext;
    bool ready = false;
    try {
      ready = FSteps[i].Ready();
    } catch (...) {
      ready = false;
    }
    if (!ready) return;
    ++FNext;
    FActing = !FSteps[i].Opens;
    Application->QueueCall([this, i] {
      try {
        FSteps[i].Act();
      } catch (const Exception& E) {
        ADD_FAILURE() << "the step \"" << FSteps[i].Name << "\" raised " << StringToUtf8(E.Message());
      } catch (const std::exception& E) {
        ADD_FAILURE() << "the step \"" << FSteps[i].Name << "\" raised " << E.what();
      }
      if (!FSteps[i].Opens) FActing = false;
    });
  }

  // The visible windows, the modal ones marked.
  static std::string ShownWindows() {
    std::string r;
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (!f || !f->Visible()) continue;
      r += StringToUtf8(String(f->ClassType()->Name));
      if (f->FormState().Contains(fsModal)) r += " (modal)";
      r += "; ";
    }
    return r;
  }

  // The visible modal window that takes the input is told to close (a designer without a question).
  static void CloseModalWindows() {
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (!f || !f->Visible() || !f->FormState().Contains(fsModal) || IsInputBlockedByModal(f)) continue;
      f->SetModalResult(mrCancel);
      f->Close();
      return;
    }
  }

  std::vector<TStep> FSteps;
  size_t FNext = 0;
  bool FActing = false;
  bool FTimedOut = false;
  std::chrono::seconds FTimeOut;
  std::chrono::steady_clock::time_point FStart;
  TTimer FTimer{nullptr};
};
