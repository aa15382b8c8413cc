#include "image/filters/apply_filter.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/filters/ordered_rows.h"
#include "image/filters/pg_filter.h"

namespace qv {

int FilterThreadCount = 0;

namespace {

int ThreadsFor(const TPGFilter& filter) {
  if (!filter.RowsThreadSafe()) return 1;
  if (FilterThreadCount > 0) return FilterThreadCount;
  unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 16u));
}

// Filters never change the pixels' indices here, only what they stand for.
void RecolorPalette(TPixelGraphic& target, TPGFilter& filter, TPixelGraphic& source) {
  if (&source != &target) target.Assign(&source);
  if (target.PaletteCount() < 1) return;
  filter.Start(&source);
  try {
    for (int i = 0; i < target.PaletteCount(); ++i)
      target.SetPaletteEntry(i, filter.FilterColor(target.PaletteEntry(i)));
  } catch (...) {
    filter.Finish();
    throw;
  }
  filter.Finish();
}

// Max is height - 1, so a one-row image reports Max 0.
bool ReportRow(TPixelGraphic& target, int y) { return !target.Progress(y, target.Height() - 1); }

void FilterRows24(TPixelGraphic& target, TPGFilter& filter) {
  size_t rowBytes = 3 * static_cast<size_t>(target.Width());
  ComputeRowsInOrder(
      target.Height(), rowBytes, ThreadsFor(filter),
      [&filter](int y, uint8_t* row) { filter.FilterRow(y, row); },
      [&target, rowBytes](int y, const uint8_t* row) {
        std::memcpy(target.ScanLine(y), row, rowBytes);
        return ReportRow(target, y);
      });
}

// Palette targets take the colours one by one in serpentine order, which error diffusion
// needs; the filter's row is computed first (its pixels do not depend on the target).
void FilterRowsPalette(TPixelGraphic& target, TPGFilter& filter, bool dither) {
  int width = target.Width();
  std::vector<uint8_t> row(3 * static_cast<size_t>(width));
  for (int y = 0; y < target.Height(); ++y) {
    filter.FilterRow(y, row.data());
    if (dither) target.NextDitherRow();
    for (int count = 0; count < width; ++count) {
      int x = (y & 1) ? width - 1 - count : count;
      const uint8_t* p = &row[3 * static_cast<size_t>(x)];
      if (dither)
        target.DitherPixel(x, y, p[2], p[1], p[0]);
      else
        target.SetPixelColor(x, y, RGB(p[2], p[1], p[0]));
    }
    if (!ReportRow(target, y)) return;
  }
}

void FilterPixels(TPixelGraphic& target, TPGFilter& filter, TPixelGraphic& source) {
  bool trueColor = target.BitCountNum() == 3;
  bool dither = target.Dither && !trueColor;
  if (dither)
    target.PrepareDither();
  else
    target.FreeDither();
  try {
    filter.Start(&source);
  } catch (...) {
    filter.Finish();
    target.FreeDither();
    throw;
  }
  target.ProgressStart();
  try {
    if (trueColor)
      FilterRows24(target, filter);
    else
      FilterRowsPalette(target, filter, dither);
  } catch (...) {
    target.ProgressEnd();
    filter.Finish();
    target.FreeDither();
    throw;
  }
  target.ProgressEnd();
  filter.Finish();
  target.FreeDither();
}

}  // namespace

void ApplyFilter(TPixelGraphic& target, TPGFilter& filter, TPixelGraphic& source) {
  bool inPlace = &source == &target;
  if (inPlace && !filter.IsColorFilter()) throw EPGFilter(GetMessage(23));
  if (!inPlace) target.SetSize(source.Width(), source.Height(), target.BitCountNum());
  if (target.Width() > 0 && target.Height() > 0) {
    bool palettePath = filter.IsColorFilter() && target.BitCountNum() != 3 &&
                       target.BitCountNum() >= source.BitCountNum();
    if (palettePath)
      RecolorPalette(target, filter, source);
    else
      FilterPixels(target, filter, source);
  }
  target.Changed();
}

}  // namespace qv
