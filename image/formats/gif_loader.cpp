/*
 * Turns a GIF byte stream into TGIFImage parts: ReadHeader must come first, then each NextFrame
 * call gathers the extension blocks in front of one image descriptor and either decodes that
 * image's LZW data into colour indices or skips it. Memory for kept frames is drawn from a byte
 * budget through Charge, which LoadFromStream sets from MaxImageBytes and refunds for frames it
 * drops. Damage that still leaves a usable image is reported through the warning callback, while a
 * bad signature, an unknown extension label, a refused code size or an exhausted budget throws
 * EGIFError.
 */
#include "image/formats/gif_loader.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_lzw_decoder.h"

namespace qv {

namespace {

// toupper also accepts lower-case letters; the got check makes a stream of fewer than 3 bytes fail
// here instead of testing bytes never read.
bool IsSignature(const uint8_t* b, size_t got) {
  return got >= 3 && std::toupper(b[0]) == 'G' && std::toupper(b[1]) == 'I' &&
         std::toupper(b[2]) == 'F';
}

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

[[noreturn]] void TooLarge(uint64_t w, uint64_t h) {
  throw EGIFError(
      FormatMessage1(27, std::to_string(w) + " x " + std::to_string(h) + " x 8 " + GetMessage(24)));
}

// What a kept frame or extension costs beside its pixels, so that a file of countless tiny
// blocks cannot exhaust memory either.
constexpr uint64_t kBlockOverhead = 256;

}  // namespace

TGIFLoader::TGIFLoader(TStream& stream, TGIFWarningEvent warning)
    : input_(stream), warning_(std::move(warning)) {}

void TGIFLoader::Warn(const char* text) const {
  if (warning_) warning_(text);
}

int TGIFLoader::PercentRead() const {
  // A zero or unknown size gives 100 rather than dividing by zero; 512 bytes into 2048 gives 25.
  if (input_.Size() <= 0) return 100;
  return static_cast<int>(std::min<int64_t>(100, input_.Position() * 100 / input_.Size()));
}

void TGIFLoader::Charge(uint64_t bytes) {
  // Checked before subtracting, so the unsigned budget cannot wrap; frameCost_ collects the
  // charges that RefundLastFrame gives back.
  if (bytes > budget_) throw EGIFError(FormatMessage1(27, "GIF"));
  budget_ -= bytes;
  frameCost_ += bytes;
}

void TGIFLoader::ReadFixed(uint8_t* out, size_t n) {
  if (input_.Read(out, n) != n) throw EGIFError(gif_text::kPrematureEnd);
}

void TGIFLoader::ReadColorMap(TGIFColorMap& map, uint8_t packedSize) {
  // The 3-bit field gives 2 to 256 entries: a field of 5 means 64 entries, 192 bytes, within the
  // 768-byte array.
  size_t count = size_t{2} << (packedSize & 7);
  uint8_t bytes[3 * 256];
  ReadFixed(bytes, 3 * count);
  map.Entries.resize(count);
  for (size_t i = 0; i < count; ++i)
    map.Entries[i] = TGIFColor{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
}

void TGIFLoader::ReadHeader(TGIFHeader& header) {
  int64_t start = input_.Position();
  uint8_t sig[6];
  size_t got = input_.Read(sig, 6);
  if (!IsSignature(sig, got)) {
    // Some containers put a 4-byte length in front of the file.
    input_.SetPosition(start + 4);
    got = input_.Read(sig, 6);
    if (!IsSignature(sig, got)) throw EGIFError(gif_text::kInvalidSignature);
  }
  // The signature check passes with 3 bytes, but the version bytes must be present too.
  if (got != 6) throw EGIFError(gif_text::kPrematureEnd);
  uint8_t lsd[7];
  ReadFixed(lsd, 7);
  // Reset first, so no global table from an earlier header survives when this one has none.
  header = TGIFHeader{};
  header.Width = U16(lsd);
  header.Height = U16(lsd + 2);
  header.Packed = lsd[4];
  header.BackgroundIndex = lsd[5];
  header.AspectRatio = lsd[6];
  if (header.HasGlobalColorMap()) {
    ReadColorMap(header.GlobalColorMap, header.Packed);
    header.GlobalColorMap.Sorted = (header.Packed & 0x08) != 0;
  }
}

std::unique_ptr<TGIFSubImage> TGIFLoader::NextFrame(const TGIFHeader& header, bool decodePixels) {
  if (ended_) return nullptr;
  while (input_.Peek() == 0) input_.Byte();
  int b = input_.Peek();
  // The end of the stream is treated like the trailer; Byte then just returns -1.
  if (b < 0 || b == ';') {
    input_.Byte();  // the trailer
    ended_ = true;
    return nullptr;
  }
  // ended_ makes every later call return null without reading.
  if (b != '!' && b != ',') {
    Warn(gif_text::kUnknownBlock);
    ended_ = true;
    return nullptr;
  }
  auto frame = std::make_unique<TGIFSubImage>();
  // Reset per frame, so a refund returns only what this frame was charged.
  frameCost_ = 0;
  if (decodePixels) Charge(kBlockOverhead);
  while (input_.Peek() == '!') {
    input_.Byte();
    int label = input_.Byte();
    if (label < 0) throw EGIFError(gif_text::kPrematureEnd);
    TGIFSubBlocks blocks = ReadSubBlocks();
    // Each sub-block costs its bytes plus the overhead: an 11-byte block is charged 267.
    if (decodePixels)
      for (const auto& block : blocks) Charge(kBlockOverhead + block.size());
    frame->Extensions.push_back(TGIFExtension::Create(static_cast<uint8_t>(label), blocks));
  }
  b = input_.Peek();
  if (b >= 0 && b != ',' && b != ';') Warn(gif_text::kInvalidIntroducer);
  // At the end, the trailer or a zero byte the frame holds extensions only and HasImage stays
  // false; any other stray byte was warned about above and is then read as if it were the image
  // separator.
  if (b < 0 || b == ';' || b == 0) return frame;
  ReadDescriptor(*frame, header);
  if (decodePixels)
    ReadImageData(*frame);
  else
    SkipImageData();
  return frame;
}

// Extension data; blocks cut short by the end of the stream are kept as far as they go.
TGIFSubBlocks TGIFLoader::ReadSubBlocks() {
  TGIFSubBlocks blocks;
  for (;;) {
    int len = input_.Byte();
    if (len < 0) {
      Warn(gif_text::kPrematureEnd);
      break;
    }
    if (len == 0) break;
    std::vector<uint8_t> block(static_cast<size_t>(len));
    size_t got = input_.Read(block.data(), block.size());
    block.resize(got);
    blocks.push_back(std::move(block));
    if (got < static_cast<size_t>(len)) {
      Warn(gif_text::kPrematureEnd);
      break;
    }
  }
  return blocks;
}

// The separator is the descriptor's first byte; it is not checked again here.
void TGIFLoader::ReadDescriptor(TGIFSubImage& frame, const TGIFHeader& header) {
  uint8_t d[10];
  // The 10 bytes include the separator, so every field sits one byte further on.
  ReadFixed(d, 10);
  frame.HasImage = true;
  frame.Left = U16(d + 1);
  frame.Top = U16(d + 3);
  frame.Width = U16(d + 5);
  frame.Height = U16(d + 7);
  frame.Packed = d[9];
  // A zero size is replaced by the logical screen's, per dimension.
  if (frame.Width == 0 || frame.Height == 0) {
    if (frame.Width == 0) frame.Width = header.Width;
    if (frame.Height == 0) frame.Height = header.Height;
    Warn(gif_text::kExceedsScreen);
  }
  if (frame.Packed & 0x80) {
    ReadColorMap(frame.LocalColorMap, frame.Packed);
    frame.LocalColorMap.Sorted = (frame.Packed & 0x20) != 0;
  }
}

// Joins the data sub-blocks after the code size byte; false when the data was cut short.
bool TGIFLoader::GatherData(std::vector<uint8_t>& data) {
  data.clear();
  for (;;) {
    int len = input_.Byte();
    if (len < 0) return false;
    if (len == 0) return true;
    size_t at = data.size();
    data.resize(at + static_cast<size_t>(len));
    size_t got = input_.Read(data.data() + at, static_cast<size_t>(len));
    if (got < static_cast<size_t>(len)) {
      data.resize(at + got);
      return false;
    }
  }
}

void TGIFLoader::ReadImageData(TGIFSubImage& frame) {
  // Counted in 64 bits so that 65535 x 65535 cannot overflow.
  const uint64_t w = frame.Width, h = frame.Height, count = w * h;
  try {
    CheckImageSize(static_cast<int64_t>(w), static_cast<int64_t>(h), 8);
  } catch (const EPGInvalidSize& e) {
    // Rethrown so that callers of the codec catch EGIFError alone.
    throw EGIFError(e.what());
  }
  // Tested before Charge so that the error names the frame's size.
  if (count > budget_) TooLarge(w, h);
  Charge(count);
  // A code size the decoder refuses is refused before the frame's memory is taken.
  int codeSize = input_.Byte();
  if (codeSize >= 0) CheckGIFCodeSize(codeSize);
  // Pixels the data never reaches keep this value: the transparent index when the frame has one,
  // else 0.
  uint8_t fill = frame.Transparent() ? frame.TransparentIndex() : 0;
  frame.Data.assign(static_cast<size_t>(count), fill);
  // Without a code size byte the frame is kept with every pixel at the fill value.
  if (codeSize < 0) {
    Warn(gif_text::kPrematureEnd);
    return;
  }
  // The codes never take more than 12 bits a pixel; reserving avoids regrowing the buffer.
  const uint64_t remaining =
      static_cast<uint64_t>(std::max<int64_t>(0, input_.Size() - input_.Position()));
  // Capped by the bytes left in the stream: a 100 x 100 frame reserves at most 21024. compressed_
  // is reused, so its capacity carries over to later frames.
  compressed_.reserve(static_cast<size_t>(std::min(remaining, 2 * count + 1024)));
  // Data cut short is still decoded as far as it goes.
  if (!GatherData(compressed_)) Warn(gif_text::kPrematureEnd);
  TLZWDecodeResult r;
  if (!frame.Interlaced()) {
    r = DecodeGIFLZW(codeSize, compressed_.data(), compressed_.size(), frame.Data.data(), count);
  } else {
    // Interlaced rows are stored out of display order; they are decoded into stored first, then
    // each stored row in turn is copied to the row ForEachInterlacedRow names.
    std::vector<uint8_t> stored(static_cast<size_t>(count), fill);
    r = DecodeGIFLZW(codeSize, compressed_.data(), compressed_.size(), stored.data(), count);
    const uint8_t* src = stored.data();
    ForEachInterlacedRow(static_cast<int>(h), [&](int y) {
      std::copy(src, src + w, frame.Data.begin() + static_cast<ptrdiff_t>(y * w));
      src += w;
    });
  }
  if (r.Underrun) Warn(gif_text::kBitBufferUnderrun);
}

void TGIFLoader::SkipImageData() {
  // The first byte is the code size, which is not needed when skipping.
  if (input_.Byte() < 0) return;
  for (;;) {
    int len = input_.Byte();
    // Zero is the terminator and -1 the end of the stream; both end the image data.
    if (len <= 0) return;
    if (input_.Skip(static_cast<size_t>(len)) < static_cast<size_t>(len)) return;
  }
}

// ---- TGIFImage ----

void TGIFImage::LoadFromStream(TStream& stream, size_t maxImages) {
  Clear();
  TGIFLoader loader(stream, OnWarning);
  loader.ReadHeader(Header);
  // Set after the header, so the global colour map is not charged.
  loader.SetPixelBudget(MaxImageBytes);
  size_t withPixels = 0;
  while (auto frame = loader.NextFrame(Header, true)) {
    bool hasImage = frame->HasImage;
    // Reading only the first images, blocks without pixels are of no use: they are dropped.
    if (maxImages > 0 && !hasImage) {
      loader.RefundLastFrame();
      continue;
    }
    Images.push_back(std::move(frame));
    Progress("Loading...", loader.PercentRead());
    // Only frames with pixels count; with maxImages 0 the equality never holds, and with 1 reading
    // stops after the first image, leaving later blocks unread.
    if (hasImage && ++withPixels == maxImages) break;
  }
}

}  // namespace qv
