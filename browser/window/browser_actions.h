// The browser's commands: one QAction each (so a shortcut is bound once), placed in the menus,
// the "Main" tool bar, the preview's pop-up menu and the thumbnail menu. The window connects
// them; this file only says what exists, with which caption, key and hint.
#pragma once

#include <QList>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace qv {

struct TBrowserActions {
  // File
  QAction* viewer = nullptr;
  QAction* toggleViewMode = nullptr;
  QAction* preferences = nullptr;
  QAction* exit = nullptr;
  // Edit
  QAction* cut = nullptr;
  QAction* copy = nullptr;
  QAction* paste = nullptr;
  QAction* copyImage = nullptr;
  // View
  QAction* fullScreen = nullptr;
  QList<QAction*> zoomIn;   // 2:1 .. 10:1
  QList<QAction*> zoomOut;  // 1:2 .. 1:10
  QMenu* zoomInMenu = nullptr;
  QMenu* zoomOutMenu = nullptr;
  QAction* actualView = nullptr;
  QAction* fitToWindow = nullptr;
  QAction* tiledImage = nullptr;
  QAction* largeIcons = nullptr;
  QAction* smallIcons = nullptr;
  QAction* list = nullptr;
  QAction* details = nullptr;
  QActionGroup* viewStyles = nullptr;
  QAction* imagePreview = nullptr;
  // Tools
  QAction* findFiles = nullptr;
  QAction* wallpaperTiled = nullptr;
  QAction* wallpaperCentered = nullptr;
  // Help
  QAction* help = nullptr;
  QAction* homePage = nullptr;
  QAction* about = nullptr;
  // Tool bar only
  QAction* parentFolder = nullptr;
  QAction* newFolder = nullptr;
  QAction* previous = nullptr;
  QAction* next = nullptr;
  QAction* previousNextSpacer = nullptr;
  QAction* zoomOutStep = nullptr;
  QAction* zoomInStep = nullptr;
  QAction* deleteFiles = nullptr;
  QAction* properties = nullptr;
  QMenu* favouritesMenu = nullptr;
  QAction* addFavourite = nullptr;
  QAction* favouritesSeparator = nullptr;

  QMenu* editMenu = nullptr;
  QMenu* viewMenu = nullptr;
  QToolBar* toolBar = nullptr;
  QMenu* thumbnailMenu = nullptr;  // Cut, Copy, Delete
  QMenu* previewMenu = nullptr;    // the zoom commands
};

// Creates the actions with `window` as their parent, its menu bar and its "Main" tool bar.
TBrowserActions BuildBrowserActions(QMainWindow& window);

// The zoom percent an action of the zoom sub-menus stands for.
int ZoomPercentOf(const QAction* action);

}  // namespace qv
