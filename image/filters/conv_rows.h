// Whole output rows of a TConvFilter, with exactly the bytes of its per-pixel rule but
// without its per-tap bounds checks: integer sums over the kernel's non-zero taps for the
// columns whose kernel lies inside the image, a table from sum to channel value for rows
// whose kernel lies inside too, and the per-pixel rule itself at the borders.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class TConvFilter;

class TConvRows {
 public:
  // rows: the source rows (0 = top) as B,G,R bytes; they must outlive this object.
  TConvRows(const TConvFilter& filter, const std::vector<int32_t>& kernel,
            std::vector<const uint8_t*> rows, int width);
  // Writes output row y as B,G,R bytes; safe from several threads at once.
  void Row(int y, uint8_t* bgr) const;

 private:
  // How the interior sums are formed. Wrap16: 16-bit sums taken modulo 2^16, exact because
  // every possible sum lies in one window of 65536 values. Int32: plain 32-bit sums.
  // PerPixel: sums that could exceed 32 bits go through the per-pixel rule.
  enum class Sums { Wrap16, Int32, PerPixel };
  struct Tap {
    int row;
    int byteOffset;
    int32_t weight;
  };
  struct ActiveTap {
    const uint8_t* source;
    int32_t weight;
  };

  void BuildTable();
  void Border(int y, uint8_t* bgr) const;
  void Interior(int y, int rowLo, int rowHi, uint8_t* bgr) const;
  int64_t Decode16(uint16_t sum) const {
    return lowest_ + static_cast<uint16_t>(sum - static_cast<uint16_t>(lowest_));
  }

  const TConvFilter& filter_;
  std::vector<const uint8_t*> rows_;
  int width_, height_;
  int kernelHeight_;
  std::vector<Tap> taps_;
  std::vector<int64_t> rowSums_;
  int64_t fullSum_ = 0;
  int64_t lowest_ = 0;  // smallest possible sum of one channel
  int64_t span_ = 0;    // largest minus smallest possible sum
  int interiorLeft_ = 0, interiorRight_ = 0;  // columns whose kernel lies inside the image
  Sums sums_ = Sums::PerPixel;
  std::vector<uint8_t> table_;  // channel value by sum, when the whole kernel lies inside
};

}  // namespace qv
