// The growable memory stream: geometric growth, reserving a known size, and the stream rules
// (overwriting, seeking past the end) that growth must not change.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

using namespace qv;

namespace {

// How often the buffer moved while `writes` writes of `chunk` bytes each went in.
size_t Moves(TMemoryStream& s, size_t writes, size_t chunk) {
  std::vector<uint8_t> bytes(chunk, 7);
  size_t moves = 0;
  const uint8_t* at = s.Data().data();
  for (size_t i = 0; i < writes; ++i) {
    s.Write(bytes.data(), bytes.size());
    if (s.Data().data() != at) ++moves;
    at = s.Data().data();
  }
  return moves;
}

TEST(MemoryStream, GrowsGeometrically) {
  // A million single bytes and a thousand 4 KB rows: a move for every doubling at most.
  TMemoryStream bytes, rows;
  EXPECT_LE(Moves(bytes, 1 << 20, 1), 21u);
  EXPECT_LE(Moves(rows, 1000, 4096), 13u);
  EXPECT_EQ(bytes.Size(), 1 << 20);
  EXPECT_EQ(rows.Size(), 1000 * 4096);
  EXPECT_EQ(rows.Data()[1000 * 4096 - 1], 7);
}

TEST(MemoryStream, AReservedSizeIsWrittenWithoutMoving) {
  TMemoryStream s;
  s.Reserve(1000 * 4096 + 10);
  EXPECT_EQ(Moves(s, 1000, 4096), 0u);
  EXPECT_EQ(s.Size(), 1000 * 4096);
  // Reserving less than is there changes nothing.
  const uint8_t* at = s.Data().data();
  s.Reserve(10);
  EXPECT_EQ(s.Data().data(), at);
  EXPECT_EQ(s.Size(), 1000 * 4096);
}

TEST(MemoryStream, OverwritesAndGapsKeepTheirMeaning) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  s.SetPosition(2);
  s.Write("XYZW", 4);  // overwrites the end and runs past it
  s.Write("!", 1);
  s.SetPosition(10);  // past the end: the gap reads as zeros
  s.Write("e", 1);
  std::vector<uint8_t> expected = {'a', 'b', 'X', 'Y', 'Z', 'W', '!', 0, 0, 0, 'e'};
  EXPECT_EQ(s.Data(), expected);
  s.SetPosition(0);
  std::vector<uint8_t> back(11);
  EXPECT_EQ(s.Read(back.data(), 20), 11u);
  EXPECT_EQ(back, expected);
}

TEST(MemoryStream, ABitmapWrittenIntoItReadsBack) {
  TPixelGraphic g, back;
  g.SetSize(301, 97, 3);
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) g.SetPixel(x, y, static_cast<uint32_t>(x * 7919 + y * 31));
  TMemoryStream s;
  s.Reserve(54 + g.ImageSize());
  g.SaveToStreamAs(s, "bmp");
  EXPECT_EQ(s.Size(), 54 + static_cast<int64_t>(g.ImageSize()));
  s.SetPosition(0);
  back.LoadFromStream(s);
  ASSERT_EQ(back.Width(), 301);
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) ASSERT_EQ(back.GetPixel(x, y), g.GetPixel(x, y));
}

}  // namespace
