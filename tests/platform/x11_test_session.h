// A private virtual X server (Xvfb) for the few tests that need a real X11 session, and
// a way to run one of this program's tests in a child process on it.
#pragma once

#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace qvtest {

class ScopedXvfb {
 public:
  ScopedXvfb() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
    // -displayfd picks a free display and prints its number once the server is ready.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-br", "-nolisten", "tcp"});
    if (!server_.waitForStarted(30000)) return;
    QByteArray out;
    while (!out.contains('\n') && server_.waitForReadyRead(30000)) out += server_.readAllStandardOutput();
    bool ok = false;
    int number = out.trimmed().toInt(&ok);
    if (ok) display_ = ':' + QString::number(number);
  }
  ~ScopedXvfb() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(30000)) server_.kill();
  }
  ScopedXvfb(const ScopedXvfb&) = delete;
  ScopedXvfb& operator=(const ScopedXvfb&) = delete;

  bool Running() const { return !display_.isEmpty(); }
  const QString& Display() const { return display_; }

  // Runs `test` of this program on the server with the xcb platform; returns its exit
  // code, the output going to `output`.
  int RunChild(const char* test, QString* output) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QV_PLATFORM_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + test});
    bool finished = child.waitForFinished(120000);
    *output = QString::fromLocal8Bit(child.readAll());
    if (!finished) return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
  }

 private:
  QProcess server_;
  QString display_;
};

inline bool X11ChildMode() { return std::getenv("QV_PLATFORM_CHILD") != nullptr; }

// Lets the event loop run until `done` holds or a minute has passed.
template <class Condition>
bool ProcessEventsUntil(Condition done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace qvtest
