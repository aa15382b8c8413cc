// The panel beside the open and save dialogs' file lists: a sunken frame with the selected
// file's picture fitted into it (a small clock turns while it loads) and up to four lines
// about the file. A file is read only once the selection has rested on it for 150 ms.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "image/core/types.h"

class QLabel;

namespace qv {

class TPreviewLoader;

class TPreviewPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewPanel(QWidget* parent = nullptr);
  ~TPreviewPanel() override;

  bool ShowInfo = true;
  bool ProgressClockVisible = true;
  QColor ProgressClockBkColor;
  QColor ProgressClockLineColor;
  void SetStretchMode(TStretchMode mode);

  // The selected file (empty or a folder: nothing to show). Restarts the rest timer.
  void SetFile(const QString& fileName);
  // Stops the timer and the worker (the dialog is closing).
  void Stop();

  const QString& File() const { return file_; }
  const QImage& Picture() const { return picture_; }
  // The lines shown, empty ones left out.
  QStringList InfoLines() const;
  bool Loading() const { return loading_; }
  // The room the picture is fitted into: the frame's inside less its edge.
  QSize Room() const;

 signals:
  // The picture of File() has arrived.
  void PictureShown();

 private:
  friend class TPreviewFrame;
  void StartLoad();
  void ShowLines();
  void PaintFrame(QPainter& p, const QRect& client);

  QString file_;
  QImage picture_;
  QStringList lines_;
  bool loading_ = false;
  int clockStep_ = 1, clockPercent_ = 0;
  QTimer rest_;
  QWidget* frame_;
  QLabel* info_[4];
  TPreviewLoader* loader_;
};

}  // namespace qv
