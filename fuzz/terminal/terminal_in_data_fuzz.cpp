// Feeds arbitrary InData through GetIDsOfNames/Invoke of a service terminal: every method of
// the device and the service-terminal families, InData of any kind and shape (nested arrays,
// any bounds, arrays without element store, references inside arrays), operations that fail
// or succeed. Every call must end in an HRESULT and never crash.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_reader.h"
#include "fuzz/common/temp_data_root.h"
#include "tests/terminal/recording_terminal.h"

namespace {

using namespace automation;

// Each input becomes one Invoke call on a terminal that all inputs share: it picks a method from
// the terminal's own list, sets how the operation answers and supplies the InData value. MakeValue
// and MakeArray call each other to build that value, and variants passed by reference stay in a
// deque until the call is over.
Variant MakeValue(fuzzing::FuzzReader& in, std::deque<Variant>& targets, int depth);

// The low bit of the shape byte chooses one or two dimensions and bit 7 drops the element store.
// Each dimension has 0 to 11 elements and a lower bound from -2 to 2, as the remainder keeps its
// sign, so an array holds at most 121 elements.
SafeArray MakeArray(fuzzing::FuzzReader& in, std::deque<Variant>& targets, int depth) {
  const uint8_t shape = in.Byte();
  std::vector<ArrayBound> bounds((shape & 1) + 1);
  for (auto& b : bounds) b = {static_cast<uint32_t>(in.Byte() % 12), static_cast<int32_t>(in.Raw<int8_t>() % 3)};
  if (shape & 0x80) return SafeArray::WithoutElementStore(bounds);
  SafeArray array(bounds);
  for (Variant& element : array.Elements()) element = MakeValue(in, targets, depth + 1);
  return array;
}

Variant MakeValue(fuzzing::FuzzReader& in, std::deque<Variant>& targets, int depth) {
  // Kinds 12 and 13 recurse, so from depth 4 the smaller modulus leaves only plain values: byte 26
  // is an array at depth 0 but a 16-bit integer at depth 4.
  switch (in.Byte() % (depth > 3 ? 12 : 14)) {
    case 0: return Variant();
    case 1: return Variant::Null();
    case 2: return Variant(in.Raw<int16_t>());
    case 3: return Variant(in.Raw<int32_t>());
    case 4: return Variant(in.Raw<double>());
    case 5: return Variant(in.Text(12));
    case 6: return Variant((in.Byte() & 1) != 0);
    case 7: return Variant(Currency{in.Raw<int64_t>()});
    case 8: return Variant(Date{in.Raw<double>()});
    case 9: return Variant::AnsiString(in.Text(12));
    case 10: return Variant(in.Raw<float>());
    case 11: return Variant(in.Raw<uint64_t>());
    case 12: return Variant(MakeArray(in, targets, depth));
    default: return Variant::ByRef(targets.emplace_back(MakeValue(in, targets, depth + 1)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::TempDataRoot root;
  static auto terminal = CreateObject<halcyra::test::RecordingTerminal>();
  static int calls = 0;
  if (++calls % 1000 == 0) root.Empty();

  fuzzing::FuzzReader in(data, size);
  const auto& methods = terminal->Methods();
  const std::string name = methods[in.Byte() % methods.size()].Name;
  const char* names[] = {name.c_str()};
  DISPID id = DISPID_UNKNOWN;
  terminal->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  const uint8_t mode = in.Byte();
  // Both fields are set for each input because the terminal keeps them from the previous one.
  terminal->implemented = (mode & 1) != 0;
  terminal->answer = (mode & 2) ? 1001 : 0;

  // Must outlive inData and args, which may refer into it, so it is declared first.
  std::deque<Variant> targets;
  Variant inData = MakeValue(in, targets, 0);
  Variant outData;
  // The method's parameters are therefore inData, outData and the number, in that order.
  std::vector<Variant> args = {Variant(in.Raw<int32_t>()), Variant::ByRef(outData), inData};  // last-first
  DISPPARAMS params{args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
  Variant result;
  EXCEPINFO error;
  terminal->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &error, nullptr);
  return 0;
}
