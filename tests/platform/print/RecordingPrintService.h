#pragma once
// A printing service for tests: printers with capabilities given by the test, and every job
// recorded with its title, options, state and document bytes. Installed with
// TRecordingPrintService::Install, which puts the previous service back when the guard goes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/Printers.h"

struct TRecordedJob {
  Integer Id = 0;
  String Title;
  TPrintJobOptions Options;
  bool Raw = false;
  std::string Data;
  enum TState { Created, Sending, Completed, Canceled } State = Created;

  std::string Option(const std::string& name) const {
    for (const auto& [n, v] : Options)
      if (n == name) return v;
    return "<none>";
  }
};

struct TRecordingState {
  struct TPrinter {
    TSystemPrinter Info;
    TPrintServiceCaps Caps;
  };
  std::vector<TPrinter> Printers;
  String Default;
  std::vector<TRecordedJob> Jobs;
  // When set, the service refuses documents at their end with this message.
  String RefuseWith;
  // Printers whose queue holds its jobs, with the reason the service gives.
  std::map<String, String> Stopped;

  TRecordedJob* Job(Integer id) {
    for (TRecordedJob& j : Jobs)
      if (j.Id == id) return &j;
    return nullptr;
  }
};

class TRecordingQueue : public TPrintQueue {
 public:
  TRecordingQueue(std::shared_ptr<TRecordingState> state, TPrintServiceCaps caps, String name = String())
      : FState(std::move(state)), FCaps(std::move(caps)), FName(std::move(name)) {}
  TPrinterCaps Capabilities() override { return MakePrinterCaps(FCaps); }
  Integer CreateJob(const String& title, const TPrintJobOptions& options) override {
    TRecordedJob j;
    j.Id = Integer(FState->Jobs.size()) + 1;
    j.Title = title;
    j.Options = options;
    FState->Jobs.push_back(j);
    return j.Id;
  }
  void StartDocument(Integer job, const String&, bool raw) override {
    FJob = job;
    FState->Job(job)->Raw = raw;
    FState->Job(job)->State = TRecordedJob::Sending;
  }
  void WriteDocument(const char* data, std::size_t size) override { FState->Job(FJob)->Data.append(data, size); }
  void FinishDocument() override {
    if (!FState->RefuseWith.empty()) throw EPrinter(FState->RefuseWith);
    FState->Job(FJob)->State = TRecordedJob::Completed;
  }
  void CancelJob(Integer job) override {
    if (TRecordedJob* j = FState->Job(job)) j->State = TRecordedJob::Canceled;
  }
  // A printer taken off the state's list no longer exists.
  TPrintQueueState State() override {
    TPrintQueueState st;
    st.Exists = false;
    for (const auto& p : FState->Printers)
      if (p.Info.Name == FName) st.Exists = true;
    if (auto it = FState->Stopped.find(FName); it != FState->Stopped.end()) {
      st.Stopped = true;
      st.Reason = it->second;
    }
    return st;
  }

 private:
  std::shared_ptr<TRecordingState> FState;
  TPrintServiceCaps FCaps;
  String FName;
  Integer FJob = 0;
};

class TRecordingPrintService : public TPrintService {
 public:
  explicit TRecordingPrintService(std::shared_ptr<TRecordingState> state) : FState(std::move(state)) {}
  std::vector<TSystemPrinter> Printers() override {
    std::vector<TSystemPrinter> out;
    for (const auto& p : FState->Printers) out.push_back(p.Info);
    return out;
  }
  String DefaultPrinterName() override { return FState->Default; }
  std::unique_ptr<TPrintQueue> OpenQueue(const String& name) override {
    for (const auto& p : FState->Printers)
      if (p.Info.Name == name) return std::make_unique<TRecordingQueue>(FState, p.Caps, name);
    throw EPrinter(u"Printer \"" + name + u"\" is not available");
  }

  // Installs a recording service over State until the returned guard goes.
  struct TGuard {
    std::unique_ptr<TPrintService> Previous;
    ~TGuard() { ReplacePrintService(std::move(Previous)); }
  };
  static std::unique_ptr<TGuard> Install(std::shared_ptr<TRecordingState> state) {
    auto g = std::make_unique<TGuard>();
    g->Previous = ReplacePrintService(std::make_unique<TRecordingPrintService>(std::move(state)));
    return g;
  }

 private:
  std::shared_ptr<TRecordingState> FState;
};

// Capabilities of a small office printer: A4 (default), letter, A5, a 100 x 150 mm card;
// three trays; duplex both ways; 600 dpi.
inline TPrintServiceCaps OfficePrinterCaps() {
  TPrintServiceCaps c;
  c.Media = {
      {"iso_a4_210x297mm", u"A4", 21000, 29700, 420, 420, 420, 420},
      {"na_letter_8.5x11in", u"US Letter", 21590, 27940, 635, 635, 635, 635},
      {"iso_a5_148x210mm", u"A5", 14800, 21000, 420, 420, 420, 420},
      {"om_card_100x150mm", u"Card", 10000, 15000, 0, 0, 0, 0},
  };
  c.Sources = {{"auto", u"Automatic"}, {"tray-1", u"Tray 1"}, {"manual", u"Manual feed"}};
  c.Sides = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
  c.DefaultMedia = {"iso_a4_210x297mm", u"", 21000, 29700};
  c.DefaultOrientation = 3;
  c.DefaultSides = "one-sided";
  c.DefaultSource = "auto";
  c.ResolutionX = c.ResolutionY = 600;
  return c;
}
