// The viewer's preferences as the programs use them, read from "SOFTWARE\QvViewer" in the
// per-user store. Stored values are untrusted: each is clamped or defaulted here, so no
// caller ever indexes a table with a value it read.
#pragma once

#include <QKeySequence>
#include <QString>

namespace qv {

class SettingsStore;

extern const char* const kViewerRootKey;  // "SOFTWARE\QvViewer"

struct TViewerPreferences {
  bool AutoSizeLI = false;       // fit images over 2000 pixels on open
  bool Update = false;           // kept only
  bool AddToMRUDocsSM = true;    // add opened files to the desktop's recent documents
  bool FitToWinKAR = false;      // fit keeps the aspect ratio
  bool ShowSplashScreen = true;
  int UndoLevels = 1;            // 1 .. 256
  int CaptureType = 0;           // 0 full screen, 1 window
  bool UseNone = false;
  bool UseHotKey = true;
  QKeySequence HotKey{Qt::SHIFT | Qt::Key_F10};
  bool UseDelay = false;
  int CapDelay = 1;              // seconds, 1 .. 100
  bool MinAppOnCapture = true;
  bool MultiCap = false;
};

// The stored Boolean rule: true when the text begins with 1, T, Y, t or y.
bool StoredBool(const QString& text);
int ClampedInt(const QString& text, int low, int high, int fallback);

TViewerPreferences ReadViewerPreferences(const SettingsStore& user);
void WriteViewerPreferences(const SettingsStore& user, const TViewerPreferences& p);

}  // namespace qv
