/*
 * Converts images between the library's TPixelGraphic and Qt clipboard data in both directions,
 * with thin wrappers over the desktop clipboard. Going out, one graphic is written as PNG, as a
 * BMP file built from the library's packed bitmap, and as a QImage. Coming in, BMP-named formats
 * go to the library reader first and Qt's decoders are the fallback. MimeDataHasBitmap applies the
 * same tests that GraphicFromMimeData relies on, so the check and the paste agree on what counts
 * as an image.
 */
#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "platform/qimage_bridge.h"

namespace qv {

namespace {

constexpr uint32_t kPackedDIB = 8;
constexpr int kFileHeaderSize = 14;
const char* const kBmpTypes[] = {"image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/x-MS-bmp"};

// Appends little-endian, so 0x00000436 becomes the bytes 36 04 00 00.
void PutU32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// Reads the little-endian word at the given offset, the inverse of PutU32; the caller must leave
// four bytes from there.
uint32_t GetU32(const QByteArray& in, int at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(in.at(at + i));
  return v;
}

// A BMP file is the packed bitmap behind a 14-byte header that points at the pixels.
QByteArray BmpFileFromGraphic(TPixelGraphic& graphic) {
  uint32_t format = 0;
  std::vector<uint8_t> dib = graphic.SaveToClipboardFormat(format);
  QByteArray dibBytes(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  // The word at byte 32 of the packed bitmap is taken as the number of 4-byte palette entries,
  // which sit after its 40-byte header and before the pixels.
  uint32_t colours = GetU32(dibBytes, 32);
  QByteArray file("BM");
  PutU32(file, uint32_t(kFileHeaderSize + dib.size()));
  PutU32(file, 0);
  // Pixel offset: with 256 entries it is 14 + 40 + 4 × 256 = 1078; with none it is 54.
  PutU32(file, uint32_t(kFileHeaderSize + 40 + 4 * colours));
  return file + dibBytes;
}

// Reads BMP data through the library: a file (with its header, which may point past a
// gap to the pixels) through the BMP reader, a bare packed bitmap as the clipboard format.
// False when the library does not take it, so that Qt may try.
bool ReadBmp(const QByteArray& bytes, TPixelGraphic& graphic) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  // The setting is saved and put back after the load, so the caller's choice survives the paste, a
  // failed one included.
  TPGWarningAction action = graphic.ReadWarningAction;
  graphic.ReadWarningAction = pgwaIgnore;  // a paste asks no questions
  bool read = true;
  try {
    // The "BM" signature marks a whole file; anything else is handed over as a bare packed bitmap.
    if (bytes.startsWith("BM")) {
      TReadOnlyMemoryStream stream(data, size_t(bytes.size()));
      graphic.LoadFromStream(stream, "bmp");
    } else {
      graphic.LoadFromClipboardFormat(kPackedDIB, data, size_t(bytes.size()));
    }
  } catch (const std::exception&) {
    // A std::exception means the library refused the data, and the caller then tries the next
    // format.
    read = false;
  }
  graphic.ReadWarningAction = action;
  return read;
}

// Image types offered by the data that Qt has a reader for.
QStringList DecodableTypes(const QMimeData* data) {
  QStringList types;
  const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  for (const QString& type : data->formats())
    if (type.startsWith(QLatin1String("image/")) && readable.contains(type.toLatin1())) types << type;
  return types;
}

QImage DecodeWithQt(const QMimeData* data) {
  // Qt's own image wins; otherwise each decodable type is tried in the data's order, the first
  // that decodes is returned, and a null image means none did.
  if (data->hasImage()) {
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull()) return image;
  }
  for (const QString& type : DecodableTypes(data)) {
    QImage image = QImage::fromData(data->data(type));
    if (!image.isNull()) return image;
  }
  return QImage();
}

}  // namespace

// The caller owns the returned object; handing it to QClipboard::setMimeData passes ownership to
// the clipboard.
QMimeData* MimeDataFromGraphic(TPixelGraphic& graphic) {
  auto* data = new QMimeData;
  QImage image = ImageFromGraphic(graphic);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  data->setData(QStringLiteral("image/png"), png);
  data->setData(QStringLiteral("image/bmp"), BmpFileFromGraphic(graphic));
  data->setImageData(image);
  return data;
}

bool MimeDataHasBitmap(const QMimeData* data) {
  // A null pointer, as from an empty clipboard, counts as no image.
  if (!data) return false;
  for (const char* type : kBmpTypes)
    if (data->hasFormat(QLatin1String(type))) return true;
  return data->hasImage() || !DecodableTypes(data).isEmpty();
}

void GraphicFromMimeData(const QMimeData* data, TPixelGraphic& graphic) {
  if (!MimeDataHasBitmap(data)) throw EPGUnknownClipboardFormat(GetMessage(4));
  // Each BMP type present is tried through the library; the first that loads ends the paste, and a
  // failure falls through to the next type and then to Qt.
  for (const char* type : kBmpTypes)
    if (data->hasFormat(QLatin1String(type)) && ReadBmp(data->data(QLatin1String(type)), graphic)) return;
  QImage image = DecodeWithQt(data);
  if (image.isNull()) throw EPGUnknownClipboardFormat(GetMessage(4));
  GraphicFromImage(image, graphic);
}

void CopyGraphicToClipboard(TPixelGraphic& graphic) {
  QGuiApplication::clipboard()->setMimeData(MimeDataFromGraphic(graphic));
}

bool ClipboardHasBitmap() { return MimeDataHasBitmap(QGuiApplication::clipboard()->mimeData()); }

void PasteGraphicFromClipboard(TPixelGraphic& graphic) {
  GraphicFromMimeData(QGuiApplication::clipboard()->mimeData(), graphic);
}

bool ClearClipboardBitmap() {
  // Text or files on the clipboard are left untouched.
  if (!ClipboardHasBitmap()) return false;
  QGuiApplication::clipboard()->clear();
  return true;
}

TClipboardWatcher::TClipboardWatcher(QObject* parent) : QObject(parent) {
  // Each change re-checks the whole clipboard, so the signal may repeat the same value.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          [this] { emit BitmapAvailable(ClipboardHasBitmap()); });
}

}  // namespace qv
