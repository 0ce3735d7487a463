/*
 * Turns a host document into the JSON scene text and saves it to disk. SceneWriter walks the
 * document in a fixed order: the document's times as frames, render settings, view, materials, and
 * then the object tree, recursing through children with their tags and animation, followed by the
 * raw plug-in data. Rotations and angles are multiplied by 180/pi, so the file holds degrees.
 * Print lays the result out with bounded indentation and SceneToText adds the final newline.
 * SaveSceneFile writes that text to a temporary file beside the real target, syncs it, and renames
 * it over the target.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/LinkTarget.h"
#include "platform/hostapp/SceneFile.h"
#include "platform/hostapp/SceneJson.h"
#include "platform/hostapp/SceneTime.h"
#include "platform/hostapp/SceneTypes.h"

namespace hostapp {
namespace {

constexpr double kToDegrees = 180.0 / std::numbers::pi;

// A float as the shortest decimal that reads back as the same float, so meshes are written as
// they were typed rather than with the float's binary tail.
double ShortFloat(float v) {
  // Writing to float gives the shortest digits that identify the float (0.1f gives "0.1"). Parsing
  // them back as a double yields 0.1, so the JSON shows 0.1 rather than 0.100000001490116. One
  // byte of the buffer is held back for the terminator.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

// The scale is 1 for positions and sizes and kToDegrees for rotations.
Json Vector(const SceneVector& v, double scale = 1.0) { return {v.x * scale, v.y * scale, v.z * scale}; }

// Whole frames are written as whole numbers.
Json Frame(const HostTime& time, std::int32_t fps) {
  // TimeToFrame is exact when the time divides evenly into frames. For example, 2 s at 24 fps
  // gives 48, which is written as 48 rather than 48.0. The bound keeps the int64 cast in range.
  // Fractional frames such as 12.5, and whole frames beyond 1e9, stay doubles.
  const double frame = TimeToFrame(time, fps);
  if (frame == std::floor(frame) && std::fabs(frame) <= kMaxSceneFrame) return static_cast<std::int64_t>(frame);
  return frame;
}

// A key stored with a different value type counts as absent, so callers omit the field instead of
// reading a member of the wrong type.
const ContainerValue* Typed(const HostContainerData& c, std::int32_t key, int type) {
  const ContainerValue* v = FindValue(&c, key);
  return v && v->type == type ? v : nullptr;
}

class SceneWriter {
 public:
  explicit SceneWriter(const HostDocumentData& document) : doc_(document) {}

  // The "document" block converts start, end and current time at the document's own fps. A
  // document without plug-in data still gets an empty "pluginData" object.
  Json Write() {
    Json root = Json::object();
    root["ravelinScene"] = 1;
    root["document"] = {{"fps", doc_.fps},
                        {"start", Frame(doc_.start, doc_.fps)},
                        {"end", Frame(doc_.end, doc_.fps)},
                        {"time", Frame(doc_.time, doc_.fps)}};
    root["render"] = Render();
    root["view"] = View();
    root["materials"] = Json::array();
    for (const auto& m : doc_.materials) root["materials"].push_back(Material(*m));
    root["objects"] = Objects(doc_.objects);
    const auto plugin = doc_.dataByKind.find(kPluginDataKind);
    root["pluginData"] = plugin == doc_.dataByKind.end() ? Json::object() : WriteTypedContainer(plugin->second);
    return root;
  }

 private:
  // Only settings that are present with the expected type are written. "from" and "to" are
  // converted with the document's fps, not the render fps stored beside them.
  Json Render() {
    Json r = Json::object();
    const HostContainerData& c = doc_.renderSettings.data;
    for (auto [key, id] : {std::pair{"width", kRenderWidthKey}, std::pair{"height", kRenderHeightKey},
                           std::pair{"fps", kRenderFpsKey}}) {
      if (const ContainerValue* v = Typed(c, id, kHostValueInt)) r[key] = v->integer;
    }
    for (auto [key, id] : {std::pair{"from", kRenderFromKey}, std::pair{"to", kRenderToKey}}) {
      if (const ContainerValue* v = Typed(c, id, kHostValueTime)) r[key] = Frame(HostTime(v->numerator, v->denominator), doc_.fps);
    }
    if (const ContainerValue* v = Typed(c, kRenderOutputKey, kHostValueText)) r["output"] = v->text;
    return r;
  }

  // A scene camera takes precedence and is written by name only. Without an editor camera,
  // "editor" is an empty object.
  Json View() {
    if (doc_.view.sceneCamera) return {{"camera", doc_.view.sceneCamera->name}};
    Json editor = Json::object();
    if (const SceneObject* camera = doc_.view.editorCamera.get()) {
      editor["position"] = Vector(camera->position);
      editor["rotation"] = Vector(camera->rotation, kToDegrees);
      editor["focus"] = camera->focus;
      editor["aperture"] = camera->aperture;
    }
    return {{"editor", editor}};
  }

  static Json ColourChannel(const HostChannelData& channel) {
    Json block = Json::object();
    if (const ContainerValue* v = Typed(channel.data, kChannelColourKey, kHostValueVector)) block["color"] = v->vector;
    if (const ContainerValue* v = Typed(channel.data, kChannelBrightnessKey, kHostValueReal)) block["brightness"] = v->real;
    return block;
  }

  // The specular block appears whenever the specular channel exists, but its width and strength
  // come from the material's own container, not the channel's. Either may be missing.
  static Json Material(const SceneMaterial& m) {
    Json out = {{"name", m.name}};
    for (auto [key, id] : {std::pair{"color", kChannelColour}, std::pair{"luminance", kChannelLuminance},
                           std::pair{"specularColor", kChannelSpecularColour}}) {
      if (const HostChannelData* channel = m.Channel(id)) out[key] = ColourChannel(*channel);
    }
    if (m.Channel(kChannelSpecular)) {
      Json specular = Json::object();
      if (const ContainerValue* v = Typed(m.data, kMaterialSpecularWidthKey, kHostValueReal)) specular["width"] = v->real;
      if (const ContainerValue* v = Typed(m.data, kMaterialSpecularStrengthKey, kHostValueReal)) specular["strength"] = v->real;
      out["specular"] = specular;
    }
    return out;
  }

  // Mutually recursive with Object through "children", so the JSON nesting mirrors the object
  // tree.
  Json Objects(const std::vector<std::unique_ptr<SceneObject>>& list) {
    Json out = Json::array();
    for (const auto& object : list) out.push_back(Object(*object));
    return out;
  }

  // kObjectNull and every type not listed here are written as "null".
  static const char* TypeName(std::int32_t type) {
    switch (type) {
      case kObjectPolygon: return "polygon";
      case kObjectLight: return "light";
      case kObjectCamera: return "camera";
      case kObjectCube: return "cube";
      case kObjectPlane: return "plane";
      case kObjectSphere: return "sphere";
      case kObjectCylinder: return "cylinder";
      case kObjectTorus: return "torus";
      default: return "null";
    }
  }

  Json Object(const SceneObject& o) {
    Json out = {{"type", TypeName(o.type)}, {"name", o.name}};
    // Any visibility other than shown or hidden is written as "default".
    out["visible"] = o.visibility == kVisibilityShown ? "on" : o.visibility == kVisibilityHidden ? "off" : "default";
    out["position"] = Vector(o.position);
    out["rotation"] = Vector(o.rotation, kToDegrees);
    out["scale"] = Vector(o.scale);
    TypeData(o, out);
    // Tags, animation and children are written only when non-empty, so leaf objects stay short.
    if (!o.tags.empty()) {
      out["tags"] = Json::array();
      for (const auto& tag : o.tags) out["tags"].push_back(Tag(*tag));
    }
    if (!o.tracks.empty()) out["animation"] = Animation(o);
    if (!o.children.empty()) out["children"] = Objects(o.children);
    return out;
  }

  // Mesh points are a flat array of floats, read three at a time; an incomplete trailing triple is
  // skipped. Polygons are flat groups of four indices, and a group whose last two indices match is
  // a triangle, so {0,1,2,2} is written as [0,1,2]. Planes write only the x and z entries of size
  // and segments; spheres write a single segment count.
  static void TypeData(const SceneObject& o, Json& out) {
    const PrimitiveShape& s = o.shape;
    switch (o.type) {
      case kObjectPolygon: {
        Json points = Json::array(), polygons = Json::array();
        for (std::size_t i = 0; i + 2 < o.mesh.points.size(); i += 3) {
          points.push_back({ShortFloat(o.mesh.points[i]), ShortFloat(o.mesh.points[i + 1]), ShortFloat(o.mesh.points[i + 2])});
        }
        for (std::size_t i = 0; i + 3 < o.mesh.polygons.size(); i += 4) {
          const std::int32_t* p = &o.mesh.polygons[i];
          polygons.push_back(p[2] == p[3] ? Json{p[0], p[1], p[2]} : Json{p[0], p[1], p[2], p[3]});
        }
        out["points"] = std::move(points);
        out["polygons"] = std::move(polygons);
        break;
      }
      case kObjectLight:
        if (const ContainerValue* v = Typed(o.data, kLightColourKey, kHostValueVector)) out["color"] = v->vector;
        if (const ContainerValue* v = Typed(o.data, kLightBrightnessKey, kHostValueReal)) out["brightness"] = v->real;
        break;
      case kObjectCamera:
        out["focus"] = o.focus;
        out["aperture"] = o.aperture;
        break;
      case kObjectCube:
        out["size"] = {s.size[0], s.size[1], s.size[2]};
        out["segments"] = {s.segments[0], s.segments[1], s.segments[2]};
        break;
      case kObjectPlane:
        out["size"] = {s.size[0], s.size[2]};
        out["segments"] = {s.segments[0], s.segments[2]};
        break;
      case kObjectSphere:
        out["radius"] = s.radius;
        out["segments"] = s.segments[0];
        break;
      case kObjectCylinder:
        out["radius"] = s.radius;
        out["height"] = s.height;
        out["segments"] = {s.segments[0], s.segments[1]};
        out["caps"] = s.caps;
        break;
      case kObjectTorus:
        out["radius"] = s.radius;
        out["pipeRadius"] = s.pipeRadius;
        out["segments"] = {s.segments[0], s.segments[1]};
        break;
      default: break;
    }
  }

  // A line-style tag is written in its own form when its data holds only the keys that form
  // has, each of its type; any other plug-in data is written raw.
  static bool LineStyleForm(const SceneTag& tag, Json& out) {
    struct Field {
      std::int32_t key;
      int type;
      const char* name;
    };
    static const Field kFields[] = {
        {kHostLineStyleOutlines, kHostValueBool, "outlines"},
        {kHostLineStyleCreases, kHostValueBool, "creases"},
        {kHostLineStyleCreaseAngle, kHostValueReal, "creaseAngle"},
        {kHostLineStyleLineWidth, kHostValueInt, "lineWidth"},
        {kHostLineStyleMergeCoplanar, kHostValueBool, "mergeCoplanar"},
        {kHostLineStyleLineColour, kHostValueVector, "lineColor"},
        {kHostLineStyleLineBrightness, kHostValueReal, "lineBrightness"},
        {kHostLineStyleTransparency, kHostValueReal, "transparency"},
    };
    // On failure the caller ignores out and writes the tag raw, so the partly filled object is
    // harmless. Empty data yields just {"type":"lineStyle"}.
    out = {{"type", "lineStyle"}};
    for (const ContainerEntry& entry : tag.data.entries) {
      const Field* field = nullptr;
      for (const Field& f : kFields)
        if (f.key == entry.key) field = &f;
      const ContainerValue& v = entry.value;
      // An unknown key or a value of the wrong type sends the whole tag to the raw form.
      if (!field || v.type != field->type) return false;
      // A negative line width, or a transparency outside 0 to 1, also falls back to the raw form.
      if (entry.key == kHostLineStyleLineWidth && v.integer < 0) return false;
      if (entry.key == kHostLineStyleTransparency && (v.real < 0.0 || v.real > 1.0)) return false;
      switch (v.type) {
        // Booleans are stored as integers; any non-zero value is true.
        case kHostValueBool: out[field->name] = v.integer != 0; break;
        case kHostValueInt: out[field->name] = v.integer; break;
        case kHostValueVector: out[field->name] = v.vector; break;
        // This branch takes the real-valued fields. Only the crease angle is converted to degrees;
        // brightness and transparency are copied as they are.
        default: out[field->name] = entry.key == kHostLineStyleCreaseAngle ? v.real * kToDegrees : v.real; break;
      }
    }
    return true;
  }

  static Json Tag(const SceneTag& tag) {
    switch (tag.type) {
      case kTagTexture: {
        // A texture tag without a material is written with an empty material name. The restriction
        // is written only when it is non-empty.
        Json out = {{"type", "texture"}, {"material", tag.material ? tag.material->name : ""}};
        const ContainerValue* r = Typed(tag.data, kTextureRestrictionKey, kHostValueText);
        if (r && !r->text.empty()) out["restriction"] = r->text;
        return out;
      }
      case kTagSelection: return {{"type", "selection"}, {"name", tag.name}, {"polygons", tag.polygons}};
      case kTagPhong: {
        const ContainerValue* a = Typed(tag.data, kPhongAngleKey, kHostValueReal);
        // A phong tag without a real-valued angle is written with angle 0.
        return {{"type", "phong"}, {"angle", a ? a->real * kToDegrees : 0.0}};
      }
      default: {
        Json out;
        // Plug-in tags that are not line-style tags, or whose data is outside the line-style form,
        // are written raw with their plug-in id.
        if (tag.pluginId == kLineStylePluginId && LineStyleForm(tag, out)) return out;
        return {{"type", "plugin"}, {"plugin", tag.pluginId}, {"data", WriteTypedContainer(tag.data)}};
      }
    }
  }

  static Json Animation(const SceneObject& o) {
    Json out = Json::object();
    for (const AnimationTrack& track : o.tracks) {
      // Indexed by the AnimationTarget value, so the names must follow the enum's order.
      static const char* const kKeys[] = {"position", "rotation", "scale", "focus", "color", "brightness"};
      const double scale = track.target == AnimationTarget::kRotation ? kToDegrees : 1.0;
      Json keys = Json::array();
      for (const AnimationKey& key : track.keys) {
        // Each key is written as [frame, value]. Vector targets give three components (in degrees
        // for rotation); the other targets give only value[0].
        Json value = IsVectorTarget(track.target)
                         ? Json{key.value[0] * scale, key.value[1] * scale, key.value[2] * scale}
                         : Json(key.value[0]);
        keys.push_back({key.frame, value});
      }
      out[kKeys[static_cast<int>(track.target)]] = {
          {"interpolation", track.interpolation == Interpolation::kSmooth ? "smooth" : "linear"}, {"keys", keys}};
    }
    return out;
  }

  const HostDocumentData& doc_;
};

// Loops until every byte is written, because write may accept only part of the text. It retries
// when a signal interrupts, and treats a zero return as failure so the loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Indents the first levels of nesting, two blanks a level, and writes each deeper value on the
// line it starts on: a scene of objects nested hundreds deep would otherwise be mostly blanks,
// its size growing with the square of its depth.
constexpr int kIndentedLevels = 12;

// Scalars, empty containers, and anything 12 or more levels deep are dumped compactly on one line.
// Shallower members each get their own line, indented (depth+1)*2 blanks, and the closing bracket
// returns to the parent's indentation. Keys go through Json::dump so they are quoted and escaped.
void Print(const Json& value, int depth, std::string& out) {
  if (!value.is_structured() || value.empty() || depth >= kIndentedLevels) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  out += object ? '{' : '[';
  const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    out += first ? "\n" : ",\n";
    first = false;
    out += indent;
    if (object) out += Json(it.key()).dump() + ": ";
    Print(*it, depth + 1, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ') + (object ? '}' : ']');
}

}  // namespace

std::string SceneToText(const HostDocumentData& document) {
  std::string text;
  Print(SceneWriter(document).Write(), 0, text);
  return text + "\n";
}

// Any failure leaves the target as it was and reports the path as given, even when a link led
// elsewhere.
bool SaveSceneFile(const HostDocumentData& document, const std::string& path, std::string& error) {
  std::string text;
  try {
    // Errors thrown while building the JSON or text are caught, so nothing is written for a
    // document that cannot be turned into text.
    text = SceneToText(document);
  } catch (const std::exception& e) {
    error = path + ": cannot be written (" + e.what() + ")";
    return false;
  }
  // A scene reached through a link is written where the link points, and the link stays.
  std::string target = path;
  std::string reason;
  if (!FollowLinks(target, reason)) {
    error = path + ": cannot be written (" + reason + ")";
    return false;
  }
  // The temporary file sits beside the target, so the rename stays on one file system.
  std::string temporary = JoinPath(DirectoryOf(target), TemporaryNamePrefix(target) + "tmp-XXXXXX");
  // mkstemp replaces the six X's in place and creates the file exclusively, which is why temporary
  // must be writable.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  // A replaced file keeps its permissions; a new one gets the usual ones, not mkstemp's 0600.
  struct stat old {};
  // stat follows links to the target. Masking with 07777 keeps the setuid, setgid and sticky bits
  // along with the permission bits. fchmod ignores the umask, so a new file gets exactly 0644.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // fsync runs before the rename so the new name never points at contents that are not yet on
  // disk.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // errno is captured at once, because close and rename can overwrite it. A failing close counts
  // only when everything before it succeeded.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    error = path + ": cannot be written (" + std::strerror(saved) + ")";
  }
  return ok;
}

}  // namespace hostapp
