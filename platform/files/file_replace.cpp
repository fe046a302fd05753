#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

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

// A new file of a free temporary name beside `name`.
ReplaceResult CreateTemporary(const Folder& folder, std::string_view name, unsigned mode, std::string& temporary,
                              File& file) {
  for (int attempt = 0;; ++attempt) {
    temporary = TemporaryName(name);
    const Status created = File::CreateNew(folder, temporary, mode, file);
    if (created) return {};
    if (created.problem != Problem::NameTaken || attempt == kNameAttempts) {
      return {ReplaceResult::Step::Create, created};
    }
  }
}

// Closes the written temporary file and lets it take the name over; it is removed on failure.
ReplaceResult TakeOver(const Folder& folder, std::string_view temporary, std::string_view name, File& file,
                       bool durable) {
  using Step = ReplaceResult::Step;
  auto fail = [&](Step step, Status status) {
    file = File();
    RemoveFromFolder(folder, temporary);
    return ReplaceResult{step, status};
  };
  if (durable) {
    if (Status status = file.Sync(); !status) return fail(Step::Write, status);
  }
  if (Status status = file.Close(); !status) return fail(Step::Write, status);
  // The name itself is replaced, a link found there included, never what a link points to.
  if (Status status = RenameInFolder(folder, temporary, name); !status) return fail(Step::Rename, status);
  return {};
}

}  // namespace

ReplaceResult ReplaceContents(const Folder& folder, std::string_view name, std::string_view bytes, unsigned mode,
                              bool durable) {
  std::string temporary;
  File file;
  if (ReplaceResult created = CreateTemporary(folder, name, mode, temporary, file); !created) return created;
  if (Status status = file.WriteAll(bytes); !status) {
    file = File();
    RemoveFromFolder(folder, temporary);
    return {ReplaceResult::Step::Write, status};
  }
  return TakeOver(folder, temporary, name, file, durable);
}

ReplaceResult ReplacementWriter::Create(const std::string& path, unsigned mode, ReplacementWriter& out) {
  out = ReplacementWriter();
  const FolderAndName parts = SplitPath(path);
  ReplacementWriter writer;
  if (Status status = Folder::Open(parts.folder, writer.folder_); !status) {
    return {ReplaceResult::Step::Create, status};
  }
  writer.name_ = parts.name;
  if (ReplaceResult created = CreateTemporary(writer.folder_, writer.name_, mode, writer.temporary_, writer.file_);
      !created) {
    return created;
  }
  out = std::move(writer);
  return {};
}

ReplacementWriter::~ReplacementWriter() { Discard(); }

ReplacementWriter& ReplacementWriter::operator=(ReplacementWriter&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    temporary_ = std::exchange(other.temporary_, std::string());
    file_ = std::move(other.file_);
  }
  return *this;
}

Status ReplacementWriter::Write(std::string_view bytes) const { return file_.WriteAll(bytes); }

ReplaceResult ReplacementWriter::Commit(bool durable) {
  const ReplaceResult result = TakeOver(folder_, temporary_, name_, file_, durable);
  temporary_.clear();  // taken over, or already removed
  return result;
}

void ReplacementWriter::Discard() {
  if (temporary_.empty()) return;
  file_ = File();
  RemoveFromFolder(folder_, temporary_);
  temporary_.clear();
}

}  // namespace halcyra::files
