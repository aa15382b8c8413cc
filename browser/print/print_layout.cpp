/*
 * Layout arithmetic for thumbnail sheets. MulDiv does the rounded integer scaling, and
 * TSheetWalker hands out cells one at a time and decides the page breaks. The free functions place
 * the picture and name in a cell and format the footer date.
 */
#include "browser/print/print_layout.h"

#include <algorithm>
#include <cmath>

namespace qv {

int MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  __int128 n = __int128(a) * b;
  bool negative = (n < 0) != (c < 0);
  __int128 an = n < 0 ? -n : n;
  __int128 ac = c < 0 ? -__int128(c) : __int128(c);
  // Example: 7 * 1 / 2 gives (14 + 2) / 4 = 4, and -7 / 2 gives -4.
  __int128 q = (2 * an + ac) / (2 * ac);  // halves away from zero
  return int(negative ? -q : q);
}

TSheetWalker::TSheetWalker(int pageWidth, int pageHeight, int columns, int rows)
    : pw_(std::max(0, pageWidth)),
      ph_(std::max(0, pageHeight)),
      columns_(std::clamp(columns, kMinGrid, kMaxGrid)),
      rows_(std::clamp(rows, kMinGrid, kMaxGrid)) {}

QSize TSheetWalker::CellSize() const {
  // Columns share 980 thousandths of the width and rows 700 of the height, each cell 5 less.
  // Example: on a 5000x7000 page with a 4x5 grid the shares are 245 and 140 and the cell is
  // 1200x945.
  const int cw = 980 / columns_, ch = 700 / rows_;
  return QSize(MulDiv(pw_, cw - 5, 1000), MulDiv(ph_, ch - 5, 1000));
}

int TSheetWalker::FirstRowTop() const {
  // Example: 560 on a page 7000 high.
  return MulDiv(ph_, 8, 100);
}

TSheetCell TSheetWalker::Next() {
  TSheetCell out;
  out.index = index_++;
  if (newPage_) {
    ++pages_;
    y_ = FirstRowTop();
    newPage_ = false;
    out.startsPage = true;
  }
  out.page = pages_;
  const int cw = 980 / columns_;
  const QSize size = CellSize();
  // Example: in the grid above the second column starts at 5000 * 255 / 1000 = 1275.
  const int x = MulDiv(pw_, int64_t(cw) * column_ + 10, 1000);
  out.cell = QRect(x, y_, size.width(), size.height());
  rowHeight_ = std::max(rowHeight_, size.height());
  if (++column_ == columns_) {
    column_ = 0;
    // Rows step down by 125 % of their height: 945 gives 1181. In the grid above rows start at
    // 560, 1741, 2922, 4103 and 5284; after the fifth, y is 6465 and 6465 + 1181 passes 6720, so
    // the 21st cell starts page 2.
    const int advance = MulDiv(rowHeight_, 125, 100);
    y_ += advance;
    rowHeight_ = 0;
    // The next row, if as tall, would reach past 96 % of the page.
    if (MulDiv(ph_, 96, 100) < y_ + advance) newPage_ = true;
  }
  return out;
}

int PagesFor(int count, int pageWidth, int pageHeight, int columns, int rows) {
  TSheetWalker walker(pageWidth, pageHeight, columns, rows);
  // No pictures give 0 pages, since no cell is walked.
  for (int i = 0; i < count; ++i) walker.Next();
  return walker.Pages();
}

int RowsPerPage(int pageHeight, int rows) {
  // With width 1000 and one column every cell ends a row, so the cells counted on page 1 are its
  // rows.
  TSheetWalker walker(1000, pageHeight, 1, rows);
  int count = 0;
  while (walker.Next().page == 1) ++count;
  return count;
}

QSize PictureSize(int width, int height, QSize cell) {
  if (width <= 0 || height <= 0 || cell.width() <= 0 || cell.height() <= 0) return {};
  // Single precision, as the layout has always been worked out.
  const float sh = float(cell.height()) / float(height);
  const float sw = float(cell.width()) / float(width);
  // The smaller ratio wins so both sides fit. Example: 4000x3000 into 1200x945 gives ratios 0.3
  // and 0.315, so 0.3 and 1200x900.
  const float s = sw >= sh ? sh : sw;
  // Round half to even (the default rounding mode); a sliver of a picture stays visible.
  const int w = std::max(1, int(std::nearbyint(float(width) * s)));
  const int h = std::max(1, int(std::nearbyint(float(height) * s)));
  // The clamp keeps float rounding from passing the cell. Example: 10000x10 into 100x100 rounds
  // the height 0.1 to 0, which is raised to 1.
  return QSize(std::min(w, cell.width()), std::min(h, cell.height()));
}

QRect PictureRect(int width, int height, const QRect& cell) {
  const QSize size = PictureSize(width, height, cell.size());
  if (size.isEmpty()) return {};
  // Example: 1200x900 in a 1200x945 cell is offset 0 across and 22 down.
  return QRect(cell.x() + (cell.width() - size.width()) / 2,
               cell.y() + (cell.height() - size.height()) / 2, size.width(), size.height());
}

QPoint NamePosition(const QRect& cell, int textWidth, int textHeight) {
  // The name's line sits about a nineteenth of the cell height below its bottom: a cell 945 high
  // gives y + 994, integer division truncating.
  const int line = cell.y() + (cell.height() * 20) / 19;
  return QPoint(cell.x() + (cell.width() + 1 - textWidth) / 2, line + (1 - textHeight) / 2);
}

namespace {

// The first character of a format that is neither a letter nor a blank: the separator the
// locale writes between the fields.
QChar SeparatorIn(const QString& format, QChar fallback) {
  for (QChar c : format)
    if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) return c;
  return fallback;
}

}  // namespace

QChar DateSeparator(const QLocale& locale) {
  return SeparatorIn(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
}

QChar TimeSeparator(const QLocale& locale) {
  return SeparatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

QString FooterDateText(const QDateTime& when, const QLocale& locale) {
  const QDate d = when.date();
  const QTime t = when.time();
  const QChar ds = DateSeparator(locale), ts = TimeSeparator(locale);
  const QChar zero = QLatin1Char('0');
  return QString::number(d.month()) + ds + QString::number(d.day()) + ds +
         QStringLiteral("%1").arg(d.year() % 100, 2, 10, zero) + QLatin1Char(' ') +
         QString::number(t.hour()) + ts + QStringLiteral("%1").arg(t.minute(), 2, 10, zero);
}

}  // namespace qv
