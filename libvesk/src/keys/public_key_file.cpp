#include "libvesk/src/keys/public_key_file.h"

#include "libvesk/src/keys/envelope_walk.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_export.h"
#include "libvesk/src/keys/replacement_file.h"

#include <optional>
#include <vector>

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
    InputFile original = InputFile::OpenIfPresent(path, CRYPT_ERR_FILE_CREATE);
    std::vector<char> head(kPublicKeyFileLimit);
    const size_t headLength = original.Read(head.data(), head.size());
    const std::optional<Span> replaced = FindLastOfSerial(head.data(), headLength, key.serial);

    char envelope[kPublicKeyExportSpace];
    const int envelopeLength = ExportPublicKeyText(envelope, sizeof envelope, key, certifier);
    if (envelopeLength <= 0) return envelopeLength;

    const size_t keptBefore = replaced ? replaced->offset : headLength;
    const size_t resumeAt = replaced ? replaced->offset + replaced->length : headLength;
    ReplacementFile file(path);
    file.Write(head.data(), keptBefore);
    if (!replaced) file.CopyRest(original);
    file.Write(envelope, static_cast<size_t>(envelopeLength));
    file.Write(kLineEnd, kLineEndLength);
    if (replaced) {
        file.Write(head.data() + resumeAt, headLength - resumeAt);
        file.CopyRest(original);
    }
    file.Commit();
    // Appending adds only the envelope and its line end; a rewrite writes the whole file.
    return replaced ? static_cast<int>(file.written())
                    : envelopeLength + static_cast<int>(kLineEndLength);
}

}  // namespace vesk
