#pragma once
#include <cstdint>

#include "host/abi/FileServices.h"
#include "host/abi/GeneralServices.h"

// What the headless export learns of one run of the plug-in through the service table it hands
// over, besides the files written: whether the plug-in said that memory ran out before the movie
// was in place, or that the movie was full. It also runs the testing hooks that interrupt or kill
// the process at a chosen movie frame or file byte. Every call goes on to the host's own families.
namespace hostapp {

const HostGeneralServices* WatchedGeneralFamily();  // console lines and status texts watched
const HostFileServices* WatchedFileFamily();        // over RecordingFileFamily, bytes counted

// Forgets what was seen and turns the hooks off.
void StartWatching();

// Whether, since StartWatching, the plug-in printed one of its lines saying that memory ran out
// while the frames were made (export/OutOfMemoryMessages.h) before the movie was put in place:
// the movie written after it lacks frames or parts of one. The worker's end event carries no
// result, so these lines are what the host learns it from.
bool MemoryRanOutBeforeMovie();

// Whether, since StartWatching, the worker said that the movie reached a limit of the format
// (export/MovieFullMessages.h) and stopped: the movie written holds fewer frames than asked for.
bool MovieWasFull();

// Whether, since StartWatching, the worker said that a cancel came before the first movie frame
// was made whole (export/CancelMessages.h): it then wrote no movie, and the old file stays.
bool CancelledBeforeAnyFrame();

// Testing hooks, each off when negative. At the status text of movie frame interruptAtFrame the
// process gets SIGINT, as from Ctrl-C, and the worker waits there until the main loop has handed
// it to the dialog, so that the cancel lands in that frame. At the status text of movie frame
// killAtFrame the process is killed (SIGKILL). Once killAtByte bytes of the export's files are
// written the process is killed, before it writes or closes anything more.
struct ExportHooks {
  std::int64_t interruptAtFrame = -1;
  std::int64_t killAtFrame = -1;
  std::int64_t killAtByte = -1;
};
void ArmExportHooks(const ExportHooks& hooks);

}  // namespace hostapp
