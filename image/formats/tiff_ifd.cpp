/*
 * Turns the TIFF header and one image file directory into a TTIFFDirectory. ParseTIFFDirectory
 * records the stream position as Start. DirectoryReader then reads the header for the byte order
 * and first IFD offset, and FindIFD optionally walks the IFD chain to count pages and pick the IFD
 * of the index. ReadEntries decodes each 12-byte entry, keeping only tags TagName knows, and
 * CheckDirectory refuses sample layouts the row conversion cannot handle. Every failure raises
 * through TIFFFail.
 */
#include "image/formats/tiff_ifd.h"

#include <algorithm>
#include <map>
#include <set>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/tiff_format.h"

namespace qv {

const char kTIFFTag[] = "TIFF: ";

void TIFFFail(const std::string& text) { throw EPGTIFFileFormatReader(kTIFFTag + text); }

uint32_t TTIFFDirectory::BitCountSum() const {
  // Summed in 64 bits and clamped, so a long BitsPerSample list cannot wrap; three samples of 8
  // give 24.
  uint64_t sum = 0;
  for (uint32_t b : BitsPerSample) sum += b;
  return static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
}

uint64_t TTIFFDirectory::StripsNeeded() const {
  // A RowsPerStrip of 0 gives 0 instead of dividing by zero; otherwise the division rounds up, so
  // 100 rows at 16 per strip need (100 + 15) / 16 = 7 strips.
  if (RowsPerStrip == 0) return 0;
  return (static_cast<uint64_t>(Height) + RowsPerStrip - 1) / RowsPerStrip;
}

namespace {

// The longest ColorMap any accepted image uses (8 bits); longer ones are only counted.
constexpr uint32_t kMaxUsedColorMap = 3 * 256;

struct RawEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};
};

// Reads numbers in the file's byte order from bytes already in memory.
class Endian {
 public:
  explicit Endian(bool big) : big_(big) {}
  // Built byte by byte, so the host's byte order does not matter; bytes 2A 00 read 42 little
  // endian and 10752 big endian.
  uint16_t U16(const uint8_t* p) const {
    return big_ ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  uint32_t U32(const uint8_t* p) const {
    return big_ ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
  }

 private:
  bool big_;
};

// A null result makes Store skip the entry before its type is looked at, so unlisted tags of any
// type pass unread.
const char* TagName(uint16_t tag) {
  switch (tag) {
    case 254: return "NewSubfileType";
    case 256: return "ImageWidth";
    case 257: return "ImageLength";
    case 258: return "BitsPerSample";
    case 259: return "Compression";
    case 262: return "PhotometricInterpretation";
    case 273: return "StripOffsets";
    case 277: return "SamplesPerPixel";
    case 278: return "RowsPerStrip";
    case 279: return "StripByteCounts";
    case 284: return "PlanarConfiguration";
    case 317: return "Predictor";
    case 320: return "ColorMap";
    default: return nullptr;  // a tag the codec does not read
  }
}

class DirectoryReader {
 public:
  // endian_ starts as little endian and only holds the file's order once ReadHeader has run, so
  // ReadHeader must come first.
  DirectoryReader(TStream& stream, TTIFFDirectory& dir)
      : stream_(stream), dir_(dir), size_(stream.Size()), endian_(false) {}

  void ReadHeader(uint32_t& firstIFD);
  // Counts the pages and finds the IFD of `index`; sets dir_.ImageCount.
  uint32_t FindIFD(uint32_t firstIFD, int index);
  void ReadEntries(uint32_t ifd);

 private:
  // True when `length` bytes at file offset `offset` lie inside the stream.
  bool Inside(uint64_t offset, uint64_t length) const {
    // Offsets count from dir_.Start; summing in 64 bits keeps a large offset plus length from
    // wrapping.
    return static_cast<uint64_t>(dir_.Start) + offset + length <= static_cast<uint64_t>(size_);
  }
  void ReadAt(uint64_t offset, void* buffer, size_t length) {
    stream_.SetPosition(dir_.Start + static_cast<int64_t>(offset));
    stream_.ReadBuffer(buffer, length);
  }
  // The entry count of the IFD at `offset`, or -1 when the IFD does not fit in the stream.
  int64_t EntryCount(uint64_t offset);
  std::vector<uint32_t> Values(const RawEntry& e);
  void Store(const RawEntry& e);

  TStream& stream_;
  TTIFFDirectory& dir_;
  int64_t size_;
  Endian endian_;
};

void DirectoryReader::ReadHeader(uint32_t& firstIFD) {
  uint8_t h[8] = {};
  // got counts the bytes actually read; each test below needs only the bytes it inspects.
  size_t got = stream_.Read(h, sizeof h);
  bool little = got >= 2 && h[0] == 'I' && h[1] == 'I';
  bool big = got >= 2 && h[0] == 'M' && h[1] == 'M';
  if (!little && !big) TIFFFail(FormatMessage1(34, "TIF"));
  dir_.BigEndian = big;
  endian_ = Endian(big);
  if (got < 4 || endian_.U16(h + 2) != 42) TIFFFail(FormatMessage1(34, "TIF"));
  if (got < 8) TIFFFail(GetMessage(32));
  firstIFD = endian_.U32(h + 4);
}

int64_t DirectoryReader::EntryCount(uint64_t offset) {
  // An IFD inside the 8-byte header would read the header as entries.
  if (offset < 8 || !Inside(offset, 2)) return -1;
  uint8_t b[2];
  ReadAt(offset, b, 2);
  uint16_t n = endian_.U16(b);
  // The whole entry table must fit as well: 10 entries at offset 8 need bytes 8 to 129.
  return Inside(offset, 2 + 12ull * n) ? n : -1;
}

uint32_t DirectoryReader::FindIFD(uint32_t firstIFD, int index) {
  // Stays 1 unless the walk below completes.
  dir_.ImageCount = 1;
  if (!TIFFReadAllPages) return firstIFD;
  int count = 0;
  uint32_t chosen = firstIFD;
  std::set<uint32_t> seen;
  for (uint32_t ifd = firstIFD; ifd != 0;) {
    // An IFD seen before closes a loop: the pages up to there are the file's pages.
    if (!seen.insert(ifd).second) break;
    int64_t n = EntryCount(ifd);
    // The next-IFD offset follows the entries: an IFD at 8 with 10 entries puts it at 130.
    uint64_t nextField = ifd + 2 + 12ull * static_cast<uint64_t>(std::max<int64_t>(n, 0));
    // A directory that does not fit, a cut-off next-offset field or more than TIFFMaxPages pages
    // ends the walk: the file then reads as one page at the first IFD.
    if (n < 0 || !Inside(nextField, 4) || count + 1 > TIFFMaxPages) return firstIFD;
    // An index past the pages found is refused afterwards by ParseTIFFDirectory.
    if (count == index) chosen = ifd;
    ++count;
    uint8_t b[4];
    ReadAt(nextField, b, 4);
    ifd = endian_.U32(b);
  }
  dir_.ImageCount = std::max(count, 1);
  return chosen;
}

std::vector<uint32_t> DirectoryReader::Values(const RawEntry& e) {
  // Only BYTE (1), SHORT (3) and LONG (4) are decoded; any other type of a listed tag raises.
  size_t size = e.type == 1 ? 1 : e.type == 3 ? 2 : e.type == 4 ? 4 : 0;
  if (size == 0) TIFFFail("Unsupported field Type: " + std::to_string(e.type));
  uint64_t bytes = static_cast<uint64_t>(e.count) * size;
  std::vector<uint8_t> raw;
  // Up to four bytes, such as one SHORT or two, sit in the entry itself; longer data lies at the
  // offset the value field holds.
  if (bytes <= 4) {
    raw.assign(e.value, e.value + bytes);
  } else {
    uint32_t offset = endian_.U32(e.value);
    if (!Inside(offset, bytes)) TIFFFail(FormatMessage1(7, TagName(e.tag)));
    // After the bounds test, so an oversized ColorMap must still lie inside the file, but its
    // values are never read.
    if (e.tag == 320 && e.count > kMaxUsedColorMap) return {};
    raw.resize(bytes);
    ReadAt(offset, raw.data(), raw.size());
  }
  std::vector<uint32_t> values(e.count);
  for (uint32_t i = 0; i < e.count; ++i) {
    const uint8_t* p = raw.data() + i * size;
    values[i] = size == 1 ? *p : size == 2 ? endian_.U16(p) : endian_.U32(p);
  }
  return values;
}

void DirectoryReader::Store(const RawEntry& e) {
  const char* name = TagName(e.tag);
  if (!name) return;
  std::vector<uint32_t> v = Values(e);
  // Single-valued tags take the first value; an empty list gives 0.
  uint32_t single = v.empty() ? 0 : v[0];
  switch (e.tag) {
    case 256: dir_.Width = single; break;
    case 257: dir_.Height = single; break;
    case 258: dir_.BitsPerSample = std::move(v); break;
    case 259: dir_.Compression = single; break;
    case 262: dir_.Photometric = single; break;
    case 273: dir_.StripOffsets = std::move(v); break;
    case 277: dir_.SamplesPerPixel = single; break;
    case 278: dir_.RowsPerStrip = single; break;
    case 279: dir_.StripByteCounts = std::move(v); break;
    case 284: dir_.PlanarConfiguration = single; break;
    case 317: dir_.Predictor = single; break;
    case 320:
      // A map too long for any image keeps only its wrong length for the later check.
      dir_.ColorMap = std::move(v);
      dir_.ColorMapCount = e.count;
      break;
    default: break;  // read, not used
  }
}

void DirectoryReader::ReadEntries(uint32_t ifd) {
  int64_t n = EntryCount(ifd);
  if (n < 0) TIFFFail(FormatMessage1(7, "IFD offset"));
  std::vector<uint8_t> table(12 * static_cast<size_t>(n));
  ReadAt(ifd + 2ull, table.data(), table.size());
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* p = table.data() + 12 * i;
    RawEntry e;
    e.tag = endian_.U16(p);
    e.type = endian_.U16(p + 2);
    e.count = endian_.U32(p + 4);
    std::copy(p + 8, p + 12, e.value);
    Store(e);
  }
}

// b[0] exists because CheckDirectory has already matched the list length to SamplesPerPixel, which
// is 1, 3 or 4.
bool ValidCombination(const TTIFFDirectory& d) {
  const auto& b = d.BitsPerSample;
  auto all8 = [&] { return std::all_of(b.begin(), b.end(), [](uint32_t v) { return v == 8; }); };
  switch (d.Photometric) {
    case tpWhiteIsZero:
    case tpBlackIsZero:
    case tpPalette:
      return d.SamplesPerPixel == 1 && (b[0] == 1 || b[0] == 4 || b[0] == 8);
    case tpRGB: return (d.SamplesPerPixel == 3 || d.SamplesPerPixel == 4) && all8();
    case tpSeparated: return d.SamplesPerPixel == 4 && all8();
    default: return false;
  }
}

void CheckDirectory(TTIFFDirectory& d) {
  // 0 (tag absent) and 1 pass; separate planes are refused.
  if (d.PlanarConfiguration > 1) TIFFFail(FormatMessage1(7, "PlanarConfiguration"));
  uint32_t spp = d.SamplesPerPixel;
  if (spp != 1 && spp != 3 && spp != 4) TIFFFail("Invalid SamplesPerPixel");
  if (d.BitsPerSample.size() != spp) TIFFFail("Invalid count of SamplesPerPixel");
  if (!ValidCombination(d)) TIFFFail("Invalid SamplesPerPixel");
  // An absent RowsPerStrip means one strip holding every row, which suits only a single strip
  // offset.
  if (d.RowsPerStrip == 0) {
    if (d.StripOffsets.size() != 1) TIFFFail("Invalid RowsPerStrip");
    d.RowsPerStrip = d.Height;
  }
}

}  // namespace

TTIFFDirectory ParseTIFFDirectory(TStream& stream, int index) {
  TTIFFDirectory dir;
  dir.Start = stream.Position();
  DirectoryReader reader(stream, dir);
  uint32_t first = 0;
  reader.ReadHeader(first);
  uint32_t ifd = reader.FindIFD(first, index);
  // Tested after FindIFD because only the walk sets ImageCount; with pages not walked, any index
  // but 0 fails here.
  if (index < 0 || index >= dir.ImageCount) TIFFFail(FormatMessage1(7, "Index"));
  reader.ReadEntries(ifd);
  CheckDirectory(dir);
  return dir;
}

}  // namespace qv
