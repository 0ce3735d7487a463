#pragma once
#include <cstdint>

struct ExportSettings;

// What the renderers found of the scene's polygons over one export: how many lay wholly out of
// the camera's view, how many of the others turned their backs to it and were dropped, and how
// many were in view and drawn. An export whose frames draw nothing is told why from it.
// Program-wide, like the progress meter; only the export worker counts, and a new export starts
// it again.
struct DrawCensus {
  std::int64_t turnedAway = 0;
  std::int64_t outOfView = 0;
  std::int64_t inView = 0;
};

void CensusReset();
void CensusAdd(const DrawCensus& counts);
DrawCensus CensusTotals();

// Why an export none of whose frames drew anything shows only the background, from the counts:
// faces turned away (and what would draw them), nothing in view, or no polygons at all.
const char* NothingDrawnReason(const DrawCensus& counts, const ExportSettings& settings);
