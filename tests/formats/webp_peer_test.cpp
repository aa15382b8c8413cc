// Cross-checks with libwebp's own tools and ImageMagick, when installed: files written by
// cwebp and img2webp read here with the pixels dwebp gives (exactly: the same decoder with
// the same upsampling, for lossy files too), files written here read the same in dwebp and
// ImageMagick, and qvtool writes byte for byte what cwebp writes with the same settings.
#include <gtest/gtest.h>

#include "image/core/stream.h"
#include "image/formats/webp_animation.h"
#include "jpeg_png_fixtures.h"
#include "webp_test_files.h"

namespace {

using qvtest::TRGBAPicture;

// dir_ is set from qvtest::TempDir() when the fixture is built; each helper writes under it with
// fixed names, so a second call with the same name overwrites the first one's file.
class WebPPeers : public ::testing::Test {
 protected:
  // An empty path from PeerToolPath is taken as "not installed" and marks the test skipped, naming
  // that tool.
  void Require(std::initializer_list<const char*> tools) {
    for (const char* t : tools)
      if (qvtest::PeerToolPath(t).empty()) GTEST_SKIP() << t << " is not installed";
  }
  // Runs a tool by name; the test fails with its error output when it does not succeed.
  void Run(std::vector<std::string> argv) {
    // The bare tool name is swapped for its resolved path, so the failure message shows the path
    // that was run.
    argv[0] = qvtest::PeerToolPath(argv[0]);
    std::string err;
    // Standard output is not captured here, only the error text; a non-zero exit status fails the
    // test with that text.
    ASSERT_EQ(qvtest::RunProgram(argv, nullptr, &err), 0) << argv[0] << ": " << err;
  }
  // dwebp writes a PAM file, which keeps the alpha channel, and that file is parsed back as RGBA;
  // every call reuses the same output path.
  TRGBAPicture Dwebp(const std::string& file) {
    const std::string out = dir_ + "/dwebp.pam";
    Run({"dwebp", "-quiet", file, "-pam", "-o", out});
    return qvtest::ParsePam(qvtest::ReadFileBytes(out));
  }
  std::string Png(const std::string& name, const TRGBAPicture& p) {
    const std::string file = dir_ + "/" + name + ".png";
    // A failed write is recorded as a non-fatal failure, so the caller still gets the path.
    EXPECT_TRUE(qvtest::WritePngFile(file, p));
    return file;
  }
  std::string dir_ = qvtest::TempDir();
};

TEST_F(WebPPeers, FilesWrittenByCwebpReadAsDwebpDecodesThem) {
  Require({"cwebp", "dwebp"});
  const std::string opaque = Png("opaque", qvtest::MakeTestPicture(61, 43, false));
  const std::string transparent = Png("transparent", qvtest::MakeTestPicture(61, 43, true));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const std::string* input;
  };
  // With -exact, cwebp keeps the colour under fully transparent pixels, the same way the lossless
  // alpha case is encoded.
  const Case cases[] = {
      {"lossy", {"-q", "75"}, &opaque},
      {"lossy sharp", {"-q", "90", "-sharp_yuv", "-m", "6"}, &opaque},
      {"lossless", {"-lossless"}, &opaque},
      {"lossy alpha", {"-q", "60"}, &transparent},
      {"lossy, lossy alpha", {"-q", "50", "-alpha_q", "40"}, &transparent},
      {"lossless alpha", {"-lossless", "-exact"}, &transparent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes to the same path, so each run of cwebp replaces the file from the previous
    // case before it is read.
    const std::string file = dir_ + "/cwebp.webp";
    std::vector<std::string> argv = {"cwebp", "-quiet"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The options go before the input file and -o output, as cwebp's argument order expects.
    argv.insert(argv.end(), {*c.input, "-o", file});
    Run(argv);
    const TRGBAPicture theirs = Dwebp(file);
    // Each decode is composed onto both black and a strong magenta, and dwebp's picture onto the
    // same colour; a zero difference on both backgrounds means the alpha agrees as well as the
    // colour.
    for (qv::TRGB background : {qv::RGB(0, 0, 0), qv::RGB(200, 10, 120)}) {
      qv::TPixelGraphic ours;
      ours.BackgroundPixel = background;
      qvtest::LoadBytes(ours, qvtest::ReadFileBytes(file), "webp");
      EXPECT_EQ(qvtest::MaxComposedDifference(ours, theirs, background), 0);
    }
  }
}

TEST_F(WebPPeers, AnimationsFromImg2webpShowTheirFrames) {
  Require({"img2webp", "webpmux", "dwebp"});
  std::vector<TRGBAPicture> frames = {qvtest::MakeTestPicture(40, 30, true),
                                      qvtest::MakeTestPicture(40, 30, false),
                                      qvtest::MakeTestPicture(40, 30, true)};
  // The patch covers x 10 to 24 and y 5 to 14, setting alpha to 255 and the first channel to 0.
  for (int y = 5; y < 15; ++y)  // a moving patch, so that later frames are partial
    for (int x = 10; x < 25; ++x) frames[2].At(x, y, 3) = 255, frames[2].At(x, y, 0) = 0;
  std::vector<std::string> pngs;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string name = "frame";
    name += std::to_string(i);  // (appending sidesteps a false -Wrestrict of GCC 12)
    pngs.push_back(Png(name, frames[i]));
  }
  const qv::TRGB background = qv::RGB(60, 70, 80);
  const std::string lossless = dir_ + "/lossless.webp", lossy = dir_ + "/lossy.webp";
  // Each -d applies to the frames after it: pngs[0] lasts 80 ms, and pngs[1] and pngs[2] both last
  // 120 ms.
  Run({"img2webp", "-loop", "2", "-lossless", "-d", "80", pngs[0], "-d", "120", pngs[1], pngs[2],
       "-o", lossless});
  // The lossy animation starts with the opaque pngs[1], so its first frame is the full picture
  // that webpmux extracts below.
  Run({"img2webp", "-lossy", "-q", "80", pngs[1], pngs[0], "-o", lossy});

  const std::vector<uint8_t> bytes = qvtest::ReadFileBytes(lossless);
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  const qv::TGIFAnimation anim = qv::LoadWebPAnimation(s);
  EXPECT_EQ(anim.LoopCount, 2);
  ASSERT_EQ(anim.Frames.size(), 3u);
  // Delays are in hundredths of a second: 80 ms gives 8 and 120 ms gives 12.
  const int delays[] = {8, 12, 12};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(anim.Frames[i].Delay, delays[i]);
    // Lossless frames show their source, up to the colour of fully transparent pixels.
    qv::TPixelGraphic shown;
    // Each frame is composed by hand onto 60, 70, 80, the components of background, into a
    // 3-channel graphic; frames[i] is composed onto the same colour, so the colour under fully
    // transparent pixels does not count.
    shown.SetSize(anim.Width, anim.Height, 3);
    for (int y = 0; y < anim.Height; ++y)
      for (int x = 0; x < anim.Width; ++x) {
        // Frames are canvas-sized RGBA, four bytes per pixel, addressed as (y * Width + x) * 4.
        const uint8_t* p = &anim.Frames[i].RGBA[(static_cast<size_t>(y) * anim.Width + x) * 4];
        shown.SetPixelColor(x, y,
                            qv::RGB(qvtest::ComposeReference(p[0], p[3], 60),
                                    qvtest::ComposeReference(p[1], p[3], 70),
                                    qvtest::ComposeReference(p[2], p[3], 80)));
      }
    EXPECT_EQ(qvtest::MaxComposedDifference(shown, frames[i], background), 0);
    qv::TPixelGraphic read;
    read.BackgroundPixel = background;
    // A new stream over the same bytes, starting from the beginning; the third argument of
    // LoadFromStream picks frame i, so the single-image path must show the same frames as
    // LoadWebPAnimation.
    qv::TReadOnlyMemoryStream again(bytes.data(), bytes.size());
    read.LoadFromStream(again, "", static_cast<int>(i));
    EXPECT_EQ(qvtest::MaxComposedDifference(read, frames[i], background), 0);
  }
  // An opaque first frame is a whole picture: dwebp decodes it alike.
  const std::string first = dir_ + "/first.webp";
  Run({"webpmux", "-get", "frame", "1", lossy, "-o", first});
  qv::TPixelGraphic ours;
  // Loading the animation without an index must give its first frame.
  ours.LoadFromFile(lossy);
  EXPECT_EQ(qvtest::MaxComposedDifference(ours, Dwebp(first)), 0);
  qv::TImageInfo info;
  qv::TFileStream f(lossy, qv::TFileMode::OpenRead);
  qv::TWebPFileFormatReader().GetInfo(f, 0, info);
  EXPECT_EQ(info.ImageCount, 2);
  // Both lossy frames are opaque, yet the subformat is expected to report alpha.
  EXPECT_EQ(info.SubFormat, "animation, alpha");
}

TEST_F(WebPPeers, FilesWrittenHereReadTheSameInDwebpAndImageMagick) {
  Require({"dwebp", "convert"});
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 77, 51);
  // Every third pixel of row 20 turns yellow, adding sharp colour edges to the gradient.
  for (int x = 0; x < 77; x += 3) g.SetPixelColor(x, 20, qv::RGB(255, 255, 0));
  for (bool lossless : {true, false}) {
    SCOPED_TRACE(lossless);
    // The settings hold for this loop pass only, so SaveToFile writes at quality 85 in the current
    // mode and the library-wide values come back afterwards.
    qvtest::TWebPSettings settings(85, lossless);
    const std::string file = dir_ + "/ours.webp", magick = dir_ + "/magick.pam";
    g.SaveToFile(file);
    qv::TPixelGraphic back;
    back.LoadFromFile(file);
    if (lossless) {
      // Only the lossless round trip must be exact; the lossy file is checked only against the
      // other decoders.
      EXPECT_EQ(qvtest::MaxDifference(g, back), 0);
    }
    EXPECT_EQ(qvtest::MaxComposedDifference(back, Dwebp(file)), 0);
    // The PAM: prefix tells ImageMagick the output format, whatever the file name says.
    Run({"convert", file, "PAM:" + magick});
    EXPECT_EQ(qvtest::MaxComposedDifference(back, qvtest::ParsePam(qvtest::ReadFileBytes(magick))),
              0);
  }
}

TEST_F(WebPPeers, QvtoolWritesWhatCwebpWritesWithTheSameSettings) {
  Require({"cwebp"});
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 64, 40);
  const std::string png = dir_ + "/in.png";  // read alike by both: 8-bit RGB, no gamma
  ASSERT_TRUE(qvtest::WritePngFile(png, qvtest::PictureOf(g)));
  struct Case {
    std::vector<std::string> ours, theirs;
    const char* subFormat;
  };
  const Case cases[] = {
      {{}, {}, "lossy"},  // both default to quality 75
      {{"--quality", "30"}, {"-q", "30"}, "lossy"},
      {{"--quality", "100"}, {"-q", "100"}, "lossy"},
      {{"--lossless"}, {"-lossless"}, "lossless"},
      {{"--lossless", "--quality", "10"}, {"-lossless", "-q", "10"}, "lossless"},
  };
  for (const Case& c : cases) {
    // The trace is labelled with the last cwebp option, or "defaults" when there are no options.
    SCOPED_TRACE(c.theirs.empty() ? "defaults" : c.theirs.back());
    const std::string ours = dir_ + "/q.webp", theirs = dir_ + "/c.webp";
    // qvtool takes its options after the input and output paths.
    std::vector<std::string> qvtool = {QV_QVTOOL, "convert", png, ours};
    qvtool.insert(qvtool.end(), c.ours.begin(), c.ours.end());
    std::string err, out;
    ASSERT_EQ(qvtest::RunProgram(qvtool, nullptr, &err), 0) << err;
    std::vector<std::string> cwebp = {"cwebp", "-quiet"};
    cwebp.insert(cwebp.end(), c.theirs.begin(), c.theirs.end());
    cwebp.insert(cwebp.end(), {png, "-o", theirs});
    Run(cwebp);
    // The two whole files must be equal, byte for byte, headers included.
    EXPECT_EQ(qvtest::ReadFileBytes(ours), qvtest::ReadFileBytes(theirs));
    ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "info", ours}, &out, &err), 0) << err;
    // The five lines must appear together and in this order; width and height are the 64x40 of the
    // gradient.
    EXPECT_NE(out.find("FormatName: WebP\nSubFormat: " + std::string(c.subFormat) +
                       "\nWidth: 64\nHeight: 40\nBitCount: 24\n"),
              std::string::npos)
        << out;
  }
}

}  // namespace
