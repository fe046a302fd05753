#pragma once
// The conversion lives in the ground layer, where the file kit needs it too.
#include "platform/files/wide_text.h"
