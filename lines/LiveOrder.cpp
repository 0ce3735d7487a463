#include "lines/LiveOrder.h"

namespace {
std::int32_t LowBit(std::int32_t k) { return k & -k; }
}  // namespace

void LiveOrder::Clear() {
  tree_.Clear();
  live_.Clear();
  liveCount_ = 0;
}

std::int32_t LiveOrder::Prefix(std::int32_t n) const {
  std::int32_t sum = 0;
  for (std::int32_t k = n; k > 0; k -= LowBit(k)) sum += tree_.data[k - 1];
  return sum;
}

bool LiveOrder::Append() {
  const std::int32_t k = tree_.count + 1;
  // The new node covers (k - lowbit(k), k]: the live slots already in that range, plus itself.
  const std::int32_t value = 1 + Prefix(k - 1) - Prefix(k - LowBit(k));
  tree_.Push(value);
  if (tree_.count != k) return false;
  live_.Push(1);
  if (live_.count != k) {
    tree_.RemoveSwap(k - 1);
    return false;
  }
  ++liveCount_;
  return true;
}

void LiveOrder::Remove(std::int32_t slot) {
  if (!IsLive(slot)) return;
  live_.data[slot] = 0;
  --liveCount_;
  for (std::int32_t k = slot + 1; k <= tree_.count; k += LowBit(k)) --tree_.data[k - 1];
}

std::int32_t LiveOrder::SlotAt(std::int32_t position) const {
  if (position < 0 || position >= liveCount_) return -1;
  std::int32_t step = 1;
  while (step * 2 <= tree_.count) step *= 2;
  // Descend to the largest k whose prefix holds at most `position` live slots.
  std::int32_t k = 0, remaining = position;
  for (; step > 0; step /= 2) {
    const std::int32_t next = k + step;
    if (next <= tree_.count && tree_.data[next - 1] <= remaining) {
      k = next;
      remaining -= tree_.data[next - 1];
    }
  }
  return k;  // slot k (0-based) is the (position + 1)-th live one
}
