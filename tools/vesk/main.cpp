// vesk: the command-line front of libvesk.
#include <string>
#include <vector>

#include "tools/vesk/dispatcher.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vesktool::RunTool(args);
}
