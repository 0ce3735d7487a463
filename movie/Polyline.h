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

  // Destroys every polyline that `drop` picks (and any null entry); the others close up in their
  // order. One pass, where removing them one by one would move the rest of the list each time.
  template <typename Drop>
  void DestroyWhere(Drop drop) {
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      if (!data[i] || drop(*data[i]))
        delete data[i];
      else
        data[kept++] = data[i];
    }
    for (std::int32_t i = kept; i < count; ++i) data[i] = nullptr;
    count = kept;
  }

  void DestroyAll() {
    for (std::int32_t i = 0; i < count; ++i) delete data[i];
    Clear();
  }
};
