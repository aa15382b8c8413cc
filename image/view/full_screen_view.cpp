/*
 * Builds a frameless black dialog around one TPGImage and decides when it closes. Closing always
 * waits for a release: keyPressEvent records a non-repeated closing key in pressedKey_, and
 * keyReleaseEvent accepts only when that same key comes up. A left press sets leftPressed_ and the
 * matching left release accepts. Clicks on the picture reach the dialog through eventFilter on the
 * image's viewport, which shares leftPressed_ with the dialog's own mouse handlers. Any other key
 * is offered to OnKey and otherwise ignored.
 */
#include "image/view/full_screen_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "image/view/pg_image.h"

namespace qv {

TAllScrFrm::TAllScrFrm(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("AllScrFrm"));
  setWindowTitle(QStringLiteral("AllScrFrm"));
  setAccessibleName(QStringLiteral("AllScrFrm"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  image_ = new TPGImage(this);
  image_->setObjectName(QStringLiteral("Image1"));
  image_->SetBorderStyle(bsNone);
  image_->SetCenter(true);
  image_->Color = Qt::black;
  image_->PicBox().Color = Qt::black;
  image_->PicBox().Cursor = QCursor(Qt::ArrowCursor);
  image_->SetZoomFactor(1.0);
  image_->SetStretch(sNeverKAR);
  image_->SetActionMode(amNone);
  // The image never takes focus, so Enter, Escape and Space stay with the dialog (StrongFocus
  // below) and reach keyPressEvent.
  image_->setFocusPolicy(Qt::NoFocus);
  // Clicks on the picture are delivered to the viewport, not to the dialog, so without this filter
  // a click on the image would never close the window.
  image_->viewport()->installEventFilter(this);
  layout->addWidget(image_);
  setFocusPolicy(Qt::StrongFocus);
}

TAllScrFrm::~TAllScrFrm() = default;

void TAllScrFrm::SetCentered(bool centered) {
  image_->SetCenter(centered);
}

int TAllScrFrm::ShowModal() {
  // Prefers the owner's screen, so with several monitors the preview covers the one the owner is
  // on; geometry is left alone when no screen is found.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) setGeometry(screen->geometry());
  setWindowState(windowState() | Qt::WindowFullScreen);
  return exec();
}

bool TAllScrFrm::ClosingKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
         key == Qt::Key_Space;
}

void TAllScrFrm::keyPressEvent(QKeyEvent* e) {
  // The dialog's own Escape and default-button handling would act on the press; the
  // preview acts on the release.
  if (ClosingKey(e->key())) {
    if (!e->isAutoRepeat()) pressedKey_ = e->key();
    e->accept();
    return;
  }
  if (OnKey && OnKey(e->key())) {
    e->accept();
    return;
  }
  e->ignore();
}

void TAllScrFrm::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  // A release needs a matching press in this window. For example, Enter pressed in the owner and
  // released here leaves pressedKey_ at 0 and closes nothing.
  if (ClosingKey(e->key()) && e->key() == pressedKey_) {
    pressedKey_ = 0;
    accept();
  }
}

void TAllScrFrm::mousePressEvent(QMouseEvent* e) {
  leftPressed_ = e->button() == Qt::LeftButton;
}

void TAllScrFrm::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && leftPressed_) accept();
  leftPressed_ = false;
}

// Clicks on the picture and on the black margins both arrive at the view's viewport; the
// scroll bars are other widgets, so using them never closes the window.
bool TAllScrFrm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == image_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      leftPressed_ = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
      // A left press is consumed so the view does not act on it; presses of other buttons pass on
      // to the view.
      return leftPressed_;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      bool click = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && leftPressed_;
      leftPressed_ = false;
      if (click) accept();
      return click;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void ShowFullScreenPreview(QWidget* owner, std::unique_ptr<TPixelGraphic> picture, bool centered) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::unique_ptr<TAllScrFrm> window;
  try {
    window = std::make_unique<TAllScrFrm>(owner);
    window->SetCentered(centered);
    window->Image1().AdoptPixelGraphic(std::move(picture));
  } catch (...) {
    // The cursor is restored on the failure path as well, before the exception goes on, so it
    // never stays an hourglass.
    QApplication::restoreOverrideCursor();
    throw;
  }
  // The cursor is restored before exec, so the modal loop runs with the normal cursor.
  QApplication::restoreOverrideCursor();
  window->ShowModal();
}

}  // namespace qv
