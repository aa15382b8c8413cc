// The commands of TQvBrowser: what each action does when it is triggered, and when it is enabled.
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include "browser/app/viewer_launch.h"
#include "browser/grid/thumbnail_grid.h"
#include "browser/preview/preview_pane.h"
#include "browser/window/browser_window.h"
#include "browser/window/file_list_pane.h"
#include "browser/window/folder_tree.h"
#include "browser/window/page_control.h"
#include "browser/window/wallpaper_command.h"
#include "image/core/pixel_graphic.h"
#include "image/view/full_screen_view.h"
#include "image/view/pg_image.h"
#include "platform/clipboard.h"

namespace qv {

namespace {
// The caption of every message box the commands show.
const QString kTitle = QStringLiteral("QvBrowser");
}

// Runs once from the constructor after the layout and the actions exist; the two Update calls at
// the end set the starting enabled states.
void TQvBrowser::ConnectCommands() {
  const TBrowserActions& a = actions_;
  connect(a.viewer, &QAction::triggered, this, [this] { RunViewerCommand(this, CurrentImage()); });
  connect(a.toggleViewMode, &QAction::triggered, this, [this] { pages_->Toggle(); });
  connect(a.preferences, &QAction::triggered, this, &TQvBrowser::ShowPreferences);
  connect(a.exit, &QAction::triggered, this, &QWidget::close);
  connect(a.cut, &QAction::triggered, this, &TQvBrowser::Cut);
  connect(a.copy, &QAction::triggered, this, &TQvBrowser::Copy);
  connect(a.paste, &QAction::triggered, this, &TQvBrowser::Paste);
  connect(a.copyImage, &QAction::triggered, this, &TQvBrowser::CopyImage);
  connect(a.fullScreen, &QAction::triggered, this, &TQvBrowser::FullScreenPreview);
  // The zoom sub-menu entries and Actual View share one handler; ZoomPercentOf turns each action
  // into its percent.
  for (QAction* z : a.zoomIn + a.zoomOut + QList<QAction*>{a.actualView})
    connect(z, &QAction::triggered, this, [this, z] { ZoomPercent(ZoomPercentOf(z)); });
  // Connected to toggled, not triggered, so a checked state set from code reaches the preview too.
  connect(a.fitToWindow, &QAction::toggled, preview_, &TPreviewPane::SetFitToWindow);
  connect(a.tiledImage, &QAction::toggled, preview_, &TPreviewPane::SetTiled);
  connect(a.largeIcons, &QAction::triggered, this,
          [this] { SetViewStyle(int(TViewStyle::vsIcon)); });
  connect(a.smallIcons, &QAction::triggered, this,
          [this] { SetViewStyle(int(TViewStyle::vsSmallIcon)); });
  connect(a.list, &QAction::triggered, this, [this] { SetViewStyle(int(TViewStyle::vsList)); });
  connect(a.details, &QAction::triggered, this,
          [this] { SetViewStyle(int(TViewStyle::vsReport)); });
  connect(fileList_, &TFileListPane::StyleChanged, this, [this](TViewStyle s) {
    // Indexed by the style's value, so the array must stay in TViewStyle's order: icon, small
    // icon, list, report.
    QAction* checked[] = {actions_.largeIcons, actions_.smallIcons, actions_.list,
                          actions_.details};
    checked[int(s)]->setChecked(true);
    // Previous and Next move up and down a list; the icon views have no such order on screen.
    bool listed = s == TViewStyle::vsList || s == TViewStyle::vsReport;
    actions_.previous->setVisible(listed);
    actions_.next->setVisible(listed);
    actions_.previousNextSpacer->setVisible(listed);
  });
  // `triggered` carries the action's new checked state, which shows or hides the preview.
  connect(a.imagePreview, &QAction::triggered, this, [this](bool on) { preview_->setVisible(on); });
  connect(a.findFiles, &QAction::triggered, this, [this] { FindFiles(FileContext()); });
  connect(a.wallpaperTiled, &QAction::triggered, this,
          [this] { SetWallpaper(TWallpaperStyle::wsTile); });
  connect(a.wallpaperCentered, &QAction::triggered, this,
          [this] { SetWallpaper(TWallpaperStyle::wsCenter); });
  connect(a.help, &QAction::triggered, this, [this] { ShowHelp(this); });
  connect(a.homePage, &QAction::triggered, this, [this] { ShowHomePage(this); });
  connect(a.about, &QAction::triggered, this, [this] { ShowAbout(this); });
  connect(a.parentFolder, &QAction::triggered, this, [this] { tree_->GoUp(); });
  connect(a.newFolder, &QAction::triggered, this, [this] {
    QString error;
    // CreateFolder returns an empty path when it fails, with the reason in `error`.
    if (tree_->CreateFolder(&error).isEmpty())
      QMessageBox::warning(this, kTitle,
                           QStringLiteral("Cannot create a new folder.\n\n%1").arg(error));
  });
  connect(a.previous, &QAction::triggered, this, [this] { MoveSelection(-1); });
  connect(a.next, &QAction::triggered, this, [this] { MoveSelection(1); });
  connect(a.zoomOutStep, &QAction::triggered, preview_, &TPreviewPane::ZoomOut);
  connect(a.zoomInStep, &QAction::triggered, preview_, &TPreviewPane::ZoomIn);
  connect(a.deleteFiles, &QAction::triggered, this, &TQvBrowser::Delete);
  connect(a.properties, &QAction::triggered, this, [this] { ShowProperties(FileContext()); });
  connect(a.addFavourite, &QAction::triggered, this, &TQvBrowser::AddFavourite);
  connect(a.editMenu, &QMenu::aboutToShow, this, &TQvBrowser::UpdateEditMenu);
  connect(a.viewMenu, &QMenu::aboutToShow, this, &TQvBrowser::UpdateViewMenu);
  // Delete and Properties are tool-bar buttons as well, so their state must follow the selection
  // at once, not only when the Edit menu opens.
  connect(&selection_, &QItemSelectionModel::selectionChanged, this, &TQvBrowser::UpdateEditMenu);
  connect(preview_, &TPreviewPane::Shown, this, [this] {
    UpdateEditMenu();
    UpdateViewMenu();
  });
  connect(preview_, &QDockWidget::visibilityChanged, this, [this] { UpdateViewMenu(); });

  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The point comes in the viewport's coordinates, so it is mapped from the viewport, not from
    // the grid.
    actions_.thumbnailMenu->popup(grid_->viewport()->mapToGlobal(p));
  });
  preview_->Image1().setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&preview_->Image1(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    actions_.previewMenu->popup(preview_->Image1().mapToGlobal(p));
  });
  UpdateEditMenu();
  UpdateViewMenu();
}

void TQvBrowser::SetViewStyle(int style) {
  fileList_->SetStyle(TViewStyle(style));
}

// What Cut and Copy act on: the focused view's files, or the tree's folder when the tree has
// the focus. A menu or tool-bar click leaves the focus where it was.
TFileCommandContext TQvBrowser::FileContext(bool forPaste) {
  TFileCommandContext c;
  c.parent = this;
  // Paste goes into the listed folder; the other commands use the tree's current folder.
  c.folder = forPaste ? model_.Folder() : tree_->CurrentPath();
  QWidget* view = lastView_;
  if (view == tree_) {
    c.target = TFileTarget::ftFolder;
  } else if (view || !SelectedPaths(selection_).isEmpty()) {
    c.files = SelectedPaths(selection_);
    c.target = c.files.isEmpty() ? TFileTarget::ftNone : TFileTarget::ftFiles;
  }
  return c;
}

void TQvBrowser::UpdateEditMenu() {
  TFileCommandContext c = FileContext();
  // Cut and Copy can be enabled for the tree's folder with no files selected; Delete and
  // Properties need selected files.
  bool any = c.target != TFileTarget::ftNone;
  actions_.cut->setEnabled(any);
  actions_.copy->setEnabled(any);
  actions_.copyImage->setEnabled(preview_->HasImage());
  bool files = !SelectedPaths(selection_).isEmpty();
  actions_.deleteFiles->setEnabled(files);
  actions_.properties->setEnabled(files);
}

void TQvBrowser::UpdateViewMenu() {
  bool image = !CurrentImage().isEmpty();
  actions_.zoomInMenu->setEnabled(image);
  actions_.zoomOutMenu->setEnabled(image);
  actions_.actualView->setEnabled(image);
  // Keeps the menu's check mark in step when the dock is closed by its own button.
  actions_.imagePreview->setChecked(preview_->isVisible());
}

void TQvBrowser::Cut() {
  CutFiles(FileContext());
}
void TQvBrowser::Copy() {
  CopyFiles(FileContext());
}

void TQvBrowser::Paste() {
  QStringList created = PasteFiles(FileContext(/*forPaste=*/true));
  if (created.isEmpty()) return;
  // The model is refreshed so the pasted items have rows, then they are selected with the first
  // made current.
  model_.Refresh();
  SelectPaths(selection_, created, created.first());
}

void TQvBrowser::Delete() {
  TFileCommandContext c = FileContext();
  c.files = SelectedPaths(selection_);  // Delete always means the selected files
  c.target = c.files.isEmpty() ? TFileTarget::ftNone : TFileTarget::ftFiles;
  if (c.files.isEmpty()) return;
  DeleteFiles(c);
  QStringList left;
  // Files still present after DeleteFiles, declined or failed, stay selected. For example, with
  // three selected and one left, only that one is reselected; with none left, `left.value(0)` is
  // empty and nothing is current.
  for (const QString& p : c.files)
    if (QFileInfo::exists(p)) left << p;
  model_.Refresh();
  SelectPaths(selection_, left, left.value(0));
}

void TQvBrowser::WithWholePicture(std::function<void(TPixelGraphic*, const QString&)> use) {
  const QString path = CurrentImage();
  if (path.isEmpty()) return;
  // Fast path: the preview already holds the whole picture of this same file, so nothing is
  // decoded.
  if (preview_->HasWholePicture() && preview_->ShownFile() == path) {
    use(preview_->Image1().PixelGraphic(), QString());
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor is restored in the callback before `use` runs. The picture is owned by the
  // callback's unique_ptr and freed when `use` returns, so `use` must not keep the pointer.
  jobs_.LoadFull(path, [use](std::unique_ptr<TPixelGraphic> picture, const QString& error) {
    QApplication::restoreOverrideCursor();
    use(picture.get(), error);
  });
}

void TQvBrowser::CopyImage() {
  WithWholePicture([this](TPixelGraphic* picture, const QString& error) {
    // A null picture means the load failed; `error` holds the reason.
    if (!picture) {
      QMessageBox::warning(this, kTitle, QStringLiteral("Cannot copy the image.\n\n%1").arg(error));
      return;
    }
    CopyGraphicToClipboard(*picture);
  });
}

void TQvBrowser::FullScreenPreview() {
  const QString path = CurrentImage();
  if (path.isEmpty()) return;
  // Always decodes anew, since the picture's ownership moves into ShowFullScreenPreview.
  jobs_.LoadFull(path, [this, path](std::unique_ptr<TPixelGraphic> picture, const QString& error) {
    if (!picture) {
      QMessageBox::warning(this, kTitle, QStringLiteral("Cannot show %1.\n\n%2").arg(path, error));
      return;
    }
    // The window's caption names the picture while it is on the screen, and comes back after.
    const QString title = windowTitle();
    setWindowTitle(path);
    // The exception is caught so the title below is restored either way.
    try {
      ShowFullScreenPreview(this, std::move(picture), /*centered=*/false);
    } catch (const std::exception& e) {
      QMessageBox::warning(this, kTitle, QString::fromStdString(e.what()));
    }
    setWindowTitle(title);
  });
}

void TQvBrowser::SetWallpaper(TWallpaperStyle style) {
  const QString path = CurrentImage();
  // A path of only blanks is ignored, like an empty one.
  if (path.trimmed().isEmpty()) return;
  WithWholePicture([this, path, style](TPixelGraphic* picture, const QString& loadError) {
    QString error;
    // A failed decode stops here unless the suffix contains "BMP". Then SetBrowserWallpaper still
    // runs with a null picture. For example, "a.jpg" that fails shows the load error; "a.bmp" that
    // fails is still tried.
    if (!picture && !QFileInfo(path).suffix().toUpper().contains(QLatin1String("BMP")))
      error = loadError;
    else if (SetBrowserWallpaper(path, picture, style, &error))
      return;
    QMessageBox::warning(this, kTitle,
                         QStringLiteral("Cannot set the wallpaper.\n\n%1").arg(error));
  });
}

void TQvBrowser::MoveSelection(int step) {
  // The grid moves when it had the focus last, or when the thumbnails page is shown and the tree
  // did not have the focus; otherwise the file list moves.
  if (lastView_ == grid_ || (pages_->ThumbnailsShown() && lastView_ != tree_))
    grid_->MoveCurrent(step);
  else
    fileList_->MoveCurrent(step);
}

void TQvBrowser::ShowPreferences() {
  TBrowserPreferences current{thumbnailStyle_, thumbnailSize_, favourites_};
  TPreferencesFrm dialog(user_, current, this);
  // The dialog works on a copy; nothing changes unless it is accepted.
  if (dialog.exec() == QDialog::Accepted) ApplyPreferences(dialog.Result());
}

void TQvBrowser::AddFavourite() {
  const QString folder = CurrentFolder();
  if (folder.isEmpty()) return;
  // Prepended, so the newest favourite is listed first.
  favourites_.prepend(folder);
  favouritesMenu_->Rebuild(favourites_);
  QString error;
  if (!WriteFavourites(favourites_, FavouritesFile(), &error))
    QMessageBox::warning(this, kTitle,
                         QStringLiteral("Cannot save the favorite folders.\n\n%1").arg(error));
}

}  // namespace qv
