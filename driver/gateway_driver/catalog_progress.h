#pragma once
// The progress display a settings page hands to TDriver::UpdateCatalog: the gateway client's
// own interface, reached through the driver so that the windows need nothing of the client.
#include "driver/gateway/download_progress.h"
