/*
 * Builds the browser's main window and keeps its views in step with one folder model and one
 * selection model. The constructor makes the thumbnail workers first, because the grid is built
 * with them, then the layout, the actions, their connections, the slide-show commands and the
 * favourites menu, and loads the settings last, once every part exists. Folder changes from the
 * tree clear the selection and refill the model; selection changes pick the file the preview shows
 * and name it in the message pane. Status hints take over that pane while present and hand it back
 * to the file's name after.
 */
#include "browser/window/browser_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QVBoxLayout>

#include "browser/grid/thumbnail_grid.h"
#include "browser/preview/preview_pane.h"
#include "browser/slideshow/slide_show_command.h"
#include "browser/thumbs/thumbnail_workers.h"
#include "browser/window/file_list_pane.h"
#include "browser/window/folder_tree.h"
#include "browser/window/page_control.h"
#include "image/view/pg_image.h"
#include "platform/shell.h"

namespace qv {

const char* const kBrowserKey = "SOFTWARE\\QvViewer\\QvBrowser";

TQvBrowser::TQvBrowser(const SettingsStore& user, const SettingsStore& machine, QWidget* parent)
    : QMainWindow(parent), user_(user), machine_(machine), selection_(&model_) {
  setObjectName(QStringLiteral("QvBrowser"));
  setWindowTitle(QStringLiteral("QvBrowser"));
  // Read once: it sets both the worker count and whether the preview decodes on a thread. For
  // example, with 12 ideal threads and the preference on, the pool gets 8 workers; with it off, 1.
  const bool threads = ReadUseMultiThreads(user_);
  // Thumbnails are always made off the GUI thread; the preference says how many help.
  int workers = threads ? std::clamp(QThread::idealThreadCount(), 1, 8) : 1;
  // Must come before BuildLayout, which hands `*workers_` to the grid.
  workers_ = new TThumbnailWorkers(TThumbnailCache(), workers, this);
  BuildLayout();
  actions_ = BuildBrowserActions(*this);
  // Needs both the widgets from BuildLayout and the actions from BuildBrowserActions, so it runs
  // after both.
  ConnectCommands();
  InstallSlideShowCommands(*this, user_);
  preview_->SetUseThread(threads);
  // Uses the menu and separator made by BuildBrowserActions; picking an entry goes through
  // GoToFolder, so a missing folder gives a warning.
  favouritesMenu_ =
      std::make_unique<TFavouritesMenu>(*actions_.favouritesMenu, *actions_.favouritesSeparator,
                                        [this](const QString& folder) { GoToFolder(folder); });
  favourites_ = ReadFavourites();
  favouritesMenu_->Rebuild(favourites_);
  // Last, so the settings can reach every widget and action made above.
  LoadSettings();
}

TQvBrowser::~TQvBrowser() {
  // The views and the workers go before the model and the selection they read.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  // The central widget holds the splitter with the tree, pages, file list and grid. Deleting it
  // here, rather than in the QWidget destructor, makes it go before model_ and selection_, which
  // are members and so are destroyed first.
  delete centralWidget();
  delete preview_;
  // After the grid, which was built with a reference to the workers.
  delete workers_;
}

void TQvBrowser::BuildLayout() {
  auto* split = new QSplitter(Qt::Horizontal, this);
  tree_ = new TFolderTree(split);
  pages_ = new TPageControl(split);
  fileList_ = new TFileListPane(model_, selection_, pages_);
  auto* listPage = new QWidget(pages_);
  listPage->setObjectName(QStringLiteral("TabSheet1"));
  auto* listLayout = new QVBoxLayout(listPage);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(fileList_);
  grid_ = new TThumbnailGrid(*workers_, pages_);
  auto* gridPage = new QWidget(pages_);
  gridPage->setObjectName(QStringLiteral("TabSheet2"));
  auto* gridLayout = new QVBoxLayout(gridPage);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(grid_);
  pages_->addTab(listPage, QStringLiteral("File List"));
  pages_->addTab(gridPage, QStringLiteral("Thumbnails"));
  // The grid gets the same model and selection as the file list, so both pages show one folder and
  // one selection.
  grid_->SetFolderModel(&model_, &selection_);
  split->addWidget(tree_);
  split->addWidget(pages_);
  split->setStretchFactor(1, 1);
  // Starting widths: 301 for the tree, 800 for the pages; the stretch factor above gives any extra
  // width to the pages.
  split->setSizes({301, 800});
  setCentralWidget(split);

  preview_ = new TPreviewPane(this);
  addDockWidget(Qt::BottomDockWidgetArea, preview_);
  resizeDocks({preview_}, {260}, Qt::Vertical);

  messagePane_ = new QLabel(this);
  messagePane_->setObjectName(QStringLiteral("StatusMessage"));
  dimensionsPane_ = new QLabel(this);
  dimensionsPane_->setObjectName(QStringLiteral("StatusDimensions"));
  dimensionsPane_->setToolTip(QStringLiteral("Image Dimensions (Width, Height, Colors)"));
  dimensionsPane_->setAccessibleDescription(
      QStringLiteral("Image Dimensions (Width, Height, Colors)"));
  // Stretch 3 to 1: the message pane takes three quarters of the bar's spare width.
  statusBar()->addWidget(messagePane_, 3);
  statusBar()->addWidget(dimensionsPane_, 1);
  resize(1000, 720);

  connect(tree_, &TFolderTree::FolderChanged, this, &TQvBrowser::FolderChanged);
  // Both signals are needed because SelectionChanged prefers the current item, which can change
  // without the selection changing.
  connect(&selection_, &QItemSelectionModel::selectionChanged, this, &TQvBrowser::SelectionChanged);
  connect(&selection_, &QItemSelectionModel::currentChanged, this, &TQvBrowser::SelectionChanged);
  connect(preview_, &TPreviewPane::Shown, this, [this](const QString&, const QString& dimensions) {
    dimensionsPane_->setText(dimensions);
  });
  // The file's name stays first: the message says why its picture does not move.
  connect(&preview_->Player(), &TFramePlayer::TooLarge, this, [this] {
    fileMessage_ = tr("%1 - the animation is too large to play; showing its first frame")
                       .arg(QFileInfo(preview_->ShownFile()).fileName());
    messagePane_->setText(fileMessage_);
  });
  connect(grid_, &TThumbnailGrid::OpenRequested, this, &TQvBrowser::OpenFile);
  connect(fileList_, &TFileListPane::OpenRequested, this, &TQvBrowser::OpenFile);
  connect(qApp, &QApplication::focusChanged, this, &TQvBrowser::TrackFocus);
}

QString TQvBrowser::CurrentFolder() const {
  return tree_->CurrentPath();
}
QString TQvBrowser::CurrentImage() const {
  return preview_->CurrentImage();
}

void TQvBrowser::GoToFolder(const QString& path) {
  // GoTo reports false when the folder is missing; the tree is then left as it was.
  if (!tree_->GoTo(path))
    QMessageBox::warning(this, QStringLiteral("QvBrowser"),
                         QStringLiteral("The folder %1 does not exist.").arg(path));
}

void TQvBrowser::FolderChanged(const QString& path) {
  const QString title = QStringLiteral("QvBrowser -[%1]").arg(tree_->DisplayName());
  setWindowTitle(title);
  // Cleared before the model is refilled, so no selected row is left pointing into the new
  // folder's rows.
  selection_.clear();
  model_.SetFolder(path);
}

// The file the selection points at: the current item when it is selected, else the first
// selected one; nothing without a selection.
void TQvBrowser::SelectionChanged() {
  QString path;
  QModelIndex current = selection_.currentIndex();
  if (current.isValid() && selection_.isRowSelected(current.row(), QModelIndex())) {
    path = model_.PathAt(current.row());
  } else {
    QStringList selected = SelectedPaths(selection_);
    if (!selected.isEmpty()) path = selected.first();
  }
  fileMessage_ = path.isEmpty() ? QString() : QFileInfo(path).fileName();
  messagePane_->setText(fileMessage_);
  // An empty path is always passed on so the preview clears; a new path is shown only if it
  // differs from the one shown, so repeated signals for one file do not reload it.
  if (path != preview_->ShownFile() || path.isEmpty()) preview_->ShowFile(path);
}

void TQvBrowser::ZoomPercent(int percent) {
  preview_->ZoomPercent(percent);
}

void TQvBrowser::ApplyThumbnailLook(int style, int size) {
  // A style other than 0 or 1 leaves the current style; a size outside 0..2 leaves the cell size.
  // For example, (1, 5) switches to buttons and keeps the size.
  if (style == 0)
    grid_->SetStyle(TCellStyle::csStandard);
  else if (style == 1)
    grid_->SetStyle(TCellStyle::csButton);
  if (size >= 0 && size <= 2) grid_->SetCellSizeIndex(size);
}

void TQvBrowser::ApplyPreferences(const TBrowserPreferences& prefs) {
  favourites_ = prefs.favourites;
  favouritesMenu_->Rebuild(favourites_);
  thumbnailStyle_ = prefs.thumbnailStyle;
  thumbnailSize_ = prefs.thumbnailSize;
  ApplyThumbnailLook(thumbnailStyle_, thumbnailSize_);
  QString error;
  // The new favourites and look are already in effect; a failed save only loses them for the next
  // run.
  if (!WriteFavourites(favourites_, FavouritesFile(), &error))
    QMessageBox::warning(this, QStringLiteral("QvBrowser"),
                         QStringLiteral("Cannot save the favorite folders.\n\n%1").arg(error));
}

void TQvBrowser::OpenFile(const QString& path) {
  // Double-click signals with no file are ignored.
  if (path.isEmpty()) return;
  QString error;
  if (!OpenWithDesktop(path, &error))
    QMessageBox::warning(this, QStringLiteral("QvBrowser"),
                         QStringLiteral("Cannot open %1.\n\n%2").arg(path, error));
}

void TQvBrowser::TrackFocus(QWidget*, QWidget* now) {
  // Walks up from the newly focused widget. The first of the tree, the grid or a file list view
  // found becomes lastView_; reaching this window, or a null focus, leaves lastView_ as it was, so
  // tool-bar and preview clicks keep the last view.
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (w == tree_ || w == grid_ || fileList_->OwnsView(w)) {
      lastView_ = w;
      return;
    }
    if (w == this) return;
  }
}

bool TQvBrowser::event(QEvent* e) {
  // Every hint goes to the message pane.
  if (e->type() == QEvent::StatusTip) {
    QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    // An empty tip, sent when the pointer leaves a hinted item, brings back the selected file's
    // name.
    messagePane_->setText(tip.isEmpty() ? fileMessage_ : tip);
    return true;
  }
  return QMainWindow::event(e);
}

void TQvBrowser::closeEvent(QCloseEvent* e) {
  // Settings are saved before the workers are cancelled and the close is accepted.
  SaveSettings();
  workers_->CancelAll();
  e->accept();
}

}  // namespace qv
