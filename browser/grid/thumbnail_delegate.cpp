/*
 * Paints each cell of TThumbnailGrid at the grid's current cell size, using CellGeometry for the
 * face, name and picture rectangles. Pictures come from the grid's cache through PictureFor, and a
 * cell with nothing cached yet shows only its face and name.
 */
#include "browser/grid/thumbnail_delegate.h"

#include <qdrawutil.h>

#include <QPainter>

#include "browser/grid/cell_layout.h"
#include "browser/grid/not_available.h"
#include "browser/grid/thumbnail_grid.h"
#include "browser/model/folder_model.h"

namespace qv {

TThumbnailDelegate::TThumbnailDelegate(TThumbnailGrid* grid)
    : QStyledItemDelegate(grid), grid_(grid) {}

QSize TThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(grid_->CellSize(), grid_->CellSize());
}

void TThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // Uses the grid's cell size rather than option.rect's, so painting always matches the geometry
  // that the grid's picture area was computed from.
  const QRect cell(option.rect.topLeft(), QSize(grid_->CellSize(), grid_->CellSize()));
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  const TCellGeometry g = CellGeometry(cell, grid_->TextHeight());
  painter->save();
  if (grid_->Style() == TCellStyle::csStandard) {
    painter->fillRect(g.face,
                      selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  } else {
    // Button style: a bevel 2 pixels wide filled with the button brush, drawn sunken when the cell
    // is selected.
    qDrawShadePanel(painter, g.face, pal, /*sunken=*/selected, 2, &pal.brush(QPalette::Button));
  }
  const QString name = index.data(Qt::DisplayRole).toString();
  painter->setClipRect(g.textClip);
  painter->setFont(option.font);
  // Only a Standard face is filled with the highlight colour, so only there does the name switch
  // to the highlighted text colour.
  painter->setPen(grid_->Style() == TCellStyle::csStandard && selected
                      ? pal.color(QPalette::HighlightedText)
                      : pal.color(QPalette::WindowText));
  const int th = grid_->TextHeight();
  // The name's line ends where the clip ends, so descenders stay visible.
  QRect line(g.textArea.left(), g.textClip.bottom() + 1 - th, g.textArea.width(), th);
  painter->drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
  painter->setClipping(false);

  // Nothing cached means the picture is still being made, and the picture area is left blank.
  std::optional<TCellPicture> cellPicture = grid_->PictureFor(index.row());
  if (cellPicture) {
    if (cellPicture->failed || cellPicture->picture.isNull()) {
      // A failed or empty picture is replaced by the drawn card, at most 48x48 and centred in the
      // picture area.
      QSize s = g.pictureArea.size().boundedTo(QSize(48, 48));
      QRect r(g.pictureArea.x() + (g.pictureArea.width() - s.width()) / 2,
              g.pictureArea.y() + (g.pictureArea.height() - s.height()) / 2, s.width(), s.height());
      painter->drawImage(r.topLeft(), NotAvailablePicture(s));
    } else {
      const QImage& picture = cellPicture->picture;
      QRect r = ThumbnailRect(g.pictureArea, picture.width(), picture.height());
      painter->drawImage(r.topLeft(), picture);
    }
  }
  // The focus mark is a dotted rectangle drawn just inside the face.
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
    painter->drawRect(g.face.adjusted(1, 1, -2, -2));
  }
  painter->restore();
}

}  // namespace qv
