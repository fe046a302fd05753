#include "driver/host/exception_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "driver/host/result_codes/result_codes.h"

namespace halcyra {
namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // The demangler's result comes from malloc, hence free as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                             &std::free);
  return status == 0 && readable ? readable.get() : name;
}

}  // namespace

ExceptionText DescribeCurrentException() {
  try {
    // Rethrows the current exception to recover its type; with none active this would end in
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    return {Demangle(typeid(e).name()), e.what()};
  } catch (...) {
    return {"unknown", ResultCodeText(kResultUnknownError, "")};
  }
}

}  // namespace halcyra
