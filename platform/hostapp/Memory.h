#pragma once
#include <cstddef>
#include <cstdint>

// The host allocator that every allocation of the plug-in goes through, with fault injection so
// that tests can drive every out-of-memory path.
namespace hostapp {

void* Allocate(std::size_t size);  // null on failure; 0 bytes are taken as 1
void Release(void* block);

// Fault injection. FailAllocationNumber(n): the n-th allocation from now fails (1 = the next),
// and only that one. FailAboveBudget(bytes): every allocation that would take the live total
// above the budget fails. ResetAllocationFaults() turns both off.
void FailAllocationNumber(std::int64_t n);
void FailAboveBudget(std::size_t bytes);
void FailAllAllocations();
void ResetAllocationFaults();

std::int64_t LiveAllocations();     // blocks handed out and not yet released
std::size_t LiveAllocatedBytes();
std::int64_t FailedAllocations();   // failures since the last reset

}  // namespace hostapp
