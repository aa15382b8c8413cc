// Where a sheet of thumbnails puts things, in the printer's device units on the printable area:
// the cells of the grid (worked out in thousandths of the page), when a new page starts, the
// picture inside its cell and the name under it. Plain arithmetic, checked without a printer.
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

namespace qv {

inline constexpr int kMinGrid = 1;
inline constexpr int kMaxGrid = 50;

// a * b / c with a 64-bit product, rounded to the nearest integer, halves away from zero.
// A zero divisor gives 0 rather than a fault.
int MulDiv(int64_t a, int64_t b, int64_t c);

struct TSheetCell {
  int index = 0;            // position in the list of pictures
  int page = 0;             // 1 for the first page
  bool startsPage = false;  // the page (header, footer, number) is set up before this cell
  QRect cell;               // x, y, d (width), e (height)
};

// Walks the cells of a print job in list order, keeping the job's state: the column, the top
// of the row, the tallest cell of the row and whether the next cell starts a page. A page is
// started only when a cell needs it, so a list that ends on a page's last row leaves no empty
// page behind.
class TSheetWalker {
 public:
  // Columns and rows are held to 1..50.
  TSheetWalker(int pageWidth, int pageHeight, int columns, int rows);

  TSheetCell Next();
  int Pages() const { return pages_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The size every cell has on this page.
  QSize CellSize() const;
  // Top of the first row of a page.
  int FirstRowTop() const;

 private:
  int pw_, ph_, columns_, rows_;
  int index_ = 0, column_ = 0, y_ = 0, pages_ = 0, rowHeight_ = 0;
  bool newPage_ = true;
};

// How many rows a page holds for this choice of rows (at least one); the columns play no part.
int RowsPerPage(int pageHeight, int rows);
// Pages a list of `count` pictures fills.
int PagesFor(int count, int pageWidth, int pageHeight, int columns, int rows);

// The picture of `width` x `height` pixels scaled to fit `cell` with its aspect kept (larger
// or smaller), centred in it. Empty for a picture or a cell with a side of 0 or less.
QRect PictureRect(int width, int height, const QRect& cell);
// The size alone.
QSize PictureSize(int width, int height, QSize cell);

// Top-left corner of a file name of `textWidth` x `textHeight` written centred under `cell`.
QPoint NamePosition(const QRect& cell, int textWidth, int textHeight);

// "m/d/yy h:nn" with the locale's date and time separators; no leading zeros for month, day
// and hour (0..23), two-digit year and minutes.
QString FooterDateText(const QDateTime& when, const QLocale& locale);
QChar DateSeparator(const QLocale& locale);
QChar TimeSeparator(const QLocale& locale);

}  // namespace qv
