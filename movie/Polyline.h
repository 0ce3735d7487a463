#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/HostMemory.h"

// Ordered points in output pixels (x right, y down, origin top-left). z is carried along and is
// 0 after smoothing or simplifying. Whether it is closed is an argument of the tools, not stored.
struct Polyline : public Stack<DVector>, public HostAllocated {};

// An ordered list of polylines that owns them: a polyline removed from the list is destroyed.
class PolylineList : public Stack<Polyline*>, public HostAllocated {
 public:
  PolylineList() = default;
  ~PolylineList() { DestroyAll(); }
  PolylineList(const PolylineList&) = delete;
  PolylineList& operator=(const PolylineList&) = delete;

  // Takes the polyline; false (the polyline destroyed) when the list cannot store it.
  bool Add(Polyline* polyline) {
    if (!polyline) return false;
    const std::int32_t before = count;
    Push(polyline);
    if (count > before) return true;
    delete polyline;
    return false;
  }

  void RemoveAndDestroy(std::int32_t index) {
    if (index < 0 || index >= count) return;
    delete data[index];
    RemoveAt(index);
  }

  void DestroyAll() {
    for (std::int32_t i = 0; i < count; ++i) delete data[i];
    Clear();
  }
};
