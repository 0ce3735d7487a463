// The vectoriser against a plain implementation of its procedure: whole-raster passes per
// region, recursive span fills, pairwise comparison of border runs. Both must give the same
// shapes, contour for contour, on many random rasters.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/HostBitmap.h"
#include "movie/HFMultiPolygon.h"
#include "movie/HFPolygon.h"
#include "movie/PolylineTools.h"
#include "plugin/ExportSettings.h"
#include "raster/RasterVectorizer.h"
#include "raster/SharedBorders.h"
#include "tests/raster/RasterFixture.h"

namespace {

// ---- The plain procedure -------------------------------------------------------------------

using Inside = std::function<bool(int, int)>;

// Each heading's move is the step to the next pixel, and its left-hand pixel lies on the left of
// that move in a frame whose y grows downward. The left and right fields name the heading after a
// turn that way. For example, 'O' moves x+1, looks at y-1 on its left, and turns to 'N' on the
// left or 'S' on the right.
struct HeadingRow {
  char name;
  int mx, my;   // move
  int lx, ly;   // left-hand pixel
  char left, right;
};
const HeadingRow kHeadings[] = {{'N', 0, -1, -1, 0, 'W', 'O'},
                                {'O', 1, 0, 0, -1, 'N', 'S'},
                                {'S', 0, 1, 1, 0, 'O', 'W'},
                                {'W', -1, 0, 0, 1, 'S', 'N'}};
// Linear lookup; a name not in the table falls back to the first row, 'N'.
const HeadingRow& Row(char h) {
  for (const HeadingRow& r : kHeadings)
    if (r.name == h) return r;
  return kHeadings[0];
}

// For a turn from heading run to heading next, these are the signs of the pixel corner the new
// point goes to, scaled by the walk's distance d from the pixel centre. The eight rows cover every
// left and right turn of the four headings, so each turn adds exactly one point.
struct CornerRow {
  char run, next;
  int sx, sy;
};
const CornerRow kCorners[] = {{'O', 'N', -1, -1}, {'O', 'S', 1, -1}, {'S', 'O', 1, -1},
                              {'S', 'W', 1, 1},   {'W', 'N', -1, 1}, {'W', 'S', 1, 1},
                              {'N', 'O', -1, -1}, {'N', 'W', -1, 1}};

// One straight run: the step count and the next heading.
void Step(char heading, int& x, int& y, const Inside& inside, int& steps, char& next) {
  const HeadingRow& r = Row(heading);
  steps = 0;
  for (;;) {
    // The left check waits for one step on this heading. Right after a left turn, the new
    // left-hand pixel is the pixel the walk just came from, which is inside, so checking at once
    // would turn the walk straight back.
    if (steps >= 1 && inside(x + r.lx, y + r.ly)) {
      next = r.left;
      return;
    }
    // A blocked pixel ahead turns the walk right without moving, so a run can end with zero steps,
    // as on every side of a single pixel.
    if (!inside(x + r.mx, y + r.my)) {
      next = r.right;
      return;
    }
    x += r.mx;
    y += r.my;
    ++steps;
  }
}

// The walk's points, the start point first and the closing corner last.
std::vector<DVector> CompassWalk(int x0, int y0, const Inside& inside, double d, bool asFloat) {
  auto point = [&](double px, double py) {
    return asFloat ? DVector(static_cast<float>(px), static_cast<float>(py), 0.0) : DVector(px, py, 0.0);
  };
  // The walk starts on the first pixel of its part in scan order, whose upper and left neighbours
  // lie outside. Heading 'O' along the top edge therefore begins at the top-left corner, and the
  // outside stays on the walk's left throughout.
  std::vector<DVector> points{point(x0 - d, y0 - d)};
  int x = x0, y = y0;
  char heading = 'O';
  for (;;) {
    int steps = 0;
    char next = 0;
    Step(heading, x, y, inside, steps, next);
    for (const CornerRow& c : kCorners)
      if (c.run == heading && c.next == next) points.push_back(point(x + c.sx * d, y + c.sy * d));
    // Trace for a single pixel: every run has zero steps and turns right, adding the top-right,
    // bottom-right, bottom-left and top-left corners. The turn from 'N' to 'O' back on the start
    // pixel ends the walk, so five points come out, the first and last equal.
    if (x == x0 && y == y0 && next == 'O') break;
    heading = next;
  }
  return points;
}

// done holds the pixels of every region already handled. region holds the one being built and,
// during the hole scan, every part of the rest found so far.
struct PlainContext {
  int width, height;
  std::vector<bool> done, region;
  bool Marked(int x, int y) const { return region[x + y * width]; }
};

// Marks the seed without testing it, then widens it along its row and recurses from each matching
// unmarked pixel in the rows above and below. The result is the seed's 4-connected component of
// unmarked pixels that pass same, and the recursion depth grows with that component.
void SpanFill(PlainContext& c, int x, int y, const std::function<bool(int, int)>& same) {
  c.region[x + y * c.width] = true;
  int left = x, right = x;
  while (left - 1 >= 0 && !c.Marked(left - 1, y) && same(left - 1, y)) c.region[--left + y * c.width] = true;
  while (right + 1 < c.width && !c.Marked(right + 1, y) && same(right + 1, y))
    c.region[++right + y * c.width] = true;
  if (y - 1 >= 0)
    for (int col = left; col <= right; ++col)
      if (!c.Marked(col, y - 1) && same(col, y - 1)) SpanFill(c, col, y - 1, same);
  if (y + 1 < c.height)
    for (int col = left; col <= right; ++col)
      if (!c.Marked(col, y + 1) && same(col, y + 1)) SpanFill(c, col, y + 1, same);
}

// Even-odd: whether the point lies inside the closed polygon.
bool Encloses(const std::vector<DVector>& polygon, double x, double y) {
  bool inside = false;
  // j trails i by one, starting at the last vertex, so the closing edge is tested too. The
  // division runs only when the edge straddles y, so a.y and b.y differ there. The tested pixel
  // centres lie on whole numbers while the outer corners lie on halves, so no vertex sits on the
  // ray.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const DVector &a = polygon[i], &b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void ToPolyline(const std::vector<DVector>& points, Polyline& p) {
  for (const DVector& v : points) p.Push(v);
}

// The smoothing bounds of a walk's points (corners 0.75 from their pixels' centres): each point
// stays beyond the pixel corner it stands for, away from the region (toward it for a hole). A
// region's corner beyond the last column or row moves onto the frame's edge and stays there.
std::vector<SmoothingBound> Bounds(std::vector<DVector>& points, bool hole, int width, int height) {
  std::vector<SmoothingBound> bounds;
  for (DVector& v : points) {
    // Walk points lie 0.75 from a pixel centre on each axis, so the fractional part tells the
    // side. For pixel 3, the point 3.75 has 0.75 and gives +1, while 2.25 has 0.25 and gives -1.
    // The limit, 0.25 back, is the pixel corner 3.5 or 2.5.
    const int sx = v.x - std::floor(v.x) > 0.5 ? 1 : -1, sy = v.y - std::floor(v.y) > 0.5 ? 1 : -1;
    SmoothingBound b{DVector(v.x - 0.25 * sx, v.y - 0.25 * sy, 0.0), std::int8_t(hole ? -sx : sx),
                     std::int8_t(hole ? -sy : sy)};
    // Example: with width 8, a point at 7.75 has limit 7.5, which is 8 - 0.5, so both move to 8.
    // Only the right and bottom edges are treated so. Points change in place, which is why
    // ToPolyline runs after Bounds.
    if (!hole && sx > 0 && b.limit.x == width - 0.5) v.x = b.limit.x = width;
    if (!hole && sy > 0 && b.limit.y == height - 0.5) v.y = b.limit.y = height;
    bounds.push_back(b);
  }
  return bounds;
}

std::vector<HFObject*> PlainFillRegions(FrameConverter& conv) {
  const ZBuffer& z = conv.zbuffer;
  // Both masks start false and hold width times height flags, indexed as x + y * width.
  PlainContext c{z.width, z.height, std::vector<bool>(z.width * z.height), std::vector<bool>(z.width * z.height)};
  std::vector<HFObject*> out;
  auto colourAt = [&](int x, int y) {
    std::uint16_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(z.colour->GetPixel(x, y, r, g, b));
    return std::vector<float>{float(r), float(g), float(b)};
  };
  // Scan order makes each region's first pixel the walk's start, and shapes come out in that
  // order, which the test compares index by index.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (c.done[x + y * c.width]) continue;
      const std::vector<float> colour = colourAt(x, y);
      // Regions are 4-connected runs of equal colour; identity plays no part in them.
      auto same = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < c.width && py < c.height && colourAt(px, py) == colour;
      };
      HFMultiPolygon* shape = nullptr;
      // The region's outer border along the pixel edges.
      const std::vector<DVector> outer = CompassWalk(x, y, same, 0.5, false);
      // Only the seed pixel's identity decides whether the region gets a shape; a background
      // region is still span-filled, so its pixels count as done.
      if (z.IdEquals(x, y, z.background) == 0) {
        Polyline p;
        std::vector<DVector> points = CompassWalk(x, y, same, 0.75, true);
        const std::vector<SmoothingBound> bounds = Bounds(points, false, c.width, c.height);
        ToPolyline(points, p);
        // Drops the closing copy of the start point before smoothing; the first smoothed point is
        // pushed again afterwards to close the ring.
        p.count -= 1;
        SmoothPolyline(p, 1, bounds.data());
        if (p.count > 0) p.Push(DVector(p.data[0]));
        if (IsValidPolyline(p)) shape = PolylineToHFMultiPolygon(p);
        if (shape) {
          shape->SetFillColor(RGBA{std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]), 255});
          shape->lineWidth = 0;
        }
      }
      SpanFill(c, x, y, same);
      // Copying the region into done keeps any later pixel of it from starting another walk.
      for (int i = 0; i < c.width * c.height; ++i)
        if (c.region[i]) c.done[i] = true;
      if (shape) {
        // Pixels outside the region form the inside of a possible hole, so each 4-connected part
        // of the rest of the frame is walked once.
        auto hole = [&](int px, int py) {
          return px >= 0 && py >= 0 && px < c.width && py < c.height && !c.Marked(px, py);
        };
        for (int hy = 0; hy < c.height; ++hy)
          for (int hx = 0; hx < c.width; ++hx) {
            if (c.Marked(hx, hy)) continue;
            std::vector<DVector> points = CompassWalk(hx, hy, hole, 0.75, true);
            // Drops the closing duplicate of the start point, as for the outer ring.
            points.pop_back();
            bool border = false;
            // Only a part with a pixel in the first or last row or column reaches these bounds.
            // Column 0 gives -0.75 and column width-1 gives width-0.25, while column 1 gives only
            // 0.25.
            for (const DVector& v : points)
              border = border || v.x <= 0 || v.y <= 0 || v.x >= c.width - 1 || v.y >= c.height - 1;
            // A part that the outer border already leaves out (it reaches the outside through
            // a corner where the region touches itself diagonally) is no hole.
            if (!border && Encloses(outer, hx, hy)) {
              Polyline p;
              const std::vector<SmoothingBound> bounds = Bounds(points, true, c.width, c.height);
              ToPolyline(points, p);
              SmoothPolyline(p, 1, bounds.data());
              if (p.count > 0) {
                p.Push(DVector(p.data[0]));
                // Each hole is closed, then reversed so that it runs opposite to the outer ring,
                // and goes into a new contour of the same shape.
                ReversePolyline(p);
                shape->NewContour();
                AddPolylineContour(p, shape);
              }
            }
            // The always-true test still stops at marked pixels, so this marks exactly the part
            // just walked, and the scan skips the rest of its pixels.
            SpanFill(c, hx, hy, [&](int, int) { return true; });
          }
        out.push_back(shape);
      }
      // Clears the mask for the next region; done keeps the record.
      std::fill(c.region.begin(), c.region.end(), false);
    }
  return out;
}

// The border runs of every object region, before the shared-border scans.
std::vector<LineSegment> PlainBorderRuns(FrameConverter& conv) {
  const ZBuffer& z = conv.zbuffer;
  PlainContext c{z.width, z.height, std::vector<bool>(z.width * z.height), std::vector<bool>(z.width * z.height)};
  std::vector<LineSegment> segments;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (c.done[x + y * c.width]) continue;
      // Regions here are 4-connected runs of equal identity, not of equal colour.
      const IdPair id = z.IdAt(x, y);
      auto same = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < c.width && py < c.height && IdPair::Equals(z.IdAt(px, py), id);
      };
      if (IdPair::Differs(id, z.background)) {
        const std::vector<DVector> points = CompassWalk(x, y, same, 0.5, false);
        // Emits one segment per pair of consecutive corners, the closing one included, so a single
        // pixel gives four unit segments.
        for (std::size_t i = 1; i < points.size(); ++i) segments.push_back(LineSegment{points[i - 1], points[i]});
      }
      SpanFill(c, x, y, same);
      for (int i = 0; i < c.width * c.height; ++i)
        if (c.region[i]) c.done[i] = true;
      std::fill(c.region.begin(), c.region.end(), false);
    }
  return segments;
}

// Ends are compared exactly and in either order, since two neighbouring regions, each walked with
// the outside on its left, cross their common border in opposite directions.
bool SameEnds(const LineSegment& s, const LineSegment& t) {
  auto eq = [](const DVector& a, const DVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  return (eq(s.a, t.a) && eq(s.b, t.b)) || (eq(s.a, t.b) && eq(s.b, t.a));
}

// Pass one keeps a run only if a copy comes later; pass two drops a run if a copy comes later. Two
// copies become the first one. Three become the first two, then only the second. Four become
// three, then one. Runs seen once, such as borders with the background or the frame, go.
void PlainSharedBorders(std::vector<LineSegment>& s) {
  for (std::size_t i = 0; i < s.size();) {
    bool later = false;
    for (std::size_t j = i + 1; j < s.size() && !later; ++j) later = SameEnds(s[i], s[j]);
    if (later) ++i;
    else s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < s.size();) {
    bool later = false;
    for (std::size_t j = i + 1; j < s.size() && !later; ++j) later = SameEnds(s[i], s[j]);
    if (later) s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
}

std::vector<HFObject*> PlainOutlines(FrameConverter& conv) {
  std::vector<LineSegment> runs = PlainBorderRuns(conv);
  PlainSharedBorders(runs);
  Stack<LineSegment> segments;
  for (const LineSegment& s : runs) segments.Push(s);
  conv.coverage.ClipToUncoveredCross(segments);
  PolylineList lines;
  ChainSegments(segments, lines, 1e-4);
  std::vector<HFObject*> out;
  for (std::int32_t i = 0; i < lines.count; ++i) {
    Polyline& p = *lines.data[i];
    SmoothPolyline(p, 0);
    if (!IsValidPolyline(p)) continue;
    HFPolygon* shape = PolylineToHFPolygon(p);
    if (!shape) continue;
    // The outline is a stroke only: no fill, the line colour from the settings, and width 20, the
    // values the outline test checks.
    shape->fillType = FillType::None;
    shape->SetLineColor(conv.settings->lineStyle.lineRGBA);
    shape->lineWidth = 20;
    out.push_back(shape);
  }
  return out;
}

// ---- Random rasters -------------------------------------------------------------------------

class VectorizerReferenceTest : public RasterFixture {
 protected:
  ExportSettings settings;
  // A fixed seed gives the same rasters on every run, so a failing raster shown in a trace comes
  // back each time.
  std::mt19937 random{20261215};

  void SetUp() override {
    RasterFixture::SetUp();
    settings.lineStyle.lineRGBA = RGBA{10, 20, 30, 255};
    // The converter keeps a pointer to this member. The green value 20 of this line colour is what
    // the outline test checks.
    Converter().settings = &settings;
  }

  // Both bounds are inclusive.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

  // Paints a raster of one of several kinds: noise of few colours (corner-touching regions,
  // tiny holes), nested rectangles and rings (holes in holes, regions on the borders), or
  // blobs on the background. Colour c carries identity c, except that in some rasters the
  // identities are drawn apart from the colours, or some colours are the background's.
  void RandomRaster(int kind) {
    // A frame one pixel wide or high is possible.
    const int w = Uniform(1, 36), h = Uniform(1, 28);
    Size(w, h);
    std::vector<int> paint(w * h, 0);
    // Paint value 0 is the background; 1 up to colours are object colours.
    const int colours = Uniform(2, 4);
    if (kind == 0) {
      for (int& p : paint) p = Uniform(0, colours - 1);
    } else if (kind == 1) {
      for (int n = Uniform(1, 7); n > 0; --n) {
        // Rectangles may start up to two pixels beyond the top-left and run past the frame; the
        // loops clip them. A thick of 0 paints a solid rectangle, otherwise only a ring of that
        // thickness.
        const int x0 = Uniform(-2, w - 1), y0 = Uniform(-2, h - 1);
        const int x1 = Uniform(x0, x0 + w / 2 + 2), y1 = Uniform(y0, y0 + h / 2 + 2);
        const int colour = Uniform(0, colours - 1), thick = Uniform(0, 2);
        for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
          for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
            const bool edge = x - x0 < thick || x1 - x < thick || y - y0 < thick || y1 - y < thick;
            if (thick == 0 || edge) paint[x + y * w] = colour;
          }
      }
    } else {
      for (int n = Uniform(1, 5); n > 0; --n) {
        int x = Uniform(0, w - 1), y = Uniform(0, h - 1);
        // Random walks paint colours 1 up to colours, never the background, and clamping keeps
        // them in the frame.
        const int colour = Uniform(1, colours);
        for (int steps = Uniform(1, w * h); steps > 0; --steps) {
          paint[x + y * w] = colour;
          const int dir = Uniform(0, 3);
          x = std::clamp(x + (dir == 0) - (dir == 1), 0, w - 1);
          y = std::clamp(y + (dir == 2) - (dir == 3), 0, h - 1);
        }
      }
    }
    // Mode 0 ties identity to paint. Mode 1 draws identities apart from colour: objects 1 or 2, or
    // background one time in four. Mode 2 clears the identity of about one pixel in ten.
    const int idMode = Uniform(0, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int c = paint[x + y * w];
        IdPair id = c == 0 ? Converter().zbuffer.background : ObjectId(c);
        if (idMode == 1) id = Uniform(0, 3) == 0 ? Converter().zbuffer.background : ObjectId(Uniform(1, 2));
        if (idMode == 2 && Uniform(0, 9) == 0) id = IdPair{};  // no identity at all
        // Red 40*c keeps object colours at 160 or less, so Describe can tell them from the white
        // background and recover c as r/40.
        if (c == 0) SetPixel(x, y, 255, 255, 255, id);
        else SetPixel(x, y, static_cast<std::uint8_t>(40 * c), static_cast<std::uint8_t>(90 + c), 3, id);
      }
    if (Uniform(0, 2) == 0)
      for (int n = Uniform(1, 6); n > 0; --n) Converter().coverage.Set(Uniform(0, w - 1), Uniform(0, h - 1));
  }

  // Draws the raster as text for failure traces, one digit per object pixel and '.' for the
  // background.
  std::string Describe() const {
    const ZBuffer& z = Converter().zbuffer;
    std::string s = std::to_string(z.width) + "x" + std::to_string(z.height) + "\n";
    for (int y = 0; y < z.height; ++y) {
      for (int x = 0; x < z.width; ++x) {
        std::uint16_t r, g, b;
        EXPECT_TRUE(z.colour->GetPixel(x, y, r, g, b));
        s += r == 255 ? '.' : static_cast<char>('0' + r / 40);
      }
      s += '\n';
    }
    return s;
  }
};

// The trace prints both contours as twip points. An ASSERT failure returns only from this helper,
// so a count mismatch skips the record comparison.
void ExpectSameContour(const HFContour& a, const HFContour& b) {
  auto text = [](const HFContour& c) {
    std::string t;
    for (const auto& [x, y] : ContourTwips(c)) t += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return t;
  };
  SCOPED_TRACE("got " + text(a) + "\nwant " + text(b));
  ASSERT_EQ(a.records.Count(), b.records.Count());
  // Records must agree one by one in kind and delta, so the same outline with another start point
  // or direction counts as different.
  for (std::size_t i = 0; i < a.records.Count(); ++i) {
    EXPECT_EQ(a.records[i].straight, b.records[i].straight);
    EXPECT_EQ(a.records[i].dx, b.records[i].dx);
    EXPECT_EQ(a.records[i].dy, b.records[i].dy);
  }
}

// The plain shapes belong to this vector and are deleted here; the vectoriser's shapes are
// released by DeleteShapes.
void DeleteAll(std::vector<HFObject*>& shapes) {
  for (HFObject* s : shapes) delete s;
  shapes.clear();
}

TEST_F(VectorizerReferenceTest, FillRegionsMatchThePlainProcedure) {
  for (int round = 0; round < 600; ++round) {
    // Rounds cycle through the three raster kinds.
    RandomRaster(round % 3);
    std::vector<HFObject*> expected = PlainFillRegions(Converter());
    ASSERT_EQ(RasterVectorizer::VectorizeFillRegions(Converter(), shapes, 42, 56), 1);
    SCOPED_TRACE(Describe());
    ASSERT_EQ(static_cast<std::size_t>(shapes.count), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // The plain side makes only HFMultiPolygon, and the vectoriser's shapes are cast the same
      // way.
      const auto& a = *static_cast<const HFMultiPolygon*>(shapes.data[i]);
      const auto& b = *static_cast<const HFMultiPolygon*>(expected[i]);
      ASSERT_EQ(a.ContourCount(), b.ContourCount()) << "shape " << i;
      EXPECT_EQ(a.fillColour.r, b.fillColour.r);
      EXPECT_EQ(a.fillColour.g, b.fillColour.g);
      EXPECT_EQ(a.fillColour.b, b.fillColour.b);
      EXPECT_EQ(a.lineWidth, b.lineWidth);
      for (std::size_t k = 0; k < a.ContourCount(); ++k) {
        SCOPED_TRACE("shape " + std::to_string(i) + " contour " + std::to_string(k));
        ExpectSameContour(*a.ContourAt(k), *b.ContourAt(k));
      }
    }
    DeleteAll(expected);
    DeleteShapes();
    // Stops at the first failing raster so that one trace is reported, not hundreds.
    if (HasFailure()) return;
  }
}

TEST_F(VectorizerReferenceTest, OutlinesMatchThePlainProcedure) {
  for (int round = 0; round < 600; ++round) {
    RandomRaster(round % 3);
    std::vector<HFObject*> expected = PlainOutlines(Converter());
    ASSERT_EQ(RasterVectorizer::VectorizeOutlines(Converter(), shapes, 84, 100), 1);
    SCOPED_TRACE(Describe());
    ASSERT_EQ(static_cast<std::size_t>(shapes.count), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& a = *static_cast<const HFPolygon*>(shapes.data[i]);
      const auto& b = *static_cast<const HFPolygon*>(expected[i]);
      EXPECT_EQ(a.fillType, FillType::None);
      EXPECT_EQ(a.lineWidth, 20);
      // Green 20 comes from the line colour set in SetUp.
      EXPECT_EQ(a.lineColour.g, 20);
      ExpectSameContour(a.Contour(), b.Contour());
    }
    DeleteAll(expected);
    DeleteShapes();
    if (HasFailure()) return;
  }
}

// Lists of runs with many repeats, some reversed, up to four copies of a run, and end points
// that agree on one axis only.
TEST_F(VectorizerReferenceTest, SharedBordersMatchThePairwiseScans) {
  for (int round = 0; round < 300; ++round) {
    std::vector<LineSegment> plain;
    // x values end in -0.5 and y values in +0.5 within a small spread, so shared end points and
    // ends that agree on one axis are common. About one in three segments copies an earlier one,
    // half of those reversed.
    const int n = Uniform(0, 60), spread = Uniform(1, 5);
    for (int i = 0; i < n; ++i) {
      LineSegment s{DVector(Uniform(0, spread) - 0.5, Uniform(0, spread) + 0.5, 0.0),
                    DVector(Uniform(0, spread) - 0.5, Uniform(0, spread) + 0.5, 0.0)};
      if (!plain.empty() && Uniform(0, 2) == 0) {
        s = plain[Uniform(0, static_cast<int>(plain.size()) - 1)];
        if (Uniform(0, 1)) std::swap(s.a, s.b);
      }
      plain.push_back(s);
    }
    // The stack takes the list before PlainSharedBorders edits it in place. KeepSharedBorders must
    // leave the same runs in the same order, compared on x and y only.
    Stack<LineSegment> sorted;
    for (const LineSegment& s : plain) sorted.Push(s);
    PlainSharedBorders(plain);
    ASSERT_TRUE(KeepSharedBorders(sorted));
    ASSERT_EQ(static_cast<std::size_t>(sorted.count), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(sorted.data[i].a.x, plain[i].a.x);
      EXPECT_EQ(sorted.data[i].a.y, plain[i].a.y);
      EXPECT_EQ(sorted.data[i].b.x, plain[i].b.x);
      EXPECT_EQ(sorted.data[i].b.y, plain[i].b.y);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
