// What TQvBrowser keeps between runs: the bound settings (view style, filter, fit, tiling, page),
// the folder, the thumbnail preferences, the window placement and the tool-bar positions.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "browser/grid/thumbnail_grid.h"
#include "browser/model/file_masks.h"
#include "browser/preview/preview_pane.h"
#include "browser/window/browser_window.h"
#include "browser/window/file_list_pane.h"
#include "browser/window/folder_tree.h"
#include "browser/window/page_control.h"

namespace qv {

namespace {

// Each entry names a widget or action by its objectName (FileListPane, FilterBox, FitToWindow1,
// TiledImage1, PageControl1) and one of its properties, then the settings key and value name it is
// kept under. Renaming an objectName or a Q_PROPERTY such as ViewStyle or ActivePage silently
// stops that value from being restored.
QStringList BindingTable() {
  const QString key = QString::fromLatin1(kBrowserKey);
  return {
      QStringLiteral("FileListPane;ViewStyle;vsReport;%1;ViewStyle;;0").arg(key),
      QStringLiteral("FilterBox;currentText;;%1;FilterText;;0").arg(key),
      QStringLiteral("FitToWindow1;checked;;%1;FitToWindowChecked;;0").arg(key),
      QStringLiteral("TiledImage1;checked;False;%1;TileImage;;0").arg(key),
      QStringLiteral("PageControl1;ActivePage;;%1;ActivePage;;0").arg(key),
  };
}

// A stored number, or nothing when it is missing or not a number.
std::optional<int> ReadNumber(const SettingsKey& key, const char* name) {
  std::optional<QString> text = key.ReadString(QString::fromLatin1(name));
  if (!text) return std::nullopt;
  bool ok = false;
  // Surrounding blanks are allowed, so " 3 " reads as 3, while "3x" or an empty value gives
  // nothing.
  int v = text->trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

void TQvBrowser::LoadSettings() {
  const QString key = QString::fromLatin1(kBrowserKey);
  // Window geometry is kept in the machine store and the tool-bar layout in the user store; each
  // is restored only when its key already exists.
  if (auto k = machine_.OpenKey(key, false)) {
    if (auto g = k->ReadBinary(QStringLiteral("FrameForm"))) restoreGeometry(*g);
  }
  if (auto k = user_.OpenKey(key, false)) {
    if (auto s = k->ReadBinary(QStringLiteral("Toolbars"))) restoreState(*s);
  }
  binder_ = std::make_unique<TIniOut>(this, hkLocalMachine, BindingTable(),
                                      QFileInfo(machine_.FileName()).absolutePath());
  // After Load the two actions hold their restored checks, and the preview is then given them
  // directly.
  binder_->Load();
  preview_->SetFitToWindow(actions_.fitToWindow->isChecked());
  preview_->SetTiled(actions_.tiledImage->isChecked());
  QComboBox& filter = fileList_->FilterBox();
  const QString defaultFilter = QString::fromLatin1(kDefaultFilter);
  // A blank restored filter falls back to the default: "  " becomes kDefaultFilter.
  QString text = filter.currentText().trimmed().isEmpty() ? defaultFilter : filter.currentText();
  // The drop-down is rebuilt with the default first, plus the restored text only when it differs,
  // so it holds at most two entries.
  filter.clear();
  filter.addItem(defaultFilter);
  if (text != defaultFilter) filter.addItem(text);
  filter.setCurrentText(text);
  model_.SetMasks(text);
  // The restored style of the pane is handed to the window's own SetViewStyle.
  SetViewStyle(int(fileList_->Style()));
  preview_->ZoomPercent(100);
}

void TQvBrowser::OpenStartFolder(const QStringList& arguments) {
  const QString key = QString::fromLatin1(kBrowserKey);
  std::optional<SettingsKey> k = machine_.OpenKey(key, true);
  // All arguments joined by blanks: a folder with blanks may come unquoted.
  QString folder = arguments.join(QLatin1Char(' ')).trimmed();
  // The stored LastDir is used only when no argument was given.
  if (folder.isEmpty() && k)
    folder = k->ReadString(QStringLiteral("LastDir")).value_or(QString()).trimmed();
  std::optional<int> style = k ? ReadNumber(*k, "ThumbnailStyle") : std::nullopt;
  std::optional<int> size = k ? ReadNumber(*k, "ThumbnailSize") : std::nullopt;
  thumbnailStyle_ = style.value_or(0);
  thumbnailSize_ = size.value_or(0);
  // When either thumbnail value is missing or not a number, both fall back to 0 and LastDir is
  // blanked. Because it is read back trimmed, the next start then goes to the home folder.
  if ((!style || !size) && k) k->WriteString(QStringLiteral("LastDir"), QStringLiteral(" "));
  ApplyThumbnailLook(thumbnailStyle_, thumbnailSize_);
  // The program never changes its own folder: a relative argument is taken from where it
  // was started, and every path from here on is absolute.
  if (!folder.isEmpty()) folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  // An empty folder or one that GoTo rejects (not an existing folder) sends the tree home.
  if (folder.isEmpty() || !tree_->GoTo(folder)) tree_->GoTo(QDir::homePath());
}

void TQvBrowser::SaveSettings() {
  const QString key = QString::fromLatin1(kBrowserKey);
  WriteFavourites(favourites_);
  // binder_ exists only once LoadSettings has run.
  if (binder_) binder_->Save();
  if (auto k = user_.OpenKey(key, true)) k->WriteBinary(QStringLiteral("Toolbars"), saveState());
  std::optional<SettingsKey> k = machine_.OpenKey(key, true);
  if (!k) return;
  bool ok = k->WriteBinary(QStringLiteral("FrameForm"), saveGeometry());
  // Each write runs before the "&& ok" test, so a failed write never skips the later ones.
  ok = k->WriteString(QStringLiteral("LastDir"), tree_->CurrentPath()) && ok;
  ok = k->WriteString(QStringLiteral("ThumbnailStyle"), QString::number(thumbnailStyle_)) && ok;
  ok = k->WriteString(QStringLiteral("ThumbnailSize"), QString::number(thumbnailSize_)) && ok;
  ok = k->WriteString(QStringLiteral("Path"), QCoreApplication::applicationFilePath()) && ok;
  // Any failed write blanks LastDir, so the next start opens the home folder.
  if (!ok) k->WriteString(QStringLiteral("LastDir"), QStringLiteral(" "));
}

}  // namespace qv
