// Where and how large the view draws its image: the stretch rules and centring, as pure
// arithmetic so that they can be checked without a window.
#pragma once

#include <cstdint>

namespace qv {

enum TStretch : uint8_t {
  sNeverKAR = 0,
  sAlways,
  sAlwaysKAR,
  sShrink,
  sShrinkKAR,
  sEnlarge,
  sEnlargeKAR,
  sAlwaysLongerEdgeKAR,
  sShrinkLongerEdgeKAR,
  sEnlargeShrinkLongerEdgeKAR,
  sEnlargeLongerEdgeKAR,
  sZoomKAR
};

enum TTiling : uint8_t { tNone = 0, tRepeat, tMirrorHorizontal, tMirrorVertical, tMirror };

struct TLayoutInput {
  int PW = 0, PH = 0;  // image size
  int AW = 0, AH = 0;  // available area without scroll bars
  int SBW = 0, SBH = 0;  // vertical bar width, horizontal bar height
  TStretch Stretch = sNeverKAR;
  double ZoomFactor = 1.0;
  bool Center = false;
};

struct TLayout {
  int DW = 0, DH = 0;  // displayed size
  double Zoom = 1.0;   // -1 when the axes were scaled independently
  int Left = 0, Top = 0;
  bool HNeeded = false, VNeeded = false;  // scroll bars a centred image needs
};

TLayout ComputeLayout(const TLayoutInput& in);

// Banker's rounding of a non-negative product, clamped to what an int holds.
int RoundHalfEven(double v);

}  // namespace qv
