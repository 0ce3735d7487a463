/*
 * Exports frame 0 of a scene with the real binary and reads back the shapes that frame places.
 */
#include "tests/support/FirstFrameExport.h"

#include <gtest/gtest.h>

#include "tests/support/RunCommand.h"

namespace screen {

std::vector<FrameShape> ExportFirstFrame(const std::filesystem::path& dir, const std::string& style, int width,
                                         int height, const std::string& options) {
  const std::filesystem::path movie = dir / (style + ".swf");
  // The movie path is single-quoted for the shell, and first and last frame 0 keep the export to
  // one frame.
  const CommandResult run =
      RunRavelin(dir, "", "scene.json --style " + style + " --width " + std::to_string(width) + " --height " +
                              std::to_string(height) + " --first-frame 0 --last-frame 0 " + options +
                              " --no-html --overwrite --output '" + movie.string() + "'");
  EXPECT_EQ(run.status, 0) << style << " " << options << "\n" << run.output;
  // A failed export also fails the test here when the movie cannot be read.
  return FirstFrameShapes(ReadMovie(movie.string()));
}

}  // namespace screen
