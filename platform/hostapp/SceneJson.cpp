/*
 * Checks scene-file JSON piece by piece and converts typed containers in both directions. Each
 * reader takes a JSON value plus its path, which callers build with Member and Element as they
 * descend. It either returns the checked value or calls Fail, which throws SceneError carrying
 * that path. NumberAt, NonNegativeAt and ColourAt build on FiniteAt, each adding a bound.
 * ReadTypedContainer and ValueOf recurse through nested containers with a depth count, and
 * WriteTypedContainer with TypedValue walks the other way.
 */
#include "platform/hostapp/SceneJson.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace hostapp {

void Fail(const std::string& path, const std::string& what) { throw SceneError{path, what}; }

std::string Member(const std::string& path, const std::string& key) {
  // At the top level the path is empty, so the key stands alone: Member("", "objects") is
  // "objects", while Member("objects[2]", "name") is "objects[2].name".
  return path.empty() ? key : path + "." + key;
}

std::string Element(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

const Json& ObjectAt(const Json& value, const std::string& path, std::initializer_list<const char*> allowed) {
  // Only unknown keys are refused here; a missing key is left to Require or Find at the caller.
  if (!value.is_object()) Fail(path, "must be an object");
  for (auto it = value.begin(); it != value.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known |= it.key() == key;
    if (!known) Fail(path, "unknown key \"" + it.key() + "\"");
  }
  return value;
}

const Json* Find(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& Require(const Json& object, const std::string& path, const char* key) {
  const Json* found = Find(object, key);
  if (!found) Fail(path, std::string("missing \"") + key + "\"");
  return *found;
}

double FiniteAt(const Json& value, const std::string& path) {
  if (!value.is_number()) Fail(path, "must be a number");
  const double v = value.get<double>();
  if (!std::isfinite(v)) Fail(path, "must be a finite number");
  return v;
}

double NumberAt(const Json& value, const std::string& path) {
  const double v = FiniteAt(value, path);
  // Far beyond any scene; such values would overflow the host's single-precision geometry.
  if (std::fabs(v) > kMaxSceneNumber) Fail(path, "is too large (at most 1e15 either way)");
  return v;
}

double NonNegativeAt(const Json& value, const std::string& path) {
  const double v = NumberAt(value, path);
  if (v < 0.0) Fail(path, "must not be negative");
  return v;
}

std::int64_t WholeAt(const Json& value, const std::string& path, std::int64_t min, std::int64_t max) {
  const std::string range = "between " + std::to_string(min) + " and " + std::to_string(max);
  // JSON integers are compared as integers, and only other numbers take the double path below.
  if (value.is_number_integer()) {
    // Unsigned values above the signed range are out of range whatever the bounds.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
      Fail(path, "must be a whole number " + range);
    }
    const std::int64_t v = value.get<std::int64_t>();
    if (v < min || v > max) Fail(path, "must be a whole number " + range);
    return v;
  }
  const double v = NumberAt(value, path);
  // A real number counts only when it has no fraction, so 3.0 gives 3 and 3.5 is refused; it must
  // first pass NumberAt's 1e15 bound.
  if (v != std::floor(v) || v < static_cast<double>(min) || v > static_cast<double>(max)) {
    Fail(path, "must be a whole number " + range);
  }
  return static_cast<std::int64_t>(v);
}

bool BoolAt(const Json& value, const std::string& path) {
  if (!value.is_boolean()) Fail(path, "must be true or false");
  return value.get<bool>();
}

const std::string& TextAt(const Json& value, const std::string& path) {
  if (!value.is_string()) Fail(path, "must be a text");
  // This returns a reference into the JSON value, valid while that value lives.
  const std::string& text = value.get_ref<const std::string&>();
  // The host's texts end at a NUL: what follows it would be lost, and a path would name
  // another file.
  if (text.find('\0') != std::string::npos) Fail(path, "must not hold a NUL character (\\u0000)");
  return text;
}

const Json& ArrayAt(const Json& value, const std::string& path) {
  if (!value.is_array()) Fail(path, "must be an array");
  return value;
}

std::array<double, 3> NumbersAt(const Json& value, const std::string& path, std::size_t count) {
  if (!value.is_array() || value.size() != count) {
    Fail(path, "must be an array of " + std::to_string(count) + " numbers");
  }
  std::array<double, 3> out{};
  // Each number is checked at its own place, such as "scale[1]"; entries past `count` stay 0.0.
  for (std::size_t i = 0; i < count; ++i) out[i] = NumberAt(value[i], Element(path, i));
  return out;
}

void CheckColour(const std::array<double, 3>& colour, const std::string& path) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (colour[i] >= 0.0 && colour[i] <= 1.0) continue;
    char value[32];
    // %g prints the value briefly, so 255 appears as "got 255" in the message.
    std::snprintf(value, sizeof value, "%g", colour[i]);
    Fail(Element(path, i), std::string("a colour component must lie between 0 and 1 (got ") + value +
                               "; for 0 to 255, divide by 255)");
  }
}

std::array<double, 3> ColourAt(const Json& value, const std::string& path) {
  const auto colour = NumbersAt(value, path, 3);
  CheckColour(colour, path);
  return colour;
}

namespace {

std::int32_t KeyOf(const std::string& text, const std::string& path) {
  const std::string place = Member(path, text);
  std::size_t used = 0;
  long long key = 0;
  // Only a leading digit or '-' is taken, so " 5" and "+5", which stoll alone would accept, are
  // refused. The check used != size then refuses trailing text, as in "12a".
  bool ok = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
  if (ok) {
    try {
      key = std::stoll(text, &used);
    } catch (...) {
      ok = false;
    }
  }
  if (!ok || used != text.size() || key < std::numeric_limits<std::int32_t>::min() ||
      key > std::numeric_limits<std::int32_t>::max()) {
    Fail(place, "a container key must be a whole number of 32 bits");
  }
  return static_cast<std::int32_t>(key);
}

ContainerValue ValueOf(const Json& typed, const std::string& path, int depth) {
  // A typed value is an object with exactly one key naming its type, for example {"int": 7}.
  if (!typed.is_object() || typed.size() != 1) {
    Fail(path, "must be an object with one of \"int\", \"real\", \"bool\", \"vector\", \"text\", \"time\", \"container\"");
  }
  const std::string& type = typed.begin().key();
  const Json& v = typed.begin().value();
  const std::string at = Member(path, type);
  if (type == "int") {
    return ContainerValue::Int(static_cast<std::int32_t>(WholeAt(v, at, INT32_MIN, INT32_MAX)));
  }
  // Plug-in values are stored as the plug-in wrote them, however large, so they read back.
  if (type == "real") return ContainerValue::Real(FiniteAt(v, at));
  if (type == "bool") return ContainerValue::Bool(BoolAt(v, at));
  if (type == "vector") {
    if (!v.is_array() || v.size() != 3) Fail(at, "must be an array of 3 numbers");
    return ContainerValue::Vector(FiniteAt(v[0], Element(at, 0)), FiniteAt(v[1], Element(at, 1)),
                                  FiniteAt(v[2], Element(at, 2)));
  }
  if (type == "text") return ContainerValue::Text(TextAt(v, at));
  if (type == "time") {
    if (!v.is_array() || v.size() != 2) Fail(at, "must be [numerator, denominator]");
    const std::int64_t n = WholeAt(v[0], Element(at, 0), INT64_MIN + 1, INT64_MAX);
    // The denominator is at least 1, so a stored time never divides by zero.
    const std::int64_t d = WholeAt(v[1], Element(at, 1), 1, INT64_MAX);
    return ContainerValue::Time(n, d);
  }
  if (type == "container") {
    HostContainerData nested;
    ReadTypedContainer(v, at, nested, depth + 1);
    // Only the nested container's entries are kept; depth + 1 lets ReadTypedContainer refuse
    // nesting past kMaxSceneNesting.
    return ContainerValue::Container(nested.entries);
  }
  Fail(path, "unknown value type \"" + type + "\"");
}

Json TypedValue(const ContainerValue& value) {
  switch (value.type) {
    case kHostValueInt: return {{"int", value.integer}};
    case kHostValueReal: return {{"real", value.real}};
    case kHostValueBool: return {{"bool", value.integer != 0}};
    case kHostValueVector: return {{"vector", value.vector}};
    case kHostValueText: return {{"text", value.text}};
    case kHostValueTime: return {{"time", {value.numerator, value.denominator}}};
    case kHostValueContainer: {
      HostContainerData nested;
      nested.entries = value.nested;
      return {{"container", WriteTypedContainer(nested)}};
    }
    // Other value types map to null, which WriteTypedContainer leaves out of the file.
    default: return nullptr;
  }
}

}  // namespace

void ReadTypedContainer(const Json& value, const std::string& path, HostContainerData& out, int depth) {
  if (!value.is_object()) Fail(path, "must be an object of typed values");
  // Depth is 0 for the outermost container and rises by one for each nested "container" value.
  if (depth > kMaxSceneNesting) Fail(path, "containers nest more than " + std::to_string(kMaxSceneNesting) + " deep");
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::int32_t key = KeyOf(it.key(), path);
    // Different key texts can name the same key, since "1" and "01" both give 1, so duplicates are
    // caught on the parsed number and not by JSON.
    if (FindValue(&out, key)) Fail(Member(path, it.key()), "key " + std::to_string(key) + " is given twice");
    PutValue(&out, key, ValueOf(it.value(), Member(path, it.key()), depth));
  }
}

Json WriteTypedContainer(const HostContainerData& container) {
  // Json is ordered_json, so members are written in the container's entry order, with keys as
  // decimal text in the form KeyOf reads back.
  Json out = Json::object();
  for (const ContainerEntry& entry : container.entries) {
    Json v = TypedValue(entry.value);
    if (!v.is_null()) out[std::to_string(entry.key)] = std::move(v);
  }
  return out;
}

}  // namespace hostapp
