/*
 * Extends Qt's own file dialog with a TPreviewPanel docked beside the file list. currentChanged
 * feeds each highlighted file to the panel, and showEvent previews a file chosen before the dialog
 * appears. Execute refills the name filters from the library's list whenever UseDefaultFilter is
 * set. FilterIndex and SetFilterIndex convert between positions in that list and Qt's selected
 * filter string, and done stops the preview before the dialog closes.
 */
#include "image/view/open_dialog.h"

#include <QGridLayout>

#include "image/view/file_type_filters.h"
#include "image/view/preview_panel.h"

namespace qv {

TPGOpenDialog::TPGOpenDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption.isEmpty() ? tr("Open") : caption) {
  // Qt's own dialog: the platform's has no room for the panel.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  preview_ = new TPreviewPanel(this);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, preview_, &TPreviewPanel::SetFile);
}

TPGOpenDialog::~TPGOpenDialog() = default;

QStringList TPGOpenDialog::BuildFilter() const {
  return OpenFileFilters();
}

QString TPGOpenDialog::FilterExtension(int index) const {
  return UseDefaultFilter ? OpenFilterExtension(index) : QString();
}

int TPGOpenDialog::FilterIndex() const {
  // Gives -1 when the selected filter is not in the current list.
  return nameFilters().indexOf(selectedNameFilter());
}

void TPGOpenDialog::SetFilterIndex(int index) {
  QStringList filters = nameFilters();
  // An out-of-range index leaves the selection unchanged.
  if (index >= 0 && index < filters.size()) selectNameFilter(filters[index]);
}

bool TPGOpenDialog::Execute() {
  if (UseDefaultFilter) setNameFilters(BuildFilter());
  return exec() == QDialog::Accepted;
}

void TPGOpenDialog::showEvent(QShowEvent* e) {
  QFileDialog::showEvent(e);
  // A file chosen before the dialog shows is previewed as if the person had picked it.
  QStringList chosen = selectedFiles();
  if (!chosen.isEmpty()) preview_->SetFile(chosen.first());
}

void TPGOpenDialog::done(int result) {
  preview_->Stop();
  QFileDialog::done(result);
}

}  // namespace qv
