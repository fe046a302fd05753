// Key cards: an issuer writes one for a new key owner, naming the owner and the serial the
// owner's key pair must carry.
#include <cstdint>
#include <iostream>

#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/growing_buffer.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

int WriteKeycard(const ParsedArgs& args) {
  const std::string user_id = UserIdForLibrary(args.Required("user-id"));
  const uint32_t user_key = ParseNewKeySerial(args.Required("user-key"), "--user-key");
  const std::string out = args.Value("out").value_or("-");
  if (out == "-") {
    const std::string card = ProduceWithGrowingBuffer(
        512, {0}, [&](char* output, int size) { return Crypt_GenKeyCard(output, size, user_id.c_str(), user_key); },
        "writing the key card");
    // Exactly the card: a line end after the checksum would make a saved copy invalid.
    WriteFileBytes("-", card);
    return 0;
  }
  Check(Crypt_GenKeyCardToFile(out.c_str(), user_id.c_str(), user_key), "writing key card '" + out + "'");
  return 0;
}

int ReadKeycard(const ParsedArgs& args) {
  const std::string& path = args.operands().front();
  uint32_t user_key = 0;
  char user_id[64] = {};
  // Both outputs start zeroed and are printed only after Check has passed, so a card with a bad
  // checksum shows no name or serial that could be mistaken for a valid one.
  Check(Crypt_ReadKeyCardFromFile(path.c_str(), &user_key, user_id), "reading key card '" + path + "'");
  std::cout << "User ID: " << FromLibraryText(user_id) << "\nUser key: " << user_key << '\n';
  return 0;
}

}  // namespace

Command KeycardWriteCommand() {
  return {{.name = "keycard write",
           .summary = "write a key card naming a key owner and the serial of the owner's key",
           .description = "Writes a key card: the owner's user ID and the serial (user key) their key pair\n"
                          "must carry, under a checksum. The owner makes the pair with 'vesk genkey --card'.",
           .options = {{"user-id", "NAME", "the key owner's name, at most 20 characters"},
                       {"user-key", "N", "the serial of the owner's key, 1 to 99999999"},
                       {"out", "FILE", "where to write the card (default: standard output)"}}},
          WriteKeycard};
}

Command KeycardReadCommand() {
  // One operand is both the least and the most allowed; ReadKeycard relies on this when it takes
  // front() without testing for an empty list.
  return {{.name = "keycard read",
           .operands = "CARD",
           .summary = "check a key card and show its user ID and user key",
           .description = "Checks the key card CARD (format and checksum) and prints its user ID and user key.",
           .min_operands = 1,
           .max_operands = 1},
          ReadKeycard};
}

}  // namespace vesktool
