#pragma once
// One JSON line per request the emulator answers: where it went, its fields in the order sent,
// how its signature checked, and what was answered.
#include <cstdio>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace halcyra::emulator {

class RequestLog {
 public:
  // "-" writes to standard output; an empty path writes nothing. Throws std::runtime_error when
  // the file cannot be opened.
  explicit RequestLog(const std::string& path);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Adds "time" in front and writes the record as one line.
  void Write(const nlohmann::ordered_json& record);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

}  // namespace halcyra::emulator
