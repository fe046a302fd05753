#pragma once
// Windows only: what an access list lets the groups every local account belongs to (Everyone,
// Users, Authenticated Users, ...) do, for the trust check and for the folders the driver
// shares.
#include <windows.h>

namespace halcyra::files {

// True when an allowing entry that applies to the object itself grants one of those groups a
// right to change it: for a file its data, list or owner; for a folder also adding or deleting
// what is inside. A null list allows everything.
bool ChangeableByEveryone(const ACL* list, bool folder);

}  // namespace halcyra::files
