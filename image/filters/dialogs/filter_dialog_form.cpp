/*
 * Builds the modal form of a filter dialog from its slider, check box, radio and preview settings,
 * placing each control at reference coordinates passed through Scaled. TMarkedSlider draws a wedge
 * at the slider's default position. Every control change goes to ControlChanged, which copies all
 * control states back into the dialog, refreshes the value labels, lets the dialog reconfigure and
 * notifies the previewer. building_ makes that routine return at once while Build is running.
 */
#include "image/filters/dialogs/filter_dialog_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "image/core/messages.h"
#include "image/filters/dialogs/filter_dialog.h"
#include "image/filters/dialogs/filter_preview.h"
#include "image/view/pg_image.h"

namespace qv {

namespace {

// Heights of the reference layout's labels and of its check and radio boxes.
constexpr int kLabelHeight = 13;
constexpr int kBoxHeight = 17;
// The preview is a square with this side length in reference pixels.
constexpr int kPreviewSide = 140;

QString Message(int index) {
  return QString::fromStdString(GetMessage(index));
}

}  // namespace

TMarkedSlider::TMarkedSlider(int mark, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), mark_(mark) {}

void TMarkedSlider::paintEvent(QPaintEvent* e) {
  QSlider::paintEvent(e);
  // The default position, as a small wedge above the groove.
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  // The handle centre can travel this many pixels. For example, a groove of 240 with a handle of
  // 20 gives 220, so the mark at the minimum sits at groove.left() + 10.
  int span = groove.width() - handle.width();
  int x = groove.left() + handle.width() / 2 +
          QStyle::sliderPositionFromValue(minimum(), maximum(), mark_, std::max(0, span));
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(QPalette::WindowText));
  // The wedge is 6 wide and 4 tall, points down, and sits 6 pixels above the groove, clamped to
  // the top of the widget.
  int top = std::max(0, groove.top() - 6);
  p.drawPolygon(QPolygon({QPoint(x - 3, top), QPoint(x + 3, top), QPoint(x, top + 4)}));
}

TFilterDialogForm::TFilterDialogForm(TFilterDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  Build();
}

TFilterDialogForm::~TFilterDialogForm() {
  // The preview's threads end before the controls they report to.
  delete previewer_;
  previewer_ = nullptr;
}

QRect TFilterDialogForm::Scaled(int x, int y, int w, int h) const {
  auto s = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  // Rounding the edges rather than the widths keeps adjacent rects touching. For example, at scale
  // 1.5, x = 5 and w = 5 give left 8, right 15 and width 7.
  return QRect(s(x), s(y), s(x + w) - s(x), s(y + h) - s(y));
}

void TFilterDialogForm::Build() {
  // ControlChanged ignores signals while this is set.
  building_ = true;
  setWindowTitle(dialog_.FormCaption);
  setAccessibleName(dialog_.FormCaption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  // The reference layout assumes 100 pixels per inch and a font about five pixels a
  // character wide; a larger screen or font grows the form with it.
  double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  // For example, 120 dpi with 6-pixel characters gives max(1.2, 1.2) = 1.2, and 96 dpi with
  // 5-pixel characters gives max(0.96, 1.0) = 1.0.
  scale_ = std::max(dpi / 100.0, QFontMetrics(f).averageCharWidth() / 5.0);

  const TFilterSlider* sl = dialog_.Slider;
  const bool slider1 = sl[0].Shown;
  const int m = slider1 ? 10 : 40;
  const int cw = sl[0].CaptionWidth, vw = sl[0].ValueWidth;
  // With caption width 75, value width 32 and no preview, this gives 10+75+32+10+240 = 367; with
  // no first slider it gives 80+140 = 220.
  const int clientW = slider1 ? m + cw + vw + m + (dialog_.PreviewShown ? 390 : 240) : 2 * m + 140;

  auto label = [this](const QString& text, QRect r, Qt::Alignment align) {
    auto* l = new QLabel(text, this);
    l->setGeometry(r);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
  };
  for (int k = 0; k < 3; ++k) {
    const TFilterSlider& s = sl[k];
    const int d = 50 * k;
    // When slider 2 is hidden but radios are shown, its caption alone is placed on row three (y
    // 116) to label the radio pair at y 115.
    bool captionOnly = k == 2 && !s.Shown && dialog_.RadioShown;
    if (!s.Shown && !captionOnly) continue;
    QLabel* caption =
        label(s.Caption, Scaled(m, 16 + d, s.CaptionWidth, kLabelHeight), Qt::AlignLeft);
    if (!s.Shown) continue;
    auto* slider = new TMarkedSlider(s.Mark, this);
    // Rows are 50 reference pixels apart, and each slider is 240 wide, starting right after its
    // caption.
    slider->setGeometry(Scaled(m + s.CaptionWidth, 10 + d, 240, 32));
    slider->setRange(s.Min, s.Max);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(s.Frequency);
    // Page Up and Page Down move by one tick, with at least 1 when the frequency is 0.
    slider->setPageStep(std::max(1, s.Frequency));
    slider->setValue(s.Position);
    slider->setAccessibleName(s.Caption);
    caption->setBuddy(slider);
    sliders_[k] = slider;
    const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i)
      if (!s.Labels[i].isEmpty())
        label(s.Labels[i], Scaled(m + s.CaptionWidth + 80 * i, 42 + d, 80, kLabelHeight),
              aligns[i]);
    values_[k] =
        label(dialog_.ValueText(k),
              Scaled(m + s.CaptionWidth + 240, 16 + d, s.ValueWidth, kLabelHeight), Qt::AlignRight);
    // Labels are named by what they show; the description says which value it is.
    values_[k]->setAccessibleDescription(s.Caption + tr(" value"));
    connect(slider, &QSlider::valueChanged, this, &TFilterDialogForm::ControlChanged);
  }

  int line = 10;
  // Below the second slider's range labels: 42+50+13+10 = 115.
  if (sl[1].Shown) line = 42 + 50 + kLabelHeight + 10;
  if (dialog_.PreviewShown) {
    preview_ = new TPGImage(this);
    preview_->setGeometry(Scaled(clientW - m - kPreviewSide, 12, kPreviewSide, kPreviewSide));
    preview_->SetCenter(true);
    preview_->SetStretch(sNeverKAR);
    preview_->SetStretchMode(smMedium);
    preview_->KeepOldPaintPixelGraphic = true;
    // The cast relies on any dialog with PreviewShown being a TPreviewFilterDialog, whose
    // constructor sets that flag.
    auto* owner = static_cast<TPreviewFilterDialog*>(&dialog_);
    preview_->SetPalette8BitSys24BitGraphic(owner->Palette8BitSys24BitGraphic);
    preview_->SetPalette8BitSys8BitGraphic(owner->Palette8BitSys8BitGraphic);
    preview_->ProgressClockVisible = owner->ProgressClockVisible;
    preview_->ProgressClockBkColor = owner->ProgressClockBkColor.isValid()
                                         ? owner->ProgressClockBkColor
                                         : palette().color(QPalette::Button);
    preview_->ProgressClockLineColor = owner->ProgressClockLineColor.isValid()
                                           ? owner->ProgressClockLineColor
                                           : palette().color(QPalette::Dark);
    preview_->Color = palette().color(QPalette::Button);
    preview_->setAccessibleName(tr("Preview"));
    previewer_ = new TFilterPreview(dialog_, *preview_);
    // The preview spans y 12 to 152, so the bevel goes below it.
    line = 160;
  }
  if (dialog_.CheckShown) {
    check_ = new QCheckBox(dialog_.CheckCaption, this);
    check_->setGeometry(Scaled(m, 160, 140, kBoxHeight));
    check_->setChecked(dialog_.CheckTicked);
    connect(check_, &QCheckBox::toggled, this, &TFilterDialogForm::ControlChanged);
  }
  if (dialog_.RadioShown) {
    // Below slider 2 when it is shown, otherwise on row three beside its caption.
    int y = sl[2].Shown ? 160 : 115;
    radio1_ = new QRadioButton(dialog_.Radio1Caption, this);
    radio1_->setGeometry(Scaled(m + cw + 6, y, 100, kBoxHeight));
    radio2_ = new QRadioButton(dialog_.Radio2Caption, this);
    radio2_->setGeometry(Scaled(m + cw + 112, y, 100, kBoxHeight));
    radio1_->setChecked(dialog_.Radio1Selected);
    radio2_->setChecked(dialog_.Radio2Selected);
    // toggled, not clicked: a radio switched by the keyboard or an assistive tool counts too.
    connect(radio1_, &QRadioButton::toggled, this, &TFilterDialogForm::ControlChanged);
    connect(radio2_, &QRadioButton::toggled, this, &TFilterDialogForm::ControlChanged);
    line = y + kBoxHeight + 10;
  }
  // The check box row is at y 160, so the bevel goes below it whatever was set before.
  if (dialog_.CheckShown) line = 160 + kBoxHeight + 10;
  if (!dialog_.ExtraLabel.isEmpty())
    label(dialog_.ExtraLabel, Scaled(m, 161, cw, kLabelHeight), Qt::AlignLeft);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(Scaled(5, line, clientW - 10, 3));
  auto* ok = new QPushButton(Message(42), this);
  // The buttons are 85 wide, centred about the middle of the form with a 20-pixel gap between
  // them.
  ok->setGeometry(Scaled(clientW / 2 - 95, line + 12, 85, 24));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Message(43), this);
  cancel->setGeometry(Scaled(clientW / 2 + 10, line + 12, 85, 24));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Height: bevel line, 12 above the buttons, 24 for the buttons and a 10 bottom margin; the form
  // cannot be resized.
  QRect client = Scaled(0, 0, clientW, line + 12 + 24 + 10);
  setFixedSize(client.size());
  building_ = false;
}

void TFilterDialogForm::StartPreview(TPixelGraphic& source, const QRect& rect) {
  // Without a preview there is no previewer, so the call does nothing.
  if (!previewer_) return;
  previewer_->Start(source, rect, QSize(preview_->ClientWidth(), preview_->ClientHeight()));
}

void TFilterDialogForm::ControlChanged() {
  if (building_) return;
  // All shown sliders are copied on any change, not only the one that moved.
  for (int k = 0; k < 3; ++k) {
    if (!sliders_[k]) continue;
    dialog_.Slider[k].Position = sliders_[k]->value();
    values_[k]->setText(dialog_.ValueText(k));
  }
  if (check_) dialog_.CheckTicked = check_->isChecked();
  if (radio1_) {
    dialog_.Radio1Selected = radio1_->isChecked();
    dialog_.Radio2Selected = radio2_->isChecked();
  }
  // The dialog's filter and OnChange see the new values before the preview is rescheduled.
  dialog_.ControlsChanged();
  if (previewer_) previewer_->Changed();
}

}  // namespace qv
