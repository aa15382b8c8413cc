/*
 * Shows the foreground and background colours as two overlapping swatches on a small panel, plus a
 * preview swatch with its red, green and blue values. One event filter on the panel and the
 * swatches handles the mouse: clicking a swatch opens a colour dialog, clicking the panel around
 * them swaps the two colours, and hovering a swatch previews its colour. Picks and swaps emit
 * ColorsPicked. Colours are TRGB values with red in the low byte, and the dialog's custom colours
 * convert to and from a comma-separated text of such numbers.
 */
#include "viewer/frame/color_swatches.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv {

// Red takes bits 0-7, green 8-15 and blue 16-23, so pure blue (0, 0, 255) becomes 0xFF0000, which
// is 16711680; alpha is dropped.
TRGB FromQColor(const QColor& c) {
  return TRGB(c.red()) | (TRGB(c.green()) << 8) | (TRGB(c.blue()) << 16);
}

namespace {

// WA_StyledBackground lets the style sheet paint a plain QWidget's background, and WA_Hover
// delivers the HoverMove events the filter uses for the preview.
QWidget* Swatch(QWidget* parent, const QString& name, QRect geometry) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setAccessibleName(name);
  w->setGeometry(geometry);
  w->setAttribute(Qt::WA_StyledBackground);
  w->setAttribute(Qt::WA_Hover);
  return w;
}

void Paint(QWidget* w, TRGB c) {
  // A style sheet, because tool bar styles repaint plain widgets with their own palette.
  w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(ToQColor(c).name()));
  w->setAccessibleDescription(ToQColor(c).name());
}

}  // namespace

TColorSwatches::TColorSwatches(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  panel_ = new QWidget(this);
  // The size holds both swatches: the foreground spans 5..35 by 5..25 and the background 19..49 by
  // 13..33.
  panel_->setFixedSize(55, 38);
  panel_->setToolTip(tr("Click to swap the foreground and background colors"));
  panel_->installEventFilter(this);
  // The background swatch is made first so that the foreground one lies on top of it.
  swatch_[1] = Swatch(panel_, QStringLiteral("Background color"), QRect(19, 13, 30, 20));
  swatch_[0] = Swatch(panel_, QStringLiteral("Foreground color"), QRect(5, 5, 30, 20));
  layout->addWidget(panel_);

  auto* grid = new QGridLayout;
  swatch_[2] = Swatch(this, QStringLiteral("Preview color"), QRect());
  swatch_[2]->setFixedSize(20, 20);
  const char* names[] = {"R:", "G:", "B:"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(names[i]), this), i, 0);
    value_[i] = new QLabel(QStringLiteral("0"), this);
    // The accessible description is the channel letter alone, so "R:" gives "R".
    value_[i]->setAccessibleDescription(QString::fromLatin1(names[i]).left(1));
    grid->addWidget(value_[i], i, 1);
  }
  // The preview swatch sits beside the three values and spans their three rows.
  grid->addWidget(swatch_[2], 0, 2, 3, 1);
  layout->addLayout(grid);
  for (int i = 0; i < 3; ++i) {
    swatch_[i]->installEventFilter(this);
    Paint(swatch_[i], colors_[i]);
  }
}

void TColorSwatches::SetColor(int slot, TRGB color) {
  // Slots are 0 for foreground, 1 for background and 2 for preview; any other slot is ignored. The
  // top byte is cleared, so 0x12FFFFFF is stored as 0xFFFFFF.
  if (slot < 0 || slot > 2) return;
  colors_[slot] = color & 0xFFFFFF;
  Paint(swatch_[slot], colors_[slot]);
  if (slot == 2) ShowPreview(colors_[slot]);
}

void TColorSwatches::ShowPreview(TRGB c) {
  colors_[2] = c;
  Paint(swatch_[2], c);
  value_[0]->setText(QString::number(c & 0xFF));
  value_[1]->setText(QString::number((c >> 8) & 0xFF));
  value_[2]->setText(QString::number((c >> 16) & 0xFF));
}

void TColorSwatches::PickColor(int slot) {
  // A cancelled dialog returns an invalid colour and changes nothing.
  QColor c = QColorDialog::getColor(ToQColor(colors_[slot]), window(), tr("Color"));
  if (!c.isValid()) return;
  SetColor(slot, FromQColor(c));
  emit ColorsPicked();
}

bool TColorSwatches::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (watched == swatch_[0] || watched == swatch_[1]) {
      PickColor(watched == swatch_[0] ? 0 : 1);
      // Consuming the press keeps a click on a swatch from also reaching the panel beneath it,
      // which would swap the colours.
      return true;
    }
    if (watched == panel_) {
      std::swap(colors_[0], colors_[1]);
      Paint(swatch_[0], colors_[0]);
      Paint(swatch_[1], colors_[1]);
      emit ColorsPicked();
      return true;
    }
  } else if (e->type() == QEvent::Enter || e->type() == QEvent::HoverMove) {
    // Hovering a swatch overwrites the preview slot with that swatch's colour.
    if (watched == swatch_[0] || watched == swatch_[1]) ShowPreview(colors_[watched == swatch_[0] ? 0 : 1]);
  }
  return QWidget::eventFilter(watched, e);
}

// Each custom colour becomes its TRGB number; for example, red gives 255 and white 16777215.
QString TColorSwatches::CustomColorsText() {
  QStringList parts;
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    parts << QString::number(FromQColor(QColorDialog::customColor(i)));
  return parts.join(',');
}

void TColorSwatches::SetCustomColorsText(const QString& text) {
  // Numbers beyond the dialog's custom slots are ignored, and a part that is not a number leaves
  // its slot unchanged. Values are masked to 24 bits.
  QStringList parts = text.split(',', Qt::SkipEmptyParts);
  for (int i = 0; i < std::min<int>(parts.size(), QColorDialog::customCount()); ++i) {
    bool ok = false;
    uint v = parts[i].toUInt(&ok);
    if (ok) QColorDialog::setCustomColor(i, ToQColor(v & 0xFFFFFF));
  }
}

}  // namespace qv
