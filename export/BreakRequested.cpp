/*
 * Reports a cancel only from a running worker; no settings or no worker means no break.
 */
#include "export/ConvThread.h"
#include "export/Progress.h"

bool BreakRequested(const ExportSettings* settings) {
  if (!settings || !settings->worker) return false;
  Thread* worker = settings->worker;
  if (!worker->IsRunning()) return false;
  return worker->TestBreak();
}
