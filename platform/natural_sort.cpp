#include "platform/natural_sort.h"

namespace qv {

namespace {

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Compares the digit runs starting at i and j by value; advances both past their runs.
// `zeros` collects the difference in leading zeros for the final tie-break.
int CompareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j, int& zeros) {
  qsizetype za = 0, zb = 0;
  while (i < a.size() && a[i] == QLatin1Char('0') && i + 1 < a.size() && IsDigit(a[i + 1]))
    ++i, ++za;
  while (j < b.size() && b[j] == QLatin1Char('0') && j + 1 < b.size() && IsDigit(b[j + 1]))
    ++j, ++zb;
  qsizetype ea = i, eb = j;
  while (ea < a.size() && IsDigit(a[ea])) ++ea;
  while (eb < b.size() && IsDigit(b[eb])) ++eb;
  // Without leading zeros the longer run is the larger number, whatever its length.
  int result = 0;
  if (ea - i != eb - j) {
    result = ea - i < eb - j ? -1 : 1;
  } else {
    for (qsizetype k = 0; k < ea - i && result == 0; ++k)
      if (a[i + k] != b[j + k]) result = a[i + k] < b[j + k] ? -1 : 1;
  }
  if (zeros == 0 && za != zb) zeros = za < zb ? -1 : 1;
  i = ea;
  j = eb;
  return result;
}

}  // namespace

int NaturalCompare(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  int zeros = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      if (int r = CompareNumbers(a, i, b, j, zeros)) return r;
      continue;
    }
    QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  if (zeros) return zeros;
  // Equal but for case: a fixed order, never "the same file".
  return a.compare(b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace qv
