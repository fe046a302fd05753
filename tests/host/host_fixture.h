#pragma once
// A temporary common data folder for tests that write the debug log, local time fixed to UTC,
// and a host-like caller of GetIDsOfNames/Invoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/host/debug_log.h"
#include "driver/support/folders.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/variant.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest()
      : data_root_((temp_.path() / "common").string()),
        data_env_(kDataRootVariable, data_root_),
        tz_env_("TZ", std::string("UTC")) {
    tzset();
  }
  ~DataFolderTest() override { tzset(); }

  std::string LogFolder() const { return TDebugLog::DebugLogFolder(); }

  std::vector<std::filesystem::path> LogFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(LogFolder(), ec)) files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
  }

  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // Lines of every log file, in file-name order, without their CR LF.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const auto& file : LogFiles()) {
      const std::string content = ReadFile(file);
      size_t start = 0;
      for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(content.substr(start, end - start));
      }
      EXPECT_EQ(start, content.size()) << "unterminated line in " << file;
    }
    return lines;
  }

  TempFolder temp_;
  std::string data_root_;
  ScopedEnvironment data_env_;
  ScopedEnvironment tz_env_;
};

struct CallOutcome {
  automation::HRESULT hr = automation::S_OK;
  automation::Variant result;
  automation::EXCEPINFO error;
};

// Calls like a host: arguments in call order, stored last-first.
inline CallOutcome Invoke(automation::IDispatch& object, automation::DISPID id, std::vector<automation::Variant> args,
                          uint16_t flags = automation::DISPATCH_METHOD) {
  std::ranges::reverse(args);
  automation::DISPPARAMS params;
  params.rgvarg = args.data();
  params.cArgs = static_cast<uint32_t>(args.size());
  CallOutcome outcome;
  outcome.hr = object.Invoke(id, automation::IID_NULL, 0, flags, &params, &outcome.result, &outcome.error, nullptr);
  return outcome;
}

inline automation::DISPID IdOf(automation::IDispatch& object, const char* name) {
  const char* names[] = {name};
  automation::DISPID id = 0;
  object.GetIDsOfNames(automation::IID_NULL, names, 1, 0, &id);
  return id;
}

inline CallOutcome Call(automation::IDispatch& object, const char* name, std::vector<automation::Variant> args) {
  return Invoke(object, IdOf(object, name), std::move(args));
}

}  // namespace halcyra::test
