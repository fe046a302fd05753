#pragma once
// The pop-up help texts of the common settings window's buttons, by help context; the same in
// every front end.
#include <string>

namespace halcyra::ui {

// Empty for a context without a text.
std::string SettingsHelpText(int ID);

}  // namespace halcyra::ui
