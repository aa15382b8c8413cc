// The TIFF reader: CheckHeader, Read and GetInfo.
#include <algorithm>
#include <climits>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/tiff_format.h"
#include "image/formats/tiff_ifd.h"
#include "image/formats/tiff_rows.h"
#include "image/formats/tiff_strips.h"
#include "image/formats/warnings.h"

namespace qv {

namespace {

const char kStripCountText[] = "NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";

// Only none, PackBits, LZW and both Deflate codes pass; fax and old JPEG codes get named messages,
// any other code its number.
void CheckCompression(uint32_t compression) {
  switch (compression) {
    case tcNone:
    case tcPackBits:
    case tcLZW:
    case tcAdobeDeflate:
    case tcDeflate: return;
    case tcCCITT1D: TIFFFail("Unsupported compression CCITT 1D");
    case tcGroup3: TIFFFail("Unsupported compression Group 3 Fax");
    case tcGroup4: TIFFFail("Unsupported compression Group 4 Fax");
    case tcOldJPEG: TIFFFail("Unsupported compression JPEG");
    default: TIFFFail("Unsupported compression " + std::to_string(compression));
  }
}

// A single strip offset with too small a RowsPerStrip is tolerated as one strip.
void CheckStrips(TTIFFDirectory& d, TPGWarningAction action) {
  // A wrong count with several strip offsets always fails; only a single offset reaches the
  // warning action.
  if (d.StripsNeeded() == d.StripOffsets.size()) return;
  if (d.StripOffsets.size() != 1) TIFFFail(kStripCountText);
  // pgwaIgnore accepts silently, pgwaOKBox shows a notice and accepts, pgwaOKCancelBox accepts
  // only on OK; any other action refuses.
  bool accept = action == pgwaIgnore;
  if (action == pgwaOKBox) {
    ShowPrompt("TIFF-Warning", kStripCountText, TPromptButtons::OK);
    accept = true;
  } else if (action == pgwaOKCancelBox) {
    accept = ShowPrompt("TIFF-Warning", kStripCountText, TPromptButtons::OKCancel) ==
             TPromptResult::OK;
  }
  if (!accept) TIFFFail(kStripCountText);
  // Once accepted, the lone strip is read as holding every row.
  d.RowsPerStrip = d.Height;
}

// The most a byte of each compression can expand to: a stream too short to hold even the
// best-compressed form of the image is refused before its pixels are allocated.
void CheckPlausibleSize(TStream& stream, const TTIFFDirectory& d) {
  // If TIFFFileRowBytes times Height is 3,000,000, an uncompressed or PackBits stream must hold at
  // least 3,000,000 / 64 = 46,875 bytes after Start; LZW and Deflate allow 4096 times.
  uint64_t ratio = d.Compression == tcNone || d.Compression == tcPackBits ? 64 : 4096;
  uint64_t available = static_cast<uint64_t>(std::max<int64_t>(stream.Size() - d.Start, 0));
  if (TIFFFileRowBytes(d) * d.Height / ratio > available) TIFFFail(GetMessage(32));
}

int GraphicBitCount(const TTIFFDirectory& d) {
  // Several samples always become a 24-bit graphic; one sample keeps its 1, 4 or 8 bits.
  return d.SamplesPerPixel == 1 ? static_cast<int>(d.BitsPerSample[0]) : 24;
}

// Refuses sizes beyond the library's limit, for the graphic and for the file's own rows.
void CheckSizeLimit(const TTIFFDirectory& d) {
  int bitCount = GraphicBitCount(d);
  try {
    // Checked first, since Read later casts both to int.
    if (d.Width > INT_MAX || d.Height > INT_MAX)
      throw EPGInvalidSize(FormatMessage1(27, std::to_string(d.Width) + " x " +
                                                  std::to_string(d.Height) + " x " +
                                                  std::to_string(bitCount) + " " + GetMessage(24)));
    CheckImageSize(d.Width, d.Height, bitCount);
    // The file's row is checked at the sum of all sample bits: a CMYK row has 32 bits per pixel
    // though the graphic has 24.
    CheckImageSize(d.Width, 1, static_cast<int>(d.BitCountSum()));
  } catch (const EPGInvalidSize& e) {
    TIFFFail(e.what());
  }
}

void CheckColorMap(const TTIFFDirectory& d) {
  // A 1-bit palette image reads as black and white, so its ColorMap goes unchecked; otherwise the
  // map needs 3 << bits values, 768 for 8 bits and 48 for 4.
  bool palette = d.Photometric == tpPalette && d.BitsPerSample[0] > 1;
  if (palette && d.ColorMapCount != 3u << d.BitsPerSample[0])
    TIFFFail(FormatMessage1(7, "ColorMap"));
}

void SetPalette(TPixelGraphic& g, const TTIFFDirectory& d) {
  uint32_t bits = d.BitsPerSample[0];
  if (d.SamplesPerPixel != 1) return;
  if (bits == 1) {
    g.SetPaletteIdent(pBlackWhite);
  } else if (d.Photometric == tpWhiteIsZero || d.Photometric == tpBlackIsZero) {
    g.SetPaletteIdent(bits == 4 ? pGray16 : pGray256);
  } else if (d.Photometric == tpPalette) {
    // The map holds all red values, then all green, then all blue, 16 bits each; dividing by 256
    // keeps the high byte, so 65535 becomes 255.
    int n = static_cast<int>(d.ColorMap.size() / 3);
    g.SetPaletteCount(n);
    for (int i = 0; i < n; ++i)
      g.SetPaletteEntry(i, RGB(d.ColorMap[i] / 256, d.ColorMap[n + i] / 256,
                               d.ColorMap[2 * n + i] / 256));
  } else {
    TIFFFail("Unsupported " + std::to_string(bits) + " Bits/Pixel");
  }
}

void ReadRows(TTIFFRowSource& source, TPixelGraphic& g, const TTIFFDirectory& d) {
  const bool differenced = TIFFRowsDifferenced(d);
  std::vector<uint8_t> scratch;
  // Only differenced four-sample rows get a scratch row of the file's row size; the other cases
  // get an empty buffer.
  if (differenced && d.SamplesPerPixel != 1 && d.SamplesPerPixel != 3)
    scratch.resize(static_cast<size_t>(TIFFFileRowBytes(d)));
  for (uint32_t y = 0; y < d.Height; ++y) {
    // A new strip starts every RowsPerStrip rows: at 16 per strip, rows 0, 16 and 32 begin strips
    // 0, 1 and 2. RowsPerStrip is non-zero here because CheckDirectory replaced 0 by the height.
    if (y % d.RowsPerStrip == 0) source.BeginStrip(y / d.RowsPerStrip);
    const uint8_t* row = source.NextRow();
    uint8_t* dst = g.ScanLine(static_cast<int>(y));
    if (differenced)
      ConvertDifferencedTIFFRow(row, dst, d.Width, d, scratch.data());
    else
      ConvertTIFFRow(row, dst, d.Width, d);
    // A true result from Progress ends the read early without an error.
    if (g.Progress(static_cast<int32_t>(y), static_cast<int32_t>(d.Height))) return;
  }
}

}  // namespace

bool TTIFFileFormatReader::CheckHeader(const THeader& h) {
  // The byte order mark followed by 42 in that order: 49 49 2A 00 or 4D 4D 00 2A.
  return (h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A && h[3] == 0x00) ||
         (h[0] == 'M' && h[1] == 'M' && h[2] == 0x00 && h[3] == 0x2A);
}

void TTIFFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  TTIFFDirectory d = ParseTIFFDirectory(stream, index);
  CheckCompression(d.Compression);
  if (d.Width == 0 || d.Height == 0) TIFFFail(GetMessage(35));
  // CheckStrips may change RowsPerStrip, so it runs before MakeTIFFRowSource sees d.
  CheckStrips(d, graphic.ReadWarningAction);
  CheckColorMap(d);
  std::unique_ptr<TTIFFRowSource> source = MakeTIFFRowSource(stream, d);
  // Both size checks come before SetSize, so oversized or implausibly short images are refused
  // before pixels are allocated.
  CheckSizeLimit(d);
  CheckPlausibleSize(stream, d);
  graphic.SetSize(static_cast<int>(d.Width), static_cast<int>(d.Height),
                  BitCountNumOf(GraphicBitCount(d)));
  SetPalette(graphic, d);
  graphic.ProgressStart();
  try {
    ReadRows(*source, graphic, d);
  } catch (...) {
    graphic.ProgressEnd();
    throw;
  }
  graphic.ProgressEnd();
}

void TTIFFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  // Only ParseTIFFDirectory's checks apply here: an unsupported compression is still described,
  // and only an unknown photometric value raises.
  TTIFFDirectory d = ParseTIFFDirectory(stream, index);
  info.SubFormat = d.BigEndian ? "M, " : "I, ";
  switch (d.Compression) {
    case tcNone: info.SubFormat += "Uncompr."; break;
    case tcCCITT1D: info.SubFormat += "CCITT 1D"; break;
    case tcGroup3: info.SubFormat += "Group 3 F."; break;
    case tcGroup4: info.SubFormat += "Group 4 F."; break;
    case tcLZW: info.SubFormat += "LZW"; break;
    case tcOldJPEG: info.SubFormat += "JPEG"; break;
    case tcAdobeDeflate:
    case tcDeflate: info.SubFormat += "Deflate"; break;
    case tcPackBits: info.SubFormat += "PackBits"; break;
    default: break;
  }
  switch (d.Photometric) {
    case tpWhiteIsZero: info.SubFormat += ", WhiteIsZero"; break;
    case tpBlackIsZero: info.SubFormat += ", BlackIsZero"; break;
    case tpRGB: info.SubFormat += ", RGB"; break;
    case tpPalette: info.SubFormat += ", RGB Palette"; break;
    case tpSeparated: info.SubFormat += ", CMYK"; break;
    default: TIFFFail("Unsupported photometric interpretation " + std::to_string(d.Photometric));
  }
  // Codes 2, 3, 4 and 6 are flagged; unknown codes get neither a name nor this note.
  bool unsupported = d.Compression >= tcCCITT1D && d.Compression <= tcOldJPEG && d.Compression != tcLZW;
  info.Details = unsupported ? "(Unsupported compression)" : "";
  info.Width = static_cast<int>(std::min<uint32_t>(d.Width, INT_MAX));
  info.Height = static_cast<int>(std::min<uint32_t>(d.Height, INT_MAX));
  info.BitCount = static_cast<int>(d.BitCountSum());
  // From 24 bits on the colour count is fixed text; 8 bits give "256".
  info.Colors = info.BitCount > 23 ? "16.7 M" : std::to_string(1u << info.BitCount);
  info.ImageCount = d.ImageCount;
}

}  // namespace qv
