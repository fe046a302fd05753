// VESK_KERNEL at Crypt_Initialize: a kernel the processor has becomes the active one and is
// named by CRYPT_CTRL_KERNEL_NAME; an unknown name or a missing kernel is refused, never
// replaced by another one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "libvesk/include/vesk.h"
#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk {
namespace {

// One value for VESK_KERNEL and the kernel it should select; label also becomes the test's name,
// so it has to be unique and made of letters, digits or underscores.
struct KernelSettingCase {
  const char* label;
  const char* value;
  std::optional<mp::MontKernel> kernel;  // none: a name that is no kernel
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const KernelSettingCase& c, std::ostream* os) { *os << c.label; }

class KernelSetting : public testing::TestWithParam<KernelSettingCase> {
 protected:
  // The variable has to be in place before the test body calls Crypt_Initialize, which is where it
  // takes effect.
  void SetUp() override { ASSERT_EQ(setenv("VESK_KERNEL", GetParam().value, 1), 0); }
  // The environment and the active kernel belong to the process, so both are put back after the
  // library is shut down; otherwise one row's choice would leak into the next test.
  void TearDown() override {
    Crypt_Done();
    unsetenv("VESK_KERNEL");
    mp::SetMontKernel(before_);
  }

  // Asks through the public control call, which takes the buffer address as an integer and returns
  // the name's length. A failure becomes text such as "error -1", so the comparison in the test
  // prints the code.
  std::string KernelInUse() {
    char name[64] = {};
    const int length = Crypt_Ctrl_Args(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_KERNEL_NAME, reinterpret_cast<intptr_t>(name),
                                       sizeof name, 0);
    return length < 0 ? "error " + std::to_string(length) : std::string(name, size_t(length));
  }

  // Read when the fixture object is built, which is before SetUp and therefore before the row can
  // change the kernel.
  const mp::MontKernel before_ = mp::ActiveMontKernel();
};

TEST_P(KernelSetting, AvailableKernelIsUsedOtherwiseInitializeRefuses) {
  const KernelSettingCase& c = GetParam();
  // Availability depends on the processor, so the same row may take either branch on different
  // machines. A row without a kernel takes the refusal branch everywhere.
  const bool available = c.kernel.has_value() && mp::MontKernelAvailable(*c.kernel);
  testing::internal::CaptureStderr();
  const int result = Crypt_Initialize();
  const std::string message = testing::internal::GetCapturedStderr();
  if (available) {
    ASSERT_EQ(result, CRYPT_OK);
    EXPECT_EQ(mp::ActiveMontKernel(), *c.kernel);
    EXPECT_EQ(KernelInUse(), mp::MontKernelName(*c.kernel));
    EXPECT_EQ(message, "");
  } else {
    EXPECT_EQ(result, CRYPT_ERR_UNSUPPORTED);
    // A refusal must leave the earlier kernel active, name the rejected setting on stderr, and
    // leave the software engine not present.
    EXPECT_EQ(mp::ActiveMontKernel(), before_);
    EXPECT_NE(message.find(std::string("VESK_KERNEL=") + c.value), std::string::npos) << message;
    EXPECT_EQ(Crypt_Ctrl_Null(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_PRESENT), 0) << "library left half started";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, KernelSetting,
                         testing::Values(KernelSettingCase{"portable", "portable", mp::MontKernel::Portable},
                                         KernelSettingCase{"portable32", "portable32", mp::MontKernel::Portable32},
                                         KernelSettingCase{"adx", "adx", mp::MontKernel::Adx},
                                         KernelSettingCase{"ifma", "ifma", mp::MontKernel::Ifma},
                                         KernelSettingCase{"capitals", "ADX", std::nullopt},
                                         KernelSettingCase{"empty", "", std::nullopt},
                                         KernelSettingCase{"unknown", "avx2", std::nullopt}),
                         [](const testing::TestParamInfo<KernelSettingCase>& row) {
                           return std::string(row.param.label);
                         });

TEST(KernelName, TooSmallOrMissingBufferIsRefused) {
  // This needs an environment where VESK_KERNEL is unset or names an available kernel, since
  // initialization is refused otherwise.
  ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
  char name[2];
  EXPECT_EQ(
      Crypt_Ctrl_Args(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_KERNEL_NAME, reinterpret_cast<intptr_t>(name), sizeof name, 0),
      CRYPT_ERR_MEMORY);
  // The stated size of 64 is ample, so the zero address is the reason for the refusal here.
  EXPECT_EQ(Crypt_Ctrl_Args(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_KERNEL_NAME, 0, 64, 0), CRYPT_ERR_ARGS);
  Crypt_Done();
}

}  // namespace
}  // namespace vesk
