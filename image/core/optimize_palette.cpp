/*
 * Builds a palette of up to count colours for the target from the source's pixels. A true-colour
 * source is counted into a 5-6-5 histogram and reduced by median cut. A palette source has the use
 * of each index counted, and the used entries go through TPaletteOctree. The system colours can be
 * appended at the end. Counting reports through the target's progress events, and an abort leaves
 * a palette built from the rows counted so far.
 */
#include "image/core/optimize_palette.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "image/core/palette_octree.h"
#include "image/core/palettes.h"
#include "image/core/pixel_access.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

enum { kRed = 0, kGreen = 1, kBlue = 2 };

// 32 x 64 x 32 cells, the cell of a colour as in the inverse colour map; counters stop at
// 65,535 so one huge flat area cannot overflow them.
class THistogram {
 public:
  THistogram() : n_(65536, 0) {}
  void Count(int r, int g, int b) {
    // Count takes 0..255 channels and reduces them to cells, while At takes cell coordinates
    // directly.
    uint16_t& c = n_[Cell(r >> 3, g >> 2, b >> 3)];
    if (c != 0xFFFF) ++c;
  }
  uint32_t At(int r, int g, int b) const { return n_[Cell(r, g, b)]; }

 private:
  static size_t Cell(int r, int g, int b) { return 2048u * r + 32u * g + b; }
  std::vector<uint16_t> n_;
};

struct TBox {
  int lo[3], hi[3];  // red and blue 0..31, green 0..63, in histogram cells
  int64_t measure = 0;
  int64_t cells = 0;
};

// True when the plane axis = v inside the box holds no counts.
bool SliceEmpty(const THistogram& h, const TBox& box, int axis, int v) {
  int lo[3] = {box.lo[0], box.lo[1], box.lo[2]}, hi[3] = {box.hi[0], box.hi[1], box.hi[2]};
  lo[axis] = hi[axis] = v;
  for (int r = lo[kRed]; r <= hi[kRed]; ++r)
    for (int g = lo[kGreen]; g <= hi[kGreen]; ++g)
      for (int b = lo[kBlue]; b <= hi[kBlue]; ++b)
        if (h.At(r, g, b)) return false;
  return true;
}

// Extents weighted by how much a step of each axis means in colour.
int64_t Weighted(const TBox& box, int axis) {
  // Example: a red span of 0..31 weighs 16 x 31 = 496, and a green span of 0..63 weighs 12 x 63 =
  // 756.
  return (axis == kGreen ? 12 : 16) * static_cast<int64_t>(box.hi[axis] - box.lo[axis]);
}

// Each axis is trimmed to its first and last non-empty slices, but never below one slice. A box of
// a single cell gets measure 0 and is never split again.
void Shrink(const THistogram& h, TBox& box) {
  for (int axis : {kBlue, kGreen, kRed}) {
    while (box.lo[axis] < box.hi[axis] && SliceEmpty(h, box, axis, box.lo[axis])) ++box.lo[axis];
    while (box.lo[axis] < box.hi[axis] && SliceEmpty(h, box, axis, box.hi[axis])) --box.hi[axis];
  }
  int64_t b = Weighted(box, kBlue), g = Weighted(box, kGreen), r = Weighted(box, kRed);
  box.measure = b * b + g * g + r * r;
  box.cells = int64_t{box.hi[0] - box.lo[0] + 1} * (box.hi[1] - box.lo[1] + 1) *
              (box.hi[2] - box.lo[2] + 1);
}

// Late in the splitting the most spread box goes first; early on the biggest one.
int ChooseBox(const std::vector<TBox>& boxes, int n) {
  // Example: with n = 256, boxes are chosen by cell count until 129 exist, and by spread after
  // that.
  bool bySpread = n < 2 * static_cast<int>(boxes.size());
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    // Returns -1 when every box is a single cell, which ends the splitting early.
    if (boxes[i].measure <= 0) continue;
    if (chosen < 0 || (bySpread ? boxes[i].measure > boxes[chosen].measure
                                : boxes[i].cells > boxes[chosen].cells))
      chosen = i;
  }
  return chosen;
}

int SplitAxis(const TBox& box) {
  int64_t b = Weighted(box, kBlue), g = Weighted(box, kGreen), r = Weighted(box, kRed);
  // Blue must exceed both other axes. Otherwise red wins only when it beats green, so ties go to
  // green.
  if (b > g && b > r) return kBlue;
  return r > g ? kRed : kGreen;
}

// Count-weighted mean of the cell centres, rounded.
TRGB BoxColor(const THistogram& h, const TBox& box) {
  uint64_t n = 0, sr = 0, sg = 0, sb = 0;
  for (int r = box.lo[kRed]; r <= box.hi[kRed]; ++r)
    for (int g = box.lo[kGreen]; g <= box.hi[kGreen]; ++g)
      for (int b = box.lo[kBlue]; b <= box.hi[kBlue]; ++b) {
        uint64_t c = h.At(r, g, b);
        n += c;
        // Each cell counts at its centre: red cell 31 stands for 8 x 31 + 4 = 252.
        sr += c * (8 * r + 4);
        sg += c * (4 * g + 2);
        sb += c * (8 * b + 4);
      }
  if (n == 0) return 0;  // boxes are never empty; kept for safety
  return RGB(static_cast<uint32_t>((sr + n / 2) / n), static_cast<uint32_t>((sg + n / 2) / n),
             static_cast<uint32_t>((sb + n / 2) / n));
}

std::vector<TRGB> MedianCut(const THistogram& h, int n) {
  std::vector<TBox> boxes(1, TBox{{0, 0, 0}, {31, 63, 31}});
  Shrink(h, boxes[0]);
  while (static_cast<int>(boxes.size()) < n) {
    int chosen = ChooseBox(boxes, n);
    if (chosen < 0) break;
    int axis = SplitAxis(boxes[chosen]);
    TBox upper = boxes[chosen];
    // The box is halved at the middle of its extent, not at the median count. Since Shrink left
    // counts in both end slices, both halves keep counts.
    int mid = (upper.lo[axis] + upper.hi[axis]) / 2;
    boxes[chosen].hi[axis] = mid;
    upper.lo[axis] = mid + 1;
    Shrink(h, boxes[chosen]);
    Shrink(h, upper);
    boxes.push_back(upper);
  }
  std::vector<TRGB> colors;
  // One colour per box, so fewer than n colours come out when every box has shrunk to one cell.
  for (const auto& box : boxes) colors.push_back(BoxColor(h, box));
  return colors;
}

// The counting passes run rows from the top and report through the target's events.
template <class RowFn>
void CountRows(TPixelGraphic& target, int height, RowFn countRow) {
  // ProgressEnd runs on both the normal and the exceptional exit, so every ProgressStart is paired
  // with it.
  target.ProgressStart();
  try {
    for (int y = 0; y < height; ++y) {
      countRow(y);
      // A true result from Progress stops counting after this row.
      if (target.Progress(y, height - 1)) break;
    }
  } catch (...) {
    target.ProgressEnd();
    throw;
  }
  target.ProgressEnd();
}

std::vector<TRGB> TrueColorPalette(TPixelGraphic& target, TPixelGraphic& source, int n) {
  THistogram h;
  TSourcePixels src(source);
  const int w = source.Width();
  CountRows(target, source.Height(), [&](int y) {
    const uint8_t* p = src.RawRow(y);
    // Raw true-colour rows store blue, green and red in that byte order.
    for (int x = 0; x < w; ++x, p += 3) h.Count(p[2], p[1], p[0]);
  });
  return MedianCut(h, n);
}

std::vector<TRGB> IndexedPalette(TPixelGraphic& target, TPixelGraphic& source,
                                 const std::vector<TRGB>& entries, int n) {
  std::array<uint64_t, 256> counts{};
  TSourcePixels src(source);
  const int w = source.Width();
  CountRows(target, source.Height(), [&](int y) {
    const uint8_t* row = src.RawRow(y);
    for (int x = 0; x < w; ++x) ++counts[src.Index(row, x)];
  });
  TPaletteOctree tree(n);
  // Indices past the palette have no colour to contribute.
  for (size_t i = 0; i < entries.size() && i < counts.size(); ++i)
    if (counts[i] > 0) tree.Add(entries[i], counts[i]);
  return tree.Colors();
}

void SetEntries(TPixelGraphic& target, const std::vector<TRGB>& colors) {
  target.SetPaletteCount(static_cast<int>(colors.size()));
  for (size_t i = 0; i < colors.size(); ++i) target.SetPaletteEntry(static_cast<int>(i), colors[i]);
}

}  // namespace

void OptimizePalette(TPixelGraphic& target, TPixelGraphic& source, int count,
                     bool withSystemColors) {
  target.Flush();
  count = std::clamp(count, 0, 256);  // no palette holds more than 256 entries
  // With system colours, 16 slots stay reserved for the colours appended later: count 20 leaves 4
  // to compute.
  const int n = withSystemColors ? count - 16 : count;
  // When there is nothing to analyse or no room left, the target falls back to the system palette
  // cut to count.
  if (source.Width() <= 0 || source.Height() <= 0 || !source.Bits() || n < 1) {
    target.SetPaletteIdent(pSys16);
    target.SetPaletteCount(std::min(count, 16));
    return;
  }
  // Read the source palette first: the target may be the source itself.
  std::vector<TRGB> entries;
  // The entries are copied before SetPaletteCount(0), so emptying the target cannot lose them even
  // when target and source are one graphic.
  if (source.BitCountNum() != 3)
    for (int i = 0; i < source.PaletteCount(); ++i) entries.push_back(source.PaletteEntry(i));
  target.SetPaletteCount(0);
  std::vector<TRGB> colors = source.BitCountNum() == 3 ? TrueColorPalette(target, source, n)
                                                       : IndexedPalette(target, source, entries, n);
  if (withSystemColors) {
    const auto& sys = StandardPalette(pSys16);
    // System colours fill up to count and are appended even when they duplicate a chosen colour.
    for (size_t i = 0; i < sys.size() && static_cast<int>(colors.size()) < count; ++i)
      colors.push_back(sys[i]);
  }
  SetEntries(target, colors);
}

}  // namespace qv
