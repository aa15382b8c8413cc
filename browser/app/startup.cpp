#include "browser/app/startup.h"

#include <QApplication>
#include <QMessageBox>

#include "browser/app/splash.h"
#include "browser/window/browser_window.h"
#include "image/formats/warnings.h"
#include "platform/settings_store.h"

namespace qv {

namespace {

// Readers' warnings never stop the browser: every load ignores them, and a prompt that still
// comes answers OK without a box.
TPromptResult Prompt(const std::string&, const std::string&, TPromptButtons) {
  return TPromptResult::OK;
}

}  // namespace

int RunBrowser(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QvBrowse"));
  QApplication::setDesktopFileName(QStringLiteral("qvbrowse"));
  SetPromptHook(Prompt);
  QStringList arguments = QApplication::arguments().mid(1);

  // The splash stays at least 750 ms, on top of the main window, and frees itself.
  auto* splash = new TBrowserSplash;
  splash->show();
  app.processEvents();

  SettingsStore user(hkCurrentUser);
  SettingsStore machine(hkLocalMachine);
  TQvBrowser window(user, machine);
  window.show();
  window.OpenStartFolder(arguments);
  splash->CloseWhenAllowed();
  window.activateWindow();
  return app.exec();
}

}  // namespace qv
