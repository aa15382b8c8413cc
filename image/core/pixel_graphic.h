// TPixelGraphic: the raster image that every part of the suite loads, shows, edits and saves.
// Pixels are 1, 4, 8 or 24 bits in device-independent-bitmap layout: rows bottom-up, each
// padded to 4 bytes, 24-bit pixels stored blue, green, red.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/core/canvas.h"
#include "image/core/types.h"

namespace qv {

class TStream;
class TPGFilter;

// Library-wide settings, initialised when the library starts.
extern double DisplayGamma;     // 1.8
extern bool GammaCorrection;    // on
// Largest pixel buffer a graphic may hold; readers refuse larger images before allocating.
extern uint64_t MaxImageBytes;  // 2^31

// Bits per pixel of BitCountNum 0..3 and the reverse mapping.
int BitCountOf(int bitCountNum);
// Accepts 1, 4, 8 and 24 only; raises EPGInvalidBitCountNum otherwise.
int BitCountNumOf(int bitCount);
// Palette slots of a resolution: 2, 16, 256 or 0.
int PaletteCapacity(int bitCountNum);
// Row length in bytes, computed in 64 bits.
uint64_t RowBytes(int64_t width, int bitCount);
// Raises EPGInvalidSize (message 27 naming the size) when width x height x bits would exceed
// MaxImageBytes. Readers call it before SetSize so a hostile header never allocates.
void CheckImageSize(int64_t width, int64_t height, int bitCount);

// Luminance 0..765: weighted 3 x (299 R + 587 G + 114 B) div 1000, else R + G + B.
int Luminance(TRGB color, bool weighted);

class TPixelGraphic {
 public:
  TPixelGraphic();
  virtual ~TPixelGraphic();
  TPixelGraphic(const TPixelGraphic&) = delete;
  TPixelGraphic& operator=(const TPixelGraphic&) = delete;

  // ---- plain settings (stored, copied by Assign, kept in the temporary file) ----
  uint32_t BackgroundPixel = 0;
  bool Dither = true;
  uint8_t DitherErrorLimit = 32;
  bool DitherErrorLimitAuto = true;
  bool DitherErrorLimitSoft = true;
  bool FastRead = false;
  double Gamma;
  uint8_t RotateMode = 1;  // 1 = bilinear, 0 = nearest pixel
  TStretchMode StretchMode = smPrecise;
  TPGWarningAction ReadWarningAction = pgwaOKCancelBox;
  bool RangeCheck = false;
  TPGWarningAction SaveColorResWarningAction = pgwaOKCancelBox;
  uint32_t TransparentColor = 0;

  // ---- events ----
  TNotifyEvent OnChange;
  TPGProgressEvent OnProgress;
  TNotifyEvent OnProgressStart;
  TNotifyEvent OnProgressEnd;

  // ---- sizing and state ----
  void SetSize(int width, int height, int bitCountNum);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCountNum() const { return bitCountNum_; }
  int BitCount() const { return BitCountOf(bitCountNum_); }
  void SetWidth(int w);
  void SetHeight(int h);
  void SetBitCountNum(int n);
  uint32_t BytesPerRow() const { return bytesPerRow_; }
  uint32_t ImageSize() const { return imageSize_; }
  bool Empty() const { return bits_ == nullptr; }
  // Pixel buffer; read access flushes pending canvas drawing first.
  uint8_t* Bits();
  const uint8_t* Bits() const;
  // 40-byte information header plus colour table, kept in step with size and palette.
  const std::vector<uint8_t>& BitmapInfo() const { return bitmapInfo_; }
  // True while a pixel buffer exists (the stand-in for the platform bitmap handle).
  bool HasHandle() const { return bits_ != nullptr; }
  uint64_t DIBBufferSize() const { return 58 + 4ull * PaletteCount() + imageSize_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  void Clear();
  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();
  virtual void Changed(TPixelGraphic* sender);
  void Changed() { Changed(this); }

  // ---- progress helpers for long operations ----
  void ProgressStart();
  // Calls OnProgress and returns true when the handler asked to abort.
  bool Progress(int32_t step, int32_t max);
  void ProgressEnd();

  // ---- pixels (x = column, y = row, 0,0 top left) ----
  uint32_t GetPixel(int x, int y);
  void SetPixel(int x, int y, uint32_t value);
  TRGB GetPixelColor(int x, int y);
  void SetPixelColor(int x, int y, TRGB color);
  // First byte of image row y (0 = top); no range check.
  uint8_t* ScanLine(int y);

  // ---- palette ----
  int PaletteCount() const { return static_cast<int>(entries_.size()); }
  // Raises EPGInvalidSize for a count above what the pixels can index (2, 16, 256).
  virtual void SetPaletteCount(int n);
  TRGB PaletteEntry(int index) const;
  virtual void SetPaletteEntry(int index, TRGB color);
  TPaletteIdent PaletteIdent() const { return paletteIdent_; }
  virtual void SetPaletteIdent(TPaletteIdent ident);
  bool IsGrayscale() const { return isGrayscale_; }
  // The logical palette for drawing: the entries, or null for 24 bits and empty palettes.
  std::shared_ptr<const std::vector<TRGB>> Palette();
  void CopyPalette(const TPixelGraphic& source);
  void IdentifyPalette();
  virtual uint32_t NearestIndex(TRGB color);
  virtual void ClearColorCache();
  bool UseColorMap() const { return useColorMap_; }
  virtual void SetUseColorMap(bool v);
  bool RGBWeighting() const { return rgbWeighting_; }
  virtual void SetRGBWeighting(bool v);
  TRGB BackgroundColor() const;
  void SetBackgroundColor(TRGB color);

  // ---- error diffusion, for operations writing colours into a palette graphic ----
  void PrepareDither();
  void NextDitherRow();
  void DitherPixel(int x, int y, int red, int green, int blue);
  void FreeDither();

  // ---- copying and drawing ----
  void Assign(const TPixelGraphic* source);
  void Draw(TPGCanvas& canvas, const TRect& rect);
  void DrawToDC(TPGCanvas& target, const TRect& rect, bool forceBackground, TCopyMode rop);
  // Created on first use through the installed factory; raises when none is installed.
  TPGCanvas& Canvas();
  // Makes pending canvas drawing visible in the buffer.
  void Flush() const;
  void ReleaseCanvasHandle();

  // ---- geometry: scaled, rotated and mirrored copies ----
  void StretchFrom(TPixelGraphic& source);
  void StretchRect(int dstX, int dstY, int dstW, int dstH, TPixelGraphic& source, int srcLeft,
                   int srcTop, int srcW, int srcH);
  void CopyRect(int dstX, int dstY, int dstW, int dstH, TPixelGraphic& source, int srcLeft,
                int srcTop);
  void RotateRect(double dstCX, double dstCY, TPixelGraphic& source, int srcLeft, int srcTop,
                  int srcW, int srcH, double srcCX, double srcCY, double angle);
  void Rotate(bool resize, TPixelGraphic& source, double angle);
  void FlipHorizontal();
  void FlipVertical();

  // ---- files, streams, clipboard, temporary file ----
  void LoadFromFile(const std::string& fileName, int index = 0);
  void LoadFromStream(TStream& stream, const std::string& extension = "", int index = 0);
  void SaveToFile(const std::string& fileName);
  virtual void SaveToStreamAs(TStream& stream, const std::string& extension);
  void SaveToStream(TStream& stream);
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  // format 2 = platform bitmap, 8 = packed device-independent bitmap.
  void LoadFromClipboardFormat(uint32_t format, const uint8_t* data, size_t size);
  std::vector<uint8_t> SaveToClipboardFormat(uint32_t& format);
  void SaveToTempFile(const std::string& fileName);
  void LoadFromTempFile(const std::string& fileName);

  // Reads one device-independent bitmap (core or information header) at the stream position.
  void ReadDIB(TStream& stream, bool coreHeader);
  void WriteDIB(TStream& stream);

 private:
  friend class TColorWriter;  // stores dithered indices straight into rows
  void AllocateBuffer();
  void BuildBitmapInfo();
  void WriteColorSlot(int index, TRGB color);
  void ResetToEmpty();
  void InvalidateLookups();
  uint32_t ExactNearestIndex(TRGB color) const;
  void BuildInverseColorMap();
  // The index DitherPixel stores at (x, y), its error already spread; lets row loops store it
  // themselves.
  uint32_t DitherIndex(int x, int y, int red, int green, int blue);

  int width_ = 0;
  int height_ = 0;
  int bitCountNum_ = 3;
  uint32_t bytesPerRow_ = 0;
  uint32_t imageSize_ = 0;
  struct FreeBuffer {
    FreeBuffer() : size(0) {}
    explicit FreeBuffer(size_t s) : size(s) {}
    size_t size;
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeBuffer> bits_;
  bool bitsZeroed_ = false;  // freshly allocated memory is zero: clearing to 0 needs no pass
  std::vector<uint8_t> bitmapInfo_;
  std::unique_ptr<TPGCanvas> canvas_;
  mutable bool canvasUsed_ = false;
  bool transparent_ = false;
  bool useColorMap_ = true;
  bool rgbWeighting_ = true;
  bool isGrayscale_ = false;
  int updateLock_ = 0;

  std::vector<TRGB> entries_;
  TPaletteIdent paletteIdent_ = pTrueColor;
  std::shared_ptr<const std::vector<TRGB>> platformPalette_;
  bool paletteInvalid_ = true;

  // Inverse colour map for arbitrary palettes: 5-6-5 bit cells with a valid bit each.
  std::vector<uint8_t> colorMap_;
  std::vector<uint8_t> colorMapValid_;
  bool colorMapInvalid_ = true;
  TRGB lastColor_ = 0;
  uint32_t lastIndex_ = 0;
  bool lastLookupInvalid_ = true;

  // Error diffusion state between PrepareDither and FreeDither.
  std::vector<int32_t> errorLimit_;  // 511 values for errors -255..255
  std::vector<int32_t> errorRowCurrent_;
  std::vector<int32_t> errorRowNext_;
  bool ditherGray_ = false;
};

}  // namespace qv
