// The pygif decoder suite: every test's frames, composed on the logical screen, must match
// the suite's raw RGBA canvases byte for byte, with the suite's delays.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "image/core/stream.h"
#include "image/formats/gif_animation.h"
#include "test_support.h"

namespace {

using Ini = std::map<std::string, std::map<std::string, std::string>>;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

Ini ReadIni(const std::string& path) {
  Ini ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      ini[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
  }
  return ini;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!Trim(item).empty()) out.push_back(Trim(item));
  return out;
}

std::string Dir() {
  return qvtest::CorpusPath("gif/pygif/");
}

// Tests whose expectation this codec does not share, with the reason.
const std::map<std::string, std::string> kDifferent = {
    // A label without an extension class is refused when loading ("Unknown extension type").
    {"unknown-extension", "refused"},
    // Neither delays nor a looping block: the four images are drawn as one frame, the last
    // one the suite lists (it assumes a player that forces an animation).
    {"gif87a-animation", "last frame only"},
    // A width or height of 0 takes the logical screen's; the code size byte of 59 then
    // makes the frame's data invalid.
    {"image-zero-width", "refused"},
    {"image-zero-height", "refused"},
    {"image-zero-size", "refused"},
    // An index beyond the colour table shows black instead of failing the file.
    {"invalid-colors", "black"},
    // The plain text block is not drawn; its image is shown.
    {"plain-text", "image"},
    // A file without an image has no frames (the suite shows the empty screen).
    {"no-data", "no frames"},
};

class PygifTest : public ::testing::TestWithParam<std::string> {};

void ExpectFrame(const qv::TGIFAnimationFrame& frame, const Ini& ini, const std::string& name) {
  const auto& section = ini.at(name);
  auto expected = qvtest::ReadFileBytes(Dir() + section.at("pixels"));
  EXPECT_TRUE(frame.RGBA == expected) << name;
  int delay = section.count("delay") ? std::stoi(section.at("delay")) : 0;
  EXPECT_EQ(frame.Delay, delay) << name;
}

TEST_P(PygifTest, FramesMatchTheSuite) {
  const std::string test = GetParam();
  const Ini ini = ReadIni(Dir() + test + ".conf");
  const auto& config = ini.at("config");
  const std::vector<std::string> frames = Split(config.at("frames"));
  auto bytes = qvtest::ReadFileBytes(Dir() + config.at("input"));
  qv::TReadOnlyMemoryStream stream(bytes.data(), bytes.size());
  auto different = kDifferent.find(test);
  if (different != kDifferent.end() && different->second == "refused") {
    EXPECT_THROW(qv::LoadGIFAnimation(stream), qv::EGIFError);
    return;
  }
  qv::TGIFAnimation anim;
  try {
    anim = qv::LoadGIFAnimation(stream);
  } catch (const qv::EGIFError& e) {
    EXPECT_TRUE(frames.empty()) << "refused: " << e.what();
    return;
  }
  if (different != kDifferent.end() && different->second == "no frames") {
    EXPECT_TRUE(anim.Frames.empty());
    return;
  }
  if (different != kDifferent.end()) {
    ASSERT_EQ(anim.Frames.size(), 1u);
    if (different->second == "last frame only") ExpectFrame(anim.Frames[0], ini, frames.back());
    return;
  }
  ASSERT_EQ(anim.Frames.size(), frames.size());
  EXPECT_EQ(anim.Width, std::stoi(config.at("width")));
  EXPECT_EQ(anim.Height, std::stoi(config.at("height")));
  for (size_t i = 0; i < frames.size(); ++i) ExpectFrame(anim.Frames[i], ini, frames[i]);
  // The suite writes "infinite" for a stored 0 and 0 for a file without a looping block.
  const std::string loop = config.at("loop-count");
  EXPECT_EQ(anim.LoopCount, loop == "infinite" ? 0 : loop == "0" ? -1 : std::stoi(loop));
}

std::vector<std::string> Tests() {
  std::vector<std::string> names;
  std::ifstream in(Dir() + "TESTS");
  for (std::string line; std::getline(in, line);)
    if (!Trim(line).empty()) names.push_back(Trim(line));
  return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Suite, PygifTest, ::testing::ValuesIn(Tests()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PygifTest);

}  // namespace
