#include "platform/automation/win/module_server.h"

#include <algorithm>
#include <cwctype>
#include <new>
#include <string>

#include "platform/automation/win/dispatch_bridge.h"
#include "platform/automation/win/variant_bridge.h"

// After the runtime's headers: from here on its colliding names are not used unqualified.
#include <windows.h>
#include <oleauto.h>

#include "platform/automation/win/ref_counted_win.h"

namespace automation::win {

namespace {

bool SameClass(const Guid& ours, const ::GUID& theirs) {
  return ours.data1 == theirs.Data1 && ours.data2 == theirs.Data2 && ours.data3 == theirs.Data3 &&
         std::equal(ours.data4.begin(), ours.data4.end(), theirs.Data4);
}

// The registry text form, braces included.
std::wstring ClassText(const Guid& id) {
  ::GUID platform{id.data1, id.data2, id.data3, {}};
  std::copy(id.data4.begin(), id.data4.end(), platform.Data4);
  wchar_t text[40] = {};
  StringFromGUID2(platform, text, 40);
  return text;
}

// The platform's interfaces are destroyed through Release only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ClassFactory final : public RefCounted<ClassFactory, ::IClassFactory> {
 public:
  ClassFactory(PlatformServer& server, const ServerClassRecord& record)
      : RefCounted(0), server_(server), record_(record) {
    server_.FactoryCreated();
  }

  ::HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, ::IID_IUnknown) || IsEqualIID(iid, ::IID_IClassFactory)) {
      AddRef();
      *object = static_cast<::IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ::HRESULT STDMETHODCALLTYPE CreateInstance(::IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      ::IDispatch* exported = ExportObject(record_.create());
      if (exported == nullptr) return E_FAIL;
      const ::HRESULT result = exported->QueryInterface(iid, object);
      exported->Release();
      return result;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      // No exception crosses the module boundary.
      return E_FAIL;
    }
  }

  ::HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      server_.Lock();
    else
      server_.Unlock();
    return S_OK;
  }

 private:
  friend RefCounted;
  ~ClassFactory() { server_.FactoryDestroyed(); }

  PlatformServer& server_;
  const ServerClassRecord& record_;
};
#pragma GCC diagnostic pop

// Closes a registry key when it goes out of scope. It can't be copied, as two owners would close
// the same handle twice.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  // For passing to a call that opens a key. Use it on an empty Key only, since a handle already
  // held would be overwritten without being closed.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Creates the key if needed and writes one string value; a null name means the key's default
// value.
LSTATUS SetText(HKEY root, const std::wstring& path, const wchar_t* name, const std::string& utf8) {
  Key key;
  LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.out(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  const std::wstring text = WideFromUtf8(utf8);
  // The size is in bytes and includes the terminator, as REG_SZ requires: "Both" is (4 + 1) * 2 =
  // 10 bytes.
  return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Reads a key's default value. A missing key, a value that is not a string and one too long for
// the buffer all come back as empty text.
std::wstring ReadText(HKEY root, const std::wstring& path) {
  wchar_t buffer[128] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
  return buffer;
}

// A 64-bit machine keeps class entries apart for 32-bit and 64-bit modules but shares the
// ProgID keys between them: the class still registered in the other view keeps its name. On a
// machine of one view the flag is ignored and this is the view just cleared.
bool RegisteredInOtherView(bool perUser, const std::wstring& clsid) {
  const REGSAM otherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  const std::wstring path = L"Software\\Classes\\CLSID\\" + clsid + L"\\InprocServer32";
  Key key;
  return RegOpenKeyExW(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | otherView,
                       key.out()) == ERROR_SUCCESS;
}

// Asks for full access, so a caller without rights to the machine's classes is turned away here,
// before anything is written. RegisterServer relies on that.
LSTATUS OpenClasses(bool perUser, HKEY* classes) {
  return RegCreateKeyExW(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, classes, nullptr);
}

}  // namespace

PlatformServer::PlatformServer(void* module, std::vector<ServerClassRecord> classes)
    : module_(module), classes_(std::move(classes)) {}

long PlatformServer::GetClassObject(const ::GUID& clsid, const ::GUID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const auto record =
      std::ranges::find_if(classes_, [&](const ServerClassRecord& r) { return SameClass(r.clsid, clsid); });
  if (record == classes_.end()) return CLASS_E_CLASSNOTAVAILABLE;
  ClassFactory* factory = new (std::nothrow) ClassFactory(*this, *record);
  if (factory == nullptr) return E_OUTOFMEMORY;
  // Holds the factory during the query. On success the count goes 1, 2, then back to 1 for the
  // caller; on failure the release takes it to 0 and the factory deletes itself.
  factory->AddRef();
  const ::HRESULT result = factory->QueryInterface(iid, object);
  factory->Release();
  return result;
}

long PlatformServer::CanUnloadNow() const {
  return (locks_ == 0 && factories_ == 0 && LiveExports() == 0) ? S_OK : S_FALSE;
}

long PlatformServer::Register(bool perUser) {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module_), path, MAX_PATH + 1);
  // Zero means failure, and a path that does not fit returns the full buffer size, MAX_PATH + 1,
  // so a cut-off path is never registered.
  if (length == 0 || length > MAX_PATH) return SELFREG_E_CLASS;
  const std::string modulePath = Utf8FromWide(path, length);
  Key classes;
  if (OpenClasses(perUser, classes.out()) != ERROR_SUCCESS) return SELFREG_E_CLASS;
  for (const ServerClassRecord& r : classes_) {
    const std::wstring key = L"CLSID\\" + ClassText(r.clsid);
    const std::wstring progId = WideFromUtf8(r.progId);
    // All six values are written before any status is looked at. The first class with a failure
    // ends registration, and entries already written stay.
    const LSTATUS failed[] = {
        SetText(classes.get(), key, nullptr, r.description),
        SetText(classes.get(), key + L"\\InprocServer32", nullptr, modulePath),
        SetText(classes.get(), key + L"\\InprocServer32", L"ThreadingModel", r.threadingModel),
        SetText(classes.get(), key + L"\\ProgID", nullptr, r.progId),
        SetText(classes.get(), progId, nullptr, r.description),
        SetText(classes.get(), progId + L"\\CLSID", nullptr, Utf8FromWide(ClassText(r.clsid).c_str(), 38)),
    };
    for (const LSTATUS status : failed) {
      if (status != ERROR_SUCCESS) return SELFREG_E_CLASS;
    }
  }
  return S_OK;
}

long PlatformServer::Unregister(bool perUser) {
  Key classes;
  if (RegOpenKeyExW(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_ALL_ACCESS,
                    classes.out()) != ERROR_SUCCESS) {
    return S_OK;  // nothing registered there
  }
  long result = S_OK;
  for (const ServerClassRecord& r : classes_) {
    const std::wstring clsid = ClassText(r.clsid);
    const std::wstring progId = WideFromUtf8(r.progId);
    LSTATUS status = RegDeleteTreeW(classes.get(), (L"CLSID\\" + clsid).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) result = SELFREG_E_CLASS;
    // Another class may have taken the name over since, or the other architecture's module
    // still serves it: then the entry stays.
    if (!progId.empty()) {
      const std::wstring named = ReadText(classes.get(), progId + L"\\CLSID");
      const bool ours = named.empty() || _wcsicmp(named.c_str(), clsid.c_str()) == 0;
      if (ours && !RegisteredInOtherView(perUser, clsid)) {
        status = RegDeleteTreeW(classes.get(), progId.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) result = SELFREG_E_CLASS;
      }
    }
  }
  return result;
}

long PlatformServer::RegisterServer() {
  Key machine;
  const LSTATUS open = OpenClasses(false, machine.out());
  // Only a refusal of access switches to the user's registry. After any other error the machine
  // registration is still tried and reports its own result.
  if (open == ERROR_ACCESS_DENIED) return Register(true);
  return Register(false);
}

long PlatformServer::UnregisterServer() {
  // Both removals run before either result is checked, so a failure in one does not keep the other
  // from happening.
  const long user = Unregister(true);
  const long machine = Unregister(false);
  return FAILED(user) ? user : machine;
}

long PlatformServer::Install(bool install, const wchar_t* cmdLine) {
  // A null command line counts as no "user" argument.
  const bool perUser = cmdLine != nullptr && _wcsicmp(cmdLine, L"user") == 0;
  if (!perUser) return install ? RegisterServer() : UnregisterServer();
  return install ? Register(true) : Unregister(true);
}

}  // namespace automation::win
