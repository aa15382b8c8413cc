// The colour-space filter dialogs: three sliders that set the three tables of an RGB, CMY,
// YCbCr, HLS or HSV filter, with a preview.
#pragma once

#include "image/filters/dialogs/filter_dialog.h"

namespace qv {

// Shared base of the five colour-space dialogs. Subclasses choose only the filter, the captions
// and the property names for the three slider positions.
class TXXXFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  // Builds a hue table for slider 1 when hueFirst_, and percent-offset tables for every other
  // slider.
  void ConfigureFilter(TPGFilter& filter) const override;
  QString ValueText1() const override;
  QString ValueText2() const override;
  QString ValueText3() const override;
  void SaveValues() override;
  void RestoreValues() override;

 protected:
  // hueFirst: slider 1 is a hue in degrees (HLS, HSV).
  TXXXFilterDialog(QObject* parent, bool hueFirst);
  // form and c1..c3 are message indices for the window caption and the three slider captions.
  void SetCaptionsFrom(int form, int c1, int c2, int c3);
  // k indexes Slider and must be 0, 1 or 2.
  int Get(int k) const { return Slider[k].Position; }
  // Limited to the slider's range; a hue is wrapped into -180..180 instead.
  void Set(int k, int value);

 private:
  // Fixed at construction. It decides slider 1's range, labels, value text, table, and how Set
  // brings a value into range.
  bool hueFirst_;
  // Positions at the last SaveValues, in slider order.
  int saved_[3] = {};
};

// Red, green and blue offsets in percent, each -100..100.
class TRGBFilterDialog : public TXXXFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int Red READ Red WRITE SetRed)
  Q_PROPERTY(int Green READ Green WRITE SetGreen)
  Q_PROPERTY(int Blue READ Blue WRITE SetBlue)

 public:
  explicit TRGBFilterDialog(QObject* parent = nullptr);
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void SetCaptions() override { SetCaptionsFrom(44, 45, 46, 47); }
  int Red() const { return Get(0); }
  int Green() const { return Get(1); }
  int Blue() const { return Get(2); }
  // Each setter limits its value to -100..100 through the slider, then refreshes the preview
  // through Reconfigure.
  void SetRed(int v) { Set(0, v); }
  void SetGreen(int v) { Set(1, v); }
  void SetBlue(int v) { Set(2, v); }
};

class TCMYFilterDialog : public TXXXFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int Cyan READ Cyan WRITE SetCyan)
  Q_PROPERTY(int Magenta READ Magenta WRITE SetMagenta)
  Q_PROPERTY(int Yellow READ Yellow WRITE SetYellow)

 public:
  explicit TCMYFilterDialog(QObject* parent = nullptr);
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void SetCaptions() override { SetCaptionsFrom(48, 49, 50, 51); }
  int Cyan() const { return Get(0); }
  int Magenta() const { return Get(1); }
  int Yellow() const { return Get(2); }
  void SetCyan(int v) { Set(0, v); }
  void SetMagenta(int v) { Set(1, v); }
  void SetYellow(int v) { Set(2, v); }
};

class TYCbCrFilterDialog : public TXXXFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int Y READ Y WRITE SetY)
  Q_PROPERTY(int Cb READ Cb WRITE SetCb)
  Q_PROPERTY(int Cr READ Cr WRITE SetCr)

 public:
  explicit TYCbCrFilterDialog(QObject* parent = nullptr);
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void SetCaptions() override { SetCaptionsFrom(52, 53, 54, 55); }
  int Y() const { return Get(0); }
  int Cb() const { return Get(1); }
  int Cr() const { return Get(2); }
  void SetY(int v) { Set(0, v); }
  void SetCb(int v) { Set(1, v); }
  void SetCr(int v) { Set(2, v); }
};

class THLSFilterDialog : public TXXXFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int H READ H WRITE SetH)
  Q_PROPERTY(int L READ L WRITE SetL)
  Q_PROPERTY(int S READ S WRITE SetS)

 public:
  explicit THLSFilterDialog(QObject* parent = nullptr);
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  // The H and S captions, 57 and 59, are reused by THSVFilterDialog.
  void SetCaptions() override { SetCaptionsFrom(56, 57, 58, 59); }
  int H() const { return Get(0); }
  int L() const { return Get(1); }
  int S() const { return Get(2); }
  // SetH wraps into -180..180; L and S are limited to the slider range.
  void SetH(int v) { Set(0, v); }
  void SetL(int v) { Set(1, v); }
  void SetS(int v) { Set(2, v); }
};

class THSVFilterDialog : public TXXXFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int H READ H WRITE SetH)
  Q_PROPERTY(int S READ S WRITE SetS)
  Q_PROPERTY(int V READ V WRITE SetV)

 public:
  explicit THSVFilterDialog(QObject* parent = nullptr);
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  // Form caption 60 and V caption 61 are its own; H and S reuse THLSFilterDialog's 57 and 59.
  void SetCaptions() override { SetCaptionsFrom(60, 57, 59, 61); }
  int H() const { return Get(0); }
  int S() const { return Get(1); }
  int V() const { return Get(2); }
  void SetH(int v) { Set(0, v); }
  void SetS(int v) { Set(1, v); }
  void SetV(int v) { Set(2, v); }
};

}  // namespace qv
