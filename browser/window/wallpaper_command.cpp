/*
 * Chooses or makes the file the desktop wallpaper is set from, then sets it.
 * PrepareBrowserWallpaper returns a file with a BMP suffix as it is; otherwise it saves the
 * picture under a temporary name and renames it onto WallpaperCopyPath. SetBrowserWallpaper
 * records the style for the current user, prepares the file and passes it on.
 */
#include "browser/window/wallpaper_command.h"

#include <cstdio>
#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "image/core/pixel_graphic.h"
#include "platform/settings_store.h"
#include "platform/xdg_paths.h"

namespace qv {

QString WallpaperCopyPath() {
  return XdgDataHome() + QStringLiteral("/QvViewer/QvViewer.bmp");
}

QString PrepareBrowserWallpaper(const QString& shownFile, TPixelGraphic* picture, QString* error) {
  QFileInfo info(shownFile);
  // The suffix is upper-cased first, so "bmp" matches, and the picture is then not used.
  if (info.suffix().toUpper().contains(QLatin1String("BMP"))) return info.absoluteFilePath();
  if (!picture) {
    if (error) *error = QStringLiteral("There is no picture to set.");
    return {};
  }
  const QString target = WallpaperCopyPath();
  if (!EnsurePrivateFolderPath(QFileInfo(target).absolutePath(), error)) return {};
  // The temporary name keeps the ".bmp" extension: the library picks its writer by it.
  const QString temp = target + QStringLiteral(".part.bmp");
  try {
    picture->SaveToFile(QFile::encodeName(temp).toStdString());
  } catch (const std::exception& e) {
    QFile::remove(temp);
    if (error) *error = QString::fromStdString(e.what());
    return {};
  }
  // The copy is replaced only after the whole picture is written, so a failed save leaves the
  // previous copy in place.
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
      0) {
    QFile::remove(temp);
    if (error) *error = QStringLiteral("Cannot write %1.").arg(target);
    return {};
  }
  return target;
}

bool SetBrowserWallpaper(const QString& shownFile, TPixelGraphic* picture, TWallpaperStyle style,
                         QString* error) {
  // An empty name counts as success.
  if (shownFile.trimmed().isEmpty()) return true;  // nothing shown, nothing to do
  RecordTileWallpaper(SettingsStore(hkCurrentUser), style);
  QString file = PrepareBrowserWallpaper(shownFile, picture, error);
  if (file.isEmpty()) return false;
  return SetDesktopWallpaper(file, style, error);
}

}  // namespace qv
