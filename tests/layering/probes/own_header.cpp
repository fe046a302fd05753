// Compiled with driver_support's include folders alone: its own headers are there.
#include "driver/support/folders.h"
