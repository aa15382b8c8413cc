// TFolderTree: the folder tree of the machine. Goes to a path, to the parent, makes a new
// folder under the current one and tells when the current folder changes.
#pragma once

#include <QFileSystemModel>
#include <QTreeView>

namespace qv {

class TFolderTree : public QTreeView {
  Q_OBJECT

 public:
  explicit TFolderTree(QWidget* parent = nullptr);

  // The current folder's absolute path; empty before the first GoTo.
  QString CurrentPath() const { return current_; }
  // The name the caption shows: the folder's own name, "/" for the root.
  QString DisplayName() const;
  // False when the path is not an existing folder (the tree stays where it was).
  bool GoTo(const QString& path);
  bool GoUp();
  // Makes "New Folder" (or "New Folder (2)", ...) in the current folder, selects it and
  // starts editing its name. The new path, or empty with `error` set.
  QString CreateFolder(QString* error);

 signals:
  void FolderChanged(const QString& path);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  QFileSystemModel model_;
  QString current_;
};

}  // namespace qv
