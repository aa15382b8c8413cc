// TImgInfo: "Image Information" of a document — the file's name, whether the library
// recognised it, its type, sub-type, options, size, colours, bits per pixel and number of
// images as the file says (not the edited picture), and whether the document is modified.
// A document without a file shows "<Not Saved>" throughout.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLabel;

namespace qv {

class TEditForm;
class TFrameForm;

constexpr int kImageInfoFieldCount = 11;
// "File Name", "Valid Info", "Type", "SubType", "Options", "Width", "Height", "Colors",
// "Bits Per Pixel", "Graphic Count", "Modified".
extern const char* const kImageInfoCaptions[kImageInfoFieldCount];
using TImageInfoValues = std::array<QString, kImageInfoFieldCount>;

// The path shortened to at most `limit` characters: leading folders give way to ".../"
// while the root is kept as long as possible, then the name itself is cut.
QString ShortenPath(const QString& path, int limit);

// The values the dialog shows for a document's file and modified state.
TImageInfoValues ImageInfoValues(const QString& fileName, bool modified);

class TImgInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TImgInfo(const TImageInfoValues& values, QWidget* parent = nullptr);
  QString Value(int field) const;

 private:
  std::array<QLabel*, kImageInfoFieldCount> values_{};
};

// View > Image Information... for the document (modal).
void ShowImageInformation(TEditForm& document);
void RegisterImageInfoCommand(TFrameForm& frame);

}  // namespace qv
