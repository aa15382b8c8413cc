// The favourite folders: a list, newest first, kept in "favfolders.dat" in the browser's
// settings folder (one path a line, written to a temporary file and renamed), and shown as
// the items of the "Favorite Folders" drop-down. Each item carries its path as data, so the
// caption (where "&" marks an access key) never decides where the tree goes.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace qv {

QString FavouritesFile();  // $XDG_CONFIG_HOME/QvViewer/favfolders.dat

// The lines of the file (blank lines skipped); empty when it is missing or unreadable.
QStringList ReadFavourites(const QString& file = FavouritesFile());
bool WriteFavourites(const QStringList& folders, const QString& file = FavouritesFile(),
                     QString* error = nullptr);

// Places one item per folder above the menu's separator, replacing earlier ones.
class TFavouritesMenu {
 public:
  using GoTo = std::function<void(const QString& folder)>;
  TFavouritesMenu(QMenu& menu, QAction& separator, GoTo goTo);

  void Rebuild(const QStringList& folders);
  QList<QAction*> Items() const { return items_; }

 private:
  QMenu& menu_;
  QAction& separator_;
  GoTo goTo_;
  QList<QAction*> items_;
};

// The caption of a folder's item: the path with "&" doubled so that it shows as written.
QString FavouriteCaption(const QString& folder);

}  // namespace qv
