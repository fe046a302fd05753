// Payment templates kept at the gateway under a customer's phone.
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/gateway_hosts.h"
#include "driver/gateway/gateway_texts.h"

namespace halcyra {

bool TDevice::AcceptTemplateFields(const TParamsArray& AFields) {
  // Named by their keys here: past this point they are one FIELDS line, whose pairs ":" and "|"
  // delimit, so either of them in a key or value would make pairs of its own.
  if (!AcceptInputParams(AFields)) return false;
  for (const TParam& pair : AFields) {
    for (std::string_view text : {std::string_view(pair.Key), std::string_view(pair.Value)}) {
      if (text.find_first_of(":|") != std::string_view::npos) {
        FLastResultDescription = FieldSeparatorText(pair.Key);
        return false;
      }
    }
  }
  return true;
}

void TDevice::CheckTemplateMasks(const std::string& AProviderId, const TParamsArray& AFields) const {
  // A template is paid later through the same masks; one they refuse is refused now. The value is
  // kept as given: the payment reduces it.
  const TServiceProvider* provider = FServiceProviders.GetProvider(AProviderId);
  if (provider == nullptr) return;
  for (const TParam& pair : AFields) {
    if (const TField* field = provider->GetField(pair.Key)) field->MaskedData(pair.Value);
  }
}

bool TDevice::AddTemplate(const std::string& APhone, const std::string& AProviderId, const std::string& AName,
                          const TParamsArray& AFields, std::string& ATemplateID) {
  ATemplateID.clear();
  if (!CheckEnabled()) return false;
  Clear();
  if (!AcceptTemplateFields(AFields)) return false;
  CheckTemplateMasks(AProviderId, AFields);
  SetMsgField("CMD", "ADD");
  SetMsgField("CARD_NUMBER", "NEW");
  SetMsgField("PROVIDER_ID", AProviderId);
  SetMsgField("TEMPLATE_NAME", AName);
  SetMsgField("CARDHOLDER_PHONE", APhone);
  SetMsgField("FIELDS", FieldsText(AFields));
  if (!SendMessage(TemplateUrl(FTestMode), true)) return false;
  ATemplateID = GetReplyField("CARD_NUMBER");
  return true;
}

bool TDevice::DeleteTemplate(const std::string& APhone, const std::string& ATemplateID) {
  if (!CheckEnabled()) return false;
  Clear();
  SetMsgField("CMD", "DELETE_CARD");
  SetMsgField("CARD_NUMBER", ATemplateID);
  SetMsgField("CARDHOLDER_PHONE", APhone);
  return SendMessage(TemplateUrl(FTestMode), true);
}

// A disabled device or a failed request leaves the caller's array as it was. Once the reply has
// been accepted the array is emptied, so a list that fails to parse gives false and an empty
// array, not old entries.
bool TDevice::GetTemplates(const std::string& APhone, TTemplatesArray& ATemplateArray) {
  if (!CheckEnabled()) return false;
  Clear();
  SetMsgField("CMD", "GET_TEMPLATES_BY_CARDHOLDER_PHONE");
  SetMsgField("CARDHOLDER_PHONE", APhone);
  if (!SendMessage(TemplateUrl(FTestMode), true)) return false;
  ATemplateArray.clear();
  // SendMessage's own guard has ended by now, so parsing needs another to turn a raised error into
  // false.
  return Guarded([&] {
    ATemplateArray = ParseTemplateList(GetReplyField("PAY_TEMPLATES"));
    return true;
  });
}

}  // namespace halcyra
