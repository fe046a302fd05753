#pragma once
// The error every HTTP failure is raised as: a message text the gateway client keeps as its last
// result description.
#include <stdexcept>
#include <string>

namespace halcyra {

class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of every malformed answer: bad status line, broken multipart part, bad JSON body.
inline constexpr const char* kBadServerAnswer = "Некорректный ответ сервера";

}  // namespace halcyra
