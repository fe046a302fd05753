#pragma once
// The runtime is a shared library built with hidden visibility; only what is marked here is
// exported, so hosts and the driver see one stable surface.
#define AUTOMATION_API __attribute__((visibility("default")))
