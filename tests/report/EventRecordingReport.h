#pragma once
// Shared by the report tests: a report that records the script events its objects and windows
// run (an event's name, with "!" when it runs whatever the script says), hands parameter events
// to the test, and counts the empty progress hints that a dialog page's window sends.
#include <functional>
#include <vector>

#include "report/model/frxClass.h"

class TEventRecordingReport : public TfrxReport {
 public:
  TEventRecordingReport() : TfrxReport(nullptr) {}
  std::function<void(const String&, Variant&)> OnParam;
  std::vector<String> Events;
  Integer ProgressHints = 0;
  Variant DoNotifyEvent(TObject*, const String& EventName, bool RunAlways) override {
    Events.push_back(EventName + (RunAlways ? u"!" : u""));
    return Variant();
  }
  void DoParamEvent(const String& EventName, Variant& Params, bool RunAlways) override {
    Events.push_back(EventName + (RunAlways ? u"!" : u""));
    if (OnParam) OnParam(EventName, Params);
  }
  void SetProgressMessage(const String& Value, bool Ishint) override {
    if (Value.empty() && Ishint) ++ProgressHints;
  }
};
