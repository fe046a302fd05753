// Payment templates kept at the gateway under a customer's phone.
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/gateway_hosts.h"

namespace halcyra {

bool TDevice::AddTemplate(const std::string& APhone, const std::string& AProviderId,
                          const std::string& AName, const TParamsArray& AFields,
                          std::string& ATemplateID) {
  ATemplateID.clear();
  if (!CheckEnabled()) return false;
  Clear();
  SetMsgField("CMD", "ADD");
  // A new template has no number yet, so "NEW" stands in its place. The gateway returns the
  // assigned one in the same field, and DeleteTemplate expects that value as ATemplateID.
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
