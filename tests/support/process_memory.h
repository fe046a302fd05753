#pragma once
// This process's own memory as a core file would see it: its mappings with their flags (from
// /proc/self/smaps), and a search of their bytes (through /proc/self/mem, so that no mapping can
// fault the search).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra::test {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string permissions;      // "rw-p"
  std::string name;             // file, "[heap]", "[stack]", or empty
  std::set<std::string> flags;  // VmFlags: "dd" (not dumped), "lo" (locked), ...
  std::size_t residentKiB = 0;  // Rss

  bool Readable() const { return !permissions.empty() && permissions[0] == 'r'; }
  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
};

std::vector<Mapping> ReadMappings();
std::optional<Mapping> MappingOf(const void* address);

// Where the bytes were found, counted apart for mappings kept out of dumps and the others.
struct Sightings {
  std::size_t dumped = 0;
  std::vector<std::string> dumpedIn;  // the names of the mappings of those
  std::size_t notDumped = 0;
};

// Looks for a text given masked (each byte XORed with `mask`), so that the search itself never
// holds it in the clear. Writable mappings with resident pages only: that is where copies live.
Sightings FindMasked(std::string_view masked, unsigned char mask);

}  // namespace halcyra::test
