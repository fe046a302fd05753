#pragma once
// Reports of the exceptions raised in this module's own code, written to the base log before
// any handler runs (so also for exceptions caught later). The module's throws reach the C++
// runtime through a wrapper of its throw entry (the linker option of driver_log redirects the
// module's calls); throws of other modules are not seen.
#include <cstdint>
#include <string>
#include <typeinfo>

namespace halcyra {

void StartExceptionTracking();
void StopExceptionTracking();
bool ExceptionTrackingActive();

// The report for a thrown object of `type` raised at `address` ("EDS: " line). Never throws.
void ReportException(void* object, const std::type_info* type, const void* address) noexcept;

// Names of exception classes never reported (the C++ counterparts of the platform's own
// exceptions do not exist; the name kept from the system is harmless).
bool ExceptionClassIgnored(const std::string& className);

}  // namespace halcyra
