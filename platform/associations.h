// File associations. The file class "QvViewer5.Image" becomes the
// desktop entry qvview.desktop in $XDG_DATA_HOME/applications, which declares every type
// the viewer opens; "this extension is ours" becomes our entry being the default for the
// extension's MIME type in $XDG_CONFIG_HOME/mimeapps.list. Only what the user changed is
// written, and unticking removes our own default and nothing of another program.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

extern const char* const kAssociationClass;  // "QvViewer5.Image"
extern const char* const kDesktopEntryId;    // "qvview.desktop"

// The MIME type of an extension (with or without its dot, any case); empty for one we do
// not open. Extensions of one type (bmp and dib, jpg/jif/jpeg, tif/tiff) share its state.
QString MimeTypeOfExtension(const QString& extension);
// Every extension the associations know, in the order of the preferences list.
QStringList AssociationExtensions();

class TAssociations {
 public:
  explicit TAssociations(const QString& programPath);

  QString DesktopEntryFile() const;  // $XDG_DATA_HOME/applications/qvview.desktop
  QString MimeAppsFile() const;      // $XDG_CONFIG_HOME/mimeapps.list

  // True when our entry is installed and is the default for the extension's type.
  bool IsAssociated(const QString& extension) const;

  // Brings the types of the given extensions to the wanted state (a type is wanted when
  // any of its extensions given here is): writes the desktop entry with `description`,
  // makes our entry the default where it is wanted and is not yet, and removes our
  // default where it is not wanted. Fails with "Error: Program not found: <path>" when
  // the program does not exist.
  bool Apply(const QMap<QString, bool>& wanted, const QString& description, QString* error = nullptr) const;

  // The desktop entry's text; Exec quotes the program path as the entry format asks.
  QString DesktopEntryText(const QString& description) const;

 private:
  QString program_;
};

}  // namespace qv
