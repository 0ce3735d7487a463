/*
 * Builds a frame converter for raster tests, hand-paints its depth raster from character rows, and
 * turns contours into absolute points whose signed area can be checked. SetUp makes the converter
 * after the host fixture is up, and TearDown frees the collected shapes and the converter before
 * the host goes down. Paint calls Size first, so the raster and coverage mask match the rows
 * before any pixel is set.
 */
#include "tests/raster/RasterFixture.h"

#include "host/HostBitmap.h"
#include "movie/HFObject.h"

void RasterFixture::SetUp() {
  HostFixture::SetUp();
  converterPtr = new FrameConverter;
  ASSERT_NE(converterPtr, nullptr);
}

void RasterFixture::TearDown() {
  // The fixture owns every collected shape: each is deleted, then the list is emptied.
  DeleteShapes();
  delete converterPtr;
  converterPtr = nullptr;
  HostFixture::TearDown();
}

void RasterFixture::DeleteShapes() {
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  shapes.Clear();
}

void RasterFixture::Size(std::int32_t width, std::int32_t height) {
  ASSERT_EQ(Converter().zbuffer.Init(width, height), 1);
  Converter().zbuffer.Clear();
  Converter().coverage.width = width;
  Converter().coverage.height = height;
  Converter().coverage.Empty();
}

IdPair RasterFixture::ObjectId(std::int32_t n) const {
  IdPair id{-1000 - n, 77};
  // If the number's identity happens to equal the background's, hi becomes 78, so no painted pixel
  // reads as background.
  if (!IdPair::Differs(id, Converter().zbuffer.background)) id.hi = 78;
  return id;
}

void RasterFixture::SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b, IdPair id) {
  ZBuffer& z = Converter().zbuffer;
  ASSERT_TRUE(z.colour->SetPixel(x, y, r, g, b));
  z.ids[x + y * z.width] = id;
}

void RasterFixture::Paint(const std::vector<std::string>& rows) {
  const auto height = static_cast<std::int32_t>(rows.size());
  // Width comes from the first row; at() throws on an empty list or a row shorter than the first.
  const auto width = static_cast<std::int32_t>(rows.at(0).size());
  Size(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const unsigned char c = static_cast<unsigned char>(rows[y].at(x));
      if (c == '.') continue;
      if (c == 'w') {
        SetPixel(x, y, 255, 255, 255, ObjectId('w'));
      } else if (c >= '0' && c <= '9') {
        // A digit d gives red 20 * d (e.g. '3' gives 60), and every digit shares the identity of
        // 'A'.
        SetPixel(x, y, static_cast<std::uint8_t>(20 * (c - '0')), 7, 9, ObjectId('A'));
      } else {
        SetPixel(x, y, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(2 * c),
                 static_cast<std::uint8_t>(c / 2), ObjectId(c));
      }
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>> ContourTwips(const HFContour& contour) {
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  std::int32_t x = 0, y = 0;
  for (std::size_t i = 0; i < contour.records.Count(); ++i) {
    const ContourEdge& e = contour.records[i];
    // The first record is the absolute start; later ones are offsets added to the running point.
    if (i == 0) {
      x = e.dx;
      y = e.dy;
    } else {
      x += e.dx;
      y += e.dy;
    }
    points.emplace_back(x, y);
  }
  return points;
}

std::int64_t TwiceArea(const std::vector<std::pair<std::int32_t, std::int32_t>>& p) {
  std::int64_t sum = 0;
  // Sums consecutive pairs only, with no closing term, so the last point must repeat the first.
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    sum += std::int64_t{p[i].first} * p[i + 1].second - std::int64_t{p[i + 1].first} * p[i].second;
  return sum;
}
