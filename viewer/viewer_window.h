// The viewer's first window: one image in a fitted, zoomable view with a mouse selection.
#pragma once

#include <QMainWindow>

#include "image/view/pg_image.h"

namespace qv {

class TViewerWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TViewerWindow(QWidget* parent = nullptr);

  // Loads a file and fits it into the window; raises the library's exception on failure.
  void Open(const QString& fileName);
  void ZoomIn();
  void ZoomOut();
  TPGImage& View() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitToWindow();
  void ShowZoom();

  TPGImage* view_;
};

// The zoom steps of the viewer, smallest first.
const std::vector<double>& ZoomSteps();
double NextZoomStep(double current, bool up);

}  // namespace qv
