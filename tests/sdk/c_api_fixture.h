#pragma once
// What the C interface's tests share: owned handles, and a private class registry in which the
// probe module (SdkProbe.Values) is registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "sdk/c/automation.h"

namespace sdk_test {

struct VariantFree {
  void operator()(am_variant* v) const { am_variant_free(v); }
};
struct ObjectRelease {
  void operator()(am_object* o) const { am_object_release(o); }
};
using VariantHandle = std::unique_ptr<am_variant, VariantFree>;
using ObjectHandle = std::unique_ptr<am_object, ObjectRelease>;

inline VariantHandle NewVariant() {
  am_variant* v = nullptr;
  EXPECT_EQ(am_variant_new(&v), AM_S_OK);
  return VariantHandle(v);
}

inline std::string Text(const am_variant* v) {
  char* text = nullptr;
  size_t length = 0;
  if (AM_FAILED(am_variant_get_text(v, &text, &length))) return "<" + std::string(am_last_error()) + ">";
  std::string copy(text, length);
  am_free(text);
  return copy;
}

inline VariantHandle TextVariant(const std::string& text) {
  VariantHandle v = NewVariant();
  EXPECT_EQ(am_variant_set_text(v.get(), text.data(), text.size()), AM_S_OK);
  return v;
}

// Registers the probe module in a registry file of the test's own.
class ProbeRegistry : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  static ObjectHandle CreateProbe();

 private:
  static std::filesystem::path folder_;
};

}  // namespace sdk_test
