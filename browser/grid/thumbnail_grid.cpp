/*
 * A QListView in icon mode that lays out only the folder model's thumbnail rows as square cells,
 * keeps the other rows hidden, and paints through TThumbnailDelegate. Scrolling, resizing and
 * rebuilding all restart a short single-shot timer. When it fires, RequestPictures sends the
 * uncached rows of the visible screen and the next one to the workers under a fresh generation.
 * Results arrive in Ready, are stored in cache_ under a key of path, modification time and picture
 * area, and the cell is repainted. Changing the cell size or the font changes the picture area, so
 * the older cache entries no longer match.
 */
#include "browser/grid/thumbnail_grid.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "browser/grid/thumbnail_delegate.h"
#include "browser/model/folder_model.h"
#include "platform/file_clipboard.h"

namespace qv {

TThumbnailGrid::TThumbnailGrid(TThumbnailWorkers& workers, QWidget* parent)
    : QListView(parent), workers_(workers) {
  setObjectName(QStringLiteral("ThumbnailGrid"));
  setAccessibleName(QStringLiteral("Thumbnails"));
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setSpacing(0);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new TThumbnailDelegate(this));
  // The 15 ms single-shot timer folds a burst of scroll or resize events into one request.
  scheduleTimer_.setSingleShot(true);
  scheduleTimer_.setInterval(15);
  connect(&scheduleTimer_, &QTimer::timeout, this, &TThumbnailGrid::RequestPictures);
  connect(&workers_, &TThumbnailWorkers::Ready, this, &TThumbnailGrid::Ready);
  UpdateMetrics();
  // The grid starts in Button style, whatever style_ was initialised to.
  SetStyle(TCellStyle::csButton);
}

void TThumbnailGrid::SetFolderModel(TFolderModel* model, QItemSelectionModel* selection) {
  model_ = model;
  setModel(model);
  setSelectionModel(selection);
  setModelColumn(TFolderModel::colName);
  // Each rescan of the folder re-runs Rebuild, so hidden rows and requests follow the new entries.
  connect(model, &TFolderModel::FolderFilled, this, &TThumbnailGrid::Rebuild);
  Rebuild();
}

void TThumbnailGrid::UpdateMetrics() {
  textHeight_ = fontMetrics().height();
  cellSize_ = CellSizeForIndex(cellSizeIndex_);
  setGridSize(QSize(cellSize_, cellSize_));
  // One scroll step is a fifth of a cell, for example 30 pixels for 150-pixel cells.
  verticalScrollBar()->setSingleStep(std::max(1, cellSize_ / 5));
}

void TThumbnailGrid::SetCellSizeIndex(int index) {
  // Indexes outside 0..2, or the one already in use, are ignored, so no needless relayout or new
  // requests follow.
  if (index < 0 || index > 2 || index == cellSizeIndex_) return;
  cellSizeIndex_ = index;
  UpdateMetrics();
  Rebuild();
}

void TThumbnailGrid::SetStyle(TCellStyle style) {
  style_ = style;
  // Standard cells stand on the window colour, button cells on the button face.
  QPalette pal = palette();
  pal.setColor(QPalette::Base, style == TCellStyle::csStandard
                                   ? QApplication::palette().color(QPalette::Base)
                                   : QApplication::palette().color(QPalette::Button));
  viewport()->setPalette(pal);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->update();
}

QSize TThumbnailGrid::PictureArea() const {
  // Computed for a cell at the origin, since the area's size does not depend on where the cell
  // sits.
  return CellGeometry(QRect(0, 0, cellSize_, cellSize_), textHeight_).pictureArea.size();
}

void TThumbnailGrid::Rebuild() {
  if (!model_) return;
  for (int row = 0; row < model_->EntryCount(); ++row)
    setRowHidden(row, !model_->Entry(row).thumbnail);
  doItemsLayout();
  Schedule();
}

QStringList TThumbnailGrid::ThumbnailFiles() const {
  QStringList out;
  if (!model_) return out;
  for (int row : model_->ThumbnailRows()) out << model_->PathAt(row);
  return out;
}

int TThumbnailGrid::Columns() const {
  return GridColumns(viewport()->width(), cellSize_);
}

int TThumbnailGrid::Rows() const {
  return model_ ? GridRows(int(model_->ThumbnailRows().size()), Columns()) : 0;
}

TCellKey TThumbnailGrid::KeyFor(int row) const {
  const TFolderEntry& e = model_->Entry(row);
  // Requires model_ to be set and `row` to be in range. A file rewritten on disk, or a new cell
  // size, yields a new key and therefore a cache miss.
  return TCellKey{e.path, e.modifiedNs, PictureArea()};
}

std::optional<TCellPicture> TThumbnailGrid::PictureFor(int row) {
  if (!model_ || row < 0 || row >= model_->EntryCount()) return std::nullopt;
  return cache_.Find(KeyFor(row));
}

// Rows whose cells meet the viewport moved down by `extraScreens` screens, in order.
std::vector<int> TThumbnailGrid::VisibleRows(int extraScreens) const {
  std::vector<int> out;
  if (!model_) return out;
  QRect area = viewport()->rect();
  // Example: with extraScreens 1, a 400-pixel viewport is searched 800 pixels down.
  area.setHeight(area.height() * (1 + extraScreens));
  for (int row : model_->ThumbnailRows()) {
    // Hidden rows give an invalid rect and are skipped without stopping the loop.
    QRect r = visualRect(model_->index(row, TFolderModel::colName));
    if (r.isValid() && r.intersects(area))
      out.push_back(row);
    else if (r.top() > area.bottom())
      break;  // rows run down the grid in order
  }
  return out;
}

int TThumbnailGrid::MissingVisible() const {
  int missing = 0;
  for (int row : VisibleRows(0))
    if (!cache_.Contains(KeyFor(row))) ++missing;
  return missing;
}

void TThumbnailGrid::Schedule() {
  scheduleTimer_.start();
}

void TThumbnailGrid::RequestPictures() {
  if (!model_ || !isVisible()) return;
  std::vector<TThumbnailJob> jobs;
  const QSize area = PictureArea();
  // Visible cells first, then a screen ahead, each only when it is not cached yet.
  for (int row : VisibleRows(1)) {
    if (cache_.Contains(KeyFor(row))) continue;
    jobs.push_back(TThumbnailJob{model_->PathAt(row), area, 0});
  }
  // The generation rises with every request, even when the job list is empty.
  workers_.Request(++generation_, std::move(jobs));
}

void TThumbnailGrid::Ready(uint64_t, const TThumbnailResult& result) {
  // A result made for another picture area, for example before a cell-size change, is dropped. The
  // generation itself is not checked.
  if (!model_ || result.pictureArea != PictureArea()) return;
  int row = model_->RowOf(result.path);
  if (row < 0) return;                                    // another folder's file
  if (result.picture.isNull() && !result.failed) return;  // stopped half-way
  // The key is built from the entry as it is now, so the picture is stored under the current
  // modification time.
  cache_.Insert(KeyFor(row), TCellPicture{result.picture, result.original, result.failed});
  update(model_->index(row, TFolderModel::colName));
}

void TThumbnailGrid::resizeEvent(QResizeEvent* e) {
  QListView::resizeEvent(e);
  Schedule();
}

void TThumbnailGrid::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  Schedule();
}

void TThumbnailGrid::changeEvent(QEvent* e) {
  QListView::changeEvent(e);
  // The text height feeds the cell geometry, so a font change needs new metrics and a relayout.
  if (e->type() == QEvent::FontChange) {
    UpdateMetrics();
    Rebuild();
  }
}

void TThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double-click on a cell opens that file and skips the base handling. A double-click on empty
  // space falls through to it.
  QModelIndex index = indexAt(e->position().toPoint());
  if (index.isValid() && model_) {
    emit OpenRequested(model_->PathAt(index.row()));
    return;
  }
  QListView::mouseDoubleClickEvent(e);
}

// A drag out of the grid offers the selected files as a plain file drop, to copy only.
void TThumbnailGrid::startDrag(Qt::DropActions) {
  // supportedActions is ignored. The drag carries every selected path from the shared selection,
  // in row order, and offers only a copy.
  QStringList paths = SelectedPaths(*selectionModel());
  if (paths.isEmpty()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(MimeDataFromFiles(paths, TFileEffect::feCopy));
  if (auto picture = PictureFor(currentIndex().row()); picture && !picture->picture.isNull())
    drag->setPixmap(QPixmap::fromImage(picture->picture.scaled(64, 64, Qt::KeepAspectRatio)));
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TThumbnailGrid::MoveCurrent(int step) {
  if (!model_) return;
  std::vector<int> rows = model_->ThumbnailRows();
  if (rows.empty()) return;
  int current = currentIndex().isValid() ? currentIndex().row() : -1;
  auto it = std::find(rows.begin(), rows.end(), current);
  // Example: with rows [0,2,5] and current row 2, step +1 gives position 2, so row 5. With a
  // current row that is not among them, a forward step lands on the first row and a backward step
  // on the last.
  int pos = it == rows.end() ? (step > 0 ? -1 : int(rows.size())) : int(it - rows.begin());
  // Clamped, so stepping stops at either end instead of wrapping.
  pos = std::clamp(pos + step, 0, int(rows.size()) - 1);
  QModelIndex target = model_->index(rows[size_t(pos)], TFolderModel::colName);
  selectionModel()->setCurrentIndex(
      target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(target);
}

}  // namespace qv
