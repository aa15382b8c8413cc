// The arithmetic of a thumbnail sheet: MulDiv's rounding, the cells of a grid, when pages
// start, the pictures inside their cells, the names under them and the footer's date.
#include <gtest/gtest.h>

#include "browser/print/print_layout.h"

namespace {

using qv::MulDiv;

TEST(PrintLayout, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int64_t a, b, c;
    int want;
  } cases[] = {
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {7, 1, 2, 4},
      {5, 1, -2, -3},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {125, 125, 100, 156},                  // 156.25
      {90, 125, 100, 113},                   // 112.5
      {2147483647, 1000, 1000, 2147483647},  // no overflow in the product
      {10, 20, 0, 0},                        // no division by zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(PrintLayout, DefaultGridCellsAndColumnsInThousandthsOfThePage) {
  // 6 x 6: cells 158/1000 of the width and 111/1000 of the height; columns start at 1 %,
  // 17.3 %, 33.6 % ...; rows advance 1.25 cell heights from 8 % of the page.
  qv::TSheetWalker walker(10000, 10000, 6, 6);
  EXPECT_EQ(walker.CellSize(), QSize(1580, 1110));
  const int lefts[] = {100, 1730, 3360, 4990, 6620, 8250};
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 6; ++column) {
      qv::TSheetCell c = walker.Next();
      EXPECT_EQ(c.cell.x(), lefts[column]);
      EXPECT_EQ(c.cell.y(), 800 + row * 1388);  // MulDiv(1110, 125, 100) = 1388
      EXPECT_EQ(c.page, 1);
      EXPECT_EQ(c.startsPage, row == 0 && column == 0);
    }
  }
  qv::TSheetCell seventh = walker.Next();
  EXPECT_TRUE(seventh.startsPage);
  EXPECT_EQ(seventh.page, 2);
  EXPECT_EQ(seventh.cell.topLeft(), QPoint(100, 800));
}

TEST(PrintLayout, PagesForListsAndGrids) {
  // An A4 page at 300 dpi inside Qt's default margins, and a letter page.
  for (QSize page : {QSize(2395, 3424), QSize(2466, 3216), QSize(3424, 2395)}) {
    struct Case {
      int columns, rows, count, pages;
    } cases[] = {
        {6, 6, 36, 1}, {6, 6, 37, 2}, {2, 2, 9, 3}, {2, 2, 8, 2},
        {1, 1, 3, 3},  {6, 6, 1, 1},  {6, 6, 0, 0}, {50, 50, 2500, 1},
    };
    for (const Case& c : cases)
      EXPECT_EQ(qv::PagesFor(c.count, page.width(), page.height(), c.columns, c.rows), c.pages)
          << c.columns << "x" << c.rows << " with " << c.count << " on " << page.width() << "x"
          << page.height();
  }
}

// The rule as it reads: the largest k with MulDiv(PH, 8, 100) + k * a <= MulDiv(PH, 96, 100),
// a being the row advance, and at least 1.
int RowsByTheRule(int ph, int rows) {
  const int e = MulDiv(ph, 700 / rows - 5, 1000);
  const int a = MulDiv(e, 125, 100);
  int k = 1;
  while (MulDiv(ph, 8, 100) + (k + 1) * a <= MulDiv(ph, 96, 100)) ++k;
  return k;
}

TEST(PrintLayout, RowsPerPageFollowTheNewPageRule) {
  for (int ph = 3300; ph <= 6600; ++ph) {
    for (int rows = 1; rows <= 10; ++rows) ASSERT_EQ(qv::RowsPerPage(ph, rows), rows) << ph;
    // From 11 rows on, more fit than were chosen.
    ASSERT_EQ(qv::RowsPerPage(ph, 11), 12) << ph;
    ASSERT_EQ(qv::RowsPerPage(ph, 20), 23) << ph;
  }
  for (int ph : {200, 1000, 2395, 3424, 7016})
    for (int rows = 1; rows <= 50; ++rows)
      EXPECT_EQ(qv::RowsPerPage(ph, rows), RowsByTheRule(ph, rows)) << ph << " " << rows;
  // A list that ends on a page's last row starts no further page.
  EXPECT_EQ(qv::PagesFor(12, 2395, 3424, 1, 11), 1);
  EXPECT_EQ(qv::PagesFor(13, 2395, 3424, 1, 11), 2);
  EXPECT_EQ(qv::PagesFor(23, 2395, 3424, 1, 20), 1);
  EXPECT_EQ(qv::PagesFor(24, 2395, 3424, 1, 20), 2);
}

TEST(PrintLayout, GridChoicesOutsideTheRangeAreHeldToIt) {
  qv::TSheetWalker tiny(1000, 1000, 0, -3), huge(1000, 1000, 51, 900);
  EXPECT_EQ(tiny.Columns(), 1);
  EXPECT_EQ(tiny.Rows(), 1);
  EXPECT_EQ(huge.Columns(), 50);
  EXPECT_EQ(huge.Rows(), 50);
  EXPECT_GT(huge.CellSize().width(), 0);
  EXPECT_GT(huge.CellSize().height(), 0);
}

TEST(PrintLayout, PicturesKeepTheirShapeCentredInTheCell) {
  const QRect cell(100, 200, 300, 200);
  struct Case {
    int w, h;
    QRect want;
  } cases[] = {
      {1000, 100, QRect(100, 285, 300, 30)},  // wider than the cell: by the width, centred down
      {100, 1000, QRect(240, 200, 20, 200)},  // taller: by the height, centred across
      {1, 1, QRect(150, 200, 200, 200)},      // enlarged to the cell's shorter side
      {300, 200, QRect(100, 200, 300, 200)},
      {0, 10, QRect()},  // a side of 0 never divides
      {10, 0, QRect()},
      {-4, 5, QRect()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::PictureRect(c.w, c.h, cell), c.want) << c.w << "x" << c.h;
  EXPECT_TRUE(qv::PictureRect(10, 10, QRect(0, 0, 0, 50)).isEmpty());
  // Halves round to even: 4 x 1 in a 10-wide cell is scaled by 2.5, so 10 x 2.
  EXPECT_EQ(qv::PictureSize(4, 1, QSize(10, 100)), QSize(10, 2));
  EXPECT_EQ(qv::PictureSize(4, 3, QSize(10, 100)), QSize(10, 8));  // 7.5 -> 8
  // A picture far thinner than its cell keeps a visible sliver.
  EXPECT_EQ(qv::PictureSize(1, 10000, QSize(300, 300)), QSize(1, 300));
}

TEST(PrintLayout, NamesAreCentredUnderTheCell) {
  const QRect cell(100, 190, 300, 190);
  // The name's line is 20/19 of the cell height below its top.
  EXPECT_EQ(qv::NamePosition(cell, 100, 21), QPoint(200, 380));
  EXPECT_EQ(qv::NamePosition(cell, 100, 20), QPoint(200, 381));  // -19 div 2 is -9
  EXPECT_EQ(qv::NamePosition(cell, 301, 1), QPoint(100, 390));
}

TEST(PrintLayout, FooterDateUsesTheLocaleSeparatorsWithoutLeadingZeros) {
  const QDateTime morning(QDate(2024, 3, 5), QTime(7, 4));
  const QDateTime late(QDate(2009, 12, 31), QTime(23, 59));
  const QDateTime midnight(QDate(2000, 1, 1), QTime(0, 0));
  const QLocale c = QLocale::c(), german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(qv::FooterDateText(morning, c), QStringLiteral("3/5/24 7:04"));
  EXPECT_EQ(qv::FooterDateText(late, c), QStringLiteral("12/31/09 23:59"));
  EXPECT_EQ(qv::FooterDateText(midnight, c), QStringLiteral("1/1/00 0:00"));
  EXPECT_EQ(qv::DateSeparator(german), QLatin1Char('.'));
  EXPECT_EQ(qv::FooterDateText(morning, german), QStringLiteral("3.5.24 7:04"));
}

}  // namespace
