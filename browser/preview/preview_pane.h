// TPreviewPane: the dockable tool window "Image" with the preview view `Image1`. It shows the
// selected file decoded on a worker at the size it is shown, walks the zoom steps, fits the
// picture to the pane or tiles it, and reports the dimensions text of the file it shows. An
// animated GIF or WebP plays once its still picture is shown, while the pane is visible.
#pragma once

#include <QDockWidget>
#include <QString>
#include <memory>

#include "browser/preview/preview_decoder.h"
#include "image/view/frame_player.h"

class QMenu;

namespace qv {

class TPGImage;
class TPixelGraphic;

class TPreviewPane : public QDockWidget {
  Q_OBJECT

 public:
  explicit TPreviewPane(QWidget* parent = nullptr);

  TPGImage& Image1() { return *image_; }
  TPreviewDecoder& Loader() { return loader_; }
  TFramePlayer& Player() { return player_; }

  // Shows the file (after the debounce); an empty path clears the preview.
  void ShowFile(const QString& path);
  // The file of the picture shown now; empty while nothing is shown.
  const QString& ShownFile() const { return shownFile_; }
  // The last file shown, kept when the selection is cleared.
  const QString& CurrentImage() const { return currentImage_; }
  bool HasImage() const;
  // The shown picture is the whole file, not a reduced decode.
  bool HasWholePicture() const { return HasImage() && denominator_ == 1; }
  std::unique_ptr<TPixelGraphic> PictureCopy();

  int CurrentZoom() const { return currentZoom_; }
  void ZoomPercent(int percent);
  void ZoomIn();
  void ZoomOut();
  bool FitToWindow() const { return fit_; }
  void SetFitToWindow(bool fit);
  bool Tiled() const { return tiled_; }
  void SetTiled(bool tiled);
  void SetUseThread(bool on);
  // "WxHx<colours> <format>" of the shown file; empty when none.
  const QString& DimensionsText() const { return dimensions_; }
  QSize FullSize() const { return fullSize_; }

 signals:
  // A new picture (or none) is on show.
  void Shown(const QString& path, const QString& dimensions);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Loaded(const TPreviewPicture& result);
  void ApplyZoom();
  void RequestBetterDecodeIfNeeded();
  TPreviewJob RequestFor(const QString& path) const;

  TPGImage* image_;
  TPreviewDecoder loader_;
  TFramePlayer player_;
  bool playWhenShown_ = false;  // hidden while playing: goes on when the pane shows again
  QString wantedFile_;  // asked for, maybe not shown yet
  QString shownFile_;
  QString currentImage_;
  QString dimensions_;
  QSize fullSize_;
  int denominator_ = 1;
  int currentZoom_ = 100;
  bool fit_ = false;
  bool tiled_ = false;
  QTimer resizeTimer_;
};

}  // namespace qv
