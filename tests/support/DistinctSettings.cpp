/*
 * Sets every stored export setting to a value other than its default, for tests that check a field
 * survives a save, a load, a copy or the dialog.
 */
#include "tests/support/DistinctSettings.h"

#include <gtest/gtest.h>

#include "plugin/ExportSettings.h"

void FillDistinctSettings(ExportSettings& s, const char* outputPath) {
  // Defaults first, so any field not set below still holds a known value.
  s.SetDefaults();
  s.firstFrame = 3;
  s.lastFrame = 7;
  s.renderStyle = kStyleFilled;
  s.faceMode = kFaceModeKeepBack;
  s.frameRate = 25;
  s.width = 64;
  s.height = 48;
  // Setting the path can fail, and the test is told when it does.
  EXPECT_TRUE(s.outputPath.SetCString(outputPath));
  s.backgroundColour = FVector(0.25f, 0.5f, 0.75f);
  s.backgroundBrightness = 0.5f;
  s.lineStyle.outlines = 0;
  s.lineStyle.creases = 0;
  s.lineStyle.creaseAngle = 0.25f;
  s.lineStyle.lineWidth = 9;
  s.lineStyle.mergeCoplanar = 1;
  s.lineStyle.lineColour = FVector(0.125f, 0.375f, 0.625f);
  s.lineStyle.lineBrightness = 0.75f;
  s.lineStyle.transparency = 0.5f;
  s.htmlPage = 1;
  s.playerMenu = 1;
  s.playerLoop = 0;
  s.playerPlay = 0;
  s.playerQuality = 10065;
  s.windowMode = 10072;
  s.alignH = 10075;
  s.alignV = 10081;
  // Last, so the derived colours follow the colours and brightnesses just set.
  s.DeriveColours();
}
