// TFolderModel: the regular files of one folder that match the file list's masks, sorted by
// name as people read it. The file list, the thumbnail grid and the slide show all work from
// this one model, and from one selection model over it, so every view means the same file by
// the same row and the same exact path.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QItemSelectionModel>
#include <QTimer>
#include <vector>

#include "browser/model/file_masks.h"

namespace qv {

struct TFolderEntry {
  QString name;
  QString path;  // absolute
  qint64 size = 0;
  qint64 modifiedNs = 0;   // nanoseconds since the epoch; part of the thumbnail's identity
  bool thumbnail = false;  // the grid shows it (its extension has a reader)
};

class TFolderModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { colName = 0, colSize, colType, colModified, colCount };
  enum TRole { PathRole = Qt::UserRole + 1, ThumbnailRole, ModifiedRole };

  explicit TFolderModel(QObject* parent = nullptr);

  // Lists `folder` (made absolute); an empty or missing folder gives an empty list.
  void SetFolder(const QString& folder);
  const QString& Folder() const { return folder_; }
  void SetMasks(const QString& masks);
  const QString& Masks() const { return masksText_; }
  // Reads the folder again. Rows are rebuilt; callers keep their selection by path.
  void Refresh();

  int EntryCount() const { return int(entries_.size()); }
  const TFolderEntry& Entry(int row) const { return entries_[size_t(row)]; }
  QString PathAt(int row) const;
  // The row of exactly this path (case counts); -1 when it is not listed.
  int RowOf(const QString& path) const;
  // Rows the thumbnail grid shows, in list order.
  std::vector<int> ThumbnailRows() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 signals:
  // The list is complete (after every SetFolder, SetMasks and Refresh).
  void FolderFilled();

 private:
  std::vector<TFolderEntry> Scan() const;
  void Rebuild();

  QString folder_;
  QString masksText_;
  TFileMasks masks_;
  std::vector<TFolderEntry> entries_;
  QFileSystemWatcher watcher_;
  QTimer refreshTimer_;  // folds a burst of change notices into one refresh
};

// Paths of the selected rows, in row order.
QStringList SelectedPaths(const QItemSelectionModel& selection);
// Selects exactly the rows of these paths (matched exactly) and makes `current` current.
void SelectPaths(QItemSelectionModel& selection, const QStringList& paths, const QString& current);

}  // namespace qv
