// The document commands that remake the whole picture through a dialog: Resize, Rotate,
// Canvas Size and Change Color Depth. Each shows its dialog modally over the document it
// was started on and, on OK, does the work on that document's worker with the frame's
// progress and Cancel, whichever window is active by then.
#pragma once

namespace qv {

class TEditForm;
class TFrameForm;

void RegisterOperationCommands(TFrameForm& frame);

// A picture that is loaded and not busy with other work.
bool OperationEnabled(TEditForm& document);

// Each gives true when the work was started. Resize opens its result in a new window; the
// others replace the document's picture as an edit.
bool RunResize(TEditForm& document);
bool RunRotate(TEditForm& document);
bool RunCanvasSize(TEditForm& document);
bool RunColorDepth(TEditForm& document);

}  // namespace qv
