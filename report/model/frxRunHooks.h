#pragma once
// The progress window, the timer and the event loop of a report's run. The model shows no
// window and runs no event loop, so the engine library installs these at its start-up; until
// then a report's progress events fire without a window, let no window events through, and a
// shown report builds its pages at once.
#include <functional>
#include <memory>

#include "platform/rtl/Types.h"

// What the report asks of the progress window it shows while building (with old-style
// progress), exporting or printing.
class TfrxProgressIndicator {
 public:
  virtual ~TfrxProgressIndicator() = default;
  virtual const String& Message() const = 0;
  virtual void SetMessage(const String& Value) = 0;
  // The user asked to stop (the window's Cancel button).
  virtual bool Terminated() const = 0;
  virtual void SetTerminated(bool Value) = 0;
};

// Shows a progress window with an empty message and a Cancel button; freeing the indicator
// closes it. Unset (no engine library started), no window shows.
extern std::function<std::unique_ptr<TfrxProgressIndicator>()> frxShowProgressWindow;

// A repeating timer of the event loop: while enabled it calls its handler every Interval
// milliseconds.
class TfrxReportTimer {
 public:
  virtual ~TfrxReportTimer() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual Cardinal Interval() const = 0;
};

// Makes a disabled timer that calls OnTimer every Interval milliseconds once enabled. Unset
// (no engine library started), no event loop would run it, so a shown report builds its
// pages before it shows them, as with old-style progress.
extern std::function<std::unique_ptr<TfrxReportTimer>(Cardinal Interval, std::function<void()> OnTimer)>
    frxMakeReportTimer;

// Lets the pending window events through (paints, the progress window's Cancel button) while
// a report reports progress. Unset (no engine library started), there is no event loop to
// serve and nothing happens.
extern std::function<void()> frxProcessPendingEvents;
