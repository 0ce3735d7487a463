#pragma once
#include "bsp/SegmentBatch.h"
#include "bsp/ShapeBucketKey.h"
#include "foundation/stack"

// The line lists of one style, in the order they were filed. The key's source is that of the
// first batch.
struct ShapeBucket {
  ShapeBucketKey key;
  Stack<SegmentBatch> batches;
};
