// TFilterPreview: the live preview of a filter dialog. A reduced 24-bit copy of the image
// (or of the selected part) is made once on a source thread; every change of the dialog
// restarts a short rest timer, and when the sliders rest the dialog's filter runs on that
// copy on a filter thread. A change takes the running computation's claim at once, so only
// the latest settings reach the preview. The GUI thread never runs the filter.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <memory>

#include "image/filters/dialogs/preview_worker.h"

namespace qv {

class TFilterDialog;
class TPGImage;
class TPixelGraphic;

// How long the sliders must rest before the preview is computed.
constexpr int kPreviewRestMs = 25;

class TFilterPreview : public QObject {
  Q_OBJECT

 public:
  TFilterPreview(TFilterDialog& dialog, TPGImage& view, QObject* parent = nullptr);
  // Ends the filter thread, then the source thread (which reads the caller's image).
  ~TFilterPreview() override;

  // Starts making the preview source from `rect` of `image` (all of it when empty) for a
  // preview of `area` pixels.
  void Start(TPixelGraphic& image, const QRect& rect, QSize area);
  // The dialog changed: drop the running computation's claim and wait for the rest.
  void Changed();

  bool SourceReady() const { return source_ != nullptr; }
  const TPixelGraphic* Source() const { return source_.get(); }
  // Filter computations started so far (tests).
  int Computations() const { return filters_.Started(); }
  // Waits until the timer and both threads are done (tests).
  void WaitIdle();

  // The preview source's size for an image of w x h and a preview area of cw x ch.
  static QSize SourceSize(int w, int h, int cw, int ch);

 private:
  void Compute();

  TFilterDialog& dialog_;
  TPGImage& view_;
  QTimer rest_;
  std::shared_ptr<TPixelGraphic> source_;
  // Declared in this order so the filter thread ends before the source thread.
  TPreviewWorker sources_;
  TPreviewWorker filters_;
};

}  // namespace qv
