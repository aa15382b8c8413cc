// The desktop clipboard for images. An image goes out as PNG, as BMP (the library's packed
// device-independent bitmap behind a file header) and as Qt's own image; coming in, a BMP
// or packed bitmap is read by the library's own reader and anything else Qt can decode is
// taken too. The change notice replaces the clipboard-viewer chain.
#pragma once

#include <QObject>

class QMimeData;

namespace qv {

class TPixelGraphic;

// ---- conversions, independent of any clipboard ----
QMimeData* MimeDataFromGraphic(TPixelGraphic& graphic);
// "The clipboard holds a bitmap": an image in a form GraphicFromMimeData reads.
bool MimeDataHasBitmap(const QMimeData* data);
// Raises EPGUnknownClipboardFormat ("Unknown clipboard format") when there is no image,
// and the reader's own exception when the image is damaged.
void GraphicFromMimeData(const QMimeData* data, TPixelGraphic& graphic);

// ---- the desktop clipboard ----
void CopyGraphicToClipboard(TPixelGraphic& graphic);
bool ClipboardHasBitmap();
void PasteGraphicFromClipboard(TPixelGraphic& graphic);
// Empties the clipboard only when it holds an image; true when it did.
bool ClearClipboardBitmap();

// Tells whenever the clipboard changes whether it now holds an image.
class TClipboardWatcher : public QObject {
  Q_OBJECT

 public:
  explicit TClipboardWatcher(QObject* parent = nullptr);

 signals:
  void BitmapAvailable(bool available);
};

}  // namespace qv
