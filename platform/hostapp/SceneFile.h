#pragma once
#include <string>

#include "host/abi/Handles.h"

// The host's scene files: JSON documents of version 1 (docs/scene-format.md). Loading checks
// everything and refuses a bad file whole with one message "FILE: PATH: what is wrong"; saving
// writes a temporary file beside the target and renames it over the target.
namespace hostapp {

// The loaded document (the caller frees it with FreeDocument), or null with the message in
// `error`. `label` names the file in messages.
HostDocumentData* ParseScene(const std::string& text, const std::string& label, std::string& error);
// Reads and parses the file; the document's directory and file name are the file's.
HostDocumentData* LoadSceneFile(const std::string& path, std::string& error);

// The document as scene-file text.
std::string SceneToText(const HostDocumentData& document);
// Writes the document to path atomically; false with a message in `error`, the old file intact.
bool SaveSceneFile(const HostDocumentData& document, const std::string& path, std::string& error);

}  // namespace hostapp
