// One INI file of the settings store, read and changed safely by several processes at once.
// Internal to the store: the rest of the suite goes through SettingsStore.
#pragma once

#include <functional>

#include <QSettings>
#include <QString>

namespace qv {

// Runs `read` on a fresh view of the file (a missing file reads as empty).
void ReadSettingsFile(const QString& fileName, const std::function<void(QSettings&)>& read);

// Runs `change` and stores the result, all under a cross-process guard so that two
// processes changing the same file never lose each other's values. `change` returns
// false when it has nothing to store. Creates the folder (0700) and the file (0600)
// when missing. Returns false when the file could not be written.
bool ChangeSettingsFile(const QString& fileName, const std::function<bool(QSettings&)>& change);

}  // namespace qv
