#pragma once
// Memory for secrets: whole pages of their own, kept out of core dumps and locked in memory
// (never swapped) where the system allows, wiped before they go back. Where the system refuses
// the dump exclusion or the lock, the pages are still used: a secret is never refused memory.
#include <cstddef>

namespace halcyra {

// At least `size` bytes of fresh zeroed pages; throws std::bad_alloc.
void* AllocateSecretPages(std::size_t size);
// Wipes and returns pages from AllocateSecretPages with the same `size`.
void ReleaseSecretPages(void* pages, std::size_t size) noexcept;

// Called with the pages once they are wiped, just before they go back (tests look at them there).
using SecretReleaseObserver = void (*)(const void* pages, std::size_t size);
void SetSecretReleaseObserver(SecretReleaseObserver observer) noexcept;

namespace secret_pages_platform {
// The system's calls (secret_bytes_system.cpp and its Windows twin); `length` is whole pages.
std::size_t PageSize() noexcept;
void* MapLockedPages(std::size_t length) noexcept;  // nullptr when out of memory
void UnmapPages(void* pages, std::size_t length) noexcept;
}  // namespace secret_pages_platform

}  // namespace halcyra
