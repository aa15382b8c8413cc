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

int ThreadCount() {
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

// Writes one computed colour the way every colour-writing operation does.
inline void PutColor(TPixelGraphic& target, int x, int y, int r, int g, int b, bool dither) {
  if (dither)
    target.DitherPixel(x, y, r, g, b);
  else
    target.SetPixelColor(x, y, RGB(r, g, b));
}

inline int SerpentineX(int y, int count, int width) { return (y & 1) ? width - 1 - count : count; }

// Rows computed ahead (on several threads) and copied into the target in row order.
void RowsToTrueColor(TPixelGraphic& target, TPGFilter& filter) {
  size_t rowBytes = 3 * static_cast<size_t>(target.Width());
  ComputeRowsInOrder(
      target.Height(), rowBytes, ThreadCount(),
      [&filter](int y, uint8_t* row) { filter.FilterRow(y, row); },
      [&target, rowBytes](int y, const uint8_t* row) {
        std::memcpy(target.ScanLine(y), row, rowBytes);
        return ReportRow(target, y);
      });
}

// A palette target takes its colours one by one in serpentine order, which error diffusion
// needs; the filter's row does not depend on the target, so it is computed first.
void RowsToPalette(TPixelGraphic& target, TPGFilter& filter, bool dither) {
  int width = target.Width();
  std::vector<uint8_t> row(3 * static_cast<size_t>(width));
  for (int y = 0; y < target.Height(); ++y) {
    filter.FilterRow(y, row.data());
    if (dither) target.NextDitherRow();
    for (int count = 0; count < width; ++count) {
      int x = SerpentineX(y, count, width);
      const uint8_t* p = &row[3 * static_cast<size_t>(x)];
      PutColor(target, x, y, p[2], p[1], p[0], dither);
    }
    if (!ReportRow(target, y)) return;
  }
}

// Filters of unknown behaviour see FilterPixel calls in exactly the writing order.
void PixelByPixel(TPixelGraphic& target, TPGFilter& filter, bool dither) {
  int width = target.Width();
  for (int y = 0; y < target.Height(); ++y) {
    if (dither) target.NextDitherRow();
    for (int count = 0; count < width; ++count) {
      int x = SerpentineX(y, count, width);
      TRGB c = filter.FilterPixel(x, y);
      PutColor(target, x, y, GetRValue(c), GetGValue(c), GetBValue(c), dither);
    }
    if (!ReportRow(target, y)) return;
  }
}

void WritePixels(TPixelGraphic& target, TPGFilter& filter, bool dither) {
  if (!filter.RowsIndependent())
    PixelByPixel(target, filter, dither);
  else if (target.BitCountNum() == 3)
    RowsToTrueColor(target, filter);
  else
    RowsToPalette(target, filter, dither);
}

void FilterPixels(TPixelGraphic& target, TPGFilter& filter, TPixelGraphic& source) {
  bool dither = target.Dither && target.BitCountNum() != 3;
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
    WritePixels(target, filter, dither);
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
