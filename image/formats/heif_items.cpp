/*
 * Finds the codec of a HEIF file's pictures without libheif. It walks the stream's top-level boxes
 * to fetch the 'meta' box, reads its 'pitm' box for the primary item id and its 'iinf' box for
 * item ids and types. It then maps the chosen item type to a codec name and libheif format. All
 * parsing of 'meta' goes through TBoxReader, whose reads past the end yield zeros and a failed
 * flag, so damaged data ends the walk instead of reading out of bounds.
 */
#include "image/formats/heif_items.h"

#include <cstdint>
#include <vector>

#include "image/core/stream.h"

namespace qv {

namespace {

// 16 MiB: a larger 'meta' payload makes ReadMetaBox give up, and the codec stays unknown.
constexpr uint64_t kMaxMetaBox = 16u << 20;  // larger 'meta' boxes are not searched
// The search for 'meta' stops after this many top-level boxes.
constexpr int kMaxTopLevelBoxes = 64;

// A bounded big-endian reader over a box's bytes: reading past the end gives zeros and marks
// it failed, so callers check once at the end.
class TBoxReader {
 public:
  // The reader borrows the bytes; they must outlive it and every Sub reader taken from it.
  TBoxReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Ok() const { return ok_; }
  size_t Position() const { return pos_; }
  size_t Left() const { return size_ - pos_; }
  // Big-endian, up to four bytes: the bytes 01 02 give 258.
  uint32_t U(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | Byte();
    return v;
  }
  std::string FourCC() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(Byte());
    return s;
  }
  void Skip(size_t n) {
    if (n > Left()) ok_ = false;
    // Skipping past the end parks the position at the end, so Left() is 0 afterwards.
    pos_ = n > Left() ? size_ : pos_ + n;
  }
  // The child reader shares the parent's bytes; when n exceeds what is left, the child is empty
  // and the parent is marked failed.
  TBoxReader Sub(size_t n) {
    if (n > Left()) ok_ = false;
    TBoxReader r(data_ + pos_, ok_ ? n : 0);
    Skip(n);
    return r;
  }

 private:
  uint8_t Byte() {
    if (pos_ >= size_) {
      ok_ = false;
      return 0;
    }
    return data_[pos_++];
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A child box's type and payload; false at the end or on damage.
bool NextBox(TBoxReader& r, std::string& type, TBoxReader& payload) {
  // A box header needs at least 8 bytes: a 32-bit size and a four-character type.
  if (r.Left() < 8) return false;
  uint64_t size = r.U(4);
  type = r.FourCC();
  size_t header = 8;
  // Size 1 means a 64-bit size follows the type, making the header 16 bytes; size 0 means the box
  // runs to the end of its parent.
  if (size == 1) {
    size = (uint64_t{r.U(4)} << 32) | r.U(4);
    header = 16;
  } else if (size == 0) {
    size = header + r.Left();
  }
  // The size includes the header, so a 'pitm' box of size 14 has a 6-byte payload. A size smaller
  // than its own header, or a payload beyond what the parent holds, ends the walk.
  if (size < header || size - header > r.Left()) return false;
  payload = r.Sub(static_cast<size_t>(size - header));
  // Also false when the 64-bit size itself was cut short.
  return r.Ok();
}

struct TCodec {
  const char* type;
  const char* name;
  heif_compression_format format;
};

// Linear lookup; any other item type, such as a derived picture's, gives nullptr. The returned
// pointer refers to a static table and stays valid.
const TCodec* CodecOf(const std::string& itemType) {
  static const TCodec kCodecs[] = {
      {"hvc1", "HEVC", heif_compression_HEVC},         {"av01", "AV1", heif_compression_AV1},
      {"jpeg", "JPEG", heif_compression_JPEG},         {"avc1", "AVC", heif_compression_AVC},
      {"vvc1", "VVC", heif_compression_VVC},           {"evc1", "EVC", heif_compression_EVC},
      {"j2k1", "JPEG 2000", heif_compression_JPEG2000}};
  for (const auto& c : kCodecs)
    if (itemType == c.type) return &c;
  return nullptr;
}

// The 'meta' box's payload (after its version and flags), read from the top-level boxes.
std::vector<uint8_t> ReadMetaBox(TStream& stream) {
  // The search begins at the stream's current position and moves it; the caller restores it.
  const int64_t start = stream.Position(), size = stream.Size();
  int64_t pos = start;
  for (int i = 0; i < kMaxTopLevelBoxes && pos + 8 <= size; ++i) {
    uint8_t h[16];
    stream.SetPosition(pos);
    if (stream.Read(h, 8) != 8) break;
    uint64_t boxSize = (uint64_t{h[0]} << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
    uint64_t header = 8;
    if (boxSize == 1) {
      if (stream.Read(h + 8, 8) != 8) break;
      boxSize = 0;
      for (int b = 8; b < 16; ++b) boxSize = (boxSize << 8) | h[b];
      header = 16;
    } else if (boxSize == 0) {
      boxSize = static_cast<uint64_t>(size - pos);
    }
    // A size beyond the rest of the stream, or below the header, ends the search with no result.
    if (boxSize < header || boxSize > static_cast<uint64_t>(size - pos)) break;
    if (std::string(h + 4, h + 8) == "meta") {
      // The payload must hold at least the 4 bytes of version and flags.
      if (boxSize - header > kMaxMetaBox || boxSize - header < 4) break;
      std::vector<uint8_t> meta(static_cast<size_t>(boxSize - header));
      // The stream stands right after the box header here, so this reads exactly the payload.
      if (stream.Read(meta.data(), meta.size()) != meta.size()) break;
      meta.erase(meta.begin(), meta.begin() + 4);
      return meta;
    }
    pos += static_cast<int64_t>(boxSize);
  }
  return {};
}

struct TItem {
  uint32_t id;
  std::string type;
};

// The entries of an 'iinf' box: item ids with their types (versions 2 and 3 of 'infe').
std::vector<TItem> ItemInfos(TBoxReader iinf) {
  std::vector<TItem> items;
  uint32_t version = iinf.U(1);
  iinf.Skip(3);
  // Version 0 keeps the entry count in 16 bits, later versions in 32.
  iinf.Skip(version == 0 ? 2 : 4);  // the entry count; the boxes themselves are walked
  std::string type;
  TBoxReader infe(nullptr, 0);
  while (iinf.Ok() && NextBox(iinf, type, infe)) {
    if (type != "infe") continue;
    uint32_t v = infe.U(1);
    infe.Skip(3);
    // Only 'infe' versions 2 and 3 carry an item type; older entries are passed over.
    if (v < 2) continue;
    TItem item;
    // Version 2 has a 16-bit item id, version 3 a 32-bit one.
    item.id = infe.U(v == 2 ? 2 : 4);
    infe.Skip(2);  // protection index
    item.type = infe.FourCC();
    // A truncated entry is dropped rather than stored with zeroed fields.
    if (infe.Ok()) items.push_back(item);
  }
  return items;
}

}  // namespace

THeifCoding PrimaryCoding(TStream& stream) {
  THeifCoding coding;
  int64_t at = 0;
  try {
    at = stream.Position();
    std::vector<uint8_t> meta = ReadMetaBox(stream);
    // Restored before parsing, so the stream is back where the session expects it even when no
    // 'meta' box was found.
    stream.SetPosition(at);
    TBoxReader r(meta.data(), meta.size());
    std::string type;
    TBoxReader box(nullptr, 0);
    uint32_t primary = 0;
    bool havePrimary = false;
    std::vector<TItem> items;
    while (NextBox(r, type, box)) {
      if (type == "pitm") {
        uint32_t version = box.U(1);
        box.Skip(3);
        // The same width rule as in 'iinf': a 16-bit id for version 0, 32-bit otherwise.
        primary = box.U(version == 0 ? 2 : 4);
        havePrimary = box.Ok();
      } else if (type == "iinf") {
        items = ItemInfos(box);
      }
    }
    // There is no break: if several entries share the primary id, the last one's type is kept.
    for (const auto& item : items)
      if (havePrimary && item.id == primary) coding.ItemType = item.type;
    // When the primary item is derived (a type with no codec) or absent, the first item with a
    // known codec stands in; a grid of 'hvc1' tiles is reported as HEVC.
    if (!CodecOf(coding.ItemType))
      for (const auto& item : items)
        if (CodecOf(item.type)) {
          coding.ItemType = item.type;
          break;
        }
    if (const TCodec* codec = CodecOf(coding.ItemType)) {
      coding.Codec = codec->name;
      coding.Format = codec->format;
    }
  } catch (...) {
    // Naming the codec is a courtesy; a stream that fails here fails the read elsewhere.
    try {
      stream.SetPosition(at);
    } catch (...) {
    }
    return {};
  }
  return coding;
}

// An unknown codec (format undefined) never counts as missing; only a known codec that this
// libheif cannot decode does.
bool MissingDecoder(const THeifCoding& coding) {
  return coding.Format != heif_compression_undefined &&
         !heif_have_decoder_for_format(coding.Format);
}

}  // namespace qv
