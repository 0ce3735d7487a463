#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/HostFilename.h"
#include "movie/HFAnimation.h"
#include "platform/swfkit/FDT.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

// A host behind the plug-in, character ids from 1, and a scratch directory for movie files.
class MovieFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    FDT::RestartCharacterIds();
    dir_ = FreshTestDirectory("ravelin-movie");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FDT::RestartCharacterIds();
    HostFixture::TearDown();
  }

  std::string PathOf(const char* name) const { return (dir_ / name).string(); }

  // Writes the movie and reads the file back strictly; fails the test when either goes wrong.
  swfread::Movie WriteAndRead(HFAnimation& movie) {
    swfread::Movie read;
    const std::string path = PathOf("movie.swf");
    std::filesystem::remove(path);
    if (!movie.Write(HostFilename(path.c_str()))) {
      ADD_FAILURE() << "no movie written";
      return read;
    }
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile(path, read, error)) << error;
    return read;
  }

  std::filesystem::path dir_;
};

// The depths of the placements of a movie, in file order.
inline std::vector<int> PlacementDepths(const swfread::Movie& movie) {
  std::vector<int> depths;
  for (const auto* t : movie.TagsWithCode(swfread::kPlaceObject2)) depths.push_back(t->place.depth);
  return depths;
}
