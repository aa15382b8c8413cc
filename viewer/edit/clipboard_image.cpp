/*
 * Backs a clipboard entry with one owned picture. formats offers PNG, BMP and Qt's image type, and
 * retrieveData turns each request into the matching form. PNG and BMP are encoded on their first
 * request and cached in mutable members, so the const accessors can fill them.
 */
#include "viewer/edit/clipboard_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "platform/qimage_bridge.h"

namespace qv {

namespace {

const QString kPng = QStringLiteral("image/png");
const QString kBmp = QStringLiteral("image/bmp");
const QString kQtImage = QStringLiteral("application/x-qt-image");

}  // namespace

QByteArray FastPng(TPixelGraphic& picture) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setCompression(1);
  // An empty array signals a failed encode.
  if (!writer.write(ImageFromGraphic(picture))) return QByteArray();
  return out;
}

TImageMimeData::TImageMimeData(std::unique_ptr<TPixelGraphic> picture)
    : picture_(std::move(picture)) {
  // The clipboard's copy is detached from any change handler and never asks about colour
  // resolution.
  picture_->OnChange = nullptr;
  picture_->SaveColorResWarningAction = pgwaIgnore;
}

TImageMimeData::~TImageMimeData() = default;

QStringList TImageMimeData::formats() const {
  return {kPng, kBmp, kQtImage};
}

bool TImageMimeData::hasFormat(const QString& mimeType) const {
  return formats().contains(mimeType);
}

QByteArray TImageMimeData::Png() const {
  // An empty cache, including one left by a failed encode, is encoded again, and each attempt
  // counts in encodings_.
  if (png_.isEmpty()) {
    png_ = FastPng(*picture_);
    ++encodings_;
  }
  return png_;
}

// The library's own BMP writer, so another program gets the exact pixel values and palette.
QByteArray TImageMimeData::Bmp() const {
  if (bmp_.isEmpty()) {
    TMemoryStream stream;
    try {
      picture_->SaveToStreamAs(stream, "bmp");
      const std::vector<uint8_t>& data = stream.Data();
      bmp_ = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    } catch (const std::exception&) {
      // A failed write leaves bmp_ empty, so the next request tries again.
      bmp_.clear();
    }
    ++encodings_;
  }
  return bmp_;
}

QVariant TImageMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType == kPng) return Png();
  if (mimeType == kBmp) return Bmp();
  // A request for a QImage by type gets a fresh conversion whatever the MIME name; only QImage is
  // produced this way, never cached.
  if (mimeType == kQtImage || type.id() == QMetaType::QImage) return ImageFromGraphic(*picture_);
  return QMimeData::retrieveData(mimeType, type);
}

}  // namespace qv
