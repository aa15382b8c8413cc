// "Set as Wallpaper": a picture whose extension names BMP becomes the wallpaper itself; any
// other is saved as "QvViewer.bmp" in the viewer's data folder (never beside the picture,
// where it could replace a file of the person's), and that copy becomes the wallpaper.
#pragma once

#include <QString>

#include "platform/wallpaper.h"

namespace qv {

class TPixelGraphic;

// $XDG_DATA_HOME/QvViewer/QvViewer.bmp
QString WallpaperCopyPath();

// The file to set: the picture itself or the copy, written to a temporary name and renamed.
// Empty with `error` set when the copy could not be written.
QString PrepareBrowserWallpaper(const QString& shownFile, TPixelGraphic* picture, QString* error);

// Records the style, prepares the file and sets the background; false with a message.
bool SetBrowserWallpaper(const QString& shownFile, TPixelGraphic* picture, TWallpaperStyle style,
                         QString* error);

}  // namespace qv
