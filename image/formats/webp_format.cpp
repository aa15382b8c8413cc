/*
 * Reads WebP files into a graphic and registers the WebP reader and writer with the library. Read
 * and ReadAtLeast both go through ReadWebP, which differs only in whether a reduced scale may be
 * chosen. An animation is read whole and decoded at the frame asked for. A still picture gets its
 * scale chosen, its size checked, its rest read, the graphic sized, and then it is decoded.
 */
#include "image/formats/webp_format.h"

#include <cstring>
#include <memory>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/alpha_compose.h"
#include "image/formats/format_registry.h"
#include "image/formats/webp_decode.h"

namespace qv {

namespace {

const char* const kFormatName = "WebP";

// The largest of 1/8, 1/4 and 1/2 that keeps the picture at least minWidth x minHeight.
int ScaleDenominator(int64_t width, int64_t height, int minWidth, int minHeight) {
  for (int d : {8, 4, 2})
    if ((width + d - 1) / d >= minWidth && (height + d - 1) / d >= minHeight) return d;
  return 1;
}

int ReadWebP(TStream& stream, TPixelGraphic& g, int index, int minWidth, int minHeight,
             bool scaled) {
  // WebP samples are sRGB as shown; nothing for the gamma step to correct.
  g.Gamma = DisplayGamma;
  const TRGB background = CompositionBackground(g);
  TWebPFile file = ReadWebPHead(stream);
  const WebPBitstreamFeatures& f = file.Features;
  // Animations ignore `scaled` and always report a denominator of 1.
  if (f.has_animation) {
    ReadWebPRest(stream, file);
    DecodeWebPFrame(file, g, index, background);
    return 1;
  }
  // A still picture has only image 0.
  if (index != 0) WebPFail(FormatMessage1(7, "Index"));
  const int denominator = scaled ? ScaleDenominator(f.width, f.height, minWidth, minHeight) : 1;
  const int width = (f.width + denominator - 1) / denominator;
  const int height = (f.height + denominator - 1) / denominator;
  // Both checks come before the rest of the file is read, so an oversized picture is refused
  // without loading its pixel data. With alpha, DecodeWebPStill also needs a 32-bit buffer.
  CheckWebPSize(width, height, 24);
  if (f.has_alpha) CheckWebPSize(width, height, 32);
  ReadWebPRest(stream, file);
  g.SetSize(width, height, 3);
  DecodeWebPStill(file, g, background);
  return denominator;
}

}  // namespace

TWebPFileFormatReader::TWebPFileFormatReader() {
  Extension = "webp";
  FormatName = kFormatName;
  ClassName = "TWebPFileFormatReader";
  HasSignature = true;
}

bool TWebPFileFormatReader::CheckHeader(const THeader& header) {
  return std::memcmp(header.data(), "RIFF", 4) == 0 &&
         std::memcmp(header.data() + 8, "WEBP", 4) == 0;
}

void TWebPFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  ReadWebP(stream, graphic, index, 0, 0, false);
}

int TWebPFileFormatReader::ReadAtLeast(TStream& stream, TPixelGraphic& graphic, int index,
                                       int minWidth, int minHeight) {
  return ReadWebP(stream, graphic, index, minWidth, minHeight, true);
}

TWebPFileFormatWriter::TWebPFileFormatWriter() {
  Extension = "webp";
  FormatName = kFormatName;
  ClassName = "TWebPFileFormatWriter";
  CanWriteResolutions = ResolutionBit(crTrueColor);
}

void RegisterWebPFormats() {
  RegisterReader(std::make_unique<TWebPFileFormatReader>());
  RegisterWriter(std::make_unique<TWebPFileFormatWriter>());
}

}  // namespace qv
