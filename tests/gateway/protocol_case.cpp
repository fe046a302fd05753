/*
 * Turns the text of a protocol test case into a ProtocolCase and lists the case files of a folder.
 * The text is first cut into named sections, which are then applied to the case one after another,
 * and finally the parts a case cannot do without are checked. Malformed input throws
 * std::runtime_error naming the case, with the line number where the section structure is broken.
 */
#include "tests/gateway/protocol_case.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace halcyra::test {
namespace {

struct Section {
  std::string name;
  std::string args;
  std::vector<std::string> lines;
};

// Splits at the first ": ", so a value may contain another one: "a: b: c" gives "a" and "b: c".
std::pair<std::string, std::string> SplitNameValue(const std::string& line, const std::string& where) {
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) {
    // "name:" with nothing after it is an empty value.
    if (!line.empty() && line.back() == ':') return {line.substr(0, line.size() - 1), ""};
    throw std::runtime_error(where + ": no \"name: value\" in \"" + line + "\"");
  }
  return {line.substr(0, colon), line.substr(colon + 2)};
}

std::vector<Section> Sections(const std::string& text, const std::string& file) {
  std::vector<Section> sections;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Points into the vector, which is sound because nothing is pushed while a section is open; a
  // push could move the elements.
  Section* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = file + ":" + std::to_string(number);
    if (open) {
      // Inside a section nothing but its exact closing line is special: blank lines and lines
      // starting with "#" are kept as content.
      if (line == "</" + open->name + ">") {
        open = nullptr;
      } else {
        open->lines.push_back(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.front() != '<' || line.back() != '>') throw std::runtime_error(where + ": text outside a section");
    // "<call check>" gives the name "call" and the argument "check"; further spaces stay in the
    // argument.
    const std::string head = line.substr(1, line.size() - 2);
    const size_t space = head.find(' ');
    sections.push_back({head.substr(0, space), space == std::string::npos ? "" : head.substr(space + 1), {}});
    open = &sections.back();
  }
  if (open) throw std::runtime_error(file + ": section <" + open->name + "> not closed");
  return sections;
}

void Apply(ProtocolCase& c, const Section& s) {
  const std::string where = c.name + " <" + s.name + ">";
  if (s.name == "setup") {
    c.setup = s.lines;
  } else if (s.name == "call") {
    c.verb = s.args;
    for (const std::string& line : s.lines) c.arguments.insert(SplitNameValue(line, where));
  } else if (s.name == "reply") {
    // Repeated replies add up in file order, whereas a second setup, message or body replaces the
    // first.
    c.replies.emplace_back(s.args, s.lines);
  } else if (s.name == "request") {
    if (s.lines.empty()) throw std::runtime_error(where + ": empty");
    // "none" states that no request may be sent, and the lines after it are ignored.
    if (s.lines[0] == "none") {
      c.expectsRequest = false;
      return;
    }
    c.requestLine = s.lines[0];
    for (size_t i = 1; i < s.lines.size(); ++i) c.headers.insert(SplitNameValue(s.lines[i], where));
  } else if (s.name == "message") {
    c.message = s.lines;
  } else if (s.name == "body") {
    if (s.lines.size() != 1) throw std::runtime_error(where + ": one line expected");
    c.hasBody = true;
    c.body = s.lines[0];
  } else if (s.name == "result") {
    for (const std::string& line : s.lines) c.result.insert(SplitNameValue(line, where));
  } else {
    throw std::runtime_error(where + ": unknown section");
  }
}

}  // namespace

bool ProtocolCase::Has(const std::string& word) const {
  return std::find(setup.begin(), setup.end(), word) != setup.end();
}

std::string ProtocolCase::Argument(const std::string& argument) const {
  const auto found = arguments.find(argument);
  if (found == arguments.end()) throw std::runtime_error(name + ": no argument \"" + argument + "\"");
  return found->second;
}

// An absent argument gives an empty list here, while Argument throws.
std::vector<std::string> ProtocolCase::Arguments(const std::string& argument) const {
  std::vector<std::string> values;
  const auto [from, to] = arguments.equal_range(argument);
  for (auto it = from; it != to; ++it) values.push_back(it->second);
  return values;
}

ProtocolCase ParseProtocolCase(const std::string& name, const std::string& text) {
  ProtocolCase c;
  c.name = name;
  for (const Section& section : Sections(text, name)) Apply(c, section);
  // A <call> without a verb ends here too.
  if (c.verb.empty()) throw std::runtime_error(name + ": no <call>");
  if (c.result.find("ok") == c.result.end()) throw std::runtime_error(name + ": no \"ok\" in <result>");
  return c;
}

std::vector<std::string> ProtocolCaseFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
  }
  // Directory order is unspecified, so sorting keeps the order of the cases stable between runs.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace halcyra::test
