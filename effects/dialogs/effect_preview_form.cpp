/*
 * Builds the frame shared by every effect dialog: a fixed 256 by 192 preview view, the Stretch
 * check box, OK and Cancel, and an empty grid that subclasses fill. The dialog owns a
 * TEffectPreview bound to the view; SetSource hands it the picture and ApplyEffect sends it
 * Settings(). The first show runs Prepare, applies the Stretch state to view and previewer and
 * then starts the first preview, so stored settings are read before anything is computed.
 */
#include "effects/dialogs/effect_preview_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "effects/dialogs/effect_preview.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/dialogs/help.h"

namespace qv {

namespace {

// The preview's size on screen.
constexpr int kPreviewWidth = 256;
constexpr int kPreviewHeight = 192;

}  // namespace

// Test hook, empty unless set; called once per form.
std::function<void(TEffectPreviewForm&)> TEffectPreviewForm::FormShown;

TEffectPreviewForm::TEffectPreviewForm(const TEffectSpec& spec, const TEffectSize& size,
                                       QWidget* parent)
    : QDialog(parent), spec_(spec), size_(size) {
  setWindowTitle(tr(spec.Caption));
  setAccessibleName(windowTitle());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Preview1 = new TPGImage(this);
  Preview1->setFixedSize(kPreviewWidth, kPreviewHeight);
  Preview1->SetCenter(true);
  Preview1->SetStretch(sNeverKAR);
  Preview1->SetStretchMode(smMedium);
  Preview1->KeepOldPaintPixelGraphic = true;
  Preview1->ProgressClockVisible = false;
  Preview1->Color = palette().color(QPalette::Button);
  Preview1->setAccessibleName(tr("Preview"));
  previewer_ = new TEffectPreview(spec, *Preview1, this);

  CheckBox1 = new QCheckBox(tr("&Stretch"), this);
  CheckBox1->setToolTip(tr("Fit the image in the preview space"));
  connect(CheckBox1, &QCheckBox::toggled, this, &TEffectPreviewForm::StretchChanged);

  OKButton = new QPushButton(tr("OK"), this);
  OKButton->setDefault(true);
  OKButton->setToolTip(tr("Apply the filter to the image"));
  CancelButton = new QPushButton(tr("Cancel"), this);
  CancelButton->setToolTip(tr("Cancel"));
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // F1 opens the viewer's help pages.
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] {
    QString error;
    if (!OpenHelp(&error)) QMessageBox::warning(this, tr("Error"), error);
  });

  auto* left = new QVBoxLayout;
  left->addWidget(Preview1);
  left->addWidget(CheckBox1);
  left->addStretch(1);
  controls_ = new QGridLayout;
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(controls_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);
  // The fixed size constraint sizes the dialog to its layout, so the user can't resize it.
  all->setSizeConstraint(QLayout::SetFixedSize);
}

TEffectPreviewForm::~TEffectPreviewForm() {
  // The preview's worker reads the caller's picture: it ends before the dialog goes.
  delete previewer_;
  previewer_ = nullptr;
}

void TEffectPreviewForm::SetSource(TPixelGraphic* picture, const QRect& region) {
  // The view's client size is the area against which the plan chooses between a crop and a reduced
  // copy.
  previewer_->SetSource(picture, region, QSize(Preview1->ClientWidth(), Preview1->ClientHeight()));
}

// The base settings carry only the foreground colour; parameter dialogs add their values on top.
TEffectSettings TEffectPreviewForm::Settings() const {
  TEffectSettings s;
  s.Color = color_;
  return s;
}

std::unique_ptr<TPixelGraphic> TEffectPreviewForm::TakeResult() {
  // Null when the plan wasn't exact or the latest result hasn't come in.
  return previewer_->TakeExactResult();
}

void TEffectPreviewForm::ApplyEffect() {
  previewer_->Request(Settings());
}

void TEffectPreviewForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come again; prepared_ keeps setup and the first preview to the first one.
  if (prepared_) return;
  prepared_ = true;
  // Prepare may tick Stretch from stored settings, so the stretch state is applied only after it.
  Prepare();
  Preview1->SetStretch(CheckBox1->isChecked() ? sAlwaysKAR : sNeverKAR);
  previewer_->SetStretch(CheckBox1->isChecked());
  ApplyEffect();
  // The hook runs once the first preview is requested, not once it is shown.
  if (FormShown) FormShown(*this);
}

void TEffectPreviewForm::StretchChanged() {
  // Parameter dialogs only fit the preview anew; the preview picture is recomputed only
  // when a large picture's preview changes between a 1:1 crop and a reduced copy.
  Preview1->SetStretch(CheckBox1->isChecked() ? sAlwaysKAR : sNeverKAR);
  previewer_->SetStretch(CheckBox1->isChecked());
}

TNPFilter::TNPFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TEffectPreviewForm(spec, size, parent) {
  OKButton->setToolTip(tr("Apply the filter"));
  CancelButton->setToolTip(tr("Close this dialog without applying the filter"));
}

// Unlike the base, this requests a new preview every time, even when the plan stays the same.
void TNPFilter::StretchChanged() {
  TEffectPreviewForm::StretchChanged();
  ApplyEffect();
}

}  // namespace qv
