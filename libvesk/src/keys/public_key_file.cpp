#include "libvesk/src/keys/public_key_file.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/keys/envelope_walk.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_export.h"
#include "libvesk/src/keys/replacement_file.h"

#include <optional>

namespace vesk {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndLength = 2;

struct Span {
  size_t offset;
  size_t length;
};

// The last envelope of the serial, whatever its type.
std::optional<Span> FindLastOfSerial(const char* text, size_t length, uint32_t serial) {
  std::optional<Span> found;
  EnvelopeWalk walk(text, length);
  while (walk.Next()) {
    if (walk.envelope().serial1 == serial) found = Span{walk.offset(), walk.consumed()};
  }
  return found;
}

}  // namespace

int StorePublicKey(const char* path, const CryptKeyHandle& key, const CryptKeyHandle* certifier) {
  // The target is checked before anything is read through it.
  ReplacementFile file(path, NewFileAccess::Usual);
  InputFile original = InputFile::OpenIfPresent(path, CRYPT_ERR_FILE_CREATE);
  // A public key file may hold a secret key file's envelope as well.
  WipedBuffer head(kPublicKeyFileLimit);
  const size_t headLength = original.Read(head.chars(), head.size());
  const std::optional<Span> replaced = FindLastOfSerial(head.chars(), headLength, key.serial);

  char envelope[kPublicKeyExportSpace];
  const int envelopeLength = ExportPublicKeyText(envelope, sizeof envelope, key, certifier);
  if (envelopeLength <= 0) return envelopeLength;

  const size_t keptBefore = replaced ? replaced->offset : headLength;
  const size_t resumeAt = replaced ? replaced->offset + replaced->length : headLength;
  file.Write(head.chars(), keptBefore);
  if (!replaced) file.CopyRest(original);
  // The last envelope of a file may end without a line end; the new one must not be glued
  // onto its "END SIGNATURE" line, where no reader would ever find it.
  const size_t appendedFrom = file.written();
  if (!replaced && file.written() > 0 && file.lastByte() != '\n') {
    file.Write(kLineEnd, kLineEndLength);
  }
  file.Write(envelope, static_cast<size_t>(envelopeLength));
  file.Write(kLineEnd, kLineEndLength);
  if (replaced) {
    file.Write(head.chars() + resumeAt, headLength - resumeAt);
    file.CopyRest(original);
  }
  file.Commit();
  // Appending adds only the envelope and its line ends; a rewrite writes the whole file.
  return static_cast<int>(replaced ? file.written() : file.written() - appendedFrom);
}

}  // namespace vesk
