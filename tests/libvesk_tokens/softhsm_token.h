#pragma once

#include "libvesk/include/vesk.h"

#include <string>

namespace vesk::test {

inline constexpr char kTokenLabel[] = "halcy-test";
inline constexpr char kUserPin[] = "4321";

// A SoftHSM2 token of its own for this process: a private configuration and token folder,
// initialised with kTokenLabel and kUserPin (also the security officer's PIN).
class SoftHsmToken {
 public:
  SoftHsmToken();
  ~SoftHsmToken();
  SoftHsmToken(const SoftHsmToken&) = delete;
  SoftHsmToken& operator=(const SoftHsmToken&) = delete;

  bool ready() const { return ready_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool ready_ = false;
};

// Points a token engine at its module (SoftHSM2, or the forwarding module for engine 5) for
// the next Crypt_Initialize.
void UseTestModule(int engine);

// The index, among the slots holding a token, of the token labelled `label`; -1 when none.
int FindSlotByLabel(int engine, const std::string& label);

// Sets the PIN and selects the test token's slot; false when the token cannot be found.
bool PrepareTokenEngine(int engine, const char* pin = kUserPin);

}  // namespace vesk::test
