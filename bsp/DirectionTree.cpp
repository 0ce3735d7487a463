#include "bsp/DirectionTree.h"

#include <algorithm>
#include <cmath>

#include "export/OutOfMemory.h"

namespace {

// Room for the walk of the deepest tree: each level of it leaves one cone waiting.
constexpr std::int32_t kWalkRoom = 2 * 64;

constexpr double kPi = 3.14159265358979323846;

double Axis(const DVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

bool DirectionTree::Init(std::int32_t idCount) {
  nodes_.Clear();
  parent_.Clear();
  live_.Clear();
  slots_.Clear();
  filed_.Clear();
  filed_.SetCount(idCount);  // each one not filed
  pending_.Reserve(kWalkRoom);
  return !IsOutOfMemory();
}

std::int32_t DirectionTree::AddTree(const DVector* directions, const std::int32_t* ids, std::int32_t n) {
  if (n <= 0) return -1;
  const std::int32_t begin = slots_.count;
  slots_.MakeRoom(n);
  nodes_.MakeRoom(2 * (n / kLeafSize + 1));
  parent_.MakeRoom(2 * (n / kLeafSize + 1));
  live_.MakeRoom(2 * (n / kLeafSize + 1));
  if (IsOutOfMemory()) return -1;
  for (std::int32_t k = 0; k < n; ++k) slots_.Push(Slot{directions[k], ids[k], 1});
  return Build(begin, begin + n, -1);
}

// Builds the node over slots begin .. end - 1, halving them along the longest side of the box
// around them.
std::int32_t DirectionTree::Build(std::int32_t begin, std::int32_t end, std::int32_t parent) {
  Node node;
  node.begin = begin;
  node.end = end;
  DVector lo = slots_.data[begin].direction, hi = lo, sum;
  for (std::int32_t k = begin; k < end; ++k) {
    const DVector& d = slots_.data[k].direction;
    lo = DVector(std::fmin(lo.x, d.x), std::fmin(lo.y, d.y), std::fmin(lo.z, d.z));
    hi = DVector(std::fmax(hi.x, d.x), std::fmax(hi.y, d.y), std::fmax(hi.z, d.z));
    sum = DVector(sum.x + d.x, sum.y + d.y, sum.z + d.z);
    node.hasZero = node.hasZero || (d.x == 0.0 && d.y == 0.0 && d.z == 0.0);
  }
  // The cone round the mean direction; when the directions cancel out, it takes them all.
  node.axis = Normalize(sum);
  if (node.axis.x != 0.0 || node.axis.y != 0.0 || node.axis.z != 0.0) {
    double angle = 0.0;
    for (std::int32_t k = begin; k < end; ++k) {
      const DVector& d = slots_.data[k].direction;
      if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) continue;
      angle = std::fmax(angle, std::atan2(Length(Cross(node.axis, d)), Dot(node.axis, d)));
    }
    angle += kWidening;
    if (angle < kPi) {
      node.cosAngle = std::cos(angle);
      node.sinAngle = std::sin(angle);
    }
  }
  const std::int32_t at = nodes_.count;
  nodes_.Push(node);
  parent_.Push(parent);
  live_.Push(end - begin <= kLeafSize ? end - begin : 2);
  if (nodes_.count != at + 1 || parent_.count != at + 1 || live_.count != at + 1) return -1;
  if (end - begin <= kLeafSize) {
    for (std::int32_t k = begin; k < end; ++k) filed_.data[slots_.data[k].id] = Filing{k, at};
    return at;
  }
  const DVector size = Minus(hi, lo);
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const std::int32_t middle = begin + (end - begin) / 2;
  std::nth_element(slots_.data + begin, slots_.data + middle, slots_.data + end,
                   [&](const Slot& p, const Slot& q) { return Axis(p.direction, axis) < Axis(q.direction, axis); });
  const std::int32_t left = Build(begin, middle, at);
  const std::int32_t right = left < 0 ? -1 : Build(middle, end, at);
  if (right < 0) return -1;
  nodes_.data[at].left = left;
  nodes_.data[at].right = right;
  return at;
}

void DirectionTree::Remove(std::int32_t id) {
  if (id < 0 || id >= filed_.count) return;
  const Filing filing = filed_.data[id];
  if (filing.slot < 0 || !slots_.data[filing.slot].alive) return;
  slots_.data[filing.slot].alive = 0;
  for (std::int32_t n = filing.leaf; n >= 0 && --live_.data[n] == 0; n = parent_.data[n]) {
  }
}

double DirectionTree::LowerBound(const Node& node, const DVector& u, double length) {
  if (!(length > 0.0)) return 0.0;  // every dot product with a zero direction is 0
  // The direction of the cone nearest to -u lies the cone's angle nearer to it than the axis:
  // its dot product with u is |u| cos(g + a), g the angle from the axis to u and a the cone's.
  // Past -u, when g + a reaches pi, the cone holds -u itself.
  const double cosG = Dot(node.axis, u) / length, sinG = Length(Cross(node.axis, u)) / length;
  const double sinSum = sinG * node.cosAngle + cosG * node.sinAngle;
  double bound = sinSum <= 0.0 ? -length : length * (cosG * node.cosAngle - sinG * node.sinAngle);
  if (node.hasZero) bound = std::fmin(bound, 0.0);
  return bound;
}
