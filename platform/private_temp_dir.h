// The viewer's private temporary folder for undo states: per user, mode 0700, refused when
// it exists but is a link or belongs to someone else. State files are named
// "<document>_<index>.tmp", created exclusively with mode 0600, and the clean-up at start
// and exit deletes only regular files of ours with such names.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

namespace qv {

class TPixelGraphic;

class TPrivateTempDir {
 public:
  // $XDG_RUNTIME_DIR/QvViewer, else "QvViewer-<uid>" in the temp location.
  static QString DefaultPath();

  explicit TPrivateTempDir(const QString& path = DefaultPath());

  // Creates the folder (one level) or checks the one that is there.
  bool Prepare(QString* error = nullptr) const;
  const QString& Path() const { return path_; }

  QString StateFileName(uint64_t document, int index) const;
  static bool IsStateFileName(const QString& name);
  // Full paths of the regular state files of ours in the folder, sorted.
  QStringList StateFiles() const;
  // Deletes those files; links, folders, other files and files of others stay.
  int CleanUp() const;

  // Writes an undo state into a file that must not exist yet. Raises the library's
  // exceptions, or EStreamError when the file cannot be created.
  void SaveState(TPixelGraphic& graphic, const QString& fileName) const;
  // Reads a state back; refuses a link or anything but a regular file of ours.
  void LoadState(TPixelGraphic& graphic, const QString& fileName) const;

 private:
  QString path_;
};

}  // namespace qv
