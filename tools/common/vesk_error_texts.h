#pragma once
// English texts of libvesk's error codes, for the operator reading the tools' messages.
#include <string>
#include <string_view>

namespace halcyra::tools {

// The text of a CRYPT_ERR_ code; codes the library does not define get a generic text.
std::string_view ErrorText(int code);

// "<doing>: <text> (code N)".
std::string DescribeFailure(std::string_view doing, int code);

}  // namespace halcyra::tools
