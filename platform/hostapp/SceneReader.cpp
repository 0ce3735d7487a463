/*
 * Turns the JSON text of a scene into a new HostDocumentData, or into one error message that says
 * where the text went wrong. LoadSceneFile reads a regular file of at most 64 MiB and hands its
 * text to ParseScene. ParseScene rejects NUL bytes, parses the JSON with PlacedParser so that a
 * syntax error keeps its line and column, and then runs SceneReader over the tree. SceneReader
 * fills the document in a fixed order (timing, render settings, materials, objects, texture links,
 * view, plugin data) because later parts look up what earlier parts stored. At the first problem
 * it throws a SceneError carrying the path of the offending value, which ParseScene turns into
 * "label: path: message"; on success the caller receives and owns the finished document.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/SceneFile.h"
#include "platform/hostapp/SceneJson.h"
#include "platform/hostapp/SceneTime.h"
#include "platform/hostapp/SceneTypes.h"
#include "platform/hostapp/StoredSettingsCheck.h"

namespace hostapp {
namespace {

// Multiplying degrees by this gives radians, e.g. 90 * kDegrees ≈ 1.5708. The file gives
// rotations, phong and crease angles and rotation keys in degrees.
constexpr double kDegrees = std::numbers::pi / 180.0;
// More polygons than this from one primitive is taken for a typing mistake.
constexpr std::int64_t kMaxPrimitivePolygons = 4'000'000;
// Scene files are text a person or a tool writes; one larger than this is not a scene.
constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;
// The movie size of render settings that do not give one.
constexpr std::int32_t kDefaultRenderWidth = 320;
constexpr std::int32_t kDefaultRenderHeight = 240;

// Maps the "type" text of an object in the file to the host's object type. TypeOf searches this
// table in order and lists its names, in this order, when the type is unknown.
struct ObjectType {
  const char* name;
  std::int32_t type;
};
constexpr ObjectType kObjectTypes[] = {
    {"null", kObjectNull},     {"polygon", kObjectPolygon}, {"light", kObjectLight},
    {"camera", kObjectCamera}, {"cube", kObjectCube},       {"plane", kObjectPlane},
    {"sphere", kObjectSphere}, {"cylinder", kObjectCylinder}, {"torus", kObjectTorus},
};

// Scales each component by the same factor; a scale of kDegrees turns a rotation given in degrees
// into radians.
SceneVector VectorOf(const std::array<double, 3>& v, double scale = 1.0) {
  return {v[0] * scale, v[1] * scale, v[2] * scale};
}

// Reads one document; throws SceneError at the first problem.
class SceneReader {
 public:
  explicit SceneReader(HostDocumentData& document) : doc_(document) {}

  // The order of the steps matters. Render settings fall back to the document timing, so timing
  // comes first. Texture tags check material names, so materials come before objects. The view
  // names a camera object, so it comes after the objects. The material pointers of texture tags
  // are set only after every object is read and Relink has run.
  void Read(const Json& root) {
    ObjectAt(root, "top level", {"ravelinScene", "document", "render", "view", "materials", "objects", "pluginData"});
    const Json& version = Require(root, "top level", "ravelinScene");
    // The version must be the JSON integer 1; a 1.0 parses as a floating-point number and fails
    // is_number_integer.
    if (!version.is_number_integer() || version.get<std::int64_t>() != 1) {
      Fail("ravelinScene", "must be 1 (the only version there is)");
    }
    if (const Json* d = Find(root, "document")) ReadTiming(*d);
    // Called even when the block is absent, so that the document always gets render settings.
    ReadRender(Find(root, "render"));
    if (const Json* m = Find(root, "materials")) ReadMaterials(*m);
    if (const Json* o = Find(root, "objects")) ReadObjects(*o, "objects", nullptr, doc_.objects);
    doc_.Relink();
    ResolveTextures();
    // Unlike the other top-level blocks, "view" is required; ReadView fails through Require when
    // it is missing.
    ReadView(root);
    if (const Json* p = Find(root, "pluginData")) {
      // Plugin data goes into the document's container for kPluginDataKind and is then checked as
      // a whole, with problems reported under "pluginData".
      ReadTypedContainer(*p, "pluginData", doc_.dataByKind[kPluginDataKind]);
      CheckStoredExportSettings(doc_.dataByKind[kPluginDataKind], "pluginData");
    }
  }

 private:
  // Reads a frame number and bounds its distance from 0 by kMaxSceneFrame, on either side.
  double FrameAt(const Json& value, const std::string& path) {
    const double frame = NumberAt(value, path);
    if (std::fabs(frame) > kMaxSceneFrame) Fail(path, "frame is too far from 0");
    return frame;
  }

  // Reads fps before any frame so that every frame is converted with the file's own rate. Without
  // "fps" the document keeps the rate it already holds.
  void ReadTiming(const Json& d) {
    const std::string path = "document";
    ObjectAt(d, path, {"fps", "start", "end", "time"});
    if (const Json* v = Find(d, "fps")) doc_.fps = static_cast<std::int32_t>(WholeAt(*v, Member(path, "fps"), 1, 100000));
    double start = 0.0, end = 0.0;
    if (const Json* v = Find(d, "start")) start = FrameAt(*v, Member(path, "start"));
    // The end defaults to the start. For example, start 10 with no end gives end 10, while start
    // 10 with end 5 fails below.
    end = start;
    if (const Json* v = Find(d, "end")) end = FrameAt(*v, Member(path, "end"));
    if (end < start) Fail(Member(path, "end"), "must not lie before the start");
    // The current time defaults to the start and is not checked against the start or end.
    double time = start;
    if (const Json* v = Find(d, "time")) time = FrameAt(*v, Member(path, "time"));
    doc_.start = FrameToTime(start, doc_.fps);
    doc_.end = FrameToTime(end, doc_.fps);
    doc_.time = FrameToTime(time, doc_.fps);
  }

  // A document always has render settings: what the file leaves out (the whole block, or some
  // of its keys) takes the host's defaults, so that taking the render settings works on any
  // scene. Needs the document's timing read first.
  void ReadRender(const Json* r) {
    const std::string path = "render";
    if (r) ObjectAt(*r, path, {"width", "height", "fps", "from", "to", "output"});
    // With no render block at all, every key counts as absent, so each setting below takes its
    // fallback.
    const auto given = [&](const char* key) { return r ? Find(*r, key) : nullptr; };
    HostContainerData& c = doc_.renderSettings.data;
    // Writes one whole-number setting, bounded by 1 and 100000 when given, and the fallback
    // otherwise.
    auto whole = [&](const char* key, std::int32_t id, std::int32_t fallback) {
      const Json* v = given(key);
      const std::int64_t value = v ? WholeAt(*v, Member(path, key), 1, 100000) : fallback;
      PutValue(&c, id, ContainerValue::Int(static_cast<std::int32_t>(value)));
    };
    whole("width", kRenderWidthKey, kDefaultRenderWidth);
    whole("height", kRenderHeightKey, kDefaultRenderHeight);
    // A render rate left out follows the document's rate, not a fixed default.
    whole("fps", kRenderFpsKey, doc_.fps);
    // The range falls back to the document's start and end, which are already times. Frames given
    // here are converted with the document's fps, even when the render block gives its own "fps".
    for (auto [key, id, fallback] : {std::tuple{"from", kRenderFromKey, doc_.start}, std::tuple{"to", kRenderToKey, doc_.end}}) {
      const Json* v = given(key);
      const HostTime t = v ? FrameToTime(FrameAt(*v, Member(path, key)), doc_.fps) : fallback;
      PutValue(&c, id, ContainerValue::Time(t.Numerator(), t.Denominator()));
    }
    const Json* output = given("output");
    // A missing output is stored as an empty text, so the key is always present.
    PutValue(&c, kRenderOutputKey, ContainerValue::Text(output ? TextAt(*output, Member(path, "output")) : std::string()));
  }

  // Adds the channel even when the block is empty. Its colour then defaults to white (1, 1, 1) and
  // its brightness to 1.
  void ReadChannel(const Json& block, const std::string& path, SceneMaterial& m, std::int32_t id) {
    ObjectAt(block, path, {"color", "brightness"});
    HostChannelData* channel = m.AddChannel(id);
    const auto colour = Find(block, "color") ? ColourAt(*Find(block, "color"), Member(path, "color"))
                                             : std::array<double, 3>{1.0, 1.0, 1.0};
    const double brightness = Find(block, "brightness") ? NumberAt(*Find(block, "brightness"), Member(path, "brightness")) : 1.0;
    PutValue(&channel->data, kChannelColourKey, ContainerValue::Vector(colour[0], colour[1], colour[2]));
    PutValue(&channel->data, kChannelBrightnessKey, ContainerValue::Real(brightness));
  }

  // Material names must be unique among materials; the set is local, so an object may share a
  // material's name.
  void ReadMaterials(const Json& list) {
    ArrayAt(list, "materials");
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string path = Element("materials", i);
      const Json& m = ObjectAt(list[i], path, {"name", "color", "luminance", "specular", "specularColor"});
      auto material = std::make_unique<SceneMaterial>();
      material->type = kMaterialStandard;
      material->name = NameAt(Require(m, path, "name"), Member(path, "name"));
      if (!names.insert(material->name).second) Fail(Member(path, "name"), "a material \"" + material->name + "\" exists already");
      // Materials draw their identities from the same counter as objects, tags and the editor
      // camera.
      NewIdentity(*material);
      if (const Json* b = Find(m, "color")) ReadChannel(*b, Member(path, "color"), *material, kChannelColour);
      if (const Json* b = Find(m, "luminance")) ReadChannel(*b, Member(path, "luminance"), *material, kChannelLuminance);
      if (const Json* b = Find(m, "specularColor")) ReadChannel(*b, Member(path, "specularColor"), *material, kChannelSpecularColour);
      // The specular channel is added without data. Its width and strength go into the material's
      // own container, each non-negative and 0.5 when left out.
      if (const Json* b = Find(m, "specular")) {
        const std::string at = Member(path, "specular");
        ObjectAt(*b, at, {"width", "strength"});
        material->AddChannel(kChannelSpecular);
        const double width = Find(*b, "width") ? NonNegativeAt(*Find(*b, "width"), Member(at, "width")) : 0.5;
        const double strength = Find(*b, "strength") ? NonNegativeAt(*Find(*b, "strength"), Member(at, "strength")) : 0.5;
        PutValue(&material->data, kMaterialSpecularWidthKey, ContainerValue::Real(width));
        PutValue(&material->data, kMaterialSpecularStrengthKey, ContainerValue::Real(strength));
      }
      doc_.materials.push_back(std::move(material));
    }
  }

  // Returns a copy of the text and rejects the empty name, so every named node in the document has
  // a name of at least one character.
  static std::string NameAt(const Json& value, const std::string& path) {
    const std::string& name = TextAt(value, path);
    if (name.empty()) Fail(path, "must not be empty");
    return name;
  }

  // Identities run 1, 2, 3… in reading order across the whole document, since nextId_ starts at 0
  // and is increased before use. The high half is always 0.
  void NewIdentity(HostNodeData& node) {
    node.idLo = ++nextId_;
    node.idHi = 0;
  }

  // The top-level list has depth 0 and each "children" list one more. A list deeper than
  // kMaxSceneNesting fails after the array check, so a value that is not an array is reported as
  // such first.
  void ReadObjects(const Json& list, const std::string& path, SceneObject* parent,
                   std::vector<std::unique_ptr<SceneObject>>& out, int depth = 0) {
    ArrayAt(list, path);
    if (depth > kMaxSceneNesting) Fail(path, "objects nest more than " + std::to_string(kMaxSceneNesting) + " deep");
    for (std::size_t i = 0; i < list.size(); ++i) {
      out.push_back(ReadObject(list[i], Element(path, i), parent, depth));
    }
  }

  // Returns the host type and hands back the type text through typeName, for later error messages.
  // An unknown type fails with every known type name listed.
  static std::int32_t TypeOf(const Json& o, const std::string& path, std::string& typeName) {
    if (!o.is_object()) Fail(path, "must be an object");
    typeName = TextAt(Require(o, path, "type"), Member(path, "type"));
    for (const ObjectType& t : kObjectTypes) {
      if (typeName == t.name) return t.type;
    }
    std::string types;
    for (const ObjectType& t : kObjectTypes) types += (types.empty() ? "" : ", ") + std::string(t.name);
    Fail(Member(path, "type"), "unknown object type \"" + typeName + "\" (the types are " + types + ")");
  }

  // Keys a type accepts besides the common ones; null accepts none. Sphere, cylinder and torus
  // have no "size", so ReadShape never sees one for them.
  static std::vector<const char*> KeysOf(std::int32_t type) {
    switch (type) {
      case kObjectPolygon: return {"points", "polygons"};
      case kObjectLight: return {"color", "brightness"};
      case kObjectCamera: return {"focus", "aperture"};
      case kObjectCube:
      case kObjectPlane: return {"size", "segments"};
      case kObjectSphere: return {"radius", "segments"};
      case kObjectCylinder: return {"radius", "height", "segments", "caps"};
      case kObjectTorus: return {"radius", "pipeRadius", "segments"};
      default: return {};
    }
  }

  std::unique_ptr<SceneObject> ReadObject(const Json& o, const std::string& path, SceneObject* parent, int depth) {
    std::string typeName;
    const std::int32_t type = TypeOf(o, path, typeName);
    // Every key must be either common to all objects or listed for this type. For example,
    // "radius" on a cube fails with: unknown key "radius" for a cube.
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool known = false;
      for (const char* key : {"type", "name", "visible", "position", "rotation", "scale", "tags", "animation", "children"}) {
        known |= it.key() == key;
      }
      for (const char* key : KeysOf(type)) known |= it.key() == key;
      if (!known) Fail(path, "unknown key \"" + it.key() + "\" for a " + typeName);
    }
    auto object = std::make_unique<SceneObject>();
    object->type = type;
    object->parent = parent;
    object->name = NameAt(Require(o, path, "name"), Member(path, "name"));
    // Object names must be unique across the whole document, not only among siblings, because
    // objectNames_ lives for the whole read.
    if (!objectNames_.insert(object->name).second) {
      Fail(Member(path, "name"), "an object \"" + object->name + "\" exists already");
    }
    NewIdentity(*object);
    if (const Json* v = Find(o, "visible")) {
      const std::string& mode = TextAt(*v, Member(path, "visible"));
      // The three words map to the visibility values 2, 0 and 1; an absent key leaves the object's
      // default.
      if (mode == "default") object->visibility = 2;
      else if (mode == "on") object->visibility = 0;
      else if (mode == "off") object->visibility = 1;
      else Fail(Member(path, "visible"), "must be \"default\", \"on\" or \"off\"");
    }
    if (const Json* v = Find(o, "position")) object->position = VectorOf(NumbersAt(*v, Member(path, "position"), 3));
    if (const Json* v = Find(o, "rotation")) object->rotation = VectorOf(NumbersAt(*v, Member(path, "rotation"), 3), kDegrees);
    if (const Json* v = Find(o, "scale")) object->scale = VectorOf(NumbersAt(*v, Member(path, "scale"), 3));
    // Type data is read before the tags, because a selection tag checks its indices against the
    // polygon count of the mesh or primitive.
    ReadTypeData(o, path, *object);
    if (const Json* v = Find(o, "tags")) ReadTags(*v, Member(path, "tags"), *object);
    if (const Json* v = Find(o, "animation")) ReadAnimation(*v, Member(path, "animation"), *object);
    // Children are read after the parent has its identity, so a parent's identity is always below
    // its children's. They are pushed into the parent's own list with the parent as their parent
    // pointer.
    if (const Json* v = Find(o, "children")) ReadObjects(*v, Member(path, "children"), object.get(), object->children, depth + 1);
    return object;
  }

  // Lights always store a colour and a brightness, white and 1 when left out. Types for which
  // PrimitiveKindOf gives no kind read nothing more.
  void ReadTypeData(const Json& o, const std::string& path, SceneObject& object) {
    switch (object.type) {
      case kObjectPolygon: ReadMesh(o, path, object.mesh); return;
      case kObjectLight: {
        const auto colour = Find(o, "color") ? ColourAt(*Find(o, "color"), Member(path, "color"))
                                             : std::array<double, 3>{1.0, 1.0, 1.0};
        const double brightness = Find(o, "brightness") ? NumberAt(*Find(o, "brightness"), Member(path, "brightness")) : 1.0;
        PutValue(&object.data, kLightColourKey, ContainerValue::Vector(colour[0], colour[1], colour[2]));
        PutValue(&object.data, kLightBrightnessKey, ContainerValue::Real(brightness));
        return;
      }
      case kObjectCamera: ReadCameraLens(o, path, object); return;
      default: break;
    }
    PrimitiveKind kind;
    if (PrimitiveKindOf(object.type, kind)) ReadShape(o, path, kind, object.shape);
  }

  // The negated test also rejects a NaN, which fails every comparison.
  static double PositiveAt(const Json& value, const std::string& path) {
    const double v = NumberAt(value, path);
    if (!(v > 0.0)) Fail(path, "must be above 0");
    return v;
  }

  // Shared by scene cameras and the editor camera; lens values the file leaves out keep the
  // object's defaults.
  static void ReadCameraLens(const Json& o, const std::string& path, SceneObject& camera) {
    if (const Json* v = Find(o, "focus")) camera.focus = PositiveAt(*v, Member(path, "focus"));
    if (const Json* v = Find(o, "aperture")) camera.aperture = PositiveAt(*v, Member(path, "aperture"));
  }

  // Points are read before polygons, and the point count is taken once they are all in, so
  // polygons may only refer to points of the same object. Both lists are bounded by INT32_MAX / 4
  // entries.
  static void ReadMesh(const Json& o, const std::string& path, SceneMesh& mesh) {
    if (const Json* points = Find(o, "points")) {
      const std::string at = Member(path, "points");
      ArrayAt(*points, at);
      if (points->size() > static_cast<std::size_t>(INT32_MAX / 4)) Fail(at, "holds too many points");
      for (std::size_t i = 0; i < points->size(); ++i) {
        const auto p = NumbersAt((*points)[i], Element(at, i), 3);
        mesh.AddPoint(p[0], p[1], p[2]);
      }
    }
    if (const Json* polygons = Find(o, "polygons")) {
      const std::string at = Member(path, "polygons");
      ArrayAt(*polygons, at);
      if (polygons->size() > static_cast<std::size_t>(INT32_MAX / 4)) Fail(at, "holds too many polygons");
      const std::int32_t count = mesh.PointCount();
      for (std::size_t i = 0; i < polygons->size(); ++i) {
        const Json& p = (*polygons)[i];
        const std::string place = Element(at, i);
        if (!p.is_array()) Fail(place, "must be an array of 3 or 4 point indices");
        if (p.size() < 3 || p.size() > 4) {
          Fail(place, "a polygon has 3 or 4 points, not " + std::to_string(p.size()));
        }
        std::int32_t corner[4];
        for (std::size_t k = 0; k < p.size(); ++k) {
          const std::string cornerPlace = Element(place, k);
          // Tested here so that a non-number gets a message about point indices rather than a
          // generic one.
          if (!p[k].is_number()) Fail(cornerPlace, "must be a point index");
          // The index must first fit an int32 and then lie within the object's points. For
          // example, index 5 in a mesh of 5 points is out of range.
          const std::int64_t index = WholeAt(p[k], cornerPlace, INT32_MIN, INT32_MAX);
          if (index < 0 || index >= count) {
            Fail(place, "point index " + std::to_string(index) + " is out of range (the object has " +
                            std::to_string(count) + " points)");
          }
          corner[k] = static_cast<std::int32_t>(index);
        }
        // A triangle is stored as a quad whose last corner repeats its third: [0, 1, 2] becomes
        // (0, 1, 2, 2).
        mesh.AddQuad(corner[0], corner[1], corner[2], p.size() == 3 ? corner[2] : corner[3]);
      }
    }
  }

  // Starts from the kind's default shape, so any field the file leaves out keeps its default
  // value.
  static void ReadShape(const Json& o, const std::string& path, PrimitiveKind kind, PrimitiveShape& shape) {
    shape = PrimitiveShape::Default(kind);
    // Which axes of size and segments the file gives for each kind, in file order.
    std::vector<int> sizeAxes, segmentAxes;
    // The file gives a cube's size and segments as three numbers and a plane's as two (x and z). A
    // cylinder's and torus's segments are two numbers for axes 0 and 1. A sphere's segments are
    // one plain number for axis 0.
    switch (kind) {
      case PrimitiveKind::kCube: sizeAxes = segmentAxes = {0, 1, 2}; break;
      case PrimitiveKind::kPlane: sizeAxes = segmentAxes = {0, 2}; break;
      case PrimitiveKind::kCylinder:
      case PrimitiveKind::kTorus: segmentAxes = {0, 1}; break;
      case PrimitiveKind::kSphere: break;
    }
    if (const Json* v = Find(o, "size")) {
      const std::string at = Member(path, "size");
      // A plane's [2, 3] sets size[0] = 2 and size[2] = 3; size[1] keeps its default.
      const auto size = NumbersAt(*v, at, sizeAxes.size());
      for (std::size_t i = 0; i < sizeAxes.size(); ++i) {
        if (size[i] < 0.0) Fail(Element(at, i), "a size must not be negative");
        shape.size[sizeAxes[i]] = size[i];
      }
    }
    if (const Json* v = Find(o, "segments")) {
      const std::string at = Member(path, "segments");
      auto segment = [&](const Json& value, const std::string& place, int axis) {
        // The lower bound depends on kind and axis; the upper bound is kMaxPrimitiveSegments for
        // all.
        const std::int32_t least = PrimitiveShape::MinimumSegments(kind, axis);
        if (!value.is_number()) Fail(place, "must be a whole number");
        // Bounding to int32 first keeps a huge number from being cut down before the range test.
        const std::int64_t n = WholeAt(value, place, INT32_MIN, INT32_MAX);
        if (n < least || n > kMaxPrimitiveSegments) {
          Fail(place, "a segment count must lie between " + std::to_string(least) + " and " +
                          std::to_string(kMaxPrimitiveSegments) + ", not " + std::to_string(n));
        }
        shape.segments[axis] = static_cast<std::int32_t>(n);
      };
      // With no axis list, as for a sphere, the value is one number for axis 0, not an array.
      if (segmentAxes.empty()) {
        segment(*v, at, 0);
      } else {
        if (!v->is_array() || v->size() != segmentAxes.size()) {
          Fail(at, "must be an array of " + std::to_string(segmentAxes.size()) + " whole numbers");
        }
        for (std::size_t i = 0; i < segmentAxes.size(); ++i) segment((*v)[i], Element(at, i), segmentAxes[i]);
      }
    }
    auto length = [&](const char* key, double& field) {
      if (const Json* v = Find(o, key)) {
        const std::string at = Member(path, key);
        field = NumberAt(*v, at);
        if (field < 0.0) Fail(at, "must not be negative");
      }
    };
    length("radius", shape.radius);
    length("height", shape.height);
    length("pipeRadius", shape.pipeRadius);
    if (const Json* v = Find(o, "caps")) shape.caps = BoolAt(*v, Member(path, "caps"));
    // Checked once every field is read, since the count depends on segments together with other
    // fields such as caps. The failure is reported at "segments".
    if (shape.PolygonCount() > kMaxPrimitivePolygons) {
      Fail(Member(path, "segments"), "would make " + std::to_string(shape.PolygonCount()) +
                                         " polygons (at most " + std::to_string(kMaxPrimitivePolygons) + ")");
    }
  }

  // Objects that are neither meshes nor primitives count 0 polygons, so a selection on them may
  // only be empty.
  static std::int64_t PolygonCountOf(const SceneObject& object) {
    if (object.type == kObjectPolygon) return object.mesh.PolygonCount();
    return object.IsPrimitive() ? object.shape.PolygonCount() : 0;
  }

  // Each tag gets its identity before its type is checked. Selection names must be unique within
  // this object only.
  void ReadTags(const Json& list, const std::string& path, SceneObject& object) {
    ArrayAt(list, path);
    std::set<std::string> selections;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = Element(path, i);
      const Json& t = list[i];
      if (!t.is_object()) Fail(at, "must be an object");
      const std::string& type = TextAt(Require(t, at, "type"), Member(at, "type"));
      auto tag = std::make_unique<SceneTag>();
      NewIdentity(*tag);
      if (type == "texture") {
        ObjectAt(t, at, {"type", "material", "restriction"});
        tag->type = kTagTexture;
        const std::string& name = TextAt(Require(t, at, "material"), Member(at, "material"));
        // The material must already exist, which holds because materials are read before objects.
        if (!FindMaterial(doc_, name)) Fail(Member(at, "material"), "there is no material \"" + name + "\"");
        // Only the name is kept here. ResolveTextures sets the pointer after Relink, and tag.get()
        // stays valid because moving the unique_ptr into object.tags does not move the tag.
        pendingTextures_.push_back({tag.get(), name});
        const std::string restriction = Find(t, "restriction") ? TextAt(*Find(t, "restriction"), Member(at, "restriction")) : "";
        PutValue(&tag->data, kTextureRestrictionKey, ContainerValue::Text(restriction));
      } else if (type == "selection") {
        ObjectAt(t, at, {"type", "name", "polygons"});
        tag->type = kTagSelection;
        tag->name = NameAt(Require(t, at, "name"), Member(at, "name"));
        if (!selections.insert(tag->name).second) {
          Fail(Member(at, "name"), "the object has a selection \"" + tag->name + "\" already");
        }
        PutValue(&tag->data, kSelectionNameKey, ContainerValue::Text(tag->name));
        ReadSelection(t, Member(at, "polygons"), PolygonCountOf(object), *tag);
      } else if (type == "phong") {
        ObjectAt(t, at, {"type", "angle"});
        tag->type = kTagPhong;
        // The phong angle defaults to 80 degrees, must lie in 0 to 180, and is stored in radians
        // (80 becomes about 1.396).
        double angle = 80.0;
        if (const Json* v = Find(t, "angle")) {
          angle = NumberAt(*v, Member(at, "angle"));
          if (angle < 0.0 || angle > 180.0) Fail(Member(at, "angle"), "must lie between 0 and 180 degrees");
        }
        PutValue(&tag->data, kPhongAngleKey, ContainerValue::Real(angle * kDegrees));
      } else if (type == "lineStyle") {
        // A line style is stored as a plugin tag with kLineStylePluginId.
        ReadLineStyle(t, at, *tag);
      } else if (type == "plugin") {
        ObjectAt(t, at, {"type", "plugin", "data"});
        tag->type = kTagPlugin;
        // Any int32 plugin identifier is accepted; the tag's data is read as a typed container.
        tag->pluginId = static_cast<std::int32_t>(WholeAt(Require(t, at, "plugin"), Member(at, "plugin"), INT32_MIN, INT32_MAX));
        if (const Json* v = Find(t, "data")) ReadTypedContainer(*v, Member(at, "data"), tag->data);
      } else {
        Fail(Member(at, "type"), "unknown tag type \"" + type + "\" (the types are texture, selection, phong, lineStyle, plugin)");
      }
      object.tags.push_back(std::move(tag));
    }
  }

  // The path given already ends in "polygons". Without the key, the selection holds no polygons.
  static void ReadSelection(const Json& t, const std::string& path, std::int64_t polygonCount, SceneTag& tag) {
    const Json* list = Find(t, "polygons");
    if (!list) return;
    ArrayAt(*list, path);
    std::set<std::int32_t> indices;
    for (std::size_t k = 0; k < list->size(); ++k) {
      const std::string place = Element(path, k);
      const std::int64_t index = WholeAt((*list)[k], place, INT32_MIN, INT32_MAX);
      if (index < 0 || index >= polygonCount) {
        Fail(place, "polygon index " + std::to_string(index) + " is out of range (the object has " +
                        std::to_string(polygonCount) + " polygons)");
      }
      // The set sorts and removes duplicates, so [3, 1, 3] is stored as [1, 3].
      indices.insert(static_cast<std::int32_t>(index));
    }
    tag.polygons.assign(indices.begin(), indices.end());
  }

  // Only the keys the file gives are stored; there are no defaults here. The crease angle is
  // turned into radians with no range check, the line width must be non-negative, and the
  // transparency must lie in 0 to 1.
  static void ReadLineStyle(const Json& t, const std::string& at, SceneTag& tag) {
    ObjectAt(t, at, {"type", "outlines", "creases", "creaseAngle", "lineWidth", "mergeCoplanar", "lineColor",
                     "lineBrightness", "transparency"});
    tag.type = kTagPlugin;
    tag.pluginId = kLineStylePluginId;
    HostContainerData& c = tag.data;
    if (const Json* v = Find(t, "outlines")) PutValue(&c, kHostLineStyleOutlines, ContainerValue::Bool(BoolAt(*v, Member(at, "outlines"))));
    if (const Json* v = Find(t, "creases")) PutValue(&c, kHostLineStyleCreases, ContainerValue::Bool(BoolAt(*v, Member(at, "creases"))));
    if (const Json* v = Find(t, "creaseAngle")) PutValue(&c, kHostLineStyleCreaseAngle, ContainerValue::Real(NumberAt(*v, Member(at, "creaseAngle")) * kDegrees));
    if (const Json* v = Find(t, "lineWidth")) {
      const std::int64_t width = WholeAt(*v, Member(at, "lineWidth"), INT32_MIN, INT32_MAX);
      if (width < 0) Fail(Member(at, "lineWidth"), "a line width must not be negative");
      PutValue(&c, kHostLineStyleLineWidth, ContainerValue::Int(static_cast<std::int32_t>(width)));
    }
    if (const Json* v = Find(t, "mergeCoplanar")) PutValue(&c, kHostLineStyleMergeCoplanar, ContainerValue::Bool(BoolAt(*v, Member(at, "mergeCoplanar"))));
    if (const Json* v = Find(t, "lineColor")) {
      const auto colour = ColourAt(*v, Member(at, "lineColor"));
      PutValue(&c, kHostLineStyleLineColour, ContainerValue::Vector(colour[0], colour[1], colour[2]));
    }
    if (const Json* v = Find(t, "lineBrightness")) PutValue(&c, kHostLineStyleLineBrightness, ContainerValue::Real(NumberAt(*v, Member(at, "lineBrightness"))));
    if (const Json* v = Find(t, "transparency")) {
      const double transparency = NumberAt(*v, Member(at, "transparency"));
      if (transparency < 0.0 || transparency > 1.0) Fail(Member(at, "transparency"), "must lie between 0 and 1");
      PutValue(&c, kHostLineStyleTransparency, ContainerValue::Real(transparency));
    }
  }

  // Focus tracks are only for cameras, and colour and brightness tracks only for lights; position,
  // rotation and scale go on any object. Each target gives at most one track, in the order of the
  // table.
  void ReadAnimation(const Json& a, const std::string& path, SceneObject& object) {
    ObjectAt(a, path, {"position", "rotation", "scale", "focus", "color", "brightness"});
    struct Target {
      const char* key;
      AnimationTarget target;
      std::int32_t onlyFor;  // 0: any object
      double scale;
    };
    const Target targets[] = {
        {"position", AnimationTarget::kPosition, 0, 1.0}, {"rotation", AnimationTarget::kRotation, 0, kDegrees},
        {"scale", AnimationTarget::kScale, 0, 1.0},       {"focus", AnimationTarget::kFocus, kObjectCamera, 1.0},
        {"color", AnimationTarget::kColor, kObjectLight, 1.0}, {"brightness", AnimationTarget::kBrightness, kObjectLight, 1.0},
    };
    for (const Target& target : targets) {
      const Json* t = Find(a, target.key);
      if (!t) continue;
      const std::string at = Member(path, target.key);
      if (target.onlyFor && object.type != target.onlyFor) {
        // Cameras and lights are the only types a track is restricted to, so the message picks
        // between those two words.
        Fail(at, std::string("only a ") + (target.onlyFor == kObjectCamera ? "camera" : "light") + " has this track");
      }
      ObjectAt(*t, at, {"interpolation", "keys"});
      AnimationTrack track;
      track.target = target.target;
      if (const Json* v = Find(*t, "interpolation")) {
        const std::string& mode = TextAt(*v, Member(at, "interpolation"));
        // Any mode other than "linear" or "smooth" fails; "linear" keeps the track's default.
        if (mode == "smooth") track.interpolation = Interpolation::kSmooth;
        else if (mode != "linear") Fail(Member(at, "interpolation"), "must be \"linear\" or \"smooth\"");
      }
      const std::string keysAt = Member(at, "keys");
      const Json& keys = ArrayAt(Require(*t, at, "keys"), keysAt);
      if (keys.empty()) Fail(keysAt, "a track needs at least one key");
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string place = Element(keysAt, k);
        if (!keys[k].is_array() || keys[k].size() != 2) Fail(place, "must be [frame, value]");
        AnimationKey key;
        key.frame = FrameAt(keys[k][0], Element(place, 0));
        // Frames must strictly ascend, so two keys at frame 0 fail.
        if (k > 0 && !(key.frame > track.keys.back().frame)) Fail(Element(place, 0), "frames must ascend");
        const std::string valueAt = Element(place, 1);
        // A colour key reads a colour, a vector key three numbers, and any other key one number in
        // value[0].
        if (target.target == AnimationTarget::kColor) {
          key.value = ColourAt(keys[k][1], valueAt);
        } else if (IsVectorTarget(target.target)) {
          key.value = NumbersAt(keys[k][1], valueAt, 3);
        } else {
          key.value[0] = NumberAt(keys[k][1], valueAt);
        }
        // Focus is tested before scaling, and its scale is 1 anyway.
        if (target.target == AnimationTarget::kFocus && !(key.value[0] > 0.0)) Fail(valueAt, "must be above 0");
        // Converts rotation keys to radians, e.g. [90, 0, 0] becomes [1.5708, 0, 0]; every other
        // target has scale 1.
        for (double& v : key.value) v *= target.scale;
        track.keys.push_back(key);
      }
      object.tracks.push_back(std::move(track));
    }
  }

  void ResolveTextures() {
    // Runs after Relink. Each name was checked to exist when its tag was read.
    for (const auto& pending : pendingTextures_) pending.first->material = FindMaterial(doc_, pending.second);
  }

  void ReadView(const Json& root) {
    const Json& v = ObjectAt(Require(root, "top level", "view"), "view", {"camera", "editor"});
    const Json* camera = Find(v, "camera");
    const Json* editor = Find(v, "editor");
    // The test holds when both keys are present or both are absent, so exactly one of them must be
    // given.
    if (!camera == !editor) Fail("view", "must name either \"camera\" or \"editor\"");
    if (camera) {
      const std::string& name = TextAt(*camera, "view.camera");
      SceneObject* object = FindObject(doc_, name);
      if (!object) Fail("view.camera", "there is no object \"" + name + "\"");
      // The named object must be a camera; the view then refers to it without owning it.
      if (object->type != kObjectCamera) Fail("view.camera", "\"" + name + "\" is no camera");
      doc_.view.sceneCamera = object;
      return;
    }
    const std::string at = "view.editor";
    ObjectAt(*editor, at, {"position", "rotation", "focus", "aperture"});
    // The editor camera is hidden, has no name, and is not added to the object list. The view owns
    // it, and it takes its identity from the same counter as every other node.
    auto cameraObject = std::make_unique<SceneObject>();
    cameraObject->type = kObjectCamera;
    cameraObject->visibility = kVisibilityHidden;
    NewIdentity(*cameraObject);
    if (const Json* p = Find(*editor, "position")) cameraObject->position = VectorOf(NumbersAt(*p, Member(at, "position"), 3));
    if (const Json* r = Find(*editor, "rotation")) cameraObject->rotation = VectorOf(NumbersAt(*r, Member(at, "rotation"), 3), kDegrees);
    ReadCameraLens(*editor, at, *cameraObject);
    doc_.view.editorCamera = std::move(cameraObject);
  }

  HostDocumentData& doc_;
  // Shared source of identities for every node created during one read.
  std::int32_t nextId_ = 0;
  // Names of all objects read so far, used to keep object names unique across the document.
  std::set<std::string> objectNames_;
  // Texture tags and the material names they refer to, waiting for ResolveTextures.
  std::vector<std::pair<SceneTag*, std::string>> pendingTextures_;
};

// Line and column (from 1) of a byte offset.
std::string PlaceOfByte(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's tree builder, keeping where and why parsing stopped instead of throwing.
struct PlacedParser : nlohmann::detail::json_sax_dom_parser<Json> {
  using nlohmann::detail::json_sax_dom_parser<Json>::json_sax_dom_parser;
  // Byte offset given by the library where parsing stopped.
  std::size_t errorByte = 0;
  bool tooLarge = false;
  std::string found;  // what was found and what was expected there, in the library's words

  // Records the failure and returns false, which stops the parse. Because the parser is built with
  // exceptions off, ParseScene then sees a failed parse and reads these fields instead of catching
  // anything.
  template <class Exception>
  bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
    errorByte = byte;
    // Compares against the library's identifier for the out-of-range number error.
    tooLarge = e.id == 406;  // a number beyond double's range, which would read as infinite
    found = FoundAndExpected(e.what());
    return false;
  }

  // "... syntax error while parsing object key - unexpected '}'; expected string literal"
  // becomes "while parsing object key: unexpected '}'; expected string literal".
  static std::string FoundAndExpected(const std::string& message) {
    // Messages without this opening, such as the out-of-range number error, give an empty text,
    // and ParseScene then prints a plain "not valid JSON". Only the first " - " is replaced.
    const std::string opening = "syntax error ";
    const std::size_t at = message.find(opening);
    if (at == std::string::npos) return {};
    std::string detail = message.substr(at + opening.size());
    const std::size_t dash = detail.find(" - ");
    if (dash != std::string::npos) detail.replace(dash, 3, ": ");
    return detail;
  }
};

// The text with each NUL written as JSON writes it, \u0000.
std::string WithNulsShown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\0') shown += "\\u0000";
    else shown += c;
  }
  return shown;
}

}  // namespace

// On success, returns a document the caller owns and leaves error untouched. On any failure,
// returns null with error set to one line that starts with the label.
HostDocumentData* ParseScene(const std::string& text, const std::string& label, std::string& error) {
  // The parser takes a NUL byte for the end of the input, so anything after one would be
  // ignored; JSON has no place for the byte anywhere.
  const std::size_t nul = text.find('\0');
  // Reports the place of the first NUL only.
  if (nul != std::string::npos) {
    error = label + ": " + PlaceOfByte(text, nul) + ": not valid JSON (a NUL byte)";
    return nullptr;
  }
  Json root;
  // The false turns the library's exceptions off for parse errors, so PlacedParser's fields carry
  // the failure.
  PlacedParser parser(root, false);
  if (!Json::sax_parse(text, &parser) || root.is_discarded()) {
    // The library counts the byte after the problem; the place is the byte before it.
    const std::string place = PlaceOfByte(text, parser.errorByte > 0 ? parser.errorByte - 1 : 0);
    // A number too large is reported first. Otherwise the library's own description is given when
    // FoundAndExpected could extract one.
    error = label + ": " + place + ": " +
            (parser.tooLarge        ? "a number is too large (it would be infinite)"
             : parser.found.empty() ? "not valid JSON"
                                    : "not valid JSON (" + parser.found + ")");
    return nullptr;
  }
  auto document = std::make_unique<HostDocumentData>();
  try {
    // On a throw, the unique_ptr frees the half-filled document before the error returns.
    SceneReader(*document).Read(root);
  } catch (const SceneError& e) {
    // A key may hold a NUL, where the printed message would end.
    error = WithNulsShown(label + ": " + e.path + ": " + e.what);
    return nullptr;
  } catch (const std::exception& e) {
    // Any other standard exception is reported without a path.
    error = label + ": " + e.what();
    return nullptr;
  }
  return document.release();
}

HostDocumentData* LoadSceneFile(const std::string& path, std::string& error) {
  // Only a regular file is a scene: a directory, a pipe without a writer or a device would give
  // a misleading message, wait for ever or read without end. The file is opened without waiting
  // and checked once open, so that what is read is what was checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int saved = errno;
    ::close(fd);
    error = path + ": cannot be read (" + std::strerror(saved) + ")";
    return nullptr;
  }
  // The open succeeded without blocking, and fstat tests that same open file, so a path swapped
  // for something else afterwards is not what gets read.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    error = path + ": is " + (S_ISDIR(info.st_mode) ? "a directory" : "not a regular file") +
            ", not a scene file";
    return nullptr;
  }
  std::string text;
  char buffer[65536];
  // Reads until end of file, retrying reads cut short by a signal; every exit from the loop closes
  // the descriptor.
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      error = path + ": cannot be read (" + std::strerror(saved) + ")";
      return nullptr;
    }
    if (n == 0) break;
    // Tested before appending, so a file of exactly 64 MiB is accepted and one byte more fails,
    // without holding more than the limit in memory.
    if (text.size() + static_cast<std::size_t>(n) > kMaxSceneFileBytes) {
      ::close(fd);
      error = path + ": is larger than " + std::to_string(kMaxSceneFileBytes >> 20) +
              " MiB, more than a scene file holds";
      return nullptr;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The path itself serves as the label, so every message names the file.
  HostDocumentData* document = ParseScene(text, path, error);
  if (document) {
    // The directory and file name are only set on a document that parsed.
    document->directory = DirectoryOf(path);
    document->fileName = FileOf(path);
  }
  return document;
}

}  // namespace hostapp
