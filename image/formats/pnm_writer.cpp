// The portable anymap writers: text variants by default, raw ones when PxMWriteBinary is set.
#include <array>
#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/buffered_stream.h"
#include "image/formats/pnm_format.h"

namespace qv {

namespace {

const char kTag[] = "PBM, PGM, PPM: ";

enum class Variant { Bitmap, Graymap, Pixelmap };

[[noreturn]] void Fail(const std::string& text) {
  throw EPGPxMFileFormatWriter(kTag + text);
}

// Every byte value as decimal text, so that long text rows need no formatting calls.
const std::array<std::string, 256>& DecimalTexts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[i] = std::to_string(i);
    return t;
  }();
  return texts;
}

// A graphic the variant can store as it is: anything else is refused, not reinterpreted.
void CheckResolution(TPixelGraphic& g, Variant v) {
  switch (v) {
    case Variant::Bitmap:
      if (g.BitCountNum() != 0 || g.PaletteIdent() != pBlackWhite)
        throw EPGPxMFileFormatWriter("PBM: " + GetMessage(36));
      break;
    case Variant::Graymap:
      if (g.BitCountNum() != 2 || g.PaletteIdent() != pGray256)
        throw EPGPxMFileFormatWriter("PGM: " + GetMessage(36));
      break;
    case Variant::Pixelmap:
      if (g.BitCountNum() != 3) throw EPGPxMFileFormatWriter("PPM: " + GetMessage(36));
      break;
  }
}

std::string HeaderText(Variant v, int width, int height) {
  int digit = static_cast<int>(v) + 1 + (PxMWriteBinary ? 3 : 0);
  std::string h(1, 'P');
  h += std::to_string(digit);
  h += '\n';
  h += std::to_string(width);
  h += ' ';
  h += std::to_string(height);
  h += '\n';
  if (v != Variant::Bitmap) h += "255\n";
  return h;
}

// One image row as one text line: a blank between pixels, a line feed after the last.
void PutTextRow(TBufferedWriter& out, Variant v, const uint8_t* row, int width) {
  const auto& dec = DecimalTexts();
  for (int x = 0; x < width; ++x) {
    if (x > 0) out.Put(' ');
    switch (v) {
      case Variant::Bitmap:
        out.Put((row[x >> 3] & (0x80 >> (x & 7))) ? '0' : '1');
        break;
      case Variant::Graymap:
        out.Put(dec[row[x]]);
        break;
      case Variant::Pixelmap:
        out.Put(dec[row[3 * x + 2]]);
        out.Put(' ');
        out.Put(dec[row[3 * x + 1]]);
        out.Put(' ');
        out.Put(dec[row[3 * x]]);
        break;
    }
  }
  out.Put('\n');
}

// Raw rows: inverted bits, grey bytes, or red-green-blue triples.
void PutRawRow(TBufferedWriter& out, Variant v, const uint8_t* row, int width,
               std::vector<uint8_t>& scratch) {
  size_t w = static_cast<size_t>(width);
  switch (v) {
    case Variant::Bitmap:
      scratch.resize((w + 7) / 8);
      for (size_t i = 0; i < scratch.size(); ++i) scratch[i] = static_cast<uint8_t>(~row[i]);
      break;
    case Variant::Graymap:
      scratch.assign(row, row + w);
      break;
    case Variant::Pixelmap:
      scratch.resize(3 * w);
      for (size_t x = 0; x < w; ++x) {
        scratch[3 * x] = row[3 * x + 2];
        scratch[3 * x + 1] = row[3 * x + 1];
        scratch[3 * x + 2] = row[3 * x];
      }
      break;
  }
  out.Put(scratch.data(), scratch.size());
}

// The progress handler's Abort is not consulted: a started file is always finished.
void PutRows(TBufferedWriter& out, Variant v, TPixelGraphic& g) {
  std::vector<uint8_t> scratch;
  const int height = g.Height();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = g.ScanLine(y);
    if (PxMWriteBinary)
      PutRawRow(out, v, row, g.Width(), scratch);
    else
      PutTextRow(out, v, row, g.Width());
    g.Progress(y, height);
  }
  out.Flush();
}

}  // namespace

TPXMFileFormatWriter::TPXMFileFormatWriter() {
  ClassName = "TPXMFileFormatWriter";
}

TPBMFileFormatWriter::TPBMFileFormatWriter() {
  Extension = "pbm";
  FormatName = "Portable Bitmap";
  ClassName = "TPBMFileFormatWriter";
  CanWriteResolutions = ResolutionBit(crBlackWhite);
}

TPGMFileFormatWriter::TPGMFileFormatWriter() {
  Extension = "pgm";
  FormatName = "Portable Graymap";
  ClassName = "TPGMFileFormatWriter";
  CanWriteResolutions = ResolutionBit(cr256Grays);
}

TPPMFileFormatWriter::TPPMFileFormatWriter() {
  Extension = "ppm";
  FormatName = "Portable Pixelmap";
  ClassName = "TPPMFileFormatWriter";
  CanWriteResolutions = ResolutionBit(crTrueColor);
}

void TPXMFileFormatWriter::Write(TStream& stream, TPixelGraphic& g) {
  Variant v;
  if (Extension == "pbm")
    v = Variant::Bitmap;
  else if (Extension == "pgm")
    v = Variant::Graymap;
  else if (Extension == "ppm")
    v = Variant::Pixelmap;
  else
    Fail(FormatMessage1(19, Extension));
  if (g.Width() < 1 || g.Height() < 1) Fail(GetMessage(35));
  // The header waits in the buffer, so a refused graphic writes nothing at all.
  TBufferedWriter out(stream);
  out.Put(HeaderText(v, g.Width(), g.Height()));
  CheckResolution(g, v);
  g.ProgressStart();
  try {
    PutRows(out, v, g);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

}  // namespace qv
