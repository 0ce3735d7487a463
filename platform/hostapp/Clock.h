#pragma once
#include <cstdint>

// The host's millisecond timer. Tests set the clock by hand; otherwise it follows a steady clock.
namespace hostapp {

std::int32_t MillisecondsNow();
void SetTestClock(std::int32_t milliseconds);  // from now on the timer answers this value
void AdvanceTestClock(std::int32_t milliseconds);
void UseRealClock();

}  // namespace hostapp
