#include "plugin/OutputPath.h"

#include <cstring>

#include "host/HostContainer.h"
#include "host/HostDocument.h"
#include "host/HostGeneral.h"

namespace {

constexpr const char* kMovieSuffix = "swf";

HostFilename DocumentPath(const HostDocumentData* document) {
  HostFilename path = HostDocument::Directory(document);
  path.Concat(HostDocument::FileName(document).CText());
  return path;
}

}  // namespace

HostFilename MovieNameFromRenderOutput(const HostString& output) {
  HostFilename name;
  if (output.IsEmpty()) return name;
  name.SetText(output);
  name.SetSuffix(kMovieSuffix);
  return name;
}

HostFilename OfferedOutputPath(const HostDocumentData* document) {
  const HostContainer render =
      HostDocument::RenderSettingsContainer(HostDocument::ActiveRenderSettings(document));
  HostFilename offer = MovieNameFromRenderOutput(render.ReadText(kHostRenderOutput));
  if (!offer.IsEmpty()) return offer;
  offer = DocumentPath(document);
  offer.SetSuffix(kMovieSuffix);
  return offer;
}

HostFilename CompleteOutputPath(const HostString& path, const HostDocumentData* document) {
  HostFilename name;
  name.SetText(path);
  if (name.IsEmpty()) name = DocumentPath(document);
  if (name.FilePart().IsEmpty()) name.SetFile(HostDocument::FileName(document));
  if (name.DirectoryPart().IsEmpty()) name.SetDirectory(HostDocument::Directory(document));
  name.SetSuffix(kMovieSuffix);
  return name;
}

HostString OverwriteQuestion(const HostString& question, const HostString& path) {
  const char* text = question.CText();
  const char* hash = std::strchr(text, '#');
  HostString result(text);
  if (!hash) return result;
  const std::size_t headLength = static_cast<std::size_t>(hash - text);
  char* head = static_cast<char*>(HostAlloc(headLength + 1));
  if (!head) return result;  // no memory: the question without the path is still a question
  std::memcpy(head, text, headLength);
  head[headLength] = '\0';
  result.SetCString(head);
  HostFree(head);
  result.Append(path);
  result.Append(hash + 1);
  return result;
}
