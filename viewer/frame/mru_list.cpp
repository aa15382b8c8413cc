/*
 * Holds the recent file names in memory, newest at index 0, and mirrors them to numbered string
 * values under one settings key. Add and Remove edit only the list. Load rebuilds it from slots
 * "1" up to the capacity. Save writes it back and deletes the slots past its end, so a shorter
 * list leaves no old names behind.
 */
#include "viewer/frame/mru_list.h"

#include "platform/settings_store.h"

namespace qv {

const char* const kMRUListKey = "SOFTWARE\\QvViewer\\MRUList";

namespace {
constexpr int kMaxPathLength = 4096;
}

void TMRUList::Add(const QString& fileName) {
  // Empty or over-long names are refused here by the same rule Load applies to stored ones.
  if (fileName.isEmpty() || fileName.size() > kMaxPathLength) return;
  // Removing before prepending moves a known name to the front instead of repeating it: [a, b, c]
  // with Add(b) gives [b, a, c].
  items_.removeAll(fileName);
  items_.prepend(fileName);
  while (items_.size() > kMRUCapacity) items_.removeLast();
}

void TMRUList::Remove(const QString& fileName) { items_.removeAll(fileName); }

void TMRUList::Load(const SettingsStore& user) {
  items_.clear();
  auto key = user.OpenKey(QString::fromLatin1(kMRUListKey), false);
  if (!key) return;
  // Slot 1 becomes index 0. A missing or rejected slot is skipped, not taken as the end of the
  // list.
  for (int i = 1; i <= kMRUCapacity; ++i) {
    QString name = key->ReadString(QString::number(i)).value_or(QString());
    if (name.isEmpty() || name.size() > kMaxPathLength || items_.contains(name)) continue;
    items_.append(name);
  }
}

void TMRUList::Save(const SettingsStore& user) const {
  auto key = user.OpenKey(QString::fromLatin1(kMRUListKey), true);
  if (!key) return;
  for (int i = 1; i <= kMRUCapacity; ++i) {
    QString name = QString::number(i);
    // Slots from items_.size()+1 up to the capacity are deleted, so that Load does not bring back
    // names dropped since.
    if (i <= items_.size()) key->WriteString(name, items_[i - 1]);
    else key->DeleteValue(name);
  }
}

}  // namespace qv
