#include "platform/private_temp_dir.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "platform/xdg_paths.h"

namespace qv {

namespace {

// Calls `visit(dirFd, name)` for every state file name in the folder, through a descriptor
// of the checked folder itself so that nothing is resolved through a swapped path.
template <class Visit>
void ForEachStateFile(const QString& path, Visit visit) {
  int dirFd = ::open(QFile::encodeName(path).constData(),
                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  struct stat st {};
  if (::fstat(dirFd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(dirFd);
    return;
  }
  DIR* dir = ::fdopendir(dirFd);  // takes the descriptor
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (struct dirent* entry = ::readdir(dir)) {
    QString name = QFile::decodeName(entry->d_name);
    if (!TPrivateTempDir::IsStateFileName(name)) continue;
    struct stat fst {};
    if (::fstatat(dirFd, entry->d_name, &fst, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(fst.st_mode) && fst.st_uid == ::geteuid()) visit(dirFd, entry->d_name, name);
  }
  ::closedir(dir);
}

[[noreturn]] void CannotUse(const QString& fileName, int error) {
  throw EStreamError("Cannot use the temporary file \"" + fileName.toStdString() +
                     "\": " + std::strerror(error));
}

}  // namespace

QString TPrivateTempDir::DefaultPath() {
  QString runtime = XdgRuntimeDir();
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/QvViewer");
  return TempBase() + QStringLiteral("/QvViewer-") + QString::number(::geteuid());
}

TPrivateTempDir::TPrivateTempDir(const QString& path) : path_(QDir::cleanPath(path)) {}

bool TPrivateTempDir::Prepare(QString* error) const { return EnsurePrivateFolder(path_, error); }

QString TPrivateTempDir::StateFileName(uint64_t document, int index) const {
  return path_ + '/' + QString::number(document) + '_' + QString::number(index) + ".tmp";
}

bool TPrivateTempDir::IsStateFileName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+_[0-9]+\\.tmp$"));
  return pattern.match(name).hasMatch();
}

QStringList TPrivateTempDir::StateFiles() const {
  QStringList files;
  ForEachStateFile(path_, [&](int, const char*, const QString& name) { files << path_ + '/' + name; });
  files.sort();
  return files;
}

int TPrivateTempDir::CleanUp() const {
  int deleted = 0;
  ForEachStateFile(path_, [&](int dirFd, const char* native, const QString&) {
    if (::unlinkat(dirFd, native, 0) == 0) ++deleted;
  });
  return deleted;
}

void TPrivateTempDir::SaveState(TPixelGraphic& graphic, const QString& fileName) const {
  QByteArray native = QFile::encodeName(fileName);
  // The exclusive create is the check: it fails on any existing name, link or not.
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) CannotUse(fileName, errno);
  ::close(fd);
  try {
    // The library writes by name; the name is now our own fresh file in our own folder.
    graphic.SaveToTempFile(native.toStdString());
  } catch (...) {
    ::unlink(native.constData());
    throw;
  }
}

void TPrivateTempDir::LoadState(TPixelGraphic& graphic, const QString& fileName) const {
  QByteArray native = QFile::encodeName(fileName);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0) CannotUse(fileName, errno);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) CannotUse(fileName, EPERM);
  graphic.LoadFromTempFile(native.toStdString());
}

}  // namespace qv
