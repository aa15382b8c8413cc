// qvtool effect and qvtool resize --filter: the commands give the library's results, list
// every effect in their usage, and refuse wrong parameters with exit code 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/bitmap_effects.h"
#include "effects/resampler.h"
#include "test_support.h"

namespace {

// Each Files writes a 24-bit bitmap filled with pattern 11 to in.bmp in a temporary directory;
// out.bmp is where the tool is told to write.
struct Files {
  std::string dir = qvtest::TempDir();
  // in and out are built from dir, which works because dir is declared first and members are
  // initialised in declaration order.
  std::string in = dir + "/in.bmp", out = dir + "/out.bmp";
  qv::TPixelGraphic source;
  Files(int w, int h) {
    source.SetSize(w, h, 3);
    qvtest::FillPattern(source, 11);
    qvtest::WriteFileBytes(in, qvtest::SaveBytes(source, "bmp"));
  }
  int Run(const std::vector<std::string>& tail, std::string* err = nullptr) {
    std::vector<std::string> argv = {QV_QVTOOL};
    argv.insert(argv.end(), tail.begin(), tail.end());
    // The tool's path comes first in argv; standard output is not captured, and standard error
    // only when err is given.
    return qvtest::RunProgram(argv, nullptr, err);
  }
  void LoadOut(qv::TPixelGraphic& g) { qvtest::LoadBytes(g, qvtest::ReadFileBytes(out)); }
};

// Pixels are compared through GetPixelColor, so two graphics of different bit counts can still
// match.
bool SameImage(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) return false;
  return true;
}

TEST(EffectCommand, AppliesTheNamedEffectWithItsParameters) {
  Files f(23, 17);
  // The effect name is capitalised here and lower case elsewhere; both are expected to work.
  ASSERT_EQ(f.Run({"effect", f.in, f.out, "Buttonize", "depth=3", "weight=90"}), 0);
  qv::TPixelGraphic got;
  f.LoadOut(got);
  // f.source was already saved as the input, so applying the effect to it in place turns it into
  // the expected image.
  qv::Buttonize(qv::TBitmapView(f.source), 3, 90);
  EXPECT_TRUE(SameImage(got, f.source));
}

TEST(EffectCommand, SourceTargetEffectsAndDefaultsMatchTheLibrary) {
  Files f(20, 12);
  ASSERT_EQ(f.Run({"effect", f.in, f.out, "posterize"}), 0);  // levels=4
  qv::TPixelGraphic got, expected;
  f.LoadOut(got);
  // Copy24 gives expected the source's size in true colour before Posterize writes into it.
  qv::Copy24(expected, f.source);
  qv::Posterize(qv::TBitmapView(f.source), qv::TBitmapView(expected), 4);
  EXPECT_TRUE(SameImage(got, expected));

  ASSERT_EQ(f.Run({"effect", f.in, f.out, "spotlight", "amount=60", "color=#FF8000"}), 0);
  f.LoadOut(got);
  qv::TPixelGraphic lit;
  // lit starts from the input file as the tool read it.
  qvtest::LoadBytes(lit, qvtest::ReadFileBytes(f.in));
  // Without a rectangle on the command line the whole 20 x 12 image is expected to be used.
  qv::SpotLight(qv::TBitmapView(lit), 60, qv::TRect{0, 0, 20, 12}, qv::RGB(255, 128, 0));
  EXPECT_TRUE(SameImage(got, lit));
  // The corner (0, 0) lies outside the ellipse and so takes the colour #FF8000.
  EXPECT_EQ(got.GetPixelColor(0, 0), qv::RGB(255, 128, 0));
}

TEST(EffectCommand, RefusesUnknownEffectsAndParameters) {
  Files f(4, 4);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case must end with exit code 2 and put its message on standard error; amount=256 is one
  // past the byte range MakeSeamless takes.
  for (const Case& c :
       {Case{{"effect", f.in, f.out, "sparkle"}, "unknown effect sparkle"},
        Case{{"effect", f.in, f.out, "mosaic", "depth=2"}, "has no parameter depth=2"},
        Case{{"effect", f.in, f.out, "mosaic", "size"}, "has no parameter size"},
        Case{{"effect", f.in, f.out, "mosaic", "size=big"}, "size must be a whole number"},
        Case{{"effect", f.in, f.out, "makeseamless", "amount=256"}, "amount must be"},
        Case{{"effect", f.in, f.out, "oval", "color=12345"}, "color must be a colour"},
        Case{{"effect", f.in, f.out}, "effect takes IN, OUT and NAME"}}) {
    std::string err;
    EXPECT_EQ(f.Run(c.args, &err), 2) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(EffectCommand, HelpListsEveryEffect) {
  std::string out;
  // Help goes to standard output; some entries include their first parameter, so the usage must
  // show the parameters as well as the names.
  ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "--help"}, &out), 0);
  for (const char* name : {"addcolornoise amount=",
                           "addmononoise",
                           "antialias",
                           "antialiasrect x1=",
                           "splitblur",
                           "gaussianblur",
                           "grayscale",
                           "darkness",
                           "spray",
                           "mosaic size=",
                           "twist",
                           "wave amount=",
                           "interference=",
                           "style=",
                           "spotlight amount=",
                           "trace intensity=",
                           "shake factor=",
                           "shakedown",
                           "emboss",
                           "triangles",
                           "rippletooth",
                           "rippletriangle",
                           "ripplerandom",
                           "texturizeoverlap",
                           "texturizetile",
                           "heightmap",
                           "solarize threshold=",
                           "posterize levels=",
                           "makeseamless",
                           "buttonize depth=",
                           "weight=",
                           "oval color=",
                           "copy24",
                           "--filter box"})
    EXPECT_NE(out.find(name), std::string::npos) << name;
}

TEST(ResizeCommand, FilterRunsTheResamplerWithTheNamedKernel) {
  Files f(30, 20);
  ASSERT_EQ(f.Run({"resize", f.in, f.out, "11", "7", "--filter", "bspline"}), 0);
  qv::TPixelGraphic got, expected;
  f.LoadOut(got);
  expected.SetSize(11, 7, 3);
  // The command's bspline is looked up in the library as "B-Spline", and expected is sized 11 x 7
  // beforehand, as the command was asked for.
  qv::Resample(f.source, expected, *qv::FindResampleFilter("B-Spline"));
  EXPECT_TRUE(SameImage(got, expected));
}

TEST(ResizeCommand, RefusesUnknownFiltersAndFilterWithStretch) {
  Files f(4, 4);
  std::string err;
  EXPECT_EQ(f.Run({"resize", f.in, f.out, "2", "2", "--filter", "gauss"}, &err), 2);
  EXPECT_NE(err.find("--filter must be"), std::string::npos) << err;
  // Giving both --filter and --stretch is refused as well.
  EXPECT_EQ(f.Run({"resize", f.in, f.out, "2", "2", "--filter", "box", "--stretch", "fast"}, &err),
            2);
  EXPECT_NE(err.find("exclude each other"), std::string::npos) << err;
}

}  // namespace
