// The filter dialogs the viewer keeps for the life of its frame, one of each kind, so a
// value chosen in one document's dialog is the starting value in every later one. Their
// settings are read from the per-user store when the set is made and written when it goes
// (the frame closing), and also after each confirmed dialog so a crash loses nothing.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/settings_store.h"

namespace qv {

class TBCGFilterDialog;
class TBlurFilterDialog;
class TCMYFilterDialog;
class TContourFilterDialog;
class TDetailFilterDialog;
class TGrayScaleFilterDialog;
class THLSFilterDialog;
class THSVFilterDialog;
class TIniOut;
class TNegativeFilterDialog;
class TRGBFilterDialog;
class TSharpenFilterDialog;
class TSmoothFilterDialog;
class TYCbCrFilterDialog;

class TFilterDialogSet : public QObject {
  Q_OBJECT

 public:
  // The settings folder is the per-user store's (empty: the default folder).
  explicit TFilterDialogSet(QObject* parent = nullptr, const QString& settingsFolder = QString());
  ~TFilterDialogSet() override;

  // The binding lines: component;property;default;key;value.
  static QStringList SettingsTable();

  void Load();
  void Save();

  THSVFilterDialog* HSV;
  TContourFilterDialog* Contour;
  TDetailFilterDialog* Detail;
  TCMYFilterDialog* CMY;
  TSmoothFilterDialog* Smooth;
  TSharpenFilterDialog* Sharpen;
  TBlurFilterDialog* Blur;
  THLSFilterDialog* HLS;
  TRGBFilterDialog* RGB;
  TBCGFilterDialog* BCG;
  TGrayScaleFilterDialog* GrayScale;
  TYCbCrFilterDialog* YCbCr;
  TNegativeFilterDialog* Negative;

 private:
  std::unique_ptr<TIniOut> ini_;
};

}  // namespace qv
