// A module of the maker in miniature: its own base log, started and stopped when the test says
// (where the real module does it at load and unload), and a few calls to drive it.
#include <stdexcept>
#include <string>

#include "driver/log/base_log.h"

namespace {

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string answer;

[[gnu::noinline]] void Fail(const char* message) { throw ModuleError(message); }

}  // namespace

#ifdef _WIN32
#define EXPORTED extern "C" __declspec(dllexport)
#else
#define EXPORTED extern "C" [[gnu::visibility("default")]]
#endif

#ifdef LOG_AT_LOAD
[[gnu::constructor]] static void LoadModule() {
  halcyra::StartLogSystem();
  halcyra::WriteStartInfo();
}

[[gnu::destructor]] static void UnloadModule() { halcyra::StopLogSystem(); }
#endif

EXPORTED void TestModuleStart() {
  halcyra::StartLogSystem();
  halcyra::WriteStartInfo();
}

EXPORTED void TestModuleStop() { halcyra::StopLogSystem(); }

EXPORTED int TestModuleIsHost() { return halcyra::IsLogHost() ? 1 : 0; }

EXPORTED const char* TestModuleFolder() {
  const auto log = halcyra::GLog();
  answer = log ? log->LogFilePath() : std::string();
  return answer.c_str();
}

EXPORTED void TestModuleLog(const char* str, const char* data) { halcyra::LogMessage(str, data); }

// Raises and catches its own exception; 1 when it was caught here.
EXPORTED int TestModuleThrowAndCatch(const char* message) {
  try {
    Fail(message);
  } catch (const ModuleError&) {
    return 1;
  }
  return 0;
}
