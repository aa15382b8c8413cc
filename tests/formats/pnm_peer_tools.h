// Helpers for the PCX, portable anymap and Targa tests: pixels of a loaded graphic, and the
// peer tools (ImageMagick, netpbm) that write reference files and read ours back.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "test_support.h"

namespace qvpeer {

// Every pixel's colour, top row first, after the width and height.
struct Pixels {
  int width = 0, height = 0;
  std::vector<qv::TRGB> colors;
  bool operator==(const Pixels& o) const {
    return width == o.width && height == o.height && colors == o.colors;
  }
};

inline Pixels PixelsOf(qv::TPixelGraphic& g) {
  Pixels p{g.Width(), g.Height(), {}};
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) p.colors.push_back(g.GetPixelColor(x, y));
  return p;
}

inline Pixels LoadPixels(const std::string& file) {
  qv::TPixelGraphic g;
  g.ReadWarningAction = qv::pgwaIgnore;
  g.LoadFromFile(file);
  return PixelsOf(g);
}

inline bool HaveTool(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

// Parses the raw pixelmap ImageMagick and netpbm write (P6, maximum 255), independently of
// the reader under test. Comments are not expected from these writers.
inline Pixels ParseP6(const std::vector<uint8_t>& b) {
  Pixels p;
  size_t at = 0;
  auto number = [&]() {
    while (at < b.size() && (b[at] < '0' || b[at] > '9')) ++at;
    int v = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9') v = v * 10 + (b[at++] - '0');
    return v;
  };
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return p;
  at = 2;
  p.width = number();
  p.height = number();
  if (number() != 255) return Pixels{};
  ++at;
  size_t n = static_cast<size_t>(p.width) * p.height;
  if (b.size() < at + 3 * n) return Pixels{};
  for (size_t i = 0; i < n; ++i, at += 3) p.colors.push_back(qv::RGB(b[at], b[at + 1], b[at + 2]));
  return p;
}

// ImageMagick's reading of a file as 8-bit RGB. Targa files carry their orientation, which
// this ImageMagick only applies when asked to.
inline Pixels MagickPixels(const std::string& file, bool autoOrient = false) {
  std::string out = qvtest::TempDir() + "/magick.ppm";
  std::vector<std::string> argv = {"/usr/bin/convert", file};
  if (autoOrient) argv.push_back("-auto-orient");
  for (const char* a : {"-alpha", "off", "-depth", "8"}) argv.push_back(a);
  argv.push_back("ppm:" + out);
  if (qvtest::RunProgram(argv) != 0) return Pixels{};
  return ParseP6(qvtest::ReadFileBytes(out));
}

// Runs a netpbm converter that writes to standard output and keeps its output as a file.
inline bool RunToFile(const std::vector<std::string>& argv, const std::string& file) {
  std::string out;
  if (qvtest::RunProgram(argv, &out) != 0) return false;
  qvtest::WriteFileBytes(file, std::vector<uint8_t>(out.begin(), out.end()));
  return true;
}

// netpbm's reading of a file: its converter writes an anymap, which ImageMagick turns into
// plain 8-bit RGB.
inline Pixels NetpbmPixels(const std::vector<std::string>& toPnm) {
  std::string file = qvtest::TempDir() + "/netpbm.pnm";
  if (!RunToFile(toPnm, file)) return Pixels{};
  return MagickPixels(file);
}

}  // namespace qvpeer
