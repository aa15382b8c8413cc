// TAllScrFrm: the full-screen preview both programs show. A window without frame that covers
// the screen with black and shows one picture pixel for pixel (never scaled, scroll bars when
// it is larger than the screen) until a left click on it, or Enter, Escape or Space. A key
// closes it when it comes up after going down in this window, so the Enter that opened the
// preview does not close it again at once.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

class QEvent;

namespace qv {

class TPGImage;
class TPixelGraphic;

class TAllScrFrm : public QDialog {
  Q_OBJECT

 public:
  explicit TAllScrFrm(QWidget* owner = nullptr);
  ~TAllScrFrm() override;

  TPGImage& Image1() { return *image_; }
  // Centred (the default) or at the top-left corner of the screen.
  void SetCentered(bool centered);
  // Shows the window over the whole screen and runs it modally; the result is the dialog's.
  int ShowModal();
  // Offered every key press that does not close the window (a program may step to another
  // picture on Page Down, say); true when it was used.
  std::function<bool(int key)> OnKey;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  static bool ClosingKey(int key);

  TPGImage* image_;
  int pressedKey_ = 0;  // the closing key that went down here, until it comes up
  bool leftPressed_ = false;
};

// The whole use: the hourglass while the window is prepared, the picture handed over (the
// window owns it), the modal display, and the window freed afterwards.
void ShowFullScreenPreview(QWidget* owner, std::unique_ptr<TPixelGraphic> picture,
                           bool centered = true);

}  // namespace qv
