// The viewer's start: one instance per user. A later instance hands its files to the
// running one through the per-user mailbox and exits without a window; the first shows
// its splash, the frame and the files it was given, and opens what later ones hand off.
#pragma once

namespace qv {

int RunViewer(int argc, char** argv);

}  // namespace qv
