// Pure arithmetic of the browser: cell geometry, grid size, zoom steps, the cell cache budget.
#include <gtest/gtest.h>

#include "browser/grid/cell_layout.h"
#include "browser/preview/preview_decoder.h"
#include "browser/preview/zoom_steps.h"
#include "browser/thumbs/cell_cache.h"

namespace {

// GridColumns is the whole number of cells that fit the width, never less than 1, so widths of 50
// and 0 still give one column. GridRows is the file count divided by the columns rounded up: 5
// files in 4 columns need 2 rows and 9 need 3.
TEST(CellLayout, GridColumnsAndRowsAreTheCeiling) {
  // 450 pixels of 100-pixel cells: 4 columns. 5 files need 2 rows, 8 files 2 rows, 9 files 3.
  EXPECT_EQ(qv::GridColumns(450, 100), 4);
  EXPECT_EQ(qv::GridRows(5, 4), 2);
  EXPECT_EQ(qv::GridRows(8, 4), 2);
  EXPECT_EQ(qv::GridRows(9, 4), 3);
  // An empty folder gives no rows at all, not a single empty row.
  EXPECT_EQ(qv::GridRows(0, 4), 0);
  EXPECT_EQ(qv::GridColumns(50, 100), 1);  // always at least one column
  EXPECT_EQ(qv::GridColumns(0, 200), 1);
}

// Indices 0 to 2 pick 100, 150 and 200 pixels, and an index outside them (7) falls back to the
// smallest size.
TEST(CellLayout, CellSizes) {
  EXPECT_EQ(qv::CellSizeForIndex(0), 100);
  EXPECT_EQ(qv::CellSizeForIndex(1), 150);
  EXPECT_EQ(qv::CellSizeForIndex(2), 200);
  EXPECT_EQ(qv::CellSizeForIndex(7), 100);
}

// The face is the cell inset by 2 on each side (100 + 2 = 102, 100 - 4 = 96). The picture area
// begins 4 pixels inside R1 and ends 4 above the text area (208 + 54 = 262 = 266 - 4). The text
// clip is the text area inset by 2 (104, 268, 92 x 26).
TEST(CellLayout, GeometryOfACell) {
  qv::TCellGeometry g = qv::CellGeometry(QRect(100, 200, 100, 100), 15);
  EXPECT_EQ(g.face, QRect(102, 202, 96, 96));
  // R1 = (102, 204, 198, 296); text area = the last 2 x 15 pixels of it.
  EXPECT_EQ(g.textArea, QRect(102, 266, 96, 30));
  EXPECT_EQ(g.pictureArea, QRect(106, 208, 88, 54));
  EXPECT_EQ(g.textClip, QRect(104, 268, 92, 26));
}

TEST(CellLayout, PicturesAreNeverEnlarged) {
  QRect area(0, 0, 88, 54);
  // A 40 x 30 picture already fits inside 88 x 54, so it keeps its size and is centred: (88 - 40)
  // / 2 = 24 and (54 - 30) / 2 = 12.
  EXPECT_EQ(qv::ThumbnailSize(area.size(), 40, 30), QSize(40, 30));
  EXPECT_EQ(qv::ThumbnailRect(area, 40, 30), QRect(24, 12, 40, 30));
  // 1000 x 500: the smaller ratio (88/1000 against 54/500) decides.
  EXPECT_EQ(qv::ThumbnailSize(area.size(), 1000, 500), QSize(88, 44));
  // Here the height ratio 54/1000 decides, and 500 * 0.054 gives a width of 27.
  EXPECT_EQ(qv::ThumbnailSize(area.size(), 500, 1000), QSize(27, 54));
  // A picture with a zero side gets an empty size instead of a division by zero.
  EXPECT_EQ(qv::ThumbnailSize(area.size(), 0, 10), QSize(0, 0));
  // A height that would scale to 0 (1 * 88/100000) is held at 1 pixel, so a very thin picture
  // stays visible.
  EXPECT_EQ(qv::ThumbnailSize(area.size(), 100000, 1), QSize(88, 1));
}

TEST(ZoomSteps, WalkTheTableAndStopAtTheEnds) {
  EXPECT_EQ(qv::ZoomStepIn(100), 200);
  EXPECT_EQ(qv::ZoomStepOut(100), 50);
  EXPECT_EQ(qv::ZoomStepIn(1000), 1000);
  EXPECT_EQ(qv::ZoomStepOut(10), 10);
  // 33 and 34 are not in the table. Stepping out goes to the next lower entry (25) and stepping in
  // goes to the next higher one (50).
  EXPECT_EQ(qv::ZoomStepOut(33), 25);
  EXPECT_EQ(qv::ZoomStepIn(34), 50);
  // Starting at 10, eighteen ZoomStepIn calls reach 1000. The step limit stops the loop if the
  // table ever failed to reach its end.
  int percent = 10, steps = 0;
  while (percent != 1000 && steps < 100) percent = qv::ZoomStepIn(percent), ++steps;
  EXPECT_EQ(steps, 18);
  // A first argument of 1001 selects smMedium, while 1000 selects smFast. The preview test depends
  // on this for pictures wider than 1000 pixels.
  EXPECT_EQ(qv::ZoomStretchMode(1001, 10), qv::smMedium);
  EXPECT_EQ(qv::ZoomStretchMode(1000, 1000), qv::smFast);
}

TEST(PreviewDecode, SizeFollowsTheZoomOrTheBox) {
  // With fit, a picture larger than the box is decoded at the box size. A smaller one is decoded
  // whole and is never enlarged. With a zoom, the size is the picture times the zoom (6000 * 0.1 =
  // 600), capped at the full size when the zoom is above 1.
  qv::TPreviewJob fit;
  fit.fit = true;
  fit.box = QSize(600, 400);
  EXPECT_EQ(qv::PreviewDecodeSize(fit, QSize(6000, 4000)), QSize(600, 400));
  EXPECT_EQ(qv::PreviewDecodeSize(fit, QSize(300, 200)),
            QSize(300, 200));  // enlarged: the whole picture
  qv::TPreviewJob zoom;
  zoom.zoom = 0.1;
  EXPECT_EQ(qv::PreviewDecodeSize(zoom, QSize(6000, 4000)), QSize(600, 400));
  zoom.zoom = 2.0;
  EXPECT_EQ(qv::PreviewDecodeSize(zoom, QSize(6000, 4000)), QSize(6000, 4000));
}

TEST(CellCache, KeepsTheMostRecentWithinTheBudget) {
  QImage picture(32, 32, QImage::Format_RGB32);  // 4 KiB each
  // Each entry is charged its pixel bytes (32 * 32 * 4 = 4096) plus 256. The budget therefore
  // holds exactly three entries.
  const qint64 each = picture.sizeInBytes() + 256;
  qv::TCellCache cache(each * 3);
  auto key = [](int i) {
    return qv::TCellKey{QStringLiteral("/f%1.png").arg(i), 1, QSize(88, 54)};
  };
  for (int i = 0; i < 3; ++i) cache.Insert(key(i), {picture, QSize(32, 32), false});
  // Find marks key 0 as the most recently used, so the next insert evicts key 1, which is now the
  // oldest.
  ASSERT_TRUE(cache.Find(key(0)));  // 0 is now the most recent
  cache.Insert(key(3), {picture, QSize(32, 32), false});
  EXPECT_TRUE(cache.Contains(key(0)));
  EXPECT_FALSE(cache.Contains(key(1)));  // the least recent went
  EXPECT_LE(cache.Bytes(), cache.Budget());
  // Thousands more inserts still leave three entries and keep the byte total within the budget.
  for (int i = 4; i < 5000; ++i) cache.Insert(key(i), {picture, QSize(32, 32), false});
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_LE(cache.Bytes(), cache.Budget());
  // A changed file is another picture.
  qv::TCellKey touched = key(4999);
  // The modification time is part of the key, so a file that changed on disk misses the cache.
  touched.modifiedNs = 2;
  EXPECT_FALSE(cache.Contains(touched));
}

}  // namespace
