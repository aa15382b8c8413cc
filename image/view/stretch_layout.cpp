/*
 * Computes the view's displayed size, zoom, offset and needed scroll bars. ComputeLayout starts
 * from the natural size. When image and area are both non-empty, Fitter applies the chosen stretch
 * rule, then Centre adds the scroll bars and centring offsets. Zoom keeps its initial 1.0 unless a
 * rule sets it. RA and RP are the area's and the image's width-to-height ratios, and they decide
 * which edge a keep-aspect fit matches.
 */
#include "image/view/stretch_layout.h"

#include <climits>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Sides are truncated, never rounded; a non-empty image keeps at least one pixel per side
// because the tiling arithmetic divides by the displayed size.
int Side(double v) {
  // Clamps before the cast, since converting a double beyond INT_MAX to int is undefined.
  if (v >= INT_MAX) return INT_MAX;
  int s = static_cast<int>(v);
  return s < 1 ? 1 : s;
}

struct Fitter {
  const TLayoutInput& in;
  double RA, RP;
  TLayout& out;

  void FitWhole() {
    // An image relatively taller than the area fills the height: 100x200 (RP 0.5) in 400x300 (RA
    // 1.33) gives 150x300 and Zoom 1.5.
    if (RP <= RA) {
      out.DH = in.AH;
      out.DW = Side(in.AH * RP);
      out.Zoom = static_cast<double>(in.AH) / in.PH;
    } else {
      out.DW = in.AW;
      out.DH = Side(in.AW / RP);
      out.Zoom = static_cast<double>(in.AW) / in.PW;
    }
  }

  void FitLongerEdge() {
    FitWhole();
    // The whole fit stands when it already covers both sides minus the bars. Otherwise the other
    // edge is filled: 100x200 in 400x300 with SBW 20 gives DW 380, DH 760, Zoom 3.8.
    if (out.DW >= in.AW - in.SBW && out.DH >= in.AH - in.SBH) return;
    if (RP < RA) {
      out.DW = Side(in.AW - in.SBW);
      out.DH = Side(out.DW / RP);
      out.Zoom = static_cast<double>(out.DW) / in.PW;
    } else {
      out.DH = Side(in.AH - in.SBH);
      out.DW = Side(out.DH * RP);
      out.Zoom = static_cast<double>(out.DH) / in.PH;
    }
  }

  // True when at most one axis overflows and the other still fits beside that axis's scroll bar;
  // false when both overflow.
  bool ShrinkLongerEdgeKeepsNatural() const {
    return (in.AW >= in.PW || in.AH - in.SBH >= in.PH) && (in.AW - in.SBW >= in.PW || in.AH >= in.PH);
  }

  void Apply() {
    const int PW = in.PW, PH = in.PH, AW = in.AW, AH = in.AH;
    switch (in.Stretch) {
      case sNeverKAR: break;
      case sAlways:
        out.DW = AW, out.DH = AH, out.Zoom = -1;
        break;
      case sAlwaysKAR: FitWhole(); break;
      case sShrink:
        // Each axis shrinks on its own: 500x100 in 300x400 shows as 300x100 with Zoom -1.
        if (AW < PW) out.DW = AW, out.Zoom = -1;
        if (AH < PH) out.DH = AH, out.Zoom = -1;
        break;
      case sShrinkKAR:
        if (AW < PW || AH < PH) FitWhole();
        break;
      case sEnlarge: {
        // An axis that overflows takes the other axis's bar space: 500x100 in 300x400 with SBH 15
        // gives h 385, so the result is 500x385.
        int h = AH - (AW < PW ? in.SBH : 0);
        int w = AW - (AH < PH ? in.SBW : 0);
        if (PW < w) out.DW = w, out.Zoom = -1;
        if (PH < h) out.DH = h, out.Zoom = -1;
        break;
      }
      case sEnlargeKAR:
        if (PW < AW && PH < AH) FitWhole();
        break;
      case sAlwaysLongerEdgeKAR: FitLongerEdge(); break;
      case sShrinkLongerEdgeKAR:
        if (!ShrinkLongerEdgeKeepsNatural()) FitLongerEdge();
        break;
      case sEnlargeShrinkLongerEdgeKAR:
        if (PW < AW && PH < AH)
          FitWhole();
        else if (!ShrinkLongerEdgeKeepsNatural())
          FitLongerEdge();
        break;
      case sEnlargeLongerEdgeKAR:
        if (PW < AW || PH < AH) FitLongerEdge();
        break;
      case sZoomKAR:
        // A non-positive ZoomFactor keeps Zoom at 1.0. Example: side 101 at 0.5 gives 50.5, which
        // rounds to 50; a side never drops below 1.
        if (in.ZoomFactor > 0) out.Zoom = in.ZoomFactor;
        out.DW = std::max(1, RoundHalfEven(PW * out.Zoom));
        out.DH = std::max(1, RoundHalfEven(PH * out.Zoom));
        break;
    }
  }
};

void Centre(const TLayoutInput& in, TLayout& out) {
  if (!in.Center) return;
  int h = in.AH, w = in.AW;
  // Two passes, because one bar narrows the other axis: 390x300 in 400x290 with bars of 20 first
  // needs the vertical bar, which leaves width 380 < 390, so the second pass adds the horizontal
  // one.
  for (int pass = 0; pass < 2; ++pass) {
    if (w < out.DW && !out.HNeeded) h -= in.SBH, out.HNeeded = true;
    if (h < out.DH && !out.VNeeded) w -= in.SBW, out.VNeeded = true;
  }
  // Halves truncate: an area 301 high and an image 100 high give Top 100.
  if (out.DH < h) out.Top = (h - out.DH) / 2;
  if (out.DW < w) out.Left = (w - out.DW) / 2;
}

}  // namespace

int RoundHalfEven(double v) {
  if (v >= INT_MAX) return INT_MAX;
  if (v <= 0) return 0;
  // Example: 2.5 gives 2 and 3.5 gives 4; zero and negatives give 0.
  return static_cast<int>(std::nearbyint(v));  // default rounding mode: halves to even
}

TLayout ComputeLayout(const TLayoutInput& in) {
  TLayout out;
  out.DW = in.PW;
  out.DH = in.PH;
  // With an empty image or area the natural size stays and no rule runs, so the ratios never
  // divide by zero.
  if (in.PW > 0 && in.PH > 0 && in.AW > 0 && in.AH > 0) {
    double RA = static_cast<double>(in.AW) / in.AH;
    double RP = static_cast<double>(in.PW) / in.PH;
    Fitter{in, RA, RP, out}.Apply();
  }
  Centre(in, out);
  return out;
}

}  // namespace qv
