/*
 * Sets the desktop wallpaper from a document. SetWallpaper records the chosen style in the user
 * settings and starts a job. The job asks PrepareWallpaper for a file, either the shown BMP itself
 * or a BMP copy written atomically into the data folder, and passes it to SetDesktopWallpaper.
 * That call's error message becomes the job's error. The job gives back no picture.
 */
#include "viewer/document/wallpaper_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "image/core/pixel_graphic.h"
#include "platform/wallpaper.h"
#include "platform/xdg_paths.h"
#include "viewer/commands/commands.h"
#include "viewer/document/atomic_save.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {

QString WallpaperCopyPath() {
  return XdgDataHome() + QStringLiteral("/QvViewer/QvViewer.bmp");
}

QString PrepareWallpaper(const QString& shownFile, bool modified, TPixelGraphic& picture) {
  QFileInfo shown(shownFile);
  // The shown file is used directly only when it is unmodified, still an existing file, and its
  // upper-cased suffix contains BMP.
  if (!modified && shown.isFile() && shown.suffix().toUpper().contains(QLatin1String("BMP")))
    return shown.absoluteFilePath();
  QString copy = WallpaperCopyPath();
  // The folder is made first; when that fails, the error names the folder and nothing is written.
  if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
    throw std::runtime_error(
        QCoreApplication::translate("Wallpaper", "The folder %1 could not be created.")
            .arg(QFileInfo(copy).absolutePath())
            .toStdString());
  picture.SaveColorResWarningAction = pgwaIgnore;  // BMP writes every colour resolution
  SaveGraphicAtomically(picture, copy.toStdString(), {}, "bmp");
  return copy;
}

namespace {

void SetWallpaper(TFrameForm& frame, TEditForm& d, TWallpaperStyle style) {
  // Without a file name, or while another job runs, the command does nothing and the style is not
  // recorded.
  if (d.FileName().isEmpty() || d.Jobs().Busy()) return;
  // The style is recorded before the job starts, so it stays recorded even if setting the
  // wallpaper fails.
  RecordTileWallpaper(frame.UserSettings(), style);
  const QString shown = d.FileName();
  // The name and modified state are read now, on the GUI thread, and captured by value for the
  // worker.
  const bool modified = d.Modified();
  TImageJob job = [shown, modified, style](TPixelGraphic& g, const TJobProgress&) {
    QString file = PrepareWallpaper(shown, modified, g);
    QString error;
    if (!SetDesktopWallpaper(file, style, &error)) throw std::runtime_error(error.toStdString());
    return std::unique_ptr<TPixelGraphic>();
  };
  // There is nothing to keep: the job's null result is dropped.
  auto keep = [](TEditForm&, std::unique_ptr<TPixelGraphic>) {};
  d.Jobs().Start(QCoreApplication::translate("Wallpaper", "Setting the wallpaper..."),
                 std::move(job), keep);
}

}  // namespace

void RegisterWallpaperCommands(TFrameForm& frame) {
  // Only a document that came from (or went to) a file: a new, unsaved one has nothing to
  // name the wallpaper by.
  auto enabled = [](TEditForm& d) { return d.HasImage() && !d.FileName().isEmpty(); };
  frame.Commands().BindDocument(
      "WallpaperTile", [&frame](TEditForm& d) { SetWallpaper(frame, d, TWallpaperStyle::wsTile); },
      enabled);
  frame.Commands().BindDocument(
      "WallpaperCenter",
      [&frame](TEditForm& d) { SetWallpaper(frame, d, TWallpaperStyle::wsCenter); }, enabled);
}

}  // namespace qv
