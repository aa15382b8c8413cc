// What the mouse does on a document's picture with the frame's current tool: the Dropper
// takes the colour under the pointer as the foreground (left button) or background colour
// (other buttons); Fill floods the clicked surface with one of them the same way; Crop cuts
// the picture to the selection once it is made; Alt with the left button drags the picture
// out; the right button opens the picture's menu with the other tools.
#pragma once

#include <QPoint>
#include <functional>

class QMouseEvent;

namespace qv {

class TEditForm;

// A button pressed on the picture; true when the press was used (the view must not see it).
bool PictureMouseDown(TEditForm& document, QMouseEvent& event);
// The view's selection was made (the button went up).
void PictureSelectionMade(TEditForm& document);

// Cuts the picture to the selection (clipped to the picture) as one edit.
void CropToSelection(TEditForm& document);
// Fills the surface around image point `at` with `color` as one edit, on the worker.
void FillAt(TEditForm& document, QPoint at, unsigned color);

// The right-button menu, installed by the context-menu module: shown at a screen position.
using TPictureMenu = std::function<void(TEditForm& document, QPoint globalPosition)>;
void SetPictureMenu(TPictureMenu menu);

}  // namespace qv
