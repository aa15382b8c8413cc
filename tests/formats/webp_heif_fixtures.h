// Helpers shared by the WebP and HEIF tests: peer tools on PATH, RGBA pictures read from the
// PAM files dwebp writes and the PNG files heif-convert writes (8 or 16 bits), PNG inputs for
// cwebp and heif-enc, and the composition reference for transparent pixels.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/types.h"
#include "test_support.h"

namespace qvtest {

// Sets the library's image limit for a scope.
class TImageLimit {
 public:
  explicit TImageLimit(uint64_t bytes) : saved_(qv::MaxImageBytes) { qv::MaxImageBytes = bytes; }
  ~TImageLimit() { qv::MaxImageBytes = saved_; }
  void Set(uint64_t bytes) { qv::MaxImageBytes = bytes; }

 private:
  uint64_t saved_;
};

// The tool's path on PATH, or empty.
inline std::string PeerToolPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// A picture of 3 (RGB) or 4 (RGBA) channels, samples 0..maxval, top row first.
struct TRGBAPicture {
  int width = 0, height = 0, channels = 0, maxval = 255;
  std::vector<uint16_t> samples;
  uint16_t At(int x, int y, int c) const {
    return samples[(static_cast<size_t>(y) * width + x) * channels + c];
  }
  uint16_t& At(int x, int y, int c) {
    return samples[(static_cast<size_t>(y) * width + x) * channels + c];
  }
};

// A binary PPM (P6) or PAM (P7) with maxval 255, as dwebp writes them.
inline TRGBAPicture ParsePam(const std::vector<uint8_t>& b) {
  TRGBAPicture p;
  if (b.size() < 3 || b[0] != 'P' || (b[1] != '6' && b[1] != '7')) return p;
  size_t at = 2;
  auto token = [&] {
    std::string t;
    for (;;) {
      while (at < b.size() && std::isspace(b[at])) ++at;
      if (at < b.size() && b[at] == '#') {
        while (at < b.size() && b[at] != '\n') ++at;
        continue;
      }
      break;
    }
    while (at < b.size() && !std::isspace(b[at])) t += static_cast<char>(b[at++]);
    return t;
  };
  if (b[1] == '6') {
    p.channels = 3;
    p.width = std::atoi(token().c_str());
    p.height = std::atoi(token().c_str());
    p.maxval = std::atoi(token().c_str());
  } else {
    for (std::string t = token(); !t.empty() && t != "ENDHDR"; t = token()) {
      if (t == "WIDTH") p.width = std::atoi(token().c_str());
      if (t == "HEIGHT") p.height = std::atoi(token().c_str());
      if (t == "DEPTH") p.channels = std::atoi(token().c_str());
      if (t == "MAXVAL") p.maxval = std::atoi(token().c_str());
    }
  }
  ++at;  // the single whitespace before the samples
  const size_t count = static_cast<size_t>(p.width) * p.height * p.channels;
  if (p.maxval != 255 || (p.channels != 3 && p.channels != 4) || b.size() < at + count) return {};
  p.samples.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                   b.begin() + static_cast<std::ptrdiff_t>(at + count));
  return p;
}

// libpng's whole-file read of an open file, expanded to 8- or 16-bit RGB or RGBA; false on
// damage. Kept apart so that nothing changes between setjmp and a longjmp.
inline bool ReadPngInto(FILE* f, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
  return true;
}

// A PNG file as RGB or RGBA samples of its own depth (8 or 16 bits; grey is widened).
inline TRGBAPicture ReadPngFile(const std::string& path) {
  TRGBAPicture p;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png && info && ReadPngInto(f, png, info)) {
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    p.channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    p.maxval = depth == 16 ? 65535 : 255;
    png_bytepp rows = png_get_rows(png, info);
    p.samples.resize(static_cast<size_t>(p.width) * p.height * p.channels);
    for (int y = 0; y < p.height; ++y)
      for (int i = 0; i < p.width * p.channels; ++i)
        p.samples[static_cast<size_t>(y) * p.width * p.channels + i] =
            depth == 16 ? static_cast<uint16_t>(rows[y][2 * i] << 8 | rows[y][2 * i + 1])
                        : rows[y][i];
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return p;
}

// libpng's write of prepared rows; false on failure. Kept apart from the setjmp's caller.
inline bool WritePngRows(FILE* f, png_structp png, png_infop info, const TRGBAPicture& p, int depth,
                         png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, p.width, p.height, depth,
               p.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Writes RGB or RGBA samples as an 8- or 16-bit PNG (maxval 255 or 65535).
inline bool WritePngFile(const std::string& path, const TRGBAPicture& p) {
  const int depth = p.maxval > 255 ? 16 : 8;
  const size_t rowBytes = static_cast<size_t>(p.width) * p.channels * (depth / 8);
  std::vector<uint8_t> data(rowBytes * p.height);
  std::vector<png_bytep> rows(p.height);
  for (int y = 0; y < p.height; ++y) {
    rows[y] = data.data() + rowBytes * y;
    for (int i = 0; i < p.width * p.channels; ++i) {
      const uint16_t v = p.samples[static_cast<size_t>(y) * p.width * p.channels + i];
      if (depth == 16) {
        rows[y][2 * i] = static_cast<uint8_t>(v >> 8);
        rows[y][2 * i + 1] = static_cast<uint8_t>(v);
      } else {
        rows[y][i] = static_cast<uint8_t>(v);
      }
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && WritePngRows(f, png, info, p, depth, rows.data());
  png_destroy_write_struct(&png, &info);
  return (std::fclose(f) == 0) && ok;
}

// A test picture: smooth colour ramps with a few hard edges; with alpha, a ramp from fully
// transparent (left) to opaque (right) with a transparent and an opaque band.
inline TRGBAPicture MakeTestPicture(int width, int height, bool alpha, int maxval = 255) {
  TRGBAPicture p;
  p.width = width;
  p.height = height;
  p.channels = alpha ? 4 : 3;
  p.maxval = maxval;
  p.samples.resize(static_cast<size_t>(width) * height * p.channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double fx = width > 1 ? x / (width - 1.0) : 0, fy = height > 1 ? y / (height - 1.0) : 0;
      bool edge = (x / 8 + y / 8) % 5 == 0;
      double v[4] = {fx, fy, edge ? 1.0 - fx : (fx + fy) / 2, fx};
      if (y < height / 5) v[3] = 0;
      if (y >= height - height / 5) v[3] = 1;
      for (int c = 0; c < p.channels; ++c)
        p.At(x, y, c) = static_cast<uint16_t>(v[c] * maxval + 0.5);
    }
  return p;
}

// Samples reduced to 8 bits as the readers reduce deeper ones: rounded to the nearest.
inline int To8Bits(int v, int maxval) {
  return (v * 255 + maxval / 2) / maxval;
}

// An 8-bit sample c of alpha a over background sample b, rounded to the nearest (what
// libpng's compositing gives, written independently of the library's code).
inline int ComposeReference(int c, int a, int b) {
  return (2 * (c * a + b * (255 - a)) + 255) / 510;
}

// Largest difference of any sample between a graphic and a reference picture composed over
// `background` (deeper samples first reduced to 8 bits); -1 when the sizes differ.
inline int MaxComposedDifference(qv::TPixelGraphic& g, const TRGBAPicture& ref,
                                 qv::TRGB background = 0) {
  if (g.Width() != ref.width || g.Height() != ref.height || ref.samples.empty()) return -1;
  const int bg[3] = {static_cast<int>(qv::GetRValue(background)),
                     static_cast<int>(qv::GetGValue(background)),
                     static_cast<int>(qv::GetBValue(background))};
  int worst = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const qv::TRGB have = g.GetPixelColor(x, y);
      const int got[3] = {static_cast<int>(qv::GetRValue(have)),
                          static_cast<int>(qv::GetGValue(have)),
                          static_cast<int>(qv::GetBValue(have))};
      const int a = ref.channels == 4 ? To8Bits(ref.At(x, y, 3), ref.maxval) : 255;
      for (int c = 0; c < 3; ++c) {
        int want = ComposeReference(To8Bits(ref.At(x, y, c), ref.maxval), a, bg[c]);
        worst = std::max(worst, std::abs(want - got[c]));
      }
    }
  return worst;
}

// The samples of a 24-bit graphic as an 8-bit RGB picture.
inline TRGBAPicture PictureOf(qv::TPixelGraphic& g) {
  TRGBAPicture p;
  p.width = g.Width();
  p.height = g.Height();
  p.channels = 3;
  p.samples.resize(static_cast<size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      qv::TRGB c = g.GetPixelColor(x, y);
      p.At(x, y, 0) = static_cast<uint16_t>(qv::GetRValue(c));
      p.At(x, y, 1) = static_cast<uint16_t>(qv::GetGValue(c));
      p.At(x, y, 2) = static_cast<uint16_t>(qv::GetBValue(c));
    }
  return p;
}

// An 8-bit RGB picture as a 24-bit graphic.
inline void GraphicOf(qv::TPixelGraphic& g, const TRGBAPicture& p) {
  g.SetSize(p.width, p.height, 3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      g.SetPixelColor(x, y, qv::RGB(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)));
}

// Every truncation of a file a reader must refuse: a dense set of cuts near the start
// (headers) and a spread through the rest.
inline std::vector<size_t> TruncationPoints(size_t size) {
  std::vector<size_t> cuts;
  for (size_t c = 0; c < std::min<size_t>(size, 64); ++c) cuts.push_back(c);
  for (size_t c = 64; c < size; c += std::max<size_t>(1, size / 97)) cuts.push_back(c);
  if (size > 0) cuts.push_back(size - 1);
  return cuts;
}

}  // namespace qvtest
