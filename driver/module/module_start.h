#pragma once
// What the module does when it is loaded and before it is unloaded.
namespace halcyra {

// Fixes the module's formatting, starts the base log and registers the driver class with the
// module's server. Nothing escapes: a failure leaves the module without its class.
void StartModule();
// Ends the base log and frees the module's server when nothing of it is alive.
void StopModule();

// The settings window "ShowSettingsDlg" shows, as far as this build has one.
void InstallModuleUi();

// The base log's start and stop, one call each.
void StartBaseLog();
void StopBaseLog();

}  // namespace halcyra
