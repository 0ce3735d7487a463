#pragma once
#include <string>

#include "host/abi/Handles.h"

// A scene document for tests, parsed from scene-file text, freed with the object. Parse errors
// fail the running test with the loader's message.
//
//   TestScene scene(R"({"ravelinScene": 1, "view": {"editor": {}}, "objects": [...]})");
//   scene.MakeActive();                 // the document the general family hands out
//   HostNodeData* cube = scene.Object("Cube");
class TestScene {
 public:
  explicit TestScene(const std::string& json);
  ~TestScene();
  TestScene(const TestScene&) = delete;
  TestScene& operator=(const TestScene&) = delete;

  HostDocumentData* document() const { return document_; }
  // The object of that name anywhere in the tree, or null.
  HostNodeData* Object(const std::string& name) const;
  HostNodeData* Material(const std::string& name) const;
  void MakeActive() const;

 private:
  HostDocumentData* document_ = nullptr;
};

// A minimal scene's text around the given objects and materials (JSON arrays' contents), with an
// editor camera at (0, 0, -10) looking along +z.
std::string SceneText(const std::string& objects, const std::string& materials = "");
