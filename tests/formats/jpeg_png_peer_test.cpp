// Cross-checks with peer tools when they are installed (ImageMagick's convert, libjpeg-turbo's
// djpeg): files written here read the same there, and peer decodes of the corpus match ours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "image/formats/jpeg_format.h"
#include "jpeg_png_fixtures.h"

namespace {

// The tool's path on PATH, or empty.
std::string FindTool(const std::string& name) {
  // Without PATH, the search falls back to /usr/bin and /bin.
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // Splits on ':'. Since start <= size, a trailing empty entry is still tried, and an empty entry
  // yields "/name".
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// The picture a peer tool decodes, as a PNM file it writes. djpeg ends with 2 after a
// warning about damaged data, having written the picture all the same.
qvtest::Pnm PeerDecode(const std::vector<std::string>& command, const std::string& out,
                       bool warned = false) {
  std::string err;
  // djpeg must exit with 2 for the damaged files and 0 otherwise, and its error output is shown on
  // a mismatch. An unreadable PNM parses to empty data, for which MaxDifference returns -1.
  EXPECT_EQ(qvtest::RunProgram(command, nullptr, &err), warned ? 2 : 0) << err;
  return qvtest::ParsePnm(qvtest::ReadFileBytes(out));
}

class PeerTools : public ::testing::Test {
 protected:
  void RequireTool(const std::string& name, std::string& path) {
    // Finds the tool on PATH and stores the path in the caller's string; a missing tool marks the
    // test skipped.
    path = FindTool(name);
    if (path.empty()) GTEST_SKIP() << name << " is not installed";
  }
  // Each test gets the directory from TempDir, and the files written there reuse fixed names.
  std::string dir_ = qvtest::TempDir();
};

TEST_F(PeerTools, JpegsWrittenHereReadTheSameInImageMagick) {
  std::string convert;
  RequireTool("convert", convert);
  qv::TPixelGraphic colour, grey;
  qvtest::FillGradient(colour, 77, 51);
  qvtest::LoadBytes(grey, qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_grey.jpg")));
  bool saved = qv::JPEGProgressive;
  // Covers baseline and progressive writing for both a colour gradient and a grey picture. Our own
  // reload of the saved file must match convert's decode exactly.
  for (bool progressive : {false, true}) {
    qv::JPEGProgressive = progressive;
    for (qv::TPixelGraphic* g : {&colour, &grey}) {
      std::string file = dir_ + "/ours.jpg", out = dir_ + "/magick.pnm";
      g->SaveToFile(file);
      qv::TPixelGraphic ours;
      ours.LoadFromFile(file);
      qvtest::Pnm theirs = PeerDecode({convert, file, out}, out);
      EXPECT_EQ(qvtest::MaxDifference(ours, theirs), 0) << progressive << " " << g->BitCount();
    }
  }
  // Puts back the progressive setting saved before the loop.
  qv::JPEGProgressive = saved;
}

TEST_F(PeerTools, PngsWrittenHereReadTheSameInImageMagick) {
  std::string convert;
  RequireTool("convert", convert);
  struct Case {
    int bitCountNum;
    qv::TPaletteIdent ident;
  };
  // Each bit count with each palette kind is written as PNG, and convert's decode must equal the
  // pixels in memory exactly.
  for (Case c : {Case{0, qv::pBlackWhite}, Case{1, qv::pSys16}, Case{1, qv::pGray16},
                 Case{2, qv::pGray256}, Case{2, qv::pSpecial216}, Case{3, qv::pTrueColor}}) {
    SCOPED_TRACE(c.ident);
    qv::TPixelGraphic g;
    g.SetSize(29, 17, c.bitCountNum);
    g.SetPaletteIdent(c.ident);
    qvtest::FillPattern(g, 9);
    std::string file = dir_ + "/ours.png", out = dir_ + "/magick.ppm";
    g.SaveToFile(file);
    EXPECT_EQ(qvtest::MaxDifference(g, PeerDecode({convert, file, out}, out)), 0);
  }
}

TEST_F(PeerTools, CorpusJpegsReadAsDjpegDecodesThem) {
  std::string djpeg;
  RequireTool("djpeg", djpeg);
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* name;
    bool damaged;
  };
  for (Case c : {Case{"hopper.jpg", false}, Case{"hopper_gray.jpg", false},
                 Case{"pil_sample_rgb.jpg", false}, Case{"hopper_16bit_qtables.jpg", false},
                 Case{"app13-multiple.jpg", false}, Case{"icc-after-SOF.jpg", false},
                 Case{"junk_jpeg_header.jpg", true}, Case{"jpeg_ff00_header.jpg", true},
                 Case{"truncated_app14.jpg", true}}) {
    SCOPED_TRACE(c.name);
    std::string file = qvtest::CorpusPath(std::string("pillow/jpeg/") + c.name);
    std::string out = dir_ + "/djpeg.pnm";
    // "-dct int" picks the accurate integer DCT, the same method the reader uses by default.
    qvtest::Pnm theirs =
        PeerDecode({djpeg, "-dct", "int", "-pnm", "-outfile", out, file}, out, c.damaged);
    qv::TPixelGraphic ours;
    qvtest::LoadBytes(ours, qvtest::ReadFileBytes(file));
    EXPECT_EQ(qvtest::MaxDifference(ours, theirs), 0);
  }
}

}  // namespace
