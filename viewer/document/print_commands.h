// File > Print and Print Setup. The picture is drawn at the top left of the printable area,
// three printer pixels per image pixel at 300 dpi (its size on screen), scaled down keeping
// its aspect when that would not fit; the drawing goes through the painter's transform at the
// printer's resolution from the picture's own pixels, on the document's worker.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

class QPrinter;

namespace qv {

class TFrameForm;
class TPixelGraphic;

// Where a picture of `image` pixels lands within `printable` (device pixels at `dpi`).
QRectF PrintTarget(QSize image, const QRectF& printable, double dpi);

// Prints one page. False with the reason when the printer cannot start or drawing fails;
// the job is then aborted, not finished half-drawn.
bool PrintGraphic(QPrinter& printer, TPixelGraphic& image, QString* error);

// The printer every document prints to, so Print Setup's choices hold for the session.
QPrinter& SessionPrinter();

void RegisterPrintCommands(TFrameForm& frame);

}  // namespace qv
