// The desktop wallpaper: "TileWallpaper" kept under the per-user "Control Panel\Desktop\"
// as the programs always did, and the background set through whatever the desktop offers:
// gsettings on GNOME, Cinnamon and MATE, plasmashell over D-Bus on KDE Plasma,
// xfconf-query on Xfce, else feh. Every program gets an argument list, never a shell.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace qv {

class TPixelGraphic;

enum class TWallpaperStyle { wsTile, wsCenter };
enum class TWallpaperMethod { wmNone, wmGnome, wmCinnamon, wmMate, wmKde, wmXfce, wmFeh };

struct TCommand {
  QString program;
  QStringList arguments;
  bool mayFail = false;  // a setting only newer desktops have
};

// "TileWallpaper" = "1" for tiled, "0" for centred.
bool RecordTileWallpaper(const SettingsStore& user, TWallpaperStyle style);

// By $XDG_CURRENT_DESKTOP, when the desktop's tool is on the PATH; else feh when it is.
TWallpaperMethod DetectWallpaperMethod();

// The commands that set `file` as the background. Xfce's depend on the backdrop
// properties its settings list (`xfceProperties`, from "xfconf-query -c xfce4-desktop -l").
QList<TCommand> WallpaperCommands(TWallpaperMethod method, const QString& file, TWallpaperStyle style,
                                  const QStringList& xfceProperties = {});

// Sets the background; false with a message when no method applies or a command fails.
bool SetDesktopWallpaper(const QString& file, TWallpaperStyle style, QString* error = nullptr);

// The file to show: the shown file itself when its upper-cased extension contains "BMP",
// else the image saved as "QvViewer.bmp" in the shown file's folder. Raises what saving raises.
QString PrepareWallpaperFile(const QString& shownFile, TPixelGraphic& image);

// The whole command: records the style, prepares the file and sets it.
bool SetAsWallpaper(const SettingsStore& user, const QString& shownFile, TPixelGraphic& image,
                    TWallpaperStyle style, QString* error = nullptr);

}  // namespace qv
