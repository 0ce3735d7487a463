#include "export/ConvThread.h"

#include <cstdio>

#include "export/CancelMessages.h"
#include "export/DrawCensus.h"
#include "export/ExportTimeline.h"
#include "export/FrameConverter.h"
#include "export/MovieFullMessages.h"
#include "export/OutOfMemory.h"
#include "export/OutOfMemoryMessages.h"
#include "export/Progress.h"
#include "host/HostDocument.h"
#include "host/HostGeneral.h"
#include "host/HostResource.h"
#include "movie/HFAnimation.h"
#include "movie/HFAnimationFrame.h"
#include "movie/Twips.h"

namespace {

constexpr int kBusyExporting = 3;
constexpr int kBusyDone = 2;
constexpr std::int32_t kFrameStatusString = 10168;  // the status text's prefix
constexpr int kThreadFlags = 1;
constexpr int kAnimateMode = 1;

void ReportTooManyFrames(std::int64_t frames) {
  char text[200];
  std::snprintf(text, sizeof text,
                "Ravelin: the frame range makes %lld movie frames, more than the %d a movie holds; nothing is exported",
                static_cast<long long>(frames), static_cast<int>(HFAnimation::kMaxFrames));
  HostConsolePrint(text);
}

// The export stops in the frame in which memory ran out, which may lack shapes: the movie ends
// before it, with the last frame made whole.
void ReportOutOfMemory(std::int32_t k, std::int32_t frames) {
  char text[200];
  std::snprintf(text, sizeof text, "%s%d of %d; %s", kOutOfMemoryInFrame, static_cast<int>(k),
                static_cast<int>(frames),
                k > 0 ? "the movie ends before that frame, with the last one made whole"
                      : "no frame was made whole, so no movie is written");
  HostConsolePrint(text);
}

// A frame that a cancel cut short is left out: the movie ends with the frame before it. Without
// one made whole there is nothing to write, and an old file stays as it was.
void ReportCancel(std::int32_t k, std::int32_t frames, const HostString& path) {
  char text[1200];
  if (k > 0)
    std::snprintf(text, sizeof text, "Ravelin: cancelled in movie frame %d of %d; the movie ends before that frame, "
                  "with the last one made whole", static_cast<int>(k), static_cast<int>(frames));
  else if (HostFileExists(HostFilename(path.CText()).Handle()))
    std::snprintf(text, sizeof text, "%s; no movie is written, and %s is left as it was", kCancelledBeforeAnyFrame,
                  path.CText());
  else
    std::snprintf(text, sizeof text, "%s; no movie is written to %s", kCancelledBeforeAnyFrame, path.CText());
  HostConsolePrint(text);
}

// A movie that a limit of the format cut before frame k holds none of the frames after it: they
// are not made.
void ReportMovieFull(std::int32_t k, std::int32_t frames) {
  char text[200];
  std::snprintf(text, sizeof text, "%s%d of %d; the export stops, and the movie ends before that frame",
                kMovieFullInFrame, static_cast<int>(k), static_cast<int>(frames));
  HostConsolePrint(text);
}

// A prefix or number that could not be made for want of memory leaves the status text as it
// was: a bare number or a prefix without one would tell the user nothing.
void ShowFrameStatus(const HostString& prefix, std::int32_t k) {
  const HostString number = HostString::FromNumber(k);
  HostString text(prefix);
  if (prefix.IsEmpty() || number.IsEmpty() || !text.Append(number) || text.Equals(number)) return;
  HostStatusText(text.CText());
}

// Says why an export that could not start writes no movie.
void ReportNoMovie(const ExportSettings& settings, const ExportTimeline& timeline) {
  char text[1200];
  std::snprintf(text, sizeof text, "Ravelin: %s; no movie is written to %s",
                !timeline.HasTimeStep() ? "the frame rates give the frames no time step"
                : !settings.movie       ? "no memory for the movie"
                : !settings.converter   ? "no memory for the frame converter"
                                        : "no memory for the frame converter's rasters",
                settings.outputPath.CText());
  HostConsolePrint(text);
}

}  // namespace

ConvThread::ConvThread() = default;

// The body may still be returning after its end event when the dialog deletes the worker.
ConvThread::~ConvThread() { Wait(); }

void ConvThread::CopySettings(const ExportSettings& source) {
  ExportSettings::Assign(settings, source);
}

void ConvThread::Run() {
  ClearOutOfMemory();
  CensusReset();
  HostSetBusy(kBusyExporting);
  const HostString prefix = HostResource::LoadString(kFrameStatusString);

  HostDocumentData* document = settings.document;
  const ExportTimeline timeline(HostDocument::StartTime(document), HostDocument::Fps(document),
                                settings.firstFrame, settings.lastFrame, settings.frameRate);

  movieWritten_ = false;
  if (StartMovie(timeline)) {
    if (!PreRoll(timeline, document)) {
      ConvertFrames(timeline, prefix, document);
    } else {
      ReportCancel(0, static_cast<std::int32_t>(timeline.FrameCount()), settings.outputPath);
      settings.movie->EndBefore(0);
    }
    ReportIfNothingDrawn(timeline);
    WriteMovie();
  }
  EndExport(document);
}

bool ConvThread::StartMovie(const ExportTimeline& timeline) {
  settings.movie = new HFAnimation;
  if (settings.movie) settings.converter = new FrameConverter;
  // Without a time step the frames have no times, and a range of more frames than a movie
  // holds could not be written whole: such an export writes nothing.
  const bool fits = timeline.FrameCount() <= HFAnimation::kMaxFrames;
  if (!fits) ReportTooManyFrames(timeline.FrameCount());
  HFAnimationFrame* first = settings.movie ? settings.movie->Frame(0) : nullptr;
  bool ready = fits && timeline.HasTimeStep() && settings.converter && settings.converter->Init(&settings);
  if (ready) ready = FormatMovie(first);
  if (!ready && fits) ReportNoMovie(settings, timeline);  // a range too long was reported above
  return ready;
}

bool ConvThread::FormatMovie(HFAnimationFrame* first) {
  HFAnimation& movie = *settings.movie;
  movie.width = TwipsFromWholePixels(settings.width);
  movie.height = TwipsFromWholePixels(settings.height);
  movie.rate = settings.frameRate;
  // A movie without its background colour would not be the one asked for.
  const bool coloured = first && first->SetBackgroundColor(settings.backgroundRGBA.r, settings.backgroundRGBA.g,
                                                           settings.backgroundRGBA.b);
  if (!coloured) HostConsolePrint("Ravelin: no memory for the movie's first frame; nothing is exported");
  return coloured;
}

bool ConvThread::PreRoll(const ExportTimeline& timeline, HostDocumentData* document) {
  bool stopped = false;
  for (std::int64_t i = 0; i < timeline.PreRollCount() && !stopped; ++i) {
    ProgressPoll();
    HostDocument::SetTime(document, timeline.PreRollTime(i));
    // A scene the host could not animate (no memory) would give the frames a wrong state.
    if (!HostDocument::Animate(document, Handle(), kThreadFlags, kAnimateMode)) SetOutOfMemory();
    stopped = BreakRequested(&settings);
  }
  return stopped;
}

void ConvThread::ConvertFrames(const ExportTimeline& timeline, const HostString& prefix,
                               HostDocumentData* document) {
  HFAnimation& movie = *settings.movie;
  const auto frames = static_cast<std::int32_t>(timeline.FrameCount());
  for (std::int32_t k = 0; k < frames; ++k) {
    ShowFrameStatus(prefix, k);
    HostDocument::SetTime(document, timeline.FrameTime(k));
    if (!HostDocument::Animate(document, Handle(), kThreadFlags, kAnimateMode)) SetOutOfMemory();
    settings.currentFrame = k;
    settings.converter->ConvertFrame(k);
    // A stop seen after the frame may have cut it short: it is left out, and the movie ends on
    // the frame before it.
    const bool stopped = BreakRequested(&settings);
    if (IsOutOfMemory()) {
      ReportOutOfMemory(k, frames);
      movie.EndBefore(k);
      break;
    }
    if (movie.IsCut()) {
      ReportMovieFull(k, frames);
      break;
    }
    if (stopped) {
      ReportCancel(k, frames, settings.outputPath);
      movie.EndBefore(k);
      break;
    }
  }
}

// A movie of frames made whole that show nothing but the background is most likely not what was
// meant: the console says so, and why. Once memory ran out the counts may lack what was dropped,
// and the console has said so already.
void ConvThread::ReportIfNothingDrawn(const ExportTimeline& timeline) {
  if (timeline.FrameCount() == 0 || settings.movie->FramesToWrite() == 0 ||
      settings.converter->allShapes.count > 0 || IsOutOfMemory())
    return;
  char text[400];
  std::snprintf(text, sizeof text, "Ravelin: no frame of the movie draws anything, so it shows only the background: %s",
                NothingDrawnReason(CensusTotals(), settings));
  HostConsolePrint(text);
}

// The movie's own messages give the cause; the last line always names the file. A cancel in the
// first frame failed nothing and has named the file it leaves as it was: the movie is emptied
// without a word more.
void ConvThread::WriteMovie() {
  HostFilename path;
  const bool named = path.SetText(settings.outputPath);
  const bool cancelledInFirstFrame = settings.movie->StoppedBeforeFirstFrame() && !IsOutOfMemory();
  if (named) movieWritten_ = settings.movie->Write(path);
  if (!movieWritten_ && !cancelledInFirstFrame) {
    char text[1200];
    std::snprintf(text, sizeof text, "Ravelin: %s%s was not written",
                  named ? "the movie " : "no memory to name the movie file, so ",
                  settings.outputPath.CText());
    HostConsolePrint(text);
  }
}

void ConvThread::EndExport(HostDocumentData* document) {
  delete settings.converter;
  settings.converter = nullptr;
  delete settings.movie;
  settings.movie = nullptr;
  HostDocument::Free(document);
  settings.document = nullptr;
  HostSetBusy(kBusyDone);
  HostStatusClear();
  // The last act: the dialog may delete this object as soon as the event arrives.
  HostPostEvent(kRavelinPluginId, 0, 0);
}
