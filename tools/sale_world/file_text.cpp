#include "tools/sale_world/file_text.h"

#include <fstream>
#include <iterator>

namespace sale_world {

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LogTail(const std::filesystem::path& file, size_t limit) {
  std::string text = FileBytes(file);
  if (text.size() > limit) text = "..." + text.substr(text.size() - limit);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace sale_world
