/*
 * Checks three cartoon shading rules and the two per-object shader classes built on them, plus a
 * hexcone RGB/HSV conversion. Every fixture test starts from a fresh white MaterialInfo, adjusts
 * its fields, then calls a rule with a sample point, normal, light or light stack and eye, and
 * compares the colour per channel. Expected values are worked from the light direction seen from
 * the origin, so normals from NormalWithDot fix N·L exactly. The shader classes are checked bit
 * for bit against the free functions with the same inputs.
 */
#include "raster/CartoonShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bsp/MaterialInfo.h"
#include "export/LightRecord.h"
#include "tests/support/HostFixture.h"

namespace {

// A sample at the origin; the normal is chosen so that its dot product with the light direction
// (0, 0, 1) is exactly the wanted value.
const DVector kOrigin(0, 0, 0);
// Unit length for any d in [-1, 1], since x² + z² = (1 - d²) + d²; for example, d = 0.6 gives
// (0.8, 0, 0.6).
DVector NormalWithDot(double d) { return DVector(std::sqrt(1.0 - d * d), 0.0, d); }

// Only position and colour are set; every other field keeps what LightRecord's default
// construction gives it.
LightRecord Light(DVector position, FVector colour = FVector(1, 1, 1)) {
  LightRecord light;
  light.position = position;
  light.colour = colour;
  return light;
}
const DVector kAbove(0, 0, 10);   // light direction (0, 0, 1) from the origin
const DVector kSide(10, 0, 0);    // light direction (1, 0, 0)
const DVector kFarEye(0, -1000, -10);  // an eye that gives no highlight

class CartoonShadingTest : public HostFixture {
 protected:
  void SetUp() override {
    // The host fixture is set up first and torn down last, so the material lives entirely inside
    // it; a failing ASSERT_NE ends SetUp early and the test body does not run.
    HostFixture::SetUp();
    material = new MaterialInfo;
    ASSERT_NE(material, nullptr);
    // A white material makes each expected colour equal to the light term alone.
    material->colour = FVector(1, 1, 1);
  }
  void TearDown() override {
    MaterialInfo::Release(material);
    HostFixture::TearDown();
  }
  MaterialInfo* material = nullptr;
};

// Each channel is checked on its own and labelled with the name; a tolerance of 0 demands an exact
// match.
void ExpectColour(const FVector& got, const FVector& want, const std::string& name,
                  float tolerance = 1e-6f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << name;
  EXPECT_NEAR(got.y, want.y, tolerance) << name;
  EXPECT_NEAR(got.z, want.z, tolerance) << name;
}

TEST_F(CartoonShadingTest, QuantizedRoundsTheBrightnessUpToQuarterSteps) {
  struct Case {
    double dot;
    float value;
  } cases[] = {{0.6, 0.75f}, {0.5, 0.5f}, {0.01, 0.25f}, {1.0, 1.0f}, {-0.3, 0.0f}, {0.0, 0.0f}};
  LightRecord white = Light(kAbove);
  Stack<LightRecord*> lights;
  lights.Push(&white);
  for (const Case& c : cases) {
    FVector out;
    const FVector r = ShadeQuantized(*material, out, kOrigin, NormalWithDot(c.dot), lights, kFarEye);
    ExpectColour(r, FVector(c.value, c.value, c.value), "dot " + std::to_string(c.dot), 0.0f);
    // The out parameter must carry the same colour that is returned.
    ExpectColour(out, r, "out colour");
  }
}

TEST_F(CartoonShadingTest, QuantizedTakesTheHueOfTheStrongestLightAndTheValueOfTheSum) {
  const DVector n(0.6, 0.0, 0.8);   // 0.8 towards kAbove, 0.6 towards kSide
  const double half = std::sqrt(0.5);
  // Each light then gives 0.5 × 0.707 ≈ 0.354, a tie in value; the sum's value 0.354 rounds up to
  // 0.5.
  const DVector diagonal(half, 0.0, half);  // equal towards both
  LightRecord redAbove = Light(kAbove, FVector(0.5f, 0, 0));
  LightRecord blueSide = Light(kSide, FVector(0, 0, 0.5f));
  LightRecord redSide = Light(kSide, FVector(0.5f, 0, 0));
  LightRecord blueAbove = Light(kAbove, FVector(0, 0, 0.5f));
  struct Case {
    const char* name;
    DVector normal;
    LightRecord* first;
    LightRecord* second;
    FVector want;
  } cases[] = {
      // sum (0.4, 0, 0.3): value 0.4 rounds up to 0.5 in red's hue
      {"red stronger", n, &redAbove, &blueSide, FVector(0.5f, 0, 0)},
      {"blue stronger", n, &blueAbove, &redSide, FVector(0, 0, 0.5f)},
      // equal values: the first light keeps the hue
      {"equal, red first", diagonal, &redAbove, &blueSide, FVector(0.5f, 0, 0)},
      {"equal, blue first", diagonal, &blueSide, &redAbove, FVector(0, 0, 0.5f)},
  };
  for (const Case& c : cases) {
    Stack<LightRecord*> lights;
    // The tie cases depend on this push order, because the light pushed first is expected to keep
    // the hue.
    lights.Push(c.first);
    lights.Push(c.second);
    FVector out;
    ExpectColour(ShadeQuantized(*material, out, kOrigin, c.normal, lights, kFarEye), c.want, c.name);
  }
}

TEST_F(CartoonShadingTest, QuantizedBeyondOneAndInTheDarkIsClamped) {
  LightRecord a = Light(kAbove), b = Light(kAbove);
  Stack<LightRecord*> two;
  two.Push(&a);
  two.Push(&b);
  FVector out;
  // value 1.6 rounds up to 1.75 and is clamped
  ExpectColour(ShadeQuantized(*material, out, kOrigin, NormalWithDot(0.8), two, kFarEye),
               FVector(1, 1, 1), "two bright lights");

  // A normal with dot -0.5 faces away from both lights, so they add nothing and only the luminance
  // is left.
  material->luminance = FVector(0.1f, 0.2f, 0.3f);
  ExpectColour(ShadeQuantized(*material, out, kOrigin, NormalWithDot(-0.5), two, kFarEye),
               FVector(0.1f, 0.2f, 0.3f), "lights behind: the luminance alone");
  const Stack<LightRecord*> none;
  ExpectColour(ShadeQuantized(*material, out, kOrigin, NormalWithDot(1), none, kFarEye),
               FVector(0.1f, 0.2f, 0.3f), "no lights: the luminance alone");
  // Each light gives 0.5 at dot 0.5, so the value is 1.0; adding the luminance gives (1.9, 0.5,
  // 1.0), which clamps to (1, 0.5, 1), so a negative channel lowers the sum instead of being
  // dropped.
  material->luminance = FVector(0.9f, -0.5f, 0.0f);
  ExpectColour(ShadeQuantized(*material, out, kOrigin, NormalWithDot(0.5), two, kFarEye),
               FVector(1.0f, 0.5f, 1.0f), "luminance clamped per channel");
}

TEST_F(CartoonShadingTest, SnappedNormalSnapsToTheAxesAndDoublesTheDiffuseTerm) {
  struct Case {
    const char* name;
    DVector normal;
    DVector light;
    float want;
  } cases[] = {
      // (0.31, 0.29, 0.905) snaps to (1, 0, 1)/sqrt 2: 0.707 towards the side light, doubled, capped
      {"snapped towards the light", DVector(0.31, 0.29, 0.905), kSide, 1.0f},
      // (0.3, -0.3, 0.9) snaps to (0, 0, 1): nothing towards the side light
      {"thresholds snap to 0", DVector(0.3, -0.3, 0.9), kSide, 0.0f},
      {"dot 0.4 gives 0.8", DVector(0, 0, 1), DVector(std::sqrt(0.84) * 10, 0, 4), 0.8f},
      {"dot 0.7 gives the full light", DVector(0, 0, 1), DVector(std::sqrt(0.51) * 10, 0, 7), 1.0f},
      {"facing away gives black", DVector(0, 0, -1), kAbove, 0.0f},
  };
  // The diffuse term is twice N·L, capped at 1: a light placed 10 away at (sqrt 0.84 × 10, 0, 4)
  // has dot 0.4, giving 0.8, and dot 0.7 gives 1.4, capped to 1. The looser tolerance allows for
  // the renormalised snapped normal.
  for (const Case& c : cases) {
    const LightRecord light = Light(c.light);
    FVector out;
    ExpectColour(ShadeSnappedNormal(*material, out, kOrigin, c.normal, light, kFarEye, kOrigin),
                 FVector(c.want, c.want, c.want), c.name, 1e-5f);
  }
}

TEST_F(CartoonShadingTest, OneLightRulesTakeTheLightDirectionFromTheReferencePoint) {
  // The sample lies below the light, the reference point beside it: only the reference counts.
  const LightRecord light = Light(kAbove);
  // From the reference, the light lies along (10, 0, 0) / 10 = (1, 0, 0), so N·L is 0. The snapped
  // rule gives black, and two-tone gives its dark tone, a quarter of the white colour.
  const DVector sample(0, 0, 0), reference(-10, 0, 10);  // light seen along (1, 0, 0)
  FVector out;
  ExpectColour(ShadeSnappedNormal(*material, out, sample, DVector(0, 0, 1), light, kFarEye, reference),
               FVector(0, 0, 0), "snapped normal");
  ExpectColour(ShadeTwoTone(*material, out, sample, DVector(0, 0, 1), light, kFarEye, reference),
               FVector(0.25f, 0.25f, 0.25f), "two tone");
}

TEST_F(CartoonShadingTest, TwoToneIsLitAtTwoTenthsAndDarkBelow) {
  struct Case {
    const char* name;
    double dot;
    bool luminous;
    FVector want;
  } cases[] = {
      {"lit at 0.2", 0.2, false, FVector(1, 1, 1)},
      {"dark at 0.19", 0.19, false, FVector(0.25f, 0.25f, 0.25f)},
      {"dark with luminance shows only the luminance", 0.19, true, FVector(0.1f, 0, 0)},
      {"lit with luminance is clamped", 0.5, true, FVector(1, 1, 1)},
  };
  const LightRecord light = Light(kAbove);
  for (const Case& c : cases) {
    // The material is shared across cases, so both luminance fields are reset on every pass.
    material->luminanceOn = c.luminous ? 1 : 0;
    material->luminance = c.luminous ? FVector(0.1f, 0, 0) : FVector();
    FVector out;
    ExpectColour(ShadeTwoTone(*material, out, kOrigin, NormalWithDot(c.dot), light, kFarEye, kOrigin),
                 c.want, c.name);
  }
}

TEST_F(CartoonShadingTest, HighlightAppearsOnlyWhereTheHalfVectorIsCloseEnough) {
  // Light and eye both straight above: the half vector is (0, 0, 1), so N . H is the normal's z.
  struct Case {
    const char* name;
    float width;
    double nDotH;
    bool highlight;
  } cases[] = {
      {"width 0.5, exponent 2, above sqrt 0.8", 0.5f, 0.9, true},
      {"width 0.5, exponent 2, below sqrt 0.8", 0.5f, 0.89, false},
      {"width 0, exponent 10000, very close", 0.0f, 0.99999, true},
      {"width 0, exponent 10000, not close enough", 0.0f, 0.9999, false},
      {"below the smallest width the exponent stays 10000", 0.000001f, 0.99999, true},
      {"width 2, exponent 0.5: the power lifts 0.7 to 0.84", 2.0f, 0.7, true},
      {"width 0.5, exponent 2, facing away: (-0.95)^2 is 0.9025", 0.5f, -0.95, true},
  };
  const LightRecord light = Light(kAbove);
  // A red material with full strength makes a highlight visible as green and blue rising to the
  // white light's colour.
  material->colour = FVector(1, 0, 0);
  material->specularOn = 1;
  material->specularStrength = 1.0f;
  for (const Case& c : cases) {
    material->specularWidth = c.width;
    FVector out;
    const FVector want = c.highlight ? FVector(1, 1, 1) : FVector(1, 0, 0);
    ExpectColour(ShadeTwoTone(*material, out, kOrigin, NormalWithDot(c.nDotH), light, kAbove, kOrigin),
                 want, c.name);
  }
}

// The shader of an object's samples keeps the diffuse colour per material and snapped normal:
// samples of two materials in turn, on normals that snap alike, get what the rule gives each
// sample on its own.
TEST_F(CartoonShadingTest, SnappedNormalShaderGivesTheRuleSampleBySample) {
  MaterialInfo* other = new MaterialInfo;
  ASSERT_NE(other, nullptr);
  other->colour = FVector(0.2f, 0.9f, 0.4f);
  other->specularOn = 1;
  other->specularWidth = 0.3f;
  other->specularStrength = 0.5f;
  material->luminance = FVector(0.1f, 0.0f, 0.05f);
  const LightRecord light = Light(DVector(3, 4, 10), FVector(1, 0.5f, 0.25f));
  const DVector centre(0.5, -0.25, 0), eye(1, 2, 20);
  // The normals are normalised so that both the shader and the rule receive unit vectors.
  const DVector n0 = Normalize(DVector(0.31, 0.29, 0.905)), n1 = Normalize(DVector(-0.6, 0.1, 0.79));
  const struct {
    const MaterialInfo* material;
    DVector n;
  } samples[] = {{other, n0}, {material, n0}, {other, n1}, {material, n1}, {material, n0}, {other, n0}};
  SnappedNormalShader shader(light, centre);
  for (const auto& s : samples) {
    FVector got, want;
    shader.Shade(*s.material, got, kOrigin, s.n, eye);
    ShadeSnappedNormal(*s.material, want, kOrigin, s.n, light, eye, centre);
    // Exact equality: the shader must reproduce the rule's floating-point result, not merely come
    // near it.
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
  MaterialInfo::Release(other);
}

// Seen from each sample (a light inside the object), the shaders light every sample as the
// one-sample rules do with the sample itself as the reference point: a wall on either side of a
// light between them is lit, where seen from a centre beyond one wall that wall would be dark.
TEST_F(CartoonShadingTest, ShadersSeenFromEachSampleGiveTheRuleWithTheSampleAsReference) {
  const LightRecord light = Light(kOrigin, FVector(1, 0.9f, 0.8f));
  const DVector centre(-5, 0, 0), eye(0, 0, -3);
  // The trailing true takes the light direction from each sample, not from the centre.
  SnappedNormalShader snapped(light, centre, true);
  const TwoToneShader twoTone(light, centre, true);
  const struct {
    DVector p, n;
  } samples[] = {{DVector(2, 0.5, 1), DVector(-1, 0, 0)},
                 {DVector(-2, 1, 0.5), DVector(1, 0, 0)},
                 {DVector(2, -1.5, 1.8), DVector(-1, 0, 0)},
                 {DVector(0.5, 0.3, 2), Normalize(DVector(0.2, 0.1, -1))}};
  for (const auto& s : samples) {
    FVector got, want;
    snapped.Shade(*material, got, s.p, s.n, eye);
    ShadeSnappedNormal(*material, want, s.p, s.n, light, eye, s.p);
    EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "snapped at " << s.p.x << ", " << s.p.y;
    twoTone.Shade(*material, got, s.p, s.n, eye);
    ShadeTwoTone(*material, want, s.p, s.n, light, eye, s.p);
    EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "two-tone at " << s.p.x << ", " << s.p.y;
    // got holds the two-tone result at this point.
    EXPECT_GT(got.x, 0.5f) << "the sample faces the light";
  }
}

TEST_F(CartoonShadingTest, HighlightMovesTowardsItsTargetByTheStrength) {
  const LightRecord light = Light(kAbove, FVector(1, 1, 1));
  material->colour = FVector(1, 0, 0);
  material->specularOn = 1;
  material->specularWidth = 0.5f;
  struct Case {
    const char* name;
    float strength;
    bool specularColour;
    FVector want;
  } cases[] = {
      {"strength 1 takes the light colour", 1.0f, false, FVector(1, 1, 1)},
      {"strength 0.5 goes half way", 0.5f, false, FVector(1, 0.5f, 0.5f)},
      {"the specular colour when it is on", 1.0f, true, FVector(0, 0, 1)},
  };
  // Light and eye both straight above with this normal put N·H at 1, so the highlight shows for
  // width 0.5 in all three rules.
  const DVector n(0, 0, 1);
  for (const Case& c : cases) {
    material->specularStrength = c.strength;
    material->specularColorOn = c.specularColour ? 1 : 0;
    material->specularColor = FVector(0, 0, 1);
    FVector out;
    ExpectColour(ShadeTwoTone(*material, out, kOrigin, n, light, kAbove, kOrigin), c.want, c.name);
    ExpectColour(ShadeSnappedNormal(*material, out, kOrigin, n, light, kAbove, kOrigin), c.want, c.name);
    Stack<LightRecord*> lights;
    // The stack holds non-const pointers, so a mutable copy of the const light is pushed.
    LightRecord copy = light;
    lights.Push(&copy);
    ExpectColour(ShadeQuantized(*material, out, kOrigin, n, lights, kAbove), c.want, c.name);
  }
}

TEST_F(CartoonShadingTest, TwoToneAddsTheLuminanceBeforeTheHighlightTheOthersAfter) {
  // A full-strength highlight replaces whatever came before it: the luminance survives only
  // where it is added afterwards.
  const LightRecord light = Light(kAbove, FVector(0.5f, 0.5f, 0.5f));
  material->colour = FVector(1, 1, 1);
  material->luminance = FVector(0.25f, 0.25f, 0.25f);
  material->luminanceOn = 1;
  material->specularOn = 1;
  material->specularWidth = 0.5f;
  material->specularStrength = 1.0f;
  const DVector n(0, 0, 1);
  FVector out;
  // Two-tone: the lit colour 0.5 plus luminance 0.25 makes 0.75, which the full-strength highlight
  // then replaces with the light's 0.5.
  ExpectColour(ShadeTwoTone(*material, out, kOrigin, n, light, kAbove, kOrigin),
               FVector(0.5f, 0.5f, 0.5f), "two tone");
  // Snapped normal: the highlight sets 0.5 first, and the luminance added afterwards raises it to
  // 0.75.
  ExpectColour(ShadeSnappedNormal(*material, out, kOrigin, n, light, kAbove, kOrigin),
               FVector(0.75f, 0.75f, 0.75f), "snapped normal");
}

TEST(ColourConversionTest, HexconeHsvBothWays) {
  struct Case {
    FVector rgb;
    HSV hsv;
  } cases[] = {
      {FVector(1, 0, 0), {0.0f, 1.0f, 1.0f}},
      {FVector(0, 0.5f, 0), {1.0f / 3.0f, 1.0f, 0.5f}},
      {FVector(0, 0, 1), {2.0f / 3.0f, 1.0f, 1.0f}},
      {FVector(1, 0, 1), {5.0f / 6.0f, 1.0f, 1.0f}},
      {FVector(0.5f, 0.25f, 0.25f), {0.0f, 0.5f, 0.5f}},
      {FVector(0, 0, 0), {0.0f, 0.0f, 0.0f}},
      {FVector(0.7f, 0.7f, 0.7f), {0.0f, 0.0f, 0.7f}},
  };
  for (const Case& c : cases) {
    const HSV hsv = RgbToHsv(c.rgb);
    EXPECT_NEAR(hsv.h, c.hsv.h, 1e-6f);
    EXPECT_NEAR(hsv.s, c.hsv.s, 1e-6f);
    EXPECT_NEAR(hsv.v, c.hsv.v, 1e-6f);
    const FVector back = HsvToRgb(hsv);
    EXPECT_NEAR(back.x, c.rgb.x, 1e-6f);
    EXPECT_NEAR(back.y, c.rgb.y, 1e-6f);
    EXPECT_NEAR(back.z, c.rgb.z, 1e-6f);
  }
  // Nearly grey (saturation below 0.001) comes back exactly grey; a hue of 1 is taken as 0.
  const FVector nearlyGrey = HsvToRgb(RgbToHsv(FVector(0.5f, 0.5f, 0.4999f)));
  EXPECT_EQ(nearlyGrey.z, 0.5f);
  // A hue of 1 wraps to 0 and gives pure red.
  const FVector red = HsvToRgb(HSV{1.0f, 1.0f, 1.0f});
  EXPECT_EQ(red.x, 1.0f);
  EXPECT_EQ(red.y, 0.0f);
}

}  // namespace
