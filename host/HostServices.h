#pragma once
#include "host/abi/ServiceTable.h"

// The plug-in's copy of the host service table. Every Host* wrapper reads its family from here.

// Copies the table (all of its words). Answers false, copying nothing, for a null table.
[[nodiscard]] bool HostInitServiceTable(const HostServiceTable* table);

// Forgets the copy: every wrapper then does nothing and answers false, 0 or empty.
void HostResetServiceTable();

// The copied table; all words null before HostInitServiceTable.
const HostServiceTable& HostServices();
