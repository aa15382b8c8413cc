/*
 * Stores the favourite-folder list as UTF-8 text, one path per line, and shows it as menu actions.
 * ReadFavourites and WriteFavourites convert between the file and a string list. TFavouritesMenu
 * turns the list into actions inserted before a given separator; each calls the GoTo callback with
 * the path kept in its data.
 */
#include "browser/window/favourites.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QTextStream>

#include "platform/settings_store.h"

namespace qv {

QString FavouritesFile() {
  return SettingsStore::DefaultFolder() + QStringLiteral("/favfolders.dat");
}

QStringList ReadFavourites(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList out;
  // A favourites file is a short list; anything far larger is not ours to trust.
  const QByteArray data = f.read(qint64(1) << 20);
  for (const QString& line : QString::fromUtf8(data).split(QLatin1Char('\n'))) {
    QString path = line.trimmed();
    if (!path.isEmpty()) out << path;
  }
  return out;
}

bool WriteFavourites(const QStringList& folders, const QString& file, QString* error) {
  // A failed mkpath is not checked here; it shows up as the open below failing.
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray data;
  for (const QString& folder : folders) data += folder.toUtf8() + '\n';
  f.write(data);
  // QSaveFile replaces the file only on a successful commit; on failure the previous list stays
  // intact.
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

QString FavouriteCaption(const QString& folder) {
  QString caption = folder;
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

TFavouritesMenu::TFavouritesMenu(QMenu& menu, QAction& separator, GoTo goTo)
    : menu_(menu), separator_(separator), goTo_(std::move(goTo)) {}

void TFavouritesMenu::Rebuild(const QStringList& folders) {
  // Only the actions this object created are removed; the separator and any other menu items stay.
  for (QAction* a : items_) {
    menu_.removeAction(a);
    delete a;
  }
  items_.clear();
  for (const QString& folder : folders) {
    auto* item = new QAction(FavouriteCaption(folder), &menu_);
    item->setData(folder);
    QObject::connect(item, &QAction::triggered, &menu_,
                     [this, item] { goTo_(item->data().toString()); });
    menu_.insertAction(&separator_, item);
    items_ << item;
  }
}

}  // namespace qv
