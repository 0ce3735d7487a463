#include <gtest/gtest.h>

#include "export/OutOfMemory.h"
#include "movie/HFMultiPolygon.h"
#include "movie/HFPolygon.h"
#include "platform/hostapp/Memory.h"
#include "plugin/ExportSettings.h"
#include "raster/RasterVectorizer.h"
#include "tests/support/AllocationSweep.h"
#include "tests/raster/RasterFixture.h"

namespace {

using Stage = std::int32_t (*)(FrameConverter&, ShapeList&, std::int32_t, std::int32_t);

struct MemoryCase {
  const char* name;
  Stage stage;
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// Every allocation of a stage failing in turn: the stage either gets through untouched by the
// fault and makes every shape, or it answers 0 with the out-of-memory flag raised, so the
// export stops instead of showing a frame with shapes or holes missing. Nothing leaks.
class VectorizerMemoryTest : public RasterFixture, public ::testing::WithParamInterface<MemoryCase> {
 protected:
  ExportSettings settings;
};

// A ring with two holes, a patch in one of them, and borders shared between objects.
const std::vector<std::string> kRows = {"........", ".aaaaaa.", ".a..a.a.", ".a.b.aa.",
                                        ".aaaaaa.", ".ccdddd.", "........"};

std::size_t ContourTotal(const ShapeList& shapes) {
  std::size_t total = 0;
  for (std::int32_t i = 0; i < shapes.count; ++i)
    if (auto* m = dynamic_cast<const HFMultiPolygon*>(shapes.data[i])) total += m->ContourCount();
    else total += 1;
  return total;
}

TEST_P(VectorizerMemoryTest, FailedAllocationEndsTheStageAndRaisesTheFlag) {
  Converter().settings = &settings;
  Paint(kRows);
  ASSERT_EQ(GetParam().stage(Converter(), shapes, 0, 100), 1);
  const std::int32_t shapeCount = shapes.count;
  const std::size_t contours = ContourTotal(shapes);
  ASSERT_GT(shapeCount, 0);
  DeleteShapes();

  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    const std::int32_t result = GetParam().stage(Converter(), shapes, 0, 100);
    step.Disarm();
    if (step.Failed()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(IsOutOfMemory());
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(shapes.count, shapeCount);
      EXPECT_EQ(ContourTotal(shapes), contours);
    }
    DeleteShapes();
  });
}

INSTANTIATE_TEST_SUITE_P(Stages, VectorizerMemoryTest,
                         ::testing::Values(MemoryCase{"FillRegions", &RasterVectorizer::VectorizeFillRegions},
                                           MemoryCase{"Outlines", &RasterVectorizer::VectorizeOutlines}),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
