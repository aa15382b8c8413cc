// Writing a TGIFImage: header, logical screen, global colour map, frames and trailer.
#include <algorithm>
#include <vector>

#include "image/core/stream.h"
#include "image/formats/gif_image.h"
#include "image/formats/gif_lzw_decoder.h"
#include "image/formats/gif_lzw_encoder.h"

namespace qv {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Entries, padded with black up to `count`.
void PutColorMap(std::vector<uint8_t>& out, const TGIFColorMap& map, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    TGIFColor c = i < map.Entries.size() ? map.Entries[i] : TGIFColor{};
    out.insert(out.end(), {c.Red, c.Green, c.Blue});
  }
}

void PutExtension(std::vector<uint8_t>& out, const TGIFExtension& ext) {
  out.push_back('!');
  out.push_back(ext.Label());
  for (const auto& block : ext.GetBlocks())
    for (size_t at = 0; at < block.size(); at += 255) {
      size_t n = std::min<size_t>(255, block.size() - at);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), block.begin() + static_cast<ptrdiff_t>(at),
                 block.begin() + static_cast<ptrdiff_t>(at + n));
    }
  out.push_back(0);
}

// The frame's indices in the order they are stored: exactly Width x Height of them, rows in
// interlace order for interlaced frames. Points into the frame when no copy is needed.
const uint8_t* StoredPixels(const TGIFSubImage& frame, std::vector<uint8_t>& storage) {
  const size_t w = frame.Width, h = frame.Height;
  if (!frame.Interlaced() && frame.Data.size() == w * h) return frame.Data.data();
  std::vector<uint8_t> data = frame.Data;
  data.resize(w * h, 0);
  if (!frame.Interlaced()) {
    storage = std::move(data);
    return storage.data();
  }
  storage.clear();
  storage.reserve(w * h);
  ForEachInterlacedRow(static_cast<int>(h), [&](int y) {
    auto row = data.begin() + static_cast<ptrdiff_t>(y * w);
    storage.insert(storage.end(), row, row + static_cast<ptrdiff_t>(w));
  });
  return storage.data();
}

// Bits the frame needs: enough for its colour map and for every index it holds, so that no
// index can turn into a control code.
int FrameBits(int mapCount, const uint8_t* pixels, size_t count) {
  uint8_t top = count == 0 ? 0 : *std::max_element(pixels, pixels + count);
  return std::max(GIFBitSize(mapCount), GIFBitSize(top + 1));
}

void WriteFrame(TStream& stream, const TGIFImage& image, const TGIFSubImage& frame) {
  std::vector<uint8_t> out;
  for (const auto& ext : frame.Extensions) PutExtension(out, *ext);
  if (!frame.HasImage) {
    stream.Write(out.data(), out.size());
    return;
  }
  std::vector<uint8_t> storage;
  const uint8_t* pixels = StoredPixels(frame, storage);
  const size_t count = size_t{frame.Width} * frame.Height;
  const TGIFColorMap& local = frame.LocalColorMap;
  bool hasLocal = local.Count() > 0;
  int bits =
      FrameBits(hasLocal ? local.Count() : image.Header.GlobalColorMap.Count(), pixels, count);
  uint8_t packed;
  if (hasLocal) {
    bits = std::max(bits, 1);
    // The interlace bit stays: the rows below are stored in interlace order.
    packed =
        static_cast<uint8_t>(0x80 | (local.Sorted ? 0x20 : 0) | (frame.Packed & 0x40) | (bits - 1));
  } else {
    packed = frame.Packed & 0x58;
  }
  out.push_back(',');
  PutU16(out, frame.Left);
  PutU16(out, frame.Top);
  PutU16(out, frame.Width);
  PutU16(out, frame.Height);
  out.push_back(packed);
  if (hasLocal) PutColorMap(out, local, size_t{1} << bits);
  stream.Write(out.data(), out.size());
  int codeSize = std::max(bits, 2);
  if (image.Compression == 1)
    EncodeGIFLiteral(stream, codeSize, pixels, count);
  else
    EncodeGIFLZW(stream, codeSize, pixels, count);
}

}  // namespace

void TGIFImage::SaveToStream(TStream& stream) {
  TGIFVersion version = Version();
  if (version == TGIFVersion::gvUnknown) throw EGIFError(gif_text::kUnsupportedVersion);
  const uint8_t minor = version == TGIFVersion::gv89a ? '9' : '7';
  std::vector<uint8_t> head{'G', 'I', 'F', '8', minor, 'a'};
  PutU16(head, Header.Width);
  PutU16(head, Header.Height);
  head.insert(head.end(), {Header.Packed, Header.BackgroundIndex, Header.AspectRatio});
  if (Header.HasGlobalColorMap())
    PutColorMap(head, Header.GlobalColorMap, size_t{2} << (Header.Packed & 7));
  stream.Write(head.data(), head.size());
  for (size_t i = 0; i < Images.size(); ++i) {
    WriteFrame(stream, *this, *Images[i]);
    Progress("Saving...", static_cast<int>((i + 1) * 100 / Images.size()));
  }
  const uint8_t trailer = ';';
  stream.Write(&trailer, 1);
}

}  // namespace qv
