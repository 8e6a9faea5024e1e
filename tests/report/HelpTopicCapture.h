#pragma once
// F1 in a report dialog's tests: a help file of the given name stands in the program's
// folder, the resource table points at it, and the shell call that would open it is caught
// instead of starting a viewer. The destructor puts the help file name, the shell handler
// and the folder back as they were.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

class THelpTopicCapture {
 public:
  explicit THelpTopicCapture(const std::string& FileName)
      : Path_(StringToUtf8(QueryExeFolder()) + FileName), OldHelp_(GetResourceTable()->HelpFile) {
    std::ofstream(Path_) << "help";
    GetResourceTable()->HelpFile = Utf8ToString(FileName);
    OldHandler_ = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened_ = Target;
      return true;
    });
  }
  ~THelpTopicCapture() {
    SetShellOpenHandler(OldHandler_);
    GetResourceTable()->HelpFile = OldHelp_;
    std::error_code ignored;
    std::filesystem::remove(Path_, ignored);
  }
  THelpTopicCapture(const THelpTopicCapture&) = delete;
  THelpTopicCapture& operator=(const THelpTopicCapture&) = delete;

  // What the shell was asked to open ("" when nothing was).
  std::string Opened() const { return StringToUtf8(Opened_); }

 private:
  std::string Path_;
  String OldHelp_;
  String Opened_;
  TShellOpenHandler OldHandler_;
};
