/*
 * Builds movie output paths from typed text, render settings and the document's own directory and
 * file name. Each step checks the host's memory, so a failed step gives false rather than a
 * different path. OverwriteQuestion splices a path into a question text.
 */
#include "plugin/OutputPath.h"

#include <cstring>

#include "host/HostContainer.h"
#include "host/HostDocument.h"
#include "host/HostGeneral.h"

namespace {

constexpr const char* kMovieSuffix = "swf";

// Directory plus file name; a document without a file name yields just its directory.
bool DocumentPath(const HostDocumentData* document, HostFilename& path) {
  HostFilename file;
  return HostDocument::Directory(document, path) && HostDocument::FileName(document, file) &&
         (file.IsEmpty() || path.Concat(file.CText()));
}

}  // namespace

HostFilename MovieNameFromRenderOutput(const HostString& output) {
  HostFilename name;
  if (output.IsEmpty()) return name;
  if (!name.SetText(output)) return HostFilename();
  // A name without a file part takes no suffix; OK completes the path and its suffix anyway.
  (void)name.SetSuffix(kMovieSuffix);
  return name;
}

bool OfferedOutputPath(const HostDocumentData* document, HostFilename& offer) {
  const HostContainer render =
      HostDocument::RenderSettingsContainer(HostDocument::ActiveRenderSettings(document));
  const HostString output = render.ReadText(kHostRenderOutput);
  // A non-empty render output is used as it is, with only its suffix changed.
  if (!output.IsEmpty()) return offer.SetText(output) && offer.SetSuffix(kMovieSuffix);
  if (!DocumentPath(document, offer)) return false;
  HostFilename file;
  if (!offer.FilePart(file)) return false;
  // A path without a file part is offered unchanged, since no suffix can be set on it.
  return file.IsEmpty() || offer.SetSuffix(kMovieSuffix);
}

bool CompleteOutputPath(const HostString& path, const HostDocumentData* document,
                        HostFilename& completed) {
  if (path.IsEmpty()) {
    if (!DocumentPath(document, completed)) return false;
  } else if (!completed.SetText(path)) {
    return false;
  }
  HostFilename part;
  if (!completed.FilePart(part)) return false;
  if (part.IsEmpty()) {
    HostFilename file;
    if (!HostDocument::FileName(document, file)) return false;
    if (!file.IsEmpty() && !completed.SetFile(file)) return false;
  }
  if (!completed.DirectoryPart(part)) return false;
  if (part.IsEmpty()) {
    HostFilename directory;
    if (!HostDocument::Directory(document, directory)) return false;
    if (!directory.IsEmpty() && !completed.SetDirectory(directory)) return false;
  }
  // The file part is read again because the fill above leaves it empty when the document has no
  // name.
  if (!completed.FilePart(part)) return false;
  return part.IsEmpty() || completed.SetSuffix(kMovieSuffix);
}

bool OverwriteQuestion(const HostString& question, const HostString& path, HostString& asked) {
  const char* text = question.CText();
  const char* hash = std::strchr(text, '#');
  if (!hash) return asked.SetCString(text);
  // For "Overwrite #?" and path p the result is "Overwrite p?". The head before the first hash is
  // copied into a zero-terminated buffer, then the path and the text after the hash are appended.
  const std::size_t headLength = static_cast<std::size_t>(hash - text);
  char* head = static_cast<char*>(HostAlloc(headLength + 1));
  if (!head) return false;
  std::memcpy(head, text, headLength);
  head[headLength] = '\0';
  const bool whole = asked.SetCString(head) && asked.Append(path) && asked.Append(hash + 1);
  HostFree(head);
  return whole;
}
