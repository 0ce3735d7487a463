/*
 * Implements three cartoon shading rules for surface samples: quantized brightness over all
 * lights, a diffuse term from a normal snapped to the axes, and two tones from one light. Each
 * rule adds a highlight and the luminance and clamps the colour to 0..1 per channel. The helpers
 * in the unnamed namespace convert between RGB and HSV, blend highlights and snap normals. The
 * free ShadeSnappedNormal and ShadeTwoTone build a one-off shader object for a single sample.
 * SnappedNormalShader keeps a per-material cache of diffuse colours, which is cleared whenever it
 * is handed a different material address.
 */
#include "raster/CartoonShading.h"

#include <algorithm>
#include <cmath>

#include "bsp/MaterialInfo.h"
#include "export/LightRecord.h"

namespace {

// Brightness is rounded up to multiples of 1/4: a value of 0.3 gives ceil(1.2) / 4 = 0.5.
constexpr float kQuantSteps = 4.0f;
// A normal component above 0.3 snaps to 1 and one below -0.3 snaps to -1, so (0.5, 0.2, -0.84)
// becomes (1, 0, -1).
constexpr double kSnapThreshold = 0.3;
constexpr float kSnappedGain = 2.0f;
// A dot product of at least 0.2 is fully lit under the two-tone rule; anything below is dark.
constexpr float kLitThreshold = 0.2f;
constexpr float kDarkTone = 0.25f;
// A specular width below 1e-5 uses an exponent of 10000 instead of 1 / width.
constexpr float kSmallestWidth = 1e-5f;
constexpr float kSharpestExponent = 10000.0f;
constexpr float kHighlightThreshold = 0.8f;
constexpr float kGreySaturation = 0.001f;

FVector Scaled(const FVector& c, float s) { return FVector(c.x * s, c.y * s, c.z * s); }
FVector Times(const FVector& a, const FVector& b) { return FVector(a.x * b.x, a.y * b.y, a.z * b.z); }
FVector Plus(const FVector& a, const FVector& b) { return FVector(a.x + b.x, a.y + b.y, a.z + b.z); }

float Clamp01(float c) { return c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c); }
FVector Clamped(const FVector& c) { return FVector(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)); }

// The colour conversions, inline in the shading rules, which run them for every pixel.
[[gnu::always_inline]] inline HSV ToHsv(const FVector& rgb) {
  const float mx = std::max({rgb.x, rgb.y, rgb.z});
  const float mn = std::min({rgb.x, rgb.y, rgb.z});
  HSV out;
  // Black, or a colour whose channels are all at most 0, keeps h = s = v = 0.
  if (mx <= 0.0f) return out;
  out.v = mx;
  // For (1, 0.5, 0): mx = 1 and mn = 0, so s = 1; red is the maximum, so h = 0.5 / 1 / 6 ≈ 0.083.
  out.s = 1.0f - mn / mx;
  if (out.s < kGreySaturation) {
    out.s = 0.0f;
    return out;
  }
  const float span = mx - mn;
  float h;
  if (rgb.x == mx)
    h = (rgb.y - rgb.z) / span;
  else if (rgb.y == mx)
    h = 2.0f + (rgb.z - rgb.x) / span;
  else
    h = 4.0f + (rgb.x - rgb.y) / span;
  h /= 6.0f;
  // Negative hues wrap round: (1, 0, 0.5) gives -0.5 / 6 ≈ -0.083, which becomes ≈ 0.917.
  if (h < 0.0f) h += 1.0f;
  out.h = h;
  return out;
}

[[gnu::always_inline]] inline FVector ToRgb(const HSV& hsv) {
  const float v = hsv.v, s = hsv.s;
  if (s < kGreySaturation) return FVector(v, v, v);
  // A hue of exactly 1 is treated as 0 so that the sector stays in 0..5; sector 5 falls to the
  // default case.
  const float h = hsv.h == 1.0f ? 0.0f : hsv.h;
  const float sector = std::floor(6.0f * h);
  const float f = 6.0f * h - sector;
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (static_cast<int>(sector)) {
    case 0: return FVector(v, t, p);
    case 1: return FVector(q, v, p);
    case 2: return FVector(p, v, t);
    case 3: return FVector(p, q, v);
    case 4: return FVector(t, p, v);
    default: return FVector(v, p, q);
  }
}

// Moves the colour towards the highlight colour where the half vector between light and eye
// lies close enough to the normal. l is the unit direction from p to the light.
void Highlight(const MaterialInfo& material, FVector& c, const DVector& p, const DVector& n,
               const DVector& l, const LightRecord& light, const DVector& eye) {
  const DVector e = Normalize(Minus(eye, p));
  // Halving is exact, so multiplying by a half is dividing by 2.
  const DVector h = Normalize(DVector((l.x + e.x) * 0.5, (l.y + e.y) * 0.5, (l.z + e.z) * 0.5));
  const float s = static_cast<float>(Dot(n, h));
  const float exponent =
      material.specularWidth >= kSmallestWidth ? 1.0f / material.specularWidth : kSharpestExponent;
  // With an exponent of at least 1, |s| to that power is no more than |s|: no highlight without
  // working out the power.
  if (exponent >= 1.0f && std::fabs(s) <= kHighlightThreshold) return;
  // A negative s with a fractional exponent has no power (NaN): no highlight.
  const float q = static_cast<float>(std::pow(static_cast<double>(s), static_cast<double>(exponent)));
  // The negated comparison also rejects NaN, which fails every comparison.
  if (!(q > kHighlightThreshold)) return;
  const FVector target = material.specularColorOn ? material.specularColor : light.Colour();
  const float k = material.specularStrength;
  // Linear blend by the specular strength: 0 leaves c unchanged and 1 replaces it with the target
  // colour.
  c = FVector(c.x + k * (target.x - c.x), c.y + k * (target.y - c.y), c.z + k * (target.z - c.z));
}

void Highlight(const MaterialInfo& material, FVector& c, const DVector& p, const DVector& n,
               const LightRecord& light, const DVector& eye) {
  // Used when no precomputed light direction applies, so the direction is worked out from p for
  // this light.
  Highlight(material, c, p, n, Normalize(Minus(light.position, p)), light, eye);
}

// -1, 0 or 1.
int Snap(double component) {
  if (component > kSnapThreshold) return 1;
  if (component < -kSnapThreshold) return -1;
  return 0;
}

DVector TowardLight(const LightRecord& light, const DVector& c) {
  return Normalize(Minus(light.position, c));
}

}  // namespace

HSV RgbToHsv(const FVector& rgb) { return ToHsv(rgb); }

FVector HsvToRgb(const HSV& hsv) { return ToRgb(hsv); }

FVector ShadeQuantized(const MaterialInfo& material, FVector& colour, const DVector& p,
                       const DVector& n, const Stack<LightRecord*>& lights, const DVector& eye) {
  // Because the batch writes its result straight into colour, the caller's colour is overwritten
  // as well as returned.
  ShadeQuantizedBatch(material, 1, &p, &n, lights, eye, &colour);
  return colour;
}

void ShadeQuantizedBatch(const MaterialInfo& material, int count, const DVector* p,
                         const DVector* n, const Stack<LightRecord*>& lights, const DVector& eye,
                         FVector* colours) {
  FVector sum[kShadeBatch];
  float strongest[kShadeBatch];
  HSV hue[kShadeBatch];
  float value[kShadeBatch];
  // The direction to the light of a single-light frame, kept for its highlight.
  DVector towardLight[kShadeBatch];
  for (int i = 0; i < count; ++i) {
    // Starting at -1 lets even a zero contribution (v = 0) set the hue, so every lit sample has a
    // hue.
    strongest[i] = -1.0f;
    value[i] = 0.0f;
  }
  std::int32_t contributions = 0;
  for (std::int32_t k = 0; k < lights.count; ++k) {
    const LightRecord* light = lights.data[k];
    if (!light) continue;
    const FVector lightColour = light->Colour();
    for (int i = 0; i < count; ++i) {
      const DVector l = Normalize(Minus(light->position, p[i]));
      towardLight[i] = l;
      float d = static_cast<float>(Dot(n[i], l));
      // Back-facing or NaN dot products contribute nothing.
      if (!(d > 0.0f)) d = 0.0f;
      const FVector contribution = Scaled(lightColour, d);
      const HSV c = ToHsv(contribution);
      // The hue and saturation come from the brightest single light; on a tie the earlier light
      // wins.
      if (c.v > strongest[i]) {
        strongest[i] = c.v;
        hue[i].h = c.h;
        hue[i].s = c.s;
      }
      sum[i] = Plus(sum[i], contribution);
      // Only the last light's value is kept here; it is the final value only when exactly one
      // non-null light contributed.
      value[i] = c.v;
    }
    ++contributions;
  }
  for (int i = 0; i < count; ++i) {
    // With two or more lights, or with none, the brightness is the V of the summed colour.
    if (contributions != 1) value[i] = ToHsv(sum[i]).v;
    // A value above 1 can round up past 1, for example 1.1 becomes 1.25; the clamp at the end
    // brings the channels back to 1.
    hue[i].v = std::ceil(kQuantSteps * value[i]) / kQuantSteps;
    colours[i] = Times(ToRgb(hue[i]), material.colour);
  }
  if (material.specularOn) {
    // towardLight holds the direction to the last light processed, so it can be reused only when
    // the one entry is that light; otherwise each highlight recomputes its own direction.
    const bool oneLight = lights.count == 1 && lights.data[0];
    for (std::int32_t k = 0; k < lights.count; ++k) {
      const LightRecord* light = lights.data[k];
      if (!light) continue;
      for (int i = 0; i < count; ++i) {
        if (oneLight)
          Highlight(material, colours[i], p[i], n[i], towardLight[i], *light, eye);
        else
          Highlight(material, colours[i], p[i], n[i], *light, eye);
      }
    }
  }
  // Luminance is added after all highlights, then each channel is clamped.
  for (int i = 0; i < count; ++i) colours[i] = Clamped(Plus(colours[i], material.luminance));
}

FVector ShadeSnappedNormal(const MaterialInfo& material, FVector& colour, const DVector& p,
                           const DVector& n, const LightRecord& light, const DVector& eye,
                           const DVector& c) {
  return SnappedNormalShader(light, c).Shade(material, colour, p, n, eye);
}

FVector ShadeTwoTone(const MaterialInfo& material, FVector& colour, const DVector& p,
                     const DVector& n, const LightRecord& light, const DVector& eye,
                     const DVector& c) {
  return TwoToneShader(light, c).Shade(material, colour, p, n, eye);
}

SnappedNormalShader::SnappedNormalShader(const LightRecord& light, const DVector& c, bool fromSample)
    : light_(light), towardLight_(TowardLight(light, c)), fromSample_(fromSample) {}

FVector SnappedNormalShader::Shade(const MaterialInfo& material, FVector& colour,
                                   const DVector& p, const DVector& n, const DVector& eye) {
  // The cache is keyed by the material's address; a new address discards every cached diffuse
  // colour.
  if (&material != material_) {
    material_ = &material;
    std::fill(known_, known_ + kSnappedNormals, false);
  }
  const int sx = Snap(n.x), sy = Snap(n.y), sz = Snap(n.z);
  // Index 0..26: for example, (1, 0, -1) gives 2 * 9 + 1 * 3 + 0 = 21.
  const int index = (sx + 1) * 9 + (sy + 1) * 3 + (sz + 1);
  auto diffuse = [&](const DVector& towardLight) {
    const DVector snapped = Normalize(DVector(sx, sy, sz));
    float d = static_cast<float>(Dot(snapped, towardLight));
    if (d < 0.0f) d = 0.0f;
    // The diffuse term is doubled and capped: 0.3 becomes 0.6 and 0.7 becomes 1.
    d = std::min(1.0f, kSnappedGain * d);
    // The HSV round trip sets colours whose saturation is below the grey threshold to pure grey.
    const FVector k = ToRgb(ToHsv(Scaled(light_.Colour(), d)));
    return Times(k, material.colour);
  };
  FVector result;
  if (fromSample_) {
    // Seen from each sample, the direction changes from sample to sample: nothing to keep.
    result = diffuse(TowardLight(light_, p));
  } else {
    // Each snapped normal's colour is computed on first use for the current material, then reused.
    if (!known_[index]) {
      diffuse_[index] = diffuse(towardLight_);
      known_[index] = true;
    }
    result = diffuse_[index];
  }
  // The highlight acts on the diffuse colour before luminance is added, unlike the two-tone rule.
  if (material.specularOn) Highlight(material, result, p, n, light_, eye);
  colour = Clamped(Plus(result, material.luminance));
  return colour;
}

TwoToneShader::TwoToneShader(const LightRecord& light, const DVector& c, bool fromSample)
    : light_(light), towardLight_(TowardLight(light, c)), fromSample_(fromSample) {}

FVector TwoToneShader::Shade(const MaterialInfo& material, FVector& colour, const DVector& p,
                             const DVector& n, const DVector& eye) const {
  // The dot product is not clamped; only its comparison with 0.2 matters.
  const float d = static_cast<float>(Dot(n, fromSample_ ? TowardLight(light_, p) : towardLight_));
  float tone = d >= kLitThreshold ? 1.0f : 0.0f;
  // A luminous material shows only its luminance on the dark side.
  if (tone == 0.0f && !material.luminanceOn) tone = kDarkTone;
  // Luminance is added before the highlight here, so the highlight blends towards its target from
  // the already luminous colour.
  FVector result =
      Plus(Times(Scaled(light_.Colour(), tone), material.colour), material.luminance);
  if (material.specularOn) Highlight(material, result, p, n, light_, eye);
  colour = Clamped(result);
  return colour;
}
