#include "tests/device/freed_block_watch.h"

#include <cstdlib>
#include <cstring>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace halcyra::test {
namespace {

// Plain values only: the replaced operator delete reads them on every release.
const char* gNeedle = nullptr;
std::size_t gNeedleSize = 0;
std::size_t gSightings = 0;

[[maybe_unused]] void Look(void* block) noexcept {
#ifdef __GLIBC__
  if (gNeedle == nullptr || block == nullptr) return;
  if (::memmem(block, ::malloc_usable_size(block), gNeedle, gNeedleSize) != nullptr) ++gSightings;
#else
  (void)block;
#endif
}

}  // namespace

FreedBlockWatch::FreedBlockWatch(std::string_view needle) {
  gSightings = 0;
  gNeedleSize = needle.size();
  gNeedle = needle.data();
}

FreedBlockWatch::~FreedBlockWatch() { gNeedle = nullptr; }

std::size_t FreedBlockWatch::Sightings() const { return gSightings; }

}  // namespace halcyra::test

#ifndef HALCYRA_SANITIZED_BUILD
// Replaced for the whole test program; new stays the standard one, which takes from malloc.
void operator delete(void* block) noexcept {
  halcyra::test::Look(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  halcyra::test::Look(block);
  std::free(block);
}
#endif
