#include "driver/support/byte_source.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The file is held by a C runtime descriptor over its handle, as the class keeps an int.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

constexpr DWORD kLargestRead = 1u << 30;

}  // namespace

std::optional<FileByteSource> FileByteSource::Open(const std::string& path) {
  std::wstring wide;
  try {
    wide = WideFromUtf8(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Others may still replace or delete the file while it is read.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    CloseHandle(file);
    return std::nullopt;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return std::nullopt;
  }
  return FileByteSource(fd, static_cast<uint64_t>(size.QuadPart));
}

FileByteSource::FileByteSource(FileByteSource&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::_close(fd_);  // closes the handle too
}

bool FileByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (!RangeInside(offset, out.size(), size_)) return false;
  size_t done = 0;
  while (done < out.size()) {
    // A positioned read: the handle's own file pointer is neither used nor moved.
    const uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const size_t left = out.size() - done;
    DWORD got = 0;
    if (!ReadFile(HandleOf(fd_), out.data() + done, left > kLargestRead ? kLargestRead : static_cast<DWORD>(left), &got,
                  &position) ||
        got == 0)
      return false;  // error, or the file shrank under us
    done += got;
  }
  return true;
}

}  // namespace halcyra
