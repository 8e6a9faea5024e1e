#pragma once
// The two failures a user meets when a file cannot be written, injected into the whole-file
// writer: a full disk (found while writing) and a folder without write permission (found when
// the file is made), each with the cause the message names.
#include <cerrno>

#include "platform/rtl/WholeFile.h"

struct TWriteFault {
  const char* What;
  TFileWriteStage Stage;
  int Errno;
  const char* Cause;
};

inline constexpr TWriteFault kWriteFaults[] = {
    {"a full disk", TFileWriteStage::Write, ENOSPC, "the disk is full"},
    {"a folder without write permission", TFileWriteStage::Create, EACCES, "you may not write in this folder"},
};
