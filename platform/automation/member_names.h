#pragma once
// The names an object answers to by late binding, for tools that list what a host may call:
// no type information is published, so an object with a method table hands its names out
// through this interface (QueryInterface with IID_IMemberNames). Objects without it answer
// E_NOINTERFACE.
#include <string>
#include <vector>

#include "platform/automation/dispatch.h"
#include "platform/automation/guid.h"

namespace automation {

inline constexpr Guid IID_IMemberNames{0x5B9F1A6C, 0xB9A5, 0x44C9, {0x81, 0x36, 0x29, 0x86, 0x3D, 0x44, 0xC1, 0xD2}};

class IMemberNames : public IUnknown {
 public:
  // Every name GetIDsOfNames resolves, in DispID order, as the object spells it.
  virtual HRESULT GetMemberNames(std::vector<std::string>* names) = 0;

 protected:
  ~IMemberNames() override = default;
};

}  // namespace automation
