#pragma once
// The driver's own error: a message for the host, raised inside operations and caught at their
// boundary.
#include <stdexcept>
#include <string>

namespace halcyra {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input refused before any handler ran; the host learns it as result code 1004.
class BadInputError : public DriverError {
 public:
  using DriverError::DriverError;
};

}  // namespace halcyra
