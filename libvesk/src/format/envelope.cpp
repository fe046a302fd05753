/*
 * Converts between an EnvelopeRecord and a text layout of a 36-character header line, two name
 * lines, then a text and a signature section between marker lines. Writing runs front to back with
 * a zero total, then seeks back to fill that total in once the end is known. Reading walks the
 * same layout through one BufferStream and fills a local record, copied to the caller only on
 * success. The helpers report faults by throwing VeskError, which the two entry points turn into
 * return codes.
 */
#include "libvesk/src/format/envelope.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/buffer_stream.h"

#include <cstring>
#include <string>
#include <string_view>

namespace vesk {

namespace {

constexpr size_t kTotalFieldWidth = 8;
// The fields are total 8, version 2, type 2 and three lengths of 8 each: 36 characters.
constexpr size_t kHeaderLineLength = 36;
constexpr size_t kNameLineLength = 28;
constexpr size_t kLineCapacity = 512;

void WriteText(BufferStream& stream, std::string_view text) {
  stream.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The name is padded or cut to exactly 20 characters, so the serial starts at a fixed column:
// "ANNA" with 42 gives ANNA, 16 spaces and 00000042.
void WriteNameLine(BufferStream& stream, const char* name, uint32_t serial) {
  stream.WriteFormatted("%-20.20s%.8lu\r\n", name, static_cast<unsigned long>(serial));
}

// Zero padding comes from the precision: "%.8ld" writes what "%08.8ld" does.
void WriteBody(BufferStream& stream, const EnvelopeRecord& record) {
  // Holds the place of the total, which is not known until the whole body is written.
  stream.WriteFormatted("%0*u", static_cast<int>(kTotalFieldWidth), 0u);
  // Version 1, type "SM" and lengths 5, 5 and 64 give 01SM000000050000000500000064 after the
  // total.
  stream.WriteFormatted("%.2ld%-2.2s%.8ld%.8ld%.8ld\r\n", static_cast<long>(record.version), record.type,
                        static_cast<long>(record.textLength), static_cast<long>(record.plainLength),
                        static_cast<long>(record.signatureLength));
  WriteNameLine(stream, record.name1, record.serial1);
  WriteNameLine(stream, record.name2, record.serial2);
  WriteText(stream, "BEGIN\r\n");
  // Written by length, so the text needs no terminating zero and may contain line feeds or even
  // marker lines.
  stream.WriteBytes(reinterpret_cast<const uint8_t*>(record.text), static_cast<size_t>(record.textLength));
  WriteText(stream, "\r\nEND\r\n");
  WriteText(stream, "BEGIN SIGNATURE\r\n");
  stream.WriteBytes(reinterpret_cast<const uint8_t*>(record.signature), static_cast<size_t>(record.signatureLength));
  WriteText(stream, "\r\nEND SIGNATURE");
}

// The total is formatted in full, but only its first eight characters go into the field.
void WriteTotal(BufferStream& stream, size_t end) {
  char total[32];
  // The total does not count its own field: an envelope ending at 300 stores 00000292.
  std::snprintf(total, sizeof total, "%08ld", static_cast<long>(end - kTotalFieldWidth));
  stream.Seek(0, BufferStream::Origin::Start);
  stream.WriteBytes(reinterpret_cast<const uint8_t*>(total), kTotalFieldWidth);
}

// A field with any non-digit reads as 0.
uint32_t DecimalField(std::string_view field) {
  // Callers pass at most eight digits, so the value stays below 100,000,000 and fits both uint32_t
  // and int.
  uint32_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

void RequireLine(BufferStream& stream, std::string_view expected) {
  if (stream.ReadLine(kLineCapacity) != expected) throw VeskError(CRYPT_ERR_FORMAT);
}

void ReadNameLine(BufferStream& stream, char (&name)[kEnvelopeNameLength + 1], uint32_t& serial) {
  const std::string line = stream.ReadLine(kLineCapacity);
  // The exact length must hold before the line is split at fixed columns.
  if (line.size() != kNameLineLength) throw VeskError(CRYPT_ERR_FORMAT);
  std::string_view owner(line.data(), kEnvelopeNameLength);
  while (!owner.empty() && owner.back() == ' ') owner.remove_suffix(1);
  // The field has one byte more than the longest owner, so clearing it first leaves the copied
  // name terminated.
  std::memset(name, 0, sizeof name);
  owner.copy(name, owner.size());
  serial = DecimalField(std::string_view(line).substr(kEnvelopeNameLength));
}

// Skips a section of the given length; the line it ends on must end right after it.
const char* SkipSection(BufferStream& stream, int length) {
  // Points into the caller's data, which must outlive the record.
  const char* start = reinterpret_cast<const char*>(stream.PointerAtPosition());
  stream.Seek(length, BufferStream::Origin::Current);
  // ReadLine drops the carriage return, so the line break closing a section reads as an empty
  // line. A wrong length leaves other characters here and is refused.
  RequireLine(stream, "");
  return start;
}

void ReadLayout(BufferStream& stream, EnvelopeRecord& record) {
  const std::string header = stream.ReadLine(kLineCapacity);
  if (header.size() != kHeaderLineLength) throw VeskError(CRYPT_ERR_FORMAT);
  const std::string_view fields(header);
  const uint32_t total = DecimalField(fields.substr(0, 8));
  record.version = static_cast<int>(DecimalField(fields.substr(8, 2)));
  record.type[0] = header[10];
  record.type[1] = header[11];
  record.type[2] = '\0';
  record.textLength = static_cast<int>(DecimalField(fields.substr(12, 8)));
  record.plainLength = static_cast<int>(DecimalField(fields.substr(20, 8)));
  record.signatureLength = static_cast<int>(DecimalField(fields.substr(28, 8)));
  // A malformed number has become 0 by now, so this also refuses a total or text length with
  // non-digits. An empty signature is allowed.
  if (total < 1 || record.textLength < 1) throw VeskError(CRYPT_ERR_FORMAT);

  ReadNameLine(stream, record.name1, record.serial1);
  ReadNameLine(stream, record.name2, record.serial2);
  RequireLine(stream, "BEGIN");
  record.text = SkipSection(stream, record.textLength);
  RequireLine(stream, "END");
  RequireLine(stream, "BEGIN SIGNATURE");
  record.signature = SkipSection(stream, record.signatureLength);
  // Only the start of the line is compared, because the writer ends the envelope without a line
  // break and other text may follow directly.
  if (stream.ReadLine(kLineCapacity).rfind("END SIGNATURE", 0) != 0) {
    throw VeskError(CRYPT_ERR_FORMAT);
  }
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void SetEnvelopeName(char (&field)[kEnvelopeNameLength + 1], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name != nullptr) std::strncpy(field, name, kEnvelopeNameLength);
}

int WriteEnvelope(char* output, size_t outputSize, const EnvelopeRecord* record) {
  if (output == nullptr || record == nullptr) return CRYPT_ERR_ARGS;
  // A negative length would become a huge size_t in WriteBody. A null section is accepted when its
  // length is 0.
  if (record->textLength < 0 || record->signatureLength < 0 || (record->textLength > 0 && record->text == nullptr) ||
      (record->signatureLength > 0 && record->signature == nullptr)) {
    return CRYPT_ERR_ARGS;
  }
  BufferStream stream = BufferStream::ForWriting(reinterpret_cast<uint8_t*>(output), outputSize);
  try {
    // WriteFormatted cuts an oversized text without throwing but moves the position to the
    // capacity, so the next marker line raises the error.
    WriteBody(stream, *record);
  } catch (const VeskError&) {
    return 0;
  }
  // Taken before WriteTotal, whose seek moves the position back to the start.
  const size_t end = stream.Position();
  if (end >= outputSize) return 0;  // no room for the terminator
  WriteTotal(stream, end);
  output[end] = '\0';
  return static_cast<int>(end);
}

int ReadEnvelope(const char* data, size_t length, EnvelopeRecord* record) {
  if (data == nullptr || record == nullptr) return CRYPT_ERR_ARGS;
  if (length == 0) return 0;
  size_t skipped = 0;
  while (skipped < length && IsWhiteSpace(data[skipped])) ++skipped;

  // Kept apart from the caller's record, which stays unchanged when the layout turns out wrong.
  EnvelopeRecord read;
  BufferStream stream = BufferStream::ForReading(reinterpret_cast<const uint8_t*>(data) + skipped, length - skipped);
  try {
    ReadLayout(stream, read);
  } catch (const VeskError&) {
    return CRYPT_ERR_FORMAT;
  }
  *record = read;
  // The stream starts behind the white space, so the skipped characters are added back.
  return static_cast<int>(skipped + stream.Position());
}

}  // namespace vesk
