// The desktop's list of recently used files: the freedesktop bookmark file
// $XDG_DATA_HOME/recently-used.xbel that file choosers and desktop menus read.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

QString RecentFilesList();

// Adds the file (or marks it used again) as used by the named application. Every other
// entry is kept as it was; a list that cannot be read is left alone and gives false.
bool AddToRecentDocuments(const QString& path, const QString& appName = QStringLiteral("qvview"),
                          const QString& appExec = QStringLiteral("qvview %u"));

// The local files in the list, in its order.
QStringList RecentDocuments();

}  // namespace qv
