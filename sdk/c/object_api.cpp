// Objects through the C interface: activation, references, late-bound calls, export of host
// objects, and the calls about errors and the runtime itself.
#include <string>
#include <vector>

#include "platform/automation/activation.h"
#include "platform/automation/late_call.h"
#include "sdk/c/api_guard.h"
#include "sdk/c/automation.h"
#include "sdk/c/callback_object.h"
#include "sdk/c/handles.h"

using automation::DispatchPtr;
using automation::Variant;
using automation::c_api::ApiError;
using automation::c_api::CallbackObject;
using automation::c_api::Guarded;
using automation::c_api::Required;

extern "C" {

const char* am_last_error(void) { return automation::c_api::LastError(); }

void am_set_error(const char* text) { automation::c_api::SetLastError(text); }

const char* am_version(void) { return AUTOMATION_VERSION; }

am_hresult am_create(const char* progid_or_clsid, am_object** object) {
  return Guarded([&] {
    am_object*& out = Required(object, "object");
    out = nullptr;
    DispatchPtr created = automation::CreateObjectByName(&Required(progid_or_clsid, "progid_or_clsid"));
    out = new am_object{std::move(created)};
  });
}

am_hresult am_object_share(am_object* object, am_object** copy) {
  return Guarded([&] {
    am_object*& made = Required(copy, "copy");  // checked before anything is allocated
    made = new am_object{Required(object, "object").object};
  });
}

void am_object_release(am_object* object) { delete object; }

am_hresult am_call(am_object* object, const char* method, am_variant* const* args, size_t count, am_variant* result) {
  return Guarded([&] {
    automation::IDispatch& target = *Required(object, "object").object;
    const char* name = &Required(method, "method");
    if (count > 0) Required(args, "args");
    std::vector<Variant> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) values.push_back(Required(args[i], "args[i]").value);
    Variant answer = automation::CallMethod(target, name, std::move(values));
    if (result) result->value = std::move(answer);
  });
}

void am_free_unused_modules(void) {
  Guarded([] { automation::FreeUnusedLibraries(); });
}

am_hresult am_object_export(const am_callbacks* callbacks, void* context, am_object** object) {
  return Guarded([&] {
    am_object*& out = Required(object, "object");
    out = nullptr;
    const am_callbacks& table = Required(callbacks, "callbacks");
    if (!table.find_method || !table.invoke) {
      throw ApiError(automation::E_INVALIDARG, "в таблице нет find_method или invoke");
    }
    out = new am_object{automation::CreateObject<CallbackObject>(table, context)};
  });
}

}  // extern "C"
