#pragma once
#include <string>
#include <vector>

#include "bsp/BSPPolygon.h"
#include "tests/support/BeamTreeScene.h"

// Small builders for the renderer's geometry tests.
inline Point4 Pt(double x, double y, double z) { return Point4::Make(x, y, z, 1.0); }

// A scene whose camera "Cam" stands at the origin looking along +z (default lens 36 / 36), with
// the given objects and materials.
inline std::string CameraScene(const std::string& objects, const std::string& materials = "",
                               const std::string& cameraPosition = "[0, 0, 0]") {
  return R"({"ravelinScene": 1, "view": {"camera": "Cam"}, "materials": [)" + materials +
         R"(], "objects": [{"type": "camera", "name": "Cam", "position": )" + cameraPosition +
         "}" + (objects.empty() ? "" : ", " + objects) + "]}";
}
