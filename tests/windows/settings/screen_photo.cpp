/*
 * Copies a rectangle of the screen into a bitmap, converts it to RGB rows and hands them to
 * WritePng. Photograph raises and repaints a window, then passes its frame to PhotographArea, so
 * whatever covers that frame on the screen is in the picture too.
 */
#include "screen_photo.h"

#include <cstddef>
#include <vector>

#include "png_file.h"

namespace {

// The screen's pixels in `Frame`, as RGB rows top first.
std::vector<unsigned char> ScreenPixels(const RECT& Frame) {
  const int width = Frame.right - Frame.left;
  const int height = Frame.bottom - Frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, Frame.left, Frame.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context.
  SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = -height;  // top row first
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Rounds up to a multiple of four: 5 pixels take 15 bytes, stored as 16.
  const size_t stride = ((static_cast<size_t>(width) * 3 + 3) / 4) * 4;
  std::vector<unsigned char> pixels(stride * static_cast<size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // The device's rows are BGR and padded to four bytes.
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels.data() + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return rgb;
}

}  // namespace

bool PhotographArea(const RECT& Area, const std::wstring& File) {
  Sleep(500);  // the X server draws after the messages
  // An empty or inverted area is refused before its sides are cast to unsigned and used as sizes.
  if (Area.right <= Area.left || Area.bottom <= Area.top) return false;
  return WritePng(File, static_cast<uint32_t>(Area.right - Area.left), static_cast<uint32_t>(Area.bottom - Area.top),
                  ScreenPixels(Area));
}

bool Photograph(HWND Window, const std::wstring& File) {
  SetForegroundWindow(Window);
  // RDW_UPDATENOW makes the painting happen before this call returns, ahead of the copy.
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  RECT frame{};
  return GetWindowRect(Window, &frame) != FALSE && PhotographArea(frame, File);
}
