// Image > Flip, Mirror, Black and White, Make Web-Safe and Split, and Tools > Duplicate.
// Each runs on a copy of the picture on the document's worker and lands as one edit;
// with a selection, Flip and Mirror change only the selected area.
#pragma once

namespace qv {

class TFrameForm;

void RegisterImageCommands(TFrameForm& frame);

}  // namespace qv
