/*
 * Polls a non-blocking flock until it succeeds or the timeout passes, and gives the lock up in the
 * destructor.
 */
#include "platform/rtl/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

TFileLock::TFileLock(const String& LockFileName, Integer TimeoutMs) {
  FHandle = ::open(StringToUtf8(LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (FHandle < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (::flock(FHandle, LOCK_EX | LOCK_NB) == 0) {
      FLocked = true;
      return;
    }
    // The deadline is tested after an attempt, so a zero timeout still makes one try; other errors
    // end the wait at once.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TFileLock::~TFileLock() {
  if (FHandle < 0) return;
  if (FLocked) ::flock(FHandle, LOCK_UN);
  ::close(FHandle);
}
