// The browser's start: the application, the splash for at least 750 ms, the main window on
// the folder of the command line, the message loop.
#pragma once

namespace qv {

int RunBrowser(int argc, char** argv);

}  // namespace qv
