#include "platform/settings_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include "platform/xdg_paths.h"

namespace qv {

namespace {

constexpr auto kGuardPatience = std::chrono::seconds(5);

// Holds an exclusive flock on "<file>.guard" for its lifetime. The kernel drops the lock
// when its holder dies, so a crashed process never blocks the others.
class FileGuard {
 public:
  explicit FileGuard(const QString& fileName) {
    QByteArray name = QFile::encodeName(fileName + QStringLiteral(".guard"));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + kGuardPatience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~FileGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

int64_t ModifiedMs(const QByteArray& name) {
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// QSettings trusts a file whose size and millisecond time it has seen before. Two versions
// written within one millisecond could look alike, so every write we make moves the
// modification time strictly forward.
void MoveTimeForward(const QByteArray& name, int64_t previousMs) {
  if (previousMs < 0 || ModifiedMs(name) > previousMs) return;
  int64_t next = previousMs + 1;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = next / 1000;
  times[1].tv_nsec = (next % 1000) * 1000000;
  ::utimensat(AT_FDCWD, name.constData(), times, AT_SYMLINK_NOFOLLOW);
}

bool PrepareFile(const QString& fileName) {
  if (!EnsurePrivateFolderPath(QFileInfo(fileName).path())) return false;
  QByteArray name = QFile::encodeName(fileName);
  int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  if (fd < 0 && errno != EEXIST) return false;
  struct stat st {};
  // A settings file must be a plain file of ours; QSettings keeps its mode on rewrite.
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  return (st.st_mode & 077) == 0 || ::chmod(name.constData(), 0600) == 0;
}

}  // namespace

void ReadSettingsFile(const QString& fileName, const std::function<void(QSettings&)>& read) {
  // QSettings replaces the file atomically, so a reader sees one whole version or another.
  QSettings settings(fileName, QSettings::IniFormat);
  read(settings);
}

bool ChangeSettingsFile(const QString& fileName, const std::function<bool(QSettings&)>& change) {
  if (!PrepareFile(fileName)) return false;
  FileGuard guard(fileName);
  if (!guard.Held()) return false;
  QByteArray name = QFile::encodeName(fileName);
  int64_t before = ModifiedMs(name);
  QSettings settings(fileName, QSettings::IniFormat);
  if (!change(settings)) return true;
  settings.sync();
  if (settings.status() != QSettings::NoError) return false;
  MoveTimeForward(name, before);
  return true;
}

}  // namespace qv
