/*
 * Turns a name and arguments in call order into one Invoke on the target object, and turns failure
 * statuses into CallError. The overload taking a name resolves it first and forwards to the one
 * taking a DISPID.
 */
#include "platform/automation/late_call.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/automation/errors.h"

namespace automation {
namespace {

std::string HResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(hr));
  return text;
}

}  // namespace

DISPID ResolveName(IDispatch& object, std::string_view name) {
  // A string_view need not end in a null, which the C strings handed to GetIDsOfNames must.
  const std::string text(name);
  const char* names[] = {text.c_str()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  // A success status that leaves the identifier unknown also counts as unresolved; the error then
  // carries DISP_E_UNKNOWNNAME rather than a success code.
  if (Failed(hr) || id == DISPID_UNKNOWN) {
    throw CallError(Failed(hr) ? hr : DISP_E_UNKNOWNNAME, "",
                    "Method '" + text + "' not supported by automation object");
  }
  return id;
}

Variant CallMethod(IDispatch& object, DISPID dispId, std::vector<Variant> args) {
  std::reverse(args.begin(), args.end());  // the callee reads them last-first
  DISPPARAMS params;
  params.rgvarg = args.data();
  params.cArgs = static_cast<uint32_t>(args.size());
  Variant result;
  EXCEPINFO info;
  const HRESULT hr =
      object.Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
  // Exception details are read only for this status; other failures report the code itself, E_FAIL
  // as 80004005.
  if (hr == DISP_E_EXCEPTION) throw CallError(hr, info.bstrSource, info.bstrDescription);
  if (Failed(hr)) throw CallError(hr, "", "Automation call failed with code " + HResultText(hr));
  return result;
}

Variant CallMethod(IDispatch& object, std::string_view name, std::vector<Variant> args) {
  return CallMethod(object, ResolveName(object, name), std::move(args));
}

}  // namespace automation
