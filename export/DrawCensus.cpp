#include "export/DrawCensus.h"

#include "plugin/ExportSettings.h"

namespace {

DrawCensus g_census;

bool IsPolygonStyle(std::int32_t style) {
  return style == kStyleWireFrame || style == kStyleHiddenLines || style == kStyleLinesByColour ||
         style == kStyleFilled;
}

// What would draw the faces turned away, when anything would.
std::string TurnedAwayHint(const ExportSettings& settings) {
  if (!IsPolygonStyle(settings.renderStyle)) return "; the cartoon styles never draw such faces";
  if (settings.faceMode != kFaceModeKeepBack) return "; the face mode that keeps such faces, flipped, draws them";
  return "";
}

}  // namespace

void CensusReset() { g_census = DrawCensus(); }

void CensusAdd(const DrawCensus& counts) {
  g_census.turnedAway += counts.turnedAway;
  g_census.outOfView += counts.outOfView;
  g_census.inView += counts.inView;
}

DrawCensus CensusTotals() { return g_census; }

std::string NothingDrawnMessage(const DrawCensus& c, const ExportSettings& settings) {
  std::string why;
  if (c.inView > 0)
    why = "the render style made no line or area of the polygons in view";
  else if (c.turnedAway > 0)
    why = "every polygon in the camera's view faces away from it (as the faces of a closed object do from a "
          "camera inside it)" + TurnedAwayHint(settings);
  else if (c.outOfView > 0)
    why = "no polygon lies in the camera's view";
  else
    why = "the scene has no visible polygon object";
  return "Ravelin: no frame of the movie draws anything, so it shows only the background: " + why;
}
