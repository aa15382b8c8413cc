// The colour filters one colour at a time, and their row form against the colour form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>

#include "filter_test_images.h"
#include "image/core/exceptions.h"
#include "image/filters/apply_filter.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/filter_tables.h"
#include "image/filters/grayscale_filter.h"
#include "image/filters/negative_filter.h"

namespace {

using namespace qv;

// Runs one colour through a filter between Start and Finish, the order FilterColor needs, so a
// test can check single colours without building an image.
TRGB Filtered(TPGFilter& f, TRGB c) {
  TPixelGraphic g;  // the filters only read their source's pixels, never at this level
  f.Start(&g);
  TRGB out = f.FilterColor(c);
  f.Finish();
  return out;
}

// The expected colour shows each channel becomes 255 minus itself, so 100 turns into 155; applied
// in place twice, the filter must restore the random image exactly.
TEST(NegativeFilter, InvertsEachChannelAndTwiceGivesTheImageBack) {
  TNegativeFilter f;
  EXPECT_EQ(Filtered(f, RGB(0, 100, 255)), RGB(255, 155, 0));
  TPixelGraphic g, original;
  qvtest::MakeRandom(g, 23, 9, 3, 5);
  original.Assign(&g);
  ApplyFilter(g, f, g);
  // Without this check, a filter that changed nothing would also pass the final comparison.
  EXPECT_NE(qvtest::Colors(g), qvtest::Colors(original));
  ApplyFilter(g, f, g);
  EXPECT_EQ(qvtest::Colors(g), qvtest::Colors(original));
}

// Weighted pure channels give 76, 149 and 29, which add up to 254, yet weighted white must still
// come out at 255; unweighted, a pure channel gives 255/3 = 85 and (10 + 20 + 31)/3 = 20.3 gives
// 20.
TEST(GrayScaleFilter, WeightedAndPlainGreys) {
  struct Case {
    TRGB color;
    bool weighting;
    uint32_t gray;
  } cases[] = {
      {RGB(255, 0, 0), true, 76},      {RGB(255, 0, 0), false, 85},
      {RGB(0, 255, 0), true, 149},     {RGB(0, 0, 255), true, 29},
      {RGB(255, 255, 255), true, 255}, {RGB(255, 255, 255), false, 255},
      {RGB(10, 20, 31), false, 20},
  };
  for (const Case& c : cases) {
    // Each case gets a new filter, so one case's weighting flag cannot carry into the next.
    TGrayScaleFilter f;
    f.RGBWeighting = c.weighting;
    EXPECT_EQ(Filtered(f, c.color), RGB(c.gray, c.gray, c.gray)) << std::hex << c.color;
  }
}

// Brightness 0 with contrast and gamma 1 must build the identity table, checked entry by entry,
// and colours must pass unchanged whether or not UseY is set.
TEST(BCGFilter, NeutralSettingsKeepEveryChannel) {
  for (bool useY : {false, true}) {
    TBCGFilter f;
    f.UseY = useY;
    f.Brightness = 0;
    f.Contrast = 1.0;
    f.Gamma = 1.0;
    f.BuildTable();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(f.Table[i], i);
    for (TRGB c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 200, 99), RGB(255, 0, 128)})
      EXPECT_EQ(Filtered(f, c), c) << useY;
  }
}

// PowerOfFive(p) is 5 to the power p/100, as the last checks of FilterTables show, so the gamma
// here is about 2.236 and the contrast below is 5.
TEST(BCGFilter, BrightnessContrastAndGammaTables) {
  TBCGFilter f;
  f.Brightness = 100;
  f.BuildTable();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(f.Table[i], 255) << i;
  f.Brightness = 0;
  f.Gamma = PowerOfFive(50);
  f.BuildTable();
  // The curve pulls the middle entry down from 128 to 55, while the ends 0 and 255 stay where they
  // are.
  EXPECT_EQ(f.Table[128], 55);
  EXPECT_EQ(f.Table[0], 0);
  EXPECT_EQ(f.Table[255], 255);
  // Contrast 5 pushes everything below the middle to 0 and above it to 255.
  f.Gamma = 1;
  f.Contrast = PowerOfFive(100);
  f.BuildTable();
  EXPECT_EQ(f.Table[100], 0);
  EXPECT_EQ(f.Table[160], 255);
}

TEST(BCGFilter, StartRebuildsTheTableFromTheParameters) {
  TBCGFilter f;
  TPixelGraphic g;
  qvtest::MakeRandom(g, 4, 4, 3, 1);
  f.Brightness = -100;  // takes effect at the next application
  ApplyFilter(g, f, g);
  // A new TBCGFilter copies colours (see IdentitySettingsCopyColors). An all-black result
  // therefore proves that Start rebuilt the table from Brightness -100 without any BuildTable
  // call.
  for (TRGB c : qvtest::Colors(g)) EXPECT_EQ(c, 0u);
}

// A NaN contrast must still yield a table, here all zeros. An infinite contrast must keep 0 and
// 255 at the ends.
TEST(BCGFilter, NonFiniteParametersGiveATableNotACrash) {
  TBCGFilter f;
  f.Contrast = std::numeric_limits<double>::quiet_NaN();
  f.BuildTable();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(f.Table[i], 0);
  f.Contrast = std::numeric_limits<double>::infinity();
  f.BuildTable();
  EXPECT_EQ(f.Table[255], 255);
  EXPECT_EQ(f.Table[0], 0);
}

// Halves round to the even neighbour (0.5 to 0, 2.5 to 2), results clamp to 0..255 and NaN gives
// 0. The value 127.49999999999999 lies just below a half and must not round up.
TEST(RoundClampByte, HalvesGoToEvenAndEndsAreLimited) {
  struct {
    double v;
    int out;
  } cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},  {254.5, 254}, {255.5, 255}, {-0.5, 0},
               {-0.7, 0},  {-1e300, 0},  {1e300, 255}, {127.49999999999999, 127},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (auto c : cases) EXPECT_EQ(RoundClampByte(c.v), c.out) << c.v;
  // The fixed seed keeps the run repeatable, and the range -2 to 258 crosses both clamps. In the
  // default rounding mode std::rint rounds halves to even, which makes it the reference for both
  // the double and long double overloads.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> any(-2, 258);
  for (int i = 0; i < 100000; ++i) {
    double v = any(rng);
    double r = std::min(255.0, std::max(0.0, std::rint(v)));
    ASSERT_EQ(RoundClampByte(v), static_cast<int>(r)) << v;
    ASSERT_EQ(RoundClampByte(static_cast<long double>(v)), static_cast<int>(r)) << v;
  }
}

// 50 percent lifts entry 0 to 127 and pushes 200 past the top to 255, while -10 percent takes 10
// below 0. The ends clamp; they do not wrap.
TEST(FilterTables, PercentAndHueOffsets) {
  EXPECT_EQ(PercentOffsetTable(50)[0], 127);
  EXPECT_EQ(PercentOffsetTable(50)[200], 255);
  EXPECT_EQ(PercentOffsetTable(-10)[10], 0);
  EXPECT_EQ(PercentOffsetTable(-10)[100], 75);
  EXPECT_EQ(PercentOffsetTable(100)[0], 255);
  EXPECT_EQ(PercentOffsetTable(-100)[255], 0);
  // Hue offsets use 256 steps per turn and wrap. 120 degrees is 120·256/360 = 85.3, so 85, and
  // entry 200 becomes 285 - 256 = 29; -180 gives -128, which wraps to 128.
  EXPECT_EQ(HueOffsetTable(120)[0], 85);
  EXPECT_EQ(HueOffsetTable(120)[200], 29);
  EXPECT_EQ(HueOffsetTable(-180)[0], 128);
  EXPECT_EQ(HueOffsetTable(-1)[0], 0);  // -256/360 truncates to 0
  // -512/360 truncates to -1, which wraps to 255.
  EXPECT_EQ(HueOffsetTable(-2)[0], 255);
  EXPECT_EQ(HueOffsetTable(480)[0], 85);  // 480 wraps to 120
  struct {
    int in, out;
  } wraps[] = {{270, -90}, {-200, 160}, {180, 180}, {-180, -180}, {540, 180}, {721, 1}};
  // Settings wrap into -180..180 and keep both ends as given: 270 becomes -90, -200 becomes 160
  // and 721 becomes 1.
  for (auto w : wraps) EXPECT_EQ(WrapHueSetting(w.in), w.out) << w.in;
  // Both values fit 5 to the power p/100: 5^-1 = 0.2 and 5^0.5 = 2.236.
  EXPECT_NEAR(PowerOfFive(-100), 0.2, 1e-12);
  EXPECT_NEAR(PowerOfFive(50), 2.2360679774997896, 1e-12);
}

TEST(RGBAndCMYFilters, FullOffsetsGiveWhiteAndBlack) {
  TRGBFilter rgb;
  TCMYFilter cmy;
  // Full offsets saturate RGB to white and CMY to black, whatever the starting colour.
  rgb.Table1 = rgb.Table2 = rgb.Table3 = PercentOffsetTable(100);
  cmy.Table1 = cmy.Table2 = cmy.Table3 = PercentOffsetTable(100);
  for (TRGB c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 128, 254)}) {
    EXPECT_EQ(Filtered(rgb, c), RGB(255, 255, 255));
    EXPECT_EQ(Filtered(cmy, c), RGB(0, 0, 0));
  }
  TCMYFilter cyan;  // more cyan is less red only
  cyan.Table1 = PercentOffsetTable(20);
  // 20 percent of 255 is 51, taken off red only: 200 - 51 = 149.
  EXPECT_EQ(Filtered(cyan, RGB(200, 100, 50)), RGB(149, 100, 50));
}

TEST(HLSFilter, HueShiftOfPureRed) {
  THLSFilter f;
  f.Table1 = HueOffsetTable(120);
  // An offset of 85 of 256 steps is 119.53125 degrees, just short of 120, so a little red (2) is
  // left in what would be pure green.
  EXPECT_EQ(Filtered(f, RGB(255, 0, 0)), RGB(2, 255, 0));
  f.Table1 = HueOffsetTable(0);
  EXPECT_EQ(Filtered(f, RGB(200, 100, 50)), RGB(200, 100, 50));
}

TEST(HLSFilter, LightnessOffsetOfAGrey) {
  THLSFilter f;
  f.Table2 = PercentOffsetTable(50);
  // 227 is 100 plus the 127 this table adds at entry 0.
  EXPECT_EQ(Filtered(f, RGB(100, 100, 100)), RGB(227, 227, 227));
}

// Greys have zero saturation, so with random tables the three output channels must stay equal at
// every grey level in both models.
TEST(HLSAndHSVFilters, GreysStayGreyWhateverTheTables) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    THLSFilter hls;
    THSVFilter hsv;
    for (auto* t : {&hls.Table1, &hls.Table2, &hls.Table3, &hsv.Table1, &hsv.Table2, &hsv.Table3})
      for (auto& e : *t) e = static_cast<uint8_t>(rng());
    for (int v = 0; v < 256; ++v) {
      for (TPGFilter* f : {static_cast<TPGFilter*>(&hls), static_cast<TPGFilter*>(&hsv)}) {
        TRGB c = Filtered(*f, RGB(v, v, v));
        ASSERT_EQ(GetRValue(c), GetGValue(c)) << v;
        ASSERT_EQ(GetGValue(c), GetBValue(c)) << v;
      }
    }
  }
}

// When two channels share the maximum, the hue follows the first of them in red, green, blue
// order, so yellow gives 60 and cyan gives 180. (1, 0, 0.5) gives a negative angle that wraps to
// 330.
TEST(ColorConversions, HueTiesAndZeroSaturation) {
  double h, l, s;
  RGBToHLS(1, 1, 0, h, l, s);  // red and green tie: red wins
  EXPECT_DOUBLE_EQ(h, 60);
  RGBToHLS(0, 1, 1, h, l, s);  // green and blue tie: green wins
  EXPECT_DOUBLE_EQ(h, 180);
  RGBToHLS(1, 0, 0.5, h, l, s);
  EXPECT_DOUBLE_EQ(h, 330);
  RGBToHLS(0.3, 0.3, 0.3, h, l, s);
  EXPECT_EQ(h, UndefinedHue);
  EXPECT_EQ(s, 0);
  double v;
  RGBToHSV(0, 0, 0, h, s, v);
  EXPECT_EQ(h, UndefinedHue);
  double r, g, b;
  // Zero saturation together with a defined hue is refused with EPGSaturationHue, and hue 0 counts
  // as defined.
  try {
    HLSToRGB(90, 0.5, 0, r, g, b);
    FAIL() << "no exception";
  } catch (const EPGSaturationHue& e) {
    EXPECT_STREQ(e.what(), "Saturation=0 and Hue defined");
  }
  EXPECT_THROW(HSVToRGB(0, 0, 0.5, r, g, b), EPGSaturationHue);
  // With zero saturation only UndefinedHue is accepted, and the value 0.25 then appears in red and
  // blue.
  HSVToRGB(UndefinedHue, 0, 0.25, r, g, b);
  EXPECT_EQ(r, 0.25);
  EXPECT_EQ(b, 0.25);
}

// The checks trace a ramp from the first value to the second over 0..60 degrees (30 gives 0.5), a
// plateau at the second value up to 180, a ramp back down to 240 (210 gives 0.5) and the first
// value beyond that. Angles outside 0..360 wrap by whole turns.
TEST(ColorConversions, HueValueSegments) {
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, 30), 0.5);
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, 100), 0.8);
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, 210), 0.5);
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, 300), 0.2);
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, 390), 0.5);  // wrapped once
  EXPECT_DOUBLE_EQ(HueValue(0.2, 0.8, -330), 0.5);
}

TEST(ColorConversions, HSVSectorsAndOutOfRangeHues) {
  double r, g, b;
  HSVToRGB(240, 1, 1, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 1);
  HSVToRGB(600, 1, 1, r, g, b);  // 600 is 240 once round
  EXPECT_EQ(b, 1);
  // The test only checks that the call returns at all.
  HSVToRGB(1e300, 1, 1, r, g, b);  // no endless wrapping for absurd angles
  // -30 wraps to 330, between magenta and red, so red stays full and green stays 0.
  HSVToRGB(-30, 1, 1, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 0);
}

// The falling table returns 1 for 0 and 0 for 1. 0.5 sits halfway between entries 127 and 128 and
// gives 0.5.
TEST(ColorLookups, InterpolationAndCircularHue) {
  TFilterTable t;
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
  EXPECT_DOUBLE_EQ(InterpolatedLookup(t, 0), 1.0);
  EXPECT_DOUBLE_EQ(InterpolatedLookup(t, 1), 0.0);
  EXPECT_NEAR(InterpolatedLookup(t, 0.5), 0.5, 1e-12);  // between entries 127 and 128
  EXPECT_DOUBLE_EQ(InterpolatedLookup(t, -1e-17), 1.0);  // a hair below 0 stays in the table
  TFilterTable identity;
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  // Entry i stands for -180 + i·360/256 degrees, so the identity table returns each hue, including
  // hues past 178.6 that fall between entry 255 and entry 0.
  for (double h : {0.0, 1.0, 90.0, 179.9, 359.0}) EXPECT_NEAR(CircularHueLookup(identity, h), h, 1e-9);
  // Entry 255 (178.6 degrees) and entry 0 (-180) are neighbours on the circle.
  TFilterTable shifted = HueOffsetTable(120);
  // Hue 0 is entry 128, which the 120-degree table maps to 213, and -180 + 213·360/256 =
  // 119.53125.
  EXPECT_NEAR(CircularHueLookup(shifted, 0), 119.53125, 1e-9);
}

// The identity tables of every table-driven filter copy every colour exactly.
TEST(ColorFilters, IdentitySettingsCopyColors) {
  // Each filter as constructed must be the identity; TBCGFilter is tried a second time with UseY
  // set.
  std::unique_ptr<TPGFilter> filters[] = {
      std::make_unique<TRGBFilter>(), std::make_unique<TCMYFilter>(),
      std::make_unique<TYCbCrFilter>(), std::make_unique<THLSFilter>(),
      std::make_unique<THSVFilter>(), std::make_unique<TBCGFilter>()};
  auto bcgY = std::make_unique<TBCGFilter>();
  bcgY->UseY = true;
  TPixelGraphic dummy;
  for (TPGFilter* f : {filters[0].get(), filters[1].get(), filters[2].get(), filters[3].get(),
                       filters[4].get(), filters[5].get(), static_cast<TPGFilter*>(bcgY.get())}) {
    f->Start(&dummy);
    // Stepping by 97 samples about 173,000 of the 16.7 million colours. The grey ramp and the
    // red-to-blue ramp then cover every level.
    for (uint32_t c = 0; c < (1u << 24); c += 97) ASSERT_EQ(f->FilterColor(c), c) << std::hex << c;
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(f->FilterColor(RGB(v, v, v)), RGB(v, v, v));
      ASSERT_EQ(f->FilterColor(RGB(v, 0, 255 - v)), RGB(v, 0, 255 - v));
    }
    f->Finish();
  }
}

// Each filter's row form (used by ApplyFilter) gives exactly its colour form.
TEST(ColorFilters, RowsMatchFilterColor) {
  // Random tables make every lookup non-trivial, so any difference between the row path and
  // FilterColor shows up.
  std::mt19937 rng(11);
  auto randomTables = [&](TXXXFilter& f) {
    for (auto* t : {&f.Table1, &f.Table2, &f.Table3})
      for (auto& e : *t) e = static_cast<uint8_t>(rng());
  };
  auto rgb = std::make_unique<TRGBFilter>();
  auto cmy = std::make_unique<TCMYFilter>();
  auto ycc = std::make_unique<TYCbCrFilter>();
  auto hls = std::make_unique<THLSFilter>();
  auto hsv = std::make_unique<THSVFilter>();
  for (TXXXFilter* f : {static_cast<TXXXFilter*>(rgb.get()), static_cast<TXXXFilter*>(cmy.get()),
                        static_cast<TXXXFilter*>(ycc.get()), static_cast<TXXXFilter*>(hls.get()),
                        static_cast<TXXXFilter*>(hsv.get())})
    randomTables(*f);
  auto bcg = std::make_unique<TBCGFilter>();
  bcg->Brightness = 13;
  bcg->Contrast = 1.7;
  bcg->Gamma = 0.6;
  auto bcgY = std::make_unique<TBCGFilter>();
  bcgY->UseY = true;
  bcgY->Brightness = -20;
  bcgY->Gamma = 2.1;
  auto gray = std::make_unique<TGrayScaleFilter>();
  auto plainGray = std::make_unique<TGrayScaleFilter>();
  plainGray->RGBWeighting = false;
  auto negative = std::make_unique<TNegativeFilter>();
  TPGFilter* all[] = {rgb.get(), cmy.get(),  ycc.get(),       hls.get(),     hsv.get(),
                      bcg.get(), bcgY.get(), gray.get(), plainGray.get(), negative.get()};
  TPixelGraphic source;
  qvtest::MakeRandom(source, 61, 17, 3, 7);
  for (TPGFilter* f : all) {
    TPixelGraphic target;
    // ApplyFilter writes into a separate target. The filter is then started on the same source, so
    // FilterColor can be compared pixel by pixel.
    ApplyFilter(target, *f, source);
    f->Start(&source);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x)
        ASSERT_EQ(target.GetPixel(x, y), f->FilterColor(source.GetPixel(x, y)))
            << typeid(*f).name() << " at " << x << "," << y;
    f->Finish();
  }
}

}  // namespace
