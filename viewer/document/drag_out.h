// Alt and the left button on a picture drag it out of the window, to be dropped into other
// programs as a PNG image, and as its file when the picture is an unchanged file on disk.
#pragma once

class QMimeData;

namespace qv {

class TEditForm;

// What the drag carries (the caller owns it); null without a picture.
QMimeData* PictureDragData(TEditForm& document);
// Runs the drag (copy only); returns once the picture is dropped or the drag is given up.
void StartPictureDrag(TEditForm& document);

}  // namespace qv
