#pragma once
// The JSON form of host values, the same both ways:
//   integer            <-> 32-bit integer (64-bit when it does not fit; above the 64-bit range
//                          a double)
//   other number       <-> double (currency comes out as a number too)
//   string             <-> text (8-bit strings come out as text too)
//   true / false       <-> boolean
//   null               <-> empty (null comes out as null too)
//   [a, b, ...]        <-> one-dimensional array, lower bound 0
//   {"2d": [[e00, e01, ...], [e10, e11, ...], ...]}
//                      <-> two-dimensional array, lower bounds 0, the outer list running over
//                          the first index; "3d" and up nest one list deeper per dimension
// Dates come out as "DD.MM.YYYY HH:NN:SS" texts, automation objects as "[object]".
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/variant.h"

namespace eqhost {

using Json = nlohmann::ordered_json;

class JsonMappingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonMappingError for values the mapping has no variant for.
automation::Variant JsonToVariant(const Json& value);
Json VariantToJson(const automation::Variant& value);

// One line of JSON text; invalid UTF-8 in texts is replaced, never an error.
std::string JsonLine(const Json& value);

}  // namespace eqhost
