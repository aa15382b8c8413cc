// Basic value types shared by the whole image library.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// Colour as 0x00BBGGRR: red in bits 0..7, green 8..15, blue 16..23.
using TRGB = uint32_t;

constexpr TRGB RGB(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t GetRValue(TRGB c) { return c & 0xFF; }
constexpr uint32_t GetGValue(TRGB c) { return (c >> 8) & 0xFF; }
constexpr uint32_t GetBValue(TRGB c) { return (c >> 16) & 0xFF; }

// Ordinals are stored in files; keep the values.
enum TPaletteIdent : uint8_t {
  pNone = 0,
  pTrueColor,
  pUnknown,
  pBlackWhite,
  pSysGray4,
  pSys16,
  pGray4,
  pGray16,
  pGray236,
  pGray256,
  pSpecial125,
  pSpecial216,
  pSpecial252,
  pOptimized252Sys16,
  pSource
};

enum TStretchMode : uint8_t { smFast = 0, smMedium, smPrecise };

enum TPGWarningAction : uint8_t { pgwaIgnore = 0, pgwaOKBox, pgwaOKCancelBox, pgwaRaise };

enum TColorResolution : uint8_t {
  crBlackWhite = 0,
  cr2Colors,
  cr16Grays,
  cr16SysColors,
  cr16Colors,
  cr256Grays,
  cr256Colors,
  crTrueColor
};

// One-byte set: bit n stands for TColorResolution n.
using TColorResolutions = uint8_t;
constexpr TColorResolutions ResolutionBit(TColorResolution r) {
  return static_cast<TColorResolutions>(1u << r);
}

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class TPixelGraphic;

using TNotifyEvent = std::function<void(TPixelGraphic* sender)>;
// Step counts from 0, Max is fixed for the operation; setting Abort stops it after this unit.
using TPGProgressEvent =
    std::function<void(TPixelGraphic* sender, int32_t step, int32_t max, bool& abort)>;

}  // namespace qv
