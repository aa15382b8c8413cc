// The LZW decoder and encoders: round trips, the code stream's control codes, damaged input.
#include <gtest/gtest.h>

#include <random>

#include "image/core/stream.h"
#include "image/formats/gif_image.h"
#include "image/formats/gif_lzw_decoder.h"
#include "image/formats/gif_lzw_encoder.h"

namespace {

// Packs codes of the given widths least significant bit first, as a GIF stream does.
std::vector<uint8_t> Pack(const std::vector<std::pair<uint32_t, int>>& codes) {
  // Codes are appended above the bits still pending in acc, and whole bytes leave from the bottom.
  // For example, {4,3},{1,3},{6,3} gives acc 4 | 8 | 384 = 396 over 9 bits, which emits 0x8C and
  // keeps 1 bit.
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc |= static_cast<uint64_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  // A last partial byte is written with its unused high bits zero.
  if (bits) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

// Splits encoder output back into code size and joined sub-block data.
std::vector<uint8_t> Unblock(const std::vector<uint8_t>& stream, int& codeSize) {
  // at() throws if the stream ends before the zero-length terminator block, so truncated encoder
  // output fails the test instead of looping.
  codeSize = stream.at(0);
  std::vector<uint8_t> data;
  size_t p = 1;
  for (;;) {
    size_t len = stream.at(p++);
    if (len == 0) break;
    EXPECT_LE(p + len, stream.size());
    data.insert(data.end(), stream.begin() + p, stream.begin() + p + len);
    p += len;
  }
  EXPECT_EQ(p, stream.size()) << "data after the terminating block";
  return data;
}

std::vector<uint8_t> Decode(int codeSize, const std::vector<uint8_t>& data, size_t count,
                            qv::TLZWDecodeResult* result = nullptr) {
  // Bytes the decoder never writes keep 0xEE, so a test can see exactly how far it got.
  std::vector<uint8_t> out(count, 0xEE);
  auto r = qv::DecodeGIFLZW(codeSize, data.data(), data.size(), out.data(), count);
  if (result) *result = r;
  return out;
}

// Each step draws a colour and repeats it 1 to runMax times, so runMax 1 gives independent pixels.
// The last run is cut so the result has exactly n pixels.
std::vector<uint8_t> RandomPixels(size_t n, int colors, uint32_t seed, int runMax = 1) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px;
  while (px.size() < n) {
    uint8_t v = static_cast<uint8_t>(rng() % colors);
    size_t run = 1 + rng() % runMax;
    for (size_t i = 0; i < run && px.size() < n; ++i) px.push_back(v);
  }
  return px;
}

struct TRoundTrip {
  int codeSize;
  size_t count;
  int colors;
  int runMax;
};

class LzwRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(LzwRoundTrip, BothEncodersDecodeBackExactly) {
  const auto& c = GetParam();
  // The seed comes from the case, so each case gets its own pixels but the same ones on every run.
  // For example, code size 2 with 5000 pixels gives seed 6954.
  auto pixels = RandomPixels(c.count, c.colors, c.codeSize * 977 + c.count, c.runMax);
  for (bool literal : {false, true}) {
    qv::TMemoryStream s;
    if (literal)
      qv::EncodeGIFLiteral(s, c.codeSize, pixels.data(), pixels.size());
    else
      qv::EncodeGIFLZW(s, c.codeSize, pixels.data(), pixels.size());
    int codeSize = 0;
    auto data = Unblock(s.Data(), codeSize);
    EXPECT_EQ(codeSize, c.codeSize);
    qv::TLZWDecodeResult r;
    EXPECT_EQ(Decode(codeSize, data, pixels.size(), &r), pixels) << "literal " << literal;
    // Underrun false means the data supplied every pixel rather than running dry.
    EXPECT_FALSE(r.Underrun);
  }
}

// Fields are code size, pixel count, colours and longest run. The colours always fit in the code
// size, and counts 0 and 1 cover the empty and single-pixel streams.
INSTANTIATE_TEST_SUITE_P(
    Cases, LzwRoundTrip,
    ::testing::Values(TRoundTrip{2, 0, 4, 1}, TRoundTrip{2, 1, 4, 1}, TRoundTrip{2, 5000, 2, 1},
                      TRoundTrip{2, 100000, 4, 40},   // long strings
                      TRoundTrip{4, 60000, 16, 1},    // the table fills and restarts often
                      TRoundTrip{8, 200000, 256, 1},  // random: many clear codes
                      TRoundTrip{8, 300000, 256, 6}, TRoundTrip{5, 1, 32, 1},
                      TRoundTrip{8, 1000000, 3, 500}));

// Every code here is 3 bits wide: each clear code resets the next free code to 6, so the table
// never grows enough to need a wider code.
TEST(LzwDecoder, ClearCodesAnywhereRestartTheTable) {
  // Code size 2: clear 4, end 5. "0 clear 1 clear clear 2 end" gives 0 1 2.
  auto data = Pack({{4, 3}, {0, 3}, {4, 3}, {1, 3}, {4, 3}, {4, 3}, {2, 3}, {5, 3}});
  EXPECT_EQ(Decode(2, data, 3), (std::vector<uint8_t>{0, 1, 2}));
}

TEST(LzwDecoder, CodeDefinedByItselfRepeatsThePreviousString) {
  // 1, then code 6 (the entry being defined): "1" + "1" -> 1 1 1.
  auto data = Pack({{4, 3}, {1, 3}, {6, 3}, {5, 3}});
  EXPECT_EQ(Decode(2, data, 3), (std::vector<uint8_t>{1, 1, 1}));
}

TEST(LzwDecoder, StopsAtTheLastPixelAndIgnoresTheRest) {
  auto data = Pack({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {7, 3}});  // far more than 2 pixels
  qv::TLZWDecodeResult r;
  // The output buffer holds only 2 pixels, so the decoder must stop writing once it is full.
  EXPECT_EQ(Decode(2, data, 2, &r), (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(r.Pixels, 2u);
  EXPECT_FALSE(r.Underrun);
}

TEST(LzwDecoder, DataEndingEarlyLeavesTheRestAndReportsUnderrun) {
  // A clear code and one literal are packed into a single byte, with no end code after them.
  auto data = Pack({{4, 3}, {3, 3}});
  qv::TLZWDecodeResult r;
  auto out = Decode(2, data, 4, &r);
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(r.Pixels, 1u);
  EXPECT_TRUE(r.Underrun);
}

TEST(LzwDecoder, EndCodeBeforeTheLastPixelIsNoUnderrun) {
  // Ending on the end code counts as a proper finish even though only 1 of 3 pixels was written.
  // Only data that runs out early is an underrun.
  auto data = Pack({{4, 3}, {2, 3}, {5, 3}});
  qv::TLZWDecodeResult r;
  EXPECT_EQ(Decode(2, data, 3, &r), (std::vector<uint8_t>{2, 0xEE, 0xEE}));
  EXPECT_FALSE(r.Underrun);
}

struct TBadStream {
  const char* what;
  int codeSize;
  std::vector<std::pair<uint32_t, int>> codes;
};

class LzwCorrupt : public ::testing::TestWithParam<TBadStream> {};

// Bad codes and impossible code sizes must all throw EGIFError with this one message.
TEST_P(LzwCorrupt, IsRefusedWithTheDecoderText) {
  const auto& c = GetParam();
  auto data = Pack(c.codes);
  std::vector<uint8_t> out(64);
  try {
    qv::DecodeGIFLZW(c.codeSize, data.data(), data.size(), out.data(), out.size());
    FAIL() << c.what << " was accepted";
  } catch (const qv::EGIFError& e) {
    EXPECT_STREQ(e.what(), "Circular decoder table entry") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LzwCorrupt,
    ::testing::Values(TBadStream{"code above the next free code", 2, {{4, 3}, {1, 3}, {7, 3}}},
                      TBadStream{"string code as the first code", 2, {{4, 3}, {6, 3}}},
                      TBadStream{"code size 12", 12, {{4096, 13}}},
                      TBadStream{"code size 255", 255, {}},
                      TBadStream{"code size 0", 0, {{1, 1}}}));

TEST(LzwDecoder, FullTableKeepsTwelveBitCodesWithoutAdding) {
  // 4095-codes style: keep emitting codes at 12 bits after the table is full.
  auto pixels = RandomPixels(60000, 16, 5);
  // Encode by hand with a deferred clear: reuse the encoder's output up to the first clear
  // after the table filled, then append literal 12-bit codes.
  std::vector<std::pair<uint32_t, int>> codes{{16, 5}};
  // Code size 4 puts the clear code at 16 and the end code at 17, so 18 is the first free table
  // entry.
  uint32_t next = 18;
  int width = 5;
  std::vector<uint8_t> expect;
  // Only root codes (pixel values below 16) are written, and they are valid at any width, so the
  // test controls just the width.
  for (uint8_t p : pixels) {
    codes.push_back({p, width});
    expect.push_back(p);
    // The width grows before the increment, once the next free code reaches 1 << width. The
    // fifteenth code leaves next at 32, so the sixteenth code is 6 bits wide. The width stops at
    // 12.
    if (next >= (1u << width) && width < 12) ++width;
    // Past 4095 the table is full: no entries are added, and the decoder must keep reading 12-bit
    // codes without a clear code.
    if (next < 4096) ++next;
  }
  codes.push_back({17, width});
  EXPECT_EQ(Decode(4, Pack(codes), expect.size()), expect);
}

// Rows come in the passes 0 step 8, 4 step 8, 2 step 4 and 1 step 2. A pass whose first row is
// past the height adds nothing, so a height of 2 gives only 0 and 1.
TEST(GifInterlace, RowOrderSkipsPassesPastTheFrame) {
  auto order = [](int h) {
    std::vector<int> rows;
    qv::ForEachInterlacedRow(h, [&](int y) { rows.push_back(y); });
    return rows;
  };
  EXPECT_EQ(order(1), (std::vector<int>{0}));
  EXPECT_EQ(order(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(order(5), (std::vector<int>{0, 4, 2, 1, 3}));
  EXPECT_EQ(order(10), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

}  // namespace
