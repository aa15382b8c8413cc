/*
 * Registers the viewer with the desktop's file associations: a desktop entry in the user's data
 * folder and default-application lines in mimeapps.list. kTypes maps each extension to one MIME
 * type. Apply merges the wanted extensions per type and writes the entry. It then edits only the
 * types whose wanted state differs from whether our entry comes first among the defaults, and it
 * saves the list only when something changed. IsAssociated reads the same two files to answer for
 * one extension.
 */
#include "platform/associations.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/mimeapps_list.h"
#include "platform/xdg_paths.h"

namespace qv {

const char* const kAssociationClass = "QvViewer5.Image";
const char* const kDesktopEntryId = "qvview.desktop";

namespace {

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

struct ExtensionType {
  const char* extension;
  const char* mimeType;
};

// The desktop's own types for these globs, except DCX, which has none in common use.
// clang-format off
constexpr ExtensionType kTypes[] = {
    {"bmp", "image/bmp"},        {"dib", "image/bmp"},
    {"jpg", "image/jpeg"},       {"jif", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"pbm", "image/x-portable-bitmap"},
    {"pcx", "image/vnd.zbrush.pcx"}, {"pgm", "image/x-portable-graymap"},
    {"png", "image/png"},        {"ppm", "image/x-portable-pixmap"},
    {"rle", "image/rle"},        {"tga", "image/x-tga"},
    {"tiff", "image/tiff"},      {"tif", "image/tiff"},
    {"gif", "image/gif"},        {"dcx", "image/x-dcx"},
    {"webp", "image/webp"},      {"heic", "image/heic"},
    {"heif", "image/heif"},      {"avif", "image/avif"},
};
// clang-format on

const char* const kDcxPackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"image/x-dcx\">\n"
    "    <comment>Multi-page PCX image</comment>\n"
    "    <glob pattern=\"*.dcx\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// One Exec argument: quoted when it holds a reserved character, with the quoting escapes,
// then the string escapes of the entry format (so a backslash ends up as four, and a line
// break can never start a key of its own).
QString ExecArgument(const QString& arg) {
  static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
  QString out = arg;
  // Percent signs are doubled first because a single % starts a field code in Exec, like the %F
  // placed after the program.
  out.replace('%', QStringLiteral("%%"));
  // Example: "/opt/my app/view" holds a space and so becomes "\"/opt/my app/view\"".
  bool quote = std::any_of(arg.begin(), arg.end(), [](QChar c) { return reserved.contains(c); });
  if (quote) {
    QString q;
    for (QChar c : out) {
      // These four characters need a backslash inside double quotes.
      if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
      q += c;
    }
    out = '"' + q + '"';
  }
  // The string escaping runs after quoting, so a path "a\b" gets a quoting backslash and then both
  // double, giving four.
  out.replace('\\', QStringLiteral("\\\\"));
  // Line breaks and tabs become escape sequences, so the value stays on its one line.
  out.replace('\n', QStringLiteral("\\n"))
      .replace('\r', QStringLiteral("\\r"))
      .replace('\t', QStringLiteral("\\t"));
  return out;
}

// Used for plain string keys such as Comment: no quoting, and % left alone.
QString StringValue(const QString& text) {
  QString out = text;
  out.replace('\\', QStringLiteral("\\\\"))
      .replace('\n', QStringLiteral("\\n"))
      .replace('\r', QStringLiteral("\\r"))
      .replace('\t', QStringLiteral("\\t"));
  return out;
}

// Duplicates are dropped in first-seen order, so image/jpeg appears once in the MimeType line.
QStringList AllMimeTypes() {
  QStringList types;
  for (const ExtensionType& t : kTypes)
    if (!types.contains(QLatin1String(t.mimeType))) types << QLatin1String(t.mimeType);
  return types;
}

bool WriteFile(const QString& name, const QByteArray& bytes) {
  // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file as it was.
  if (!QDir().mkpath(QFileInfo(name).path())) return false;
  QSaveFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Lets the desktop know the *.dcx glob: our own small type package in the user's data.
void InstallDcxType() {
  QString mimeDir = XdgDataHome() + QStringLiteral("/mime");
  // A failure here only skips the type package; the association itself still goes ahead.
  if (!WriteFile(mimeDir + QStringLiteral("/packages/qvview-dcx.xml"), kDcxPackage)) return;
  QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (tool.isEmpty()) return;
  QProcess process;
  process.start(tool, {mimeDir});
  // Waits up to 30 seconds; the tool's result is not checked.
  process.waitForFinished(30000);
}

QStringList Without(QStringList ids, const QString& id) {
  ids.removeAll(id);
  return ids;
}

}  // namespace

QString MimeTypeOfExtension(const QString& extension) {
  // The leading dot is dropped and case is ignored, so ".JPG" gives image/jpeg; an unknown
  // extension gives an empty string.
  QString ext = extension.startsWith('.') ? extension.mid(1) : extension;
  for (const ExtensionType& t : kTypes)
    if (ext.compare(QLatin1String(t.extension), Qt::CaseInsensitive) == 0)
      return QLatin1String(t.mimeType);
  return {};
}

QStringList AssociationExtensions() {
  QStringList list;
  // In kTypes order, including extensions that share a type.
  for (const ExtensionType& t : kTypes) list << QLatin1String(t.extension);
  return list;
}

// The entry must name the program itself, whatever folder the desktop starts it from.
TAssociations::TAssociations(const QString& programPath)
    : program_(programPath.isEmpty() ? programPath : QFileInfo(programPath).absoluteFilePath()) {}

QString TAssociations::DesktopEntryFile() const {
  return XdgDataHome() + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryId);
}

QString TAssociations::MimeAppsFile() const {
  return XdgConfigHome() + QStringLiteral("/mimeapps.list");
}

bool TAssociations::IsAssociated(const QString& extension) const {
  QString type = MimeTypeOfExtension(extension);
  // An unknown extension, or no desktop entry on disk, is never associated.
  if (type.isEmpty() || !QFileInfo::exists(DesktopEntryFile())) return false;
  TMimeAppsList list;
  if (!list.Load(MimeAppsFile())) return false;
  QStringList ids = list.Entries(kDefaults, type);
  // Only the first entry under Default Applications counts as the default.
  return !ids.isEmpty() && ids.first() == QLatin1String(kDesktopEntryId);
}

QString TAssociations::DesktopEntryText(const QString& description) const {
  // The multi-argument arg fills %1 to %4 in a single pass, so a % inside the description is not
  // substituted again.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=QvViewer\n"
             "GenericName=Image Viewer\n"
             "Comment=%1\n"
             "Exec=%2 %F\n"
             "Terminal=false\n"
             "Categories=Graphics;Viewer;\n"
             "MimeType=%3;\n"
             "X-QvViewer-Class=%4\n")
      .arg(StringValue(description), ExecArgument(program_), AllMimeTypes().join(';'),
           QLatin1String(kAssociationClass));
}

bool TAssociations::Apply(const QMap<QString, bool>& wanted, const QString& description,
                          QString* error) const {
  QFileInfo program(program_);
  // Checked before any file is touched, so a missing program changes nothing.
  if (!program.isFile() || !program.isExecutable()) {
    if (error) *error = QStringLiteral("Error: Program not found: ") + program_;
    return false;
  }
  QMap<QString, bool> types;
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    QString type = MimeTypeOfExtension(it.key());
    // A type is wanted when any of its extensions is: {"jpg": false, "jpeg": true} gives
    // image/jpeg true. Unknown extensions are skipped.
    if (!type.isEmpty()) types[type] = types.value(type) || it.value();
  }
  TMimeAppsList list;
  // The entry is rewritten on each successful load, even when no default changes, so a new
  // description takes effect.
  if (!list.Load(MimeAppsFile()) ||
      !WriteFile(DesktopEntryFile(), DesktopEntryText(description).toUtf8())) {
    if (error) *error = QStringLiteral("The file associations cannot be written.");
    return false;
  }
  const QString ours = QLatin1String(kDesktopEntryId);
  bool changed = false;
  for (auto it = types.begin(); it != types.end(); ++it) {
    QStringList defaults = list.Entries(kDefaults, it.key());
    bool isOurs = !defaults.isEmpty() && defaults.first() == ours;
    if (it.value() == isOurs) continue;  // the user changed nothing here
    changed = true;
    if (it.value()) {
      // Our entry goes first and the others keep their order, without a second copy of ours.
      list.SetEntries(kDefaults, it.key(), QStringList{ours} + Without(defaults, ours));
      QStringList added = list.Entries(kAdded, it.key());
      if (!added.contains(ours)) list.SetEntries(kAdded, it.key(), QStringList{ours} + added);
      // The dcx package is installed only when our entry becomes the default for that type.
      if (it.key() == QLatin1String("image/x-dcx")) InstallDcxType();
    } else {
      // Only our entry is removed; other programs' defaults and additions stay.
      list.SetEntries(kDefaults, it.key(), Without(defaults, ours));
      QStringList added = list.Entries(kAdded, it.key());
      if (added.contains(ours)) list.SetEntries(kAdded, it.key(), Without(added, ours));
    }
  }
  // An unchanged list is not rewritten.
  if (changed && !list.Save(MimeAppsFile())) {
    if (error) *error = QStringLiteral("The file associations cannot be written.");
    return false;
  }
  return true;
}

}  // namespace qv
