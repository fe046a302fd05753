#pragma once
// What the module does when it is loaded and before it is unloaded.
namespace halcyra {

// Fixes the module's formatting, starts the base log and registers the driver class with the
// module's server. Nothing escapes: a failure leaves the module without its class.
void StartModule();
// Ends the base log and frees the module's server when nothing of it is alive.
void StopModule();
// With no object of the module left (its server freed): frees what the process kept for every
// object, the debug log's folder record and the exchange caches.
void ReleaseProcessRecords();

// The two halves of the start, for a platform that starts them apart: the services (base log,
// settings window hook) may stop and start again while the module stays loaded; the class is
// added once. Nothing escapes either.
void StartModuleServices();
void StopModuleServices();
void AddModuleClasses();

// The settings window "ShowSettingsDlg" shows, as far as this build has one.
void InstallModuleUi();

// The base log's start and stop, one call each.
void StartBaseLog();
void StopBaseLog();

}  // namespace halcyra
