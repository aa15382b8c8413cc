// The TIFF strip codecs: PackBits both ways, LZW in both bit orders, Deflate, the predictor.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/tiff_format.h"
#include "image/formats/tiff_input.h"
#include "image/formats/tiff_packbits.h"
#include "test_support.h"
#include "tiff_test_files.h"

namespace {

using tifftest::Builder;

std::vector<uint8_t> Encode(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> out;
  qv::PackBitsEncodeRow(row.data(), row.size(), out);
  return out;
}

// The strip input spans the whole packed buffer; y only appears in error messages, as the row
// number.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t n, uint32_t y = 0) {
  qv::TReadOnlyMemoryStream s(packed.data(), packed.size());
  qv::TTIFFStripInput in(s, 4096);
  in.Begin(0, s.Size());
  std::vector<uint8_t> row(n);
  qv::PackBitsDecodeRow(in, row.data(), n, y);
  return row;
}

std::vector<uint8_t> Repeat(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Values wrap past 255.
std::vector<uint8_t> Counting(size_t n, uint8_t from = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

// A PackBits header n from 0 to 127 copies n + 1 literal bytes, and one from 129 to 255 (-127 to
// -1) repeats the next byte 1 - n times, e.g. 0xF9 = -7 repeats 8 times and 0x81 = -127 repeats
// 128.
TEST(TIFFPackBits, EncodesRowsAsDescribed) {
  struct Case {
    std::vector<uint8_t> row, packed;
  } cases[] = {
      {{1, 2, 2, 3}, {3, 1, 2, 2, 3}},                 // a pair between literals joins them
      {Repeat(8, 7), {0xF9, 7}},                       // eight 7s: -7, 7
      {{5}, {0, 5}},
      {{1, 1, 2, 3}, {3, 1, 1, 2, 3}},                 // a leading pair before literals
      {{4, 4, 9, 9, 9}, {0xFF, 4, 0xFE, 9}},           // a pair next to a run stays a run
      {Repeat(128, 3), {0x81, 3}},
      {Repeat(129, 3), {0x81, 3, 0, 3}},
      {Repeat(130, 3), {0x81, 3, 0xFF, 3}},
      {Counting(128), Join({{127}, Counting(128)})},
      {Counting(130), Join({{127}, Counting(128), {1, 128, 129}})},
      {Join({{1, 2}, Repeat(3, 6), {8}}), {1, 1, 2, 0xFE, 6, 0, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.row));
    // The encoded bytes are compared exactly, so the encoder's choice between runs and literals is
    // pinned, and decoding must restore the row.
    EXPECT_EQ(Encode(c.row), c.packed);
    EXPECT_EQ(Decode(c.packed, c.row.size()), c.row);
  }
}

TEST(TIFFPackBits, RandomRowsSurviveTheRoundTrip) {
  // A fixed seed makes the 200 rows the same on every run; lengths run from 1 to 694 and each row
  // draws from 2 to 6 byte values.
  uint32_t state = 12345;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> row(1 + trial * 7 % 700);
    for (auto& b : row) {
      state = state * 1103515245 + 12345;
      b = static_cast<uint8_t>((state >> 16) % (trial % 5 + 2));  // few values: many runs
    }
    auto packed = Encode(row);
    // The worst case is all literals: one header byte per 128 data bytes, e.g. 700 bytes may take
    // 700 + 6.
    EXPECT_LE(packed.size(), row.size() + (row.size() + 127) / 128);
    ASSERT_EQ(Decode(packed, row.size()), row);
  }
}

TEST(TIFFPackBits, DecodingSkips128AndRefusesOverflowingPackets) {
  // 0x80 is skipped as a no-op header, so the packets here are a literal 4, 5 and a run of three
  // 6s.
  EXPECT_EQ(Decode({0x80, 1, 4, 5, 0x80, 0xFE, 6}, 5), (std::vector<uint8_t>{4, 5, 6, 6, 6}));
  try {
    // 0xFD is -3, a run of 1 + 3 = 4.
    Decode({0xFD, 1}, 3, 7);  // a run of 4 into a row of 3
    FAIL();
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF (PackBits): Invalid count of bytes in row 7");
  }
  // A literal of three bytes also overflows a row of two.
  EXPECT_THROW(Decode({2, 1, 2, 3}, 2), qv::EPGTIFFileFormatReader);
  try {
    // A literal of four whose data holds only two bytes runs off the end of the input.
    Decode({3, 1, 2}, 4);
    FAIL();
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: Unexpected end of file");
  }
}

// An independent LZW encoder: TIFF's standard order (high bit first, codes widen one entry
// early) or the old one (low bit first, codes widen on time).
std::vector<uint8_t> LZWEncode(const std::vector<uint8_t>& data, bool oldOrder, bool endCode = true) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  // Code 256 clears the table and 257 ends the data, so new strings start at 258 and codes start 9
  // bits wide.
  int bits = 0, width = 9, free = 258;
  auto put = [&](int code) {
    // The old order fills each byte from its lowest bit; the standard order shifts codes in from
    // the right and emits the top eight waiting bits.
    if (oldOrder) {
      acc |= static_cast<uint32_t>(code) << bits;
      bits += width;
      while (bits >= 8) out.push_back(static_cast<uint8_t>(acc)), acc >>= 8, bits -= 8;
    } else {
      acc = (acc << width) | static_cast<uint32_t>(code);
      bits += width;
      while (bits >= 8) out.push_back(static_cast<uint8_t>(acc >> (bits - 8))), bits -= 8;
    }
  };
  // The decoder adds each entry one code later than the encoder, so the encoder widens one
  // entry after the decoder's rule.
  auto grow = [&] {
    ++free;
    // E.g. in the standard order codes widen to 10 bits once free reaches 512, in the old order
    // once it reaches 513.
    if (width < 12 && free >= (1 << width) + (oldOrder ? 1 : 0)) ++width;
  };
  // Maps a current string's code and the next byte to the code of the longer string.
  std::map<std::pair<int, uint8_t>, int> table;
  put(256);
  // -1 marks that no string has started.
  int w = -1;
  for (uint8_t c : data) {
    if (w < 0) {
      w = c;
      continue;
    }
    auto it = table.find({w, c});
    if (it != table.end()) {
      w = it->second;
      continue;
    }
    // The longest known string is output, that string plus the next byte becomes a new entry, and
    // the next byte starts a new string.
    put(w);
    table[{w, c}] = free;
    grow();
    w = c;
    // At 4094 entries a clear code goes out at the current width, and the table, its width and the
    // next free code start over.
    if (free >= 4094) {  // table full: start again
      put(256);
      table.clear();
      free = 258;
      width = 9;
    }
  }
  if (w >= 0) {
    // The last string is flushed, and grow keeps the width in step with the decoder, which adds
    // one more entry after that code.
    put(w);
    grow();
  }
  if (endCode) put(257);
  // The last partial byte is padded with zero bits: in the old order the bits are already low; in
  // the standard order they are moved to the top.
  if (bits > 0) out.push_back(static_cast<uint8_t>(oldOrder ? acc : acc << (8 - bits)));
  return out;
}

std::vector<uint8_t> Pixels(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1664525 + 1013904223;
    // Bytes with i % 97 below 40 are noise; the rest are (i / 13) & 0xFF, so they form runs of up
    // to 13 equal bytes.
    v[i] = static_cast<uint8_t>(i % 97 < 40 ? (s >> 24) : (i / 13) & 0xFF);  // noise and runs
  }
  return v;
}

// An RGB image whose strips are compressed by `compress`.
std::vector<uint8_t> RGBFile(uint32_t w, uint32_t h, uint32_t rows, uint32_t compression,
                             const std::vector<uint8_t>& pixels,
                             std::vector<uint8_t> (*compress)(const std::vector<uint8_t>&),
                             bool big = false) {
  // Each strip holds rows rows, the last one h - y when fewer remain, e.g. h = 40 and rows = 7
  // leave a final strip of 5 rows.
  Builder b(big);
  b.Image(w, h, 8, 3, 2, compression, rows);
  for (uint32_t y = 0; y < h; y += rows) {
    uint32_t n = std::min(rows, h - y);
    std::vector<uint8_t> strip(pixels.begin() + 3 * w * y, pixels.begin() + 3 * w * (y + n));
    b.Strip(compress(strip));
  }
  return b.Build();
}

void ExpectRGB(qv::TPixelGraphic& g, const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h) {
  ASSERT_EQ(g.Width(), static_cast<int>(w));
  ASSERT_EQ(g.Height(), static_cast<int>(h));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixels.data() + 3 * (w * y + x);
      // A pixel's three bytes are compared as one colour at (x, y); the first mismatch ends the
      // test with its position.
      ASSERT_EQ(g.GetPixelColor(static_cast<int>(x), static_cast<int>(y)), qv::RGB(p[0], p[1], p[2]))
          << x << "," << y;
    }
}

std::vector<uint8_t> LZWNew(const std::vector<uint8_t>& d) { return LZWEncode(d, false); }
std::vector<uint8_t> LZWOld(const std::vector<uint8_t>& d) { return LZWEncode(d, true); }
std::vector<uint8_t> LZWNoEnd(const std::vector<uint8_t>& d) { return LZWEncode(d, false, false); }
// compress2 at level 6 writes a zlib stream; the buffer is sized by compressBound and then cut to
// the bytes written.
std::vector<uint8_t> Zip(const std::vector<uint8_t>& d) {
  uLongf n = compressBound(static_cast<uLong>(d.size()));
  std::vector<uint8_t> out(n);
  EXPECT_EQ(compress2(out.data(), &n, d.data(), static_cast<uLong>(d.size()), 6), Z_OK);
  out.resize(n);
  return out;
}

TEST(TIFFLZW, BothBitOrdersDecodeToTheSamePixels) {
  // Big enough strips to pass every code width and a table restart.
  uint32_t w = 301, h = 40;
  auto pixels = Pixels(3 * w * h, 7);
  // LZWNoEnd leaves out code 257, so a strip without an end code must still read completely.
  for (auto compress : {LZWNew, LZWOld, LZWNoEnd}) {
    // One row a strip, seven rows with a short last strip, and a single strip of all 40 rows.
    for (uint32_t rows : {1u, 7u, 40u}) {
      SCOPED_TRACE(rows);
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, RGBFile(w, h, rows, 5, pixels, compress), "tif");
      ExpectRGB(g, pixels, w, h);
    }
  }
}

TEST(TIFFLZW, BrokenCodesAndShortDataAreRefused) {
  uint32_t w = 50, h = 4;
  auto pixels = Pixels(3 * w * h, 3);
  auto file = RGBFile(w, h, h, 5, pixels, LZWNew);
  auto p = tifftest::Parse(file);
  // Tag 273 holds the strip offsets; the one strip starts at values[0].
  uint32_t strip = p.tags[273].values[0];
  // Clear, then a code far beyond the table.
  std::vector<uint8_t> bad(file);
  // Read as 9-bit codes from the top bit, these bytes give 256 (clear), 255, then a code beginning
  // with seven one bits, at least 508, while the table holds only a few entries past 257.
  bad[strip] = 0x80;
  bad[strip + 1] = 0x7F;
  bad[strip + 2] = 0xFF;
  qv::TPixelGraphic g;
  try {
    qvtest::LoadBytes(g, bad, "tif");
    FAIL();
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: LZW code invalid");
  }
  // The strip's byte count cut to a third: the rows run out.
  Builder b;
  b.Image(w, h, 8, 3, 2, 5, h);
  auto packed = LZWNew(pixels);
  // Only a third of the codes survive, so the decoder runs out before 4 rows of 150 bytes are
  // filled.
  packed.resize(packed.size() / 3);
  b.Strip(packed);
  try {
    qvtest::LoadBytes(g, b.Build(), "tif");
    FAIL();
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: Unexpected end of file");
  }
}

// Long runs make strings far longer than a short copy, and whole strips of one value fill the
// table with the string that is still being defined.
TEST(TIFFLZW, LongStringsAndFullTablesDecodeExactly) {
  uint32_t w = 700, h = 30;
  std::vector<uint8_t> pixels = Pixels(3 * w * h, 9);
  // Twelve black rows are 3 x 700 x 12 = 25200 zero bytes, which build ever longer strings of
  // zeros.
  std::fill(pixels.begin(), pixels.begin() + 3 * w * 12, 0);                 // twelve rows of black
  std::fill(pixels.begin() + 3 * w * 20, pixels.begin() + 3 * w * 21, 200);  // one grey row
  for (auto compress : {LZWNew, LZWOld})
    for (uint32_t rows : {1u, 16u, 30u}) {
      SCOPED_TRACE(rows);
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, RGBFile(w, h, rows, 5, pixels, compress), "tif");
      ExpectRGB(g, pixels, w, h);
    }
}

TEST(TIFFLZW, RowsBeforeABrokenCodeAreKept) {
  uint32_t w = 40, h = 6;
  auto pixels = Pixels(3 * w * h, 4);
  Builder b;
  b.Image(w, h, 8, 3, 2, 5, 3);
  b.Strip(LZWNew(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 3 * w * 3)));
  auto second = LZWNew(std::vector<uint8_t>(pixels.begin() + 3 * w * 3, pixels.end()));
  // Halving the second strip leaves its rows unfinished, so the bad codes after it are reached
  // before they are complete.
  second.resize(second.size() / 2);
  second.insert(second.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // codes far beyond the table
  b.Strip(second);
  qv::TPixelGraphic g;
  EXPECT_THROW(qvtest::LoadBytes(g, b.Build(), "tif"), qv::EPGTIFFileFormatReader);
  // The graphic keeps its full size after the throw; the first strip's rows are intact and the
  // last row stays zero.
  ASSERT_EQ(g.Height(), static_cast<int>(h));
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixels.data() + 3 * (w * y + x);
      ASSERT_EQ(g.GetPixelColor(static_cast<int>(x), static_cast<int>(y)),
                qv::RGB(p[0], p[1], p[2]));
    }
  EXPECT_EQ(g.GetPixelColor(0, static_cast<int>(h) - 1), 0u);
}

// Strips stored back to front, and two strips sharing their bytes: each is read from its own
// offset and held to its own byte count, whatever the reader kept from the strip before.
TEST(TIFFStrips, OrderAndSharingInTheFileDoNotMatter) {
  uint32_t w = 90, h = 8, rows = 2;
  auto pixels = Pixels(3 * w * h, 12);
  // Strip 2 (rows 4 and 5) gets the same pixels as strip 0, so their compressed bytes are equal
  // and can be shared.
  std::copy(pixels.begin(), pixels.begin() + 3 * w * rows, pixels.begin() + 3 * w * 2 * rows);
  // The unary plus turns the capture-less lambda into a function pointer of the same type as
  // LZWNew and Zip; it leaves strips uncompressed.
  for (auto compress : {LZWNew, Zip, +[](const std::vector<uint8_t>& d) { return d; }}) {
    // Compression code 5 is LZW, 8 Deflate and 1 none.
    uint32_t code = compress == LZWNew ? 5 : compress == Zip ? 8 : 1;
    std::vector<std::vector<uint8_t>> strips;
    for (uint32_t y = 0; y < h; y += rows)
      strips.push_back(compress(
          std::vector<uint8_t>(pixels.begin() + 3 * w * y, pixels.begin() + 3 * w * (y + rows))));
    // Laid out as strip 3, 1, 0 (which strip 2 shares), each followed by a byte of junk.
    std::vector<uint32_t> offsets(4), counts(4);
    std::vector<uint8_t> data;
    for (int k : {3, 1, 0}) {
      // Each offset is 8 plus the length of the data laid out before it.
      offsets[k] = 8 + static_cast<uint32_t>(data.size());
      counts[k] = static_cast<uint32_t>(strips[k].size());
      data.insert(data.end(), strips[k].begin(), strips[k].end());
      // The junk byte after each strip must not be read, and a padding byte keeps each offset
      // even.
      data.push_back(0x5A);
      if (data.size() & 1) data.push_back(0);
    }
    // Strip 2 points at strip 0's bytes.
    offsets[2] = offsets[0];
    counts[2] = counts[0];
    Builder b;
    // Tags 273 and 279 replace the offsets and byte counts with this layout.
    b.Image(w, h, 8, 3, 2, code, rows).Tag(273, tifftest::kLong, offsets);
    b.Tag(279, tifftest::kLong, counts).Strip(data);
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, b.Build(), "tif");
    ExpectRGB(g, pixels, w, h);
  }
}

TEST(TIFFDeflate, BothCompressionCodesRead) {
  uint32_t w = 77, h = 23;
  auto pixels = Pixels(3 * w * h, 11);
  // Codes 8 and 32946 both mean Deflate, each tried in both Builder modes.
  for (uint32_t code : {8u, 32946u})
    for (bool big : {false, true}) {
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, RGBFile(w, h, 5, code, pixels, Zip, big), "tif");
      ExpectRGB(g, pixels, w, h);
    }
}

TEST(TIFFDeflate, BrokenDataIsRefused) {
  uint32_t w = 30, h = 3;
  auto pixels = Pixels(3 * w * h, 5);
  auto junk = [](const std::vector<uint8_t>& d) {
    auto z = Zip(d);
    // 0x12 cannot start a zlib stream.
    z[0] = 0x12;  // not a zlib header
    return z;
  };
  qv::TPixelGraphic g;
  try {
    qvtest::LoadBytes(g, RGBFile(w, h, h, 8, pixels, junk), "tif");
    FAIL();
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: Deflate data invalid");
  }
  auto shortened = [](const std::vector<uint8_t>& d) {
    auto z = Zip(d);
    z.resize(z.size() / 2);
    return z;
  };
  // Half a stream must also fail, though the message is not pinned.
  EXPECT_THROW(qvtest::LoadBytes(g, RGBFile(w, h, h, 8, pixels, shortened), "tif"),
               qv::EPGTIFFileFormatReader);
}

// Stores each sample as the difference to the same sample of the pixel on its left.
std::vector<uint8_t> Differenced(const std::vector<uint8_t>& pixels, uint32_t rowBytes,
                                 uint32_t samples) {
  // Runs backwards along each row so every difference uses the original left neighbour, e.g. a
  // grey row 10, 12, 15 becomes 10, 2, 3; the first pixel of each row is kept.
  std::vector<uint8_t> out(pixels);
  for (size_t row = 0; row < out.size(); row += rowBytes)
    for (size_t i = rowBytes; i-- > samples;)
      out[row + i] = static_cast<uint8_t>(out[row + i] - out[row + i - samples]);
  return out;
}

TEST(TIFFPredictor, HorizontalDifferencingIsUndone) {
  uint32_t w = 41, h = 9;
  auto rgb = Pixels(3 * w * h, 21);
  auto grey = Pixels(w * h, 22);
  for (auto compress : {Zip, LZWNew}) {
    uint32_t code = compress == Zip ? 8 : 5;
    Builder b;
    // Tag 317 with value 2 asks for horizontal differencing.
    b.Image(w, h, 8, 3, 2, code, h).Tag(317, tifftest::kShort, {2});
    b.Strip(compress(Differenced(rgb, 3 * w, 3)));
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, b.Build(), "tif");
    ExpectRGB(g, rgb, w, h);
    Builder gb;
    gb.Image(w, h, 8, 1, 1, code, h).Tag(317, tifftest::kShort, {2});
    gb.Strip(compress(Differenced(grey, w, 1)));
    qvtest::LoadBytes(g, gb.Build(), "tif");
    for (uint32_t y = 0; y < h; ++y)
      ASSERT_EQ(0, std::memcmp(g.ScanLine(static_cast<int>(y)), grey.data() + w * y, w));
  }
}

// Rows with four samples (the fourth dropped, or CMYK) are summed apart from the graphic's row;
// WhiteIsZero grey rows are summed and inverted in one step.
TEST(TIFFPredictor, EverySampleLayoutIsUndone) {
  uint32_t w = 23, h = 5;
  auto four = Pixels(4 * w * h, 31);
  auto grey = Pixels(w * h, 32);
  for (auto compress : {Zip, LZWNew}) {
    uint32_t code = compress == Zip ? 8 : 5;
    // Photometric 2 with four samples drops the fourth; 5 is CMYK.
    for (uint32_t photometric : {2u, 5u}) {
      Builder b;
      b.Image(w, h, 8, 4, photometric, code, 2).Tag(317, tifftest::kShort, {2});
      for (uint32_t y = 0; y < h; y += 2) {
        uint32_t n = std::min(2u, h - y);
        std::vector<uint8_t> strip(four.begin() + 4 * w * y, four.begin() + 4 * w * (y + n));
        b.Strip(compress(Differenced(strip, 4 * w, 4)));
      }
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, b.Build(), "tif");
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t* p = four.data() + 4 * (w * y + x);
          // CMYK converts as 255 - c - k clamped at 0, e.g. c = 100 and k = 200 give 0, while c =
          // 10 and k = 20 give 225.
          qv::TRGB expected = photometric == 2 ? qv::RGB(p[0], p[1], p[2])
                                               : qv::RGB(std::max(255 - p[0] - p[3], 0),
                                                         std::max(255 - p[1] - p[3], 0),
                                                         std::max(255 - p[2] - p[3], 0));
          ASSERT_EQ(g.GetPixelColor(static_cast<int>(x), static_cast<int>(y)), expected)
              << photometric << " " << x << "," << y;
        }
    }
    Builder gb;
    // Photometric 0 is WhiteIsZero: each undone grey byte comes out inverted.
    gb.Image(w, h, 8, 1, 0, code, h).Tag(317, tifftest::kShort, {2});
    gb.Strip(compress(Differenced(grey, w, 1)));
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, gb.Build(), "tif");
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        ASSERT_EQ(g.ScanLine(static_cast<int>(y))[x], static_cast<uint8_t>(~grey[w * y + x]));
  }
}

TEST(TIFFPredictor, OnlyDifferencingOfBytesIsRead) {
  Builder four;
  // Four bits a sample with predictor 2, and predictor 3 on 8-bit data, are both refused with the
  // same message.
  four.Image(4, 1, 4, 1, 1, 8, 1).Tag(317, tifftest::kShort, {2}).Strip(Zip({1, 2}));
  Builder floating;
  floating.Image(4, 1, 8, 1, 1, 5, 1).Tag(317, tifftest::kShort, {3}).Strip(LZWNew({1, 2, 3, 4}));
  for (auto* b : {&four, &floating}) {
    qv::TPixelGraphic g;
    try {
      qvtest::LoadBytes(g, b->Build(), "tif");
      FAIL();
    } catch (const qv::EPGTIFFileFormatReader& e) {
      EXPECT_STREQ(e.what(), "TIFF: Predictor invalid");
    }
  }
  // Uncompressed data ignores the tag, as other readers do.
  Builder raw;
  // Compression 1 with predictor 2: the bytes 9, 9 come through as they are.
  raw.Image(2, 1, 8, 1, 1, 1, 1).Tag(317, tifftest::kShort, {2}).Strip({9, 9});
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, raw.Build(), "tif");
  EXPECT_EQ(g.GetPixel(1, 0), 9u);
}

TEST(TIFFCodecs, InformationNamesTheCompression) {
  auto pixels = Pixels(3 * 4 * 2, 1);
  struct Case {
    uint32_t code;
    const char* subFormat;
  } cases[] = {{5, "I, LZW, RGB"}, {8, "I, Deflate, RGB"}, {32946, "I, Deflate, RGB"}};
  for (const auto& c : cases) {
    auto file = RGBFile(4, 2, 2, c.code, pixels, c.code == 5 ? LZWNew : Zip);
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TImageInfo info;
    qv::TTIFFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Details, "");
  }
}

}  // namespace
