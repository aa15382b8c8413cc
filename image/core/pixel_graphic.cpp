/*
 * Implements the pixel graphic: one bottom-up buffer of rows padded to 4 bytes, a palette kept
 * both in entries_ and as colour slots after a 40-byte header in bitmapInfo_, and colour lookups
 * that palette changes invalidate. SetSize validates, reallocates and clears, and pixel access
 * turns y around because the first stored row is the bottom one. A lazily created canvas may hold
 * pending drawing, so accesses to the bits flush it first. Changes reach OnChange only while
 * updateLock_ is zero.
 */
#include "image/core/pixel_graphic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_buffer.h"
#include "image/core/stream.h"

namespace qv {

// The starting Gamma of each new graphic; a later change affects only graphics made afterwards.
double DisplayGamma = 1.8;
bool GammaCorrection = true;
// The upper bound on a buffer's bytes, further capped at 0xFFFFFFFF by CheckImageSize.
uint64_t MaxImageBytes = uint64_t{1} << 31;

int BitCountOf(int bitCountNum) {
  // Resolution numbers 0 to 3 map to 1, 4, 8 and 24 bits.
  static const int kBits[4] = {1, 4, 8, 24};
  if (bitCountNum < 0 || bitCountNum > 3)
    throw EPGInvalidBitCountNum(FormatMessage1(20, "BitCountNum"));
  return kBits[bitCountNum];
}

int BitCountNumOf(int bitCount) {
  switch (bitCount) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 24: return 3;
    default: throw EPGInvalidBitCountNum(FormatMessage1(20, "BitCountNum"));
  }
}

int PaletteCapacity(int bitCountNum) {
  // The number of entries each resolution can index; 24 bits has none here, though SetPaletteCount
  // lets it hold 256.
  static const int kCapacity[4] = {2, 16, 256, 0};
  return bitCountNum >= 0 && bitCountNum <= 3 ? kCapacity[bitCountNum] : 0;
}

uint64_t RowBytes(int64_t width, int bitCount) {
  // Rows are padded to 32 bits: 10 pixels at 4 bits make 40 bits, rounded up to 64, so 8 bytes.
  return ((static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32) * 4;
}

void CheckImageSize(int64_t width, int64_t height, int bitCount) {
  if (width < 0) throw EPGInvalidSize(GetMessage(22));
  if (height < 0) throw EPGInvalidSize(GetMessage(21));
  // Both factors are below 2^32 and the row below 2^36, so the product cannot wrap 64 bits
  // once each is bounded; bound them before multiplying.
  uint64_t limit = std::min<uint64_t>(MaxImageBytes, 0xFFFFFFFFu);
  uint64_t row = RowBytes(width, bitCount);
  // Dividing instead of multiplying: with a 4000-byte row and a 2^31 limit, heights up to 536870
  // pass. A zero width or height always passes.
  bool tooBig = (height > 0 && row > limit) ||
                (row > 0 && static_cast<uint64_t>(height) > limit / row);
  if (tooBig)
    throw EPGInvalidSize(FormatMessage1(27, std::to_string(width) + " x " +
                                                std::to_string(height) + " x " +
                                                std::to_string(bitCount) + " " + GetMessage(24)));
}

int Luminance(TRGB color, bool weighted) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // The weighted form is scaled by 3 so both forms share the range 0..765: white gives 765 either
  // way.
  return weighted ? 3 * (299 * r + 587 * g + 114 * b) / 1000 : r + g + b;
}

// ---- construction ----

TPixelGraphic::TPixelGraphic() : Gamma(DisplayGamma) {}

TPixelGraphic::~TPixelGraphic() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; pending drawing is simply lost.
  }
  if (canvas_) canvas_->ReleaseHandle();
}

// ---- sizing ----

void TPixelGraphic::ResetToEmpty() {
  // Resolution and palette are kept.
  width_ = height_ = 0;
  bytesPerRow_ = imageSize_ = 0;
  bits_.reset();
  bitmapInfo_.clear();
}

void TPixelGraphic::SetSize(int width, int height, int bitCountNum) {
  // Negative sizes raise before anything changes.
  if (width < 0) throw EPGInvalidSize(GetMessage(22));
  if (height < 0) throw EPGInvalidSize(GetMessage(21));
  int bitCount = BitCountOf(bitCountNum);
  // Only a change of size or resolution reallocates; an unchanged call still clears the pixels.
  if (width != width_ || height != height_ || bitCountNum != bitCountNum_) {
    // Pending drawing is flushed before the buffer it targets goes away.
    Flush();
    ReleaseCanvasHandle();
    ResetToEmpty();
    bitCountNum_ = bitCountNum;
    CheckImageSize(width, height, bitCount);  // leaves the graphic empty when it raises
    width_ = width;
    height_ = height;
    // Fits in 32 bits because CheckImageSize bounded the whole image below 2^32 bytes.
    bytesPerRow_ = static_cast<uint32_t>(RowBytes(width, bitCount));
    imageSize_ = bytesPerRow_ * static_cast<uint32_t>(height);
    // A zero width or height leaves no buffer, and bits_ stays null.
    if (imageSize_ > 0) AllocateBuffer();
  }
  // Either branch fires Changed once: Clear does it itself.
  if (bits_ && width_ > 0 && height_ > 0)
    Clear();
  else
    Changed(this);
}

void TPixelGraphic::AllocateBuffer() {
  int capacity = PaletteCapacity(bitCountNum_);
  // Entries beyond what the pixels can index are dropped; at 24 bits all of them go.
  if (capacity < PaletteCount()) SetPaletteCount(capacity);
  if (bitCountNum_ == 3) SetPaletteIdent(pTrueColor);
  bits_ = std::unique_ptr<uint8_t[], FreeBuffer>(AllocateZeroedBuffer(imageSize_),
                                                 FreeBuffer{imageSize_});
  // Lets the Clear that follows in SetSize skip zeroing memory that is already zero.
  bitsZeroed_ = true;
  // On failure the graphic is left empty before the exception is raised.
  if (!bits_) {
    ResetToEmpty();
    throw EPixelGraphic(FormatMessage1(31, "CreateDIBSection"));
  }
  BuildBitmapInfo();
}

void TPixelGraphic::BuildBitmapInfo() {
  int capacity = PaletteCapacity(bitCountNum_);
  bitmapInfo_.clear();
  // Header fields are written little-endian; offset 32 holds the colour count, which
  // SetPaletteCount later rewrites, and capacity 4-byte slots follow.
  bitmapInfo_.reserve(40 + 4 * capacity);
  PutU32LE(bitmapInfo_, 40);
  PutU32LE(bitmapInfo_, static_cast<uint32_t>(width_));
  PutU32LE(bitmapInfo_, static_cast<uint32_t>(height_));
  PutU16LE(bitmapInfo_, 1);
  PutU16LE(bitmapInfo_, static_cast<uint16_t>(BitCount()));
  PutU32LE(bitmapInfo_, 0);
  PutU32LE(bitmapInfo_, imageSize_);
  PutU32LE(bitmapInfo_, 0);
  PutU32LE(bitmapInfo_, 0);
  PutU32LE(bitmapInfo_, static_cast<uint32_t>(capacity));
  PutU32LE(bitmapInfo_, 0);
  bitmapInfo_.resize(40 + 4 * capacity, 0);
  for (int i = 0; i < capacity; ++i) {
    // Slots past the palette repeat entry 0, or zero when there are no entries.
    TRGB c = i < PaletteCount() ? entries_[i] : (PaletteCount() > 0 ? entries_[0] : 0);
    WriteColorSlot(i, c);
  }
}

void TPixelGraphic::WriteColorSlot(int index, TRGB color) {
  size_t at = 40 + 4 * static_cast<size_t>(index);
  // Slots beyond the header's capacity, as with a 24-bit palette, are ignored.
  if (at + 4 > bitmapInfo_.size()) return;
  bitmapInfo_[at] = static_cast<uint8_t>(GetBValue(color));
  bitmapInfo_[at + 1] = static_cast<uint8_t>(GetGValue(color));
  bitmapInfo_[at + 2] = static_cast<uint8_t>(GetRValue(color));
  bitmapInfo_[at + 3] = 0;
}

void TPixelGraphic::SetWidth(int w) {
  if (w != width_) SetSize(w, height_, bitCountNum_);
}

void TPixelGraphic::SetHeight(int h) {
  if (h != height_) SetSize(width_, h, bitCountNum_);
}

void TPixelGraphic::SetBitCountNum(int n) {
  if (n != bitCountNum_) SetSize(width_, height_, n);
}

// The stored size makes FreeZeroedBuffer take the same path as the allocation.
void TPixelGraphic::FreeBuffer::operator()(uint8_t* p) const { FreeZeroedBuffer(p, size); }

uint8_t* TPixelGraphic::Bits() {
  Flush();
  return bits_.get();
}

// Even the const form flushes, so pending drawing reaches the bytes returned.
const uint8_t* TPixelGraphic::Bits() const {
  Flush();
  return bits_.get();
}

void TPixelGraphic::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed(this);
}

void TPixelGraphic::Clear() {
  Flush();
  if (!bits_ || width_ == 0 || height_ == 0) return;
  // A fresh buffer is already zero; the flag is cleared so later calls zero the buffer again.
  if (!bitsZeroed_) std::memset(bits_.get(), 0, imageSize_);
  bitsZeroed_ = false;
  if (BackgroundPixel != 0) {
    // At 8 bits each row is filled with one memset of width_ bytes, leaving the padding zero;
    // other resolutions go pixel by pixel through SetPixel.
    if (bitCountNum_ == 2) {
      for (int y = 0; y < height_; ++y)
        std::memset(ScanLine(y), static_cast<uint8_t>(BackgroundPixel), width_);
    } else {
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, BackgroundPixel);
    }
  }
  Changed(this);
}

void TPixelGraphic::EndUpdate() {
  // The lock never drops below zero, and Changed fires only once it reaches zero.
  if (updateLock_ > 0) --updateLock_;
  Changed(this);
}

void TPixelGraphic::Changed(TPixelGraphic*) {
  if (updateLock_ == 0 && OnChange) OnChange(this);
}

// ---- progress ----

void TPixelGraphic::ProgressStart() {
  if (OnProgressStart) OnProgressStart(this);
}

bool TPixelGraphic::Progress(int32_t step, int32_t max) {
  // Returns whether the handler asked to stop; false when no handler is set.
  bool abort = false;
  if (OnProgress) OnProgress(this, step, max, abort);
  return abort;
}

void TPixelGraphic::ProgressEnd() {
  if (OnProgressEnd) OnProgressEnd(this);
}

// ---- pixels ----

uint8_t* TPixelGraphic::ScanLine(int y) {
  Flush();
  if (!bits_) return nullptr;
  // Row 0 is stored last: with height 10 it starts at 9 * bytesPerRow_. y must lie within
  // 0..height_ - 1.
  return bits_.get() + static_cast<size_t>(height_ - 1 - y) * bytesPerRow_;
}

uint32_t TPixelGraphic::GetPixel(int x, int y) {
  Flush();
  if (x < 0 || x >= width_ || y < 0 || y >= height_ || !bits_) {
    // Out-of-range reads give BackgroundPixel unless RangeCheck is set.
    if (RangeCheck) throw EPGXYIndexOutOfRange(GetMessage(1));
    return BackgroundPixel;
  }
  const uint8_t* row = bits_.get() + static_cast<size_t>(height_ - 1 - y) * bytesPerRow_;
  switch (bitCountNum_) {
    // Bit 7 is the leftmost pixel: x = 10 reads byte 1 at shift 5.
    case 0: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x takes the high nibble.
    case 1: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 2: return row[x];
    default: {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return RGB(p[2], p[1], p[0]);
    }
  }
}

void TPixelGraphic::SetPixel(int x, int y, uint32_t value) {
  Flush();
  if (x < 0 || x >= width_ || y < 0 || y >= height_ || !bits_) {
    if (RangeCheck) throw EPGXYIndexOutOfRange(GetMessage(1));
    return;
  }
  uint8_t* row = bits_.get() + static_cast<size_t>(height_ - 1 - y) * bytesPerRow_;
  switch (bitCountNum_) {
    case 0: {
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      // Only the value 1 sets the bit; 2 or any other value clears it.
      if (value == 1)
        row[x >> 3] |= mask;
      else
        row[x >> 3] &= static_cast<uint8_t>(~mask);
      break;
    }
    case 1: {
      uint8_t& b = row[x >> 1];
      uint8_t v = value & 0x0F;
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
      break;
    }
    case 2: row[x] = static_cast<uint8_t>(value); break;
    default: {
      uint8_t* p = row + 3 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(GetBValue(value));
      p[1] = static_cast<uint8_t>(GetGValue(value));
      p[2] = static_cast<uint8_t>(GetRValue(value));
    }
  }
}

TRGB TPixelGraphic::GetPixelColor(int x, int y) {
  uint32_t v = GetPixel(x, y);
  // Palette graphics look the index up, raising for an index past the palette.
  return bitCountNum_ == 3 ? v : PaletteEntry(static_cast<int>(v));
}

void TPixelGraphic::SetPixelColor(int x, int y, TRGB color) {
  SetPixel(x, y, bitCountNum_ == 3 ? color : NearestIndex(color));
}

// ---- palette ----

TRGB TPixelGraphic::PaletteEntry(int index) const {
  // A true-colour identity treats the index as the colour itself.
  if (paletteIdent_ == pTrueColor) return static_cast<TRGB>(index);
  if (index < 0 || index >= PaletteCount()) throw EPGInvalidPaletteIndex(GetMessage(3));
  return entries_[index];
}

void TPixelGraphic::SetPaletteEntry(int index, TRGB color) {
  if (paletteIdent_ == pNone || paletteIdent_ == pTrueColor) throw EPGNoPalette(GetMessage(2));
  if (index < 0 || index >= PaletteCount()) throw EPGInvalidPaletteIndex(GetMessage(3));
  ReleaseCanvasHandle();
  // The top byte is dropped, so only red, green and blue are stored.
  color &= 0xFFFFFF;
  WriteColorSlot(index, color);
  entries_[index] = color;
  // Any edit makes the identity pUnknown; IdentifyPalette can name it again.
  paletteIdent_ = pUnknown;
  lastLookupInvalid_ = true;
  paletteInvalid_ = true;
  ClearColorCache();
}

void TPixelGraphic::SetPaletteCount(int n) {
  // No more entries than the pixels can index; a true-colour graphic may hold a palette of
  // up to 256 entries for a conversion to come.
  int capacity = bitCountNum_ == 3 ? 256 : PaletteCapacity(bitCountNum_);
  if (n < 0 || n > capacity) throw EPGInvalidSize(FormatMessage1(27, "PaletteCount"));
  if (n != PaletteCount()) {
    Flush();
    ReleaseCanvasHandle();
    entries_.resize(n, 0);
    paletteIdent_ = n > 0 ? pUnknown : pNone;
    lastLookupInvalid_ = true;
    // Only the header's colour count is rewritten; the slot bytes keep their size.
    if (bitmapInfo_.size() >= 40) {
      uint32_t v = static_cast<uint32_t>(n);
      for (int i = 0; i < 4; ++i) bitmapInfo_[32 + i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }
  // Lookups are invalidated even when the count is unchanged.
  paletteInvalid_ = true;
  ClearColorCache();
}

void TPixelGraphic::InvalidateLookups() {
  lastLookupInvalid_ = true;
  paletteInvalid_ = true;
  ClearColorCache();
}

void TPixelGraphic::ClearColorCache() {
  colorMapInvalid_ = true;
  colorMap_.clear();
  // shrink_to_fit hands the map's memory back instead of keeping it until the next build.
  colorMap_.shrink_to_fit();
  colorMapValid_.clear();
  colorMapValid_.shrink_to_fit();
}

void TPixelGraphic::SetUseColorMap(bool v) {
  useColorMap_ = v;
  lastLookupInvalid_ = true;
}

void TPixelGraphic::SetRGBWeighting(bool v) {
  rgbWeighting_ = v;
  lastLookupInvalid_ = true;
}

std::shared_ptr<const std::vector<TRGB>> TPixelGraphic::Palette() {
  // The shared copy is rebuilt only after an invalidation. It is null for true colour or when
  // there are no entries, and callers may keep an older copy alive.
  if (!paletteInvalid_) return platformPalette_;
  platformPalette_.reset();
  if (paletteIdent_ != pTrueColor && PaletteCount() > 0)
    platformPalette_ = std::make_shared<const std::vector<TRGB>>(entries_);
  paletteInvalid_ = false;
  return platformPalette_;
}

void TPixelGraphic::CopyPalette(const TPixelGraphic& source) {
  SetPaletteCount(source.PaletteCount());
  for (int i = 0; i < source.PaletteCount(); ++i) SetPaletteEntry(i, source.entries_[i]);
  // Every SetPaletteEntry left the identity pUnknown, so it is worked out again.
  IdentifyPalette();
}

TRGB TPixelGraphic::BackgroundColor() const {
  // BackgroundPixel is a colour at 24 bits and a palette index otherwise.
  return bitCountNum_ == 3 ? BackgroundPixel : PaletteEntry(static_cast<int>(BackgroundPixel));
}

void TPixelGraphic::SetBackgroundColor(TRGB color) {
  BackgroundPixel = bitCountNum_ == 3 ? color : NearestIndex(color);
}

// ---- copying ----

void TPixelGraphic::Assign(const TPixelGraphic* source) {
  // The lock folds every step's change into the one that EndUpdate reports, on both the normal and
  // the raising path.
  BeginUpdate();
  try {
    if (!source) {
      // A null source leaves an empty 24-bit graphic.
      SetSize(0, 0, 3);
    } else if (source != this) {
      Flush();
      source->Flush();
      SetSize(source->width_, source->height_, source->bitCountNum_);
      // SetSize cleared the buffer; the copy overwrites all of it.
      if (bits_ && source->bits_) std::memcpy(bits_.get(), source->bits_.get(), imageSize_);
      SetPaletteIdent(source->paletteIdent_);
      SetPaletteCount(source->PaletteCount());
      BackgroundPixel = source->BackgroundPixel;
      Dither = source->Dither;
      DitherErrorLimit = source->DitherErrorLimit;
      DitherErrorLimitAuto = source->DitherErrorLimitAuto;
      DitherErrorLimitSoft = source->DitherErrorLimitSoft;
      SetUseColorMap(source->useColorMap_);
      Gamma = source->Gamma;
      SetRGBWeighting(source->rgbWeighting_);
      RotateMode = source->RotateMode;
      StretchMode = source->StretchMode;
      ReadWarningAction = source->ReadWarningAction;
      transparent_ = source->transparent_;
      TransparentColor = source->TransparentColor;
      RangeCheck = source->RangeCheck;
      SaveColorResWarningAction = source->SaveColorResWarningAction;
      // Entries are copied last, after identity and count, and IdentifyPalette then names the
      // result.
      for (int i = 0; i < source->PaletteCount(); ++i) SetPaletteEntry(i, source->entries_[i]);
      IdentifyPalette();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- canvas and drawing ----

TPGCanvas& TPixelGraphic::Canvas() {
  if (!canvas_) {
    const auto& factory = CanvasFactory();
    if (!factory) throw EPixelGraphic(FormatMessage1(31, "Canvas"));
    canvas_ = factory(this);
    // Canvas edits are reported through this graphic's Changed.
    canvas_->OnChange = [this](TPixelGraphic*) { Changed(this); };
  }
  // Marks drawing as pending, so the next Flush passes it on to the pixels.
  canvasUsed_ = true;
  return *canvas_;
}

void TPixelGraphic::Flush() const {
  if (canvasUsed_ && canvas_) canvas_->Flush();
  // Cleared after flushing, so later accesses skip the canvas until it is used again.
  canvasUsed_ = false;
}

void TPixelGraphic::ReleaseCanvasHandle() {
  if (canvas_) canvas_->ReleaseHandle();
}

void TPixelGraphic::Draw(TPGCanvas& canvas, const TRect& rect) {
  DrawToDC(canvas, rect, true, canvas.CopyMode);
}

void TPixelGraphic::DrawToDC(TPGCanvas& target, const TRect& rect, bool forceBackground,
                             TCopyMode rop) {
  // An empty graphic draws nothing.
  if (width_ <= 0 || height_ <= 0) return;
  Flush();
  target.DrawGraphic(*this, rect, forceBackground, rop);
}

}  // namespace qv
