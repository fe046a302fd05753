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

// Ours alone: a plain object of this user that nobody else may write.
bool Trusted(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

struct OpenedObject {
  int fd = -1;
  bool created = false;
};

// The object of `name` at the first slot that is free or holds one of ours; fd -1 when every
// slot is taken by something else.
OpenedObject OpenTrusted(const std::string& name, int flags) {
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    const std::string object = BoardObjectName(name, slot);
    int fd = ::shm_open(object.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) return {fd, true};
    if (errno != EEXIST) continue;
    fd = ::shm_open(object.c_str(), flags, 0);
    if (fd < 0) continue;
    if (Trusted(fd)) return {fd, false};
    ::close(fd);
  }
  return {};
}

enum class SlotState { Free, Ours, Foreign };

SlotState StateOf(const std::string& object) {
  const int fd = ::shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? SlotState::Free : SlotState::Foreign;
  const bool ours = Trusted(fd);
  ::close(fd);
  return ours ? SlotState::Ours : SlotState::Foreign;
}

// Every name of `name` that holds one of ours: only this process uses its names, so each is this
// process's or was left by a dead one with its id.
void UnlinkOurs(const std::string& name) {
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    const std::string object = BoardObjectName(name, slot);
    if (StateOf(object) == SlotState::Ours) ::shm_unlink(object.c_str());
  }
}

std::string RecordName() { return TMutexNamer::GetMutexForThisInstance(kFolderRecordBase); }

// This process's record object: the first of its names that holds one of ours. A planted name
// before it that has gone meanwhile does not hide it.
std::optional<std::string> OurRecordObject() {
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    std::string object = BoardObjectName(RecordName(), slot);
    if (StateOf(object) == SlotState::Ours) return object;
  }
  return std::nullopt;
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

std::string BoardObjectName(const std::string& name, int slot) {
  std::string object = "/" + name + "_u" + std::to_string(::geteuid());
  if (slot > 0) object += "." + std::to_string(slot);
  return object;
}

// Process id 4660 is 1234 in hexadecimal, so the base name gets the suffix "_001234".
std::string TMutexNamer::GetMutexForThisInstance(const std::string& aBaseMutexName) {
  char pid[32];
  std::snprintf(pid, sizeof pid, "%06X", static_cast<unsigned>(::getpid()));
  return aBaseMutexName + "_" + pid;
}

TMutex::TMutex(std::string aName, bool aInitialOwner) : FName(std::move(aName)) {
  const OpenedObject opened = OpenTrusted(FName, O_RDWR | O_CLOEXEC);
  FHandle = opened.fd;
  if (FHandle < 0) {
    FAlreadyExists = false;
  } else if (aInitialOwner) {
    // An object that exists but nobody holds is what a crashed holder leaves: it counts as new.
    FAlreadyExists = Flock(opened.fd, LOCK_EX | LOCK_NB) != 0;
  } else {
    FAlreadyExists = !opened.created;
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
  // A planted name before ours may have gone since: every one of ours goes, not only our slot.
  UnlinkOurs(FName);
}

bool PublishFolderRecord(const FolderRecord& record) {
  // Any of ours there was left by a dead process with our id: only the host, holding the host
  // lock, publishes.
  UnlinkOurs(RecordName());
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    const std::string object = BoardObjectName(RecordName(), slot);
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    const bool written =
        ::ftruncate(fd, static_cast<off_t>(record.size())) == 0 && WriteAll(fd, record.data(), record.size());
    ::close(fd);
    if (!written) ::shm_unlink(object.c_str());
    return written;
  }
  return false;
}

std::optional<FolderRecord> ReadFolderRecord() {
  const std::optional<std::string> name = OurRecordObject();
  if (!name) return std::nullopt;
  const int fd = ::shm_open(name->c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<FolderRecord> result;
  struct stat info {};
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

void WithdrawFolderRecord() { UnlinkOurs(RecordName()); }

}  // namespace halcyra
