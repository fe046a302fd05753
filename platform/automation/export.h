#pragma once
// The runtime is a shared library built with hidden visibility; only what is marked here is
// exported, so hosts and the driver see one stable surface.
#if defined(_WIN32)
// On Windows the platform is the runtime; these types live inside each module that uses them.
#define AUTOMATION_API
#else
#define AUTOMATION_API __attribute__((visibility("default")))
#endif
