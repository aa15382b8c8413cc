// The scan reader against a driver played by the test: statuses, hostile parameters and
// odd but legal deliveries, which SANE's own test backend cannot produce on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "image/core/pixel_graphic.h"
#include "platform/scan_reader.h"

using namespace qv;

namespace {

// A driver with scripted frames: each frame has parameters and the bytes it delivers,
// handed out `chunk` bytes per read, then the status `end` (EOF unless told otherwise).
struct FakeDriver {
  // One scripted frame: the parameters get_parameters reports, the bytes read hands out, and the
  // status read returns once the bytes run out.
  struct Frame {
    SANE_Parameters p;
    std::vector<uint8_t> bytes;
    SANE_Status end = SANE_STATUS_EOF;
  };
  std::vector<Frame> frames;
  SANE_Status startStatus = SANE_STATUS_GOOD;
  size_t chunk = 7;
  // started begins at -1, so the first start selects frame 0. After a three-frame scan it is 2.
  int started = -1, cancels = 0;
  size_t at = 0;

  // Returns the start, get-parameters, read and cancel calls, all bound to this driver. Each start
  // moves to the next frame and rewinds at, and frames.at throws if the reader starts more frames
  // than were scripted.
  TSaneCalls Calls() {
    return {[this] {
              ++started;
              at = 0;
              return startStatus;
            },
            [this](SANE_Parameters* p) {
              *p = frames.at(size_t(started)).p;
              return SANE_STATUS_GOOD;
            },
            [this](SANE_Byte* data, SANE_Int max, SANE_Int* length) {
              const Frame& f = frames.at(size_t(started));
              // Hands out no more than the chunk, the reader's buffer or what is left. A read with
              // nothing left returns the frame's end status with length 0.
              size_t n = std::min({chunk, size_t(max), f.bytes.size() - at});
              *length = SANE_Int(n);
              if (n == 0) return f.end;
              std::memcpy(data, f.bytes.data() + at, n);
              at += n;
              return SANE_STATUS_GOOD;
            },
            [this] { ++cancels; }};
  }
};

// bytes_per_line is rounded up to whole bytes: RGB, 2 pixels, depth 8 gives (2*3*8+7)/8 = 6; grey,
// 5 pixels, depth 1 gives (5+7)/8 = 1. The fields follow SANE_Parameters' order: format,
// last_frame, bytes_per_line, pixels_per_line, lines, depth.
SANE_Parameters Params(SANE_Frame format, int width, int lines, int depth, bool last = true) {
  int samples = format == SANE_FRAME_RGB ? 3 : 1;
  return SANE_Parameters{format, last, SANE_Int((width * samples * depth + 7) / 8), width, lines, depth};
}

// The image is copied into g only on ssAcquired, so after any other status g keeps what it had.
TScanStatus Read(FakeDriver& d, TPixelGraphic& g) {
  TScanImage image;
  TScanStatus s = ReadScan(d.Calls(), g, image);
  if (s == TScanStatus::ssAcquired) image.CopyTo(g);
  return s;
}

// Chunks of 1, 5 and 1000 bytes split samples, pixels and rows at different points. TRGB holds red
// in the low byte, so (10,20,30) reads as 0x1E140A.
TEST(ScanReaderTest, RgbRowsArriveInAnyChunkSize) {
  for (size_t chunk : {size_t(1), size_t(5), size_t(1000)}) {
    FakeDriver d;
    d.chunk = chunk;
    d.frames.push_back({Params(SANE_FRAME_RGB, 2, 2, 8), {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}});
    TPixelGraphic g;
    ASSERT_EQ(Read(d, g), TScanStatus::ssAcquired) << chunk;
    EXPECT_EQ(g.GetPixelColor(0, 0), 0x0000FFu);
    EXPECT_EQ(g.GetPixelColor(1, 0), 0x00FF00u);
    EXPECT_EQ(g.GetPixelColor(0, 1), 0xFF0000u);
    EXPECT_EQ(g.GetPixelColor(1, 1), 0x1E140Au);
  }
}

// Three single-colour frames fill one image, and each 16-bit sample keeps its high byte: red
// 0x1234, green 0x5600 and blue 0x9A00 give 0x9A5612.
TEST(ScanReaderTest, SeparateColourFramesAndSixteenBitSamplesCombine) {
  FakeDriver d;
  auto sixteen = [](std::initializer_list<uint16_t> v) {
    std::vector<uint8_t> bytes(v.size() * 2);
    std::memcpy(bytes.data(), std::data(v), bytes.size());  // the machine's byte order
    return bytes;
  };
  d.frames.push_back({Params(SANE_FRAME_RED, 2, 1, 16, false), sixteen({0x1234, 0xFF00})});
  d.frames.push_back({Params(SANE_FRAME_GREEN, 2, 1, 16, false), sixteen({0x5600, 0x00FF})});
  d.frames.push_back({Params(SANE_FRAME_BLUE, 2, 1, 16, true), sixteen({0x9A00, 0x8080})});
  TPixelGraphic g;
  ASSERT_EQ(Read(d, g), TScanStatus::ssAcquired);
  EXPECT_EQ(d.started, 2);
  EXPECT_EQ(g.GetPixelColor(0, 0), 0x9A5612u);
  EXPECT_EQ(g.GetPixelColor(1, 0), 0x8000FFu);
}

// Cancelling, at the start or mid-read, gives ssCanceled; every other bad status gives ssFailed.
// In each case g stays empty and progress ends exactly once.
TEST(ScanReaderTest, DriverStatusesBecomeCancelOrFailure) {
  struct Case {
    SANE_Status status;
    bool atStart;
    TScanStatus expected;
  } cases[] = {{SANE_STATUS_CANCELLED, false, TScanStatus::ssCanceled},
               {SANE_STATUS_IO_ERROR, false, TScanStatus::ssFailed},
               {SANE_STATUS_JAMMED, false, TScanStatus::ssFailed},
               {SANE_STATUS_CANCELLED, true, TScanStatus::ssCanceled},
               {SANE_STATUS_NO_DOCS, true, TScanStatus::ssFailed},
               {SANE_STATUS_DEVICE_BUSY, true, TScanStatus::ssFailed}};
  for (const Case& c : cases) {
    FakeDriver d;
    // Only 6 of the 16 bytes of the 4x4 grey frame come before the status.
    d.frames.push_back({Params(SANE_FRAME_GRAY, 4, 4, 8), std::vector<uint8_t>(6, 0), c.status});
    if (c.atStart) d.startStatus = c.status;
    TPixelGraphic g;
    int ends = 0;
    g.OnProgressEnd = [&](void*) { ++ends; };
    EXPECT_EQ(Read(d, g), c.expected) << c.status;
    EXPECT_TRUE(g.Empty());
    EXPECT_EQ(ends, 1);
  }
}

TEST(ScanReaderTest, HostileParametersAreRefusedBeforeAnythingIsSized) {
  SANE_Parameters bad[] = {
      {SANE_FRAME_RGB, 1, 0, 10, 10, 8},                  // rows shorter than their pixels
      {SANE_FRAME_RGB, 1, 30, 0, 10, 8},                  // no pixels
      {SANE_FRAME_RGB, 1, 30, 10, 0, 8},                  // no rows
      {SANE_FRAME_RGB, 1, 30, 10, -5, 8},                 // a negative row count
      {SANE_FRAME_RGB, 1, 30, 10, 10, 12},                // a depth SANE does not have
      {SANE_FRAME_RGB, 1, 0x7FFFFFFF, 70000, 10, 8},      // absurd sizes
      {SANE_FRAME_GRAY, 1, 1 << 30, 100, 10, 8},          // an absurd row length
  };
  // A JPEG frame, a kind the enumeration does not even name.
  SANE_Parameters jpeg{SANE_FRAME_RGB, 1, 30, 10, 10, 8};
  const int jpegFrame = 0x0B;
  // The value is copied in as raw bytes because it is no enumerator of SANE_Frame.
  std::memcpy(&jpeg.format, &jpegFrame, sizeof jpegFrame);
  std::vector<SANE_Parameters> all(std::begin(bad), std::end(bad));
  all.push_back(jpeg);
  for (const SANE_Parameters& p : all) {
    FakeDriver d;
    d.frames.push_back({p, {}});
    TPixelGraphic g;
    EXPECT_EQ(Read(d, g), TScanStatus::ssFailed) << p.pixels_per_line << " " << p.bytes_per_line;
  }
}

// The green frame is narrower than the red, so the two cannot combine. The endless driver never
// sends a last frame, and the reader must stop by itself, since a sixth start would run past the
// scripted frames. An unknown row count with no bytes yields no rows.
TEST(ScanReaderTest, FramesThatDisagreeOrNeverEndFail) {
  FakeDriver narrower;
  narrower.frames.push_back({Params(SANE_FRAME_RED, 4, 1, 8, false), std::vector<uint8_t>(4)});
  narrower.frames.push_back({Params(SANE_FRAME_GREEN, 3, 1, 8, false), std::vector<uint8_t>(3)});
  TPixelGraphic g;
  EXPECT_EQ(Read(narrower, g), TScanStatus::ssFailed);

  FakeDriver endless;
  for (int i = 0; i < 5; ++i) endless.frames.push_back({Params(SANE_FRAME_GRAY, 1, 1, 8, false), {1}});
  EXPECT_EQ(Read(endless, g), TScanStatus::ssFailed);

  FakeDriver empty;
  empty.frames.push_back({Params(SANE_FRAME_GRAY, 5, -1, 8), {}});
  EXPECT_EQ(Read(empty, g), TScanStatus::ssFailed);
  EXPECT_TRUE(g.Empty());
}

// Eight bytes arrive for a 2x2 grey frame. The last four are dropped, and grey byte 4 at (1,1)
// becomes 0x040404.
TEST(ScanReaderTest, RowsBeyondTheAnnouncedCountAreDropped) {
  FakeDriver d;
  d.frames.push_back({Params(SANE_FRAME_GRAY, 2, 2, 8), {1, 2, 3, 4, 5, 6, 7, 8}});
  TPixelGraphic g;
  ASSERT_EQ(Read(d, g), TScanStatus::ssAcquired);
  EXPECT_EQ(g.Height(), 2);
  EXPECT_EQ(g.GetPixelColor(1, 1), 0x040404u);
}

// With lines -1 only the byte limit stops the reader: 1000 rows exceed the lowered limit and fail,
// while under the normal limit all 1000 arrive. The global is restored before the second scan.
TEST(ScanReaderTest, AnUnknownRowCountStopsAtTheSizeLimit) {
  uint64_t limit = MaxImageBytes;
  MaxImageBytes = 4 * 100;  // 100 rows of one 24-bit pixel
  FakeDriver d;
  d.frames.push_back({Params(SANE_FRAME_GRAY, 1, -1, 8), std::vector<uint8_t>(1000, 9)});
  TPixelGraphic g;
  EXPECT_EQ(Read(d, g), TScanStatus::ssFailed);
  MaxImageBytes = limit;
  // A fresh driver resets started and at for the second scan.
  d = FakeDriver();
  d.frames.push_back({Params(SANE_FRAME_GRAY, 1, -1, 8), std::vector<uint8_t>(1000, 9)});
  ASSERT_EQ(Read(d, g), TScanStatus::ssAcquired);
  EXPECT_EQ(g.Height(), 1000);
}

// Progress reports one step per row with max 10. Setting abort at step 2 stops the scan, cancels
// the driver once and reports no further steps.
TEST(ScanReaderTest, AnAbortCancelsTheDriver) {
  FakeDriver d;
  d.frames.push_back({Params(SANE_FRAME_GRAY, 3, 10, 8), std::vector<uint8_t>(30, 200)});
  TPixelGraphic g;
  std::vector<std::pair<int, int>> seen;
  g.OnProgress = [&](void*, int32_t step, int32_t max, bool& abort) {
    seen.push_back({step, max});
    abort = step == 2;
  };
  EXPECT_EQ(Read(d, g), TScanStatus::ssCanceled);
  EXPECT_EQ(d.cancels, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 10}, {1, 10}, {2, 10}}));
}

}  // namespace
