/*
 * Holds a parsed scene document for a test's lifetime and builds minimal scene text to parse.
 */
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"

TestScene::TestScene(const std::string& json) {
  std::string error;
  document_ = hostapp::ParseScene(json, "test.json", error);
  // A failed parse records a test failure but still builds the object, with a null document for
  // which Object and Material give null.
  EXPECT_NE(document_, nullptr) << error;
}

TestScene::~TestScene() {
  // Clears the active document first when it is this one, so nothing keeps pointing at it once
  // freed.
  if (hostapp::ActiveDocument() == document_) hostapp::SetActiveDocument(nullptr);
  hostapp::FreeDocument(document_);
}

HostNodeData* TestScene::Object(const std::string& name) const {
  return document_ ? hostapp::FindObject(*document_, name) : nullptr;
}

HostNodeData* TestScene::Material(const std::string& name) const {
  return document_ ? hostapp::FindMaterial(*document_, name) : nullptr;
}

void TestScene::MakeActive() const { hostapp::SetActiveDocument(document_); }

std::string SceneText(const std::string& objects, const std::string& materials) {
  return R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 0, -10]}}, "materials": [)" +
         materials + R"(], "objects": [)" + objects + "]}";
}
