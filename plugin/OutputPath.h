#pragma once
#include "host/HostFilename.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"

// Where the movie goes: the names the export dialog offers and settles for the output file.
// Movies always carry the suffix "swf".

// A render-settings output name with the suffix "swf"; empty when the name is empty or the host
// had no memory for it.
HostFilename MovieNameFromRenderOutput(const HostString& output);

// What the file-select dialog offers when no path was typed: the output name of the document's
// render settings, or else the document's directory and file name, with the suffix "swf".
// False when the host had no memory for a step: a part left out would offer another place.
bool OfferedOutputPath(const HostDocumentData* document, HostFilename& offer);

// The typed or chosen path completed from the document: the document's directory and file name
// stand in for an empty path, its file name for a missing file part and its directory for a
// missing directory part; then the suffix "swf". False when the host had no memory for a step,
// since a part silently left out would send the movie somewhere else. A path that still names
// no file (the document has no name either) is completed as far as it goes.
bool CompleteOutputPath(const HostString& path, const HostDocumentData* document,
                        HostFilename& completed);

// The overwrite question with its first "#" replaced by the path; a text without "#" stays as it
// is. False when there was no memory for the question: it would ask without naming the file.
bool OverwriteQuestion(const HostString& question, const HostString& path, HostString& asked);
