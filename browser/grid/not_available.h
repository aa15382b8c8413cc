// The picture a cell shows for a file that cannot be read. It is drawn by the program itself,
// never looked up as a file.
#pragma once

#include <QImage>
#include <QSize>

namespace qv {

// A grey card with a red cross, `size` pixels.
QImage NotAvailablePicture(QSize size);

}  // namespace qv
