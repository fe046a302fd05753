#include "driver/log/process_board.h"

#include <algorithm>
#include <cstring>

// What the process board does the same on every platform: the lock's description and the folder
// record's text form.
namespace halcyra {

std::string TMutex::ToString() const {
  return "Mutex: [" + FName + "] Owner: " + (FOwner ? "True" : "False") +
         " AlreadyExists: " + (FAlreadyExists ? "True" : "False");
}

FolderRecord MakeFolderRecord(const std::string& folder) {
  FolderRecord record{};
  size_t length = std::min(folder.size(), kFolderRecordText);
  // Do not leave half a character behind.
  if (length < folder.size()) {
    while (length > 0 && (static_cast<unsigned char>(folder[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(record.data(), folder.data(), length);
  return record;
}

std::string FolderRecordText(const FolderRecord& record) {
  const auto end = std::find(record.begin(), record.begin() + kFolderRecordText, '\0');
  return std::string(record.begin(), end);
}

}  // namespace halcyra
