#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/files/file_write.h"

namespace halcyra::files {
namespace {

constexpr int kNameAttempts = 16;

std::string TemporaryName(std::string_view name) {
  std::random_device random;
  const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(tag));
  return std::string(name) + suffix;
}

}  // namespace

ReplaceResult ReplaceContents(const Folder& folder, std::string_view name, std::string_view bytes, unsigned mode,
                              bool durable) {
  using Step = ReplaceResult::Step;
  std::string temporary;
  File file;
  for (int attempt = 0;; ++attempt) {
    temporary = TemporaryName(name);
    const Status created = File::CreateNew(folder, temporary, mode, file);
    if (created) break;
    if (created.problem != Problem::NameTaken || attempt == kNameAttempts) return {Step::Create, created};
  }
  auto fail = [&](Step step, Status status) {
    file = File();
    RemoveFromFolder(folder, temporary);
    return ReplaceResult{step, status};
  };
  if (Status status = file.WriteAll(bytes); !status) return fail(Step::Write, status);
  if (durable) {
    if (Status status = file.Sync(); !status) return fail(Step::Write, status);
  }
  if (Status status = file.Close(); !status) return fail(Step::Write, status);
  // The name itself is replaced, a link found there included, never what a link points to.
  if (Status status = RenameInFolder(folder, temporary, name); !status) return fail(Step::Rename, status);
  return {};
}

}  // namespace halcyra::files
