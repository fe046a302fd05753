/*
 * Builds a whole PNG in memory, then writes it to disk in one go. The pixels pass through
 * FilteredRows, which puts a filter byte before each row, then StoredZlib, which wraps them
 * uncompressed in a zlib stream, then Chunk, which adds length and checksum.
 */
#include "png_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

uint32_t Crc32(const unsigned char* data, size_t size) {
  uint32_t crc = ~0u;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<unsigned char>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  // The length counts the data alone, while the checksum covers the type and the data.
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, Crc32(body.data(), body.size()));
}

// The rows, each after its filter byte 0.
std::vector<unsigned char> FilteredRows(uint32_t width, uint32_t height, const std::vector<unsigned char>& rgb) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> raw;
  raw.reserve((stride + 1) * height);
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<ptrdiff_t>(y * stride),
               rgb.begin() + static_cast<ptrdiff_t>((y + 1) * stride));
  }
  return raw;
}

std::vector<unsigned char> StoredZlib(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> zlib = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // A stored block holds at most 65535 bytes, its length being 16 bits: 70000 bytes make blocks of
  // 65535 and 4465, the second marked last. The test for zero gives empty input its one block.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t size = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + size >= raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.insert(zlib.end(), {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(~size), static_cast<unsigned char>(~size >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + size));
    for (size_t i = at; i < at + size; ++i) {
      a = (a + raw[i]) % 65521;
      b = (b + a) % 65521;
    }
    if (last) break;
  }
  PutBig32(zlib, (b << 16) | a);
  return zlib;
}

}  // namespace

bool WritePng(const std::wstring& File, uint32_t Width, uint32_t Height, const std::vector<unsigned char>& Rgb) {
  if (Rgb.size() != static_cast<size_t>(Width) * Height * 3) return false;
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  PutBig32(ihdr, Width);
  PutBig32(ihdr, Height);
  // Eight bits per sample, colour type 2 for RGB, then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", StoredZlib(FilteredRows(Width, Height, Rgb)));
  Chunk(png, "IEND", {});
  FILE* out = _wfopen(File.c_str(), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // Closing flushes buffered bytes and can fail too; it comes first so that a short write still
  // closes the file.
  return std::fclose(out) == 0 && written;
}
