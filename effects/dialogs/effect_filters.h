// The parameter dialogs of the effects: one class per dialog of the effect commands. Their
// effects, ranges and settings keys come from the effect catalog; the classes add their own
// controls and settings.
#pragma once

#include "effects/dialogs/filter_form.h"

class QCheckBox;
class QComboBox;

namespace qv {

// Two parameters: depth and weight.
class TButtonizeFilter : public TFilterForm {
  Q_OBJECT
 public:
  using TFilterForm::TFilterForm;
};

// Solarize or posterize (one settings key for both).
class TSolPostFilter : public TFilterForm {
  Q_OBJECT
 public:
  using TFilterForm::TFilterForm;
};

class TSeamlessFilter : public TFilterForm {
  Q_OBJECT
 public:
  using TFilterForm::TFilterForm;
};

// The effects with one parameter; Add Noise adds "Monochrome".
class TCommonFilter : public TFilterForm {
  Q_OBJECT

 public:
  TCommonFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  TEffectSettings Settings() const override;
  QCheckBox* CheckBox2 = nullptr;  // "Monochrome", Add Noise only

 protected:
  bool LoadSettings(const SettingsKey& key) override;
  void SaveSettings(const SettingsKey& key) override;
};

// The ripple type: "Random", "Tooth" or "Triangle".
class TRippleFilter : public TFilterForm {
  Q_OBJECT

 public:
  TRippleFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  TEffectSettings Settings() const override;
  QComboBox* ComboBox1;

 protected:
  bool LoadSettings(const SettingsKey& key) override;
  void SaveSettings(const SettingsKey& key) override;
};

class TShakeFilter : public TFilterForm {
  Q_OBJECT

 public:
  TShakeFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  TEffectSettings Settings() const override;
  QCheckBox* CheckBox2;  // "Shake Down"

 protected:
  bool LoadSettings(const SettingsKey& key) override;
  void SaveSettings(const SettingsKey& key) override;
};

// The lit area is a rectangle drawn and moved on the preview.
class TSpotLF : public TFilterForm {
  Q_OBJECT

 public:
  TSpotLF(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  TEffectSettings Settings() const override;
  // The lit rectangle in the picture's pixels.
  TRect Spot() const { return spot_; }

 private:
  void ShowSpot();
  void SpotMoved();
  TRect spot_{30, 30, 60, 60};
  bool placing_ = false;
};

// Amount, interference and the wave type "1", "2" or "3".
class TWaveFilter : public TFilterForm {
  Q_OBJECT

 public:
  TWaveFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  TEffectSettings Settings() const override;
  QComboBox* ComboBox1;

 protected:
  bool LoadSettings(const SettingsKey& key) override;
  void SaveSettings(const SettingsKey& key) override;
};

}  // namespace qv
