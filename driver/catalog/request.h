#pragma once
// One of a provider's three gateway requests.
#include <string>

#include "driver/catalog/params.h"

namespace halcyra {

enum class TSvcMethod { check = 0, payment = 1, status = 2 };

struct TRequest {
  std::string Url;             // full address the request is posted to
  TParamsArray RequestParams;  // gateway field name → value template with {name} placeholders
  TParamsArray ReceiveParams;  // kept for reply parameters; the file never fills it

  friend bool operator==(const TRequest&, const TRequest&) = default;
};

}  // namespace halcyra
