#include "image/formats/png_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/png_session.h"

namespace qv {

bool PNGUseFileBackground = true;
bool PNGWriteGamma = true;

namespace {

struct Header {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0, channels = 0;
  bool IsPalette() const { return colorType == PNG_COLOR_TYPE_PALETTE; }
};

Header HeaderOf(png_structp png, png_infop info) {
  Header h;
  png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colorType, &h.interlace, nullptr,
               nullptr);
  h.channels = png_get_channels(png, info);
  return h;
}

// More than two channels give 24 bits; otherwise the bit depth decides (2 bits are kept in
// 4-bit storage and expanded after reading).
int BitCountNumFor(const Header& h) {
  if (h.channels > 2) return 3;
  if (h.bitDepth == 1) return 0;
  if (h.bitDepth <= 4) return 1;
  return 2;
}

// libpng composes without expansion against a background given in the depth of its output:
// 8 bits for 8- and 16-bit files (16-bit samples are stripped), the file's own depth for
// 1-, 2- and 4-bit grey, 8 bits for the palette of palette files.
png_uint_16 ToOutputDepth(uint32_t v, const Header& h) {
  if (h.IsPalette() || h.bitDepth >= 8) return static_cast<png_uint_16>(v);
  uint32_t top = (1u << h.bitDepth) - 1;
  return static_cast<png_uint_16>((v * top + 127) / 255);
}

// A sample of the file's background in 8 bits: 16-bit samples keep their high byte just as
// the stripped pixels do.
uint32_t ToEightBits(uint32_t v, const Header& h) {
  if (h.IsPalette() || h.bitDepth == 8) return std::min<uint32_t>(v, 255);
  if (h.bitDepth == 16) return v >> 8;
  uint32_t top = (1u << h.bitDepth) - 1;
  return std::min<uint32_t>(v, top) * 255 / top;
}

png_color_16 ScreenBackground(TRGB c, const Header& h) {
  png_color_16 b{};
  b.red = ToOutputDepth(GetRValue(c), h);
  b.green = ToOutputDepth(GetGValue(c), h);
  b.blue = ToOutputDepth(GetBValue(c), h);
  b.gray = ToOutputDepth((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3, h);
  return b;
}

// The file's bKGD in the depth libpng composes in (see ToOutputDepth).
png_color_16 FileBackground(png_color_16 b, const Header& h) {
  if (h.bitDepth == 16) {
    b.red >>= 8;
    b.green >>= 8;
    b.blue >>= 8;
    b.gray >>= 8;
  }
  return b;
}

TRGB FileBackgroundColor(const png_color_16& b, const Header& h) {
  if (h.colorType & PNG_COLOR_MASK_COLOR)
    return RGB(ToEightBits(b.red, h), ToEightBits(b.green, h), ToEightBits(b.blue, h));
  uint32_t g = ToEightBits(b.gray, h);
  return RGB(g, g, g);
}

// The graphic's background as a colour; an index outside the palette counts as black.
TRGB CurrentBackground(const TPixelGraphic& g) {
  if (g.BitCountNum() != 3 && g.BackgroundPixel >= static_cast<uint32_t>(g.PaletteCount()))
    return 0;
  return g.BackgroundColor();
}

// Transparency is composed by libpng; returns true when the file's own background is used.
bool PrepareComposition(png_structp png, png_infop info, const Header& h, TPixelGraphic& g,
                        TPngReadSetup& setup, TRGB& fileBackground) {
  bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0 ||
                     (h.colorType & PNG_COLOR_MASK_ALPHA) != 0;
  if (!transparent) return false;
  setup.compose = true;
  png_color_16p bkgd = nullptr;
  if (PNGUseFileBackground && png_get_bKGD(png, info, &bkgd) && bkgd) {
    setup.background = FileBackground(*bkgd, h);
    setup.backgroundGammaCode = PNG_BACKGROUND_GAMMA_FILE;
    fileBackground = FileBackgroundColor(*bkgd, h);
    return true;
  }
  setup.background = ScreenBackground(CurrentBackground(g), h);
  setup.backgroundGammaCode = PNG_BACKGROUND_GAMMA_SCREEN;
  return false;
}

// Palette files take the palette as libpng left it after composing transparent entries;
// grey files the standard grey palette of their depth.
void SetPalette(TPixelGraphic& g, png_structp png, png_infop info, const Header& h) {
  if (g.BitCountNum() == 3) return;
  if (h.IsPalette()) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count) || !palette) count = 0;
    count = std::clamp(count, 0, PaletteCapacity(g.BitCountNum()));
    g.SetPaletteCount(count);
    for (int i = 0; i < count; ++i)
      g.SetPaletteEntry(i, RGB(palette[i].red, palette[i].green, palette[i].blue));
    return;
  }
  switch (h.bitDepth) {
    case 1: g.SetPaletteIdent(pBlackWhite); break;
    case 2: g.SetPaletteIdent(pGray4); break;
    case 4: g.SetPaletteIdent(pGray16); break;
    default: g.SetPaletteIdent(pGray256);
  }
}

// 2-bit rows were read into 4-bit storage; spread each from its right end.
void Expand2Bit(TPixelGraphic& g) {
  for (int y = 0; y < g.Height(); ++y) {
    uint8_t* row = g.ScanLine(y);
    for (int x = g.Width() - 1; x >= 0; --x) {
      uint8_t v = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
    }
  }
}

bool ReportProgress(TPixelGraphic& g, int64_t step, int64_t max) {
  if (max > INT32_MAX) {  // only absurd heights; keep the ratio
    step = static_cast<int64_t>(static_cast<double>(step) / max * INT32_MAX);
    max = INT32_MAX;
  }
  return g.Progress(static_cast<int32_t>(step), static_cast<int32_t>(max));
}

// Every pass of every row into the graphic's rows; false when the handler aborted.
bool ReadRows(TPngReader& r, TPixelGraphic& g, int passes) {
  const int64_t height = g.Height();
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < g.Height(); ++y) {
      r.ReadRow(g.ScanLine(y));
      if (ReportProgress(g, y + height * pass, height * passes)) return false;
    }
  return true;
}

void SizeGraphic(TPixelGraphic& g, const Header& h, int bitCountNum) {
  try {
    CheckImageSize(h.width, h.height, BitCountOf(bitCountNum));
    g.SetSize(static_cast<int>(h.width), static_cast<int>(h.height), bitCountNum);
  } catch (const EPGInvalidSize& e) {
    PngFail(e.what());
  }
}

const char* ColorsText(int pixelDepth) {
  switch (pixelDepth) {
    case 1: return "2";
    case 2: return "4";
    case 4: return "16";
    case 8: return "256";
    case 16: return "64K?";
    case 24: return "16.7M";
    case 32: return "16.7M?";
    default: return "?";
  }
}

std::string DetailsText(png_structp png, png_infop info) {
  static const struct {
    png_uint_32 flag;
    const char* name;
  } kChunks[] = {{PNG_INFO_gAMA, "gama"}, {PNG_INFO_sBIT, "sbit"}, {PNG_INFO_cHRM, "chrm"},
                 {PNG_INFO_PLTE, "plte"}, {PNG_INFO_tRNS, "trns"}, {PNG_INFO_bKGD, "bkgd"},
                 {PNG_INFO_hIST, "hist"}, {PNG_INFO_pHYs, "phys"}, {PNG_INFO_oFFs, "offs"},
                 {PNG_INFO_tIME, "time"}};
  std::string names;
  for (const auto& c : kChunks)
    if (png_get_valid(png, info, c.flag)) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names.empty() ? names : "(" + names + ")";
}

}  // namespace

// ---- reader ----

TPNGFileFormatReader::TPNGFileFormatReader() {
  Extension = "png";
  FormatName = "Portable Network Graphics";
  ClassName = "TPNGFileFormatReader";
  HasSignature = true;
}

bool TPNGFileFormatReader::CheckHeader(const THeader& header) {
  static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  return std::memcmp(header.data(), kSignature, 8) == 0;
}

void TPNGFileFormatReader::Read(TStream& stream, TPixelGraphic& g, int index) {
  if (index != 0) PngFail(FormatMessage1(7, "Index"));
  PngCheckLibraryVersion();
  g.Gamma = DisplayGamma;
  TPngReader r(stream, g.ReadWarningAction);
  r.ReadInfo();
  const Header h = HeaderOf(r.Png(), r.Info());
  const int bitCountNum = BitCountNumFor(h);
  try {  // refused before libpng allocates its row buffers
    CheckImageSize(h.width, h.height, BitCountOf(bitCountNum));
  } catch (const EPGInvalidSize& e) {
    PngFail(e.what());
  }
  TPngReadSetup setup{};
  TRGB fileBackground = 0;
  bool useFileBackground = PrepareComposition(r.Png(), r.Info(), h, g, setup, fileBackground);
  double fileGamma = 0;
  if (png_get_gAMA(r.Png(), r.Info(), &fileGamma) && fileGamma > 0) g.Gamma = 1 / fileGamma;
  setup.swapRedBlue = (h.colorType & PNG_COLOR_MASK_COLOR) && !h.IsPalette();
  r.Setup(setup);
  SizeGraphic(g, h, bitCountNum);
  if (png_get_rowbytes(r.Png(), r.Info()) > g.BytesPerRow()) PngFail(GetMessage(30));
  SetPalette(g, r.Png(), r.Info(), h);
  if (useFileBackground) g.SetBackgroundColor(fileBackground);

  g.ProgressStart();
  bool complete;
  try {
    complete = ReadRows(r, g, setup.passes);
    // Also after an abort: the rows read so far must hold 4-bit indices like the rest.
    if (h.bitDepth == 2) Expand2Bit(g);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
  // An aborted read is not an error: the graphic keeps what was read.
  if (complete) r.ReadEnd();
}

void TPNGFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) PngFail(FormatMessage1(20, "Index"));
  TPngReader r(stream, pgwaRaise);
  r.ReadInfo();
  const Header h = HeaderOf(r.Png(), r.Info());
  info.SubFormat = "GrayScale";
  if (h.colorType & PNG_COLOR_MASK_PALETTE)
    info.SubFormat = "palette";
  else if (h.colorType & PNG_COLOR_MASK_COLOR)
    info.SubFormat = "RGB";
  if (h.colorType & PNG_COLOR_MASK_ALPHA) info.SubFormat += ", alpha";
  if (h.interlace == PNG_INTERLACE_ADAM7) info.SubFormat += ", interlaced";
  info.Details = DetailsText(r.Png(), r.Info());
  info.Width = static_cast<int>(std::min<png_uint_32>(h.width, INT32_MAX));
  info.Height = static_cast<int>(std::min<png_uint_32>(h.height, INT32_MAX));
  info.BitCount = h.bitDepth * h.channels;
  info.Colors = ColorsText(info.BitCount);
}

// ---- writer ----

TPNGFileFormatWriter::TPNGFileFormatWriter() {
  Extension = "png";
  FormatName = "Portable Network Graphics";
  ClassName = "TPNGFileFormatWriter";
  CanWriteResolutions = 255;
}

void TPNGFileFormatWriter::Write(TStream& stream, TPixelGraphic& g) {
  PngCheckLibraryVersion();
  TPngWriter w(stream, g.ReadWarningAction);
  TPngWriteSetup s{};
  s.width = static_cast<png_uint_32>(g.Width());
  s.height = static_cast<png_uint_32>(g.Height());
  std::vector<png_color> palette;
  if (g.BitCountNum() == 3) {
    s.bitDepth = 8;
    s.colorType = PNG_COLOR_TYPE_RGB;
    s.swapRedBlue = true;
  } else {
    s.bitDepth = g.BitCount();
    s.colorType = g.PaletteIdent() == pGray256 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    // Never more entries than the pixels can index: libpng refuses a longer palette.
    int count = std::min(g.PaletteCount(), 1 << s.bitDepth);
    for (int i = 0; i < count; ++i) {
      TRGB c = g.PaletteEntry(i);
      palette.push_back({static_cast<png_byte>(GetRValue(c)), static_cast<png_byte>(GetGValue(c)),
                         static_cast<png_byte>(GetBValue(c))});
    }
    s.palette = palette.data();
    s.paletteCount = count;
  }
  s.writeGamma = PNGWriteGamma && g.Gamma > 0;
  s.fileGamma = g.Gamma > 0 ? 1 / g.Gamma : 0;
  w.WriteHeader(s);
  g.ProgressStart();
  try {
    // The file is always written whole: an abort request is not honoured here.
    for (int y = 0; y < g.Height(); ++y) {
      w.WriteRow(g.ScanLine(y));
      g.Progress(y, g.Height() - 1);
    }
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
  w.WriteEnd();
}

}  // namespace qv
