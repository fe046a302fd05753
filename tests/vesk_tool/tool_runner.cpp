/*
 * Starts the vesk binary with posix_spawn, waits for it and returns its status and output.
 * Standard input, output, error and an optional descriptor 3 are scratch files, so a child with
 * much to say cannot block on a full pipe while the parent waits. The files are removed when the
 * call returns or throws.
 */
#include "tests/vesk_tool/tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vesktool::test {
namespace {

// A file below the temporary folder that goes with the object.
class ScratchFile {
 public:
  // mkstemp creates the file under a unique name. Its descriptor is closed again, and the contents
  // are written through a stream that closes at the end of its statement.
  explicit ScratchFile(const std::string& contents) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-run-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

std::vector<std::string> Environment(const ToolCall& call) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const auto& [name, value] : call.environment) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// posix_spawn returns. The closing null marks the end of the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ToolResult RunVesk(const ToolCall& call) {
  ScratchFile input(call.stdin_text), out(""), err(""), fd3(call.fd3.value_or(""));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
  // Without a value descriptor 3 is not redirected, though an empty scratch file exists.
  if (call.fd3) posix_spawn_file_actions_addopen(&actions, 3, fd3.path().c_str(), O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  std::vector<std::string> argv{VESK_TOOL};
  argv.insert(argv.end(), call.args.begin(), call.args.end());
  std::vector<std::string> envp = Environment(call);
  auto argv_pointers = Pointers(argv);
  auto envp_pointers = Pointers(envp);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VESK_TOOL, &actions, &attributes, argv_pointers.data(), envp_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start " VESK_TOOL);

  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  ToolResult result;
  // A child killed by a signal gets 128 plus the signal's number, as in a shell: signal 11 gives
  // 139.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = out.Read();
  result.err = err.Read();
  return result;
}

}  // namespace vesktool::test
