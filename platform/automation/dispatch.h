#pragma once
// The object interfaces of the runtime: reference counting and interface lookup (IUnknown), and
// late-bound calls by name (IDispatch), with the platform's argument conventions.
#include <cstdint>
#include <string>

#include "platform/automation/export.h"
#include "platform/automation/guid.h"
#include "platform/automation/hresult.h"

namespace automation {

class Variant;
class ITypeInfo;  // no type libraries are published; only the shape of the call is kept

using DISPID = int32_t;
using LCID = uint32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

inline constexpr uint16_t DISPATCH_METHOD = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

// Arguments of one call. rgvarg holds them last-first: the call's first argument is
// rgvarg[cArgs - 1]. The caller owns every array here.
struct DISPPARAMS {
  Variant* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  uint32_t cArgs = 0;
  uint32_t cNamedArgs = 0;
};

// What a callee reports when it answers DISP_E_EXCEPTION.
struct EXCEPINFO {
  uint16_t wCode = 0;
  std::string bstrSource;
  std::string bstrDescription;
  std::string bstrHelpFile;
  uint32_t dwHelpContext = 0;
  HRESULT scode = S_OK;
};

class AUTOMATION_API IUnknown {
 public:
  // On success *object holds the interface with one reference added for the caller.
  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown();
};

class AUTOMATION_API IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** typeInfo) = 0;
  // names: count UTF-8 texts; dispIds receives one identifier per name.
  virtual HRESULT GetIDsOfNames(const Guid& iid, const char* const* names, uint32_t count, LCID lcid,
                                DISPID* dispIds) = 0;
  virtual HRESULT Invoke(DISPID dispId, const Guid& iid, LCID lcid, uint16_t flags, DISPPARAMS* params, Variant* result,
                         EXCEPINFO* excepInfo, uint32_t* argErr) = 0;

 protected:
  ~IDispatch() override;
};

// Makes new objects of one class; what a module hands out for a class identifier.
class AUTOMATION_API IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() override;
};

}  // namespace automation
