#include "viewer/app/startup_dialogs.h"
namespace qv { void ShowStartupDialogs(TFrameForm&, bool) {} }
