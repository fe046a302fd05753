#pragma once
// RAII around libvesk: the library is initialised for the life of a session, and every key
// handle is closed by its owner.
#include <string_view>

#include "libvesk/include/vesk.h"

namespace vesktool {

// The tool keeps its keys in files, so it works on the software engine.
inline constexpr int kEngine = CRYPT_ENGINE_SOFTWARE;

class LibrarySession {
 public:
  LibrarySession();
  ~LibrarySession();
  LibrarySession(const LibrarySession&) = delete;
  LibrarySession& operator=(const LibrarySession&) = delete;
};

// Returns `result` when it is not negative, else throws LibraryError(result, doing).
int Check(int result, std::string_view doing);

// A CryptKeyHandle that is closed when it goes.
class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() { Close(); }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;

  CryptKeyHandle* get() { return &handle_; }
  const CryptKeyHandle* get() const { return &handle_; }
  const CryptKeyHandle& operator*() const { return handle_; }
  const CryptKeyHandle* operator->() const { return &handle_; }

  // Call with the result of the entry point that filled the handle: a failed open or generate
  // leaves it partly filled and unusable, so it is only cleared, never closed.
  int Adopt(int result, std::string_view doing);
  // Clears the handle without closing it (after a failed call that filled it in part).
  void Forget();
  void Close();

 private:
  CryptKeyHandle handle_{};
};

}  // namespace vesktool
