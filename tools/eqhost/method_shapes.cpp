#include "tools/eqhost/method_shapes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/automation/com_ptr.h"
#include "platform/automation/member_names.h"

namespace eqhost {
namespace {

struct Shape {
  const char* method;
  const char* inData;
};

// The parameters of a sale or a template, keys over values.
#define EQHOST_PARAMS R"({"2d": [["KEY", ...], ["VALUE", ...]]})"

constexpr Shape kShapes[] = {
    {"Init", "(eqhost passes its equipment manager)"},
    {"Open", R"("DEVICE-ID")"},
    {"Close", "(nothing)"},
    {"ShowSettingsDlg", "(not read)"},
    {"GetDeviceInfo", "(not read)"},
    {"Enable", "(not read)"},
    {"Disable", "(not read)"},
    {"GetSettings", "(not read)"},
    {"SetSettings", R"([{"2d": [["ID", ...], [VALUE, ...]]}], or nothing for the stored settings)"},
    {"CheckHealth", "(not read)"},
    {"GetServiceCodes", "(not read)"},
    {"GetServiceGroups", "(not read)"},
    {"GetServiceParams", R"(["SERVICE-CODE"])"},
    {"AuthorizeService", R"(["SERVICE-CODE", AMOUNT, SUM, SUM-ALL, )" EQHOST_PARAMS "]"},
    {"GetAuthorizationStatus", R"(["SERVICE-CODE", "SESSION", "REFERENCE"])"},
    {"Settlement", "(not read)"},
    {"CancelServiceAuthorization", R"(["TEXT", "TEXT", NUMBER, AMOUNT, AMOUNT])"},
    {"GetAgentInfo", "(not read)"},
    {"GetServiceComission", R"(["SERVICE-CODE", AMOUNT])"},
    {"GetNeedIdentifyClient", R"(["TEXT", "TEXT"])"},
    {"SetIdentifyClient", R"(["TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", NUMBER])"},
    {"GetTemplates", R"(["PHONE"])"},
    {"AddTemplate", R"(["PHONE", "PROVIDER-ID", "TEMPLATE-NAME", )" EQHOST_PARAMS "]"},
    {"DeleteTemplate", R"(["PHONE", "TEMPLATE-ID"])"},
};

#undef EQHOST_PARAMS

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::vector<std::string> MemberNames(automation::IDispatch& object) {
  void* raw = nullptr;
  if (automation::Failed(object.QueryInterface(automation::IID_IMemberNames, &raw)) || raw == nullptr) {
    throw std::runtime_error("the object does not list its method names");
  }
  const auto names = automation::ComPtr<automation::IMemberNames>::Adopt(static_cast<automation::IMemberNames*>(raw));
  std::vector<std::string> result;
  if (automation::Failed(names->GetMemberNames(&result))) throw std::runtime_error("the object's method names failed");
  return result;
}

std::string_view InDataShape(std::string_view method) {
  for (const Shape& shape : kShapes) {
    if (SameName(shape.method, method)) return shape.inData;
  }
  return {};
}

std::string MethodHelp(const std::vector<std::string>& names) {
  size_t width = 0;
  for (const std::string& name : names) width = std::max(width, name.size());
  std::string help;
  for (const std::string& name : names) {
    const std::string_view shape = InDataShape(name);
    help += name + std::string(width + 2 - name.size(), ' ') +
            std::string(shape.empty() ? "(InData not described)" : shape) + "\n";
  }
  return help;
}

}  // namespace eqhost
