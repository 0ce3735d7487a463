#pragma once
#include <array>
#include <vector>

// A track of keys (frame, value) on one animated quantity of an object. Values are three numbers;
// scalar tracks use the first. Between two keys the value runs linearly or eases in and out;
// before the first key and after the last the end values hold.
namespace hostapp {

enum class AnimationTarget { kPosition, kRotation, kScale, kFocus, kColor, kBrightness };
enum class Interpolation { kLinear, kSmooth };

struct AnimationKey {
  double frame = 0.0;
  std::array<double, 3> value{};
};

struct AnimationTrack {
  AnimationTarget target = AnimationTarget::kPosition;
  Interpolation interpolation = Interpolation::kLinear;
  std::vector<AnimationKey> keys;  // ascending frames

  // The value at `frame` (fractions allowed). A track without keys answers zeros.
  std::array<double, 3> ValueAt(double frame) const;
};

// Whether the target holds a vector (position, rotation, scale, colour) or one number.
bool IsVectorTarget(AnimationTarget target);

}  // namespace hostapp
