/*
 * Recognises text envelopes by their fixed-width header lines, section lengths and marker lines,
 * without interpreting the sections. ScanEnvelopes calls ReadEnvelopeHeader repeatedly, moving on
 * by each returned length until the bytes no longer form an envelope. Within one envelope a
 * LineReader carries the position, so the checks must run in the order of the lines.
 */
#include "tools/vesk/envelope_scan.h"

namespace vesktool {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads lines the way the library does: up to LF, CRs dropped, a zero byte ends the data.
class LineReader {
 public:
  LineReader(std::string_view data, size_t position) : data_(data), position_(position) {}

  // A last line without LF is still returned. The zero byte is not stepped over, so later calls
  // keep returning nothing.
  std::optional<std::string> Next() {
    if (position_ >= data_.size() || data_[position_] == '\0') return std::nullopt;
    std::string line;
    while (position_ < data_.size()) {
      const char c = data_[position_];
      if (c == '\0') break;
      ++position_;
      if (c == '\n') break;
      if (c != '\r') line += c;
    }
    return line;
  }

  // Steps over `count` bytes of a section; false when the data ends first.
  bool Skip(size_t count) {
    // Compared with what is left, because position_ + count could overflow. Once a line has been
    // read, position_ is within the data.
    if (count > data_.size() - position_) return false;
    position_ += count;
    return true;
  }

  size_t position() const { return position_; }

 private:
  std::string_view data_;
  size_t position_;
};

// A fixed-width decimal field; anything but digits reads as 0.
uint64_t Number(std::string_view field) {
  // "00000042" gives 42, while a single space or letter makes the whole field 0. Eight digits also
  // fit in 32 bits.
  uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::string TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

bool ReadNameLine(LineReader& lines, std::string& name, uint32_t& serial) {
  const auto line = lines.Next();
  // 20 characters of name padded with spaces, then 8 digits of serial.
  if (!line || line->size() != 28) return false;
  name = TrimRight(std::string_view(*line).substr(0, 20));
  serial = static_cast<uint32_t>(Number(std::string_view(*line).substr(20, 8)));
  return true;
}

bool NextLineIs(LineReader& lines, std::string_view expected) {
  const auto line = lines.Next();
  return line && *line == expected;
}

}  // namespace

std::optional<EnvelopeHeader> ReadEnvelopeHeader(std::string_view data, size_t offset) {
  EnvelopeHeader header;
  header.offset = offset;
  // White space before the envelope is skipped here but still counted in its length, which is
  // measured from `offset`.
  size_t start = offset;
  while (start < data.size() && IsBlank(data[start])) ++start;
  LineReader lines(data, start);

  const auto first = lines.Next();
  // Of the 36 characters, 0-7 hold the total, 10-11 the type, 12-19 the text length and 28-35 the
  // signature length.
  if (!first || first->size() != 36) return std::nullopt;
  const std::string_view fields(*first);
  header.type = std::string(fields.substr(10, 2));
  const uint64_t total = Number(fields.substr(0, 8));
  const uint64_t text_length = Number(fields.substr(12, 8));
  header.signature_length = static_cast<size_t>(Number(fields.substr(28, 8)));
  // Also turns away malformed fields, since those read as 0. A signature length of 0 is accepted.
  if (total < 1 || text_length < 1) return std::nullopt;

  if (!ReadNameLine(lines, header.name1, header.serial1)) return std::nullopt;
  if (!ReadNameLine(lines, header.name2, header.serial2)) return std::nullopt;
  if (!NextLineIs(lines, "BEGIN")) return std::nullopt;
  header.text_offset = lines.position();
  // The text is passed over by its length, so zero bytes or an "END" line within it do not end it
  // early.
  if (!lines.Skip(static_cast<size_t>(text_length))) return std::nullopt;
  header.text_length = static_cast<size_t>(text_length);
  // The empty line is the line break that closes the text section; each call consumes one line.
  if (!NextLineIs(lines, "") || !NextLineIs(lines, "END") || !NextLineIs(lines, "BEGIN SIGNATURE")) {
    return std::nullopt;
  }
  if (!lines.Skip(header.signature_length) || !NextLineIs(lines, "")) return std::nullopt;
  const auto last = lines.Next();
  if (!last || !last->starts_with("END SIGNATURE")) return std::nullopt;
  header.length = lines.position() - offset;
  return header;
}

EnvelopeScan ScanEnvelopes(std::string_view data) {
  EnvelopeScan scan;
  size_t offset = 0;
  while (auto header = ReadEnvelopeHeader(data, offset)) {
    // An accepted envelope has a positive length, so the loop moves forward and ends. The length
    // is taken before the header is moved away.
    offset += header->length;
    scan.envelopes.push_back(std::move(*header));
  }
  scan.stopped_at = offset;
  // With no envelope found this starts at 0, so any byte that is not white space counts as
  // garbage.
  for (size_t i = offset; i < data.size(); ++i) {
    if (!IsBlank(data[i])) {
      scan.trailing_garbage = true;
      break;
    }
  }
  return scan;
}

}  // namespace vesktool
