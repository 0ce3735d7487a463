#pragma once
#include "foundation/Vectors.h"
#include "foundation/stack"

struct LightRecord;
struct MaterialInfo;

// The three cartoon shading rules of the raster styles, as pure functions of one surface sample:
// the material, the sample's world position p and unit normal n, the light(s) and the eye. Colour
// arithmetic is in floats; directions and dot products in doubles, each dot product that decides
// something rounded to a float first. Every result is clamped to 0..1 per channel. They allocate
// nothing and may be called from any thread.

// All lights: the diffuse brightness of their sum rounded up to quarter steps, in the hue and
// saturation of the brightest single light; then one highlight per light, then the luminance.
// For the samples p[i], n[i] (i < count, at most kShadeBatch) of one material, colour i into
// colours[i]. The samples go through every step together, light by light, so the work of one
// sample overlaps with the others' instead of waiting on its own chain of divisions and roots.
constexpr int kShadeBatch = 32;
void ShadeQuantizedBatch(const MaterialInfo& material, int count, const DVector* p,
                         const DVector* n, const Stack<LightRecord*>& lights, const DVector& eye,
                         FVector* colours);

// The quantized rule for one sample: a batch of one.
FVector ShadeQuantized(const MaterialInfo& material, FVector& colour, const DVector& p,
                       const DVector& n, const Stack<LightRecord*>& lights, const DVector& eye);

// One light, seen from the reference point c (the object's centre, or the sample's own position
// for a light inside the object): the normal snapped to the axes, the diffuse term doubled and
// capped; then the highlight and the luminance.
FVector ShadeSnappedNormal(const MaterialInfo& material, FVector& colour, const DVector& p,
                           const DVector& n, const LightRecord& light, const DVector& eye,
                           const DVector& c);

// One light, seen from c: fully lit or dark; the luminance is added before the highlight.
FVector ShadeTwoTone(const MaterialInfo& material, FVector& colour, const DVector& p,
                     const DVector& n, const LightRecord& light, const DVector& eye,
                     const DVector& c);

// The snapped-normal rule for the samples of one object, with the same colours as
// ShadeSnappedNormal: the direction from c to the light is worked out once, and the diffuse
// colour once per material and snapped normal (there are 27 of those), so a sample costs little
// more than its highlight. With `fromSample` each sample is seen from its own position instead
// of from c, as ShadeSnappedNormal with c = p.
class SnappedNormalShader {
 public:
  SnappedNormalShader(const LightRecord& light, const DVector& c, bool fromSample = false);
  FVector Shade(const MaterialInfo& material, FVector& colour, const DVector& p, const DVector& n,
                const DVector& eye);

 private:
  static constexpr int kSnappedNormals = 27;
  const LightRecord& light_;
  DVector towardLight_;
  bool fromSample_;
  const MaterialInfo* material_ = nullptr;  // the material the diffuse colours below are for
  FVector diffuse_[kSnappedNormals];
  bool known_[kSnappedNormals] = {};
};

// The two-tone rule for the samples of one object, with the same colours as ShadeTwoTone; the
// direction from c to the light is worked out once. With `fromSample` each sample is seen from
// its own position instead, as ShadeTwoTone with c = p.
class TwoToneShader {
 public:
  TwoToneShader(const LightRecord& light, const DVector& c, bool fromSample = false);
  FVector Shade(const MaterialInfo& material, FVector& colour, const DVector& p, const DVector& n,
                const DVector& eye) const;

 private:
  const LightRecord& light_;
  DVector towardLight_;
  bool fromSample_;
};

// Hexcone HSV with the hue as a fraction of a turn in [0, 1). A colour whose saturation is below
// 0.001 counts as grey (hue and saturation 0), both ways.
struct HSV {
  float h = 0.0f, s = 0.0f, v = 0.0f;
};
HSV RgbToHsv(const FVector& rgb);
FVector HsvToRgb(const HSV& hsv);
