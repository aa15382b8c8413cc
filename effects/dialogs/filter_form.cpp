/*
 * Lays out up to two parameters, each a slider with a spin box and min and max labels, in the
 * controls grid, and keeps each pair in step. The slider holds the value: Settings reads it; a
 * slider move runs the change callbacks, copies the value to the spin box and recomputes; a spin
 * edit only moves the slider and lets its signal do the rest. syncing_ marks changes made by the
 * code itself so they neither loop nor start previews. Ranges come from the catalog at
 * construction; stored values are read in Prepare and written on accept, under RegSection.
 */
#include "effects/dialogs/filter_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "effects/dialogs/stored_values.h"

namespace qv {

TFilterForm::TFilterForm(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TEffectPreviewForm(spec, size, parent) {
  QGridLayout* grid = Controls();
  // Each group takes three grid rows (caption, slider with spin box, min and max labels); the 0 to
  // 255 range holds until SetMin and SetMax set the catalog's.
  auto group = [this, grid](int row, QLabel*& name, QSlider*& bar, QSpinBox*& spin, QLabel*& min,
                            QLabel*& max) {
    name = new QLabel(this);
    bar = new QSlider(Qt::Horizontal, this);
    bar->setRange(0, 255);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setMinimumWidth(200);
    spin = new QSpinBox(this);
    spin->setRange(0, 255);
    min = new QLabel(QStringLiteral("0"), this);
    max = new QLabel(QStringLiteral("255"), this);
    max->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setBuddy(bar);
    grid->addWidget(name, row, 0, 1, 2);
    grid->addWidget(bar, row + 1, 0);
    grid->addWidget(spin, row + 1, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(min);
    range->addStretch(1);
    range->addWidget(max);
    grid->addLayout(range, row + 2, 0);
  };
  group(0, F1Name, F1Bar, F1Spin, F1Min, F1Max);
  group(3, F2Name, F2Bar, F2Spin, F2Min, Label4);
  // Controls added by AddExtra go below the two groups' six rows, each on a row of its own.
  extraRow_ = 6;
  connect(F1Bar, &QSlider::valueChanged, this, [this] { BarMoved(0); });
  connect(F2Bar, &QSlider::valueChanged, this, [this] { BarMoved(1); });
  // A spin edit moves the slider, whose signal then recomputes, so the change callbacks run for
  // the spin box and again for the slider when its value changes.
  connect(F1Spin, &QSpinBox::valueChanged, this, [this] { SpinEdited(0); });
  connect(F2Spin, &QSpinBox::valueChanged, this, [this] { SpinEdited(1); });
  // The stretch on a far row keeps the controls at the top of the grid.
  grid->setRowStretch(20, 1);

  if (spec.KeySuffix)
    RegSection = QString::fromLatin1(EffectKeyRoot()) + QString::fromLatin1(spec.KeySuffix);
  const TEffectParam* params[2] = {&spec.P1, &spec.P2};
  QLabel* names[2] = {F1Name, F2Name};
  for (int i = 0; i < 2; ++i) {
    // A parameter without a caption keeps the default range.
    if (!params[i]->Caption) continue;
    names[i]->setText(tr(params[i]->Caption));
    SetMax(i, ParamMax(*params[i], size));
    SetMin(i, ParamMin(*params[i], size));
  }
  if (!spec.P2.Caption) HideSecond();
  UpdateTicks();
}

void TFilterForm::HideSecond() {
  for (QWidget* w :
       {static_cast<QWidget*>(F2Name), static_cast<QWidget*>(F2Bar), static_cast<QWidget*>(F2Spin),
        static_cast<QWidget*>(F2Min), static_cast<QWidget*>(Label4)})
    w->hide();
}

void TFilterForm::AddExtra(QWidget* control, QLabel* caption) {
  if (caption) {
    caption->setBuddy(control);
    Controls()->addWidget(caption, extraRow_++, 0, 1, 2);
  }
  Controls()->addWidget(control, extraRow_++, 0, 1, 2);
}

void TFilterForm::SetMin(int index, int value) {
  QSlider* bar = index == 0 ? F1Bar : F2Bar;
  QSpinBox* spin = index == 0 ? F1Spin : F2Spin;
  // syncing_ is restored, not cleared, as a caller may already have set it; the slider clamps its
  // value into the new range and the spin box copies it without starting a preview.
  bool was = syncing_;
  syncing_ = true;
  bar->setMinimum(value);
  spin->setMinimum(value);
  spin->setValue(bar->value());
  syncing_ = was;
  (index == 0 ? F1Min : F2Min)->setText(QString::number(value));
  UpdateTicks();
}

void TFilterForm::SetMax(int index, int value) {
  QSlider* bar = index == 0 ? F1Bar : F2Bar;
  QSpinBox* spin = index == 0 ? F1Spin : F2Spin;
  bool was = syncing_;
  syncing_ = true;
  bar->setMaximum(value);
  spin->setMaximum(value);
  spin->setValue(bar->value());
  syncing_ = was;
  (index == 0 ? F1Max : Label4)->setText(QString::number(value));
  UpdateTicks();
}

void TFilterForm::UpdateTicks() {
  for (QSlider* bar : {F1Bar, F2Bar}) {
    // Example: a span of 255 gives ticks every 17 and a page step of 25; a span under 15 gives
    // ticks every 1.
    int span = bar->maximum() - bar->minimum();
    bar->setTickInterval(std::max(1, span / 15));
    bar->setPageStep(std::max(1, span / 10));
  }
}

TEffectSettings TFilterForm::Settings() const {
  TEffectSettings s = TEffectPreviewForm::Settings();
  s.F1 = F1Bar->value();
  s.F2 = F2Bar->value();
  return s;
}

void TFilterForm::ApplyEffect() {
  // A parameter that may not be 0 moves to 1, and the track bar shows it.
  if (spec_.ForbidZero && F1Bar->value() == 0) {
    F1Bar->setValue(1);
    if (F1Bar->value() != 0) return;  // the move recomputes through the track bar
  }
  TEffectPreviewForm::ApplyEffect();
}

void TFilterForm::BarMoved(int index) {
  if (syncing_) return;
  QSlider* bar = index == 0 ? F1Bar : F2Bar;
  if (OnChangeAny) OnChangeAny(bar);
  if (index == 0 && OnChangeF1) OnChangeF1(bar);
  if (index == 1 && OnChangeF2) OnChangeF2(bar);
  // The spin box is set under syncing_ so SpinEdited doesn't send the value back.
  syncing_ = true;
  (index == 0 ? F1Spin : F2Spin)->setValue(bar->value());
  syncing_ = false;
  ApplyEffect();
}

void TFilterForm::SpinEdited(int index) {
  if (syncing_) return;
  QSpinBox* spin = index == 0 ? F1Spin : F2Spin;
  if (OnChangeAny) OnChangeAny(spin);
  if (index == 0 && OnChangeF1) OnChangeF1(spin);
  if (index == 1 && OnChangeF2) OnChangeF2(spin);
  (index == 0 ? F1Bar : F2Bar)->setValue(spin->value());
}

void TFilterForm::Prepare() {
  // Values load under syncing_, so no preview starts; showEvent requests the first one after
  // Prepare.
  syncing_ = true;
  if (std::optional<SettingsKey> key = SettingsStore(hkCurrentUser).OpenKey(RegSection, false))
    LoadSettings(*key);
  F1Spin->setValue(F1Bar->value());
  F2Spin->setValue(F2Bar->value());
  syncing_ = false;
  for (auto [name, bar, spin] :
       {std::tuple{F1Name, F1Bar, F1Spin}, std::tuple{F2Name, F2Bar, F2Spin}}) {
    QString hint = tr("Increase/Decrease the ") + name->text();
    bar->setToolTip(hint);
    spin->setToolTip(hint);
    bar->setAccessibleName(name->text());
    spin->setAccessibleName(name->text());
  }
  UpdateTicks();
}

bool TFilterForm::LoadSettings(const SettingsKey& key) {
  std::optional<int> f1 = StoredInteger(key, QStringLiteral("Factor1"));
  // Reading stops at the first missing value, leaving later controls as they are, and reports
  // false.
  if (!f1) return false;
  F1Bar->setValue(*f1);  // the track bar moves a value outside its range into it
  std::optional<int> f2 = StoredInteger(key, QStringLiteral("Factor2"));
  if (!f2) return false;
  F2Bar->setValue(*f2);
  std::optional<bool> stretch = StoredBoolean(key, QStringLiteral("Strecth"));
  if (!stretch) return false;
  // Ticking the box emits toggled, so StretchChanged already runs during Prepare.
  CheckBox1->setChecked(*stretch);
  return true;
}

void TFilterForm::SaveSettings(const SettingsKey& key) {
  key.WriteInteger(QStringLiteral("Factor1"), F1Bar->value());
  key.WriteInteger(QStringLiteral("Factor2"), F2Bar->value());
  // Stretch is stored as the integer 1 or 0 and read back as a boolean.
  key.WriteInteger(QStringLiteral("Strecth"), CheckBox1->isChecked() ? 1 : 0);
}

void TFilterForm::accept() {
  // A settings store that cannot be written loses the settings, never the result.
  if (std::optional<SettingsKey> key = SettingsStore(hkCurrentUser).OpenKey(RegSection, true))
    SaveSettings(*key);
  TEffectPreviewForm::accept();
}

}  // namespace qv
