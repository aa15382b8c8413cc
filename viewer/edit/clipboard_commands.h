// The document's clipboard commands: Copy (the selection, else the whole picture), Paste as a
// new image, Paste into the selection, and emptying the clipboard; and the watch on the
// clipboard that keeps the paste commands enabled only while it holds a picture.
#pragma once

#include <QObject>

class QWidget;

namespace qv {

class TEditForm;
class TFrameServices;
class TPixelGraphic;

// Whether the clipboard holds a picture, kept up to date by the clipboard's change notice.
class TClipboardPresence : public QObject {
  Q_OBJECT

 public:
  explicit TClipboardPresence(QObject* parent = nullptr);
  bool HasImage() const { return has_; }

 signals:
  void Changed(bool hasImage);

 private:
  bool has_ = false;
};

void CopyToClipboard(TEditForm& document);
// A new "Untitled<n>" window holding the clipboard's picture, marked modified. Without a
// picture on the clipboard it says so and makes nothing (null).
TEditForm* PasteAsNewImage(TFrameServices& frame, QWidget* messageParent);
// Draws the clipboard's picture into the document with its top left at the selection's
// corner (the picture's corner without a selection); the selection takes the pasted size,
// kept on the picture. False when nothing was pasted.
bool PasteIntoSelection(TEditForm& document);
// Empties the clipboard when it holds a picture.
void EmptyClipboard();

// The pasted picture in the target's colour resolution and palette, ready to be written
// into it pixel for pixel (the picture itself when it already is).
std::unique_ptr<TPixelGraphic> ConformTo(std::unique_ptr<TPixelGraphic> piece,
                                         TPixelGraphic& target);

}  // namespace qv
