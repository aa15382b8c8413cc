// Damaged HEIF files: every truncation of every kind of test file, and damage to the
// container (box names and sizes, item properties), fails with the reader's own "HEIF: "
// message (boxes libheif can do without, such as 'hdlr', or sizes it does not rely on, such
// as the last 'mdat' box's, are left out); a sweep of single-byte damage everywhere either reads or
// fails that way (damage inside the coded picture need not be detectable). Run under the sanitizer
// build as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "heif_test_files.h"

// x265 keeps a few blocks until the process ends, and libheif's AV1 path through dav1d loses a
// few bytes on some damaged streams (plain libheif calls show it too): the libraries', not the
// reader's, whose own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libdav1d.so\n";
}

namespace {

struct TTestFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<TTestFile> TestFiles() {
  std::vector<TTestFile> files;
  if (!qvtest::HaveHeifEncoder(heif_compression_HEVC) ||
      !qvtest::HaveHeifEncoder(heif_compression_AV1))
    return files;
  qvtest::THeifEncoding hevc, av1, turned;
  av1.format = heif_compression_AV1;
  turned.format = heif_compression_AV1;
  turned.lossless = true;
  turned.chroma = "444";
  turned.orientation = heif_orientation_rotate_90_cw_then_flip_vertically;
  files.push_back(
      {"HEIC", qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(30, 20, false), hevc)});
  files.push_back({"HEIC 10 bit alpha",
                   qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(30, 20, true, 1023), hevc)});
  files.push_back(
      {"AVIF alpha", qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(30, 20, true), av1)});
  files.push_back({"AVIF 12 bit",
                   qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(30, 20, false, 4095), av1)});
  files.push_back({"AVIF lossless turned",
                   qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(30, 20, false), turned)});
  return files;
}

bool IsHeifMessage(const std::string& text) {
  return text.rfind("HEIF: ", 0) == 0;
}

// Offset of the first box type `type` anywhere in the file (boxes nest), or 0.
size_t BoxAt(const std::vector<uint8_t>& f, const std::string& type) {
  auto at = std::search(f.begin() + 4, f.end(), type.begin(), type.end());
  return at == f.end() ? 0 : static_cast<size_t>(at - f.begin()) - 4;
}

class HeifDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = TestFiles();
    if (files_.empty()) GTEST_SKIP() << "libheif lacks the x265 or libaom encoder";
    for (const auto& t : files_) ASSERT_EQ(qvtest::HeifReadError(t.bytes), "") << t.name;
  }
  std::vector<TTestFile> files_;
};

TEST_F(HeifDamage, EveryTruncationFailsWithTheReadersMessage) {
  for (const TTestFile& t : files_) {
    for (size_t cut : qvtest::TruncationPoints(t.bytes.size())) {
      SCOPED_TRACE(t.name + " cut at " + std::to_string(cut));
      std::vector<uint8_t> part(t.bytes.begin(),
                                t.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      const std::string read = qvtest::HeifReadError(part);
      EXPECT_TRUE(IsHeifMessage(read)) << read;
    }
  }
}

TEST_F(HeifDamage, DamagedContainersFailWithTheReadersMessage) {
  using TMutation = std::function<bool(std::vector<uint8_t>&)>;  // false: not applicable
  auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  auto rename = [](const char* type) {
    return TMutation([type](std::vector<uint8_t>& f) {
      size_t at = BoxAt(f, type);
      return at && (f[at + 4] = 'X', true);
    });
  };
  auto resize = [&](const char* type, uint32_t size) {
    return TMutation([&put32, type, size](std::vector<uint8_t>& f) {
      size_t at = BoxAt(f, type);
      return at && (put32(f, at, size), true);
    });
  };
  const std::pair<std::string, TMutation> mutations[] = {
      {"ftyp renamed", rename("ftyp")},
      {"meta renamed", rename("meta")},
      {"pitm renamed", rename("pitm")},
      {"iloc renamed", rename("iloc")},
      {"iinf renamed", rename("iinf")},
      {"iprp renamed", rename("iprp")},
      {"ipma renamed", rename("ipma")},
      {"hvcC renamed", rename("hvcC")},
      {"av1C renamed", rename("av1C")},
      {"meta size huge", resize("meta", 0xFFFFFFF0u)},
      {"iloc size 9", resize("iloc", 9)},
      {"ipco size huge", resize("ipco", 0x7FFFFFFFu)},
      {"ispe size over libheif's limits",
       [&](auto& f) {
         size_t at = BoxAt(f, "ispe");
         return at && (put32(f, at + 12, 0x7FFFFFFFu), put32(f, at + 16, 0x7FFFFFFFu), true);
       }},
      {"primary item missing",
       [](auto& f) {
         size_t at = BoxAt(f, "pitm");
         return at && (f[at + 13] ^= 0x40, true);
       }},
  };
  for (const TTestFile& t : files_) {
    for (const auto& [name, mutate] : mutations) {
      std::vector<uint8_t> f = t.bytes;
      if (!mutate(f)) continue;
      SCOPED_TRACE(t.name + ": " + name);
      const std::string read = qvtest::HeifReadError(f);
      EXPECT_TRUE(IsHeifMessage(read)) << read;
    }
  }
}

TEST_F(HeifDamage, SingleByteDamageAnywhereReadsOrFailsWithTheReadersMessage) {
  // Damaged sizes may claim huge pictures: allocating those for every case would only make
  // the sweep slow.
  qvtest::TImageLimit limit(64u << 20);
  for (const TTestFile& t : files_) {
    int refused = 0;
    for (size_t at = 0; at < t.bytes.size(); ++at) {
      std::vector<uint8_t> f = t.bytes;
      f[at] ^= 0xA5;
      const std::string read = qvtest::HeifReadError(f);
      ASSERT_TRUE(read.empty() || IsHeifMessage(read)) << t.name << " at " << at << ": " << read;
      const std::string info = qvtest::HeifInfoError(f);
      ASSERT_TRUE(info.empty() || IsHeifMessage(info)) << t.name << " at " << at << ": " << info;
      refused += !read.empty();
    }
    EXPECT_GT(refused, 0) << t.name;
  }
}

}  // namespace
