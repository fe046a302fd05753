#pragma once
// Reading the InData of a host call. Three forms:
//  - typed: every listed element must be present with the required kind (FetchTyped);
//  - converted: each element must exist and convert (RequiredText, RequiredFloat);
//  - optional: absent, EMPTY or NULL elements take a default (ArrayItemText/Int/Float of
//    driver/host/array_items.h).
// Failures of the last two raise; ReadInData turns any failure into false.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/variant.h"

namespace halcyra {

enum class TInDataKind {
  Text,    // text or 8-bit string
  Number,  // integers, boolean, single, double, currency
  Array,
};

// Elements 0..kinds.size()-1 of a one-dimensional InData, references followed, when InData is
// an array and every element has its kind; nullopt otherwise (a missing element is EMPTY and
// fails its test).
std::optional<std::vector<automation::Variant>> FetchTyped(const automation::Variant& InData,
                                                           std::initializer_list<TInDataKind> Kinds);

// Element `Index` of a one-dimensional InData by the standard conversion; raises when InData is
// no such array, the element does not exist or does not convert.
std::string RequiredText(const automation::Variant& InData, int32_t Index);
double RequiredFloat(const automation::Variant& InData, int32_t Index);

// Runs `read`; false when it raised.
template <class Read>
bool ReadInData(Read&& read) {
  try {
    read();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
