// Oval, spot light, buttonize and seamless edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

const Pixel kOrange{0, 128, 255};  // as B, G, R
const qv::TRGB kOrangeRGB = qv::RGB(255, 128, 0);

TEST(Oval, PaintsTheCornersAndKeepsTheMiddle) {
  TBitmap24 b = qvtest::FlatBitmap(10, 8, {1, 2, 3});
  qv::Oval(b.View(), kOrangeRGB);
  for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 7}, {9, 7}, {1, 0}})
    EXPECT_EQ(At(b.View(), x, y), kOrange);
  for (auto [x, y] : {std::pair{5, 4}, {0, 4}, {9, 3}, {5, 0}, {4, 7}})
    EXPECT_EQ(At(b.View(), x, y), (Pixel{1, 2, 3}));
  // The ellipse is symmetric about both axes.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(At(b.View(), x, y), At(b.View(), 9 - x, y));
      EXPECT_EQ(At(b.View(), x, y), At(b.View(), x, 7 - y));
    }
}

TEST(SpotLight, DarkensInsideTheEllipseAndPaintsOutside) {
  TBitmap24 b = qvtest::FlatBitmap(12, 12, {200, 100, 50});
  qv::SpotLight(b.View(), 128, qv::TRect{2, 2, 10, 10}, kOrangeRGB);
  EXPECT_EQ(At(b.View(), 6, 6), (Pixel{100, 50, 25}));  // Darken(c, 128)
  EXPECT_EQ(At(b.View(), 1, 6), kOrange);
  EXPECT_EQ(At(b.View(), 2, 2), kOrange);
  // Corners given in reverse order describe the same rectangle.
  TBitmap24 c = qvtest::FlatBitmap(12, 12, {200, 100, 50});
  qv::SpotLight(c.View(), 128, qv::TRect{10, 10, 2, 2}, kOrangeRGB);
  EXPECT_TRUE(qvtest::SamePixels(b.View(), c.View()));
  // An empty rectangle lights nothing.
  qv::SpotLight(c.View(), 0, qv::TRect{5, 5, 5, 9}, kOrangeRGB);
  EXPECT_TRUE(qvtest::SamePixels(c.View(), qvtest::FlatBitmap(12, 12, kOrange).View()));
}

// With weight 255 lightening makes a pixel white and darkening black, so the order of the
// steps shows in the result ('W' white, 'B' black, '.' untouched).
std::vector<std::string> Shades(TBitmap24& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string r;
    for (int x = 0; x < b.Width(); ++x) {
      Pixel p = At(b.View(), x, y);
      r += p == Pixel{255, 255, 255} ? 'W' : p == Pixel{0, 0, 0} ? 'B' : '.';
    }
    rows.push_back(r);
  }
  return rows;
}

TEST(Buttonize, LightensTopAndLeftAndDarkensBottomAndRight) {
  TBitmap24 b = qvtest::FlatBitmap(6, 6, {90, 90, 90});
  qv::Buttonize(b.View(), 1, 255);
  EXPECT_EQ(Shades(b),
            (std::vector<std::string>{"WWWWWB", "WWWWBB", "WW..BB", "WW..BB", "WWBBBB", "WBBBBB"}));
  TBitmap24 c = qvtest::FlatBitmap(6, 6, {200, 100, 0});
  qv::Buttonize(c.View(), 1, 51);  // Lighten(c, 51) = c + 51 (255 - c) div 255
  EXPECT_EQ(At(c.View(), 2, 0), (Pixel{211, 131, 51}));
  EXPECT_EQ(At(c.View(), 2, 5), (Pixel{160, 80, 0}));  // Darken: c - 51 c div 255
  TBitmap24 d = qvtest::FlatBitmap(6, 6, {90, 90, 90});
  qv::Buttonize(d.View(), 0, 255);
  EXPECT_EQ(Shades(d), std::vector<std::string>(6, "......"));
}

// The fades walked pixel by pixel as defined, skipping rows and columns outside the bitmap.
void BlendRef(TBitmap24& b, int x, int y, int fx, int fy, float f) {
  for (int c = 0; c < 3; ++c) {
    float v = (1.0f - f) * float(b.Row(y)[3 * x + c]) + f * float(b.Row(fy)[3 * fx + c]);
    b.Row(y)[3 * x + c] = uint8_t(std::clamp(long(std::lrint(v)), 0L, 255L));
  }
}

void SeamlessRef(TBitmap24& b, int amount) {
  int w = b.Width(), h = b.Height();
  for (int i = 0; i <= amount && i < h; ++i) {
    float d = 1.0f - float(i) / float(amount);
    int t = i, u = h - 1 - i;
    for (int x = i; x <= w - 1 - i; ++x) BlendRef(b, x, u, x, t, d);
    for (int e = 0; e <= i && e < w; ++e) {
      float f = 1.0f - float(e) / float(amount);
      BlendRef(b, w - 1 - e, t, e, t, f);
      BlendRef(b, w - 1 - e, u, e, u, f);
    }
  }
  if (h - amount - 1 >= amount)
    for (int r = amount; r <= h - amount - 1; ++r)
      for (int e = 0; e <= amount && e < w; ++e)
        BlendRef(b, w - 1 - e, r, e, r, 1.0f - float(e) / float(amount));
}

TEST(MakeSeamless, FadesBottomRowsAndRightColumnsIntoTopAndLeft) {
  for (auto [w, h] : {std::pair{12, 9}, {5, 7}, {3, 2}, {1, 1}, {30, 4}})
    for (int amount : {1, 2, 3, 10, 255}) {
      TBitmap24 b = qvtest::RandomBitmap(w, h, w + h + amount), ref(b.View());
      SeamlessRef(ref, amount);
      qv::MakeSeamless(b.View(), uint8_t(amount));
      EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View())) << w << "x" << h << " " << amount;
    }
  // The last row becomes a copy of the first (d = 1 at i = 0).
  TBitmap24 b = qvtest::RandomBitmap(9, 9, 1), before(b.View());
  qv::MakeSeamless(b.View(), 3);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(At(b.View(), x, 8), At(before.View(), x, 0));
}

}  // namespace
