#include <sys/mman.h>
#include <unistd.h>

#include "driver/support/secret_bytes_pages.h"

namespace halcyra::secret_pages_platform {

std::size_t PageSize() noexcept { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

void* MapLockedPages(std::size_t length) noexcept {
  void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  // Both best effort: an old kernel has no MADV_DONTDUMP, and RLIMIT_MEMLOCK may be spent.
  ::madvise(pages, length, MADV_DONTDUMP);
  ::mlock(pages, length);
  return pages;
}

void UnmapPages(void* pages, std::size_t length) noexcept {
  ::munlock(pages, length);
  ::munmap(pages, length);
}

}  // namespace halcyra::secret_pages_platform
