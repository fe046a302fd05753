#pragma once
// The access point the gateway describes in its point-information reply: an XML document with
// dealer, point and user. Its access string also decides which providers the point may sell.
#include <mutex>
#include <string>

namespace halcyra::emulator {

class PointInfo {
 public:
  // Replaces the description by an XML text (UTF-8) with `dealer`, `point` and `user` under its
  // root; false and a reason when it is not such a document.
  bool Load(const std::string& xml, std::string& reason);
  // The document as reply lines (UTF-8), without XML declaration.
  std::string ReplyXml();
  std::string AccessString();
  // Whether the access string allows providers numbered n.
  bool Allows(int n);

 private:
  std::mutex mutex_;
  std::string xml_;
  std::string access_string_;
};

}  // namespace halcyra::emulator
