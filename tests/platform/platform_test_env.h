// Test helpers of the platform layer: a private XDG home per test and the Qt application
// object that widget and clipboard tests need (offscreen unless the caller chose a platform).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>

#include "test_support.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qvtest {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and TMPDIR at fresh folders
// for its lifetime, so a test never reads or writes the user's own files.
class ScopedXdgHome {
 public:
  ScopedXdgHome() : root(QString::fromStdString(TempDir())) {
    config = Make("config");
    data = Make("data");
    runtime = Make("runtime");
    temp = Make("tmp");
    Set("XDG_CONFIG_HOME", config);
    Set("XDG_DATA_HOME", data);
    Set("XDG_RUNTIME_DIR", runtime);
    Set("TMPDIR", temp);
  }
  ~ScopedXdgHome() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) ::setenv(it->name.c_str(), it->value.c_str(), 1);
      else ::unsetenv(it->name.c_str());
    }
  }
  ScopedXdgHome(const ScopedXdgHome&) = delete;
  ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

  // Sets a variable until the end of the test.
  void Set(const char* name, const QString& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    ::setenv(name, value.toLocal8Bit().constData(), 1);
  }

  QString root, config, data, runtime, temp;

 private:
  QString Make(const char* name) {
    QString path = root + '/' + name;
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return path;
  }
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

// One QApplication for the whole test program.
inline QApplication& TestApp() {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "platform_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Writes an executable `name` into `folder` that records its arguments, one a line, in
// `folder`/`name`.log (appending a "--" line after each run) and prints `output`.
inline void MakeStub(const QString& folder, const QString& name, const QString& output = {},
                     int exitCode = 0) {
  QString path = folder + '/' + name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QString log = path + ".log";
  f.write(QStringLiteral("#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.$$\"\n"
                         "echo -- >> \"%1.$$\"\n"
                         "/bin/cat \"%1.$$\" >> '%1'; /bin/rm -f \"%1.$$\"\n"
                         "printf '%s' '%2'\n"
                         "exit %3\n")
              .arg(log, output, QString::number(exitCode))
              .toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The arguments a stub recorded, its runs separated by "--"; waits (up to a minute) for a
// detached program to have run when `runs` is given.
inline QStringList StubLog(const QString& folder, const QString& name, int runs = 0) {
  QString path = folder + '/' + name + ".log";
  for (int i = 0; i < 6000; ++i) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
      if (lines.count("--") >= runs) return lines;
    }
    if (runs == 0) return {};
    ::usleep(10000);
  }
  return {};
}

inline mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

}  // namespace qvtest
