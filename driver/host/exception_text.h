#pragma once
#include <string>

namespace halcyra {

struct ExceptionText {
  std::string className;
  std::string message;
};

// Class name and message of the exception being handled; call only inside a catch block.
ExceptionText DescribeCurrentException();

}  // namespace halcyra
