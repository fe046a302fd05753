#include "tools/gateway-emulator/request_check.h"

#include <array>
#include <ctime>

namespace halcyra::emulator {
namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects digits only, and few enough to fit an int; ValidDate calls it after AllDigits with at
// most four.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool ValidSession(std::string_view session) { return session.size() == 10 && AllDigits(session); }

bool ValidDate(std::string_view date) {
  // DD.MM.YYYY HH:NN:SS
  if (date.size() != 19 || date[2] != '.' || date[5] != '.' || date[10] != ' ' || date[13] != ':' || date[16] != ':') {
    return false;
  }
  const std::array<std::string_view, 6> parts = {date.substr(0, 2),  date.substr(3, 2),  date.substr(6, 4),
                                                 date.substr(11, 2), date.substr(14, 2), date.substr(17, 2)};
  for (auto part : parts) {
    if (!AllDigits(part)) return false;
  }
  const int day = Number(parts[0]), month = Number(parts[1]), year = Number(parts[2]);
  if (month < 1 || month > 12 || day < 1 || year < 1900) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= days && Number(parts[3]) < 24 && Number(parts[4]) < 60 && Number(parts[5]) < 60;
}

std::optional<int64_t> CanonicalAmount(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (!AllDigits(whole) || whole.size() > 14 || (whole.size() > 1 && whole[0] == '0')) return std::nullopt;
  if (point != std::string_view::npos && (!AllDigits(fraction) || fraction.size() > 4 || fraction.back() == '0')) {
    return std::nullopt;
  }
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  for (size_t i = 0; i < 4; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return value;
}

std::optional<Rejection> CheckBaseFields(const MessageFields& fields, const PointCodes& codes,
                                         uint32_t acceptKeySerial) {
  static constexpr std::array<std::string_view, 6> kBase = {"SD", "AP", "OP", "DATE", "SESSION", "ACCEPT_KEYS"};
  for (size_t i = 0; i < kBase.size(); ++i) {
    if (i >= fields.size() || fields[i].name != kBase[i]) {
      return Rejection{
          10, "base field " + std::string(kBase[i]) + " missing or out of place (field " + std::to_string(i + 1) + ")"};
    }
  }
  if (fields[0].value != codes.sd) return Rejection{2, "SD " + fields[0].value + " is not " + codes.sd};
  if (fields[1].value != codes.ap) return Rejection{3, "AP " + fields[1].value + " is not " + codes.ap};
  if (fields[2].value != codes.op) return Rejection{4, "OP " + fields[2].value + " is not " + codes.op};
  if (!ValidDate(fields[3].value)) return Rejection{10, "DATE " + fields[3].value + " is not DD.MM.YYYY HH:NN:SS"};
  if (!ValidSession(fields[4].value)) return Rejection{5, "SESSION " + fields[4].value + " is not ten digits"};
  if (fields[5].value != std::to_string(acceptKeySerial)) {
    return Rejection{10,
                     "ACCEPT_KEYS " + fields[5].value + " is not the gateway key " + std::to_string(acceptKeySerial)};
  }
  return std::nullopt;
}

std::string GatewayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

}  // namespace halcyra::emulator
