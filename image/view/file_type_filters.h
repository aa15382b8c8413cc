// The file-type lists of the open and save dialogs, built from the formats the library
// reads and writes: "Image files" with every readable extension, one entry per listed reader
// ("BMP - Bitmap (*.bmp)") and "All files" for opening; one entry per listed writer for
// saving. Indexes are 0-based positions in the lists these functions give.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

QStringList OpenFileFilters();
QStringList SaveFileFilters();

// The extension (lower case, no dot) a filter stands for; empty for "Image files",
// "All files" and positions outside the list.
QString OpenFilterExtension(int index);
QString SaveFilterExtension(int index);

// Position of the first save filter for the extension (any case, no dot); -1 when none.
int SaveFilterIndexOf(const QString& extension);

}  // namespace qv
