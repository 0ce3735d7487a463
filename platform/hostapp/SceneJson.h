#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/hostapp/Containers.h"

// Reading scene-file JSON with strict checks. Every check that fails throws SceneError with the
// place in the file (a JSON path such as objects[2].polygons[5]) and what is wrong; the loader
// turns it into its one message.
namespace hostapp {

using Json = nlohmann::ordered_json;

struct SceneError {
  std::string path;
  std::string what;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what);

std::string Member(const std::string& path, const std::string& key);  // path.key
std::string Element(const std::string& path, std::size_t index);      // path[index]

// A JSON object whose keys must all be among `allowed`.
const Json& ObjectAt(const Json& value, const std::string& path, std::initializer_list<const char*> allowed);
// The member, or null when absent.
const Json* Find(const Json& object, const char* key);
const Json& Require(const Json& object, const std::string& path, const char* key);

double FiniteAt(const Json& value, const std::string& path);
double NumberAt(const Json& value, const std::string& path);  // finite, at most kMaxSceneNumber
double NonNegativeAt(const Json& value, const std::string& path);
std::int64_t WholeAt(const Json& value, const std::string& path, std::int64_t min, std::int64_t max);
bool BoolAt(const Json& value, const std::string& path);
const std::string& TextAt(const Json& value, const std::string& path);
const Json& ArrayAt(const Json& value, const std::string& path);
// An array of exactly `count` finite numbers.
std::array<double, 3> NumbersAt(const Json& value, const std::string& path, std::size_t count);
// A colour: three components from 0 to 1. One outside, as in [50, 80, 255], is refused at its
// place: taken as it stands, it would be clipped to white in the movie.
std::array<double, 3> ColourAt(const Json& value, const std::string& path);
// The same check of a colour already read (a stored setting's vector).
void CheckColour(const std::array<double, 3>& colour, const std::string& path);

// How deep objects and containers may nest; deeper files are refused rather than risking the
// host's stack.
constexpr int kMaxSceneNesting = 256;

// The largest magnitude of a number in a scene file.
constexpr double kMaxSceneNumber = 1e15;

// A typed container ({"1000": {"int": 1}, ...}) into a host container, and back.
void ReadTypedContainer(const Json& value, const std::string& path, HostContainerData& out, int depth = 0);
Json WriteTypedContainer(const HostContainerData& container);

}  // namespace hostapp
