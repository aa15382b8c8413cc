// An editor for freedesktop mimeapps.list files that changes only the lines it is asked to
// and keeps every other line (comments, other groups, other programs' entries) as it was.
#pragma once

#include <utility>

#include <QString>
#include <QStringList>

namespace qv {

class TMimeAppsList {
 public:
  // A missing file reads as empty. False for an unreadable or oversized file.
  bool Load(const QString& fileName);
  bool Save(const QString& fileName) const;

  // The desktop ids listed for a MIME type in a group ("Default Applications", ...).
  QStringList Entries(const QString& group, const QString& mimeType) const;
  // Replaces the list; an empty list removes the line.
  void SetEntries(const QString& group, const QString& mimeType, const QStringList& ids);

  const QStringList& Lines() const { return lines_; }

 private:
  // [begin, end) of the group's lines after its header; begin < 0 when it is missing.
  std::pair<int, int> GroupRange(const QString& group) const;
  int FindKey(int begin, int end, const QString& mimeType) const;

  QStringList lines_;
};

}  // namespace qv
