// A minimal host in C++: creates the driver by its ProgID, hands it an equipment manager,
// switches it on and sells one service, then prints the customer's receipt.
//   host_cpp ACCESS_POINT SUB_DEALER OPERATOR PASSPHRASE GATEWAY_KEY_SERIAL POINT_KEY_SERIAL
// Built with the runtime's C++ headers (C++20): g++ -std=c++20 host.cpp $(pkg-config --cflags --libs automation)
#include <automation/activation.h>
#include <automation/dispatch_object.h>
#include <automation/errors.h>
#include <automation/late_call.h>
#include <automation/variant.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace automation;

namespace {

// The equipment manager: GetAppProperty answers through its by-reference third argument; the
// events, dialogs and log lines are accepted.
class EquipmentManager : public DispatchObject {
 public:
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t, LCID, DISPID* ids) override {
    const auto it = std::find(kMethods.begin(), kMethods.end(), std::string(names[0]));
    if (it == kMethods.end()) return DISP_E_UNKNOWNNAME;
    ids[0] = static_cast<DISPID>(it - kMethods.begin());
    return S_OK;
  }
  HRESULT Invoke(DISPID id, const Guid&, LCID, uint16_t, DISPPARAMS* params, Variant* result, EXCEPINFO*,
                 uint32_t*) override {
    // Arguments are stored last-first: the first is rgvarg[cArgs - 1].
    if (id == 0 && params->cArgs == 3) {
      const std::map<std::string, std::string> properties = {
          {"Language", "ru"}, {"ModelsFolder", "."}, {"DevicesFolder", "."}};
      const auto it = properties.find(params->rgvarg[1].ToText());
      if (it == properties.end()) return *result = Variant(false), S_OK;
      params->rgvarg[0].SetReferenced(Variant(it->second));
    }
    if (result) *result = Variant(true);
    return S_OK;
  }

 private:
  inline static const std::vector<std::string> kMethods = {"GetAppProperty", "DataEvent",  "ErrorEvent", "TaskState",
                                                           "InputDataDlg",   "MessageDlg", "WriteLog"};
};

// A host method: InData in, OutData back; false from the driver is a failure.
Variant Call(IDispatch& driver, const char* method, Variant in = Variant()) {
  Variant out;
  if (!CallMethod(driver, method, {in, Variant::ByRef(out), Variant(60000)}).ToBool()) {
    throw std::runtime_error(std::string(method) + " failed: " + out.ToText());
  }
  return out;
}

// Two rows over the first index: 0 the names, 1 the values.
Variant Table(const std::vector<std::pair<std::string, Variant>>& items) {
  SafeArray table({{2, 0}, {static_cast<uint32_t>(items.size()), 0}});
  for (int32_t j = 0; j < static_cast<int32_t>(items.size()); ++j) {
    table.At({0, j}) = Variant(items[j].first);
    table.At({1, j}) = items[j].second;
  }
  return Variant(std::move(table));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: " << argv[0] << " AP SD OP PASSPHRASE GATEWAY_KEY POINT_KEY\n";
    return 2;
  }
  try {
    {
      const DispatchPtr driver = CreateObjectByName("oktalEq.Halcyrav41");
      std::string description;
      if (!CallMethod(*driver, "Init", {Variant(CreateObject<EquipmentManager>()), Variant::ByRef(description)})
               .ToBool() ||
          !CallMethod(*driver, "Open", {Variant("cpp-host"), Variant::ByRef(description)}).ToBool()) {
        throw std::runtime_error("Init/Open failed: " + description);
      }
      // InData: an array whose one element is the settings table.
      Call(*driver, "SetSettings",
           Variant::Array({Table({{"AccessPointCode", Variant(argv[1])},
                                  {"SubDealerCode", Variant(argv[2])},
                                  {"OperatorCode", Variant(argv[3])},
                                  {"SecretKeyPassphrase", Variant(argv[4])},
                                  {"OpenKeySerial", Variant(std::stoi(argv[5]))},
                                  {"SecretKeySerial", Variant(std::stoi(argv[6]))},
                                  {"UpdateProviders", Variant(true)}})}));
      Call(*driver, "Enable");
      // Provider 101: 100.00 to the account, 102.00 taken, the customer's phone as its one field.
      const Variant sale = Call(*driver, "AuthorizeService",
                                Variant::Array({Variant("101"), Variant(100), Variant(100), Variant(102),
                                                Table({{"PHONE", Variant("+7(916)123-45-67")}})}));
      std::string receipt = sale.AsArray()[3].ToText();
      std::erase(receipt, '\r');
      std::cout << "session " << sale.AsArray()[0].ToText() << "\n" << receipt << std::endl;
      CallMethod(*driver, "Close", {});
    }
    FreeUnusedLibraries();
    return 0;
  } catch (const AutomationError& e) {
    std::cerr << "automation failure: " << e.what() << std::endl;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}
