/*
 * Resolves the signing library's exports by name into a caller's table, and keeps a separate
 * module-wide table that changes only when a complete one is published.
 */
#include "driver/signing/vesk_entry_points.h"

namespace halcyra {
namespace {

VeskEntryPoints g_entryPoints;

template <typename Function>
bool BindOne(const SharedModule& module, const char* name, Function& slot) {
  void* address = module.Symbol(name);
  if (address == nullptr) return false;
  slot = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

bool BindVeskEntryPoints(const SharedModule& module, VeskEntryPoints& table) {
#define HALCYRA_VESK_BIND(name) BindOne(module, #name, table.name)&&
  // The && chain stops at the first missing export, leaving the table partly filled, so publish it
  // only after true.
  return HALCYRA_VESK_ENTRY_POINTS(HALCYRA_VESK_BIND) true;
#undef HALCYRA_VESK_BIND
}

const VeskEntryPoints& Vesk() { return g_entryPoints; }

void PublishVeskEntryPoints(const VeskEntryPoints& table) { g_entryPoints = table; }

}  // namespace halcyra
