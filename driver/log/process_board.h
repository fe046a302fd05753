#pragma once
// What the modules of one process share without sharing any code: named locks and the
// published log folder record. Nothing here is seen by another process: the lock names carry
// the process id, and the record lives where only this process looks.
//
// Linux: both are POSIX shared-memory objects (shm_open); a lock is an exclusive flock() on its
// object, which the kernel drops when the holder closes it or dies, so an object left behind by
// a crashed process of the same id never blocks anyone; the record is the object's first 261
// bytes, in an object whose name carries the process id.
// Windows: the locks are named mutexes (one a holder's thread left without releasing counts as
// released); the record is a process-wide window class whose window-procedure field points at
// the host module's copy of it.
// On both, objects not owned by this process's user (or, on Linux, writable by others) are
// never used.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace halcyra {

inline constexpr const char* kHostMutexBase = "_com.velko.baselog.host";
inline constexpr const char* kCacheMutexBase = "_com.velko.baselog.mutex";
inline constexpr const char* kFolderRecordBase = "_com.velko.baselog.dataclass";
inline constexpr size_t kFolderRecordSize = 261;
inline constexpr size_t kFolderRecordText = 259;  // significant bytes at most
// How many names a board object may try before it does without.
inline constexpr int kBoardNameSlots = 8;

// The system's name of board object `name` at `slot` (0 .. kBoardNameSlots - 1): it carries the
// calling user (Linux: its uid; Windows: its SID, in the session's namespace) and, from slot 1,
// the slot.
std::string BoardObjectName(const std::string& name, int slot);

class TMutexNamer {
 public:
  // The base name, "_" and the process id in upper-case hexadecimal, at least 6 digits.
  static std::string GetMutexForThisInstance(const std::string& aBaseMutexName);
};

class TMutex {
 public:
  // Opens or creates the lock of that name. With `aInitialOwner` it tries to take the lock at
  // once: AlreadyExists() then says another holder of this process had it (it stays with them),
  // Owner() that this object holds it now. Without, AlreadyExists() says whether the object was
  // there before. A lock none of whose names is usable is not Usable() and counts as new: only
  // this process could have held it.
  TMutex(std::string aName, bool aInitialOwner);
  ~TMutex();
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;

  // Waits without time limit; a lock its holder left behind is taken over. A lock that could
  // not be opened is a no-op.
  void Wait();
  void Release();

  bool Owner() const { return FOwner; }
  bool AlreadyExists() const { return FAlreadyExists; }
  bool Usable() const { return FHandle != -1; }
  const std::string& Name() const { return FName; }
  // "Mutex: [name] Owner: True AlreadyExists: False"
  std::string ToString() const;

  // Removes every one of our objects under the name (holders keep their lock); a later TMutex of
  // that name is a new lock.
  // Windows removes a name with its last handle by itself: nothing to do there.
  void Unlink();

 private:
  std::string FName;
  bool FOwner = false;
  bool FAlreadyExists = false;
  intptr_t FHandle = -1;  // a descriptor or a handle; -1 when not open
};

// The lock that serializes the flushes of all modules of this process.
class TLogCacheMutex : public TMutex {
 public:
  TLogCacheMutex() : TMutex(TMutexNamer::GetMutexForThisInstance(kCacheMutexBase), false) {}
};

using FolderRecord = std::array<char, kFolderRecordSize>;

// `folder` cut to 259 bytes (never inside a UTF-8 character) and padded with zero bytes.
FolderRecord MakeFolderRecord(const std::string& folder);
std::string FolderRecordText(const FolderRecord& record);

// Publishes the record under this process's name; false when it cannot (the name is taken by
// something that is not ours to replace, or shared memory is unavailable). A record left by a
// dead process of the same id is replaced: only the host, holding the host lock, publishes.
bool PublishFolderRecord(const FolderRecord& record);
// The published record of this process, if there is a usable one.
std::optional<FolderRecord> ReadFolderRecord();
// Removes this process's record.
void WithdrawFolderRecord();

}  // namespace halcyra
