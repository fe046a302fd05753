#pragma once
// The module's fixed number and date formatting, used by every default conversion: decimal
// separator ".", no thousands separator, dates "DD.MM.YYYY", date-times "DD.MM.YYYY HH:NN:SS".
// The system's regional settings are never consulted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/export.h"
#include "platform/automation/values.h"

namespace automation {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

// Shortest text that reads back to the same value, in general notation: plain digits while the
// decimal exponent stays within -4..14, otherwise mantissa and "E" exponent ("1E20", "1.5E-7").
AUTOMATION_API std::string FloatToText(double value);
AUTOMATION_API std::string SingleToText(float value);
// Plain digits with up to four decimals, trailing zeros dropped ("12.5", "-3").
AUTOMATION_API std::string CurrencyToText(Currency value);
// "DD.MM.YYYY", then " HH:NN:SS" unless the time is exactly midnight. Throws ConversionError
// for a value outside years 1..9999.
AUTOMATION_API std::string DateTimeToText(Date value);
AUTOMATION_API std::string DateToText(Date value);  // "DD.MM.YYYY"

// Optional sign, digits with an optional "." fraction and "E" exponent; blanks around allowed.
AUTOMATION_API std::optional<double> TextToFloat(std::string_view text);
// Same syntax, rounded to four decimals; nullopt also when out of the currency range.
AUTOMATION_API std::optional<Currency> TextToCurrency(std::string_view text);
// "D.M.YYYY", "D.M.YYYY H:N[:S[.Z]]" or "H:N[:S[.Z]]" (the year always with four digits);
// blanks around allowed.
AUTOMATION_API std::optional<Date> TextToDateTime(std::string_view text);

// Days since 1899-12-30 and back. Decode throws ConversionError outside years 1..9999;
// encode returns nullopt for an impossible date or time.
AUTOMATION_API DateTimeParts DecodeDateTime(Date value);
AUTOMATION_API std::optional<Date> EncodeDateTime(const DateTimeParts& parts);

}  // namespace automation
