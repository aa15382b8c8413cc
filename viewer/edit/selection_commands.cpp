/*
 * Runs a document window's selection commands: saving the view's selection rectangle to a file,
 * loading one back fitted onto the picture, and growing or shrinking it by a pixel count per side.
 * The record format and all rectangle arithmetic are in selection_file. Here the dialogs run, the
 * document is checked for a selection or a picture, and the result goes into the view through
 * ShowSelection or SetSelectionBounds. Each dialog is guarded, so a window destroyed while the
 * dialog is open ends the command without touching it.
 */
#include "viewer/edit/selection_commands.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"
#include "viewer/edit/resize_sel_dialog.h"
#include "viewer/edit/selection_file.h"

namespace qv {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("SelectionCommands", text);
}

QString Filter() {
  return Tr("QvViewer Selection (*.sel)");
}

// Returns the folder of the document's file, or an empty string for an unsaved picture, which
// leaves the starting folder to the dialog.
QString StartFolder(TEditForm& d) {
  return d.FileName().isEmpty() ? QString() : QFileInfo(d.FileName()).absolutePath();
}

// The view shows the selection and the frame's tool lets the person move and size it.
void ShowSelection(TEditForm& d, const TPixelRect& r) {
  TPGImage& view = d.View();
  d.Frame().SetDrawTool(dtSelect);
  view.SetActionMode(amMoveResizeCreateSelection);
  view.SetSelectionBounds(r.Left, r.Top, r.Width, r.Height);
  view.SetSelection(true);
}

// The file dialog of Save To Disk (asking before replacing a file) or Load From Disk (an
// existing file); empty when cancelled. The dialog is gone before anything else is shown.
QString AskFileName(TEditForm& d, bool load) {
  // exec runs its own event loop, and the document may be destroyed during it; the guard treats
  // that case as a cancel.
  QPointer<TEditForm> guard(&d);
  QFileDialog dialog(d.window(), load ? Tr("Load Selection") : Tr("Save Selection"), StartFolder(d),
                     Filter());
  dialog.setAcceptMode(load ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(load ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("sel"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || !guard || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

}  // namespace

void SaveSelectionToDisk(TEditForm& d) {
  TPGImage& view = d.View();
  if (!view.Selection()) return;
  // The rectangle is taken before the dialog opens, so the record holds the selection as it was
  // when the command began.
  const TPixelRect selection{view.SelectionLeft(), view.SelectionTop(), view.SelectionWidth(),
                             view.SelectionHeight()};
  QString name = AskFileName(d, false);
  if (name.isEmpty()) return;
  QString error;
  if (!WriteSelectionFile(name, selection, &error))
    QMessageBox::warning(d.window(), Tr("Error"), error);
}

void LoadSelectionFromDisk(TEditForm& d) {
  if (!d.HasImage()) return;
  QString name = AskFileName(d, true);
  if (!name.isEmpty()) ApplySelectionFile(d, name);
}

bool ApplySelectionFile(TEditForm& d, const QString& fileName) {
  // A selection is shown first so the view ends up with one whatever the file holds; on failure
  // this 1 x 1 selection stays.
  ShowSelection(d, {0, 0, 1, 1});
  std::optional<TPixelRect> stored = ReadSelectionFile(fileName);
  std::optional<TPixelRect> fitted;
  if (stored) fitted = FitSelection(*stored, d.View().GraphicWidth(), d.View().GraphicHeight());
  if (!fitted) {
    QMessageBox::critical(d.window(), Tr("Error"), Tr("Invalid Selection File"));
    return false;
  }
  ShowSelection(d, *fitted);
  return true;
}

void AskResizeSelection(TEditForm& d, bool expand) {
  if (!d.View().Selection()) return;
  QPointer<TEditForm> guard(&d);
  TResizeSel dialog(expand ? Tr("Expand Selection") : Tr("Contract Selection"), d.window());
  if (dialog.exec() != QDialog::Accepted || !guard) return;
  ResizeSelectionBy(d, dialog.X(), dialog.Y(), expand);
}

void ResizeSelectionBy(TEditForm& d, int dx, int dy, bool expand) {
  TPGImage& view = d.View();
  if (!view.Selection() || !d.HasImage()) return;
  TPixelRect r = ResizeSelection(
      {view.SelectionLeft(), view.SelectionTop(), view.SelectionWidth(), view.SelectionHeight()},
      dx, dy, expand, view.GraphicWidth(), view.GraphicHeight());
  view.SetSelectionBounds(r.Left, r.Top, r.Width, r.Height);
}

}  // namespace qv
