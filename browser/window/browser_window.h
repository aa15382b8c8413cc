// TQvBrowser: the browser's main window. It puts the folder tree, the two pages (file list and
// thumbnails), the preview tool window and the status panes together around one folder model
// and one selection model, and runs the commands. The parts live in their own files: actions
// (browser_actions), file commands, favourites, wallpaper, settings (browser_window_state).
#pragma once

#include <memory>

#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include "browser/dialogs/preferences_dialog.h"
#include "browser/model/folder_model.h"
#include "browser/preview/picture_jobs.h"
#include "browser/window/browser_actions.h"
#include "browser/window/favourites.h"
#include "browser/window/file_commands.h"
#include "platform/ini_out.h"
#include "platform/settings_store.h"
#include "platform/wallpaper.h"

namespace qv {

class TFileListPane;
class TFolderTree;
class TPageControl;
class TPreviewPane;
class TThumbnailGrid;
class TThumbnailWorkers;

// Machine-wide key of the window's state; per-user key of its preferences.
extern const char* const kBrowserKey;

class TQvBrowser : public QMainWindow {
  Q_OBJECT

 public:
  TQvBrowser(const SettingsStore& user, const SettingsStore& machine, QWidget* parent = nullptr);
  ~TQvBrowser() override;

  // Showing: the folder from the arguments (joined by blanks) or the last one.
  void OpenStartFolder(const QStringList& arguments);

  TFolderModel& Model() { return model_; }
  QItemSelectionModel& Selection() { return selection_; }
  TFolderTree& Tree() { return *tree_; }
  TPageControl& Pages() { return *pages_; }
  TFileListPane& FileList() { return *fileList_; }
  TThumbnailGrid& Grid() { return *grid_; }
  TPreviewPane& Preview() { return *preview_; }
  TThumbnailWorkers& Workers() { return *workers_; }
  const TBrowserActions& Actions() const { return actions_; }
  QString CurrentFolder() const;
  QString CurrentImage() const;
  const QStringList& FavoriteFolders() const { return favourites_; }

  void ZoomPercent(int percent);
  // Thumbnail look from the preference values (style 0 Standard, 1 Button; size 0..2).
  void ApplyThumbnailLook(int style, int size);
  void ApplyPreferences(const TBrowserPreferences& prefs);
  void GoToFolder(const QString& path);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  void LoadSettings();
  void SaveSettings();
  void FolderChanged(const QString& path);
  void SelectionChanged();
  void UpdateEditMenu();
  void UpdateViewMenu();
  void SetViewStyle(int style);
  TFileCommandContext FileContext(bool forPaste = false);
  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void CopyImage();
  void FullScreenPreview();
  void SetWallpaper(TWallpaperStyle style);
  void MoveSelection(int step);
  void ShowPreferences();
  void AddFavourite();
  void OpenFile(const QString& path);
  void TrackFocus(QWidget* old, QWidget* now);
  // Runs `use` with the whole picture of the current image, decoded on a worker unless the
  // preview already holds it.
  void WithWholePicture(std::function<void(TPixelGraphic* picture, const QString& error)> use);

  SettingsStore user_;
  SettingsStore machine_;
  TFolderModel model_;
  QItemSelectionModel selection_;
  TThumbnailWorkers* workers_ = nullptr;
  TFolderTree* tree_ = nullptr;
  TPageControl* pages_ = nullptr;
  TFileListPane* fileList_ = nullptr;
  TThumbnailGrid* grid_ = nullptr;
  TPreviewPane* preview_ = nullptr;
  QLabel* messagePane_ = nullptr;
  QLabel* dimensionsPane_ = nullptr;
  QString fileMessage_;  // the selected file's name, shown when no hint is
  TBrowserActions actions_;
  std::unique_ptr<TFavouritesMenu> favouritesMenu_;
  QStringList favourites_;
  int thumbnailStyle_ = 0;
  int thumbnailSize_ = 0;
  std::unique_ptr<TIniOut> binder_;
  TPictureJobs jobs_;
  QPointer<QWidget> lastView_;  // the tree, a file list view or the grid: what Cut and Copy act on
};

}  // namespace qv
