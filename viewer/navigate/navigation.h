// Showing another picture of the folder in a document: the one rule every way of stepping
// keeps, so no change is ever lost to a key press.
#pragma once

#include <QString>
#include <future>
#include <memory>

#include "image/view/paint_worker.h"

namespace qv {

class TEditForm;
class TFrameForm;
class TPixelGraphic;

// Shows `file` in `document` when it is unmodified, else in a new window beside it. `picture`
// is the file already decoded, or null to decode it now (on a worker); `fitted` its display
// copy made ahead, when there is one.
void ShowPictureInDocument(TFrameForm& frame, TEditForm& document, const QString& file,
                           std::unique_ptr<TPixelGraphic> picture,
                           std::shared_future<TReducedPicture> fitted = {});

}  // namespace qv
