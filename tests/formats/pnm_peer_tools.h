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

// A deterministic picture: `colors` distinct colours (2 = black and white), or any colours
// when 0; `grey` makes every colour a grey.
inline Pixels Pattern(int width, int height, int colors, bool grey = false) {
  Pixels p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int k = colors > 0 ? (x * 7 + y * 3 + (x * y) % 5) % colors : 0;
      uint32_t r, g, b;
      if (colors == 2) {
        r = g = b = k ? 255 : 0;
      } else if (colors > 0) {
        r = (k * 53) & 255, g = (k * 101 + 7) & 255, b = (k * 197 + 13) & 255;
      } else {
        r = (x * 7 + y * 3) & 255, g = (x * x + y) & 255, b = ((x ^ y) * 5) & 255;
      }
      if (grey) g = b = r;
      p.colors.push_back(qv::RGB(r, g, b));
    }
  return p;
}

inline std::vector<uint8_t> EncodeP6(const Pixels& p) {
  std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  std::vector<uint8_t> b(head.begin(), head.end());
  for (qv::TRGB c : p.colors)
    for (uint32_t v : {qv::GetRValue(c), qv::GetGValue(c), qv::GetBValue(c)})
      b.push_back(static_cast<uint8_t>(v));
  return b;
}

// Runs a peer command with "IN" in argv replaced by the input path and a trailing "OUT" of an
// argument (as in "ppm:OUT") by the output path; a command without one writes to standard
// output, which becomes the output file.
inline bool RunPeer(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  bool toStdout = true;
  for (auto& a : argv) {
    if (a == "IN") a = in;
    if (a.size() >= 3 && a.compare(a.size() - 3, 3, "OUT") == 0) {
      a.replace(a.size() - 3, 3, out);
      toStdout = false;
    }
  }
  return toStdout ? RunToFile(argv, out) : qvtest::RunProgram(argv) == 0;
}

}  // namespace qvpeer
