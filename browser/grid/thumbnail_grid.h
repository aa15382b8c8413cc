// TThumbnailGrid: the "Thumbnails" page. A grid of square cells over the folder model, showing
// the files whose extension has a reader, sharing the file list's selection model. Cell
// pictures come from the in-memory cell cache; missing ones are asked of the thumbnail
// workers, the visible cells first and then a screen ahead, under a new generation whenever
// the folder, the cell size or the scroll position changes.
#pragma once

#include <optional>

#include <QListView>
#include <QTimer>

#include "browser/grid/cell_layout.h"
#include "browser/thumbs/cell_cache.h"
#include "browser/thumbs/thumbnail_workers.h"

namespace qv {

class TFolderModel;

class TThumbnailGrid : public QListView {
  Q_OBJECT

 public:
  TThumbnailGrid(TThumbnailWorkers& workers, QWidget* parent = nullptr);

  // The model must be a TFolderModel; the selection model is shared with the file list.
  void SetFolderModel(TFolderModel* model, QItemSelectionModel* selection);

  int CellSize() const { return cellSize_; }
  int CellSizeIndex() const { return cellSizeIndex_; }
  void SetCellSizeIndex(int index);
  TCellStyle Style() const { return style_; }
  void SetStyle(TCellStyle style);
  int TextHeight() const { return textHeight_; }
  QSize PictureArea() const;

  // The cached picture of a row's cell, or nothing while it is being made.
  std::optional<TCellPicture> PictureFor(int row);
  TCellCache& Cache() { return cache_; }
  // Rows of the files shown, in order (ThumbnailFiles).
  QStringList ThumbnailFiles() const;
  int Columns() const;
  int Rows() const;
  // Cells still waiting for their picture among the visible ones.
  int MissingVisible() const;
  uint64_t Generation() const { return generation_; }

  // The next or previous shown file after the current one (Previous / Next).
  void MoveCurrent(int step);

 signals:
  void OpenRequested(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void changeEvent(QEvent* e) override;

 private:
  void Rebuild();
  void Schedule();
  void RequestPictures();
  void Ready(uint64_t generation, const TThumbnailResult& result);
  TCellKey KeyFor(int row) const;
  std::vector<int> VisibleRows(int extraScreens) const;
  void UpdateMetrics();

  TThumbnailWorkers& workers_;
  TFolderModel* model_ = nullptr;
  TCellCache cache_;
  QTimer scheduleTimer_;
  uint64_t generation_ = 0;
  int cellSizeIndex_ = 0;
  int cellSize_ = 100;
  int textHeight_ = 14;
  TCellStyle style_ = TCellStyle::csStandard;
};

}  // namespace qv
