// Variants through the C interface: building, reading, and writing through references.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "sdk/c/api_guard.h"
#include "sdk/c/automation.h"
#include "sdk/c/handles.h"

using automation::Currency;
using automation::Date;
using automation::Variant;
using automation::c_api::ApiError;
using automation::c_api::Guarded;
using automation::c_api::Required;

namespace {

template <class Value>
am_hresult Assign(am_variant* variant, Value&& value) {
  return Guarded([&] { Required(variant, "variant").value = Variant(std::forward<Value>(value)); });
}

template <class Out, class Reader>
am_hresult Read(const am_variant* variant, Out* out, Reader read) {
  return Guarded([&] {
    const Variant& value = Required(variant, "variant").value;
    Required(out, "value") = read(value);
  });
}

char* CopyOut(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

extern "C" {

void am_free(void* memory) { std::free(memory); }

am_hresult am_variant_new(am_variant** out) {
  return Guarded([&] {
    am_variant*& made = Required(out, "out");  // checked before anything is allocated
    made = new am_variant{};
  });
}

void am_variant_free(am_variant* variant) { delete variant; }

am_hresult am_variant_copy(am_variant* target, const am_variant* source) {
  return Guarded([&] { Required(target, "target").value = Required(source, "source").value.Value(); });
}

am_hresult am_variant_set_empty(am_variant* variant) { return Assign(variant, Variant()); }
am_hresult am_variant_set_null(am_variant* variant) { return Assign(variant, Variant::Null()); }
am_hresult am_variant_set_int32(am_variant* variant, int32_t value) { return Assign(variant, value); }
am_hresult am_variant_set_int64(am_variant* variant, int64_t value) { return Assign(variant, value); }
am_hresult am_variant_set_double(am_variant* variant, double value) { return Assign(variant, value); }
am_hresult am_variant_set_currency(am_variant* variant, int64_t units) { return Assign(variant, Currency{units}); }
am_hresult am_variant_set_date(am_variant* variant, double days) { return Assign(variant, Date{days}); }
am_hresult am_variant_set_bool(am_variant* variant, int value) { return Assign(variant, value != 0); }

am_hresult am_variant_set_text(am_variant* variant, const char* text, size_t length) {
  return Guarded([&] {
    if (!text && length > 0) throw ApiError(automation::E_POINTER, "не задан текст");
    Required(variant, "variant").value = Variant(std::string(text ? text : "", length));
  });
}

am_hresult am_variant_set_object(am_variant* variant, am_object* object) {
  return Guarded([&] { Required(variant, "variant").value = Variant(Required(object, "object").object); });
}

am_hresult am_variant_set_ref(am_variant* variant, am_variant* target) {
  return Guarded([&] {
    am_variant& reference = Required(variant, "variant");
    am_variant& storage = Required(target, "target");
    if (&reference == &storage) throw ApiError(automation::E_INVALIDARG, "вариант не может ссылаться на себя");
    reference.value = Variant::ByRef(storage.value);
  });
}

am_vartype am_variant_type(const am_variant* variant) {
  return variant ? variant->value.vt() : am_vartype{AM_VT_EMPTY};
}

am_vartype am_variant_kind(const am_variant* variant) {
  am_vartype kind = AM_VT_EMPTY;
  Guarded([&] {
    if (variant) kind = variant->value.Kind();
  });
  return kind;
}

am_hresult am_variant_get_int32(const am_variant* variant, int32_t* value) {
  return Read(variant, value, [](const Variant& v) { return v.ToInt32(); });
}
am_hresult am_variant_get_int64(const am_variant* variant, int64_t* value) {
  return Read(variant, value, [](const Variant& v) { return v.ToInt64(); });
}
am_hresult am_variant_get_double(const am_variant* variant, double* value) {
  return Read(variant, value, [](const Variant& v) { return v.ToDouble(); });
}
am_hresult am_variant_get_currency(const am_variant* variant, int64_t* units) {
  return Read(variant, units, [](const Variant& v) { return v.ToCurrency().units; });
}
am_hresult am_variant_get_date(const am_variant* variant, double* days) {
  return Read(variant, days, [](const Variant& v) { return v.ToDate().days; });
}
am_hresult am_variant_get_bool(const am_variant* variant, int* value) {
  return Read(variant, value, [](const Variant& v) { return v.ToBool() ? 1 : 0; });
}

am_hresult am_variant_get_text(const am_variant* variant, char** text, size_t* length) {
  return Guarded([&] {
    char*& out = Required(text, "text");
    const std::string value = Required(variant, "variant").value.ToText();
    out = CopyOut(value);
    if (length) *length = value.size();
  });
}

am_hresult am_variant_get_object(const am_variant* variant, am_object** object) {
  return Guarded([&] {
    am_object*& out = Required(object, "object");
    automation::DispatchPtr value = Required(variant, "variant").value.ToObject();
    out = value ? new am_object{std::move(value)} : nullptr;
  });
}

am_hresult am_variant_store(const am_variant* reference, const am_variant* value) {
  return Guarded([&] { Required(reference, "reference").value.SetReferenced(Required(value, "value").value); });
}

}  // extern "C"
