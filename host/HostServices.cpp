/*
 * Keeps one copy of the host table; every wrapper reads it through HostServices, and a reset
 * zeroes all its words.
 */
#include "host/HostServices.h"

#include <cstring>

namespace {
HostServiceTable g_table{};
}

bool HostInitServiceTable(const HostServiceTable* table) {
  if (!table) return false;
  std::memcpy(&g_table, table, sizeof g_table);
  return true;
}

void HostResetServiceTable() { g_table = HostServiceTable{}; }

const HostServiceTable& HostServices() { return g_table; }
