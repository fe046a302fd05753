#pragma once
// A step on files that several processes of the machine share (hosts with one data folder) is
// taken by one of them at a time: each holds the exclusive lock of a lock file beside the files
// for that step only. The lock goes with the object, or with the process when it dies.
#include <chrono>
#include <functional>
#include <string>

#include "driver/support/lock_file.h"

namespace halcyra {

class FileLock {
 public:
  enum class Outcome { locked, timedOut, failed };

  // Opens the lock file at `path` (made 0660 when missing; a link or anything but a regular file
  // is refused) and waits up to `timeout` for its lock, calling `whileWaiting` between tries
  // (a window's message pump, say).
  FileLock(const std::string& path, std::chrono::milliseconds timeout, const std::function<void()>& whileWaiting = {});
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return outcome_; }
  bool locked() const { return outcome_ == Outcome::locked; }
  // The system's error code when the outcome is `failed`.
  int error() const { return error_; }

 private:
  LockFileHandle handle_ = kNoLockFile;
  Outcome outcome_ = Outcome::failed;
  int error_ = 0;
};

}  // namespace halcyra
