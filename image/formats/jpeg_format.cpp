/*
 * JPEG readers and writers for three extensions, built on TJpegDecompressor and TJpegCompressor
 * sessions. ReadJpeg reads the header and takes the Exif orientation when enabled. It picks a
 * downscale for ReadAtLeast, sets the output to gray or blue, green, red, sizes the graphic, reads
 * the rows into it and then turns it. GetInfo reads the header only. Write accepts true colour or
 * 256-gray graphics and writes their rows with progress.
 */
#include "image/formats/jpeg_format.h"

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/exif_orientation.h"
#include "image/formats/jpeg_session.h"

namespace qv {

// Process-wide settings read on each call: the DCT method for reading and for writing, the write
// quality and progressive output.
TJPEGDCTMethod JPEGReadDCTMethod = dctAccurateInteger;
TJPEGDCTMethod JPEGWriteDCTMethod = dctFloat;
int JPEGQuality = 80;
bool JPEGProgressive = false;

// The enum is cast straight to J_DCT_METHOD below, so its values must match libjpeg's.
static_assert(int{dctAccurateInteger} == int{JDCT_ISLOW} && int{dctFastInteger} == int{JDCT_IFAST} &&
                  int{dctFloat} == int{JDCT_FLOAT},
              "TJPEGDCTMethod keeps libjpeg's values");

namespace {

const char* const kFormatName = "JPEG (JFIF compliant)";

// The largest of 1/8, 1/4 and 1/2 that keeps the picture at least minWidth x minHeight.
int ScaleDenominator(int64_t width, int64_t height, int minWidth, int minHeight) {
  // Sizes are rounded up. For 4000 x 3000 with a minimum of 800 x 600, 1/8 gives 500 x 375, too
  // small, and 1/4 gives 1000 x 750, so the result is 4. A minimum of 0 x 0 gives 8.
  for (int d : {8, 4, 2})
    if ((width + d - 1) / d >= minWidth && (height + d - 1) / d >= minHeight) return d;
  return 1;
}

// Sizes the graphic for the decompressor's output; refuses an output buffer over the library's
// limit before decompression starts.
void SizeForOutput(TPixelGraphic& g, const jpeg_decompress_struct& c) {
  int bitCountNum;
  // One component is stored as 8-bit gray with a palette (bitCountNum 2) and three as 24-bit; any
  // other count, such as CMYK, is refused.
  if (c.output_components == 1)
    bitCountNum = 2;
  else if (c.output_components == 3)
    bitCountNum = 3;
  else
    JpegFail(GetMessage(30));
  try {
    // Checked before SetSize, so an oversized header fails before memory is taken; the size error
    // is rethrown as a JPEG error.
    CheckImageSize(c.output_width, c.output_height, BitCountOf(bitCountNum));
    g.SetSize(static_cast<int>(c.output_width), static_cast<int>(c.output_height), bitCountNum);
  } catch (const EPGInvalidSize& e) {
    JpegFail(e.what());
  }
  if (bitCountNum == 2) g.SetPaletteIdent(pGray256);
}

// Reads every row straight into the graphic, with progress; an abort leaves the rest unread.
void ReadRows(TJpegDecompressor& d, TPixelGraphic& g) {
  jpeg_decompress_struct& c = d.Info();
  g.ProgressStart();
  try {
    while (c.output_scanline < c.output_height) {
      JDIMENSION before = c.output_scanline;
      d.ReadScanline(g.ScanLine(static_cast<int>(c.output_scanline)));
      if (c.output_scanline == before) break;  // the library gave no row; never spin
      // A true result from Progress stops reading; rows not yet read stay as SetSize left them.
      if (g.Progress(static_cast<int32_t>(c.output_scanline), static_cast<int32_t>(c.output_height)))
        break;
    }
  } catch (...) {
    // ProgressEnd is paired with ProgressStart on both the error path and the normal path.
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

int ReadJpeg(TStream& stream, TPixelGraphic& g, int index, int minWidth, int minHeight,
             bool scaled) {
  if (index != 0) JpegFail(FormatMessage1(7, "Index"));
  g.Gamma = DisplayGamma;
  TJpegDecompressor d(stream, g.ReadWarningAction);
  // The Exif markers must be saved before the header is read, or the orientation cannot be found.
  if (JPEGExifOrientation) d.SaveExifMarkers();
  d.ReadHeader();
  const int orientation = JPEGExifOrientation ? d.Orientation() : 1;
  jpeg_decompress_struct& c = d.Info();
  int denominator = 1;
  if (scaled) {
    // The picture is turned after decoding, so for a quarter-turn orientation the stored height is
    // compared with minWidth and the stored width with minHeight.
    bool swap = OrientationSwapsAxes(orientation);
    denominator = ScaleDenominator(swap ? c.image_height : c.image_width,
                                   swap ? c.image_width : c.image_height, minWidth, minHeight);
  }
  c.scale_num = 1;
  c.scale_denom = static_cast<unsigned int>(denominator);
  // FastRead overrides the configured method with the fast integer DCT.
  c.dct_method = g.FastRead ? JDCT_IFAST : static_cast<J_DCT_METHOD>(JPEGReadDCTMethod);
  // Full-colour output: no palette quantization and no dithering.
  c.quantize_colors = FALSE;
  c.dither_mode = JDITHER_NONE;
  c.two_pass_quantize = FALSE;
  // Rows go straight into the graphic, which keeps blue, green, red.
  if (c.out_color_space == JCS_RGB) c.out_color_space = JCS_EXT_BGR;
  // Applies scale_denom, so output_width and output_height below are the scaled size.
  d.CalcOutputDimensions();
  SizeForOutput(g, c);
  d.StartDecompress();
  ReadRows(d, g);
  d.Finish();
  // Orientation 1 is upright; higher values turn or mirror the whole graphic after reading,
  // including after an aborted read.
  if (orientation > 1) {
    try {
      ApplyOrientation(g, orientation);
    } catch (const EPGInvalidSize& e) {
      JpegFail(e.what());
    }
  }
  // The denominator tells the caller how far the picture was scaled down, 1 for full size.
  return denominator;
}

const char* ColorSpaceName(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_UNKNOWN: return "unknown";
    case JCS_GRAYSCALE: return "GrayScale";
    case JCS_RGB: return "RGB";
    case JCS_YCbCr: return "YCbCr";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCbCrK";
    // Any other colour space gives an empty name.
    default: return "";
  }
}

// Colours at 8 bits per component: one component gives 256, three give 16.7M.
const char* ColorsText(int components) {
  switch (components) {
    case 1: return "256";
    case 2: return "64K";
    case 3: return "16.7M";
    case 4: return "4294.9M";
    default: return "?";
  }
}

}  // namespace

// ---- readers ----

TJPGFileFormatReader::TJPGFileFormatReader() {
  Extension = "jpg";
  FormatName = kFormatName;
  ClassName = "TJPGFileFormatReader";
  HasSignature = true;
}

TJPEGFileFormatReader::TJPEGFileFormatReader() {
  Extension = "jpeg";
  ClassName = "TJPEGFileFormatReader";
}

TJIFFileFormatReader::TJIFFileFormatReader() {
  Extension = "jif";
  ClassName = "TJIFFileFormatReader";
}

bool TJPGFileFormatReader::CheckHeader(const THeader& header) {
  // The SOI marker FF D8 must open the file.
  return header[0] == 0xFF && header[1] == 0xD8;
}

void TJPGFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  ReadJpeg(stream, graphic, index, 0, 0, false);
}

int TJPGFileFormatReader::ReadAtLeast(TStream& stream, TPixelGraphic& graphic, int index,
                                      int minWidth, int minHeight) {
  return ReadJpeg(stream, graphic, index, minWidth, minHeight, true);
}

void TJPGFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) JpegFail(FormatMessage1(20, "Index"));
  TJpegDecompressor d(stream, pgwaRaise);
  if (JPEGExifOrientation) d.SaveExifMarkers();
  d.ReadHeader();
  jpeg_decompress_struct& c = d.Info();
  c.dct_method = JDCT_IFAST;
  // Described as it loads: a file that loads turned a quarter reports the turned size.
  bool swap = JPEGExifOrientation && OrientationSwapsAxes(d.Orientation());
  info.Width = static_cast<int>(swap ? c.image_height : c.image_width);
  info.Height = static_cast<int>(swap ? c.image_width : c.image_height);
  // 8 bits per component: 24 for three components, 8 for gray.
  info.BitCount = 8 * c.num_components;
  info.Colors = ColorsText(c.num_components);
  info.SubFormat = ColorSpaceName(c.jpeg_color_space);
  if (c.progressive_mode) info.SubFormat += ", Progressive";
  if (c.saw_Adobe_marker) info.SubFormat = "Adope, " + info.SubFormat;
  // Prefixed last, so "JFIF" leads, as in "JFIF, YCbCr, Progressive".
  if (c.saw_JFIF_marker) info.SubFormat = "JFIF, " + info.SubFormat;
}

// ---- writers ----

TJPGFileFormatWriter::TJPGFileFormatWriter() {
  Extension = "jpg";
  FormatName = kFormatName;
  ClassName = "TJPGFileFormatWriter";
  // Only 8-bit gray and true colour can be written.
  CanWriteResolutions = ResolutionBit(cr256Grays) | ResolutionBit(crTrueColor);
}

TJPEGFileFormatWriter::TJPEGFileFormatWriter() {
  Extension = "jpeg";
  ClassName = "TJPEGFileFormatWriter";
  // The alias extensions are not listed as separate writers.
  Listed = false;
}

TJIFFileFormatWriter::TJIFFileFormatWriter() {
  Extension = "jif";
  ClassName = "TJIFFileFormatWriter";
  Listed = false;
}

void TJPGFileFormatWriter::Write(TStream& stream, TPixelGraphic& graphic) {
  // Identified first so PaletteIdent matches the current palette; an 8-bit graphic is accepted
  // only with the 256-gray palette.
  graphic.IdentifyPalette();
  bool gray = graphic.BitCountNum() == 2 && graphic.PaletteIdent() == pGray256;
  if (graphic.BitCountNum() != 3 && !gray) JpegFail(FormatMessage1(20, "BitCount"));
  TJpegCompressor comp(stream, graphic.ReadWarningAction);
  jpeg_compress_struct& c = comp.Info();
  c.image_width = static_cast<JDIMENSION>(graphic.Width());
  c.image_height = static_cast<JDIMENSION>(graphic.Height());
  c.input_components = gray ? 1 : 3;
  // Rows go straight from the graphic, which keeps blue, green, red.
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // The settings are passed together so JpegStartCompress can apply them inside its guarded call.
  comp.Start({JPEGQuality, JPEGProgressive, static_cast<J_DCT_METHOD>(JPEGWriteDCTMethod)});
  graphic.ProgressStart();
  try {
    while (c.next_scanline < c.image_height) {
      comp.WriteScanline(graphic.ScanLine(static_cast<int>(c.next_scanline)));
      // Progress is reported after each row is written.
      if (graphic.Progress(static_cast<int32_t>(c.next_scanline),
                           static_cast<int32_t>(c.image_height)))
        break;
    }
  } catch (...) {
    graphic.ProgressEnd();
    throw;
  }
  graphic.ProgressEnd();
  comp.Finish();
}

}  // namespace qv
