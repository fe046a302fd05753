// Receipt texts from XML receipt templates.
#include <filesystem>

#include "driver/catalog/xml_file.h"
#include "driver/gateway/device.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/receipt_text.h"
#include "driver/support/file_status.h"
#include "driver/support/path_text.h"
#include "driver/support/trusted_files.h"

namespace halcyra {
namespace {

bool IsRegularFile(const std::string& path) { return IsPlainFile(path); }

// The catalog names a provider's template, and the catalog comes from the network: only a
// relative name without ".." may pick a file, so it can never reach outside the folders below.
bool IsPlainRelativeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  // A root in any form the system knows ("/x", and on Windows also "C:x", "\\x") is refused.
  const std::filesystem::path path = PathFromUtf8(name);
  if (path.has_root_path()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

bool TDevice::LoadReceiptTemplate(const std::string& path, pugi::xml_document& document) {
  try {
    if (IsRegularFile(path) && ParseXml(ReadWholeFile(path), document)) return true;
    // A document that failed to parse may hold part of a tree.
    document.reset();
    return false;
  } catch (const UntrustedFileError&) {
    document.reset();
    throw;  // a template another user could have written is not used, and the caller says so
  } catch (const std::exception&) {
    document.reset();
    return false;
  }
}

std::string TDevice::BuildReceipt(const std::string& templateFileName) {
  try {
    pugi::xml_document named;
    const pugi::xml_document* document = &FDefReceiptTemplate;
    if (IsPlainRelativeName(templateFileName)) {
      // The current folder first, then the data folder, then the driver folder.
      for (const std::string& folder : {std::string(), DataFolder(), FDriverFolder}) {
        std::string path = folder + templateFileName;
        if (!IsRegularFile(path)) continue;
        // A file that is there but no template gives "Шаблон не найден", not the default.
        LoadReceiptTemplate(path, named);
        document = &named;
        break;
      }
    }
    return ReceiptFromTemplate(*document, FRecLineLength,
                               [this](const std::string& name) { return ReceiptVariable(name); });
  } catch (const std::exception& error) {
    return WrapReceiptText(error.what(), FRecLineLength);
  }
}

std::string TDevice::GetReceiptText() {
  return BuildReceipt(FCurrentProvider != nullptr ? FCurrentProvider->FRecTemplateFile : std::string());
}

std::string TDevice::ExpandReceiptLine(std::string_view line) {
  return ExpandReceiptText(line, [this](const std::string& name) { return ReceiptVariable(name); });
}

std::string TDevice::ReceiptVariable(const std::string& name) {
  std::string value;
  if (name == "TERMINAL_NAME")
    value = FPointInfo.PointName;
  else if (name == "POINT_ADDRESS")
    value = FPointInfo.PointAddress;
  else if (name == "DEALER_NAME")
    value = FPointInfo.DealerName;
  else if (name == "DEALER_BUSINESS_ADDRESS")
    value = FPointInfo.DealerAddress;
  else if (name == "DEALER_SUPPORT_PHONE")
    value = FPointInfo.DealerPhone;
  else if (name == "DEALER_INN")
    value = FPointInfo.DealerInn;
  else if (name == "USER_NAME")
    value = FPointInfo.UserName;
  else if (name == "SD")
    value = FSubDealerCode;
  else if (name == "AP")
    value = FAccessPointCode;
  else if (name == "OP")
    value = FOperatorCode;
  else if (name == "SESSION")
    value = GetMsgField("SESSION");
  else if (name == "LOCAL_DATETIME")
    value = GetMsgField("DATE");
  else if (name == "DATETIME")
    value = GetReplyField("DATE");
  else if (name == "TRANSID")
    value = GetReplyField("TRANSID");
  else if (name == "CURRENCY")
    value = kCurrencyText;
  else if (name == "OPERATOR_BRAND")
    value = FCurrentProvider != nullptr ? FCurrentProvider->FName : "";
  else if (name == "AMOUNT")
    value = GetMsgField("AMOUNT");
  else if (name == "AMOUNT_ALL")
    value = GetMsgField("AMOUNT_ALL");
  else if (FCurrentProvider != nullptr)
    value = ParamValue(FCurrentProvider->FReceiptParams, name);
  // Every field of the request, request properties included, can be printed by its name.
  return value.empty() ? GetMsgField(name) : value;
}

}  // namespace halcyra
