// The document's Edit menu (Undo, Redo, Copy, Paste As New Image and Into Selection, Empty >
// Clipboard and Undo Buffers), the frame's Paste, View > Full Screen Preview, and the
// selection's file and size commands.
#pragma once

namespace qv {

class TEditForm;
class TFrameForm;

// View > Full Screen Preview: a copy of the whole picture, pixel for pixel on black, until a
// click or Enter, Escape or Space. The document is not touched unless the person stepped to
// another picture of its folder there (viewer/navigate/full_screen_steps.h).
void ShowFullScreen(TFrameForm& frame, TEditForm& document);

}  // namespace qv
