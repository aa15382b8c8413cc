// Draws one thumbnail cell: the face (Standard: filled, highlighted when selected; Button: a
// raised bevel, sunken when selected), the picture centred and never enlarged, and the file
// name under it. Painting only reads: it never changes the selection.
#pragma once

#include <QStyledItemDelegate>

namespace qv {

class TThumbnailGrid;

class TThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TThumbnailDelegate(TThumbnailGrid* grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TThumbnailGrid* grid_;
};

}  // namespace qv
