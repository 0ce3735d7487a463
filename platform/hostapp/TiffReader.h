#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hostapp {

// An RGB image, 8 bits a channel, rows from the top.
struct RgbImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;   // width × height × 3 bytes
};

// Reads the first image of an uncompressed baseline TIFF file (either byte order) with 8-bit RGB
// or RGBA samples, interleaved, in strips; alpha is dropped. Answers false for any other file,
// and for a file whose fields or strips do not fit it.
bool ReadTiff(const std::string& path, RgbImage& image);
bool DecodeTiff(const std::vector<std::uint8_t>& file, RgbImage& image);

}  // namespace hostapp
