#pragma once
#include <cstdint>

#include "bsp/IndexTable.h"
#include "bsp/ShapeBucket.h"
#include "bsp/ShapeBucketKey.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "plugin/ExportSettings.h"

class HFObject;

// The visible lines of one frame, filed by style as the objects' output routines hand them in,
// and the shape building at the frame's end: the lists are projected onto the movie's pixel
// grid, cleaned per render style, chained or traced, and made into shapes in bucket order.
// Lives for one frame.
class ShapeBucketList {
 public:
  // The shape building's share of the frame's progress.
  static constexpr std::int32_t kProgressFrom = 75;
  static constexpr std::int32_t kProgressTo = 100;

  // Keeps a copy of the frame's settings, which name the export to ask for a cancel.
  explicit ShapeBucketList(const ExportSettings& settings);
  ShapeBucketList(const ShapeBucketList&) = delete;
  ShapeBucketList& operator=(const ShapeBucketList&) = delete;

  // Files a copy of the list as one batch of the bucket of the key's style, which is made when
  // there is none yet. An empty list files nothing.
  void AddSegments(const Stack<LineSegment>& list, const ShapeBucketKey& key);
  // The same for a list its caller is done with: the batch takes over its storage instead of a
  // copy. The list is left empty when it was filed.
  void AddSegments(Stack<LineSegment>&& list, const ShapeBucketKey& key);
  // The same for a fill's border, with the stretches of it (a part of the list) that its
  // outline leaves undrawn; their storage is taken over too.
  void AddSegments(Stack<LineSegment>&& list, Stack<LineSegment>&& unstroked, const ShapeBucketKey& key);

  // Projects both ends of every segment in place: pixels from the top-left corner, y down, the
  // camera depth kept in z. Ends in front of the camera (depth above 0) are divided by their
  // depth; the others keep their camera x and y unscaled.
  void ProjectToScreen(const DMatrix& worldToCamera, float scale, std::int32_t width, std::int32_t height);

  // Makes the shapes of the render style (10037 and 10039 outlines, 10041 lines by colour,
  // 10043 filled areas with their lines; any other style nothing) and appends them to shapes,
  // which owns them. A cancel stops at the next batch; shapes made stay.
  void BuildShapes(std::int32_t renderStyle, Stack<HFObject*>& shapes);
  // Outlines (10037 and 10039); withInner (10039) also draws the inner lines, each once.
  void BuildOutlineShapes(Stack<HFObject*>& shapes, bool withInner = false);
  void BuildLineShapes(Stack<HFObject*>& shapes);
  void BuildFilledShapes(Stack<HFObject*>& shapes);

  Stack<ShapeBucket> buckets;
  ExportSettings settings;

 private:
  std::int32_t FindBucket(const ShapeBucketKey& key) const;
  // Files segments (not empty) as one batch, taking their storage; they stay when it fails.
  void FileBatch(Stack<LineSegment>& segments, Stack<LineSegment>* unstroked, const ShapeBucketKey& key);
  static std::uint64_t StyleHash(const ShapeBucketKey& key);
  // Progress for item of count in from..to, then the cancel test: true to stop.
  bool Step(std::int32_t item, std::int32_t count, std::int32_t from, std::int32_t to) const;
  std::int32_t CountBatches(bool (*takes)(std::int32_t kind)) const;

  IndexTable byStyle_;
};
