/*
 * Sets the desktop background by picking a method from the running desktop and running outside
 * programs one after another. SetAsWallpaper records the tile style in the settings store, makes
 * sure a BMP file exists (the shown file or a saved copy), then hands it to SetDesktopWallpaper.
 * SetDesktopWallpaper detects the method, lists Xfce's backdrop properties first when needed,
 * builds the command list with WallpaperCommands and runs each command through Run. Every command
 * is a program with an argument list, started without a shell.
 */
#include "platform/wallpaper.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// How long Run waits for a command to finish before it kills it.
constexpr int kCommandPatienceMs = 30000;
// Standard output is cut to 1 MiB; only the Xfce property listing is ever read from it.
constexpr qint64 kMaxListing = 1 << 20;

struct RunResult {
  bool ok = false;
  QByteArray output;
};

// A command that cannot start or overruns is killed and waited for before the QProcess goes away.
// ok needs both a normal exit and exit code 0, so a crash or a non-zero code reads as failure.
RunResult Run(const TCommand& command) {
  QProcess process;
  process.start(command.program, command.arguments);
  RunResult r;
  if (!process.waitForStarted() || !process.waitForFinished(kCommandPatienceMs)) {
    process.kill();
    process.waitForFinished();
    return r;
  }
  r.output = process.readAllStandardOutput().left(kMaxListing);
  r.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return r;
}

bool OnPath(const char* program) { return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(); }

QString FileUrl(const QString& file) {
  return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded());
}

// A JavaScript string literal for plasmashell's scripting.
QString ScriptString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < QChar(' ')) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else out += c;
  }
  return out + '"';
}

// Two commands: the image key, then "picture-options" in the options schema. Every caller here
// passes the same schema for both.
QList<TCommand> GSettings(const QString& schema, const QString& key, const QString& value,
                          const QString& optionsSchema, const QString& options) {
  const QString gsettings = QStringLiteral("gsettings");
  return {{gsettings, {"set", schema, key, value}},
          {gsettings, {"set", optionsSchema, "picture-options", options}}};
}

QList<TCommand> XfceCommands(const QString& path, TWallpaperStyle style, const QStringList& properties) {
  const QString xfconf = QStringLiteral("xfconf-query");
  const QString styleValue = style == TWallpaperStyle::wsTile ? "2" : "1";  // Tiled, Centered
  QList<TCommand> commands;
  for (const QString& p : properties) {
    // Only "/backdrop/…/last-image" properties count. The style property is the same path ending
    // in "image-style", e.g. "…/workspace0/last-image" gives "…/workspace0/image-style". "-n"
    // creates it with type int when it is missing.
    if (!p.startsWith(QLatin1String("/backdrop/")) || !p.endsWith(QLatin1String("/last-image"))) continue;
    QString styleProperty = p.left(p.size() - int(qstrlen("last-image"))) + "image-style";
    commands << TCommand{xfconf, {"-c", "xfce4-desktop", "-p", p, "-s", path}}
             << TCommand{xfconf, {"-c", "xfce4-desktop", "-p", styleProperty, "-n", "-t", "int", "-s", styleValue}};
  }
  if (commands.isEmpty()) {  // a fresh Xfce has no backdrop properties yet
    const QString base = QStringLiteral("/backdrop/screen0/monitor0/workspace0/");
    commands << TCommand{xfconf, {"-c", "xfce4-desktop", "-p", base + "last-image", "-n", "-t", "string", "-s", path}}
             << TCommand{xfconf, {"-c", "xfce4-desktop", "-p", base + "image-style", "-n", "-t", "int", "-s", styleValue}};
  }
  return commands;
}

}  // namespace

// The trailing backslash is an empty segment and is ignored. The key is created when missing. The
// result is false when the key cannot be opened or written.
bool RecordTileWallpaper(const SettingsStore& user, TWallpaperStyle style) {
  std::optional<SettingsKey> key = user.OpenKey(QStringLiteral("Control Panel\\Desktop\\"), true);
  return key && key->WriteString(QStringLiteral("TileWallpaper"),
                                 style == TWallpaperStyle::wsTile ? QStringLiteral("1") : QStringLiteral("0"));
}

TWallpaperMethod DetectWallpaperMethod() {
  // Upper-cased and split on ':', so "ubuntu:GNOME" matches GNOME. Cinnamon is tested first, so a
  // list that names both Cinnamon and GNOME uses Cinnamon.
  const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(':');
  auto is = [&](const char* name) { return desktops.contains(QLatin1String(name)); };
  TWallpaperMethod method = TWallpaperMethod::wmNone;
  if (is("X-CINNAMON") || is("CINNAMON")) method = TWallpaperMethod::wmCinnamon;
  else if (is("MATE")) method = TWallpaperMethod::wmMate;
  else if (is("GNOME") || is("UNITY") || is("BUDGIE") || is("PANTHEON")) method = TWallpaperMethod::wmGnome;
  else if (is("KDE")) method = TWallpaperMethod::wmKde;
  else if (is("XFCE")) method = TWallpaperMethod::wmXfce;
  // A detected desktop whose tool is not on the PATH falls back to feh, not to nothing.
  const char* tool = method == TWallpaperMethod::wmKde    ? "dbus-send"
                     : method == TWallpaperMethod::wmXfce ? "xfconf-query"
                                                          : "gsettings";
  if (method != TWallpaperMethod::wmNone && OnPath(tool)) return method;
  return OnPath("feh") ? TWallpaperMethod::wmFeh : TWallpaperMethod::wmNone;
}

QList<TCommand> WallpaperCommands(TWallpaperMethod method, const QString& file, TWallpaperStyle style,
                                  const QStringList& xfceProperties) {
  const bool tile = style == TWallpaperStyle::wsTile;
  const QString path = QFileInfo(file).absoluteFilePath();
  const QString url = FileUrl(file);
  // The same two picture-options serve GNOME, Cinnamon and MATE.
  const QString gnomeOptions = tile ? "wallpaper" : "centered";
  switch (method) {
    case TWallpaperMethod::wmGnome: {
      const QString schema = QStringLiteral("org.gnome.desktop.background");
      QList<TCommand> c = GSettings(schema, "picture-uri", url, schema, gnomeOptions);
      // Inserted at index 1, between "picture-uri" and "picture-options". It is marked mayFail, so
      // a schema without this key does not stop the rest.
      c.insert(1, TCommand{"gsettings", {"set", schema, "picture-uri-dark", url}, true});
      return c;
    }
    case TWallpaperMethod::wmCinnamon: {
      const QString schema = QStringLiteral("org.cinnamon.desktop.background");
      return GSettings(schema, "picture-uri", url, schema, gnomeOptions);
    }
    case TWallpaperMethod::wmMate: {
      const QString schema = QStringLiteral("org.mate.background");
      // MATE's key takes a plain path, not a file URL.
      return GSettings(schema, "picture-filename", path, schema, gnomeOptions);
    }
    case TWallpaperMethod::wmKde: {
      // Plasma's fill modes: 3 tiles, 6 centres without scaling.
      QString script = QStringLiteral(
          "var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i]; "
          "d.wallpaperPlugin = \"org.kde.image\"; "
          "d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\"); "
          "d.writeConfig(\"Image\", %1); d.writeConfig(\"FillMode\", %2); }")
                           .arg(ScriptString(url), tile ? "3" : "6");
      // The whole script goes as one "string:" argument. The URL passes through ScriptString, so
      // it stays inside its literal.
      return {{"dbus-send",
               {"--session", "--dest=org.kde.plasmashell", "--type=method_call", "/PlasmaShell",
                "org.kde.PlasmaShell.evaluateScript", "string:" + script}}};
    }
    case TWallpaperMethod::wmXfce: return XfceCommands(path, style, xfceProperties);
    case TWallpaperMethod::wmFeh: return {{"feh", {tile ? "--bg-tile" : "--bg-center", path}}};
    case TWallpaperMethod::wmNone: break;
  }
  return {};
}

bool SetDesktopWallpaper(const QString& file, TWallpaperStyle style, QString* error) {
  TWallpaperMethod method = DetectWallpaperMethod();
  if (method == TWallpaperMethod::wmNone) {
    if (error)
      *error = QStringLiteral(
          "The desktop wallpaper cannot be set here: no GNOME, Cinnamon, MATE, KDE Plasma or Xfce "
          "settings were found, and feh is not installed.");
    return false;
  }
  QStringList properties;
  if (method == TWallpaperMethod::wmXfce) {
    // When the listing fails, the property list stays empty and XfceCommands falls back to the
    // workspace0 properties.
    RunResult listing = Run({"xfconf-query", {"-c", "xfce4-desktop", "-l"}});
    if (listing.ok) properties = QString::fromUtf8(listing.output).split('\n', Qt::SkipEmptyParts);
  }
  for (const TCommand& command : WallpaperCommands(method, file, style, properties)) {
    // Stops at the first failing command that is not mayFail. Commands already run keep their
    // effect.
    if (Run(command).ok || command.mayFail) continue;
    if (error) *error = QStringLiteral("Setting the desktop wallpaper failed: %1 did not succeed.").arg(command.program);
    return false;
  }
  return true;
}

QString PrepareWallpaperFile(const QString& shownFile, TPixelGraphic& image) {
  QFileInfo info(shownFile);
  // "bmp" or "BMP" passes, and the file is used in place.
  if (info.suffix().toUpper().contains(QLatin1String("BMP"))) return info.absoluteFilePath();
  // Written next to the shown file, replacing any earlier QvViewer.bmp there.
  QString copy = info.absolutePath() + QStringLiteral("/QvViewer.bmp");
  image.SaveToFile(copy.toStdString());
  return copy;
}

bool SetAsWallpaper(const SettingsStore& user, const QString& shownFile, TPixelGraphic& image,
                    TWallpaperStyle style, QString* error) {
  // Recorded first and its result ignored, so the style is kept even when setting the background
  // fails.
  RecordTileWallpaper(user, style);
  QString file;
  try {
    file = PrepareWallpaperFile(shownFile, image);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return false;
  }
  return SetDesktopWallpaper(file, style, error);
}

}  // namespace qv
