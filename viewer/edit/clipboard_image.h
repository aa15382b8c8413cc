// The picture Copy puts on the clipboard. It is copied once, when the person copies; the PNG
// and BMP that other programs ask for are made only when one of them asks (PNG at a fast
// compression level), and kept for the next request.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <memory>

namespace qv {

class TPixelGraphic;

class TImageMimeData : public QMimeData {
  Q_OBJECT

 public:
  explicit TImageMimeData(std::unique_ptr<TPixelGraphic> picture);
  ~TImageMimeData() override;

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  const TPixelGraphic& Picture() const { return *picture_; }
  // How many times each form was made (tests: once, however often it is asked for).
  int Encodings() const { return encodings_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QByteArray Png() const;
  QByteArray Bmp() const;

  std::unique_ptr<TPixelGraphic> picture_;
  mutable QByteArray png_, bmp_;
  mutable int encodings_ = 0;
};

// A PNG of the picture at zlib level 1: for a copy, speed matters more than size.
QByteArray FastPng(TPixelGraphic& picture);

}  // namespace qv
