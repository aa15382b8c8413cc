// TEffectPreviewForm: what every effect dialog has: the preview of the effect on the image
// or selection, the "Stretch" choice that fits the preview into its space, OK and Cancel.
// The picture is only borrowed: the dialog reads it (on its preview worker) while it is open
// and never changes it; after OK the caller applies Settings() to the full picture, or takes
// the exact result when the preview computed one.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "effects/dialogs/effect_catalog.h"

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace qv {

class TEffectPreview;
class TPGImage;

class TEffectPreviewForm : public QDialog {
  Q_OBJECT

 public:
  TEffectPreviewForm(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);
  ~TEffectPreviewForm() override;

  const TEffectSpec& Spec() const { return spec_; }
  // The picture and the part of it the effect changes (the selection, or all of it).
  void SetSource(TPixelGraphic* picture, const QRect& region);
  // The viewer's foreground colour (oval, spot light).
  void SetColor(TRGB color) { color_ = color; }

  // The values the effect runs with, in the picture's pixels.
  virtual TEffectSettings Settings() const;
  // After OK: the full-size result the preview computed for Settings(), when it made one.
  std::unique_ptr<TPixelGraphic> TakeResult();

  // Recomputes the preview from a fresh copy of the source.
  virtual void ApplyEffect();

  TPGImage* Preview1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "&Stretch"
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TEffectPreview& Previewer() const { return *previewer_; }

  // Called with every effect form once it is shown and its preview started (tests).
  static std::function<void(TEffectPreviewForm&)> FormShown;

 protected:
  void showEvent(QShowEvent* e) override;
  // Reads the stored settings (parameter dialogs) before the first preview.
  virtual void Prepare() {}
  // Stretch was ticked or cleared.
  virtual void StretchChanged();
  // The grid beside the preview where the parameter controls go.
  QGridLayout* Controls() const { return controls_; }

  const TEffectSpec& spec_;
  TEffectSize size_;
  TRGB color_ = 0;

 private:
  QGridLayout* controls_ = nullptr;
  TEffectPreview* previewer_ = nullptr;
  bool prepared_ = false;
};

// The dialogs of effects without parameters (oval, emboss, grayscale, anti alias); ticking
// "Stretch" recomputes their preview.
class TNPFilter : public TEffectPreviewForm {
  Q_OBJECT

 public:
  TNPFilter(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);

 protected:
  void StretchChanged() override;
};

class TOvalFilter : public TNPFilter {
  Q_OBJECT
 public:
  using TNPFilter::TNPFilter;
};

class TEmbossForm : public TNPFilter {
  Q_OBJECT
 public:
  using TNPFilter::TNPFilter;
};

class TGrayScale : public TNPFilter {
  Q_OBJECT
 public:
  using TNPFilter::TNPFilter;
};

class TAntiAlias : public TNPFilter {
  Q_OBJECT
 public:
  using TNPFilter::TNPFilter;
};

// The dialog of an effect, by its kind.
std::unique_ptr<TEffectPreviewForm> MakeEffectForm(const TEffectSpec& spec, const TEffectSize& size,
                                                   QWidget* parent);

}  // namespace qv
