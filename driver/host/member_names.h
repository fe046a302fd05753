#pragma once
// The method table's names handed out as IMemberNames: a small object of its own that keeps the
// driver object alive while a tool holds it.
#include "platform/automation/member_names.h"

namespace halcyra {

class TBaseObject;

// A new IMemberNames over `Owner`'s method table, with one reference for the caller.
automation::IMemberNames* NewMemberNames(TBaseObject& Owner);

}  // namespace halcyra
