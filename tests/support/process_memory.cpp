/*
 * Turns /proc/self/smaps into a list of mappings and scans the bytes of the writable, resident
 * ones through /proc/self/mem for a masked text. FindMasked orders and filters the list from
 * ReadMappings, then Search adds its matches in each mapping to one shared result. The list is
 * read afresh on every call, so it is a snapshot: memory mapped or released afterwards is not
 * reflected in it.
 */
#include "tests/support/process_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace halcyra::test {
namespace {

// "7f12a000-7f12b000 rw-p 00000000 00:00 0    [heap]"
bool ParseRange(const std::string& line, Mapping& mapping) {
  std::istringstream in(line);
  std::string range, offset, device, inode;
  if (!(in >> range >> mapping.permissions >> offset >> device >> inode)) return false;
  const size_t dash = range.find('-');
  // Exactly four permission characters are required, which lets FindMasked index permissions[1]
  // after its Readable() check.
  if (dash == std::string::npos || mapping.permissions.size() != 4) return false;
  mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
  mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
  // The name is the rest of the line, so a path with spaces stays whole. An anonymous mapping has
  // nothing left to read and keeps its empty name.
  std::getline(in >> std::ws, mapping.name);
  return true;
}

// Counts the masked text in [start, end), read in pieces that overlap by the text's length.
void Search(int memory, const Mapping& mapping, std::string_view masked, unsigned char mask, Sightings& found) {
  constexpr size_t kPiece = 1 << 16;
  // Room for the carried tail in front of a full piece.
  std::vector<unsigned char> buffer(kPiece + masked.size());
  // The destructor wipes the buffer on every way out, the early return after a failed read
  // included.
  struct Wipe {
    std::vector<unsigned char>& bytes;
    ~Wipe() { ::explicit_bzero(bytes.data(), bytes.size()); }
  } wipe{buffer};
  size_t carried = 0;
  for (std::uintptr_t at = mapping.start; at < mapping.end;) {
    const size_t want = std::min<std::uintptr_t>(kPiece, mapping.end - at);
    const ssize_t got = ::pread(memory, buffer.data() + carried, want, static_cast<off_t>(at));
    if (got <= 0) return;
    const size_t filled = carried + static_cast<size_t>(got);
    for (size_t i = 0; i + masked.size() <= filled; ++i) {
      // The comparison masks each byte read instead of unmasking the text: with mask 0x20 a byte
      // 0x61 becomes 0x41 and is compared with the masked 0x41.
      size_t k = 0;
      while (k < masked.size() && (buffer[i + k] ^ mask) == static_cast<unsigned char>(masked[k])) ++k;
      if (k != masked.size()) continue;
      if (mapping.Has("dd")) {
        ++found.notDumped;
      } else {
        ++found.dumped;
        found.dumpedIn.push_back(mapping.name.empty() ? "[anonymous]" : mapping.name);
      }
    }
    // One byte less than the text is kept: with 10 bytes sought, 9 are carried. A match across two
    // pieces is then found, and none is counted twice, since the tail alone cannot hold a whole
    // one. The text must not be empty here, or the subtraction would wrap; FindMasked returns
    // early for that.
    carried = std::min(filled, masked.size() - 1);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(filled - carried),
              buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.begin());
    at += static_cast<std::uintptr_t>(got);
  }
}

}  // namespace

std::vector<Mapping> ReadMappings() {
  std::vector<Mapping> mappings;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    Mapping mapping;
    if (line.rfind("VmFlags:", 0) == 0) {
      if (mappings.empty()) continue;
      std::istringstream flags(line.substr(8));
      for (std::string flag; flags >> flag;) mappings.back().flags.insert(flag);
    } else if (line.rfind("Rss:", 0) == 0) {
      if (!mappings.empty()) mappings.back().residentKiB = std::stoull(line.substr(4));
    } else if (line.find(':') > line.find(' ') && ParseRange(line, mapping)) {
      mappings.push_back(std::move(mapping));
    }
  }
  return mappings;
}

std::optional<Mapping> MappingOf(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (Mapping& mapping : ReadMappings()) {
    if (mapping.start <= at && at < mapping.end) return std::move(mapping);
  }
  return std::nullopt;
}

Sightings FindMasked(std::string_view masked, unsigned char mask) {
  Sightings found;
  if (masked.empty()) return found;
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (memory < 0) return found;
  // The pages kept out of dumps last: the search's own buffer, wiped after each mapping, never
  // carries their bytes into a mapping still to be searched.
  std::vector<Mapping> mappings = ReadMappings();
  std::stable_partition(mappings.begin(), mappings.end(), [](const Mapping& m) { return !m.Has("dd"); });
  for (const Mapping& mapping : mappings) {
    if (mapping.Readable() && mapping.permissions[1] == 'w' && mapping.residentKiB > 0 && mapping.name != "[vvar]") {
      Search(memory, mapping, masked, mask, found);
    }
  }
  ::close(memory);
  return found;
}

}  // namespace halcyra::test
