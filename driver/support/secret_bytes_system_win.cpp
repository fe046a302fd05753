#include <windows.h>

#include "driver/support/secret_bytes_pages.h"

namespace halcyra::secret_pages_platform {

std::size_t PageSize() noexcept {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return static_cast<std::size_t>(info.dwPageSize);
}

void* MapLockedPages(std::size_t length) noexcept {
  void* pages = VirtualAlloc(nullptr, length, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  // Best effort: the working-set quota may be spent. Locked pages never reach the page file.
  if (pages != nullptr) VirtualLock(pages, length);
  return pages;
}

void UnmapPages(void* pages, std::size_t length) noexcept {
  VirtualUnlock(pages, length);
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace halcyra::secret_pages_platform
