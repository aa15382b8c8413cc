// The file list's masks ("*.bmp;*.jpg"): wildcards separated by ";", matched without regard
// to case against the whole name. And the grid's own test: a file gets a thumbnail when its
// whole extension is one that a registered reader reads.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace qv {

// The masks the browser starts with.
extern const char* const kDefaultFilter;

class TFileMasks {
 public:
  explicit TFileMasks(const QString& text = QString());
  // A text without any mask matches every name.
  bool Matches(const QString& fileName) const;
  bool MatchesAll() const { return patterns_.isEmpty(); }

 private:
  QList<QRegularExpression> patterns_;
};

// True when the text after the last dot, lower-cased, is the extension of a registered reader
// ("a.JPG" yes, "a.jpg.txt" no, "jpg" without a dot no).
bool HasReaderExtension(const QString& fileName);

}  // namespace qv
