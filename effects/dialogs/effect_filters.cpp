/*
 * Builds the effect dialogs. Each subclass of TFilterForm adds at most one extra control, folds
 * its value into Settings, and reads or writes that value under the effect's key before handing
 * over to the base class. Any change to a control calls ApplyEffect to rerun the preview. The
 * spot-light form converts its rectangle between picture and preview coordinates using the preview
 * plan. MakeEffectForm chooses the form class from spec.Kind, and for parameterless effects from
 * the id.
 */
#include "effects/dialogs/effect_filters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <cstring>

#include "effects/dialogs/effect_preview.h"
#include "effects/dialogs/stored_values.h"
#include "image/view/pg_image.h"

namespace qv {

namespace {

// Only Add Noise gets the Monochrome box among the Common effects.
bool IsAddNoise(const TEffectSpec& spec) {
  return std::strcmp(spec.Id, "EffectAddNoise") == 0;
}

// The parent widget takes ownership through Qt's parent-child tree; the accessible name matches
// the label placed beside the combo box.
QComboBox* MakeCombo(QWidget* parent, const QStringList& items, const QString& name) {
  auto* combo = new QComboBox(parent);
  combo->addItems(items);
  combo->setAccessibleName(name);
  return combo;
}

}  // namespace

// ---- one parameter

TCommonFilter::TCommonFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TFilterForm(spec, size, parent) {
  // Other Common effects return here without the check box, and Settings, LoadSettings and
  // SaveSettings test CheckBox2 before they use it.
  if (!IsAddNoise(spec)) return;
  CheckBox2 = new QCheckBox(tr("Monochrome"), this);
  CheckBox2->setToolTip(tr("Add Black and White Noise"));
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { ApplyEffect(); });
  AddExtra(CheckBox2);
}

TEffectSettings TCommonFilter::Settings() const {
  TEffectSettings s = TFilterForm::Settings();
  // False when the box is absent; RunNoise treats true as monochrome noise.
  s.Flag = CheckBox2 && CheckBox2->isChecked();
  return s;
}

bool TCommonFilter::LoadSettings(const SettingsKey& key) {
  if (CheckBox2) {
    // The value name must stay identical to the one SaveSettings writes.
    std::optional<bool> mono = StoredBoolean(key, QStringLiteral("Monocrome"));
    // A missing value stops the load before the base class reads anything.
    if (!mono) return false;
    CheckBox2->setChecked(*mono);
  }
  return TFilterForm::LoadSettings(key);
}

void TCommonFilter::SaveSettings(const SettingsKey& key) {
  if (CheckBox2) key.WriteInteger(QStringLiteral("Monocrome"), CheckBox2->isChecked() ? 1 : 0);
  TFilterForm::SaveSettings(key);
}

// ---- ripple

TRippleFilter::TRippleFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TFilterForm(spec, size, parent) {
  // The item order has to stay Random, Tooth, Triangle, because RunRipple maps index 1 to tooth
  // and 2 to triangle.
  ComboBox1 = MakeCombo(this, {tr("Random"), tr("Tooth"), tr("Triangle")}, tr("Ripple Type:"));
  ComboBox1->setToolTip(tr("Change how the ripple is done"));
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ApplyEffect(); });
  AddExtra(ComboBox1, new QLabel(tr("Ripple Type:"), this));
}

TEffectSettings TRippleFilter::Settings() const {
  TEffectSettings s = TFilterForm::Settings();
  s.Choice = ComboBox1->currentIndex();
  return s;
}

bool TRippleFilter::LoadSettings(const SettingsKey& key) {
  std::optional<int> type = StoredInteger(key, QStringLiteral("RippleType"));
  if (!type) return false;
  // An out-of-range stored index, such as 5 with three items, keeps the current choice and the
  // load still goes on.
  if (*type >= 0 && *type < ComboBox1->count()) ComboBox1->setCurrentIndex(*type);
  return TFilterForm::LoadSettings(key);
}

void TRippleFilter::SaveSettings(const SettingsKey& key) {
  key.WriteInteger(QStringLiteral("RippleType"), ComboBox1->currentIndex());
  TFilterForm::SaveSettings(key);
}

// ---- shake

TShakeFilter::TShakeFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TFilterForm(spec, size, parent) {
  CheckBox2 = new QCheckBox(tr("Shake Down"), this);
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { ApplyEffect(); });
  AddExtra(CheckBox2);
}

TEffectSettings TShakeFilter::Settings() const {
  TEffectSettings s = TFilterForm::Settings();
  s.Flag = CheckBox2->isChecked();
  return s;
}

bool TShakeFilter::LoadSettings(const SettingsKey& key) {
  std::optional<bool> down = StoredBoolean(key, QStringLiteral("ShakeDown"));
  if (!down) return false;
  CheckBox2->setChecked(*down);
  return TFilterForm::LoadSettings(key);
}

void TShakeFilter::SaveSettings(const SettingsKey& key) {
  key.WriteInteger(QStringLiteral("ShakeDown"), CheckBox2->isChecked() ? 1 : 0);
  TFilterForm::SaveSettings(key);
}

// ---- spot light

TSpotLF::TSpotLF(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TFilterForm(spec, size, parent) {
  Preview1->SetStretchMode(smFast);
  Preview1->SetActionMode(amMoveResizeCreateSelection);
  // Creating, moving and resizing the rectangle all go through SpotMoved.
  Preview1->OnSelectionChange = [this](TPGImage*) { SpotMoved(); };
  Preview1->OnSelectionMade = [this](TPGImage*) { SpotMoved(); };
  // The rectangle goes on the preview once the preview shows a picture to put it on.
  Previewer().OnShown = [this] { ShowSpot(); };
}

TEffectSettings TSpotLF::Settings() const {
  TEffectSettings s = TFilterForm::Settings();
  s.Spot = spot_;
  return s;
}

void TSpotLF::ShowSpot() {
  // An existing selection is kept, so a rectangle the user drew survives when the preview is shown
  // again.
  if (Preview1->Selection()) return;
  const TEffectPreviewPlan& plan = Previewer().Plan();
  auto in = [&plan](int v, int offset) {
    // Picture to preview: subtract the source origin, then multiply by Scale. With Scale 0.5 and
    // Source.left 100, a spot left of 300 becomes 100.
    return static_cast<int>(std::lround((v - offset) * plan.Scale));
  };
  int l = in(spot_.Left, plan.Source.left()), t = in(spot_.Top, plan.Source.top());
  int r = in(spot_.Right, plan.Source.left()), b = in(spot_.Bottom, plan.Source.top());
  // While placing_ is set, SpotMoved ignores any callbacks these calls raise, so spot_ is not
  // rewritten from rounded preview coordinates.
  placing_ = true;
  // Width and height are kept at 1 or more, even for a spot that collapses when scaled.
  Preview1->SetSelectionBounds(l, t, std::max(1, r - l), std::max(1, b - t));
  Preview1->SetSelection(true);
  placing_ = false;
}

void TSpotLF::SpotMoved() {
  if (placing_ || !Preview1->Selection()) return;
  const TEffectPreviewPlan& plan = Previewer().Plan();
  auto out = [&plan](int v, int offset) {
    // The inverse mapping: 100 at Scale 0.5 with an offset of 100 gives 300.
    return static_cast<int>(std::lround(v / plan.Scale)) + offset;
  };
  int l = Preview1->SelectionLeft(), t = Preview1->SelectionTop();
  // Right and bottom come from left plus width and top plus height, mapped the same way as left
  // and top.
  spot_ = TRect{out(l, plan.Source.left()), out(t, plan.Source.top()),
                out(l + Preview1->SelectionWidth(), plan.Source.left()),
                out(t + Preview1->SelectionHeight(), plan.Source.top())};
  ApplyEffect();
}

// ---- wave

TWaveFilter::TWaveFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent)
    : TFilterForm(spec, size, parent) {
  // The items are only numbers; the selected index reaches Wave as Choice.
  ComboBox1 = MakeCombo(this, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                        tr("Wave Type:"));
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ApplyEffect(); });
  AddExtra(ComboBox1, new QLabel(tr("Wave Type:"), this));
}

TEffectSettings TWaveFilter::Settings() const {
  TEffectSettings s = TFilterForm::Settings();
  s.Choice = ComboBox1->currentIndex();
  return s;
}

bool TWaveFilter::LoadSettings(const SettingsKey& key) {
  // Read only when present: a missing wave type does not end the reading.
  if (std::optional<int> type = StoredInteger(key, QStringLiteral("WaveType")))
    if (*type >= 0 && *type < ComboBox1->count()) ComboBox1->setCurrentIndex(*type);
  return TFilterForm::LoadSettings(key);
}

void TWaveFilter::SaveSettings(const SettingsKey& key) {
  key.WriteInteger(QStringLiteral("WaveType"), ComboBox1->currentIndex());
  TFilterForm::SaveSettings(key);
}

// ---- the factory

std::unique_ptr<TEffectPreviewForm> MakeEffectForm(const TEffectSpec& spec, const TEffectSize& size,
                                                   QWidget* parent) {
  using K = TEffectDialogKind;
  switch (spec.Kind) {
    case K::NoParams:
      // Parameterless forms are chosen by id, and any other NoParams id gets TAntiAlias.
      if (std::strcmp(spec.Id, "EffectOval") == 0)
        return std::make_unique<TOvalFilter>(spec, size, parent);
      if (std::strcmp(spec.Id, "EffectEmboss") == 0)
        return std::make_unique<TEmbossForm>(spec, size, parent);
      if (std::strcmp(spec.Id, "EffectGrayscale") == 0)
        return std::make_unique<TGrayScale>(spec, size, parent);
      return std::make_unique<TAntiAlias>(spec, size, parent);
    case K::Common:
      return std::make_unique<TCommonFilter>(spec, size, parent);
    case K::Buttonize:
      return std::make_unique<TButtonizeFilter>(spec, size, parent);
    case K::SolPost:
      return std::make_unique<TSolPostFilter>(spec, size, parent);
    case K::Ripple:
      return std::make_unique<TRippleFilter>(spec, size, parent);
    case K::Seamless:
      return std::make_unique<TSeamlessFilter>(spec, size, parent);
    case K::Shake:
      return std::make_unique<TShakeFilter>(spec, size, parent);
    case K::SpotLight:
      return std::make_unique<TSpotLF>(spec, size, parent);
    case K::Wave:
      return std::make_unique<TWaveFilter>(spec, size, parent);
  }
  // Reached only when Kind holds a value outside the enumerators.
  return nullptr;
}

}  // namespace qv
