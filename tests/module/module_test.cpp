// The built driver module as hosts meet it: its entry points, its registration in the class
// registry, activation by ProgID or class identifier, and the counts behind DllCanUnloadNow.
#include <gtest/gtest.h>

#include "driver/host/class_record.h"
#include "platform/automation/activation.h"
#include "platform/automation/errors.h"
#include "tests/module/module_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

// Holds the module directly, beside any use through the class registry, so that a test can call
// its entry points and ask for its unload state at any moment.
class DriverModuleTest : public ModuleTest {
 protected:
  // A separate void helper, because GoogleTest's fatal checks cannot be used in a constructor or
  // in a function that returns a value.
  void Register() { ASSERT_EQ(module_.RegisterServer(), S_OK); }

  ServerModule module_{kModulePath};
};

TEST_F(DriverModuleTest, RegistrationWritesTheDriverClassAndUnregistrationRemovesIt) {
  Register();
  const RegistryFile file = LoadRegistryFile(registry_);
  const std::string key = "CLSID\\{87947D36-926C-4BDA-9D99-5E2AEC8483C1}";
  EXPECT_EQ(file.GetValue(key), "8.2 Equipment Driver 2.0");
  // The path recorded is that of the file that was loaded, so activation later finds the very same
  // module.
  EXPECT_EQ(file.GetValue(key + "\\InprocServer32"), kModulePath);
  EXPECT_EQ(file.GetValue(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(file.GetValue(key + "\\ProgID"), "oktalEq.Halcyrav41");
  EXPECT_EQ(file.GetValue("oktalEq.Halcyrav41"), "8.2 Equipment Driver 2.0");
  EXPECT_EQ(file.GetValue("oktalEq.Halcyrav41\\CLSID"), "{87947D36-926C-4BDA-9D99-5E2AEC8483C1}");

  ASSERT_EQ(module_.UnregisterServer(), S_OK);
  EXPECT_TRUE(LoadRegistryFile(registry_).Keys().empty());
}

TEST_F(DriverModuleTest, DllInstallRegistersAndUnregisters) {
  ASSERT_EQ(module_.Install(true, "user"), S_OK);
  EXPECT_EQ(ClassIdFromProgID(kDriverProgID), CLSID_Halcyrav41);
  // The scope word is matched without regard to case.
  ASSERT_EQ(module_.Install(false, "USER"), S_OK);
  EXPECT_EQ(ClassIdFromProgID(kDriverProgID), std::nullopt);
  // Without a scope the class must still appear in the registry that the lookup below reads.
  ASSERT_EQ(module_.Install(true, nullptr), S_OK);
  EXPECT_EQ(ClassIdFromProgID(kDriverProgID), CLSID_Halcyrav41);
}

TEST_F(DriverModuleTest, CreatedByProgIDOrClassIdentifierAsAHostDoes) {
  Register();
  // One name in its registered spelling, one in capitals and one braced identifier. The last skips
  // the ProgID lookup, so both routes must lead to the same driver.
  for (const std::string& name :
       {std::string(kDriverProgID), std::string("OKTALEQ.HALCYRAV41"), CLSID_Halcyrav41.ToString()}) {
    const DispatchPtr driver = CreateObjectByName(name);
    ASSERT_TRUE(driver) << name;
    Variant out;
    ASSERT_TRUE(CallMethod(*driver, "GetDeviceInfo", {Variant(), Variant::ByRef(out), Variant(int32_t{0})}).ToBool());
    EXPECT_EQ(out.AsArray()[0].ToText(), "ServiceTerminal");
    EXPECT_EQ(out.AsArray()[1].ToText(), "87947D36-926C-4BDA-9D99-5E2AEC8483C1");
    EXPECT_EQ(out.AsArray()[6].ToText(), kDriverProgID);
  }
}

TEST_F(DriverModuleTest, ActivationFailuresCarryTheirCodes) {
  struct Case {
    const char* name;
    HRESULT code;
  };
  Register();
  // Three names are prepared: one leads to a file that does not exist, one to a path that is not
  // absolute, and one to a class whose server entry follows in the next edit.
  EditRegistryFile(registry_, [](RegistryFile& file) {
    file.SetValue("Gone.Class\\CLSID", "@", "{11111111-2222-3333-4444-555555555555}");
    file.SetValue("CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "@", "/nonexistent/gone.so");
    file.SetValue("Relative.Class\\CLSID", "@", "{22222222-2222-3333-4444-555555555555}");
    file.SetValue("CLSID\\{22222222-2222-3333-4444-555555555555}\\InprocServer32", "@", "st_halcyrav41.so");
    file.SetValue("Foreign.Class\\CLSID", "@", "{33333333-2222-3333-4444-555555555555}");
  });
  // A second edit works on the stored file, so the entries of the first and those of the
  // registration must survive it.
  EditRegistryFile(registry_, [](RegistryFile& file) {
    // A class this module does not serve, pointing at it.
    file.SetValue("CLSID\\{33333333-2222-3333-4444-555555555555}\\InprocServer32", "@", kModulePath);
  });
  // The codes tell apart the stage that failed: a malformed braced identifier, a name or class
  // with no entry, a module that cannot be loaded, and a loaded module that does not know the
  // class. A relative path gives the same code as a missing file.
  const Case cases[] = {{"No.Such.Class", REGDB_E_CLASSNOTREG},
                        {"{87947D36-926C-4BDA-9D99}", CO_E_CLASSSTRING},
                        {"{99999999-926C-4BDA-9D99-5E2AEC8483C1}", REGDB_E_CLASSNOTREG},
                        {"Gone.Class", CO_E_DLLNOTFOUND},
                        {"Relative.Class", CO_E_DLLNOTFOUND},
                        {"Foreign.Class", CLASS_E_CLASSNOTAVAILABLE}};
  for (const Case& c : cases) {
    try {
      CreateObjectByName(c.name);
      // Not fatal, so the remaining names are still tried.
      ADD_FAILURE() << c.name << " made an object";
    } catch (const ActivationError& e) {
      EXPECT_EQ(e.result(), c.code) << c.name << ": " << e.what();
    }
  }
}

TEST_F(DriverModuleTest, CanUnloadOnlyWithoutObjectsClassObjectsOrLocks) {
  ASSERT_EQ(module_.CanUnloadNow(), S_OK);

  void* raw = nullptr;
  ASSERT_EQ(module_.GetClassObject(CLSID_Halcyrav41, IID_IClassFactory, &raw), S_OK);
  // GetClassObject returns a reference that the caller owns. Adopting it adds none, so the reset
  // further down really releases the last one and the count can reach zero.
  auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);

  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &first), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &second), S_OK);
  EXPECT_NE(first, second);  // every request makes a new object
  auto a = DispatchPtr::Adopt(static_cast<IDispatch*>(first));
  auto b = DispatchPtr::Adopt(static_cast<IDispatch*>(second));

  // A non-null outer object asks for aggregation, which the factory refuses. No object is made, so
  // there is nothing to release afterwards.
  EXPECT_EQ(factory->CreateInstance(a.get(), IID_IDispatch, &raw), CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->LockServer(true), S_OK);
  // The class object and both objects go first, so that only the lock can explain the S_FALSE that
  // follows.
  factory.reset();
  a.reset();
  b.reset();
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);  // the lock holds the module
  // The first class object is gone, so another is needed to unlock. This works because the lock is
  // counted for the module and not for the class object that set it.
  ASSERT_EQ(module_.GetClassObject(CLSID_Halcyrav41, IID_IClassFactory, &raw), S_OK);
  factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  ASSERT_EQ(factory->LockServer(false), S_OK);
  // Released before the last check, since a live class object alone also keeps the module busy.
  factory.reset();
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(DriverModuleTest, AnObjectKeepsTheModuleBusyUntilItsLastReference) {
  Register();
  DispatchPtr driver = CreateObjectByName(kDriverProgID);
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
  // A second reference to the same object, so releasing the first must not end its life or change
  // the answer.
  DispatchPtr copy = driver;
  driver.reset();
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
  copy.reset();
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(DriverModuleTest, FreeUnusedLibrariesKeepsAModuleWithLiveObjects) {
  Register();
  DispatchPtr driver = CreateObjectByName(kDriverProgID);
  // Called while the object is alive: if the module were unloaded here, the next call would jump
  // into code that is no longer mapped.
  FreeUnusedLibraries();
  Variant out;
  EXPECT_TRUE(CallMethod(*driver, "GetDeviceInfo", {Variant(), Variant::ByRef(out), Variant(int32_t{0})}).ToBool());
  driver.reset();
  FreeUnusedLibraries();
  // The next creation loads the module again.
  driver = CreateObjectByName(kDriverProgID);
  EXPECT_TRUE(CallMethod(*driver, "GetDeviceInfo", {Variant(), Variant::ByRef(out), Variant(int32_t{0})}).ToBool());
}

TEST_F(DriverModuleTest, ServesOnlyItsOwnClassAndInterfaces) {
  // Starts as a non-null value so that the check below shows the module itself writing null when
  // it refuses.
  void* raw = reinterpret_cast<void*>(1);
  const Guid other = *Guid::Parse("{99999999-926C-4BDA-9D99-5E2AEC8483C1}");
  EXPECT_EQ(module_.GetClassObject(other, IID_IClassFactory, &raw), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(raw, nullptr);
  // The class is right this time, but its class object does not offer IDispatch; only the driver
  // objects it creates do. The code therefore differs from the one for an unknown class.
  EXPECT_EQ(module_.GetClassObject(CLSID_Halcyrav41, IID_IDispatch, &raw), E_NOINTERFACE);
  // A class object made while answering a refused request must be gone again, or the module could
  // never be unloaded.
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST(ServerModuleTest, AModuleWithoutTheEntryPointsIsRefused) {
  try {
    // The library exists and can be loaded, so the failure is about its missing entry points. That
    // is why the code is not the CO_E_DLLNOTFOUND given for an absent file.
    ServerModule module(AUTOMATION_MODULE);
    ADD_FAILURE() << "the runtime passed for a driver module";
  } catch (const ActivationError& e) {
    EXPECT_EQ(e.result(), CO_E_ERRORINDLL);
  }
}

}  // namespace
}  // namespace halcyra::test
