// The capped file reader: whatever a file holds and whatever name is asked for, the read stays
// within its folder and its cap, and gives back exactly the file's bytes or nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/common/fuzz_reader.h"
#include "fuzz/common/temp_data_root.h"
#include "platform/files/capped_read.h"

namespace {

using namespace halcyra::files;

const std::string& FuzzFolder() {
  static fuzzing::TempDataRoot root;
  static const std::string path = std::getenv(halcyra::kDataRootVariable);
  return path;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0);
  Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzReader reader(data, size);
  const size_t cap = reader.Raw<uint16_t>();
  const std::string name = reader.Text(24);
  const std::string contents(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 3 + name.size()),
                             size - std::min<size_t>(size, 3 + name.size()));
  const std::string file = FuzzFolder() + "/catalog.xml";
  WriteFile(file, contents);

  std::string bytes = "stale";
  const Status status = ReadFileCapped(file, cap, bytes);
  if (contents.size() <= cap) {
    Check(static_cast<bool>(status) && bytes == contents);
  } else {
    Check(status.problem == Problem::TooLarge && bytes.empty());
  }

  // A name from outside opens nothing but a file of this folder.
  halcyra::files::Folder folder;
  Check(static_cast<bool>(halcyra::files::Folder::Open(FuzzFolder(), folder)));
  File opened;
  if (File::OpenForReading(folder, name, opened)) {
    Check(name == "catalog.xml");
    Check(static_cast<bool>(ReadCapped(opened, cap, bytes)) == (contents.size() <= cap));
  }
  return 0;
}
