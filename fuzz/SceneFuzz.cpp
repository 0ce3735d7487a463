// Fuzz target of the scene loader: any input either is refused with a message, or loads, saves
// and loads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  HostDocumentData* first = hostapp::ParseScene(text, "fuzz.json", error);
  if (!first) {
    if (error.empty()) std::abort();  // refused without saying why
    return 0;
  }
  const std::string saved = hostapp::SceneToText(*first);
  hostapp::FreeDocument(first);
  HostDocumentData* second = hostapp::ParseScene(saved, "saved.json", error);
  if (!second) {
    std::fprintf(stderr, "a saved scene does not load again: %s\n", error.c_str());
    std::abort();
  }
  const std::string again = hostapp::SceneToText(*second);
  hostapp::FreeDocument(second);
  if (again != saved) {
    std::fprintf(stderr, "saving a loaded scene changes it\n");
    std::abort();
  }
  return 0;
}
