// The questions the viewer asks once it is shown: the file-association question before
// the command-line files open, the tip of the day after them.
#pragma once

namespace qv {

class TFrameForm;

void ShowStartupDialogs(TFrameForm& frame, bool beforeFiles);

}  // namespace qv
