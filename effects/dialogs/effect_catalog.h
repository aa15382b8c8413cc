// Every bitmap effect the viewer offers: its command, its dialog and caption, the
// ranges of its parameters (some follow the size of the image or selection), where its
// settings live, and how it runs on a 24-bit picture. The dialogs and the commands are built
// from this one table.
#pragma once

#include <cstdint>
#include <vector>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// The dialog family and its extra control.
enum class TEffectDialogKind : uint8_t {
  NoParams,   // preview, Stretch, OK and Cancel only
  Common,     // one parameter (TCommonFilter)
  Buttonize,  // depth and weight
  SolPost,    // solarize or posterize from a copy
  Ripple,     // amount and the ripple type
  Seamless,
  Shake,      // amount and "Shake Down"
  SpotLight,  // amount and a rectangle drawn on the preview
  Wave        // amount, interference and the wave type
};

// Whether the effect at a pixel depends only on a neighbourhood of it (a crop of the
// picture previews it truly) or on the whole picture's geometry.
enum class TEffectReach : uint8_t { Local, Whole };

// The size of what the effect works on (the selection or the image) and of the image.
struct TEffectSize {
  int W = 0, H = 0;
  int ImageW = 0, ImageH = 0;
};

using TRangeFn = int (*)(const TEffectSize&);

struct TEffectParam {
  const char* Caption = nullptr;  // null: the parameter does not exist
  TRangeFn Min = nullptr;
  TRangeFn Max = nullptr;
  bool Pixels = false;  // a length in pixels, scaled with a reduced preview
};

// The values one run of an effect uses.
struct TEffectSettings {
  int F1 = 0, F2 = 0;
  int Choice = 0;     // ripple or wave type (combo box index)
  bool Flag = false;  // "Shake Down" or "Monochrome"
  TRect Spot{};       // spot light rectangle, in the picture's pixels
  TRGB Color = 0;     // the viewer's foreground colour (oval, spot light)
};

struct TEffectSpec {
  const char* Id;       // command id (its menu caption is the command table's)
  const char* Caption;  // the dialog's caption
  TEffectDialogKind Kind;
  TEffectParam P1, P2;
  bool ForbidZero;        // parameter 1 may not be 0 (Twist)
  const char* KeySuffix;  // settings under "SOFTWARE\QvViewer\Filters\" + this; null: none
  TEffectReach Reach;
  // Runs the effect in place on a 24-bit picture.
  void (*Run)(TPixelGraphic& picture, const TEffectSettings& settings);
};

const std::vector<TEffectSpec>& EffectSpecs();
const TEffectSpec* FindEffectSpec(const char* id);

// The settings key of an effect: "SOFTWARE\QvViewer\Filters\" + suffix.
const char* EffectKeyRoot();

// The range of a parameter for a size; the maximum is never below the minimum.
int ParamMin(const TEffectParam& p, const TEffectSize& size);
int ParamMax(const TEffectParam& p, const TEffectSize& size);

// Runs the effect on a 24-bit copy when the picture has fewer bits: the effects read and
// write three bytes a pixel. The picture is 24-bit afterwards.
void RunEffect(const TEffectSpec& spec, TPixelGraphic& picture, const TEffectSettings& settings);

}  // namespace qv
