/*
 * Opens shared-memory objects by name, using flock() on them as locks and one object's bytes as
 * the folder record. Locks go through OpenTrusted, which creates the object or accepts an existing
 * one only after Trusted has checked it; the record functions make the same check before they
 * replace or read an existing object. Publisher and reader derive the same object name from the
 * process id, so they need no other shared state.
 */
#include "driver/log/process_board.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halcyra {
namespace {

std::string ObjectName(const std::string& name) { return "/" + name; }

// Ours alone: a plain object of this user that nobody else may write.
bool Trusted(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Exclusive creation comes first because a plain O_CREAT would not tell a new object from an
// existing one. The second open omits O_CREAT, so an object unlinked in between gives -1 and not
// an unreported new one.
int OpenTrusted(const std::string& name, int flags, bool* created) {
  int fd = ::shm_open(name.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    if (created) *created = true;
    return fd;
  }
  if (errno != EEXIST) return -1;
  if (created) *created = false;
  fd = ::shm_open(name.c_str(), flags, 0);
  if (fd < 0) return -1;
  if (!Trusted(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes ends the loop as a failure, since retrying without progress could spin
    // forever.
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

// Process id 4660 is 1234 in hexadecimal, so the base name gets the suffix "_001234".
std::string TMutexNamer::GetMutexForThisInstance(const std::string& aBaseMutexName) {
  char pid[32];
  std::snprintf(pid, sizeof pid, "%06X", static_cast<unsigned>(::getpid()));
  return aBaseMutexName + "_" + pid;
}

// The flock belongs to the open file description, and each TMutex opens its own, so two objects of
// one name exclude each other even within a process. When the open fails, AlreadyExists() is true
// and Owner() false.
TMutex::TMutex(std::string aName, bool aInitialOwner) : FName(std::move(aName)) {
  bool created = false;
  FHandle = OpenTrusted(ObjectName(FName), O_RDWR | O_CLOEXEC, &created);
  if (aInitialOwner) {
    // An object that exists but nobody holds is what a crashed holder leaves: it counts as new.
    FAlreadyExists = FHandle < 0 || Flock(static_cast<int>(FHandle), LOCK_EX | LOCK_NB) != 0;
  } else {
    FAlreadyExists = FHandle < 0 || !created;
  }
  FOwner = !FAlreadyExists;
}

TMutex::~TMutex() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
}

void TMutex::Wait() {
  if (FHandle >= 0) Flock(static_cast<int>(FHandle), LOCK_EX);
}

void TMutex::Release() {
  if (FHandle >= 0) Flock(static_cast<int>(FHandle), LOCK_UN);
}

void TMutex::Unlink() {
  if (FHandle >= 0) ::shm_unlink(ObjectName(FName).c_str());
}

bool PublishFolderRecord(const FolderRecord& record) {
  const std::string name = ObjectName(TMutexNamer::GetMutexForThisInstance(kFolderRecordBase));
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by a dead process with our id: replace it, but only when it is ours to remove.
    const int stale = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    const bool ours = stale >= 0 && Trusted(stale);
    if (stale >= 0) ::close(stale);
    if (!ours || ::shm_unlink(name.c_str()) != 0) return false;
    fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  const bool written = ::ftruncate(fd, static_cast<off_t>(record.size())) == 0 && WriteAll(fd, record.data(), record.size());
  ::close(fd);
  // The object is visible by name before it is filled, so a failed resize or write removes the
  // name again.
  if (!written) ::shm_unlink(name.c_str());
  return written;
}

std::optional<FolderRecord> ReadFolderRecord() {
  const std::string name = ObjectName(TMutexNamer::GetMutexForThisInstance(kFolderRecordBase));
  const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<FolderRecord> result;
  struct stat info {};
  // An object just created and not yet resized has size 0 and is refused here, as is one shorter
  // than a full record.
  if (Trusted(fd) && ::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kFolderRecordSize)) {
    FolderRecord record{};
    size_t done = 0;
    while (done < record.size()) {
      const ssize_t got = ::pread(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (done == record.size()) result = record;
  }
  ::close(fd);
  return result;
}

void WithdrawFolderRecord() {
  ::shm_unlink(ObjectName(TMutexNamer::GetMutexForThisInstance(kFolderRecordBase)).c_str());
}

}  // namespace halcyra
