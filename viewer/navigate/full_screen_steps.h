// The full-screen preview of a document that has a file steps through the file's folder:
// Page Down and Page Up, Backspace, Home and End show the neighbours (decoded on a worker, or
// at once when decoded ahead). On leaving, the document follows to the picture last shown,
// by the same rule as Next Image: replaced when unmodified, else a new window.
#pragma once

namespace qv {

class TEditForm;
class TFrameForm;

void ShowFullScreenOfFolder(TFrameForm& frame, TEditForm& document);

}  // namespace qv
