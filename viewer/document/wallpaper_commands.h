// Tools > Set as the Desktop Wallpaper > Tile and Center. An unchanged BMP file is shown as
// it is; any other picture is first copied as "QvViewer.bmp" into the viewer's own data
// folder ($XDG_DATA_HOME/QvViewer/), written whole or not at all, never beside the person's
// file. The copy and the desktop's settings tools run on the document's worker.
#pragma once

#include <QString>

namespace qv {

class TFrameForm;
class TPixelGraphic;

// $XDG_DATA_HOME/QvViewer/QvViewer.bmp
QString WallpaperCopyPath();

// The file the desktop is given: `shownFile` itself when it is an unchanged BMP, else the
// picture written to WallpaperCopyPath(). Raises what writing raises.
QString PrepareWallpaper(const QString& shownFile, bool modified, TPixelGraphic& picture);

void RegisterWallpaperCommands(TFrameForm& frame);

}  // namespace qv
