#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPPolygon.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "host/HostGeneral.h"
#include "host/HostSelection.h"
#include "plugin/ExportSettings.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/BeamTreeScene.h"
#include "tests/support/HostFixture.h"

// Scenes for the beam tree: the eye at the origin looking along +z, polygons facing it with the
// beam planes of their edges, owned by polygon objects that have overlapped selections.
namespace beamtree {

// The rectangle x0..x1 by y0..y1 at depth z, as corners in the order that faces the eye.
inline std::vector<Point4> Rect(double x0, double y0, double x1, double y1, double z) {
  return {P(x0, y0, z), P(x0, y1, z), P(x1, y1, z), P(x1, y0, z)};
}

// Area of a planar polygon in world units (half the length of its Newell vector).
inline double Area(const BSPPolygon& p) {
  double x = 0, y = 0, z = 0;
  for (int k = 0; k < p.edges.count; ++k) {
    const Point4& a = p.edges.data[k].from;
    const Point4& b = p.edges.data[k].to;
    x += (a.y - b.y) * (a.z + b.z);
    y += (a.z - b.z) * (a.x + b.x);
    z += (a.x - b.x) * (a.y + b.y);
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

inline double TotalArea(const Stack<BSPPolygon>& pieces) {
  double sum = 0;
  for (int k = 0; k < pieces.count; ++k) sum += Area(pieces.data[k]);
  return sum;
}

class BeamTreeTest : public HostFixture {
 protected:
  void TearDown() override {
    for (BSPPolyObj* object : objects_) delete object;
    objects_.clear();
    listed_.clear();
    HostFixture::TearDown();
  }

  // A polygon object with its place in the renderer's list.
  BSPPolyObj* Object(int index) {
    BSPPolyObj* object = new BSPPolyObj(nullptr, settings_);
    object->index = index;
    objects_.push_back(object);
    return object;
  }

  // A finished polygon facing the eye, each edge with its beam plane through the eye.
  BSPPolygon Facing(const std::vector<Point4>& corners, BSPPolyObj* owner, int index) {
    BSPPolygon p = PolygonThrough(corners);
    if (!view.IsEyeInFront(p.plane)) p.Flip();
    for (int k = 0; k < p.edges.count; ++k) view.SetEdgePlane(p.edges.data[k], p.centre);
    p.owner = owner;
    p.index = index;
    return p;
  }

  // A source polygon (kept in place for the test) and the copy of it that enters a tree.
  BSPPolygon& Listed(const std::vector<Point4>& corners, BSPPolyObj* owner, int index) {
    listed_.push_back(Facing(corners, owner, index));
    return listed_.back();
  }
  static BSPPolygon CopyOf(BSPPolygon& source) {
    BSPPolygon copy(source);
    copy.source = &source;
    return copy;
  }

  static bool Marked(const BSPPolygon& p) {
    return p.owner && p.owner->overlapped && p.owner->overlapped->IsSelected(p.index);
  }
  static bool Lists(const BSPPolygon& p, const BSPPolygon* occluder) {
    for (int k = 0; k < p.occluders.count; ++k)
      if (p.occluders.data[k] == occluder) return true;
    return false;
  }

  BSPView view{640, 480, nullptr};  // no camera: eye at the origin, nothing clipped
  ExportSettings settings_;
  std::vector<BSPPolyObj*> objects_;
  std::deque<BSPPolygon> listed_;
};

}  // namespace beamtree
