/*
 * Keeps one program-wide census: CensusReset zeroes it, CensusAdd sums each renderer's counts into
 * it, and CensusTotals returns a copy. NothingDrawnReason takes the first cause the totals show.
 */
#include "export/DrawCensus.h"

#include "plugin/ExportSettings.h"

namespace {

DrawCensus g_census;

// The four polygon styles; any other style gets the cartoon message below.
bool IsPolygonStyle(std::int32_t style) {
  return style == kStyleWireFrame || style == kStyleHiddenLines || style == kStyleLinesByColour ||
         style == kStyleFilled;
}

}  // namespace

void CensusReset() { g_census = DrawCensus(); }

void CensusAdd(const DrawCensus& counts) {
  g_census.turnedAway += counts.turnedAway;
  g_census.outOfView += counts.outOfView;
  g_census.inView += counts.inView;
}

DrawCensus CensusTotals() { return g_census; }

const char* NothingDrawnReason(const DrawCensus& c, const ExportSettings& settings) {
  // Checked from most drawn to least: any polygon in view means the style, not the scene, made
  // nothing.
  if (c.inView > 0) return "the render style made no line or area of the polygons in view";
  if (c.turnedAway > 0) {
    // What would draw the faces turned away, when anything would.
    if (!IsPolygonStyle(settings.renderStyle))
      return "every polygon in the camera's view faces away from it (as the faces of a closed object do from a "
             "camera inside it); the cartoon styles never draw such faces";
    // With a polygon style, the face-mode hint is given only when the mode is not the one keeping
    // back faces.
    if (settings.faceMode != kFaceModeKeepBack)
      return "every polygon in the camera's view faces away from it (as the faces of a closed object do from a "
             "camera inside it); the face mode that keeps such faces, flipped, draws them";
    return "every polygon in the camera's view faces away from it";
  }
  if (c.outOfView > 0) return "no polygon lies in the camera's view";
  return "the scene has no visible polygon object";
}
