/*
 * Asks for a rotation and previews it. TRadioGroup is a group box of radio buttons that reports a
 * choice by index through Clicked. TRotatePreviewer owns a small copy of the picture and a worker
 * thread that rotates it for the latest requested angle, then hands the result to a callback on
 * the GUI thread. TRotateFrm makes the copy when constructed, creates the previewer on the first
 * preview and ignores results once the preview is off. Settings are loaded through TIniOut at
 * construction and saved only on a successful OK.
 */
#include "viewer/dialogs/rotate_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "platform/ini_out.h"

namespace qv {

// Used with hkLocalMachine, as the constructor shows.
const char* const TRotateFrm::kRotateKey = "SOFTWARE\\QvViewer\\";

namespace {

constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 136;

void Hint(QWidget* w, const QString& text) {
  w->setToolTip(text);
  w->setStatusTip(text);
}

QStringList SettingsTable() {
  const QString key = QLatin1String(TRotateFrm::kRotateKey);
  return {
      "CheckBox1;Checked;True;" + key + ";ShowRotatePreview",
      "RadioGroup1;ItemIndex;;" + key + ";RotateDir",
      "RadioButton1;Checked;;" + key + ";90Deg",
      "RadioButton2;Checked;;" + key + ";180Deg",
      "RadioButton3;Checked;;" + key + ";270Deg",
      "RadioButton4;Checked;;" + key + ";FreeDeg",
      "Edit1;Text;0;" + key + ";FreeDegVal",
  };
}

}  // namespace

// ---- TRadioGroup

TRadioGroup::TRadioGroup(const QString& title, const QStringList& captions, QWidget* parent)
    : QGroupBox(title, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QButtonGroup(this);
  // Each button's id in the button group and its index in buttons_ equal its caption's position.
  for (const QString& caption : captions) {
    auto* b = new QRadioButton(caption, this);
    int index = buttons_.size();
    buttons_ << b;
    group->addButton(b, index);
    layout->addWidget(b);
    // Toggled as well as clicked: a choice by keyboard or an assistive tool counts too, and
    // a click on the chosen button still refreshes.
    connect(b, &QRadioButton::clicked, this, [this, index] { emit Clicked(index); });
    connect(b, &QRadioButton::toggled, this, [this, index](bool on) {
      if (on) emit Clicked(index);
    });
  }
  layout->addStretch(1);
  // The first button starts checked, so ItemIndex is 0 until a choice or a stored value changes
  // it.
  if (!buttons_.isEmpty()) buttons_[0]->setChecked(true);
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->isChecked()) return i;
  return -1;
}

// An index outside the buttons is ignored.
void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < buttons_.size()) buttons_[index]->setChecked(true);
}

// ---- TRotatePreviewer

TRotatePreviewer::TRotatePreviewer(std::unique_ptr<TPixelGraphic> copy, TReady ready,
                                   QObject* parent)
    : QObject(parent), copy_(std::move(copy)), ready_(std::move(ready)) {
  // Started in the body, after copy_ and ready_ are set, since Loop reads them.
  worker_ = std::thread([this] { Loop(); });
}

// Loop checks stop_ only between previews, so join waits for a preview in progress to finish; a
// pending request is dropped.
TRotatePreviewer::~TRotatePreviewer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// Overwrites any request not yet taken: if 10, 20 and 30 are asked for during one slow preview,
// only 30 is made next.
void TRotatePreviewer::Request(double angle) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = angle;
  }
  wake_.notify_all();
}

void TRotatePreviewer::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The predicate covers a request made before the worker began to wait, as well as spurious
    // wakeups.
    wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
    if (stop_) return;
    double angle = *pending_;
    pending_.reset();
    // The lock is released while the preview is made, so Request on the GUI thread does not wait
    // for it. After construction, copy_ is used only on this thread.
    lock.unlock();
    std::unique_ptr<TPixelGraphic> preview;
    try {
      if (copy_) preview = RotatedPreview(*copy_, angle);
    } catch (const std::exception&) {
      preview.reset();  // a failed preview shows as an empty one
    }
    // The unique_ptr is put in a shared holder so the lambda that carries it stays copyable.
    auto holder = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(preview));
    // Delivered on the GUI thread; dropped if this object is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, angle, holder] {
          if (ready_) ready_(angle, std::move(*holder));
        },
        Qt::QueuedConnection);
    lock.lock();
  }
}

// ---- TRotateFrm

TRotateFrm::TRotateFrm(TPixelGraphic* source, QWidget* parent) : QDialog(parent) {
  // With no source, nothing is copied. accept checks the size only when both stored dimensions are
  // above 0.
  if (source) {
    sourceWidth_ = source->Width();
    sourceHeight_ = source->Height();
    sourceBits_ = source->BitCount();
    // The copy reads only as many pixels as it has, so it is quick even for a huge picture;
    // the document's own picture is never touched again, by this thread or the worker.
    try {
      // The copy is bounded by 260, the longer side of the preview.
      previewCopy_ = PreviewCopy(*source, std::max(kPreviewWidth, kPreviewHeight));
    } catch (const std::exception&) {
      previewCopy_.reset();
    }
  }
  setObjectName(QStringLiteral("RotateFrm"));
  setWindowTitle(tr("Rotate"));
  Build();
  // Loaded after Build, since the rows refer to the controls Build creates. If Load leaves no
  // direction checked, Right is chosen.
  settings_ = std::make_unique<TIniOut>(this, hkLocalMachine, SettingsTable());
  settings_->Load();
  if (direction_->ItemIndex() < 0) direction_->SetItemIndex(0);
}

TRotateFrm::~TRotateFrm() = default;

void TRotateFrm::Build() {
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  direction_ = new TRadioGroup(tr("Direction:"), {tr("&Right"), tr("&Left")}, this);
  direction_->setObjectName(QStringLiteral("RadioGroup1"));
  Hint(direction_, tr("Rotate direction"));
  row->addWidget(direction_);

  auto* degrees = new QGroupBox(tr("Degrees:"), this);
  Hint(degrees, tr("Rotate angle"));
  auto* dg = new QGridLayout(degrees);
  const QString captions[4] = {tr("&90"), tr("&180"), tr("&270"), tr("&Free:")};
  auto* group = new QButtonGroup(this);
  // Choice casts the button index to TRotateChoice, so the captions must follow that enumeration's
  // order, with rcFree fourth.
  for (int i = 0; i < 4; ++i) {
    degrees_[i] = new QRadioButton(captions[i], degrees);
    degrees_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    group->addButton(degrees_[i], i);
    dg->addWidget(degrees_[i], i, 0);
    connect(degrees_[i], &QRadioButton::clicked, this, [this] { RefreshPreview(); });
    connect(degrees_[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) RefreshPreview();
    });
  }
  degrees_[rc90]->setChecked(true);
  free_ = new QLineEdit(QStringLiteral("0"), degrees);
  free_->setObjectName(QStringLiteral("Edit1"));
  free_->setAccessibleName(tr("Free angle"));
  free_->setMaxLength(359);
  free_->setMaximumWidth(60);
  dg->addWidget(free_, 3, 1);
  dg->addWidget(new QLabel(tr("(0-359)"), degrees), 3, 2);
  row->addWidget(degrees, 1);
  top->addLayout(row);
  connect(direction_, &TRadioGroup::Clicked, this, [this] { RefreshPreview(); });

  showPreview_ = new QCheckBox(tr("&Preview"), this);
  showPreview_->setObjectName(QStringLiteral("CheckBox1"));
  Hint(showPreview_, tr("Enable/Disable Preview"));
  connect(showPreview_, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
  top->addWidget(showPreview_);
  preview_ = new TPGImage(this);
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setAccessibleName(tr("Preview"));
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_->SetStretch(sAlwaysKAR);
  preview_->SetCenter(true);
  preview_->SetBorderStyle(bsNone);
  preview_->SetStretchMode(smMedium);
  Hint(preview_, tr("Rotated image preview"));
  top->addWidget(preview_, 0, Qt::AlignHCenter);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  Hint(ok, tr("Rotate the image"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  Hint(cancel, tr("Close this dialog without rotating the image"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TRotateFrm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TRotateFrm::reject);
  top->addWidget(buttons);
  resize(295, 290);
}

void TRotateFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  RefreshPreview();
}

bool TRotateFrm::Left() const {
  return direction_->ItemIndex() == 1;
}

TRotateChoice TRotateFrm::Choice() const {
  for (int i = 0; i < 4; ++i)
    if (degrees_[i]->isChecked()) return static_cast<TRotateChoice>(i);
  return rc90;
}

// The free text is read only when Free is chosen, and text that is not a finite number gives
// nullopt. RotationAngle combines direction, choice and free angle.
std::optional<double> TRotateFrm::Angle() const {
  double freeAngle = 0;
  if (Choice() == rcFree) {
    bool ok = false;
    freeAngle = free_->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(freeAngle)) return std::nullopt;
  }
  return RotationAngle(Left(), Choice(), freeAngle);
}

void TRotateFrm::RefreshPreview() {
  if (!isVisible()) return;  // the first preview is made when the dialog shows
  std::optional<double> angle = Angle();
  // The preview is blank when it is off, the angle is invalid or there is nothing to rotate. The
  // copy moves into the previewer on first use, so from then on previewCopy_ is empty and
  // previewer_ is what matters.
  if (!showPreview_->isChecked() || !angle || (!previewCopy_ && !previewer_)) {
    wanted_.reset();
    previewAngle_.reset();
    preview_->SetPixelGraphic(nullptr);
    return;
  }
  if (!previewer_)
    previewer_ = std::make_unique<TRotatePreviewer>(
        std::move(previewCopy_),
        [this](double a, std::unique_ptr<TPixelGraphic> p) { PreviewReady(a, std::move(p)); });
  // wanted_ lets PreviewReady accept results; clearing it above makes later results be dropped.
  wanted_ = angle;
  previewer_->Request(*angle);
}

// Runs on the GUI thread through the previewer's callback. It shows whatever angle it is given
// without comparing it to wanted_; the result for a newer request follows.
void TRotateFrm::PreviewReady(double angle, std::unique_ptr<TPixelGraphic> preview) {
  if (!wanted_) return;  // the preview was switched off meanwhile
  if (preview) {
    preview_->AdoptPixelGraphic(std::move(preview));
    previewAngle_ = angle;
  } else {
    preview_->SetPixelGraphic(nullptr);
    previewAngle_.reset();
  }
}

// An invalid free angle keeps the dialog open. When the source size is known, the bounding size
// after rotation is checked against the source's bit depth. Settings are saved only on a
// successful OK.
void TRotateFrm::accept() {
  std::optional<double> angle = Angle();
  if (!angle) {
    QMessageBox::warning(
        this, tr("Rotate"),
        tr("'%1' is not a valid angle: enter a number of degrees.").arg(free_->text()));
    return;
  }
  if (sourceWidth_ > 0 && sourceHeight_ > 0) {
    auto [w, h] = RotatedSize(sourceWidth_, sourceHeight_, *angle);
    std::string problem = ImageSizeProblem(w, h, sourceBits_);
    if (!problem.empty()) {
      QMessageBox::warning(this, tr("Rotate"), QString::fromStdString(problem));
      return;
    }
  }
  settings_->Save();
  QDialog::accept();
}

}  // namespace qv
