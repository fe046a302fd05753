/*
 * Replaces the program's global operator new and delete with wrappers over malloc and free, and
 * can hand the same pair to pugixml. Both wrappers update the meter's shared counters only while
 * it is enabled. Sizes come from malloc_usable_size, so a block adds and subtracts the same amount
 * without storing its length.
 */
#include "tests/support/alloc_meter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>

namespace halcyra::test {

bool AllocMeter::enabled = false;
size_t AllocMeter::current = 0;
size_t AllocMeter::peak = 0;
size_t AllocMeter::blocks = 0;

namespace {

void* CountedAlloc(size_t size) {
  // Zero becomes one byte because a null result means failure here, and operator new must not
  // return null.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr && AllocMeter::enabled) {
    ++AllocMeter::blocks;
    AllocMeter::current += malloc_usable_size(p);
    if (AllocMeter::current > AllocMeter::peak) AllocMeter::peak = AllocMeter::current;
  }
  return p;
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  // Blocks from before Start() may be freed while counting; the count is then only a bound.
  if (AllocMeter::enabled) AllocMeter::current -= std::min(AllocMeter::current, malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void AllocMeter::Install() { pugi::set_memory_management_functions(CountedAlloc, CountedFree); }

}  // namespace halcyra::test

void* operator new(size_t size) {
  // The throw stays out of CountedAlloc, which pugixml also calls and which reports failure by
  // null.
  if (void* p = halcyra::test::CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { halcyra::test::CountedFree(p); }
void operator delete[](void* p) noexcept { halcyra::test::CountedFree(p); }
void operator delete(void* p, size_t) noexcept { halcyra::test::CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { halcyra::test::CountedFree(p); }
