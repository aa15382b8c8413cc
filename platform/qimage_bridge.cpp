#include "platform/qimage_bridge.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

QRgb ToQRgb(TRGB c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TRGB FromQRgb(QRgb c) {
  return TRGB(qRed(c)) | TRGB(qGreen(c)) << 8 | TRGB(qBlue(c)) << 16;
}

QList<QRgb> ColorTable(const TPixelGraphic& graphic) {
  QList<QRgb> table;
  for (int i = 0; i < graphic.PaletteCount(); ++i) table << ToQRgb(graphic.PaletteEntry(i));
  return table;
}

void CopyRows(const QImage& image, TPixelGraphic& graphic, size_t rowBytes) {
  for (int y = 0; y < image.height(); ++y) std::memcpy(graphic.ScanLine(y), image.constScanLine(y), rowBytes);
}

// An index image may use indices its colour table lacks; those read as black rather than
// from beyond the palette.
void SetPalette(TPixelGraphic& graphic, QList<QRgb> table, int highestIndex) {
  while (table.size() <= highestIndex) table << qRgb(0, 0, 0);
  graphic.SetPaletteCount(int(table.size()));
  for (int i = 0; i < table.size(); ++i) graphic.SetPaletteEntry(i, FromQRgb(table[i]));
}

int HighestIndex(const QImage& indexed) {
  int highest = 0;
  for (int y = 0; y < indexed.height(); ++y) {
    const uchar* row = indexed.constScanLine(y);
    for (int x = 0; x < indexed.width(); ++x) highest = std::max(highest, int(row[x]));
  }
  return highest;
}

// Transparent parts are shown over white, as a desktop shows them.
QImage Opaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_BGR888);
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  painter.end();
  return flat.convertToFormat(QImage::Format_BGR888);
}

}  // namespace

QImage ImageFromGraphic(TPixelGraphic& graphic) {
  const int w = graphic.Width(), h = graphic.Height();
  if (graphic.Empty() || w == 0 || h == 0) return QImage();
  switch (graphic.BitCount()) {
    case 1: {
      QImage image(w, h, QImage::Format_Mono);
      image.setColorTable(ColorTable(graphic));
      for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), graphic.ScanLine(y), size_t((w + 7) / 8));
      return image;
    }
    case 4:
    case 8: {
      QImage image(w, h, QImage::Format_Indexed8);
      image.setColorTable(ColorTable(graphic));
      const bool nibbles = graphic.BitCount() == 4;
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = graphic.ScanLine(y);
        uint8_t* dst = image.scanLine(y);
        for (int x = 0; x < w; ++x)
          dst[x] = nibbles ? (x & 1 ? src[x / 2] & 0x0F : src[x / 2] >> 4) : src[x];
      }
      return image;
    }
  }
  QImage image(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), graphic.ScanLine(y), size_t(w) * 3);
  return image;
}

void GraphicFromImage(const QImage& image, TPixelGraphic& graphic) {
  const int w = image.width(), h = image.height();
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
    QImage mono = image.convertToFormat(QImage::Format_Mono);
    CheckImageSize(w, h, 1);
    graphic.SetSize(w, h, 0);
    QList<QRgb> table = mono.colorTable();
    if (table.isEmpty()) table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    SetPalette(graphic, table, 1);
    CopyRows(mono, graphic, size_t((w + 7) / 8));
  } else if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256) {
    CheckImageSize(w, h, 8);
    graphic.SetSize(w, h, 2);
    SetPalette(graphic, image.colorTable(), HighestIndex(image));
    CopyRows(image, graphic, size_t(w));
  } else {
    CheckImageSize(w, h, 24);
    QImage rgb = Opaque(image);
    graphic.SetSize(w, h, 3);
    CopyRows(rgb, graphic, size_t(w) * 3);
  }
  graphic.IdentifyPalette();
  graphic.Changed();
}

}  // namespace qv
