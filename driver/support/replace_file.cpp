#include "driver/support/replace_file.h"

#include "platform/files/file_write.h"

namespace halcyra {

ReplaceFileResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable) {
  const files::ReplaceResult result = files::ReplaceFile(path, bytes, files::kSharedFileMode, durable);
  using Step = files::ReplaceResult::Step;
  const auto step = result.failed == Step::Create   ? ReplaceFileResult::Step::Create
                    : result.failed == Step::Write  ? ReplaceFileResult::Step::Write
                    : result.failed == Step::Rename ? ReplaceFileResult::Step::Rename
                                                    : ReplaceFileResult::Step::None;
  return {step, result.status.error};
}

}  // namespace halcyra
