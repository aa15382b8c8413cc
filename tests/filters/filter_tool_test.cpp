// qvtool filter: each filter on a photograph gives the library's bytes; bad settings are
// usage errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter_test_images.h"
#include "image/filters/apply_filter.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/conv_filter.h"
#include "image/filters/filter_tables.h"
#include "image/filters/grayscale_filter.h"
#include "image/filters/negative_filter.h"
#include "test_support.h"

namespace {

using namespace qv;

// Pairs one tool invocation with a factory for the library filter it should reproduce; the photo
// test runs the tool with args, applies make()'s filter to the same source in-process and compares
// the two results.
struct ToolCase {
  // args[0] is the filter name, and it also names the output file, e.g. "rgb" is written to
  // rgb.bmp.
  std::vector<std::string> args;  // NAME and settings
  // Each call builds a fresh filter, so no filter state carries from one case or test to the next.
  std::function<std::unique_ptr<TPGFilter>()> make;
  bool convolution;
};

// Builds any three-table colour filter with Table1..Table3 in argument order; the order follows
// the tool's parameters, so rgb red=20 blue=-35 becomes P(20), P(0), P(-35) with green left at
// offset 0.
template <typename F>
std::unique_ptr<TPGFilter> Tables(TFilterTable a, TFilterTable b, TFilterTable c) {
  auto f = std::make_unique<F>();
  f->Table1 = a;
  f->Table2 = b;
  f->Table3 = c;
  return f;
}

std::vector<ToolCase> Cases() {
  // The lambdas capture P by value with [=]; hue settings use HueOffsetTable instead, because h
  // and H take -180..180 where the other channels take -100..100.
  auto P = PercentOffsetTable;
  return {
      {{"negative"}, [] { return std::make_unique<TNegativeFilter>(); }, false},
      {{"grayscale", "rgbweighting=0"},
       [] {
         auto f = std::make_unique<TGrayScaleFilter>();
         // rgbweighting=0 on the command line is expected to arrive as RGBWeighting false.
         f->RGBWeighting = false;
         return f;
       },
       false},
      {{"bcg", "brightness=10", "contrast=1.5", "gamma=0.8", "usey=1"},
       [] {
         auto f = std::make_unique<TBCGFilter>();
         f->Brightness = 10;
         f->Contrast = 1.5;
         f->Gamma = 0.8;
         f->UseY = true;
         return f;
       },
       false},
      {{"rgb", "red=20", "blue=-35"}, [=] { return Tables<TRGBFilter>(P(20), P(0), P(-35)); }, false},
      {{"cmy", "cyan=-10", "magenta=40", "yellow=5"},
       [=] { return Tables<TCMYFilter>(P(-10), P(40), P(5)); }, false},
      {{"ycbcr", "y=15", "cb=-20", "cr=30"},
       [=] { return Tables<TYCbCrFilter>(P(15), P(-20), P(30)); }, false},
      {{"hls", "h=120", "l=-10", "s=25"},
       [=] { return Tables<THLSFilter>(HueOffsetTable(120), P(-10), P(25)); }, false},
      {{"hsv", "H=-45", "S=30", "V=10"},  // names in any case
       [=] { return Tables<THSVFilter>(HueOffsetTable(-45), P(30), P(10)); }, false},
      {{"smooth"},
       [] {
         auto f = std::make_unique<TConvFilter>();
         // A bare "smooth" has no settings, so this call spells out the values the tool must fall
         // back to: Gaussian, distance on, deviation 1.3, percent 100.
         f->SetSmooth(dsGaussian, true, 1.3, 100);
         return f;
       },
       true},
      {{"sharpen", "stddeviation=0.9", "percent=60", "distributionshape=tent", "usedistance=0"},
       [] {
         auto f = std::make_unique<TConvFilter>();
         // distributionshape=tent maps to dsTent and usedistance=0 to the second argument false;
         // the unnamed rest keep their given values.
         f->SetSharpen(dsTent, false, 0.9, 60);
         return f;
       },
       true},
      {{"detail"},
       [] {
         auto f = std::make_unique<TConvFilter>();
         f->SetDetail(dsGaussian, true, 0.75, 75);
         return f;
       },
       true},
      {{"contour", "percent=300", "blackbk=1"},
       [] {
         auto f = std::make_unique<TConvFilter>();
         // blackbk=1 on the command line is expected to arrive as false in SetContour's last
         // argument; dsRect, true and 1.0 are the values the tool must use when they are not
         // given.
         f->SetContour(dsRect, true, 1.0, 300, false);
         return f;
       },
       true},
      {{"blur", "radius=3.5", "percent=40"},
       [] {
         auto f = std::make_unique<TConvFilter>();
         // Only radius and percent are set for blur; SetBlur takes no shape or distance settings.
         f->SetBlur(3.5, 40);
         return f;
       },
       true},
  };
}

// Prepends the tool path and the "filter" command, and returns the exit code; the tests expect 0
// on success, 2 for usage errors and 1 for an unreadable input, and err collects the tool's error
// output.
int RunTool(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::vector<std::string> argv = {QV_QVTOOL, "filter"};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::RunProgram(argv, nullptr, err);
}

// Sizes are asserted first because a colour comparison of different-sized images only reports a
// mismatch; an ASSERT failure here returns from this helper only, so the caller's loop goes on.
void ExpectSameColors(TPixelGraphic& a, TPixelGraphic& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  EXPECT_TRUE(qvtest::Colors(a) == qvtest::Colors(b)) << what;
}

TEST(FilterTool, EachFilterOnAPhotoGivesTheLibraryResult) {
  std::string photo = qvtest::CorpusPath("pillow/jpeg/hopper.jpg");
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  std::string dir = qvtest::TempDir();
  for (const ToolCase& c : Cases()) {
    std::string out = dir + "/" + c.args[0] + ".bmp";
    std::vector<std::string> args = {photo, out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string err;
    // The exit code is checked first so that a failing case prints the tool's own error text.
    ASSERT_EQ(RunTool(args, &err), 0) << c.args[0] << ": " << err;
    TPixelGraphic source, expected, written;
    source.LoadFromFile(photo);
    // The expected result is only meaningful for a 24-bit source, which the tool must also keep in
    // its output.
    ASSERT_EQ(source.BitCountNum(), 3);
    auto filter = c.make();
    ApplyFilter(expected, *filter, source);
    written.LoadFromFile(out);
    EXPECT_EQ(written.BitCountNum(), 3);
    ExpectSameColors(written, expected, c.args[0]);
    // Guards against a case whose filter leaves this photo unchanged, which would make the
    // equality check pass without testing anything.
    EXPECT_FALSE(qvtest::Colors(written) == qvtest::Colors(source)) << c.args[0];
  }
}

// A colour filter on a palette image must change only the palette: the indices stay the same and
// the resolution stays at BitCountNum 2.
TEST(FilterTool, PaletteImagesKeepTheirIndicesForColourFilters) {
  std::string file = qvtest::CorpusPath("pillow/bmp/hopper_rle8.bmp");
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  std::string out = qvtest::TempDir() + "/hls.bmp";
  ASSERT_EQ(RunTool({file, out, "hls", "h=60"}), 0);
  TPixelGraphic source, written;
  source.ReadWarningAction = pgwaIgnore;
  source.LoadFromFile(file);
  written.LoadFromFile(out);
  ASSERT_EQ(source.BitCountNum(), 2);
  EXPECT_EQ(written.BitCountNum(), 2);
  EXPECT_EQ(qvtest::Pixels(written), qvtest::Pixels(source));
  THLSFilter f;
  f.Table1 = HueOffsetTable(60);
  // Filtering source in place gives the expected palette colours; Table2 and Table3 keep their
  // defaults, matching a command line that gives only h.
  ApplyFilter(source, f, source);
  ExpectSameColors(written, source, "hls");
}

TEST(FilterTool, BadSettingsAreUsageErrors) {
  std::string dir = qvtest::TempDir();
  std::string in = dir + "/in.bmp";
  {
    TPixelGraphic g;
    // A 4 x 4, 24-bit random image with seed 1; its content does not matter, only that the input
    // file exists and loads.
    qvtest::MakeRandom(g, 4, 4, 3, 1);
    g.SaveToFile(in);
  }
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"sepia"}, "unknown filter sepia"},
      {{"rgb", "red=101"}, "red must be a whole number from -100 to 100"},
      {{"hls", "h=-181"}, "h must be a whole number from -180 to 180"},
      {{"smooth", "stddeviation=0.39"}, "stddeviation must be from 0.4..1.3"},
      {{"blur", "radius=nan"}, "radius must be from 0.5..5"},
      {{"contour", "percent=50"}, "percent must be a whole number from 100 to 1000"},
      {{"sharpen", "distributionshape=box"}, "distributionshape must be one of gaussian|tent|rect"},
      {{"grayscale", "rgbweighting=yes"}, "rgbweighting must be one of 0|1"},
      {{"negative", "amount=3"}, "negative has no parameter amount"},
      {{"bcg", "contrast"}, "expected PARAM=VALUE, got contrast"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {in, dir + "/out.bmp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string err;
    // Each bad setting must end with exit code 2 and an error line that begins with "qvtool: "
    // followed by the exact message.
    EXPECT_EQ(RunTool(args, &err), 2) << c.message;
    EXPECT_NE(err.find("qvtool: " + c.message), std::string::npos) << err;
  }
  std::string err;
  // With only an input and no output or filter name, the command is a usage error.
  EXPECT_EQ(RunTool({in}, &err), 2);
  // A missing input file is a run failure with exit code 1, not a usage error.
  EXPECT_EQ(RunTool({dir + "/missing.bmp", dir + "/o.bmp", "negative"}, &err), 1);
}

// The strings are matched with their exact spacing, so changing the column alignment of the help
// text breaks this test.
TEST(FilterTool, HelpListsEveryFilterWithItsParameters) {
  std::string out;
  ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "--help"}, &out), 0);
  for (const char* text :
       {"qvtool filter IN OUT NAME [PARAM=VALUE ...]", "negative", "grayscale  rgbweighting=0|1 [1]",
        "contrast=0.2..5 [1]", "usey=0|1 [0]", "rgb        red=-100..100 [0]", "cmy", "ycbcr",
        "hls        h=-180..180 [0]", "hsv", "smooth     stddeviation=0.4..1.3 [1.3]",
        "sharpen", "detail", "percent=100..1000 [100]", "blackbk=0|1 [0]",
        "blur       radius=0.5..5 [2.5] percent=10..100 [100]"})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

}  // namespace
