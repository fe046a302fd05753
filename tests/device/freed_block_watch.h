#pragma once
// Looks into every heap block this test program gives back while armed, before it goes back: a
// secret found there was freed without being wiped. Linux with glibc only (the block's size
// comes from the allocator).
#include <cstddef>
#include <string_view>

namespace halcyra::test {

class FreedBlockWatch {
 public:
  static constexpr bool kAvailable =
#ifdef __GLIBC__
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
