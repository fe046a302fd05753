#pragma once
// Running on after the caller's shell has moved on: the work goes on in a child process of its
// own session, and the caller returns as soon as the child has handed over its ready text (or
// has failed before that).
#include <functional>
#include <string>

namespace halcyra::emulator {

// Calls `report` once, when ready, with the text for the caller's standard output.
using ReadyReport = std::function<void(const std::string& text)>;

// In the caller: returns 0 once the child's text is written to standard output, else the
// child's exit status. In the child (standard input and output on /dev/null, standard error
// until ready): returns what `work` returns.
int RunInBackground(const std::function<int(const ReadyReport& report)>& work);

}  // namespace halcyra::emulator
