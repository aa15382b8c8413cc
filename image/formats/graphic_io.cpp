// Loading and saving a TPixelGraphic through the registered formats, the component stream
// form and the clipboard block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/color_conversion.h"
#include "image/formats/file_format.h"
#include "image/formats/warnings.h"

namespace qv {

namespace {

// Power with the edge values the gamma table relies on: 0^e = 0, b^0 = 1, 1^e = 1.
double GammaPower(double base, double exponent) {
  // The exponent test comes first, so 0^0 gives 1.
  if (exponent == 0 || base == 1) return 1;
  if (base == 0) return 0;
  return std::pow(base, exponent);
}

void ApplyGammaCorrection(TPixelGraphic& g) {
  // Does nothing when correction is off or when the ratio of the gammas is within 5% of 1. For
  // example, Gamma 2.3 against DisplayGamma 2.2 gives a ratio of about 1.045, which is left alone.
  if (!GammaCorrection || std::fabs(g.Gamma / DisplayGamma - 1) <= 0.05) return;
  uint8_t table[256];
  double exponent = g.Gamma / DisplayGamma;
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint8_t>(std::nearbyint(GammaPower(i / 255.0, exponent) * 255));
  // For three-byte pixels, every byte of each row is remapped in place. Palette images have their
  // entries remapped instead, so the indices are untouched. Whichever branch runs, Gamma is then
  // set to DisplayGamma, so a second call does nothing.
  if (g.BitCountNum() == 3) {
    for (int y = 0; y < g.Height(); ++y) {
      uint8_t* row = g.ScanLine(y);
      for (size_t i = 0, n = 3 * static_cast<size_t>(g.Width()); i < n; ++i) row[i] = table[row[i]];
    }
  } else if (g.PaletteIdent() != pNone) {
    for (int i = 0; i < g.PaletteCount(); ++i) {
      TRGB c = g.PaletteEntry(i);
      g.SetPaletteEntry(i, RGB(table[GetRValue(c)], table[GetGValue(c)], table[GetBValue(c)]));
    }
  }
  g.Gamma = DisplayGamma;
}

}  // namespace

// ---- loading ----

void TPixelGraphic::LoadFromFile(const std::string& fileName, int index) {
  TFileStream stream(fileName, TFileMode::OpenRead);
  LoadFromStream(stream, ExtractExtension(fileName), index);
}

void TPixelGraphic::LoadFromStream(TStream& stream, const std::string& extension, int index) {
  Flush();
  BeginUpdate();
  try {
    // Resets to an empty three-byte image at display gamma before reading. A reader that sets no
    // gamma therefore leaves nothing to correct.
    SetSize(0, 0, 3);
    Gamma = DisplayGamma;
    TFileFormatReader* reader = FindReader(stream, extension);
    if (!reader) throw EPGUnknownFileFormat(GetMessage(6));
    reader->Read(stream, *this, index);
    ApplyGammaCorrection(*this);
    IdentifyPalette();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- saving ----

namespace {

// Runs the save steps for one target; `open` yields the stream once it is certain that
// something will be written.
template <class OpenFn>
void SaveWith(TPixelGraphic& g, const std::string& extension, OpenFn open) {
  g.Flush();
  const auto& writers = WriterList();
  if (writers.empty()) throw EPGFileFormatWritersEmpty(FormatMessage1(16, "FileFormatWriters"));
  // A leading dot is dropped and the rest is lowercased, so ".PNG" and "png" find the same writer.
  std::string ext = LowerCase(!extension.empty() && extension[0] == '.' ? extension.substr(1)
                                                                        : extension);
  TFileFormatWriter* writer = FindWriter(ext);
  if (!writer) throw EPGUnknownExtension(FormatMessage1(19, ext));

  TColorResolution current = CurrentColorResolution(g);
  TColorResolution target;
  // FallbackResolution picks a target the writer can store. False means there is no target at all.
  if (!FallbackResolution(current, writer->CanWriteResolutions, target))
    throw EPGCanWriteResolutionsEmpty(FormatMessage1(16, writer->ClassName + ".CanWriteResolutions"));

  // When no conversion is needed, the graphic itself is written and no copy is made.
  if (target == current) {
    g.IdentifyPalette();
    open([&](TStream& s) { writer->Write(s, g); });
    return;
  }

  bool proceed = true;
  std::string caption = writer->FormatName + ": " + GetMessage(28);
  std::string text = FormatMessage3(17, writer->FormatName, ColorResolutionText(current),
                                    ColorResolutionText(target));
  // pgwaIgnore and pgwaOKBox always continue, pgwaOKCancelBox continues only on OK, and pgwaRaise
  // always stops with EPGCannotWriteColorRes.
  switch (g.SaveColorResWarningAction) {
    case pgwaIgnore: break;
    case pgwaOKBox: ShowPrompt(caption, text, TPromptButtons::OK); break;
    case pgwaOKCancelBox:
      proceed = ShowPrompt(caption, text, TPromptButtons::OKCancel) == TPromptResult::OK;
      break;
    case pgwaRaise: proceed = false; break;
  }
  if (!proceed)
    throw EPGCannotWriteColorRes(
        FormatMessage2(18, writer->FormatName, ColorResolutionText(current)));

  // The conversion produces a separate graphic, so g keeps its own colour resolution.
  std::unique_ptr<TPixelGraphic> copy = ConvertToColorResolution(g, current, target, *writer);
  open([&](TStream& s) { writer->Write(s, *copy); });
}

}  // namespace

void TPixelGraphic::SaveToFile(const std::string& fileName) {
  // SaveWith calls open only after every check and prompt has passed. A refusal therefore never
  // reaches WriteFileAtomically.
  SaveWith(*this, ExtractExtension(fileName), [&](auto write) {
    WriteFileAtomically(fileName, [&](TStream& s) { write(s); });
  });
}

void TPixelGraphic::SaveToStreamAs(TStream& stream, const std::string& extension) {
  SaveWith(*this, extension, [&](auto write) { write(stream); });
}

void TPixelGraphic::SaveToStream(TStream& stream) {
  Flush();
  // Always writes BMP, without the writer lookup and resolution checks that SaveToStreamAs makes.
  DefaultBMPWriter().Write(stream, *this);
}

// ---- component stream form: a length, then a complete BMP file ----

void TPixelGraphic::ReadData(TStream& stream) {
  uint8_t len[4];
  stream.ReadBuffer(len, 4);
  // A little-endian 32-bit byte count of the BMP that follows.
  uint32_t length = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<uint32_t>(len[3]) << 24);
  int64_t start = stream.Position();
  LoadFromStream(stream, "bmp");
  // Seeks by the stored length, so the stream ends up past the block however much the BMP reader
  // consumed.
  stream.SetPosition(start + length);
}

void TPixelGraphic::WriteData(TStream& stream) {
  Flush();
  // Writes a zero placeholder, then the BMP, then seeks back to fill in the real length and
  // returns to the end. The stream must therefore be seekable.
  int64_t lengthAt = stream.Position();
  const uint8_t zero[4] = {0, 0, 0, 0};
  stream.Write(zero, 4);
  DefaultBMPWriter().Write(stream, *this);
  int64_t end = stream.Position();
  uint32_t length = static_cast<uint32_t>(end - lengthAt - 4);
  std::vector<uint8_t> field;
  PutU32LE(field, length);
  stream.SetPosition(lengthAt);
  stream.Write(field.data(), 4);
  stream.SetPosition(end);
}

// ---- clipboard: a packed device-independent bitmap ----

void TPixelGraphic::LoadFromClipboardFormat(uint32_t format, const uint8_t* data, size_t size) {
  // Checked before Flush, so the graphic is untouched when the format or data is rejected.
  if ((format != 2 && format != 8) || !data) throw EPGUnknownClipboardFormat(GetMessage(4));
  Flush();
  BeginUpdate();
  try {
    TReadOnlyMemoryStream stream(data, size);
    ReadDIB(stream, false);
    // Clipboard data is taken to be at display gamma, so, unlike LoadFromStream, no correction is
    // applied.
    Gamma = DisplayGamma;
    IdentifyPalette();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<uint8_t> TPixelGraphic::SaveToClipboardFormat(uint32_t& format) {
  TMemoryStream stream;
  stream.Reserve(DIBBufferSize());
  WriteDIB(stream);
  std::vector<uint8_t> block = std::move(stream.Data());
  // The block is sized to exactly DIBBufferSize bytes, zero-filled wherever WriteDIB wrote less.
  block.resize(DIBBufferSize(), 0);
  // The reported format is 8 regardless of which format was loaded.
  format = 8;
  return block;
}

}  // namespace qv
