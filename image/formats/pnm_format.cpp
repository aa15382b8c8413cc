#include "image/formats/pnm_format.h"

#include <algorithm>
#include <array>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/buffered_stream.h"
#include "image/formats/format_registry.h"

namespace qv {

bool PxMWriteBinary = false;

namespace {

const char kTag[] = "PBM, PGM, PPM: ";
constexpr uint64_t kMaxNumber = 0x7FFFFFFF;

[[noreturn]] void Fail(const std::string& text) {
  throw EPGPxMFileFormatReader(kTag + text);
}

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// The header and the text variants are read as characters and decimal numbers; "#" starts a
// comment that runs to the next line feed.
class TextScanner {
 public:
  explicit TextScanner(TStream& stream) : in_(stream, kTag + GetMessage(32)) {}

  TBufferedReader<EPGPxMFileFormatReader>& Source() { return in_; }

  // A comment reads as the line feed that ends it.
  uint8_t Char() {
    uint8_t c = in_.Byte();
    if (c == '#')
      while (in_.Byte() != 10) {
      }
    return c == '#' ? 10 : c;
  }

  // Every non-digit before the number is skipped; the first non-digit after it is consumed.
  // The stream's end also ends a number, so a file need not close with a separator.
  uint32_t Number() {
    uint8_t c = Char();
    while (!IsDigit(c)) c = Char();
    uint64_t value = 0;
    for (;;) {
      value = value * 10 + (c - '0');
      if (value > kMaxNumber) Fail(GetMessage(30));
      if (in_.AtEnd()) break;
      c = Char();
      if (!IsDigit(c)) break;
    }
    return static_cast<uint32_t>(value);
  }

 private:
  TBufferedReader<EPGPxMFileFormatReader> in_;
};

// The digit after "P": 1..6.
int ReadMagic(TextScanner& text) {
  if (text.Source().Byte() != 'P') Fail(FormatMessage1(34, "PBM, PGM, PPM"));
  int kind = text.Source().Byte() - '0';
  if (kind < 1 || kind > 6) Fail(GetMessage(33));
  return kind;
}

int BitCountNumOfKind(int kind) {
  static const int kBitCountNum[] = {0, 2, 3};
  return kBitCountNum[(kind - 1) % 3];
}

struct Dimensions {
  uint32_t width = 0, height = 0, max = 1;
};

// Bytes (raw variants) or samples (text variants, at least a byte each) the pixels need.
uint64_t MinimumPixelBytes(const Dimensions& d, int kind) {
  uint64_t pixels = static_cast<uint64_t>(d.width) * d.height;
  switch (kind) {
    case 3:
      return 3 * pixels;
    case 4:
      return (static_cast<uint64_t>(d.width) + 7) / 8 * d.height;
    case 6:
      return 3 * pixels;
    default:
      return pixels;
  }
}

// Every number is checked before the graphic is sized, and a header whose pixels the rest of
// the stream could not hold is refused before anything is allocated.
void CheckDimensions(TextScanner& text, const Dimensions& d, int kind) {
  if (d.width == 0 || d.height == 0) Fail(GetMessage(35));
  if (d.max == 0 || (kind >= 4 && d.max > 255)) Fail(GetMessage(30));
  try {
    CheckImageSize(d.width, d.height, BitCountOf(BitCountNumOfKind(kind)));
  } catch (const EPGInvalidSize& e) {
    Fail(e.what());
  }
  if (MinimumPixelBytes(d, kind) > static_cast<uint64_t>(text.Source().Remaining()))
    Fail(GetMessage(32));
}

// Samples above the maximum are taken as the maximum.
uint8_t Scale(uint32_t v, uint32_t max) {
  return static_cast<uint8_t>(static_cast<uint64_t>(std::min(v, max)) * 255 / max);
}

void SetBit(uint8_t* row, int x, bool on) {
  uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  if (on)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// The pixels of a P1 raster. netpbm writes a row's digits without separators ("0110"), which
// the format allows: a run of digits made only of 0 and 1 gives one pixel per digit. A run that
// holds any other digit is one decimal number, 0 white and anything else black, as a separated
// pixel always was. Memory stays small however long a run is: leading zeros are counted, and a
// run longer than any number can be is passed on digit by digit.
class BitDigits {
 public:
  explicit BitDigits(TextScanner& text) : text_(text) {}

  // True for a black pixel.
  bool Next() {
    for (;;) {
      if (zeros_ > 0) {
        --zeros_;
        return false;
      }
      if (tailPos_ < tailLen_) return tail_[tailPos_++] == '1';
      if (streaming_) {
        int bit = StreamedBit();
        if (bit >= 0) return bit == 1;
      } else {
        ReadRun();
      }
    }
  }

 private:
  void ReadRun() {
    uint8_t c = text_.Char();
    while (!IsDigit(c)) c = text_.Char();
    tailPos_ = tailLen_ = 0;
    uint64_t value = 0;
    bool otherDigit = false;
    for (;;) {
      if (c == '0' && tailLen_ == 0) {
        ++zeros_;
      } else {
        tail_[tailLen_++] = c;
        otherDigit = otherDigit || c > '1';
        value = value * 10 + (c - '0');
        if (value > kMaxNumber) {
          // Too long for a number: only a run of bits can go on.
          if (otherDigit) Fail(GetMessage(30));
          streaming_ = true;
          return;
        }
      }
      if (text_.Source().AtEnd()) break;
      c = text_.Char();
      if (!IsDigit(c)) break;
    }
    if (otherDigit) {  // one number, and not 0
      zeros_ = 0;
      tail_[0] = '1';
      tailLen_ = 1;
    }
  }

  // The next digit of an overlong run: 0 or 1, or -1 when the run has ended.
  int StreamedBit() {
    if (!text_.Source().AtEnd()) {
      uint8_t c = text_.Char();
      if (c == '0' || c == '1') return c - '0';
      if (IsDigit(c)) Fail(GetMessage(30));
    }
    streaming_ = false;
    return -1;
  }

  TextScanner& text_;
  uint64_t zeros_ = 0;              // leading zeros of the current run still to give
  std::array<uint8_t, 16> tail_{};  // the digits after them (at most eleven)
  size_t tailLen_ = 0;
  size_t tailPos_ = 0;
  bool streaming_ = false;
};

class RowReader {
 public:
  RowReader(TextScanner& text, int kind, int width, uint32_t max)
      : text_(text), bits_(text), kind_(kind), width_(width), max_(max) {
    for (uint32_t b = 0; b < 256; ++b) table_[b] = Scale(b, max);
    size_t perPixel = kind == 6 ? 3 : 1;
    if (kind >= 5) raw_.resize(perPixel * static_cast<size_t>(width));
  }

  void Read(uint8_t* row) {
    switch (kind_) {
      case 1:  // black is index 0
        for (int x = 0; x < width_; ++x) SetBit(row, x, !bits_.Next());
        break;
      case 2:
        for (int x = 0; x < width_; ++x) row[x] = Scale(text_.Number(), max_);
        break;
      case 3:
        for (int x = 0; x < width_; ++x) {
          uint8_t r = Scale(text_.Number(), max_), g = Scale(text_.Number(), max_);
          row[3 * x] = Scale(text_.Number(), max_);
          row[3 * x + 1] = g;
          row[3 * x + 2] = r;
        }
        break;
      case 4:
        ReadBitRow(row);
        break;
      case 5:
        text_.Source().Bytes(raw_.data(), raw_.size());
        for (int x = 0; x < width_; ++x) row[x] = table_[raw_[x]];
        break;
      case 6:
        text_.Source().Bytes(raw_.data(), raw_.size());
        for (size_t x = 0; x < static_cast<size_t>(width_); ++x) {
          row[3 * x] = table_[raw_[3 * x + 2]];
          row[3 * x + 1] = table_[raw_[3 * x + 1]];
          row[3 * x + 2] = table_[raw_[3 * x]];
        }
        break;
    }
  }

 private:
  // Bit 1 is black in the file and index 0 in the graphic; the padding bits are inverted too.
  void ReadBitRow(uint8_t* row) {
    size_t n = (static_cast<size_t>(width_) + 7) / 8;
    text_.Source().Bytes(row, n);
    for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(~row[i]);
  }

  TextScanner& text_;
  BitDigits bits_;
  int kind_;
  int width_;
  uint32_t max_;
  std::array<uint8_t, 256> table_{};
  std::vector<uint8_t> raw_;
};

void ReadRows(TextScanner& text, TPixelGraphic& g, int kind, uint32_t max) {
  RowReader rows(text, kind, g.Width(), max);
  const int height = g.Height();
  for (int y = 0; y < height; ++y) {
    rows.Read(g.ScanLine(y));
    if (g.Progress(y, height)) break;
  }
}

void SetPaletteOfKind(TPixelGraphic& g, int kind) {
  int bitCountNum = BitCountNumOfKind(kind);
  if (bitCountNum == 0) g.SetPaletteIdent(pBlackWhite);
  if (bitCountNum == 2) g.SetPaletteIdent(pGray256);
}

}  // namespace

TPxMFileFormatReader::TPxMFileFormatReader() {
  HasSignature = true;
}

TPBMFileFormatReader::TPBMFileFormatReader() {
  Extension = "pbm";
  FormatName = "Portable Bitmap";
  ClassName = "TPBMFileFormatReader";
}

TPGMFileFormatReader::TPGMFileFormatReader() {
  Extension = "pgm";
  FormatName = "Portable Graymap";
  ClassName = "TPGMFileFormatReader";
}

TPPMFileFormatReader::TPPMFileFormatReader() {
  Extension = "ppm";
  FormatName = "Portable Pixelmap";
  ClassName = "TPPMFileFormatReader";
}

bool TPBMFileFormatReader::CheckHeader(const THeader& h) {
  return h[0] == 'P' && (h[1] == '1' || h[1] == '4');
}

bool TPGMFileFormatReader::CheckHeader(const THeader& h) {
  return h[0] == 'P' && (h[1] == '2' || h[1] == '5');
}

bool TPPMFileFormatReader::CheckHeader(const THeader& h) {
  return h[0] == 'P' && (h[1] == '3' || h[1] == '6');
}

void TPxMFileFormatReader::Read(TStream& stream, TPixelGraphic& g, int index) {
  if (index != 0) throw EPGPxMFileFormatReader("PxM: " + FormatMessage1(7, "Index"));
  g.Gamma = DisplayGamma;
  TextScanner text(stream);
  int kind = ReadMagic(text);
  int bitCountNum = BitCountNumOfKind(kind);
  g.SetSize(0, 0, bitCountNum);
  SetPaletteOfKind(g, kind);
  Dimensions d;
  d.width = text.Number();
  d.height = text.Number();
  if (kind != 1 && kind != 4) d.max = text.Number();
  CheckDimensions(text, d, kind);
  g.SetSize(static_cast<int>(d.width), static_cast<int>(d.height), bitCountNum);
  SetPaletteOfKind(g, kind);
  g.ProgressStart();
  try {
    ReadRows(text, g, kind, d.max);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

void TPxMFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) Fail(FormatMessage1(20, "Index"));
  TextScanner text(stream);
  int kind = ReadMagic(text);
  info.SubFormat = kind <= 3 ? "ASCII" : "Binary";
  info.BitCount = BitCountOf(BitCountNumOfKind(kind));
  info.Width = static_cast<int>(text.Number());
  info.Height = static_cast<int>(text.Number());
  info.Colors = info.BitCount == 24 ? "16.7M" : std::to_string(1 << info.BitCount);
}

void RegisterPxMFormats() {
  RegisterReader(std::make_unique<TPBMFileFormatReader>());
  RegisterReader(std::make_unique<TPGMFileFormatReader>());
  RegisterReader(std::make_unique<TPPMFileFormatReader>());
  RegisterWriter(std::make_unique<TPBMFileFormatWriter>());
  RegisterWriter(std::make_unique<TPGMFileFormatWriter>());
  RegisterWriter(std::make_unique<TPPMFileFormatWriter>());
}

}  // namespace qv
