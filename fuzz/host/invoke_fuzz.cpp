// Feeds arbitrary call shapes through GetIDsOfNames/Invoke of a driver object: any DispID and
// flags, any number of arguments of any kind, arrays of any shape (also without element store),
// references to typed storage and chains of references to variants, cycles included (also
// through arrays), and values nested around the depth limit. The object must answer every call
// with an HRESULT and never crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/host/base_object.h"
#include "fuzz/common/fuzz_reader.h"
#include "fuzz/common/temp_data_root.h"

namespace {

using namespace automation;

// Each input is decoded piece by piece into one Invoke call: a method name or raw DispID, the
// flags, up to seven arguments and the choice of null pointers. MakeValue and MakeArray call each
// other to build the arguments, and whatever is passed by reference lives in a Storage that has to
// outlive the call. The object registers handlers that copy, convert, overwrite or replace what
// they receive, so that the dispatch code around them meets each effect. The returned HRESULT is
// not examined; a failure shows only as a crash or a hang.
class FuzzObject : public halcyra::TBaseObject {
 public:
  void Initialize() override {
    AddPublicMethod("Echo", [](Variant& in, Variant& out, int32_t, std::string&) {
      out = in;
      return 0;
    });
    // Returns timeOut where the other handlers return 0, so the code behind a handler also meets
    // nonzero results.
    AddPublicMethod("Code", [](Variant& in, Variant&, int32_t timeOut, std::string& description) {
      description = in.IsText() ? in.ToText() : "";
      return timeOut;
    });
    AddSpecificMethod("Convert", [](Variant& in, Variant& out, int32_t, std::string&) {
      out = Variant::Array({in.ToInt32(), in.ToText(), in.ToDouble(), in.ToBool()});
      return 0;
    });
    AddPrivateMethod("Init", [](SafeArray& params) {
      for (Variant& element : params.Elements()) element = "written";
      return Variant(static_cast<int32_t>(params.ElementCount()));
    });
    // Replaces the whole argument array with an empty one, so the dispatch code cannot count on
    // the element count it had before the handler ran.
    AddPrivateMethod("Shrink", [](SafeArray& params) {
      params = SafeArray();
      return Variant();
    });
    SetOnExtMethod([](const std::string&, Variant&, Variant& out, int32_t, std::string&) {
      out = Variant::Null();
      return 0;
    });
    SetDebugLogEnabled(true);
  }
};

// Caller storage that references point into; deques keep addresses stable while growing.
struct Storage {
  // Cycles are closed only through this deque: MakeValue may rewrite an earlier element to refer
  // to a newer one.
  std::deque<Variant> variants;
  std::deque<int16_t> i2;
  std::deque<int32_t> i4;
  std::deque<int64_t> i8;
  std::deque<uint8_t> ui1;
  std::deque<double> r8;
  std::deque<Currency> cy;
  std::deque<Date> date;
  std::deque<VariantBool> boolean;
  std::deque<std::string> text;
  std::deque<DispatchPtr> objects;
  std::deque<SafeArray> arrays;
};

Variant MakeValue(fuzzing::FuzzReader& in, Storage& storage, IDispatch* self, int depth);

// The low two bits of the shape byte give 1 to 4 dimensions and bit 7 drops the element store:
// 0x82 makes three dimensions without one. No elements are read from the input in that case.
SafeArray MakeArray(fuzzing::FuzzReader& in, Storage& storage, IDispatch* self, int depth) {
  const uint8_t shape = in.Byte();
  std::vector<ArrayBound> bounds((shape & 3) + 1);
  // Each dimension has 0 to 3 elements and a lower bound from -128 to 127, so four full dimensions
  // hold at most 81 elements, and a single 0 makes the array empty.
  for (auto& b : bounds) b = {static_cast<uint32_t>(in.Byte() % 4), static_cast<int32_t>(in.Raw<int8_t>())};
  if (shape & 0x80) return SafeArray::WithoutElementStore(bounds);
  SafeArray array(bounds);
  for (Variant& element : array.Elements()) element = MakeValue(in, storage, self, depth + 1);
  return array;
}

Variant MakeValue(fuzzing::FuzzReader& in, Storage& storage, IDispatch* self, int depth) {
  const uint8_t kind = in.Byte() % (depth > 3 ? 14 : 26);
  switch (kind) {
    case 0: return Variant();
    case 1: return Variant::Null();
    case 2: return Variant(in.Raw<int16_t>());
    case 3: return Variant(in.Raw<int32_t>());
    case 4: return Variant(in.Raw<double>());
    case 5: return Variant(in.Text(16));
    case 6: return Variant((in.Byte() & 1) != 0);
    case 7: return Variant(in.Raw<uint8_t>());
    case 8: return Variant(in.Raw<int64_t>());
    case 9: return Variant(Currency{in.Raw<int64_t>()});
    case 10: return Variant(Date{in.Raw<double>()});
    case 11: return Variant::AnsiString(in.Text(16));
    case 12: return Variant(in.Raw<float>());
    case 13: return Variant(DispatchPtr((in.Byte() & 1) ? self : nullptr));
    case 14: return Variant(MakeArray(in, storage, self, depth));
    case 15: return Variant::ByRef(storage.i2.emplace_back(in.Raw<int16_t>()));
    case 16: return Variant::ByRef(storage.i4.emplace_back(in.Raw<int32_t>()));
    case 17: return Variant::ByRef(storage.i8.emplace_back(in.Raw<int64_t>()));
    case 18: return Variant::ByRef(storage.text.emplace_back(in.Text(16)));
    case 19: return Variant::ByRef(storage.boolean.emplace_back(static_cast<VariantBool>(in.Raw<int16_t>())));
    case 20: return Variant::ByRef(storage.arrays.emplace_back(MakeArray(in, storage, self, depth)));
    case 21: {
      switch (in.Byte() % 5) {
        case 0: return Variant::ByRef(storage.ui1.emplace_back(in.Byte()));
        case 1: return Variant::ByRef(storage.r8.emplace_back(in.Raw<double>()));
        case 2: return Variant::ByRef(storage.cy.emplace_back(Currency{in.Raw<int64_t>()}));
        case 3: return Variant::ByRef(storage.date.emplace_back(Date{in.Raw<double>()}));
        default: return Variant::ByRef(storage.objects.emplace_back((in.Byte() & 1) ? self : nullptr));
      }
    }
    case 22: {
      // A reference to a variant holding another value.
      return Variant::ByRef(storage.variants.emplace_back(MakeValue(in, storage, self, depth + 1)));
    }
    case 24: {
      // Arrays nested around the depth the dispatcher accepts, built without recursion.
      Variant value = MakeValue(in, storage, self, 4);
      for (int levels = 56 + in.Byte() % 16; levels > 0; --levels) {
        std::vector<Variant> items;
        items.push_back(std::move(value));
        value = Variant::Array(std::move(items));
      }
      return value;
    }
    case 25: {
      // An array whose element refers back to the variant holding it.
      Variant& holder = storage.variants.emplace_back();
      holder = Variant::Array({Variant::ByRef(holder), MakeValue(in, storage, self, depth + 1)});
      return Variant::ByRef(holder);
    }
    default: {
      // A reference to an earlier variant of the storage, which may close a cycle.
      if (storage.variants.empty()) return Variant();
      Variant& target = storage.variants[in.Byte() % storage.variants.size()];
      Variant& link = storage.variants.emplace_back(Variant::ByRef(target));
      if (in.Byte() & 1) target = Variant::ByRef(link);
      return Variant::ByRef(link);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::TempDataRoot root;
  static int calls = 0;
  if (++calls % 1000 == 0) root.Empty();

  fuzzing::FuzzReader in(data, size);
  auto object = CreateObject<FuzzObject>();
  const char* names[] = {"Echo", "Code", "Convert", "Init", "Shrink", "Extension", "Missing"};
  const uint8_t selector = in.Byte();
  DISPID id = DISPID_UNKNOWN;
  if (selector < 7 * 16) {
    const char* name[] = {names[selector % 7]};
    object->GetIDsOfNames(IID_NULL, name, 1, 0, &id);
  } else {
    id = in.Raw<int32_t>();
  }
  const uint16_t flags = in.Byte() & 0x0F;

  Storage storage;
  std::vector<Variant> args;
  for (size_t n = in.Byte() % 8; n > 0; --n) args.push_back(MakeValue(in, storage, object.get(), 0));
  DISPPARAMS params{args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
  Variant result;
  EXCEPINFO error;
  object->Invoke(id, IID_NULL, 0, flags, (in.Byte() & 0x40) ? nullptr : &params, (in.Byte() & 1) ? &result : nullptr,
                 (in.Byte() & 1) ? &error : nullptr, nullptr);

  // Break cycles the input made so the storage can be released.
  for (Variant& v : storage.variants) v = Variant();
  return 0;
}
