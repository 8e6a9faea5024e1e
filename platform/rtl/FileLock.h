#pragma once
// Locks that programs sharing a file take on a lock file beside it.
#include "platform/rtl/Types.h"

// An exclusive lock that programs sharing a file take on a lock file beside it, for the
// lifetime of the object. The lock file is created when missing and left in place. Waits up
// to TimeoutMs for another holder; Locked() tells whether the lock was taken (a lock file
// that cannot be created, or a lock still held by another after the wait, gives none).
class TFileLock {
 public:
  TFileLock(const String& LockFileName, Integer TimeoutMs);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Locked() const { return FLocked; }

 private:
  int FHandle = -1;
  bool FLocked = false;
};
