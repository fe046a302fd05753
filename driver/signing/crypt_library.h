#pragma once
// Loading and unloading of the signing library beside the driver, and the texts of its result
// codes for the host.
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/signing/shared_module.h"
#include "driver/signing/vesk_entry_points.h"

namespace halcyra {

#if defined(_WIN32)
inline constexpr const char* kCryptLibraryFileName = "libvesk.dll";
#else
inline constexpr const char* kCryptLibraryFileName = "libvesk.so";
#endif
inline constexpr const char* kCryptLibraryNotFoundText = "Библиотека libvesk.dll не обнаружена";
inline constexpr const char* kCryptLibraryVersionText = "Неверная версия библиотеки libvesk.dll";

class CryptLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open library; empty when not loaded.
using CryptLibraryHandle = SharedModule;

// The library file in `folder`, or in the driver's own folder when `folder` is empty.
std::string CryptLibraryPath(std::string_view folder);

// Loads the library into `handle` and binds every entry point of the table (see Vesk()).
// Raises CryptLibraryError: "...не обнаружена" when the file cannot be loaded, "Неверная
// версия..." when an export is missing; either way `handle` is empty afterwards.
void LoadCryptLibrary(CryptLibraryHandle& handle, std::string_view folder = {});

// Unloads the library when loaded; `handle` is empty afterwards.
void FreeCryptLibrary(CryptLibraryHandle& handle);

// True for a code of 0 or more ("Ошибок нет"); false for the library's error codes, with their
// text in `text`.
bool CheckCryptResult(int code, std::string& text);

}  // namespace halcyra
