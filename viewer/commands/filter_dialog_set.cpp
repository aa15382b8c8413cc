/*
 * Creates thirteen filter dialogs as children of the set. Each gets an object name equal to the
 * first field of its lines in the settings table. The table goes to a TIniOut, which loads the
 * stored values when the set is built and writes them on Save and in the destructor.
 */
#include "viewer/commands/filter_dialog_set.h"

#include "image/filters/dialogs/conv_filter_dialogs.h"
#include "image/filters/dialogs/tone_filter_dialogs.h"
#include "image/filters/dialogs/xxx_filter_dialogs.h"
#include "platform/ini_out.h"

namespace qv {

namespace {

// The new dialog is parented to the owner, so it is deleted with the owner. Its object name is the
// one the settings lines refer to.
template <class T>
T* Make(QObject* owner, const char* name) {
  auto* d = new T(owner);
  d->setObjectName(QString::fromLatin1(name));
  return d;
}

}  // namespace

QStringList TFilterDialogSet::SettingsTable() {
  // The value names are the stored ones, "Pecent" included.
  const QString k = QStringLiteral("SOFTWARE\\QvViewer\\Filters\\");
  // Each line reads dialog;property;default;key;value. "BCGFilterDialog1;Contrast;1;…BCG;Contrast"
  // binds BCGFilterDialog1's Contrast property, with a default of 1, to the value Contrast under
  // the key ending in BCG. An empty default field gives no default.
  return {
      "HSVFilterDialog1;H;;" + k + "HSV;H",
      "HSVFilterDialog1;S;;" + k + "HSV;S",
      "HSVFilterDialog1;V;;" + k + "HSV;V",
      "ContourFilterDialog1;BlackBk;;" + k + "Contour;BlackBk",
      "ContourFilterDialog1;Percent;;" + k + "Contour;Percent",
      "ContourFilterDialog1;StdDeviation;1;" + k + "Contour;StdDev",
      "DetailFilterDialog1;Percent;;" + k + "Detail;Pecent",
      "DetailFilterDialog1;StdDeviation;0.75;" + k + "Detail;StdDev",
      "CMYFilterDialog1;Cyan;;" + k + "CMY;C",
      "CMYFilterDialog1;Magenta;;" + k + "CMY;M",
      "CMYFilterDialog1;Yellow;;" + k + "CMY;Y",
      "SmoothFilterDialog1;Percent;;" + k + "Smooth;Percent",
      "SmoothFilterDialog1;StdDeviation;1.3;" + k + "Smooth;StdDev",
      "SharpenFilterDialog1;Percent;;" + k + "Sharpen;Pecent",
      "SharpenFilterDialog1;StdDeviation;0.75;" + k + "Sharpen;StdDev",
      "BlurFilterDialog1;Percent;;" + k + "Blur;Percent",
      "BlurFilterDialog1;Radius;2.5;" + k + "Blur;Radius",
      "HLSFilterDialog1;H;;" + k + "HLS;H",
      "HLSFilterDialog1;L;;" + k + "HLS;L",
      "HLSFilterDialog1;S;;" + k + "HLS;S",
      "RGBFilterDialog1;Blue;;" + k + "RGB;B",
      "RGBFilterDialog1;Green;;" + k + "RGB;G",
      "RGBFilterDialog1;Red;;" + k + "RGB;R",
      "BCGFilterDialog1;Brightness;;" + k + "BCG;Brightness",
      "BCGFilterDialog1;Contrast;1;" + k + "BCG;Contrast",
      "BCGFilterDialog1;Gamma;1;" + k + "BCG;Gamma",
      "GrayScaleFilterDialog1;RGBWeighting;1;" + k + "GrayScale;RGBW",
      "YCbCrFilterDialog1;Cr;;" + k + "YCbCr;Cr",
      "YCbCrFilterDialog1;Y;;" + k + "YCbCr;Y",
      "YCbCrFilterDialog1;Cb;;" + k + "YCbCr;Cb",
  };
}

TFilterDialogSet::TFilterDialogSet(QObject* parent, const QString& settingsFolder)
    : QObject(parent) {
  setObjectName(QStringLiteral("Filters1"));
  HSV = Make<THSVFilterDialog>(this, "HSVFilterDialog1");
  Contour = Make<TContourFilterDialog>(this, "ContourFilterDialog1");
  Detail = Make<TDetailFilterDialog>(this, "DetailFilterDialog1");
  CMY = Make<TCMYFilterDialog>(this, "CMYFilterDialog1");
  Smooth = Make<TSmoothFilterDialog>(this, "SmoothFilterDialog1");
  Sharpen = Make<TSharpenFilterDialog>(this, "SharpenFilterDialog1");
  Blur = Make<TBlurFilterDialog>(this, "BlurFilterDialog1");
  HLS = Make<THLSFilterDialog>(this, "HLSFilterDialog1");
  RGB = Make<TRGBFilterDialog>(this, "RGBFilterDialog1");
  BCG = Make<TBCGFilterDialog>(this, "BCGFilterDialog1");
  GrayScale = Make<TGrayScaleFilterDialog>(this, "GrayScaleFilterDialog1");
  YCbCr = Make<TYCbCrFilterDialog>(this, "YCbCrFilterDialog1");
  Negative = Make<TNegativeFilterDialog>(this, "NegativeFilterDialog1");
  // The negative preview shows the image in the viewer's own 252 colours on 8-bit screens.
  Negative->Palette8BitSys24BitGraphic = pSpecial252;
  Negative->Palette8BitSys8BitGraphic = pSpecial252;
  // The TIniOut is made only after every named dialog exists, because Load writes into them. An
  // empty folder selects the store's default folder.
  ini_ = std::make_unique<TIniOut>(
      this, hkCurrentUser, SettingsTable(),
      settingsFolder.isEmpty() ? SettingsStore::DefaultFolder() : settingsFolder);
  // Loaded in the constructor, so the dialogs hold the stored values before any of them is shown.
  Load();
}

TFilterDialogSet::~TFilterDialogSet() {
  // The dialogs are QObject children that are deleted only after this body runs, so they still
  // exist when their values are written.
  Save();
}

void TFilterDialogSet::Load() {
  ini_->Load();
}

void TFilterDialogSet::Save() {
  ini_->Save();
}

}  // namespace qv
