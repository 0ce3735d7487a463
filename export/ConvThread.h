#pragma once
#include "host/Thread.h"
#include "plugin/ExportSettings.h"

class ExportTimeline;
class HFAnimationFrame;
class HostString;

// The export worker: runs one export from start to end on a host thread of its own, so that the
// host stays usable and the export dialog can offer Cancel. The dialog creates it with a copy
// of its settings (naming the private document and this thread as worker), starts it, and
// deletes it when the end event arrives. Run steps the private document through time, has the
// frame converter turn every movie frame into shapes, stops early on a cancel or when memory ran
// out, and then writes the movie of the frames made whole so far: the frame in hand is left out.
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
  // The steps of Run, in order.
  // Makes the movie and the frame converter and gives the movie its format; false when the
  // export cannot start (the console says why), and then no movie is written.
  bool StartMovie(const ExportTimeline& timeline);
  bool FormatMovie(HFAnimationFrame* first);
  // Brings the document up to the first frame; true when a cancel came meanwhile.
  bool PreRoll(const ExportTimeline& timeline, HostDocumentData* document);
  // Converts the movie frames until the range ends, a cancel comes, memory runs out or the
  // movie is full; the frame in which it stopped is left out of the movie.
  void ConvertFrames(const ExportTimeline& timeline, const HostString& prefix, HostDocumentData* document);
  // Says so when no frame of the movie drew anything, and why.
  void ReportIfNothingDrawn(const ExportTimeline& timeline);
  void WriteMovie();
  // Frees what the export made and posts the end event: nothing of this object may be touched
  // after it.
  void EndExport(HostDocumentData* document);

  bool movieWritten_ = false;
};
