#include "viewer/document/drag_out.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "image/view/qt_canvas.h"
#include "viewer/document/edit_form.h"

namespace qv {

QMimeData* PictureDragData(TEditForm& d) {
  TPixelGraphic* g = d.View().CurrentPixelGraphic();
  if (!g || g->Empty()) return nullptr;
  auto* data = new QMimeData;
  // Qt encodes the image (PNG and the other image types) only when a target asks for it.
  data->setImageData(WrapBottomUp(*g).mirrored(false, true));
  // The file stands for the picture only while the two are the same.
  if (!d.Modified() && QFileInfo(d.FileName()).isFile())
    data->setUrls({QUrl::fromLocalFile(QFileInfo(d.FileName()).absoluteFilePath())});
  return data;
}

void StartPictureDrag(TEditForm& d) {
  QMimeData* data = PictureDragData(d);
  if (!data) return;
  auto* drag = new QDrag(d.View().viewport());
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

}  // namespace qv
