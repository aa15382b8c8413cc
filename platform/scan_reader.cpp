/*
 * Turns the byte stream of one SANE scan into 8-bit RGB rows. ReadScan brackets ReadFrames with
 * the progress start and end events. ReadFrames starts each frame, validates its parameters
 * through Layout, and hands it to ReadFrame. ReadFrame gathers bytes until a whole row is filled,
 * converts it with ConvertRow and Sample, and grows the TScanImage row by row. The driver is
 * reached only through TSaneCalls, so frames can be fed without hardware. TScanImage keeps rows
 * top first in red, green, blue order, and CopyTo swaps red and blue into the target's layout.
 */
#include "platform/scan_reader.h"

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Largest width or line count accepted; EnsureRow also uses it to cap the row index.
constexpr int kMaxSide = 65535;
// A scan that sends more frames than this without a last frame fails.
constexpr int kMaxFrames = 3;
// Upper bound on one row buffer, 16 MiB, whatever the driver announces.
constexpr SANE_Int kMaxRowBytes = 1 << 24;
// A blocking driver that keeps answering "nothing yet" has stopped working.
constexpr int kMaxIdleReads = 100000;

struct FrameLayout {
  SANE_Frame format;
  int width, lines, depth, samples;
  size_t rowBytes;
};

// EOF is handled before this is reached; every status other than a cancel counts as a failure.
TScanStatus StatusOf(SANE_Status s) {
  return s == SANE_STATUS_CANCELLED ? TScanStatus::ssCanceled : TScanStatus::ssFailed;
}

// The parameters come from a driver: every one is checked before it sizes anything.
bool Layout(const SANE_Parameters& p, FrameLayout* f) {
  // Newer drivers send frame kinds the enumeration lacks (text, JPEG): read it as a number.
  int format;
  static_assert(sizeof format == sizeof p.format);
  // Copying the raw bits avoids loading an enum value outside its listed members.
  std::memcpy(&format, &p.format, sizeof format);
  if (format != SANE_FRAME_GRAY && format != SANE_FRAME_RGB && format != SANE_FRAME_RED &&
      format != SANE_FRAME_GREEN && format != SANE_FRAME_BLUE)
    return false;
  // A line count of -1 means the count is unknown; zero and any other negative count are refused.
  if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line < 1 || p.pixels_per_line > kMaxSide ||
      p.lines < -1 || p.lines == 0 || p.lines > kMaxSide)
    return false;
  int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
  // Bits needed per row, rounded up to whole bytes: 1000 RGB pixels at 16 bits give 6000 bytes,
  // and 10 one-bit pixels give 2. Drivers may pad rows, so a larger stride is allowed.
  int64_t needed = (int64_t(p.pixels_per_line) * samples * p.depth + 7) / 8;
  if (p.bytes_per_line < needed || p.bytes_per_line > kMaxRowBytes) return false;
  *f = FrameLayout{p.format, p.pixels_per_line, p.lines, p.depth, samples, size_t(p.bytes_per_line)};
  return true;
}

uint8_t Sample(const uint8_t* row, int index, const FrameLayout& f) {
  if (f.depth == 8) return row[index];
  if (f.depth == 16) {
    uint16_t v;  // samples come in the machine's byte order
    std::memcpy(&v, row + 2 * index, 2);
    // Only the high byte is kept, so 0xABCD becomes 0xAB.
    return uint8_t(v >> 8);
  }
  // Bits are packed most significant first: sample 9 is byte 1 under mask 0x40.
  bool bit = (row[index / 8] >> (7 - index % 8)) & 1;
  // One-bit grey is line art, where a set bit is black; a set colour bit is full intensity.
  if (f.format == SANE_FRAME_GRAY) return bit ? 0 : 255;
  return bit ? 255 : 0;
}

void ConvertRow(const uint8_t* row, const FrameLayout& f, uint8_t* rgb) {
  // Used only for single-colour frames; each pass of a three-pass scan fills its own channel and
  // leaves the channels written by earlier passes.
  int channel = f.format == SANE_FRAME_RED ? 0 : f.format == SANE_FRAME_GREEN ? 1 : 2;
  for (int x = 0; x < f.width; ++x) {
    uint8_t* px = rgb + 3 * x;
    if (f.format == SANE_FRAME_RGB) {
      for (int c = 0; c < 3; ++c) px[c] = Sample(row, 3 * x + c, f);
    } else if (f.format == SANE_FRAME_GRAY) {
      px[0] = px[1] = px[2] = Sample(row, x, f);
    } else {
      px[channel] = Sample(row, x, f);
    }
  }
}

// Reads one frame's rows; `step` counts rows over all frames for the progress events.
TScanStatus ReadFrame(const TSaneCalls& driver, const FrameLayout& f, int max, int* step,
                      TPixelGraphic& progress, TScanImage& image) {
  // The buffer is exactly one stride long, so padding bytes land in it and ConvertRow, which reads
  // only `width` samples, skips them.
  std::vector<uint8_t> row(f.rowBytes);
  size_t filled = 0;
  int y = 0, idle = 0;
  for (;;) {
    SANE_Int length = 0;
    // A read may deliver part of a row, so each read continues at `filled`.
    SANE_Status s = driver.read(row.data() + filled, SANE_Int(row.size() - filled), &length);
    if (s == SANE_STATUS_EOF) return TScanStatus::ssAcquired;
    if (s != SANE_STATUS_GOOD) return StatusOf(s);
    if (length < 0 || size_t(length) > row.size() - filled) return TScanStatus::ssFailed;
    // Only consecutive empty reads count, since any data resets the counter below.
    if (length == 0 && ++idle > kMaxIdleReads) return TScanStatus::ssFailed;
    if (length > 0) idle = 0;
    filled += size_t(length);
    if (filled < row.size()) continue;
    filled = 0;
    // Extra rows are still read and dropped so the frame runs on to its EOF.
    if (f.lines > 0 && y >= f.lines) continue;  // more rows than announced: not ours to keep
    // With an unknown line count the image grows one row at a time; a later pass finds its rows
    // already made.
    if (!image.EnsureRow(y)) return TScanStatus::ssFailed;
    ConvertRow(row.data(), f, image.Row(y++));
    // A true result means abort. The step runs on across frames, so three passes of 100 lines
    // count steps 0 to 299 against a max of 300.
    if (progress.Progress((*step)++, max)) {
      driver.cancel();
      return TScanStatus::ssCanceled;
    }
  }
}

TScanStatus ReadFrames(const TSaneCalls& driver, TPixelGraphic& progress, TScanImage& image) {
  int step = 0;
  for (int frame = 0; frame < kMaxFrames; ++frame) {
    SANE_Status s = driver.start();
    if (s != SANE_STATUS_GOOD) return StatusOf(s);
    SANE_Parameters p;
    FrameLayout f;
    if (driver.parameters(&p) != SANE_STATUS_GOOD || !Layout(p, &f)) return TScanStatus::ssFailed;
    // The first frame fixes the width, and every later pass must match it.
    if (frame == 0) image.SetWidth(f.width);
    else if (f.width != image.Width()) return TScanStatus::ssFailed;
    bool single = f.format == SANE_FRAME_RGB || f.format == SANE_FRAME_GRAY;
    // A max of 0 is passed when the line count is unknown.
    int max = f.lines > 0 ? f.lines * (single ? 1 : 3) : 0;
    TScanStatus r = ReadFrame(driver, f, max, &step, progress, image);
    if (r != TScanStatus::ssAcquired) return r;
    // EOF on a frame that is not the last loops round to start the next pass.
    if (p.last_frame) return image.Height() > 0 ? TScanStatus::ssAcquired : TScanStatus::ssFailed;
  }
  return TScanStatus::ssFailed;  // a driver that never ends its frames
}

}  // namespace

bool TScanImage::EnsureRow(int y) {
  // Rows that already exist are reused, as a second or third pass needs.
  if (y < rows_) return true;
  if (y >= kMaxSide) return false;
  try {
    // A size over the image library's limit is reported as EPGInvalidSize and turned into false
    // here.
    CheckImageSize(width_, y + 1, 24);
  } catch (const EPGInvalidSize&) {
    return false;
  }
  rows_ = y + 1;
  // New rows start zeroed, and rows already filled keep their bytes.
  rgb_.resize(size_t(rows_) * size_t(width_) * 3, 0);
  return true;
}

void TScanImage::CopyTo(TPixelGraphic& target) const {
  // The size is checked before the target is resized, so a throw here leaves the target as it was.
  CheckImageSize(width_, rows_, 24);
  target.SetSize(width_, rows_, 3);
  for (int y = 0; y < rows_; ++y) {
    const uint8_t* src = rgb_.data() + size_t(y) * size_t(width_) * 3;
    uint8_t* dst = target.ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      dst[3 * x] = src[3 * x + 2];  // stored blue, green, red
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  // Signalled once, after every row is in place.
  target.Changed();
}

TSaneCalls TSaneCalls::Of(SANE_Handle handle) {
  // Each call captures the handle by value, so the calls are usable only while the device stays
  // open, as it does for all of Acquire.
  return {[handle] { return sane_start(handle); },
          [handle](SANE_Parameters* p) { return sane_get_parameters(handle, p); },
          [handle](SANE_Byte* data, SANE_Int max, SANE_Int* length) { return sane_read(handle, data, max, length); },
          [handle] { sane_cancel(handle); }};
}

TScanStatus ReadScan(const TSaneCalls& driver, TPixelGraphic& progress, TScanImage& image) {
  // The end event follows on every outcome, including cancel and failure.
  progress.ProgressStart();
  TScanStatus result = ReadFrames(driver, progress, image);
  progress.ProgressEnd();
  return result;
}

}  // namespace qv
