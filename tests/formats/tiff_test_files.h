// Small TIFF files made by hand for the TIFF tests, and an independent look at the tags of a
// written file. Header-only: each test program includes what it needs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tifftest {

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// Appends numbers in one byte order.
struct Bytes {
  bool big = false;
  std::vector<uint8_t> data;
  void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    if (big) {
      U8(v >> 8);
      U8(v);
    } else {
      U8(v);
      U8(v >> 8);
    }
  }
  void U32(uint32_t v) {
    if (big) {
      U16(v >> 16);
      U16(v);
    } else {
      U16(v);
      U16(v >> 16);
    }
  }
  void Put(uint16_t type, uint32_t v) {
    if (type == kByte || type == kAscii)
      U8(v);
    else if (type == kShort)
      U16(v);
    else
      U32(v);
  }
  void SetU32(size_t at, uint32_t v) {
    Bytes b{big, {}};
    b.U32(v);
    std::copy(b.data.begin(), b.data.end(), data.begin() + static_cast<long>(at));
  }
};

// Header, then the strips, then one IFD whose long values follow it. Tags are written in
// ascending order; StripOffsets and StripByteCounts come from the strips unless given.
class Builder {
 public:
  explicit Builder(bool big = false) { out_.big = big; }

  Builder& Tag(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
    tags_[tag] = {type, static_cast<uint32_t>(values.size()), std::move(values), false, 0};
    return *this;
  }
  // An entry whose count and value field are taken as given, pointing anywhere.
  Builder& RawTag(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
    tags_[tag] = {type, count, {}, true, field};
    return *this;
  }
  Builder& Remove(uint16_t tag) {
    tags_.erase(tag);
    return *this;
  }
  Builder& Strip(std::vector<uint8_t> data) {
    strips_.push_back(std::move(data));
    return *this;
  }
  // The usual tags of a chunky image with `samples` samples of `bits` bits.
  Builder& Image(uint32_t w, uint32_t h, uint32_t bits, uint32_t samples, uint32_t photometric,
                 uint32_t compression, uint32_t rowsPerStrip) {
    Tag(256, kLong, {w});
    Tag(257, kLong, {h});
    Tag(258, kShort, std::vector<uint32_t>(samples, bits));
    Tag(259, kShort, {compression});
    Tag(262, kShort, {photometric});
    Tag(277, kShort, {samples});
    Tag(278, kLong, {rowsPerStrip});
    return *this;
  }

  std::vector<uint8_t> Build() {
    Bytes& o = out_;
    o.data.clear();
    o.U8(o.big ? 'M' : 'I');
    o.U8(o.big ? 'M' : 'I');
    o.U16(42);
    o.U32(0);
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips_) {
      if (o.data.size() & 1) o.U8(0);
      offsets.push_back(static_cast<uint32_t>(o.data.size()));
      counts.push_back(static_cast<uint32_t>(s.size()));
      o.data.insert(o.data.end(), s.begin(), s.end());
    }
    if (!strips_.empty()) {
      if (!tags_.count(273)) Tag(273, kLong, offsets);
      if (!tags_.count(279)) Tag(279, kLong, counts);
    }
    if (o.data.size() & 1) o.U8(0);
    ifd = static_cast<uint32_t>(o.data.size());
    o.SetU32(4, ifd);
    uint32_t extra = ifd + 2 + 12 * static_cast<uint32_t>(tags_.size()) + 4;
    Bytes values{o.big, {}};
    o.U16(static_cast<uint32_t>(tags_.size()));
    for (auto& [tag, e] : tags_) {
      o.U16(tag);
      o.U16(e.type);
      o.U32(e.count);
      if (e.raw) {
        o.U32(e.field);
        continue;
      }
      Bytes v{o.big, {}};
      for (uint32_t x : e.values) v.Put(e.type, x);
      if (v.data.size() <= 4) {
        v.data.resize(4, 0);
        o.data.insert(o.data.end(), v.data.begin(), v.data.end());
      } else {
        o.U32(extra + static_cast<uint32_t>(values.data.size()));
        values.data.insert(values.data.end(), v.data.begin(), v.data.end());
        if (values.data.size() & 1) values.U8(0);
      }
    }
    nextField = static_cast<uint32_t>(o.data.size());
    o.U32(0);
    o.data.insert(o.data.end(), values.data.begin(), values.data.end());
    return o.data;
  }

  uint32_t ifd = 0;        // offset of the IFD in the last Build()
  uint32_t nextField = 0;  // offset of its next-IFD field

 private:
  struct Entry {
    uint16_t type;
    uint32_t count;
    std::vector<uint32_t> values;
    bool raw;
    uint32_t field;
  };
  std::map<uint16_t, Entry> tags_;
  std::vector<std::vector<uint8_t>> strips_;
  Bytes out_;
};

// The entries of a file's first IFD as written, for checking the writer's layout.
struct ParsedEntry {
  uint16_t type = 0;
  uint32_t count = 0;
  uint32_t field = 0;              // the raw value field (left-aligned SHORT already decoded)
  std::vector<uint32_t> values;    // every value, RATIONALs as numerator, denominator
};

struct ParsedFile {
  bool big = false;
  uint32_t firstIFD = 0;
  std::vector<uint16_t> order;     // tags in file order
  std::map<uint16_t, ParsedEntry> tags;
  uint32_t next = 0;               // the next-IFD offset
};

inline uint32_t ReadNumber(const std::vector<uint8_t>& f, size_t at, int size, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) {
    uint32_t b = f.at(at + static_cast<size_t>(i));
    v |= big ? b << (8 * (size - 1 - i)) : b << (8 * i);
  }
  return v;
}

inline ParsedFile Parse(const std::vector<uint8_t>& f, uint32_t ifd = 0) {
  ParsedFile p;
  p.big = f.at(0) == 'M';
  p.firstIFD = ReadNumber(f, 4, 4, p.big);
  if (ifd == 0) ifd = p.firstIFD;
  uint32_t n = ReadNumber(f, ifd, 2, p.big);
  for (uint32_t i = 0; i < n; ++i) {
    size_t at = ifd + 2 + 12 * i;
    uint16_t tag = static_cast<uint16_t>(ReadNumber(f, at, 2, p.big));
    ParsedEntry e;
    e.type = static_cast<uint16_t>(ReadNumber(f, at + 2, 2, p.big));
    e.count = ReadNumber(f, at + 4, 4, p.big);
    int size = e.type == kShort ? 2 : e.type == kRational ? 8 : e.type == kLong ? 4 : 1;
    uint64_t total = static_cast<uint64_t>(size) * e.count;
    e.field = total <= 4 ? ReadNumber(f, at + 8, size == 8 ? 4 : size, p.big)
                         : ReadNumber(f, at + 8, 4, p.big);
    size_t from = total <= 4 ? at + 8 : e.field;
    int step = size == 8 ? 4 : size;
    for (uint64_t k = 0; k < (size == 8 ? 2ull : 1ull) * e.count; ++k)
      e.values.push_back(ReadNumber(f, from + k * step, step, p.big));
    p.order.push_back(tag);
    p.tags[tag] = e;
  }
  p.next = ReadNumber(f, ifd + 2 + 12 * n, 4, p.big);
  return p;
}

}  // namespace tifftest
