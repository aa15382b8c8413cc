/*
 * Hosts one TPGImage view in a main window, loads a file into it and fits it to the window, then
 * steps its zoom through a fixed table when Ctrl and the wheel are used. Open loads first and then
 * fits, because FitToWindow needs the graphic's size. Zoom and selection changes come back through
 * the view's callbacks, which put the size, zoom percent or selection rectangle in the status bar.
 */
#include "viewer/viewer_window.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>

namespace qv {

const std::vector<double>& ZoomSteps() {
  static const std::vector<double> steps = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8,
                                            0.9, 1,   2,   3,   4,   5,   6,   7};
  return steps;
}

double NextZoomStep(double current, bool up) {
  const auto& s = ZoomSteps();
  // A fitted zoom lies between steps; the next step is the first one beyond it.
  if (up) {
    // Example: 0.55 goes up to 0.6, and 1.0 goes up to 2; at 7 or above it stays 7.
    auto it = std::upper_bound(s.begin(), s.end(), current + 1e-9);
    return it == s.end() ? s.back() : *it;
  }
  // Example: 0.55 goes down to 0.5, and 1.0 goes down to 0.9; at 0.1 or below it stays 0.1.
  auto it = std::lower_bound(s.begin(), s.end(), current - 1e-9);
  return it == s.begin() ? s.front() : *(it - 1);
}

TViewerWindow::TViewerWindow(QWidget* parent) : QMainWindow(parent), view_(new TPGImage(this)) {
  setCentralWidget(view_);
  view_->SetStretch(sZoomKAR);
  view_->SetCenter(true);
  view_->SetStretchMode(smMedium);
  view_->SetActionMode(amMoveResizeCreateSelection);
  view_->Color = palette().color(QPalette::Dark);
  // Wheel events arrive at the viewport, so the filter sits there rather than on the view itself.
  view_->viewport()->installEventFilter(this);
  view_->OnZoomFactorChange = [this](TPGImage*) { ShowZoom(); };
  view_->OnSelectionChange = [this](TPGImage* v) {
    // Only a present selection is shown; otherwise the previous message stays.
    if (v->Selection())
      statusBar()->showMessage(QString("Selection %1, %2  %3 x %4")
                                   .arg(v->SelectionLeft())
                                   .arg(v->SelectionTop())
                                   .arg(v->SelectionWidth())
                                   .arg(v->SelectionHeight()));
  };
  statusBar();  // exists from the start, so that fitting sees the final view size
  resize(1024, 768);
  setWindowTitle("qvview");
}

void TViewerWindow::Open(const QString& fileName) {
  setWindowTitle(fileName + " - qvview");
  view_->LoadFromFile(fileName.toStdString());
  FitToWindow();
}

void TViewerWindow::FitToWindow() {
  int pw = view_->GraphicWidth(), ph = view_->GraphicHeight();
  if (pw <= 0 || ph <= 0) return;
  // The whole area inside the frame: a fitted image needs no scroll bars.
  int aw = view_->width() - 2 * view_->frameWidth(), ah = view_->height() - 2 * view_->frameWidth();
  double fit = std::min(static_cast<double>(aw) / pw, static_cast<double>(ah) / ph);
  // Capping at 1.0 fits large images but never enlarges small ones: 2000x1000 in a 1000x600 area
  // gives min(0.5, 0.6) = 0.5.
  view_->SetZoomFactor(std::min(1.0, fit));
}

void TViewerWindow::ZoomIn() { view_->SetZoomFactor(NextZoomStep(view_->ZoomFactor(), true)); }
void TViewerWindow::ZoomOut() { view_->SetZoomFactor(NextZoomStep(view_->ZoomFactor(), false)); }

void TViewerWindow::ShowZoom() {
  statusBar()->showMessage(QString("%1 x %2  %3%")
                               .arg(view_->GraphicWidth())
                               .arg(view_->GraphicHeight())
                               .arg(qRound(view_->EffectiveZoom() * 100)));
}

bool TViewerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      if (wheel->angleDelta().y() > 0) ZoomIn();
      if (wheel->angleDelta().y() < 0) ZoomOut();
      // Consuming Ctrl+wheel keeps the view from scrolling as well; a plain wheel still scrolls.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace qv
