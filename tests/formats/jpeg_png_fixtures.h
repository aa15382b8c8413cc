// Small helpers shared by the JPEG and PNG tests: reference PNM files, EXIF markers spliced
// into JPEG data, pixel comparisons and in-memory pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/types.h"
#include "test_support.h"

namespace qvtest {

inline std::string JpegFixture(const std::string& name) {
  return std::string(QV_SOURCE_DIR) + "/tests/data/jpeg/" + name;
}

// A binary PGM or PPM with maxval 255, as djpeg writes them.
struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> data;  // top row first, red, green, blue
};

inline Pnm ParsePnm(const std::vector<uint8_t>& b) {
  Pnm p;
  size_t at = 2;
  auto number = [&] {
    while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t')) ++at;
    int v = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9') v = v * 10 + (b[at++] - '0');
    return v;
  };
  if (b.size() < 2 || b[0] != 'P' || (b[1] != '5' && b[1] != '6')) return p;
  p.channels = b[1] == '5' ? 1 : 3;
  p.width = number();
  p.height = number();
  if (number() != 255) return {};
  ++at;  // the single whitespace before the samples
  p.data.assign(b.begin() + static_cast<std::ptrdiff_t>(std::min(at, b.size())), b.end());
  if (p.data.size() != static_cast<size_t>(p.width) * p.height * p.channels) return {};
  return p;
}

// Largest difference of any colour sample between a graphic and a reference picture;
// -1 when the sizes differ.
inline int MaxDifference(qv::TPixelGraphic& g, const Pnm& p) {
  if (g.Width() != p.width || g.Height() != p.height || p.data.empty()) return -1;
  int worst = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      qv::TRGB c = g.GetPixelColor(x, y);
      const uint8_t* s = &p.data[(static_cast<size_t>(y) * p.width + x) * p.channels];
      int want[3] = {s[0], s[p.channels == 3 ? 1 : 0], s[p.channels == 3 ? 2 : 0]};
      int have[3] = {static_cast<int>(qv::GetRValue(c)), static_cast<int>(qv::GetGValue(c)),
                     static_cast<int>(qv::GetBValue(c))};
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(want[i] - have[i]));
    }
  return worst;
}

inline int MaxDifference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      qv::TRGB p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(static_cast<int>((p >> s) & 0xFF) -
                                         static_cast<int>((q >> s) & 0xFF)));
    }
  return worst;
}

// The picture of a PNM file as a 24-bit graphic, or an 8-bit grey one for a PGM.
inline void GraphicFromPnm(qv::TPixelGraphic& g, const Pnm& p) {
  g.SetSize(p.width, p.height, p.channels == 3 ? 3 : 2);
  if (p.channels == 1) g.SetPaletteIdent(qv::pGray256);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = &p.data[(static_cast<size_t>(y) * p.width + x) * p.channels];
      g.SetPixel(x, y, p.channels == 3 ? qv::RGB(s[0], s[1], s[2]) : s[0]);
    }
}

// An APP1 marker holding a TIFF structure whose first directory has one orientation entry.
inline std::vector<uint8_t> ExifMarker(int orientation, bool bigEndian) {
  std::vector<uint8_t> tiff;
  auto u16 = [&](uint16_t v) {
    if (bigEndian) {
      tiff.push_back(static_cast<uint8_t>(v >> 8));
      tiff.push_back(static_cast<uint8_t>(v));
    } else {
      tiff.push_back(static_cast<uint8_t>(v));
      tiff.push_back(static_cast<uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian) {
      u16(static_cast<uint16_t>(v >> 16));
      u16(static_cast<uint16_t>(v));
    } else {
      u16(static_cast<uint16_t>(v));
      u16(static_cast<uint16_t>(v >> 16));
    }
  };
  tiff.push_back(bigEndian ? 'M' : 'I');
  tiff.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(2);  // two entries: a resolution unit first, then the orientation
  u16(0x0128), u16(3), u32(1), u16(2), u16(0);
  u16(0x0112), u16(3), u32(1), u16(static_cast<uint16_t>(orientation)), u16(0);
  u32(0);
  static const uint8_t kHead[] = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  std::vector<uint8_t> marker(sizeof kHead + tiff.size());
  std::copy(std::begin(kHead), std::end(kHead), marker.begin());
  std::copy(tiff.begin(), tiff.end(), marker.begin() + sizeof kHead);
  size_t length = marker.size() - 2;
  marker[2] = static_cast<uint8_t>(length >> 8);
  marker[3] = static_cast<uint8_t>(length);
  return marker;
}

// The JPEG data with a marker put right after its start-of-image marker.
inline std::vector<uint8_t> WithMarker(const std::vector<uint8_t>& jpeg,
                                       const std::vector<uint8_t>& marker) {
  std::vector<uint8_t> out(jpeg.size() + marker.size());
  auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
  at = std::copy(marker.begin(), marker.end(), at);
  std::copy(jpeg.begin() + 2, jpeg.end(), at);
  return out;
}

// A 24-bit picture of four flat quarters (red, green / blue, white) that survives JPEG.
inline void FillQuarters(qv::TPixelGraphic& g, int width, int height) {
  g.SetSize(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool right = x >= width / 2, bottom = y >= height / 2;
      qv::TRGB c = !bottom ? (right ? qv::RGB(0, 255, 0) : qv::RGB(255, 0, 0))
                           : (right ? qv::RGB(255, 255, 255) : qv::RGB(0, 0, 255));
      g.SetPixel(x, y, c);
    }
}

// A smooth 24-bit picture (gradients) that JPEG keeps close.
inline void FillGradient(qv::TPixelGraphic& g, int width, int height) {
  g.SetSize(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      g.SetPixel(x, y, qv::RGB(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                               (x + y) * 255 / std::max(1, width + height - 2)));
}

}  // namespace qvtest
