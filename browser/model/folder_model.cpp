/*
 * Lists the regular files of one folder that pass the masks, naturally sorted by name, as a
 * four-column table model shared by the file list and the thumbnail grid. SetFolder and SetMasks
 * rescan at once. Changes reported by the directory watcher restart a 250 ms single-shot timer, so
 * a burst of changes gives one rescan. Each rescan resets the model and emits FolderFilled.
 * SelectedPaths and SelectPaths translate between a selection model on this model and file paths.
 */
#include "browser/model/folder_model.h"

#include <algorithm>

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>

#include "platform/file_clipboard.h"
#include "platform/natural_sort.h"

namespace qv {

TFolderModel::TFolderModel(QObject* parent) : QAbstractTableModel(parent) {
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(250);
  connect(&refreshTimer_, &QTimer::timeout, this, &TFolderModel::Refresh);
  // Every watcher report restarts the timer, so the rescan happens 250 ms after the last change.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
          [this] { refreshTimer_.start(); });
}

void TFolderModel::SetFolder(const QString& folder) {
  // An empty folder stays empty and yields no entries. Any other folder is made absolute and
  // cleaned, so paths and RowOf comparisons use one spelling.
  QString absolute = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
  // Every earlier watch is removed first, so only the current folder is ever watched, and only
  // when it exists.
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  folder_ = absolute;
  if (!folder_.isEmpty() && QFileInfo(folder_).isDir()) watcher_.addPath(folder_);
  Rebuild();
}

void TFolderModel::SetMasks(const QString& masks) {
  masksText_ = masks;
  masks_ = TFileMasks(masks);
  Rebuild();
}

void TFolderModel::Refresh() {
  Rebuild();
}

void TFolderModel::Rebuild() {
  // A rescan now makes any pending timer rescan redundant.
  refreshTimer_.stop();
  // Scanning happens before beginResetModel, so views see the model reset only for the swap.
  std::vector<TFolderEntry> fresh = Scan();
  beginResetModel();
  entries_ = std::move(fresh);
  endResetModel();
  // Emitted after the reset, so listeners such as the grid see the new rows.
  emit FolderFilled();
}

std::vector<TFolderEntry> TFolderModel::Scan() const {
  std::vector<TFolderEntry> out;
  if (folder_.isEmpty()) return out;
  QDir dir(folder_);
  // Only regular files (or links to them): a FIFO or device named like a picture is never
  // listed, so nothing ever opens one and waits on it.
  const QFileInfoList infos =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  out.reserve(size_t(infos.size()));
  for (const QFileInfo& info : infos) {
    if (!info.isFile() || !masks_.Matches(info.fileName())) continue;
    TFolderEntry e;
    e.name = info.fileName();
    // Avoids a double slash for files in the root folder.
    e.path = folder_ == QLatin1String("/") ? folder_ + e.name : folder_ + QLatin1Char('/') + e.name;
    e.size = info.size();
    // The modification time is taken in milliseconds, so the nanosecond value is always a multiple
    // of 1,000,000.
    e.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    e.thumbnail = HasReaderExtension(e.name);
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const TFolderEntry& a, const TFolderEntry& b) {
    return NaturalLess(a.name, b.name);
  });
  return out;
}

QString TFolderModel::PathAt(int row) const {
  return row >= 0 && row < EntryCount() ? entries_[size_t(row)].path : QString();
}

// A linear search. It returns -1 for a path from another folder or one removed since the last
// scan.
int TFolderModel::RowOf(const QString& path) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].path == path) return int(i);
  return -1;
}

// Returned in row order, which is the natural name order.
std::vector<int> TFolderModel::ThumbnailRows() const {
  std::vector<int> rows;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].thumbnail) rows.push_back(int(i));
  return rows;
}

int TFolderModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : EntryCount();
}

int TFolderModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount;
}

namespace {

// Examples: "a.jpg" gives "JPG File", while "README" and "a." both give "File".
QString TypeText(const QString& name) {
  qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot + 1 >= name.size()) return QStringLiteral("File");
  return name.mid(dot + 1).toUpper() + QStringLiteral(" File");
}

}  // namespace

QVariant TFolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= EntryCount()) return {};
  const TFolderEntry& e = entries_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case colName:
          return e.name;
        case colSize:
          // Traditional (1024-based) units with one decimal, in the user's locale.
          return QLocale().formattedDataSize(e.size, 1, QLocale::DataSizeTraditionalFormat);
        case colType:
          return TypeText(e.name);
        case colModified:
          return QLocale().toString(QDateTime::fromMSecsSinceEpoch(e.modifiedNs / 1000000),
                                    QLocale::ShortFormat);
      }
      return {};
    case Qt::DecorationRole:
      if (index.column() == colName) {
        // One icon provider is shared, and every row gets the same generic file icon.
        static QFileIconProvider icons;
        return icons.icon(QFileIconProvider::File);
      }
      return {};
    case Qt::ToolTipRole:
      return e.path;
    case Qt::TextAlignmentRole:
      return index.column() == colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case PathRole:
      return e.path;
    case ThumbnailRole:
      return e.thumbnail;
    case ModifiedRole:
      return e.modifiedNs;
  }
  return {};
}

QVariant TFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[] = {"Name", "Size", "Type", "Modified"};
  return section >= 0 && section < colCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags TFolderModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
         Qt::ItemNeverHasChildren;
}

QStringList TFolderModel::mimeTypes() const {
  return {QStringLiteral("text/uri-list")};
}

QMimeData* TFolderModel::mimeData(const QModelIndexList& indexes) const {
  QStringList paths;
  for (const QModelIndex& i : indexes) {
    QString p = PathAt(i.row());
    // A selected row arrives as one index per column, so paths are deduplicated. No paths means no
    // drag data (nullptr).
    if (!p.isEmpty() && !paths.contains(p)) paths << p;
  }
  return paths.isEmpty() ? nullptr : MimeDataFromFiles(paths, TFileEffect::feCopy);
}

QStringList SelectedPaths(const QItemSelectionModel& selection) {
  // Returns nothing when the selection is not over a TFolderModel.
  auto* model = qobject_cast<const TFolderModel*>(selection.model());
  if (!model) return {};
  // Only rows selected in every column are counted, and they are sorted by row so the order
  // follows the list rather than the order of clicks.
  QModelIndexList rows = selection.selectedRows(TFolderModel::colName);
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList out;
  for (const QModelIndex& i : rows) out << model->PathAt(i.row());
  return out;
}

void SelectPaths(QItemSelectionModel& selection, const QStringList& paths, const QString& current) {
  auto* model = qobject_cast<const TFolderModel*>(selection.model());
  if (!model) return;
  QItemSelection wanted;
  for (const QString& p : paths) {
    int row = model->RowOf(p);
    if (row >= 0)
      wanted.select(model->index(row, 0), model->index(row, TFolderModel::colCount - 1));
  }
  selection.select(wanted, QItemSelectionModel::ClearAndSelect);
  int row = model->RowOf(current);
  // NoUpdate moves the current index without disturbing the selection just made. An unknown
  // `current` leaves the current index as it was.
  if (row >= 0) selection.setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
}

}  // namespace qv
