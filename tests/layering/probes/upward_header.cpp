// Compiled with driver_support's include folders alone: the dispatcher above it is not there.
#include "driver/host/base_object.h"
