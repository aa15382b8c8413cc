// Which dropped names the frame opens: a file whose last extension, compared without case,
// is one the readers know (".jpeg" is an image, ".png.txt" is not).
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

bool IsReadableImageName(const QString& fileName);
// The readers' extensions, lower case, without dots.
QStringList ReadableExtensions();

}  // namespace qv
