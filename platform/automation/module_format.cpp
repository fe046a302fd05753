/*
 * Converts floats, currency amounts and dates to text and back, in a fixed notation that ignores
 * the locale. Numeric text is first validated and rewritten by CanonicalNumber, then read by
 * from_chars. Dates pass through DateTimeParts in both directions, with the day count and the time
 * of day handled separately. Text that does not parse gives an empty optional, while a date value
 * outside the supported range throws ConversionError when decoded.
 */
#include "platform/automation/module_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/automation/errors.h"

namespace automation {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kEpochToUnixDays = 25569;  // 1899-12-30 .. 1970-01-01
constexpr double kMinDate = -693593.0;       // 0001-01-01
// Exclusive bound, so the whole of 31.12.9999 with its time of day is still accepted.
constexpr double kMaxDateLimit = 2958466.0;  // 10000-01-01

// Shortest round-trip digits of a finite non-zero value in general notation.
template <class Float>
std::string GeneralText(Float value) {
  // NaN and infinity must leave here, since their text has no exponent for the code below to find.
  // The zero case also turns negative zero into a plain "0".
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";

  char buffer[64];
  const auto conv = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<size_t>(conv.ptr - buffer));
  const size_t e_pos = sci.find('e');
  std::string digits;
  bool negative = false;
  // Collects the bare digits without sign and point: 1234.5 arrives as 1.2345e+03 and leaves
  // "12345" with exponent 3.
  for (char c : sci.substr(0, e_pos)) {
    if (c == '-')
      negative = true;
    else if (c != '.')
      digits += c;
  }
  int exponent = 0;  // value = d.ddd * 10^exponent
  // from_chars does not accept a leading plus, so it is stepped over.
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

  std::string text = negative ? "-" : "";
  // Exponents from -4 to 14 are written out in full; beyond them 1e15 becomes "1E15" and 0.000015
  // becomes "1.5E-5".
  if (exponent >= 15 || exponent < -4) {
    text += digits[0];
    if (digits.size() > 1) text.append(".").append(digits, 1);
    text.append("E").append(std::to_string(exponent));
  } else if (exponent >= 0) {
    // With "12345" and exponent 3, four digits go before the point: "1234.5". Too few digits are
    // padded with zeros, so 1200 ("12", exponent 3) becomes "1200".
    const size_t int_digits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= int_digits) {
      text += digits + std::string(int_digits - digits.size(), '0');
    } else {
      text.append(digits, 0, int_digits).append(".").append(digits, int_digits);
    }
  } else {
    // The point is followed by -exponent - 1 zeros: 0.05 has exponent -2, hence one zero before
    // the 5.
    text.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
  }
  return text;
}

// Hinnant's civil calendar conversions on days since 1970-01-01.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the year's end. For 1970-01-01 this gives year 1969, era 4, day 135080 of the
  // era, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days gathered so far in the era, so that dividing by 365 gives the year of
  // the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 10 and 11 are January and February, which the next line moves
  // into the following calendar year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1..12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A validated number in the canonical form from_chars reads: [-]digits.digitsEexp.
std::optional<std::string> CanonicalNumber(std::string_view text) {
  // Normalizing is needed because from_chars refuses a leading plus and would accept words such as
  // "inf". For example " +.5E+3 " becomes "0.5e3", while "." and "1e" are rejected.
  text = Trim(text);
  size_t i = 0;
  std::string out;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  std::string int_part, frac_part;
  while (i < text.size() && IsDigit(text[i])) int_part += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) frac_part += text[i++];
  }
  if (int_part.empty() && frac_part.empty()) return std::nullopt;
  out += (int_part.empty() ? "0" : int_part) + "." + (frac_part.empty() ? "0" : frac_part);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    out += 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') out += '-';
      ++i;
    }
    const size_t exp_start = i;
    while (i < text.size() && IsDigit(text[i])) out += text[i++];
    if (i == exp_start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return out;
}

// Reads 1..max_digits digits at pos.
std::optional<int> ReadField(std::string_view text, size_t& pos, size_t max_digits) {
  // Leaves pos at the first character not taken, so callers can tell how many digits were read and
  // whether text remains.
  const size_t start = pos;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos]) && pos - start < max_digits) value = value * 10 + (text[pos++] - '0');
  if (pos == start) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool ReadDate(std::string_view text, size_t& pos, DateTimeParts& parts) {
  const auto day = ReadField(text, pos, 2);
  if (!day || !Expect(text, pos, '.')) return false;
  const auto month = ReadField(text, pos, 2);
  if (!month || !Expect(text, pos, '.')) return false;
  // Four year digits exactly: a short year would silently become a year of the first century.
  const size_t year_start = pos;
  const auto year = ReadField(text, pos, 4);
  if (!year || pos - year_start != 4) return false;
  parts.day = *day;
  parts.month = *month;
  parts.year = *year;
  return true;
}

bool ReadTime(std::string_view text, size_t& pos, DateTimeParts& parts) {
  const auto hour = ReadField(text, pos, 2);
  if (!hour || !Expect(text, pos, ':')) return false;
  const auto minute = ReadField(text, pos, 2);
  if (!minute) return false;
  parts.hour = *hour;
  parts.minute = *minute;
  if (Expect(text, pos, ':')) {
    const auto second = ReadField(text, pos, 2);
    if (!second) return false;
    parts.second = *second;
    if (Expect(text, pos, '.')) {
      const size_t start = pos;
      const auto ms = ReadField(text, pos, 3);
      if (!ms) return false;
      // The digits are a decimal fraction, so their count sets the scale: ".5" is 500 ms, ".05" is
      // 50 and ".005" is 5.
      parts.millisecond = *ms * (pos - start == 1 ? 100 : pos - start == 2 ? 10 : 1);
    }
  }
  return true;
}

}  // namespace

std::string FloatToText(double value) { return GeneralText(value); }
std::string SingleToText(float value) { return GeneralText(value); }

std::string CurrencyToText(Currency value) {
  const bool negative = value.units < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t defined, whose magnitude does not
  // fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value.units) : static_cast<uint64_t>(value.units);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / Currency::kScale);
  uint64_t fraction = magnitude % Currency::kScale;
  if (fraction != 0) {
    char digits[8];
    // Leading zeros carry place value: a remainder of 500 prints as "0500" and is trimmed to "05".
    // The trimming loop stops because the remainder is not zero.
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string decimals(digits);
    while (decimals.back() == '0') decimals.pop_back();
    text.append(".").append(decimals);
  }
  return text;
}

DateTimeParts DecodeDateTime(Date value) {
  if (!std::isfinite(value.days) || value.days < kMinDate || value.days >= kMaxDateLimit) {
    throw ConversionError("Invalid date value " + FloatToText(value.days));
  }
  const double whole = std::trunc(value.days);
  int64_t days = static_cast<int64_t>(whole);
  // The fraction counts forward from midnight even for negative days, hence the absolute value:
  // -1.25 is 06:00 on 29.12.1899.
  int64_t ms = std::llround(std::fabs(value.days - whole) * static_cast<double>(kMsPerDay));
  // Rounding to milliseconds can reach a full day, which would otherwise show as hour 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++days;
  }
  DateTimeParts parts;
  CivilFromDays(days - kEpochToUnixDays, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(ms / 3'600'000);
  parts.minute = static_cast<int>(ms / 60'000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  return parts;
}

std::optional<Date> EncodeDateTime(const DateTimeParts& p) {
  // The month is tested before the day because DaysInMonth indexes by it.
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month) ||
      p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
      p.millisecond < 0 || p.millisecond > 999) {
    return std::nullopt;
  }
  const auto days = static_cast<double>(
      DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + kEpochToUnixDays);
  const double time = static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
                      static_cast<double>(kMsPerDay);
  // Mirrors DecodeDateTime: before day zero the time is subtracted, so day -1 at 06:00 is -1.25.
  return Date{days >= 0 ? days + time : days - time};
}

std::string DateToText(Date value) {
  const DateTimeParts p = DecodeDateTime(value);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", p.day, p.month, p.year);
  return text;
}

std::string DateTimeToText(Date value) {
  const DateTimeParts p = DecodeDateTime(value);
  char text[32];
  // Exactly midnight prints as a date alone. Milliseconds are not printed, but a nonzero count
  // still brings out the time.
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) {
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", p.day, p.month, p.year);
  } else {
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                  p.second);
  }
  return text;
}

std::optional<double> TextToFloat(std::string_view text) {
  const auto canonical = CanonicalNumber(text);
  if (!canonical) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(canonical->data(), canonical->data() + canonical->size(), value);
  // Values too large or too small for a double are refused instead of becoming infinity or zero.
  if (ec != std::errc() || end != canonical->data() + canonical->size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<Currency> TextToCurrency(std::string_view text) {
  const auto canonical = CanonicalNumber(text);
  if (!canonical) return std::nullopt;
  long double value = 0;
  const auto [end, ec] = std::from_chars(canonical->data(), canonical->data() + canonical->size(), value);
  if (ec != std::errc() || end != canonical->data() + canonical->size()) return std::nullopt;
  // Rounds to whole units; under the default rounding mode ties go to the even one, so 2.5 units
  // become 2.
  const long double units = std::nearbyintl(value * Currency::kScale);
  // Bounds the value before the cast, which is undefined outside the int64_t range; the negated
  // form also refuses NaN.
  if (!(std::fabs(units) < 9.2233720368547758e18L)) return std::nullopt;
  return Currency{static_cast<int64_t>(units)};
}

std::optional<Date> TextToDateTime(std::string_view text) {
  text = Trim(text);
  DateTimeParts parts;
  size_t pos = 0;
  if (ReadDate(text, pos, parts)) {
    if (pos < text.size()) {
      if (text[pos] != ' ') return std::nullopt;
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (!ReadTime(text, pos, parts)) return std::nullopt;
    }
  } else {
    // A failed date attempt may have moved pos: "12:30" is read as day 12 before the missing dot,
    // so the time starts over.
    pos = 0;
    parts = DateTimeParts{};
    if (!ReadTime(text, pos, parts)) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // The readers check only the shape; impossible dates such as 31.02.2024 are turned down here.
  return EncodeDateTime(parts);
}

}  // namespace automation
