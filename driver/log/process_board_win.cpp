#include "driver/log/process_board.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/log/log_platform.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

constexpr const char* kFolderClassName = kFolderRecordBase;

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A SID out of a token's information, copied.
std::vector<BYTE> TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, kind, buffer.data(), size, &size)) return {};
  PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                               : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
  if (sid == nullptr || !IsValidSid(sid)) return {};
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// Made by this process's account: its user, or the owner it gives its new objects (an
// administrators' group when elevated).
bool OwnedByUs(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  std::unique_ptr<void, decltype(&LocalFree)> release(descriptor, &LocalFree);
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const std::vector<BYTE> user = TokenSid(token, TokenUser);
  const std::vector<BYTE> defaultOwner = TokenSid(token, TokenOwner);
  CloseHandle(token);
  const auto same = [owner](const std::vector<BYTE>& sid) {
    return !sid.empty() && EqualSid(owner, const_cast<BYTE*>(sid.data()));
  };
  // Wine gives its objects no owner at all: only an owner that is someone else's counts.
  return owner == nullptr || same(user) || same(defaultOwner);
}

// This process's user as SID text ("S-1-5-21-..."), for names only it should hold.
std::string UserSidText() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "S-?";
  std::vector<BYTE> user = TokenSid(token, TokenUser);
  CloseHandle(token);
  LPWSTR text = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(user.data(), &text)) return "S-?";
  std::unique_ptr<void, decltype(&LocalFree)> release(text, &LocalFree);
  return Utf8FromWide(text);
}

// The mutex of `name` at the first slot that is free or holds one of ours; nullptr when every
// slot is taken by another account. `existed` says whether the one returned was there before.
HANDLE OpenOurMutex(const std::string& name, bool initialOwner, bool& existed) {
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    HANDLE mutex =
        CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, WideFromUtf8(BoardObjectName(name, slot)).c_str());
    // Access denied: the name is held by someone who keeps us out.
    if (mutex == nullptr) continue;
    existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!existed || OwnedByUs(mutex)) return mutex;
    CloseHandle(mutex);
  }
  existed = false;
  return nullptr;
}

// The published record of the host module: it lives as long as the module that published it.
FolderRecord& PublishedRecord() {
  static FolderRecord record{};
  return record;
}

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(ModuleInstanceOf(&PublishedRecord())); }

// `size` bytes at `address` lie in a loaded module's image and can be read.
bool ReadableImage(const void* address, size_t size) {
  const char* at = static_cast<const char*>(address);
  const char* end = at + size;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(at, &info, sizeof info) != sizeof info) return false;
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (info.State != MEM_COMMIT || info.Type != MEM_IMAGE || (info.Protect & kReadable) == 0 ||
        (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
      return false;
    }
    at = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

bool RegisterRecordClass(HINSTANCE module) {
  WNDCLASSA board{};
  board.style = CS_GLOBALCLASS;
  // The field carries the record, not code: no window of this class is ever made.
  board.lpfnWndProc = reinterpret_cast<WNDPROC>(PublishedRecord().data());
  board.hInstance = module;
  board.lpszClassName = kFolderClassName;
  return RegisterClassA(&board) != 0;
}

}  // namespace

std::string BoardObjectName(const std::string& name, int slot) {
  static const std::string user = UserSidText();
  std::string object = "Local\\" + name + "_" + user;
  if (slot > 0) object += "." + std::to_string(slot);
  return object;
}

std::string TMutexNamer::GetMutexForThisInstance(const std::string& aBaseMutexName) {
  char pid[32];
  std::snprintf(pid, sizeof pid, "%06lX", static_cast<unsigned long>(GetCurrentProcessId()));
  return aBaseMutexName + "_" + pid;
}

TMutex::TMutex(std::string aName, bool aInitialOwner) : FName(std::move(aName)) {
  // With an existing mutex the initial ownership is not granted: another holder keeps it.
  HANDLE mutex = OpenOurMutex(FName, aInitialOwner, FAlreadyExists);
  if (mutex != nullptr) FHandle = reinterpret_cast<intptr_t>(mutex);
  FOwner = !FAlreadyExists;
}

TMutex::~TMutex() {
  if (FHandle != -1) CloseHandle(HandleOf(FHandle));
}

void TMutex::Wait() {
  // WAIT_ABANDONED: a thread ended holding it; the lock is ours now, as after a normal wait.
  if (FHandle != -1) WaitForSingleObject(HandleOf(FHandle), INFINITE);
}

void TMutex::Release() {
  if (FHandle != -1) ReleaseMutex(HandleOf(FHandle));
}

void TMutex::Unlink() {}

bool PublishFolderRecord(const FolderRecord& record) {
  const HINSTANCE module = ThisModule();
  if (module == nullptr) return false;
  PublishedRecord() = record;
  if (RegisterRecordClass(module)) return true;
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // Left by a module of this process that stopped without withdrawing it: only the host, holding
  // the host lock, publishes, so it is stale. It is removed through the module it points into.
  WNDCLASSA stale{};
  HMODULE owner = nullptr;
  if (!GetClassInfoA(module, kFolderClassName, &stale) ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(stale.lpfnWndProc), &owner) ||
      !UnregisterClassA(kFolderClassName, owner)) {
    return false;
  }
  return RegisterRecordClass(module);
}

std::optional<FolderRecord> ReadFolderRecord() {
  WNDCLASSA board{};
  if (!GetClassInfoA(ThisModule(), kFolderClassName, &board)) return std::nullopt;
  const void* published = reinterpret_cast<const void*>(board.lpfnWndProc);
  // Anyone in the process may register the name: read only what a module's image holds.
  if (published == nullptr || !ReadableImage(published, kFolderRecordSize)) return std::nullopt;
  FolderRecord record{};
  std::memcpy(record.data(), published, record.size());
  return record;
}

void WithdrawFolderRecord() { UnregisterClassW(WideFromUtf8(kFolderClassName).c_str(), ThisModule()); }

}  // namespace halcyra
