#include "platform/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/xdg_paths.h"

namespace qv {

QString TInstanceLock::DefaultFolder() {
  QString runtime = XdgRuntimeDir();
  if (!runtime.isEmpty()) return runtime;
  return TempBase() + QStringLiteral("/QvViewer-") + QString::number(::geteuid());
}

TInstanceLock::TInstanceLock(const QString& folder)
    : folder_(folder), fileName_(folder + QStringLiteral("/QvViewer-main.lock")) {}

TInstanceLock::~TInstanceLock() { Release(); }

TInstanceTest TInstanceLock::TryAcquire(QString* error) {
  if (Held()) return TInstanceTest::itFirst;
  if (!EnsurePrivateFolder(folder_, error)) return TInstanceTest::itFailed;
  QByteArray name = QFile::encodeName(fileName_);
  // Close-on-exec: a program we start must not inherit the lock and keep it after we end.
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = QStringLiteral("Cannot open the lock file %1").arg(fileName_);
    return TInstanceTest::itFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    if (busy) return TInstanceTest::itLaterInstance;
    if (error) *error = QStringLiteral("Cannot lock %1").arg(fileName_);
    return TInstanceTest::itFailed;
  }
  // The holder's process id, for a person looking at the file; nothing reads it.
  QByteArray pid = QByteArray::number(::getpid()) + '\n';
  if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
    // Only informative: the lock itself is held.
  }
  fd_ = fd;
  return TInstanceTest::itFirst;
}

void TInstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace qv
