// Key cards: writing them, to memory or to a file, and reading one from a file.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_card.h"
#include "libvesk/src/keys/replacement_file.h"

#include <cstring>

namespace vesk {
namespace {

// Carries key cards between the C interface and WriteKeyCard and ReadKeyCard, with every body run
// inside Guarded so that errors come back as codes. The file calls pass the card through a fixed
// stack buffer.
constexpr size_t kKeyCardSpace = 512;

// Casting -1 straight to size_t would give the largest possible size, so sizes below 0 become 0.
size_t OutputSize(int size) { return size > 0 ? static_cast<size_t>(size) : 0; }

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_GenKeyCard(char* output, int outputSize, const char* userId, uint32_t userKey) {
  return Guarded([&] {
    RequireArguments(output, userId);
    return WriteKeyCard(output, OutputSize(outputSize), userId, userKey);
  });
}

int Crypt_GenKeyCardToFile(const char* path, const char* userId, uint32_t userKey) {
  return Guarded([&] {
    RequireArguments(path, userId);
    char card[kKeyCardSpace];
    const int length = WriteKeyCard(card, sizeof card, userId, userKey);
    // Returns before the replacement file is opened, so a failed card leaves the path alone.
    if (length <= 0) return length;
    ReplacementFile file(path, NewFileAccess::Usual);
    file.Write(card, static_cast<size_t>(length));
    file.Commit();
    return static_cast<int>(file.written());
  });
}

int Crypt_ReadKeyCardFromFile(const char* path, uint32_t* userKey, char* userId) {
  return Guarded([&] {
    RequireArguments(path, userKey, userId);
    *userKey = 0;
    // Cleared before the file is opened, so a failed read leaves no old values behind.
    userId[0] = '\0';
    char text[kKeyCardFileLimit];
    const size_t length = InputFile::Open(path).Read(text, sizeof text);
    const KeyCard card = ReadKeyCard(text, length);
    *userKey = card.userKey;
    // Copies the whole array, however short the name is.
    std::memcpy(userId, card.userId, sizeof card.userId);
    return CRYPT_OK;
  });
}

}  // extern "C"
