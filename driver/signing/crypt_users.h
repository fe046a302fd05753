#pragma once
// The signing library's state is the process's: the first user initialises it and the last one
// ends it, so that one user's end (a driver object switched off, a key check of the settings
// window) does not break another's.
#include <string>

namespace halcyra {

// Counts the caller as a user of the loaded library, initialising it for the first one. False,
// with the library's text, when the initialisation fails; the caller is not counted then.
bool JoinCryptUsers(std::string& text);
// Stops counting the caller; the last user ends the library's state. Only after a successful
// JoinCryptUsers, with the library still loaded.
void LeaveCryptUsers();

}  // namespace halcyra
