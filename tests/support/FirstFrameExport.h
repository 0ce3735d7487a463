#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FrameShapes.h"

namespace screen {

// Exports frame 0 of dir/scene.json through the real ravelin binary in the style at width x
// height, with the options besides, to dir/STYLE.swf without a page, and gives the shapes that
// frame places. Fails the running test when the export fails or its movie cannot be read.
std::vector<FrameShape> ExportFirstFrame(const std::filesystem::path& dir, const std::string& style, int width,
                                         int height, const std::string& options);

}  // namespace screen
