/*
 * Decides at start whether this process is the viewer or a later launch. A later launch builds
 * only a core application and writes its own path and its absolute file names into the per-user
 * hand-off mailbox; it exits 1 if that write fails. The first instance routes library warnings to
 * message boxes, shows the splash when stored, and builds and shows the frame. It opens the
 * command-line files on the first event-loop turn, and opens handed-off files whenever the mailbox
 * is polled.
 */
#include "viewer/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QTimer>

#include "image/formats/warnings.h"
#include "platform/hand_off.h"
#include "platform/single_instance.h"
#include "viewer/app/command_line.h"
#include "viewer/app/preferences.h"
#include "viewer/app/splash.h"
#include "viewer/app/startup_dialogs.h"
#include "viewer/commands/register_commands.h"
#include "viewer/frame/frame_form.h"
#include "viewer/frame/scan_controller.h"

namespace qv {

namespace {

// The library's warnings become message boxes.
TPromptResult Prompt(const std::string& caption, const std::string& text, TPromptButtons b) {
  QMessageBox::StandardButtons buttons =
      b == TPromptButtons::OK ? QMessageBox::Ok : (QMessageBox::Ok | QMessageBox::Cancel);
  auto answer = QMessageBox::warning(QApplication::activeWindow(), QString::fromStdString(caption),
                                     QString::fromStdString(text), buttons);
  // Any answer but OK, including closing the box, counts as Cancel.
  return answer == QMessageBox::Ok ? TPromptResult::OK : TPromptResult::Cancel;
}

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList out;
  for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

int HandOff(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SettingsStore user(hkCurrentUser);
  QStringList files = FilesFromArguments(ArgumentsOf(argc, argv), QDir::currentPath());
  return WriteHandOff(user, QStringList{QCoreApplication::applicationFilePath()} + files) ? 0 : 1;
}

// Only absolute names of regular files come through: the mailbox is untrusted.
QStringList Openable(const QStringList& names) {
  QStringList out;
  for (const QString& n : names)
    if (QFileInfo(n).isAbsolute() && QFileInfo(n).isFile()) out << n;
  return out;
}

void BringForward(TFrameForm& frame) {
  if (frame.isMinimized()) frame.showNormal();
  frame.raise();
  frame.activateWindow();
}

// The mailbox is read at once when the settings file changes, and on a slow timer as well
// in case a change notice is missed.
void WatchHandOff(TFrameForm& frame, const SettingsStore& user) {
  // Parented to the frame, and every connection uses a frame-owned object as its context, so the
  // captured frame reference is not used after the frame is gone.
  auto* poller = new THandOffPoller(user, &frame);
  QObject::connect(poller, &THandOffPoller::FilesHandedOff, &frame, [&frame](const QStringList& files) {
    frame.OpenFiles(Openable(files));
  });
  QObject::connect(poller, &THandOffPoller::RaiseRequested, &frame, [&frame] { BringForward(frame); });
  auto* watcher = new QFileSystemWatcher(&frame);
  QFileInfo file(user.FileName());
  // Creates the settings folder so it can be watched before the settings file exists; the
  // directory watch notices when the file appears.
  QDir().mkpath(file.absolutePath());
  watcher->addPath(file.absolutePath());
  if (file.exists()) watcher->addPath(file.absoluteFilePath());
  // Captures the QFileInfo by value, so exists() reflects the file at each poll.
  auto poll = [poller, watcher, file] {
    // A file replaced by rename drops out of the watch; take it up again.
    if (!watcher->files().contains(file.absoluteFilePath()) && file.exists())
      watcher->addPath(file.absoluteFilePath());
    poller->Poll();
  };
  QObject::connect(watcher, &QFileSystemWatcher::fileChanged, poller, poll);
  QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, poller, poll);
  poller->Start();
}

bool SplashWanted(const SettingsStore& user) {
  auto root = user.OpenKey(QString::fromLatin1(kViewerRootKey), false);
  // Shows the splash only for the stored text "1". It does not use the StoredBool rule, so "Y" or
  // a missing value leave it hidden, even though the preference defaults to true.
  return root && root->ReadString(QStringLiteral("ShowSplashScreen")).value_or(QString()) == QLatin1String("1");
}

}  // namespace

int RunViewer(int argc, char** argv) {
  TInstanceLock lock;
  // A later instance returns here before any QApplication exists, so it never opens a window.
  if (lock.TryAcquire() == TInstanceTest::itLaterInstance) return HandOff(argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qvview"));
  QApplication::setApplicationDisplayName(QStringLiteral("QvViewer"));
  QApplication::setDesktopFileName(QStringLiteral("qvview"));
  SetPromptHook(Prompt);
  SettingsStore user(hkCurrentUser);

  std::unique_ptr<TSplash> splash;
  if (SplashWanted(user)) {
    splash = std::make_unique<TSplash>();
    splash->show();
    // Lets the splash paint before the slower frame construction starts.
    app.processEvents();
  }
  // Runs before WatchHandOff starts the poller.
  DiscardStaleHandOff(user);
  TFrameForm frame(user);
  RegisterCommands(frame);
  frame.RebuildMenus();
  WatchHandOff(frame, user);
  QStringList files = FilesFromArguments(ArgumentsOf(argc, argv), QDir::currentPath());
  frame.show();
  splash.reset();
  frame.Scanner().Probe();
  // After the first show, so the documents open into a frame of its final size.
  QTimer::singleShot(0, &frame, [&frame, files] {
    ShowStartupDialogs(frame, /*beforeFiles=*/true);
    frame.OpenStartupFiles(files);
    ShowStartupDialogs(frame, /*beforeFiles=*/false);
  });
  int result = app.exec();
  // The lock is held for the whole event loop, so any launch during that time hands off instead of
  // starting a second viewer.
  lock.Release();
  return result;
}

}  // namespace qv
