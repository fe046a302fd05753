/*
 * Finds dialog boxes by polling and saves what the screen shows of a window as a PNG assembled in
 * memory. Photograph copies the window's rectangle from the screen, turns the pixels into RGB rows
 * that each start with a filter byte, and gives them to WritePng. WritePng wraps those rows in
 * stored deflate blocks and frames every part through Chunk, which adds length and checksum. The
 * file is opened only once the whole image is ready.
 */
#include "tests/windows/settings/window_kit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The inversions at entry and exit cancel out between calls, so passing an earlier result as `crc`
// continues that checksum. In the inner loop 0 - (crc & 1) is either all ones or zero, which
// applies the polynomial only when the bit shifted out was set.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<unsigned char>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data. `type` must
// point to at least four characters.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, Crc32(body.data(), body.size()));
}

// A PNG of 8-bit RGB rows (each with its filter byte), deflated as stored blocks: a screenshot
// needs no compression to be looked at.
bool WritePng(const std::wstring& file, uint32_t width, uint32_t height, const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  PutBig32(ihdr, width);
  PutBig32(ihdr, height);
  // Eight bits per channel, colour type 2 (RGB without a palette), then the standard compression
  // and filter methods and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  std::vector<unsigned char> zlib = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // A stored block holds at most 65535 bytes: 70000 bytes become blocks of 65535 and 4465. The
  // test for `at == 0` gives empty input one block too, since the stream must end with a block
  // marked as last.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t size = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + size >= raw.size();
    zlib.push_back(last ? 1 : 0);
    // The length and its complement go low byte first, unlike the PNG fields and the closing
    // checksum, which go high byte first.
    zlib.insert(zlib.end(), {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(~size), static_cast<unsigned char>(~size >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + size));
    for (size_t i = at; i < at + size; ++i) {
      // Adler-32 runs over the raw bytes, not the block headers. Reducing at each step keeps both
      // sums below 65521, so `b` fits the upper half of the checksum.
      a = (a + raw[i]) % 65521;
      b = (b + a) % 65521;
    }
    if (last) break;
  }
  PutBig32(zlib, (b << 16) | a);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // fclose stands first so that the file is closed even after a short write; buffered data may
  // also fail only at this point.
  return std::fclose(out) == 0 && written;
}

}  // namespace

HWND WaitForWindow(const wchar_t* caption, HWND except) {
  // 1200 steps of 100 ms give about two minutes. "#32770" is the system's window class for dialog
  // boxes, and a hidden match counts as not there yet.
  for (int step = 0; step < kWaitSteps; ++step) {
    HWND window = FindWindowW(L"#32770", caption);
    if (window != nullptr && window != except && IsWindowVisible(window)) return window;
    Sleep(kStep);
  }
  return nullptr;
}

bool Photograph(HWND window, const std::wstring& file) {
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  Sleep(500);  // the X server draws after the messages
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old object
  // goes back first.
  SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = -height;  // top row first, as PNG stores it
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Bitmap rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. The PNG rows
  // below leave the padding out.
  const size_t stride = ((static_cast<size_t>(width) * 3 + 3) / 4) * 4;
  std::vector<unsigned char> pixels(stride * static_cast<size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Rows of RGB, each after its filter byte 0; the device's rows are BGR.
  std::vector<unsigned char> raw;
  raw.reserve((static_cast<size_t>(width) * 3 + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const unsigned char* row = pixels.data() + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) {
      raw.insert(raw.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
  }
  return WritePng(file, static_cast<uint32_t>(width), static_cast<uint32_t>(height), raw);
}
