#pragma once
#include "host/Thread.h"
#include "plugin/ExportSettings.h"

// The export worker: runs one export from start to end on a host thread of its own, so that the
// host stays usable and the export dialog can offer Cancel. The dialog creates it with a copy
// of its settings (naming the private document and this thread as worker), starts it, and
// deletes it when the end event arrives. Run steps the private document through time, has the
// frame converter turn every movie frame into shapes, stops early on a cancel or when memory ran
// out, and always writes the movie of the frames made so far.
class ConvThread : public Thread {
 public:
  // The worker's own copy, filled by CopySettings before the start; `movie` and `converter`
  // are set by Run for the length of the export.
  ExportSettings settings;

  ConvThread();
  ~ConvThread() override;

  void CopySettings(const ExportSettings& source);

  // The thread body. Posts the end event as its last act and touches nothing of the object
  // after it.
  void Run() override;

  // Whether Run put the movie in place; read once the end event has arrived.
  bool MovieWritten() const { return movieWritten_; }

 private:
  bool movieWritten_ = false;
};
