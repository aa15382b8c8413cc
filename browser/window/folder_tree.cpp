/*
 * A tree view over a QFileSystemModel rooted at "/" that lists only folders and shows only the
 * name column. current_ holds the absolute path the tree stands on. GoTo, currentChanged and the
 * in-place rename handler are what set it, and they emit FolderChanged when it takes a new value.
 * CreateFolder makes a folder, goes to it and opens its name for editing.
 */
#include "browser/window/folder_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace qv {

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("FolderTree"));
  setAccessibleName(QStringLiteral("Folders"));
  model_.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_.setReadOnly(false);  // folder names can be edited in place
  model_.setRootPath(QStringLiteral("/"));
  setModel(&model_);
  // Every column after the name is hidden.
  for (int c = 1; c < model_.columnCount(); ++c) hideColumn(c);
  header()->hide();
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the platform's edit key starts a rename; CreateFolder starts one itself.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setUniformRowHeights(true);
  // The model reads folders in the background: once the current one's parent is read, the
  // tree can show where it stands.
  connect(&model_, &QFileSystemModel::directoryLoaded, this, [this](const QString&) {
    if (currentIndex().isValid()) scrollTo(currentIndex());
  });
  // A folder renamed in place (a new folder gets its name) stays the current one.
  connect(&model_, &QFileSystemModel::fileRenamed, this,
          [this](const QString& dir, const QString& oldName, const QString& newName) {
            // Renames of folders other than the current one are ignored.
            if (QDir(dir).filePath(oldName) != current_) return;
            current_ = QDir(dir).filePath(newName);
            emit FolderChanged(current_);
          });
}

QString TFolderTree::DisplayName() const {
  if (current_.isEmpty()) return {};
  QString name = QFileInfo(current_).fileName();
  // For "/" the file name is empty, so the root shows as "/".
  return name.isEmpty() ? current_ : name;
}

bool TFolderTree::GoTo(const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  // A relative path is resolved against the working folder, and cleanPath removes "." and ".."
  // parts.
  QString absolute = QDir::cleanPath(QDir(path).absolutePath());
  if (!QFileInfo(absolute).isDir()) return false;
  QModelIndex index = model_.index(absolute);
  if (!index.isValid()) return false;
  // Each ancestor is expanded so the target row can be shown.
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) expand(p);
  // This may reach currentChanged, which can already set current_ and emit; the check below then
  // prevents a second signal.
  setCurrentIndex(index);
  scrollTo(index);
  // The tree may already stand there (the same index): the folder is still announced.
  if (current_ != absolute) {
    current_ = absolute;
    emit FolderChanged(current_);
  }
  return true;
}

bool TFolderTree::GoUp() {
  if (current_.isEmpty() || current_ == QLatin1String("/")) return false;
  // From "/home/a" this goes to "/home".
  return GoTo(QFileInfo(current_).absolutePath());
}

QString TFolderTree::CreateFolder(QString* error) {
  if (current_.isEmpty()) {
    if (error) *error = QStringLiteral("No folder is open.");
    return {};
  }
  QDir dir(current_);
  QString name = QStringLiteral("New Folder");
  // If "New Folder" and "New Folder (2)" exist, the name becomes "New Folder (3)".
  for (int n = 2; dir.exists(name); ++n) name = QStringLiteral("New Folder (%1)").arg(n);
  QModelIndex parentIndex = model_.index(current_);
  QModelIndex created = model_.mkdir(parentIndex, name);
  if (!created.isValid()) {
    if (error)
      *error = QStringLiteral("Cannot create the folder \"%1\" in %2.").arg(name, current_);
    return {};
  }
  QString path = dir.absoluteFilePath(name);
  // GoTo comes first so the new folder is current_, and its rename is then followed by the
  // fileRenamed handler.
  GoTo(path);
  edit(created);
  return path;
}

void TFolderTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (!current.isValid()) return;
  QString path = model_.filePath(current);
  // An empty path or the folder already current emits nothing.
  if (path.isEmpty() || path == current_) return;
  current_ = path;
  emit FolderChanged(current_);
}

}  // namespace qv
