/*
 * Collects a resize choice. The constructor builds the controls, restores the field values through
 * TIniOut from SettingsTable, restores the filter index from a separate key, then enables the
 * fields of the chosen mode. While the keep-aspect box is checked, a change to width or height
 * recomputes the other from the ratio text, and a change to one percent is copied to the other;
 * applying_ stops a rule's own setValue from running a rule again. accept checks the resulting
 * size with ResizeSizeProblem and stores the filter index; done saves the fields on any close.
 */
#include "viewer/dialogs/resize_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "effects/resample_kernels.h"
#include "platform/ini_out.h"
#include "platform/settings_store.h"
#include "viewer/commands/operation_images.h"

namespace qv {

// These are two spellings of the settings place. The backslash key is opened through SettingsStore
// for the filter index; the slash form goes into the TIniOut rows.
const char* const TResizeForm::kResizeKey = "SOFTWARE\\QvViewer\\Resize";
const char* const TResizeForm::kResizeFieldsKey = "software/QvViewer/Resize/";

namespace {

// Used when no filter index is stored or the stored one is out of range.
constexpr int kDefaultFilter = 5;  // Lanczos
constexpr int kFieldLimit = 999999999;

// Each field gets the symmetric range ±kFieldLimit, so zero and negative sizes can be typed; they
// are left to the size check in accept.
QSpinBox* NumberField(QWidget* parent, const char* name, const QString& accessible, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setAccessibleName(accessible);
  s->setRange(-kFieldLimit, kFieldLimit);
  s->setValue(value);
  s->setMinimumWidth(80);
  return s;
}

void Hint(QWidget* w, const QString& text) {
  w->setToolTip(text);
  w->setStatusTip(text);
}

int64_t RoundHalfEven(double v) {
  if (!std::isfinite(v)) return v < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  v = std::clamp(v, -4e18, 4e18);
  return static_cast<int64_t>(std::nearbyint(v));
}

int ClampToField(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kFieldLimit, kFieldLimit));
}

// Each row names a control by the object name Build gives it, then the property kept, a default
// (empty for none), the key and the value name.
QStringList SettingsTable() {
  const QString key = QLatin1String(TResizeForm::kResizeFieldsKey);
  return {
      "SpinEdit1;Value;;" + key + ";xAbs",
      "SpinEdit2;Value;;" + key + ";yAbs",
      "SpinEdit3;Value;;" + key + ";xRel",
      "SpinEdit4;Value;;" + key + ";yRel",
      "CheckBox1;Checked;True;" + key + ";KAR",
      "RadioButton1;Checked;True;" + key + ";PixelResize",
      "RadioButton2;Checked;False;" + key + ";PercentResize",
  };
}

}  // namespace

TResizeForm::TResizeForm(int currentWidth, int currentHeight, QWidget* parent)
    : QDialog(parent), currentWidth_(currentWidth), currentHeight_(currentHeight) {
  setObjectName(QStringLiteral("ResizeForm"));
  setWindowTitle(tr("Resize"));
  Build();
  cWidth_->setText(QString::number(currentWidth));
  cHeight_->setText(QString::number(currentHeight));
  // The ratio is width over height to 15 significant digits: 640x480 gives 1.33333333333333, and a
  // height of 0 gives 1. The cursor goes to the start so a long number shows its first digits.
  ratio_->setText(currentHeight > 0 ? QString::number(double(currentWidth) / currentHeight, 'g', 15)
                                    : QStringLiteral("1"));
  ratio_->setCursorPosition(0);
  // Stored values arrive one field at a time: none of them may run the aspect rules.
  applying_ = true;
  settings_ = std::make_unique<TIniOut>(this, hkCurrentUser, SettingsTable());
  settings_->Load();
  applying_ = false;
  // ResizeType may be stored as an integer or as text. Text that does not parse gives 0 through
  // toInt, which is a valid index and so is kept.
  int stored = kDefaultFilter;
  if (auto key = SettingsStore(hkCurrentUser).OpenKey(QLatin1String(kResizeKey), false)) {
    if (auto i = key->ReadInteger(QStringLiteral("ResizeType")))
      stored = *i;
    else if (auto s = key->ReadString(QStringLiteral("ResizeType")))
      stored = s->trimmed().toInt();
  }
  filter_->setCurrentIndex(stored >= 0 && stored < kResampleFilterCount ? stored : kDefaultFilter);
  // The stored radio states may leave both buttons unchecked, and pixel mode is then chosen.
  // ChooseMode is called directly because toggled may not have fired for the loaded state.
  if (!pixel_->isChecked() && !percent_->isChecked()) pixel_->setChecked(true);
  ChooseMode();
}

TResizeForm::~TResizeForm() = default;

void TResizeForm::Build() {
  auto* top = new QVBoxLayout(this);

  auto* current = new QGridLayout;
  current->addWidget(new QLabel(tr("Current Width:"), this), 0, 0);
  cWidth_ = new QLabel(this);
  cWidth_->setObjectName(QStringLiteral("CWidth"));
  cWidth_->setAccessibleDescription(tr("Current Width"));
  current->addWidget(cWidth_, 0, 1);
  current->addWidget(new QLabel(tr("Current Height:"), this), 1, 0);
  cHeight_ = new QLabel(this);
  cHeight_->setObjectName(QStringLiteral("CHeight"));
  cHeight_->setAccessibleDescription(tr("Current Height"));
  current->addWidget(cHeight_, 1, 1);
  current->setColumnStretch(1, 1);
  top->addLayout(current);

  auto* size = new QGroupBox(tr("New Size"), this);
  auto* grid = new QGridLayout(size);
  pixel_ = new QRadioButton(tr("Pixel Size"), size);
  pixel_->setObjectName(QStringLiteral("RadioButton1"));
  Hint(pixel_, tr("Resize the image absolutely"));
  grid->addWidget(pixel_, 0, 0, 1, 4);
  width_ = NumberField(size, "SpinEdit2", tr("Width"), currentWidth_);
  height_ = NumberField(size, "SpinEdit1", tr("Height"), currentHeight_);
  auto* wl = new QLabel(tr("&Width:"), size);
  wl->setBuddy(width_);
  auto* hl = new QLabel(tr("x   &Height:"), size);
  hl->setBuddy(height_);
  grid->addWidget(wl, 1, 0);
  grid->addWidget(width_, 1, 1);
  grid->addWidget(hl, 1, 2);
  grid->addWidget(height_, 1, 3);

  percent_ = new QRadioButton(tr("Percent of Original"), size);
  percent_->setObjectName(QStringLiteral("RadioButton2"));
  Hint(percent_, tr("Resize percentually"));
  grid->addWidget(percent_, 2, 0, 1, 4);
  widthPercent_ = NumberField(size, "SpinEdit3", tr("Width percent"), 100);
  heightPercent_ = NumberField(size, "SpinEdit4", tr("Height percent"), 100);
  grid->addWidget(new QLabel(tr("Width %:"), size), 3, 0);
  grid->addWidget(widthPercent_, 3, 1);
  grid->addWidget(new QLabel(tr("x   Height %:"), size), 3, 2);
  grid->addWidget(heightPercent_, 3, 3);
  top->addWidget(size);

  auto* options = new QGroupBox(tr("Options"), this);
  auto* og = new QGridLayout(options);
  filter_ = new QComboBox(options);
  filter_->setObjectName(QStringLiteral("ComboBox1"));
  filter_->setAccessibleName(tr("Resize Type"));
  for (const TResampleFilter& f : ResampleFilters()) filter_->addItem(QString::fromLatin1(f.Name));
  auto* tl = new QLabel(tr("Resize &Type:"), options);
  tl->setBuddy(filter_);
  og->addWidget(tl, 0, 0);
  og->addWidget(filter_, 0, 1, 1, 2);
  keepAspect_ = new QCheckBox(tr("&Maintain aspect ratio of"), options);
  keepAspect_->setObjectName(QStringLiteral("CheckBox1"));
  Hint(keepAspect_, tr("Resize the image keeping the original width-height relation"));
  ratio_ = new QLineEdit(options);
  ratio_->setObjectName(QStringLiteral("Edit1"));
  ratio_->setAccessibleName(tr("Aspect ratio"));
  ratio_->setMinimumWidth(120);
  og->addWidget(keepAspect_, 1, 0);
  og->addWidget(ratio_, 1, 1);
  og->addWidget(new QLabel(tr("to 1"), options), 1, 2);
  top->addWidget(options);
  top->addStretch(1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  Hint(ok, tr("Apply the resizing"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  Hint(cancel, tr("Close this dialog without applying the resizing"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TResizeForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TResizeForm::reject);
  top->addWidget(buttons);

  auto* group = new QButtonGroup(this);
  group->addButton(pixel_);
  group->addButton(percent_);
  // Only pixel_ is connected, because the group is exclusive: choosing Percent unchecks Pixel and
  // this still fires. valueChanged fires for every change, typed or set by code, which is why
  // applying_ is needed.
  connect(pixel_, &QRadioButton::toggled, this, [this] { ChooseMode(); });
  connect(height_, &QSpinBox::valueChanged, this, [this] { HeightChanged(); });
  connect(width_, &QSpinBox::valueChanged, this, [this] { WidthChanged(); });
  connect(widthPercent_, &QSpinBox::valueChanged, this, [this] { PercentChanged(widthPercent_); });
  connect(heightPercent_, &QSpinBox::valueChanged, this,
          [this] { PercentChanged(heightPercent_); });
  connect(keepAspect_, &QCheckBox::toggled, this, [this] { KeepAspectClicked(); });
  resize(308, 333);
}

void TResizeForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TResizeForm::ChooseMode() {
  bool pixels = pixel_->isChecked();
  width_->setEnabled(pixels);
  height_->setEnabled(pixels);
  widthPercent_->setEnabled(!pixels);
  heightPercent_->setEnabled(!pixels);
}

// Reads the ratio box; anything that is not a finite number above 0 shows a warning and returns
// false. The aspect rules call this on each field change, so a bad ratio warns on every change
// while the box is checked.
bool TResizeForm::Ratio(double& ratio) {
  bool ok = false;
  ratio = ratio_->text().trimmed().toDouble(&ok);
  if (ok && std::isfinite(ratio) && ratio > 0) return true;
  QMessageBox::warning(
      this, tr("Error"),
      tr("'%1' is not a valid ratio: enter a number greater than 0.").arg(ratio_->text()));
  return false;
}

// Width follows height: with ratio 1.5 and height 201, 301.5 rounds to 302 (half to even).
// applying_ keeps the width change from running WidthChanged back.
void TResizeForm::HeightChanged() {
  if (applying_ || !keepAspect_->isChecked()) return;
  double r;
  if (!Ratio(r)) return;
  applying_ = true;
  width_->setValue(ClampToField(RoundHalfEven(r * height_->value())));
  applying_ = false;
}

void TResizeForm::WidthChanged() {
  if (applying_ || !keepAspect_->isChecked()) return;
  double r;
  if (!Ratio(r)) return;
  applying_ = true;
  height_->setValue(ClampToField(RoundHalfEven(width_->value() / r)));
  applying_ = false;
}

// While the box is checked both percents stay equal, because the changed one is copied to the
// other.
void TResizeForm::PercentChanged(QSpinBox* changed) {
  if (applying_ || !keepAspect_->isChecked()) return;
  applying_ = true;
  (changed == widthPercent_ ? heightPercent_ : widthPercent_)->setValue(changed->value());
  applying_ = false;
}

// Checking the box makes height the reference (width is recomputed from it) and copies the width
// percent to the height percent. Unchecking does nothing, since both calls return early.
void TResizeForm::KeepAspectClicked() {
  HeightChanged();
  PercentChanged(widthPercent_);
}

bool TResizeForm::PixelSize() const {
  return pixel_->isChecked();
}

// In percent mode, width 5 at 50% is 2.5, which rounds to 2.
int64_t TResizeForm::NewWidth() const {
  if (PixelSize()) return width_->value();
  return RoundHalfEven(double(currentWidth_) * widthPercent_->value() / 100.0);
}

int64_t TResizeForm::NewHeight() const {
  if (PixelSize()) return height_->value();
  return RoundHalfEven(double(currentHeight_) * heightPercent_->value() / 100.0);
}

// currentIndex is -1 when nothing is selected, and that reads as 0.
int TResizeForm::FilterIndex() const {
  return std::max(0, filter_->currentIndex());
}

// If ResizeSizeProblem reports a problem, the dialog stays open with the message. The filter index
// is stored only on OK, while the fields are saved by done.
void TResizeForm::accept() {
  std::string problem = ResizeSizeProblem(currentWidth_, currentHeight_, NewWidth(), NewHeight());
  if (!problem.empty()) {
    QMessageBox::warning(this, tr("Resize"), QString::fromStdString(problem));
    return;
  }
  if (auto key = SettingsStore(hkCurrentUser).OpenKey(QLatin1String(kResizeKey), true))
    key->WriteInteger(QStringLiteral("ResizeType"), FilterIndex());
  QDialog::accept();
}

// Runs for OK, Cancel and Escape alike, so the field values are saved even when the resize is
// cancelled.
void TResizeForm::done(int result) {
  settings_->Save();
  QDialog::done(result);
}

}  // namespace qv
