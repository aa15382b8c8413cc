// The private temporary file: a graphic with all its settings, for the viewer's undo states.
#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/extended_float.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

namespace qv {

namespace {

// The signature is compared over its 20 characters only; no terminator is written or read.
constexpr char kSignature[] = "PG-private-temp-file";
constexpr size_t kSignatureLength = 20;
// 81 = 20 signature + 3 x 4 (bit count, width, height) + 10 gamma + 4 background + 1 dither + 4
// limit + 4 x 1 (limit and colour flags) + 3 x 4 (modes and read action) + 1 + 4 (transparency) +
// 1 range check + 4 save action + 4 palette count.
constexpr size_t kFixedPart = 81;  // bytes before the palette entries

[[noreturn]] void InvalidTempFile() { throw EPGInvalidTempFile(GetMessage(5)); }

}  // namespace

// Writes the fields little-endian in exactly the order LoadFromTempFile reads them, then the
// palette, the image byte count and the raw pixel bytes; each flag takes one byte.
void TPixelGraphic::SaveToTempFile(const std::string& fileName) {
  Flush();
  std::vector<uint8_t> h(kSignature, kSignature + kSignatureLength);
  PutU32LE(h, static_cast<uint32_t>(bitCountNum_));
  PutU32LE(h, static_cast<uint32_t>(width_));
  PutU32LE(h, static_cast<uint32_t>(height_));
  // The gamma is stored as the 10-byte extended value that the loader reads back.
  auto gamma = EncodeExtended(Gamma);
  h.insert(h.end(), gamma.begin(), gamma.end());
  PutU32LE(h, BackgroundPixel);
  h.push_back(Dither);
  PutU32LE(h, DitherErrorLimit);
  h.push_back(DitherErrorLimitAuto);
  h.push_back(DitherErrorLimitSoft);
  h.push_back(useColorMap_);
  h.push_back(rgbWeighting_);
  PutU32LE(h, RotateMode);
  PutU32LE(h, StretchMode);
  PutU32LE(h, ReadWarningAction);
  h.push_back(transparent_);
  PutU32LE(h, TransparentColor);
  h.push_back(RangeCheck);
  PutU32LE(h, SaveColorResWarningAction);
  PutU32LE(h, static_cast<uint32_t>(entries_.size()));
  for (TRGB c : entries_) PutU32LE(h, c);
  PutU32LE(h, imageSize_);
  // The whole header is built in memory first and written in one call, before the pixel bytes.
  TFileStream stream(fileName, TFileMode::Create);
  stream.Write(h.data(), h.size());
  if (imageSize_) stream.Write(bits_.get(), imageSize_);
  stream.Close();
}

// Reads the 81 fixed bytes, checks every field, reads the palette and the size, and checks the
// pixel byte count against the stream; only then does it apply the values, all between BeginUpdate
// and EndUpdate.
void TPixelGraphic::LoadFromTempFile(const std::string& fileName) {
  Flush();
  BeginUpdate();
  try {
    TFileStream stream(fileName, TFileMode::OpenRead);
    std::vector<uint8_t> fixed(kFixedPart);
    if (stream.Read(fixed.data(), fixed.size()) != fixed.size()) InvalidTempFile();
    if (std::memcmp(fixed.data(), kSignature, kSignatureLength) != 0) InvalidTempFile();
    TByteReader r(fixed);
    r.Skip(kSignatureLength);
    uint32_t bitCountNum = r.U32LE();
    // Width and height are read signed, so stored values of 2^31 or more come back negative and
    // fail the check below.
    int32_t width = r.I32LE(), height = r.I32LE();
    uint8_t gammaBytes[10];
    for (uint8_t& b : gammaBytes) b = r.U8();
    uint32_t background = r.U32LE();
    bool dither = r.U8();
    uint32_t ditherLimit = r.U32LE();
    bool limitAuto = r.U8(), limitSoft = r.U8(), colorMap = r.U8(), weighting = r.U8();
    uint32_t rotateMode = r.U32LE(), stretchMode = r.U32LE(), readAction = r.U32LE();
    bool transparent = r.U8();
    uint32_t transparentColor = r.U32LE();
    bool rangeCheck = r.U8();
    uint32_t saveAction = r.U32LE(), paletteCount = r.U32LE();

    // Every field is checked before any is applied: the file is outside input.
    if (bitCountNum > 3 || width < 0 || height < 0 || ditherLimit > 255 || rotateMode > 255 ||
        stretchMode > smPrecise || readAction > pgwaRaise || saveAction > pgwaRaise ||
        paletteCount > static_cast<uint32_t>(PaletteCapacity(static_cast<int>(bitCountNum))))
      InvalidTempFile();
    // CheckImageSize's own error is turned into the temp-file error, so callers see one exception
    // type for any bad file.
    int bits = BitCountOf(static_cast<int>(bitCountNum));
    try {
      CheckImageSize(width, height, bits);
    } catch (const EPGInvalidSize&) {
      InvalidTempFile();
    }
    // The palette entries plus the 4-byte image size that follows them: 256 entries need 1028
    // bytes.
    std::vector<uint8_t> tail(4 * paletteCount + 4);
    if (stream.Read(tail.data(), tail.size()) != tail.size()) InvalidTempFile();
    TByteReader pr(tail);
    std::vector<TRGB> palette(paletteCount);
    // Only the low 24 bits of each entry are kept.
    for (TRGB& c : palette) c = pr.U32LE() & 0xFFFFFF;
    uint32_t storedSize = pr.U32LE();
    // The stored size must match the size implied by the header's width, height and bit count, and
    // the stream must still hold that many bytes.
    uint64_t expected = RowBytes(width, bits) * static_cast<uint64_t>(height);
    if (storedSize != expected || stream.Remaining() < static_cast<int64_t>(storedSize))
      InvalidTempFile();

    // The size is cleared before the bit count changes, so the new bit count applies to an empty
    // graphic before the stored width and height are set.
    SetWidth(0);
    SetHeight(0);
    SetBitCountNum(static_cast<int>(bitCountNum));
    SetWidth(width);
    SetHeight(height);
    Gamma = DecodeExtended(gammaBytes);
    BackgroundPixel = background;
    Dither = dither;
    DitherErrorLimit = static_cast<uint8_t>(ditherLimit);
    DitherErrorLimitAuto = limitAuto;
    DitherErrorLimitSoft = limitSoft;
    SetUseColorMap(colorMap);
    SetRGBWeighting(weighting);
    RotateMode = static_cast<uint8_t>(rotateMode);
    StretchMode = static_cast<TStretchMode>(stretchMode);
    ReadWarningAction = static_cast<TPGWarningAction>(readAction);
    SetTransparent(transparent);
    TransparentColor = transparentColor;
    RangeCheck = rangeCheck;
    SaveColorResWarningAction = static_cast<TPGWarningAction>(saveAction);
    SetPaletteCount(static_cast<int>(paletteCount));
    for (uint32_t i = 0; i < paletteCount; ++i) SetPaletteEntry(static_cast<int>(i), palette[i]);
    // The graphic's own buffer size must agree with the stored size before the pixel bytes are
    // read into it.
    if (storedSize != imageSize_) InvalidTempFile();
    if (storedSize) stream.ReadBuffer(bits_.get(), storedSize);
    // Restores the identity the palette had when it was saved.
    IdentifyPalette();
  } catch (...) {
    // EndUpdate runs on failure too, pairing the BeginUpdate above.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace qv
