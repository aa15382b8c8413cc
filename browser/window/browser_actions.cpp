/*
 * Creates every main-window action, then places them in the menu bar, the main tool bar and two
 * pop-up menus, and returns them in one struct for the window to connect. The window parents every
 * action and menu, so it owns them. Zoom actions carry their percentage as data, which
 * ZoomPercentOf reads back. Several actions, such as cut, copy, the view styles and the zoom
 * submenus, are shared between menus and the tool bar, so one enabled or checked state shows in
 * every place.
 */
#include "browser/window/browser_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace qv {

namespace {

// The window is the parent of each action, so the actions live as long as the window and are
// deleted with it.
QAction* Make(QMainWindow& w, const char* name, const QString& caption, const QString& hint = {},
              const QKeySequence& key = {}, bool checkable = false) {
  auto* a = new QAction(caption, &w);
  a->setObjectName(QString::fromLatin1(name));
  // An empty hint leaves both the status tip and the tool tip unset, so Qt's defaults apply.
  if (!hint.isEmpty()) {
    a->setStatusTip(hint);
    a->setToolTip(hint);
  }
  // An empty key sequence sets no shortcut.
  if (!key.isEmpty()) a->setShortcut(key);
  a->setCheckable(checkable);
  return a;
}

// Icons come from the application's current style, so they change with the platform theme.
QIcon Standard(QStyle::StandardPixmap p) {
  return QApplication::style()->standardIcon(p);
}

// Each entry is a zoom percentage; the captions built below divide it by 100, so 300 gives "3:1".
const int kZoomInPercents[] = {200, 300, 400, 500, 600, 700, 800, 900, 1000};
// Entry i is the integer percentage for a 1:(i+2) view: i = 0 gives 50 for "1:2", and i = 1 gives
// 33 for "1:3".
const int kZoomOutPercents[] = {50, 33, 25, 20, 16, 14, 12, 11, 10};

}  // namespace

int ZoomPercentOf(const QAction* action) {
  // A null action, or an action whose data was never set, gives 0 because an empty QVariant
  // converts to 0.
  return action ? action->data().toInt() : 0;
}

TBrowserActions BuildBrowserActions(QMainWindow& w) {
  TBrowserActions a;
  a.viewer = Make(w, "QvViewer1", QStringLiteral("&QvViewer"), QStringLiteral("Open QvViewer..."),
                  Qt::Key_F9);
  a.toggleViewMode = Make(w, "ToggleViewMode1", QStringLiteral("&Toggle View Mode"),
                          QStringLiteral("Switch between the file list and the thumbnails"),
                          QKeySequence(Qt::CTRL | Qt::Key_T));
  a.preferences =
      Make(w, "Preferences1", QStringLiteral("Preferences..."), QStringLiteral("Preferences..."));
  a.exit = Make(w, "Exit1", QStringLiteral("&Exit"), QStringLiteral("Close QvBrowser"));

  a.cut = Make(w, "Cut1", QStringLiteral("Cu&t"), QStringLiteral("Cut"),
               QKeySequence(Qt::CTRL | Qt::Key_X));
  a.copy = Make(w, "Copy1", QStringLiteral("&Copy"), QStringLiteral("Copy"),
                QKeySequence(Qt::CTRL | Qt::Key_C));
  a.paste = Make(w, "Paste1", QStringLiteral("&Paste"), QStringLiteral("Paste"),
                 QKeySequence(Qt::CTRL | Qt::Key_V));
  a.copyImage =
      Make(w, "CopyImage1", QStringLiteral("Copy &Image"),
           QStringLiteral("Copy the image to the clipboard"), QKeySequence(Qt::CTRL | Qt::Key_I));

  a.fullScreen = Make(w, "FullScreenPreview1", QStringLiteral("Full Screen Preview..."),
                      QStringLiteral("Show the image on the whole screen"));
  a.actualView =
      Make(w, "ActualView1", QStringLiteral("&Actual View (1:1)"), QStringLiteral("Actual view"));
  // 100 as data makes ZoomPercentOf treat this action as the 1:1 zoom step.
  a.actualView->setData(100);
  a.fitToWindow = Make(w, "FitToWindow1", QStringLiteral("Fit to Window"),
                       QStringLiteral("Fit the image to the window"), {}, true);
  a.tiledImage = Make(w, "TiledImage1", QStringLiteral("Tiled Image"),
                      QStringLiteral("Tile the image"), {}, true);
  a.largeIcons = Make(w, "LargeIcons1", QStringLiteral("Large Icons"),
                      QStringLiteral("Large Icons"), {}, true);
  a.smallIcons = Make(w, "SmallIcons1", QStringLiteral("Small Icons"),
                      QStringLiteral("Small Icons"), {}, true);
  a.list = Make(w, "List1", QStringLiteral("List"), QStringLiteral("List"), {}, true);
  a.details = Make(w, "Details1", QStringLiteral("Details"), QStringLiteral("Details"), {}, true);
  // A new QActionGroup is exclusive, so checking one of the four view styles unchecks the other
  // three.
  a.viewStyles = new QActionGroup(&w);
  for (QAction* s : {a.largeIcons, a.smallIcons, a.list, a.details}) a.viewStyles->addAction(s);
  a.imagePreview = Make(w, "ImagePreview1", QStringLiteral("Image Preview"),
                        QStringLiteral("Show or hide the image preview"), {}, true);

  a.findFiles =
      Make(w, "FindFiles1", QStringLiteral("Find Files..."), QStringLiteral("Find files..."));
  // Tool buttons show the icon text, so setting it explicitly keeps this caption on the tool bar.
  a.findFiles->setIconText(QStringLiteral("Find files..."));
  a.wallpaperTiled = Make(w, "WallpaperTiled1", QStringLiteral("Tiled"),
                          QStringLiteral("Set as wallpaper (tiled)"));
  a.wallpaperCentered = Make(w, "WallpaperCentered1", QStringLiteral("Centered"),
                             QStringLiteral("Set as wallpaper (centered)"));

  a.help = Make(w, "UsingQvBrowser1", QStringLiteral("Using QvBrowser"),
                QStringLiteral("Using QvBrowser..."), Qt::Key_F1);
  a.homePage = Make(w, "QvBrowserHomePage1", QStringLiteral("QvBrowser Home Page..."),
                    QStringLiteral("QvBrowser home page..."));
  a.about = Make(w, "About1", QStringLiteral("&About..."), QStringLiteral("About QvBrowser..."));

  a.parentFolder =
      Make(w, "ParentFolder1", QStringLiteral("Parent folder"), QStringLiteral("Parent folder"));
  // Only these tool bar actions get icons, and the icon decides the button style in the loop
  // below.
  a.parentFolder->setIcon(Standard(QStyle::SP_FileDialogToParent));
  a.newFolder = Make(w, "NewFolder1", QStringLiteral("New folder"), QStringLiteral("New folder"));
  a.newFolder->setIcon(Standard(QStyle::SP_FileDialogNewFolder));
  a.previous = Make(w, "Previous1", QStringLiteral("Previous"), QStringLiteral("Previous"));
  a.previous->setIcon(Standard(QStyle::SP_ArrowUp));
  a.next = Make(w, "Next1", QStringLiteral("Next"), QStringLiteral("Next"));
  a.next->setIcon(Standard(QStyle::SP_ArrowDown));
  a.zoomOutStep = Make(w, "ZoomOutStep1", QStringLiteral("Zoom Out"), QStringLiteral("Zoom Out"));
  a.zoomInStep = Make(w, "ZoomInStep1", QStringLiteral("Zoom In"), QStringLiteral("Zoom In"));
  a.deleteFiles = Make(w, "Delete1", QStringLiteral("Delete"), QStringLiteral("Delete"));
  a.deleteFiles->setIcon(Standard(QStyle::SP_TrashIcon));
  a.properties =
      Make(w, "Properties1", QStringLiteral("Properties..."), QStringLiteral("Properties..."));
  a.addFavourite = Make(w, "AddToFavorites1", QStringLiteral("Add to Current Folder to Favorites"),
                        QStringLiteral("Add the current folder to the favorites"));

  // ---- menus
  QMenuBar* bar = w.menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->addAction(a.viewer);
  file->addAction(a.toggleViewMode);
  file->addSeparator();
  file->addAction(a.preferences);
  file->addSeparator();
  file->addAction(a.exit);

  a.editMenu = bar->addMenu(QStringLiteral("&Edit"));
  a.editMenu->addAction(a.cut);
  a.editMenu->addAction(a.copy);
  a.editMenu->addAction(a.paste);
  a.editMenu->addSeparator();
  a.editMenu->addAction(a.copyImage);

  a.viewMenu = bar->addMenu(QStringLiteral("&View"));
  a.viewMenu->addAction(a.fullScreen);
  a.viewMenu->addSeparator();
  a.zoomInMenu = a.viewMenu->addMenu(QStringLiteral("Zoom &In"));
  // The loop runs over all nine zoom-in percentages, each becoming an item with a caption such as
  // "2:1" and its percentage as data.
  for (int p : kZoomInPercents) {
    QAction* z = a.zoomInMenu->addAction(QStringLiteral("%1:1").arg(p / 100));
    z->setData(p);
    a.zoomIn << z;
  }
  a.zoomOutMenu = a.viewMenu->addMenu(QStringLiteral("Zoom &Out"));
  // The count of 9 matches the length of kZoomOutPercents; the caption's denominator is i + 2, so
  // the items run from "1:2" to "1:10".
  for (int i = 0; i < 9; ++i) {
    QAction* z = a.zoomOutMenu->addAction(QStringLiteral("1:%1").arg(i + 2));
    z->setData(kZoomOutPercents[i]);
    a.zoomOut << z;
  }
  a.viewMenu->addAction(a.actualView);
  a.viewMenu->addAction(a.fitToWindow);
  a.viewMenu->addAction(a.tiledImage);
  a.viewMenu->addSeparator();
  a.viewMenu->addActions({a.largeIcons, a.smallIcons, a.list, a.details});
  a.viewMenu->addSeparator();
  a.viewMenu->addAction(a.imagePreview);

  QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
  tools->addAction(a.findFiles);
  QMenu* wallpaper = tools->addMenu(QStringLiteral("Set as Wallpaper"));
  wallpaper->addAction(a.wallpaperTiled);
  wallpaper->addAction(a.wallpaperCentered);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(a.help);
  help->addAction(a.homePage);
  help->addSeparator();
  help->addAction(a.about);

  // ---- tool bar
  a.toolBar = w.addToolBar(QStringLiteral("Main"));
  a.toolBar->setObjectName(QStringLiteral("MainToolBar"));
  a.toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  a.toolBar->addAction(a.parentFolder);
  a.toolBar->addAction(a.newFolder);
  // The favourites menu is not in the menu bar; it opens only from the tool button below.
  a.favouritesMenu = new QMenu(QStringLiteral("Favorite Folders"), &w);
  // The separator is kept in the struct as a position inside the menu; the add action follows it.
  a.favouritesSeparator = a.favouritesMenu->addSeparator();
  a.favouritesMenu->addAction(a.addFavourite);
  // The button is a child of the tool bar, and addWidget places it between the new-folder action
  // and the first separator.
  auto* favourites = new QToolButton(a.toolBar);
  favourites->setObjectName(QStringLiteral("FavoriteFoldersButton"));
  favourites->setText(QStringLiteral("Favorite Folders"));
  favourites->setAccessibleName(QStringLiteral("Favorite Folders"));
  favourites->setToolTip(QStringLiteral("Favorite Folders"));
  favourites->setIcon(Standard(QStyle::SP_DirLinkIcon));
  favourites->setToolButtonStyle(Qt::ToolButtonIconOnly);
  favourites->setMenu(a.favouritesMenu);
  // InstantPopup opens the menu on any click, because the button has no action of its own.
  favourites->setPopupMode(QToolButton::InstantPopup);
  a.toolBar->addWidget(favourites);
  a.toolBar->addSeparator();
  a.toolBar->addActions({a.cut, a.copy, a.paste, a.deleteFiles, a.properties});
  a.toolBar->addSeparator();
  a.toolBar->addActions({a.largeIcons, a.smallIcons, a.list, a.details});
  // This separator is kept in the struct, as it marks the place just before the previous and next
  // buttons.
  a.previousNextSpacer = a.toolBar->addSeparator();
  a.toolBar->addActions({a.previous, a.next});
  a.toolBar->addSeparator();
  a.toolBar->addActions({a.zoomOutStep, a.zoomInStep});
  a.toolBar->addSeparator();
  a.toolBar->addAction(a.findFiles);
  // Text-only buttons would not fit: buttons with an icon show only the icon (the caption
  // is still their name and tool tip).
  for (QAction* act : a.toolBar->actions()) {
    // Separators have no QToolButton, so the cast fails and they are skipped; an action without an
    // icon gets a text-only button.
    if (auto* b = qobject_cast<QToolButton*>(a.toolBar->widgetForAction(act)))
      b->setToolButtonStyle(act->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  }

  // ---- pop-up menus
  a.thumbnailMenu = new QMenu(&w);
  // The thumbnail pop-up reuses the same actions as the Edit menu and the tool bar, so their
  // enabled state is shared.
  a.thumbnailMenu->addActions({a.cut, a.copy, a.deleteFiles});
  a.previewMenu = new QMenu(&w);
  // The same submenu objects that sit under View are added here too, so both places show identical
  // zoom items.
  a.previewMenu->addMenu(a.zoomInMenu);
  a.previewMenu->addMenu(a.zoomOutMenu);
  a.previewMenu->addAction(a.actualView);
  return a;
}

}  // namespace qv
