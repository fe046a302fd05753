#pragma once
// "import-keys --owner USER": root imports the keys for the account that runs the host. The
// secret key's copy is readable by its owner alone, so a copy root kept would be of no use to
// the driver that account runs.
#include <string>
#include <vector>

namespace eqhost {

// Gives the files `names` of `folder` to `user`, their group left as it is. Empty, or the
// failure in Russian naming the account or the file. Links and other non-files are refused.
std::string GiveKeyFilesTo(const std::string& user, const std::string& folder, const std::vector<std::string>& names);

}  // namespace eqhost
