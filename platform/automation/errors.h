#pragma once
// Errors raised by the runtime; what() is UTF-8 text.
#include <stdexcept>
#include <string>

#include "platform/automation/export.h"
#include "platform/automation/hresult.h"

namespace automation {

class AUTOMATION_API AutomationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ~AutomationError() override;
};

// A value cannot be converted to the asked kind ("abc" to a number, an array to text, ...).
class AUTOMATION_API ConversionError : public AutomationError {
 public:
  using AutomationError::AutomationError;
  ~ConversionError() override;
};

// An array index outside the bounds, or an array without element store.
class AUTOMATION_API ArrayIndexError : public AutomationError {
 public:
  using AutomationError::AutomationError;
  ~ArrayIndexError() override;
};

// A late-bound call failed: the name was not found or the callee answered a failure.
class AUTOMATION_API CallError : public AutomationError {
 public:
  CallError(HRESULT result, std::string source, const std::string& message);
  ~CallError() override;
  HRESULT result() const { return result_; }
  const std::string& source() const { return source_; }

 private:
  HRESULT result_;
  std::string source_;
};

// An object could not be created: the class is not registered, its module does not load or
// does not serve it, or the class object refused.
class AUTOMATION_API ActivationError : public AutomationError {
 public:
  ActivationError(HRESULT result, const std::string& message);
  ~ActivationError() override;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace automation
