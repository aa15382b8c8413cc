/*
 * Builds a modal dialog with two spin boxes, one pixel count per axis, and OK and Cancel; the
 * caller runs exec and, when it is accepted, reads X and Y, which are just the boxes' current
 * values.
 */
#include "viewer/edit/resize_sel_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

// Each box starts at 0 and takes 0 to 32768. The object name lets a box be found by name, and the
// accessible name is what assistive tools read out.
QSpinBox* PixelBox(const char* name, const QString& accessible) {
  auto* box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(0, 32768);
  box->setValue(0);
  box->setAccessibleName(accessible);
  return box;
}

}  // namespace

TResizeSel::TResizeSel(const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ResizeSel"));
  setWindowTitle(title);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* group = new QGroupBox(tr(" Pixels: "));
  auto* form = new QFormLayout(group);
  x_ = PixelBox("X1", QStringLiteral("X"));
  y_ = PixelBox("Y1", QStringLiteral("Y"));
  auto* xLabel = new QLabel(tr("&X:"));
  auto* yLabel = new QLabel(tr("&Y:"));
  // With the buddies set, the ampersand mnemonics (Alt+X, Alt+Y) move focus to the matching box.
  xLabel->setBuddy(x_);
  yLabel->setBuddy(y_);
  form->addRow(xLabel, x_);
  form->addRow(yLabel, y_);

  auto* ok = new QPushButton(tr("OK"));
  ok->setDefault(true);
  ok->setToolTip(tr("Change Selection Size"));
  auto* cancel = new QPushButton(tr("Cancel"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
  // The dialog is at least the layout's own size hint, so no label is cut off. It is then centred
  // on the parent's screen, or on the primary screen when there is no parent.
  resize(QSize(263, 104).expandedTo(sizeHint()));
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

int TResizeSel::X() const {
  return x_->value();
}
int TResizeSel::Y() const {
  return y_->value();
}

}  // namespace qv
