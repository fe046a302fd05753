// Check, payment and status requests of a provider.
#include <cstdlib>

#include "driver/catalog/int_text.h"
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/gateway_texts.h"

namespace halcyra {

std::string AmountText(TMoney money) {
  const int64_t amount = money.TenThousandths;
  // The magnitude as unsigned, so the most negative amount has one too.
  uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string text = amount < 0 ? "-" : "";
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

std::string ExpandRequestProperty(std::string_view pattern, const TParamsArray& params) {
  std::string result;
  size_t pos = 0;
  while (pos < pattern.size()) {
    size_t open = pattern.find('{', pos);
    if (open == std::string_view::npos) {
      result.append(pattern.substr(pos));
      break;
    }
    result.append(pattern.substr(pos, open - pos));
    size_t close = pattern.find('}', open + 1);
    if (close == std::string_view::npos) break;  // an unclosed placeholder is dropped
    result += ParamValue(params, pattern.substr(open + 1, close - open - 1));
    // Scanning resumes after the closing brace of the pattern, so braces inside an inserted value
    // are not expanded again.
    pos = close + 1;
  }
  return result;
}

void TDevice::FillRequestProperties(const TParamsArray& RequestParams, const TParamsArray& Params) {
  for (const TParam& property : RequestParams) {
    SetMsgField(property.Key, ExpandRequestProperty(property.Value, Params));
  }
}

bool TDevice::SendProviderRequest(TSvcMethod kind, const std::string& ProviderId, const std::string& Session,
                                  const TParamsArray& Params, TMoney Sum, TMoney SumAll) {
  Clear();
  if (!AcceptInputParams(Params)) return false;
  FCurrentProvider = FServiceProviders.GetProvider(ProviderId);
  if (FCurrentProvider == nullptr) {
    FLastResultDescription = kProviderNotFoundText;
    return false;
  }
  const TRequest& request = FCurrentProvider->GetRequest(kind);
  SetMsgField("AMOUNT", AmountText(Sum));
  SetMsgField("AMOUNT_ALL", AmountText(SumAll));
  if (!Session.empty()) SetMsgField("SESSION", Session);
  if (!Params.empty()) {
    TParamsArray formatted = Params;
    // A format error is raised on to the caller: no request goes out.
    FCurrentProvider->FormatParamsValues(formatted);
    FillRequestProperties(request.RequestParams, formatted);
  }
  return SendMessage(request.Url, true);
}

bool TDevice::CheckPayment(const std::string& ProviderId, TMoney Sum, TMoney SumAll, const TParamsArray& Params,
                           std::string& Session) {
  Session.clear();
  if (!CheckEnabled()) return false;
  if (!SendProviderRequest(TSvcMethod::check, ProviderId, {}, Params, Sum, SumAll)) return false;
  // The session goes back out in the payment and to the host: only the gateway's own form.
  std::string replied = GetReplyField("SESSION");
  if (!replied.empty() && !TSessionGenerator::IsSessionText(replied)) {
    FLastResultDescription = kBadReplyText;
    return false;
  }
  Session = std::move(replied);
  return true;
}

bool TDevice::Payment(const std::string& ProviderId, TMoney Sum, TMoney SumAll, const TParamsArray& Params,
                      const std::string& Session, std::string& TransactId) {
  TransactId.clear();
  if (!CheckEnabled()) return false;
  if (!SendProviderRequest(TSvcMethod::payment, ProviderId, Session, Params, Sum, SumAll)) {
    return false;
  }
  TransactId = GetReplyField("TRANSID");
  return true;
}

bool TDevice::GetTransactionStatus(const std::string& ProviderId, const std::string& Session, int32_t& Status) {
  Status = -1;
  if (!CheckEnabled()) return false;
  if (!SendProviderRequest(TSvcMethod::status, ProviderId, Session, {}, TMoney{}, TMoney{})) return false;
  Status = ParseInt32(GetReplyField("RESULT")).value_or(-1);
  return true;
}

}  // namespace halcyra
