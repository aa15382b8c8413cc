/*
 * Implements the base filter dialog. Init creates the dialog's own filter and configures it, and
 * Reconfigure applies the current values again after each change. ConfiguredFilter builds a
 * separate, configured filter. RunForm snapshots the values, refreshes the captions, shows the
 * centred modal form with an optional preview, and on cancel restores the snapshot and
 * reconfigures.
 */
#include "image/filters/dialogs/filter_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "image/filters/dialogs/filter_dialog_form.h"
#include "image/filters/pg_filter.h"

namespace qv {

std::function<void(TFilterDialogForm&)> TFilterDialog::FormShown;

TFilterDialog::TFilterDialog(QObject* parent) : QObject(parent) {}

TFilterDialog::~TFilterDialog() = default;

void TFilterDialog::Init() {
  filter_ = CreateFilter();
  Reconfigure();
}

void TFilterDialog::Reconfigure() {
  // Before Init, filter_ is null, so setters called earlier only store their values.
  if (filter_) ConfigureFilter(*filter_);
}

std::unique_ptr<TPGFilter> TFilterDialog::ConfiguredFilter() const {
  // A fresh filter, so a worker never shares the dialog's own filter.
  std::unique_ptr<TPGFilter> f = CreateFilter();
  ConfigureFilter(*f);
  return f;
}

void TFilterDialog::ControlsChanged() {
  Reconfigure();
  // OnChange runs after the filter already reflects the change.
  if (OnChange) OnChange();
}

bool TFilterDialog::RunForm(TPixelGraphic* source, const QRect& rect) {
  // The snapshot must come before the form can change anything, so that a cancel can return to it.
  SaveValues();
  SetCaptions();
  bool confirmed = false;
  {
    TFilterDialogForm form(*this, QApplication::activeWindow());
    // form_ is set only while the form lives on this stack frame and is cleared before it is
    // destroyed.
    form_ = &form;
    // Centred on the screen, as the dialog always opens.
    if (QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    if (source) form.StartPreview(*source, rect);
    if (FormShown) FormShown(form);
    confirmed = form.exec() == QDialog::Accepted;
    form_ = nullptr;
  }
  if (!confirmed) {
    RestoreValues();
    // Without this, the filter would keep the cancelled values while the properties show the
    // restored ones.
    Reconfigure();
  }
  return confirmed;
}

}  // namespace qv
