// The recent-files list of the File menu: at most six names, newest first, kept in the
// section "MRUList" below "SOFTWARE\QvViewer" as the string values "1" ... "6".
#pragma once

#include <QStringList>

namespace qv {

class SettingsStore;

constexpr int kMRUCapacity = 6;
extern const char* const kMRUListKey;  // "SOFTWARE\QvViewer\MRUList"

class TMRUList {
 public:
  const QStringList& Items() const { return items_; }
  // Moves the name to the front (an existing entry is not repeated); the oldest drops off.
  void Add(const QString& fileName);
  void Remove(const QString& fileName);

  // Stored names are untrusted: empty, over-long or repeated entries are skipped.
  void Load(const SettingsStore& user);
  void Save(const SettingsStore& user) const;

 private:
  QStringList items_;
};

}  // namespace qv
