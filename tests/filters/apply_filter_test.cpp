// ApplyFilter: palette path, pixel path, progress and abort, refusals and clean-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "filter_test_images.h"
#include "image/core/exceptions.h"
#include "image/filters/apply_filter.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/conv_filter.h"
#include "image/filters/filter_tables.h"
#include "image/filters/negative_filter.h"

namespace {

using namespace qv;

// Answers a colour made from the position and records what ApplyFilter asks of it.
class TRecordingFilter : public TPGFilter {
 public:
  // This is the answer given to IsColorFilter. When it is false, ApplyFilter refuses to work in
  // place.
  bool colorFilter = false;
  // The row at which FilterPixel throws; -1 never matches.
  int throwAtRow = -1;
  int starts = 0, finishes = 0;
  std::vector<std::pair<int, int>> visits;

  void Start(TPixelGraphic* source) override {
    ++starts;
    TPGFilter::Start(source);
  }
  // The colour encodes the position, so a written pixel shows which call produced it.
  TRGB FilterPixel(int x, int y) override {
    visits.emplace_back(x, y);
    // The visit is recorded before the throw, so the failing call still appears in visits.
    if (y == throwAtRow) throw EPixelGraphic("stop here");
    return RGB(x, y, 7);
  }
  void Finish() override {
    ++finishes;
    TPGFilter::Finish();
  }
  bool IsColorFilter() const override { return colorFilter; }
};

// Records the target's events in order.
struct EventLog {
  std::vector<std::string> events;
  std::vector<std::pair<int, int>> progress;  // step, max
  // The progress step at which abort is set; -1 never matches.
  int abortAfter = -1;

  void Attach(TPixelGraphic& g) {
    g.OnProgressStart = [this](TPixelGraphic*) { events.push_back("start"); };
    g.OnProgressEnd = [this](TPixelGraphic*) { events.push_back("end"); };
    g.OnChange = [this](TPixelGraphic*) { events.push_back("change"); };
    g.OnProgress = [this](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      progress.emplace_back(step, max);
      if (step == abortAfter) abort = true;
    };
  }
};

class ThreadCounts : public ::testing::TestWithParam<int> {
 protected:
  // Each parameter runs the test with that many filter threads. TearDown puts the count back to 0.
  void SetUp() override { FilterThreadCount = GetParam(); }
  void TearDown() override { FilterThreadCount = 0; }
};

TEST(ApplyFilterPalette, RecoloursOnlyThePaletteInPlace) {
  // Codes 0 to 2 are palette images. A colour filter in place only rewrites the palette: no
  // progress is reported and only a change event is sent.
  for (int bits : {0, 1, 2}) {
    TPixelGraphic g, original;
    qvtest::MakeRandom(g, 13, 7, bits, 40 + bits);
    original.Assign(&g);
    EventLog log;
    log.Attach(g);
    TNegativeFilter f;
    ApplyFilter(g, f, g);
    EXPECT_EQ(g.BitCountNum(), bits);
    EXPECT_EQ(qvtest::Pixels(g), qvtest::Pixels(original));
    ASSERT_EQ(g.PaletteCount(), original.PaletteCount());
    for (int i = 0; i < g.PaletteCount(); ++i)
      EXPECT_EQ(g.PaletteEntry(i), original.PaletteEntry(i) ^ 0xFFFFFF);
    EXPECT_TRUE(log.progress.empty());
    EXPECT_EQ(log.events, std::vector<std::string>{"change"});
  }
}

TEST(ApplyFilterPalette, FinerTargetBecomesARecolouredCopy) {
  TPixelGraphic source, target, original;
  qvtest::MakeRandom(source, 9, 5, 1, 3);  // 4 bits
  original.Assign(&source);
  target.SetSize(2, 2, 2);
  THLSFilter f;
  f.Table1 = HueOffsetTable(90);
  // The target is at code 2 and the source at code 1. The target ends at the source's code, with
  // the same indices and a recoloured palette.
  ApplyFilter(target, f, source);
  EXPECT_EQ(target.BitCountNum(), 1);
  EXPECT_EQ(qvtest::Pixels(target), qvtest::Pixels(source));
  // Start and Finish bracket FilterColor, as ApplyFilter does, to compute the expected palette
  // entries.
  f.Start(&source);
  for (int i = 0; i < source.PaletteCount(); ++i)
    EXPECT_EQ(target.PaletteEntry(i), f.FilterColor(source.PaletteEntry(i)));
  f.Finish();
  // The source's own colours are left untouched.
  EXPECT_EQ(qvtest::Colors(source), qvtest::Colors(original));
}

TEST(ApplyFilterPixels, CoarserPaletteTargetStoresNearestIndices) {
  TPixelGraphic source, target;
  qvtest::MakeRandom(source, 11, 6, 2, 8);
  target.SetSize(1, 1, 1);
  target.SetPaletteCount(16);
  for (int i = 0; i < 16; ++i) target.SetPaletteEntry(i, RGB(17 * i, 255 - 17 * i, 128));
  // Without dither each pixel must be exactly the nearest palette index of its inverted colour.
  target.Dither = false;
  TNegativeFilter f;
  ApplyFilter(target, f, source);
  ASSERT_EQ(target.BitCountNum(), 1);
  ASSERT_EQ(target.Width(), 11);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 11; ++x)
      EXPECT_EQ(target.GetPixel(x, y), target.NearestIndex(source.GetPixelColor(x, y) ^ 0xFFFFFF));
}

// The filter writes through the error diffusion in serpentine order, as any colour-writing
// operation does; a hand-driven diffusion of the same colours must give the same indices.
TEST(ApplyFilterPixels, DitheredTargetMatchesSerpentineDiffusion) {
  TPixelGraphic source, target, reference;
  qvtest::MakeRandom(source, 17, 9, 3, 21);
  for (TPixelGraphic* g : {&target, &reference}) {
    g->SetSize(17, 9, 1);
    g->SetPaletteCount(16);
    for (int i = 0; i < 16; ++i) g->SetPaletteEntry(i, RGB(17 * i, 17 * i, 17 * i));
    g->Dither = true;
  }
  TNegativeFilter f;
  ApplyFilter(target, f, source);
  // The order of calls is PrepareDither once, NextDitherRow before each row, and FreeDither at the
  // end.
  reference.PrepareDither();
  for (int y = 0; y < 9; ++y) {
    reference.NextDitherRow();
    for (int count = 0; count < 17; ++count) {
      // Serpentine order: even rows go left to right and odd rows right to left. For example, y =
      // 1 with count 0 is x = 16.
      int x = (y & 1) ? 16 - count : count;
      TRGB c = source.GetPixelColor(x, y) ^ 0xFFFFFF;
      reference.DitherPixel(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  reference.FreeDither();
  EXPECT_EQ(qvtest::Pixels(target), qvtest::Pixels(reference));
}

TEST(ApplyFilterPixels, UnknownFiltersAreAskedInSerpentineOrder) {
  TPixelGraphic source, target;
  source.SetSize(3, 2, 3);
  TRecordingFilter f;
  ApplyFilter(target, f, source);
  // A 3 x 2 image: row 0 forward, row 1 backward.
  std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  EXPECT_EQ(f.visits, expected);
  EXPECT_EQ(target.GetPixelColor(2, 1), RGB(2, 1, 7));
  EXPECT_EQ(f.starts, 1);
  EXPECT_EQ(f.finishes, 1);
  // Finish clears Source.
  EXPECT_EQ(f.Source, nullptr);
}

TEST_P(ThreadCounts, ProgressReportsEveryRowInOrder) {
  for (int height : {1, 5, 40}) {
    TPixelGraphic source, target;
    qvtest::MakeRandom(source, 7, height, 3, height);
    EventLog log;
    log.Attach(target);
    THSVFilter f;
    f.Table2 = PercentOffsetTable(30);
    ApplyFilter(target, f, source);
    ASSERT_EQ(static_cast<int>(log.progress.size()), height);
    // Each row is reported in order as step y, with a max of height - 1, for every thread count.
    for (int y = 0; y < height; ++y) EXPECT_EQ(log.progress[y], std::make_pair(y, height - 1));
    // SetSize announces the new size first; the finished image is announced last.
    std::vector<std::string> expected = {"change", "start", "end", "change"};
    EXPECT_EQ(log.events, expected);
  }
}

TEST_P(ThreadCounts, AbortKeepsTheRowsNotYetWritten) {
  TPixelGraphic g, original;
  qvtest::MakeRandom(g, 300, 9, 3, 77);
  original.Assign(&g);
  EventLog log;
  log.Attach(g);
  // Aborting at step 2 leaves rows 0 to 2 inverted and rows 3 to 8 as they were, and gives 3
  // reports.
  log.abortAfter = 2;
  TNegativeFilter f;
  ApplyFilter(g, f, g);
  EXPECT_EQ(log.progress.size(), 3u);
  EXPECT_EQ(log.events.back(), "change");
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 300; x += 13) {
      // XOR with 0 keeps the original value for the unwritten rows.
      TRGB want = original.GetPixel(x, y) ^ (y <= 2 ? 0xFFFFFF : 0);
      ASSERT_EQ(g.GetPixel(x, y), want) << x << "," << y;
    }
}

TEST_P(ThreadCounts, ResultsDoNotDependOnTheThreadCount) {
  TPixelGraphic source;
  qvtest::MakeRandom(source, 1000, 400, 3, 5);  // two blocks of rows
  THLSFilter hls;
  hls.Table1 = HueOffsetTable(-40);
  hls.Table3 = PercentOffsetTable(25);
  TConvFilter conv;
  conv.SetSharpen(dsGaussian, true, 1.2, 40);
  for (TPGFilter* f : {static_cast<TPGFilter*>(&hls), static_cast<TPGFilter*>(&conv)}) {
    TPixelGraphic threaded, single;
    ApplyFilter(threaded, *f, source);
    FilterThreadCount = 1;
    ApplyFilter(single, *f, source);
    FilterThreadCount = GetParam();
    // The threaded and single-thread results must match byte for byte over the whole image.
    ASSERT_EQ(0, std::memcmp(threaded.Bits(), single.Bits(), single.ImageSize()));
  }
}

TEST_P(ThreadCounts, FailingRowKeepsTheRowsBeforeIt) {
  TPixelGraphic source, target;
  qvtest::MakeRandom(source, 50, 30, 2, 9);
  // Reducing each index mod 100 keeps them all valid for a 100-entry palette. Only (4, 20) is then
  // set past its end.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) source.SetPixel(x, y, source.GetPixel(x, y) % 100);
  source.SetPixel(4, 20, 200);
  source.SetPaletteCount(100);  // index 200 now has no entry
  EventLog log;
  log.Attach(target);
  TNegativeFilter f;
  target.SetSize(1, 1, 3);
  // A 24-bit target is never on the palette path; the broken row raises there.
  EXPECT_THROW(ApplyFilter(target, f, source), EPGInvalidPaletteIndex);
  // Rows 0 to 19 are reported and written before row 20 fails.
  EXPECT_EQ(log.progress.size(), 20u);
  // The last event is end, not change, because the failure ends progress without announcing a
  // finished image.
  EXPECT_EQ(log.events.back(), "end");
  EXPECT_EQ(f.Source, nullptr);
  for (int x = 0; x < 50; ++x) EXPECT_EQ(target.GetPixel(x, 19), source.GetPixelColor(x, 19) ^ 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadCounts, ::testing::Values(1, 2, 3, 8));

TEST(ApplyFilterRefusals, NonColourFilterCannotWorkInPlace) {
  TPixelGraphic g, original;
  qvtest::MakeRandom(g, 6, 4, 3, 2);
  original.Assign(&g);
  EventLog log;
  log.Attach(g);
  TConvFilter conv;
  conv.SetSmooth(dsGaussian, true, 0.75, 100);
  try {
    ApplyFilter(g, conv, g);
    FAIL() << "no exception";
  } catch (const EPGFilter& e) {
    EXPECT_STREQ(e.what(), "Cannot apply this filter to a source that is identical to the target");
  }
  TRecordingFilter recording;
  EXPECT_THROW(ApplyFilter(g, recording, g), EPGFilter);
  // Refused before Start: the filter is never started, no events fire and the colours stay as they
  // were.
  EXPECT_EQ(recording.starts, 0);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(qvtest::Colors(g), qvtest::Colors(original));
}

TEST(ApplyFilterRefusals, EmptyImageOnlyAnnouncesTheChange) {
  // Zero width or zero height: the filter is never started and the only events sent are change
  // events.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
    TPixelGraphic source, target;
    source.SetSize(w, h, 3);
    EventLog log;
    log.Attach(target);
    TRecordingFilter f;
    ApplyFilter(target, f, source);
    EXPECT_EQ(f.starts, 0);
    EXPECT_TRUE(log.progress.empty());
    ASSERT_FALSE(log.events.empty());
    for (const auto& e : log.events) EXPECT_EQ(e, "change");
  }
}

TEST(ApplyFilterRefusals, ExceptionInTheLoopEndsProgressAndFinishes) {
  TPixelGraphic source, target;
  source.SetSize(4, 6, 3);
  EventLog log;
  log.Attach(target);
  TRecordingFilter f;
  f.throwAtRow = 3;
  // Throwing at row 3 leaves rows 0 to 2 reported and written. Finish is still called and end is
  // the last event.
  EXPECT_THROW(ApplyFilter(target, f, source), EPixelGraphic);
  EXPECT_EQ(f.finishes, 1);
  EXPECT_EQ(f.Source, nullptr);
  EXPECT_EQ(log.events.back(), "end");
  EXPECT_EQ(log.progress.size(), 3u);
  EXPECT_EQ(target.GetPixelColor(3, 2), RGB(3, 2, 7));
}

}  // namespace
