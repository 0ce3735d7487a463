#pragma once

class ExportSettings;

// Fills every stored field of `s` with a value that differs from its default and that the
// export dialog can show as it is, so that a field lost or swapped on its way through a save, a
// load, a copy or the dialog's gadgets shows up. The derived colours follow.
void FillDistinctSettings(ExportSettings& s, const char* outputPath);
