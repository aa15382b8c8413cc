#include "viewer/edit/undo_settings.h"

#include <QFile>
#include <QString>

#include "platform/settings_store.h"
#include "viewer/app/preferences.h"

namespace qv {

int UndoLevelsSetting() {
  return ReadViewerPreferences(SettingsStore(hkCurrentUser)).UndoLevels;
}

uint64_t AvailableMemoryBytes() {
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly)) {
    while (!meminfo.atEnd()) {
      QByteArray line = meminfo.readLine();
      if (!line.startsWith("MemAvailable:")) continue;
      bool ok = false;
      qulonglong kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
      if (ok && kb > 0) return uint64_t(kb) * 1024;
    }
  }
  return uint64_t(2) << 30;  // a modest machine's worth when the system does not say
}

uint64_t UndoBudgetBytes() {
  auto key = SettingsStore(hkCurrentUser).OpenKey(QString::fromLatin1(kViewerRootKey), false);
  if (key) {
    QString text;
    if (auto s = key->ReadString(QStringLiteral("UndoBudgetMB")))
      text = *s;
    else if (auto i = key->ReadInteger(QStringLiteral("UndoBudgetMB")))
      text = QString::number(*i);
    int mb = ClampedInt(text, 1, 1 << 20, 0);
    if (mb > 0) return uint64_t(mb) << 20;
  }
  // Measured once: the states themselves use memory, and a budget that shrank as they grew
  // would drop them for being kept.
  static const uint64_t automatic = AvailableMemoryBytes() / 4;
  return automatic;
}

}  // namespace qv
