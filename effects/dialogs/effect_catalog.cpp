/*
 * Holds the static table that drives every effect, builds it once on first use, and looks entries
 * up by id. Parameter bounds come from range functions evaluated against a TEffectSize, and
 * ParamMax is raised to at least ParamMin. RunEffect converts the picture to 24 bits, skips empty
 * pictures, calls the spec's Run and then marks the picture changed. The Run functions wrap the
 * picture in views and pass on the settings fields that each effect uses.
 */
#include "effects/dialogs/effect_catalog.h"

#include <algorithm>
#include <cstring>

#include "effects/bitmap_effects.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

using S = TEffectSettings;
using G = TPixelGraphic;

// A fixed bound that ignores the size; as a template it still yields a plain function usable as a
// TRangeFn.
template <int N>
int Const(const TEffectSize&) {
  return N;
}
// The quarter of the shorter side: for 100 x 40 this is min(10, 25) = 10.
int MinSideQuarter(const TEffectSize& s) {
  return std::min(s.H / 4, s.W / 4);
}
int MinSide(const TEffectSize& s) {
  return std::min(s.W, s.H);
}
// Measured on the whole image, not the selection: for 300 x 90 this is max(100, 30) = 100.
int ImageThird(const TEffectSize& s) {
  return std::max(s.ImageW / 3, s.ImageH / 3);
}
int ImageHeight(const TEffectSize& s) {
  return s.ImageH;
}
int ImageSides(const TEffectSize& s) {
  return s.ImageW + s.ImageH;
}

// Solarize and posterize read the picture and write a 24-bit copy, which then replaces it.
template <void (*F)(const TBitmapView&, const TBitmapView&, int)>
void FromCopy(G& g, const S& s) {
  // Copy24 gives the target the picture's size, so the source and target views match; the second
  // Copy24 writes the result back over the picture.
  TPixelGraphic target;
  Copy24(target, g);
  F(TBitmapView(g), TBitmapView(target), s.F1);
  Copy24(g, target);
}

void RunRipple(G& g, const S& s) {
  TBitmapView b(g);
  // The cases follow the combo order Random, Tooth, Triangle; index 0 and any other value give the
  // random ripple.
  switch (s.Choice) {
    case 1:
      RippleTooth(b, s.F1);
      break;
    case 2:
      RippleTriangle(b, s.F1);
      break;
    default:
      RippleRandom(b, s.F1);
      break;
  }
}

void RunShake(G& g, const S& s) {
  TBitmapView b(g);
  // The percentage becomes a fraction, so 25 gives 0.25; one view serves as both source and
  // target.
  float factor = static_cast<float>(s.F1) / 100.0f;
  if (s.Flag)
    ShakeDown(b, b, factor);
  else
    Shake(b, b, factor);
}

void RunNoise(G& g, const S& s) {
  if (s.Flag)
    AddMonoNoise(TBitmapView(g), s.F1);
  else
    AddColorNoise(TBitmapView(g), s.F1);
}

// A parameter with a null caption and null range functions, marking a dialog that has no such
// parameter.
const TEffectParam kNone{};

TEffectParam P(const char* caption, TRangeFn min, TRangeFn max, bool pixels) {
  return {caption, min, max, pixels};
}

}  // namespace

const char* EffectKeyRoot() {
  return "SOFTWARE\\QvViewer\\Filters\\";
}

const std::vector<TEffectSpec>& EffectSpecs() {
  using K = TEffectDialogKind;
  using R = TEffectReach;
  // The static local is built once, on the first call; FindEffectSpec returns the first entry
  // whose id matches.
  static const std::vector<TEffectSpec> specs = {
      {"EffectSpray", "Spray", K::Common, P("Amount", Const<0>, Const<100>, true), kNone, false,
       "Spray\\", R::Local, [](G& g, const S& s) { Spray(TBitmapView(g), s.F1); }},
      {"EffectWave", "Wave", K::Wave, P("Amount", Const<1>, Const<255>, true),
       P("Interference", Const<1>, Const<255>, false), false, "Wave\\", R::Whole,
       [](G& g, const S& s) { Wave(TBitmapView(g), s.F1, s.F2, s.Choice); }},
      {"EffectHeightMap", "Height Map", K::Common, P("Amount", Const<1>, ImageHeight, true), kNone,
       false, "HeightMap\\", R::Local, [](G& g, const S& s) { HeightMap(TBitmapView(g), s.F1); }},
      {"EffectTile", "Tile", K::Common, P("Amount", Const<2>, ImageThird, true), kNone, false,
       "Tile\\", R::Whole, [](G& g, const S& s) { TexturizeTile(TBitmapView(g), s.F1); }},
      {"EffectTriangles", "Triangles", K::Common, P("Amount", Const<1>, ImageSides, true), kNone,
       false, "Triangles\\", R::Local, [](G& g, const S& s) { Triangles(TBitmapView(g), s.F1); }},
      {"EffectMosaic", "Mosaic", K::Common, P("Size", Const<1>, MinSide, true), kNone, false,
       "Mosaic\\", R::Local, [](G& g, const S& s) { Mosaic(TBitmapView(g), s.F1); }},
      {"EffectAddNoise", "Add Noise", K::Common, P("Quantity", Const<0>, MinSide, false), kNone,
       false, "AddNoise\\", R::Local, RunNoise},
      {"EffectDarkness", "Darkness", K::Common, P("Amount", Const<1>, Const<255>, false), kNone,
       false, "Darkness\\", R::Local, [](G& g, const S& s) { Darkness(TBitmapView(g), s.F1); }},
      {"EffectTrace", "Trace", K::Common, P("Intensity", Const<1>, Const<100>, false), kNone, false,
       "Trace\\", R::Local, [](G& g, const S& s) { Trace(TBitmapView(g), s.F1); }},
      {"EffectTwist", "Twist", K::Common, P("Amount", Const<-100>, Const<100>, true), kNone, true,
       "Twist\\", R::Whole,
       [](G& g, const S& s) {
         // The same view is passed as both source and target, as for Shake.
         TBitmapView b(g);
         Twist(b, b, s.F1);
       }},
      {"EffectTexturizeOverlap", "Texturize Overlap", K::Common,
       P("Amount", Const<2>, ImageThird, true), kNone, false, "TexturizeOverlap\\", R::Whole,
       [](G& g, const S& s) { TexturizeOverlap(TBitmapView(g), s.F1); }},
      {"EffectOval", "Oval", K::NoParams, kNone, kNone, false, nullptr, R::Whole,
       [](G& g, const S& s) { Oval(TBitmapView(g), s.Color); }},
      {"EffectButtonize", "Buttonize Filter", K::Buttonize,
       P("Depth", Const<0>, MinSideQuarter, true), P("Weight", Const<0>, Const<255>, false), false,
       "Buttonize\\", R::Whole,
       [](G& g, const S& s) {
         // Clamping before the narrowing keeps 300 at 255 instead of wrapping it to 44.
         Buttonize(TBitmapView(g), static_cast<uint8_t>(std::clamp(s.F1, 0, 255)), s.F2);
       }},
      {"EffectSolarize", "Solarize", K::SolPost, P("Threshold", Const<1>, Const<254>, false), kNone,
       false, "Solarize\\", R::Local, FromCopy<Solarize>},
      {"EffectPosterize", "Posterize", K::SolPost, P("Levels", Const<2>, Const<255>, false), kNone,
       false, "Solarize\\", R::Local, FromCopy<Posterize>},
      {"EffectRipple", "Ripple", K::Ripple, P("Amount", Const<1>, Const<100>, true), kNone, false,
       "Ripple\\", R::Local, RunRipple},
      {"EffectEmboss", "Emboss", K::NoParams, kNone, kNone, false, nullptr, R::Local,
       [](G& g, const S&) { Emboss(TBitmapView(g)); }},
      {"EffectMakeSeamless", "Seamless", K::Seamless, P("Amount", Const<0>, Const<100>, true),
       kNone, false, "Seamless\\", R::Whole,
       [](G& g, const S& s) {
         // Clamped to 0 to 255 for the same reason as the Buttonize depth.
         MakeSeamless(TBitmapView(g), static_cast<uint8_t>(std::clamp(s.F1, 0, 255)));
       }},
      {"EffectShake", "Shake", K::Shake, P("Amount", Const<1>, Const<50>, false), kNone, false,
       "FilterRGB\\", R::Whole, RunShake},
      {"EffectSpotLight", "Spot Light", K::SpotLight, P("Darkness", Const<1>, Const<255>, false),
       kNone, false, "SpotLight\\", R::Whole,
       [](G& g, const S& s) { SpotLight(TBitmapView(g), s.F1, s.Spot, s.Color); }},
      // Outside the Effects submenu.
      {"EffectGrayscale", "Grayscale", K::NoParams, kNone, kNone, false, nullptr, R::Local,
       [](G& g, const S&) { Grayscale(TBitmapView(g)); }},
      {"EffectAntiAlias", "Anti Alias", K::NoParams, kNone, kNone, false, nullptr, R::Local,
       [](G& g, const S&) { AntiAlias(TBitmapView(g)); }},
      {"EffectSplitBlur", "Split Blur", K::Common, P("Amount", Const<1>, Const<50>, true), kNone,
       false, "SplitBlur\\", R::Local, [](G& g, const S& s) { SplitBlur(TBitmapView(g), s.F1); }},
      {"EffectGaussianBlur", "Gaussian Blur", K::Common, P("Amount", Const<0>, Const<50>, false),
       kNone, false, "GaussianBlur\\", R::Local,
       [](G& g, const S& s) { GaussianBlur(TBitmapView(g), s.F1); }},
  };
  return specs;
}

// A linear scan with strcmp, so id must not be null; an unknown id gives nullptr.
const TEffectSpec* FindEffectSpec(const char* id) {
  for (const TEffectSpec& s : EffectSpecs())
    if (std::strcmp(s.Id, id) == 0) return &s;
  return nullptr;
}

int ParamMin(const TEffectParam& p, const TEffectSize& size) {
  // A parameter without a range function starts at 0.
  return p.Min ? p.Min(size) : 0;
}

int ParamMax(const TEffectParam& p, const TEffectSize& size) {
  // For example, with a minimum of Const<1> and ImageHeight 0, the maximum is raised to 1.
  return std::max(ParamMin(p, size), p.Max ? p.Max(size) : 0);
}

void RunEffect(const TEffectSpec& spec, TPixelGraphic& picture, const TEffectSettings& settings) {
  // The conversion happens even when the picture turns out to be empty; Changed() is called only
  // after an effect has actually run.
  MakeBitmap24(picture);
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  spec.Run(picture, settings);
  picture.Changed();
}

}  // namespace qv
