#include "driver/support/secret_bytes_pages.h"

#include <atomic>
#include <new>

#include "driver/support/secure_wipe.h"

namespace halcyra {
namespace {

std::atomic<SecretReleaseObserver> gReleaseObserver{nullptr};

std::size_t PageRounded(std::size_t size) noexcept {
  static const std::size_t page = secret_pages_platform::PageSize();
  if (size == 0) size = 1;
  return (size + page - 1) / page * page;
}

}  // namespace

void* AllocateSecretPages(std::size_t size) {
  void* pages = secret_pages_platform::MapLockedPages(PageRounded(size));
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

void ReleaseSecretPages(void* pages, std::size_t size) noexcept {
  if (pages == nullptr) return;
  const std::size_t length = PageRounded(size);
  SecureWipe(pages, length);
  if (const SecretReleaseObserver observer = gReleaseObserver.load()) observer(pages, length);
  secret_pages_platform::UnmapPages(pages, length);
}

void SetSecretReleaseObserver(SecretReleaseObserver observer) noexcept { gReleaseObserver.store(observer); }

}  // namespace halcyra
