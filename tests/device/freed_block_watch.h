#pragma once
#if defined(__SANITIZE_ADDRESS__)
#define HALCYRA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALCYRA_SANITIZED_BUILD 1
#endif
#endif
// Looks into every heap block this test program gives back while armed, before it goes back: a
// secret found there was freed without being wiped. Linux with glibc only (the block's size
// comes from the allocator); not under a sanitizer, whose allocator owns new and delete.
#include <cstddef>
#include <string_view>

namespace halcyra::test {

class FreedBlockWatch {
 public:
  static constexpr bool kAvailable =
#if defined(__GLIBC__) && !defined(HALCYRA_SANITIZED_BUILD)
      true;
#else
      false;
#endif

  // Counts the blocks holding `needle` from now until the watch goes. One watch at a time;
  // `needle` must outlive it.
  explicit FreedBlockWatch(std::string_view needle);
  ~FreedBlockWatch();
  FreedBlockWatch(const FreedBlockWatch&) = delete;
  FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;

  std::size_t Sightings() const;
};

}  // namespace halcyra::test
