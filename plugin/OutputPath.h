#pragma once
#include "host/HostFilename.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"

// Where the movie goes: the names the export dialog offers and settles for the output file.
// Movies always carry the suffix "swf".

// A render-settings output name with the suffix "swf"; empty when the name is empty.
HostFilename MovieNameFromRenderOutput(const HostString& output);

// What the file-select dialog offers when no path was typed: the output name of the document's
// render settings, or else the document's directory and file name, with the suffix "swf".
HostFilename OfferedOutputPath(const HostDocumentData* document);

// The typed or chosen path completed from the document: the document's directory and file name
// stand in for an empty path, its file name for a missing file part and its directory for a
// missing directory part; then the suffix "swf".
HostFilename CompleteOutputPath(const HostString& path, const HostDocumentData* document);

// The overwrite question with its first "#" replaced by the path; a text without "#" stays as it
// is.
HostString OverwriteQuestion(const HostString& question, const HostString& path);
