#include "platform/xdg_paths.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace qv {

namespace {

QString AbsoluteEnv(const char* name) {
  QString value = qEnvironmentVariable(name);
  return value.startsWith('/') ? QDir::cleanPath(value) : QString();
}

QString HomeRelative(const char* name, const char* fallback) {
  QString value = AbsoluteEnv(name);
  return value.isEmpty() ? QDir::homePath() + fallback : value;
}

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

QString XdgConfigHome() { return HomeRelative("XDG_CONFIG_HOME", "/.config"); }

QString XdgDataHome() { return HomeRelative("XDG_DATA_HOME", "/.local/share"); }

QString XdgRuntimeDir() {
  QString dir = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (dir.isEmpty()) return {};
  struct stat st {};
  QByteArray native = QFile::encodeName(dir);
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return {};
  return dir;
}

QString TempBase() {
  QString dir = AbsoluteEnv("TMPDIR");
  return dir.isEmpty() ? QStringLiteral("/tmp") : dir;
}

bool EnsurePrivateFolder(const QString& path, QString* error) {
  QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return Fail(error, QStringLiteral("Cannot create the folder %1").arg(path));
  // Opening without following links checks the very folder we will use, not a name
  // that someone could swap between a check and the use.
  int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(error, QStringLiteral("%1 is a link or not a folder").arg(path));
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok ? true : Fail(error, QStringLiteral("The folder %1 does not belong to this user").arg(path));
}

bool EnsurePrivateFolderPath(const QString& path, QString* error) {
  QString clean = QDir::cleanPath(path);
  // Missing parents are made 0700 as well: only a missing config or runtime base gets here,
  // and mkdir leaves existing folders alone.
  for (qsizetype at = clean.indexOf('/', 1); at > 0; at = clean.indexOf('/', at + 1))
    ::mkdir(QFile::encodeName(clean.left(at)).constData(), 0700);
  return EnsurePrivateFolder(clean, error);
}

}  // namespace qv
