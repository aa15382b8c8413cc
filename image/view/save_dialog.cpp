/*
 * Turns the open dialog into a save dialog whose file types are the library's writers. SetFileName
 * and Execute first put the writer list back as the name filters when UseDefaultFilter is set.
 * Choosing a type rewrites the extension in the name box through TypeChosen. On accept, the chosen
 * type's extension is appended when the typed one has no writer, ConfirmReplace is asked about an
 * existing final file, and the result is stored in finalName_. Execute clears finalName_, so
 * FinalName stays empty after a cancelled dialog.
 */
#include "image/view/save_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include "image/formats/file_format.h"
#include "image/view/file_type_filters.h"

namespace qv {

namespace {

// An empty extension never has a writer; lowering first makes "PNG" and "png" find the same
// writer.
bool HasWriter(const QString& extension) {
  return !extension.isEmpty() && FindWriter(extension.toLower().toStdString());
}

QString ReplaceExtension(const QString& path, const QString& extension) {
  QFileInfo info(path);
  QString base = info.fileName();
  int dot = base.lastIndexOf('.');
  // dot > 0 keeps a leading-dot name whole, so ".hidden" with "png" becomes ".hidden.png", while
  // "scan.pcx" becomes "scan.png".
  if (dot > 0) base = base.left(dot);
  base += '.' + extension;
  // The folder is the path minus its file name, trailing separator included; a bare name gives an
  // empty folder.
  QString folder = path.left(path.size() - info.fileName().size());
  return folder + base;
}

}  // namespace

TPGSaveDialog::TPGSaveDialog(QWidget* parent, const QString& caption)
    : TPGOpenDialog(parent, caption.isEmpty() ? tr("Save As") : caption) {
  setFileMode(QFileDialog::AnyFile);
  setAcceptMode(QFileDialog::AcceptSave);
  // Replacing is asked below, on the name with its extension, not on the typed one.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  connect(this, &QFileDialog::filterSelected, this, &TPGSaveDialog::TypeChosen);
  ConfirmReplace = [this](const QString& file) {
    // No is the default button, so pressing Enter on the box does not replace the file.
    return QMessageBox::warning(
               this, windowTitle(),
               tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName()),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  if (UseDefaultFilter) setNameFilters(BuildFilter());
}

QStringList TPGSaveDialog::BuildFilter() const {
  return SaveFileFilters();
}

QString TPGSaveDialog::FilterExtension(int index) const {
  return UseDefaultFilter ? SaveFilterExtension(index) : QString();
}

void TPGSaveDialog::SetFileName(const QString& fileName) {
  // The filters are rebuilt before the index is chosen, so the index from SaveFilterIndexOf refers
  // to the writer list.
  if (UseDefaultFilter && nameFilters() != BuildFilter()) setNameFilters(BuildFilter());
  QFileInfo info(fileName);
  if (info.isAbsolute()) setDirectory(info.absolutePath());
  QString name = info.fileName();
  QString ext = info.suffix().toLower();
  int index = SaveFilterIndexOf(ext);
  if (index >= 0) {
    SetFilterIndex(index);
  } else if (!name.isEmpty()) {
    // A format we cannot write ("scan.pcx"): offer the chosen type's extension instead.
    name = ReplaceExtension(name, FilterExtension(FilterIndex()));
  }
  selectFile(name);
}

bool TPGSaveDialog::Execute() {
  finalName_.clear();
  if (UseDefaultFilter && nameFilters() != BuildFilter()) setNameFilters(BuildFilter());
  return exec() == QDialog::Accepted;
}

QString TPGSaveDialog::TypedName() const {
  QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

void TPGSaveDialog::TypeChosen(const QString& filter) {
  QString ext = FilterExtension(nameFilters().indexOf(filter));
  QString path = TypedName();
  // Nothing is renamed when the chosen type has no extension, nothing is typed, or the name is a
  // folder.
  if (ext.isEmpty() || path.isEmpty() || QFileInfo(path).isDir()) return;
  QString renamed = ReplaceExtension(path, ext);
  // A renamed file in the shown directory goes back as a bare name, so the name box does not fill
  // with a full path.
  if (QFileInfo(renamed).absolutePath() == directory().absolutePath())
    renamed = QFileInfo(renamed).fileName();
  selectFile(renamed);
}

void TPGSaveDialog::accept() {
  QString typed = TypedName();
  // An empty name or a folder is left to QFileDialog's own handling.
  if (typed.isEmpty() || QFileInfo(typed).isDir()) return QFileDialog::accept();
  QString final = typed;
  // Example: "photo" with the PNG type becomes "photo.png"; "scan.pcx", having no writer, becomes
  // "scan.pcx.png".
  if (UseDefaultFilter && !HasWriter(QFileInfo(typed).suffix()))
    final = typed + '.' + FilterExtension(FilterIndex());
  // A completed name that is a folder keeps the dialog open without accepting.
  if (QFileInfo(final).isDir()) return;
  // With ConfirmReplace unset, an existing file is accepted without asking.
  if (QFileInfo::exists(final) && ConfirmReplace && !ConfirmReplace(final)) return;
  finalName_ = final;
  QFileDialog::accept();
}

}  // namespace qv
