#pragma once
// English texts of libvesk's error codes, for the operator reading the tool's messages.
#include <string>
#include <string_view>

namespace vesktool {

// The text of a CRYPT_ERR_ code; codes the library does not define get a generic text.
std::string_view ErrorText(int code);

// "<doing>: <text> (code N)", the line the tool prints after "vesk: ".
std::string DescribeFailure(std::string_view doing, int code);

}  // namespace vesktool
