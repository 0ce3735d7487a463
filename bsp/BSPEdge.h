#pragma once
#include <cstdint>

#include "bsp/EdgeStoragePool.h"
#include "foundation/Vectors.h"
#include "foundation/stack"

// Bits of a polygon edge's flag word; each is set and cleared on its own.
constexpr std::uint32_t EdgeSource = 0x1;  // lies on an edge of the host polygon
constexpr std::uint32_t EdgeCrease = 0x2;  // the neighbouring normals differ by the crease angle
constexpr std::uint32_t EdgeCut = 0x8;     // made along a cut, or rebuilt from fragments
constexpr std::uint32_t EdgeHard = 0x10;   // collected as a hard line by the face net
// A cut along a plane through the eye: the frame's edge, or the outline of a polygon in front
// seen edge-on. It bounds what is seen of the polygon but is no line of it; the line there, if
// any, belongs to what lies in front.
constexpr std::uint32_t EdgeViewCut = 0x20;

// The zero plane (0, 0, 0, 0): no beam plane yet.
inline Point4 ZeroPlane() { return Point4::Make(0.0, 0.0, 0.0, 0.0); }

// A directed edge of a polygon of the hidden-surface renderer, with the plane through the eye
// and the edge that bounds the polygon's beam.
struct BSPEdge {
  Point4 from;
  Point4 to;
  std::uint32_t flags = 0;
  Point4 beamPlane = ZeroPlane();

  // Runs the edge the other way: the ends swap and the beam plane turns round; flags stay.
  void Flip();
  // The two ends without their w.
  LineSegment ToLineSegment() const;
};

// Edge arrays are recycled while a renderer frame runs.
template <>
struct StackStorage<BSPEdge> {
  static void* Allocate(std::size_t bytes, std::int32_t slots) {
    return EdgeStoragePool::Take(bytes, slots);
  }
  static void Free(void* block, std::int32_t slots) { EdgeStoragePool::Give(block, slots); }
};
