// The right-button menu of a document's picture: Copy; Paste > As New Image, Into Selection;
// Set as the Desktop Wallpaper > Tile, Center; Close Windows... Each entry runs its
// main-menu command and is enabled as that command is; commands not in the program yet are
// left out.
#pragma once

class QMenu;
class QWidget;

namespace qv {

class TFrameForm;

// The menu as it would open now (the caller owns it).
QMenu* BuildPictureMenu(TFrameForm& frame, QWidget* parent);
void RegisterContextMenu(TFrameForm& frame);

}  // namespace qv
