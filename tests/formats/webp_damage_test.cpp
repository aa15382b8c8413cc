// Damaged WebP files: every truncation of every kind of test file, and damage to the
// structure (signature, sizes, chunk names, bitstream headers), fails with the reader's own
// "WEBP: " message; a sweep of single-byte damage everywhere either reads or fails that way.
// (Damage inside compressed data need not be detectable, so the sweep does not insist on
// failure.) Run under the sanitizer build as well, where any overrun would stop it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "image/core/stream.h"
#include "image/formats/webp_animation.h"
#include "webp_test_files.h"

namespace {

struct TTestFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<TTestFile> TestFiles() {
  const qvtest::TRGBAPicture opaque = qvtest::MakeTestPicture(37, 23, false);
  const qvtest::TRGBAPicture transparent = qvtest::MakeTestPicture(37, 23, true);
  return {{"lossy", qvtest::EncodeWithLibwebp(opaque, false, 75)},
          {"lossless", qvtest::EncodeWithLibwebp(opaque, true, 75)},
          {"lossy alpha", qvtest::EncodeWithLibwebp(transparent, false, 75)},
          {"lossless alpha", qvtest::EncodeWithLibwebp(transparent, true, 75)},
          {"animation", qvtest::TestAnimation().file}};
}

bool IsWebPMessage(const std::string& text) {
  return text.rfind("WEBP: ", 0) == 0;
}

std::string AnimationError(const std::vector<uint8_t>& file) {
  return qvtest::ErrorText([&] {
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::LoadWebPAnimation(s);
  });
}

// Offset of the first chunk named fourcc, or 0.
size_t ChunkAt(const std::vector<uint8_t>& f, const char* fourcc) {
  for (size_t at = 12; at + 8 <= f.size();
       at += 8 + ((f[at + 4] | f[at + 5] << 8 | f[at + 6] << 16 | f[at + 7] << 24) + 1) / 2 * 2)
    if (std::memcmp(&f[at], fourcc, 4) == 0) return at;
  return 0;
}

TEST(WebPDamage, EveryTruncationFailsWithTheReadersMessage) {
  for (const TTestFile& t : TestFiles()) {
    for (size_t cut : qvtest::TruncationPoints(t.bytes.size())) {
      SCOPED_TRACE(t.name + " cut at " + std::to_string(cut));
      std::vector<uint8_t> part(t.bytes.begin(),
                                t.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      const std::string read = qvtest::ReadError(part, 0);
      EXPECT_TRUE(IsWebPMessage(read)) << read;
      const std::string anim = AnimationError(part);
      EXPECT_TRUE(IsWebPMessage(anim)) << anim;
    }
  }
}

TEST(WebPDamage, DamagedStructuresFailWithTheReadersMessage) {
  using TMutation = std::function<bool(std::vector<uint8_t>&)>;  // false: not applicable
  auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const std::pair<const char*, TMutation> mutations[] = {
      {"RIFF signature", [](auto& f) { return f[3] = 'X', true; }},
      {"WEBP signature", [](auto& f) { return f[8] = 'w', true; }},
      {"RIFF size beyond the end", [&](auto& f) { return put32(f, 4, f.size()), true; }},
      {"RIFF size too small", [&](auto& f) { return put32(f, 4, 10), true; }},
      {"first chunk renamed", [](auto& f) { return f[12] = 'Q', true; }},
      {"first chunk size huge", [&](auto& f) { return put32(f, 16, 0xFFFFFFF0u), true; }},
      {"first chunk size beyond the end", [&](auto& f) { return put32(f, 16, f.size()), true; }},
      {"VP8 start code",
       [](auto& f) {
         size_t at = ChunkAt(f, "VP8 ");
         return at && (f[at + 8 + 3] ^= 0x55, true);
       }},
      {"VP8 frame tag",
       [](auto& f) {
         size_t at = ChunkAt(f, "VP8 ");
         return at && (f[at + 8] |= 0x01, true);  // claims an inter frame
       }},
      {"VP8L signature",
       [](auto& f) {
         size_t at = ChunkAt(f, "VP8L");
         return at && (f[at + 8] = 0x00, true);
       }},
      {"VP8L version",
       [](auto& f) {
         size_t at = ChunkAt(f, "VP8L");
         return at && (f[at + 12] |= 0xE0, true);
       }},
      {"ALPH compression method",
       [](auto& f) {
         size_t at = ChunkAt(f, "ALPH");
         return at && (f[at + 8] |= 0x03, true);
       }},
      {"VP8X canvas larger than the still picture",
       [&](auto& f) {
         size_t at = ChunkAt(f, "VP8X");  // (an animation's frames may be smaller than it)
         return at && !ChunkAt(f, "ANMF") && (f[at + 8 + 4] += 5, true);
       }},
      {"ANMF size past its RIFF",
       [&](auto& f) {
         size_t at = ChunkAt(f, "ANMF");
         return at && (put32(f, at + 4, 0x7FFFFFF0u), true);
       }},
      {"ANMF frame outside the canvas",
       [](auto& f) {
         size_t at = ChunkAt(f, "ANMF");
         return at && (f[at + 8] = 0x70, true);  // x offset 224
       }},
  };
  for (const TTestFile& t : TestFiles()) {
    for (const auto& [name, mutate] : mutations) {
      std::vector<uint8_t> f = t.bytes;
      if (!mutate(f)) continue;
      SCOPED_TRACE(t.name + ": " + name);
      const std::string read = qvtest::ReadError(f, 0);
      EXPECT_TRUE(IsWebPMessage(read)) << read;
      const std::string anim = AnimationError(f);
      EXPECT_TRUE(IsWebPMessage(anim)) << anim;
    }
  }
}

TEST(WebPDamage, SingleByteDamageAnywhereReadsOrFailsWithTheReadersMessage) {
  // Damaged sizes may claim pictures of up to 16383 x 16383 pixels: allocating those for
  // every case would only make the sweep slow.
  qvtest::TImageLimit limit(64u << 20);
  for (const TTestFile& t : TestFiles()) {
    int refused = 0;
    for (size_t at = 0; at < t.bytes.size(); ++at) {
      std::vector<uint8_t> f = t.bytes;
      f[at] ^= 0xA5;
      const std::string read = qvtest::ReadError(f, 0);
      ASSERT_TRUE(read.empty() || IsWebPMessage(read)) << t.name << " at " << at << ": " << read;
      const std::string anim = AnimationError(f);
      ASSERT_TRUE(anim.empty() || IsWebPMessage(anim)) << t.name << " at " << at << ": " << anim;
      refused += !read.empty();
    }
    EXPECT_GT(refused, 0) << t.name;
  }
}

}  // namespace
