#include "export/Progress.h"

// Placeholder until the worker thread type lands: nothing can be cancelled yet.
bool BreakRequested(const ExportSettings*) { return false; }
