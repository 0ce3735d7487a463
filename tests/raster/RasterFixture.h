#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/FrameConverter.h"
#include "movie/HFShape.h"
#include "tests/support/HostFixture.h"

// A frame converter whose depth raster is painted by hand from rows of characters: '.' is the
// background (white, the background identity), every other character an object pixel whose
// colour and identity the character chooses (see Paint).
class RasterFixture : public HostFixture {
 protected:
  // Made after the host is set up, so that its raster gets a real background identity.
  FrameConverter* converterPtr = nullptr;
  ShapeList shapes;

  void SetUp() override;
  void TearDown() override;
  FrameConverter& Converter() const { return *converterPtr; }

  // Sizes the raster to the rows and paints them. In a row, a letter is an object pixel of its
  // own colour and identity; 'w' is an object pixel of exactly the background white; a digit d
  // is an object pixel of colour d with the identity of object 'A'.
  void Paint(const std::vector<std::string>& rows);
  void Size(std::int32_t width, std::int32_t height);
  void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, IdPair id);
  // An identity no scene object and not the background has, one per number.
  IdPair ObjectId(std::int32_t n) const;

  void DeleteShapes();
};

// The points of a contour in twips, its start first.
std::vector<std::pair<std::int32_t, std::int32_t>> ContourTwips(const HFContour& contour);
// Twice the signed area of a closed contour: positive when it runs clockwise on screen.
std::int64_t TwiceArea(const std::vector<std::pair<std::int32_t, std::int32_t>>& points);
