#pragma once
// Runs a kernel written for a length known at compile time: one instantiation per limb count
// 1..kMaxLimbs, so that the compiler can unroll the inner loops of every key size.

#include <array>
#include <utility>

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

template <typename Fn, template <size_t> class Kernel, size_t... Ns>
constexpr std::array<Fn, sizeof...(Ns)> MakeKernelTable(std::index_sequence<Ns...>) {
  return {&Kernel<Ns + 1>::Run...};
}

// Kernel<N>::Run has the signature Fn; table[n - 1] handles n limbs.
template <typename Fn, template <size_t> class Kernel>
constexpr auto kKernelTable = MakeKernelTable<Fn, Kernel>(std::make_index_sequence<kMaxLimbs>{});

}  // namespace vesk::mp
