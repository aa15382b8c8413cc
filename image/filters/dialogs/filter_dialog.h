// TFilterDialog: the settings of one filter kind, kept as properties, and the small modal
// form that edits them with up to three sliders, a check box or a pair of radio buttons and,
// for the colour filters, a live preview. The dialog keeps its own filter configured with
// its current values at every moment, so after a confirmed Execute the filter holds what
// the preview showed, and after a cancelled one the values from before.
#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "image/core/types.h"

namespace qv {

class TPGFilter;
class TPixelGraphic;
class TFilterDialogForm;

struct TFilterSlider {
  bool Shown = false;
  int Min = 0, Max = 100;
  int Frequency = 10;  // tick frequency
  int Mark = 0;        // the default, marked on the track
  int CaptionWidth = 14;
  QString Caption;
  QString Labels[3];  // under the left end, the middle and the right end
  int ValueWidth = 32;
  int Position = 0;  // the stored value of the setting

  void SetPosition(int p) { Position = p < Min ? Min : (p > Max ? Max : p); }
};

class TFilterDialog : public QObject {
  Q_OBJECT

 public:
  ~TFilterDialog() override;

  // The dialog's own filter, always configured with the current values.
  TPGFilter& Filter() const { return *filter_; }

  TFilterSlider Slider[3];
  QString FormCaption;
  QString ExtraLabel;  // beside the radio buttons
  bool PreviewShown = false;
  bool CheckShown = false;
  QString CheckCaption;
  bool CheckTicked = false;
  bool RadioShown = false;
  QString Radio1Caption, Radio2Caption;
  bool Radio1Selected = true, Radio2Selected = false;
  // Called after every change made in the form.
  std::function<void()> OnChange;

  virtual void SetCaptions() {}
  virtual std::unique_ptr<TPGFilter> CreateFilter() const = 0;
  virtual void ConfigureFilter(TPGFilter& filter) const = 0;
  virtual QString ValueText1() const { return QString::number(Slider[0].Position); }
  virtual QString ValueText2() const { return QString::number(Slider[1].Position); }
  virtual QString ValueText3() const { return QString::number(Slider[2].Position); }
  QString ValueText(int k) const {
    return k == 0 ? ValueText1() : k == 1 ? ValueText2() : ValueText3();
  }
  virtual void SaveValues() = 0;
  virtual void RestoreValues() = 0;

  // A new filter configured with the current values (for work on another thread).
  std::unique_ptr<TPGFilter> ConfiguredFilter() const;

  // The form of the running Execute, else null (tests drive it).
  TFilterDialogForm* Form() const { return form_; }
  // Called with the form once it is built, before it shows (tests).
  static std::function<void(TFilterDialogForm&)> FormShown;

 protected:
  explicit TFilterDialog(QObject* parent);
  // Makes the filter; every leaf's constructor ends with it.
  void Init();
  // Configures the filter again after a property changed.
  void Reconfigure();
  // Runs the modal form; `source` (with the part `rect` of it, all when empty) is what the
  // preview shows. True when confirmed.
  bool RunForm(TPixelGraphic* source, const QRect& rect);

 private:
  friend class TFilterDialogForm;
  // The routine every slider, check box and radio runs (the form has stored their states).
  void ControlsChanged();

  std::unique_ptr<TPGFilter> filter_;
  TFilterDialogForm* form_ = nullptr;
};

// Dialogs with a preview of the image the filter will change.
class TPreviewFilterDialog : public TFilterDialog {
  Q_OBJECT

 public:
  // Palettes of the preview control on 8-bit displays, and its progress clock.
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
  bool ProgressClockVisible = false;
  QColor ProgressClockBkColor;    // invalid: the button face of the palette
  QColor ProgressClockLineColor;  // invalid: the button shadow of the palette

  // `graphic` is only read, and only while the dialog is open; `rect` limits the preview to
  // that part of it (a selection).
  bool Execute(TPixelGraphic& graphic, const QRect& rect = QRect()) {
    return RunForm(&graphic, rect);
  }

 protected:
  explicit TPreviewFilterDialog(QObject* parent) : TFilterDialog(parent) { PreviewShown = true; }
};

}  // namespace qv
