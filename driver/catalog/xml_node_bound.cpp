#include "driver/catalog/xml_node_bound.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HALCYRA_NODE_BOUND_SSE2 1
#endif

namespace halcyra {
namespace {

// One byte at a time: '=' and '<' not followed by '/' (a '<' at the very end counts).
size_t ByteNodeBound(std::string_view bytes) {
  size_t nodes = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '=' || (bytes[i] == '<' && (i + 1 == bytes.size() || bytes[i + 1] != '/'))) ++nodes;
  }
  return nodes;
}

// Per-byte counters are bytes: they are added up before any can pass 255.
constexpr size_t kRoundsPerSum = 255;

constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
constexpr uint64_t kEveryPair = 0x0001000100010001ULL;

// The top bit of every byte of `word` equal to `c`, exactly (no borrow from a neighbour).
uint64_t BytesEqual(uint64_t word, unsigned char c) {
  const uint64_t x = word ^ (kEveryByte * c);
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// The sum of the eight byte counters of `lanes`.
size_t SumOfBytes(uint64_t lanes) {
  const uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);  // four sums, each below 2^9
  return static_cast<size_t>((pairs * kEveryPair) >> 48);
}

#ifdef HALCYRA_NODE_BOUND_SSE2
// Sixteen bytes at a time; the next block's first byte is read with each block for the '/'
// after its last byte, so the loop stops one byte short and the tail is counted byte by byte.
size_t VectorNodeBound(std::string_view bytes) {
  const char* data = bytes.data();
  const __m128i open = _mm_set1_epi8('<');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i slash = _mm_set1_epi8('/');
  size_t nodes = 0;
  size_t at = 0;
  while (at + 16 < bytes.size()) {
    const size_t rounds = std::min(kRoundsPerSum, (bytes.size() - at - 1) / 16);
    __m128i counters = _mm_setzero_si128();
    for (size_t round = 0; round < rounds; ++round, at += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
      const __m128i tags = _mm_andnot_si128(_mm_cmpeq_epi8(next, slash), _mm_cmpeq_epi8(here, open));
      // A hit is 0xFF, minus one: subtracting it counts it.
      counters = _mm_sub_epi8(counters, _mm_or_si128(tags, _mm_cmpeq_epi8(here, equals)));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());  // two 16-bit sums
    nodes += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
  return nodes + ByteNodeBound(bytes.substr(at));
}
#endif

}  // namespace

size_t XmlNodeBoundByWords(std::string_view bytes) {
  // Each word's bytes in memory order from its low end.
  if constexpr (std::endian::native != std::endian::little) return ByteNodeBound(bytes);
  const char* data = bytes.data();
  size_t nodes = 0;
  size_t at = 0;
  while (at + sizeof(uint64_t) < bytes.size()) {
    const size_t rounds = std::min(kRoundsPerSum, (bytes.size() - at - 1) / sizeof(uint64_t));
    uint64_t counters = 0;
    for (size_t round = 0; round < rounds; ++round, at += sizeof(uint64_t)) {
      uint64_t word = 0;
      std::memcpy(&word, data + at, sizeof word);
      // A '/' after each byte: the word's own from the next byte up, the next word's first byte last.
      const uint64_t slashAfter = (BytesEqual(word, '/') >> 8) | (data[at + sizeof word] == '/' ? 0x80ULL << 56 : 0);
      const uint64_t hits = BytesEqual(word, '=') | (BytesEqual(word, '<') & ~slashAfter);
      counters += hits >> 7;
    }
    nodes += SumOfBytes(counters);
  }
  return nodes + ByteNodeBound(bytes.substr(at));
}

size_t XmlNodeBound(std::string_view bytes) {
#ifdef HALCYRA_NODE_BOUND_SSE2
  return VectorNodeBound(bytes);
#else
  return XmlNodeBoundByWords(bytes);
#endif
}

}  // namespace halcyra
