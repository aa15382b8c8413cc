/*
 * Builds the modal "Print Slides" dialog from which a thumbnail print takes its settings: two spin
 * boxes for the grid, a portrait/landscape pair, a check box that switches the header and footer
 * fields on and off, and OK and Cancel buttons. The constructor creates, names and lays out every
 * widget, and nothing is read back until Options copies the current widget state into a
 * TPrintOptions. The header's accessors hand out the same widgets by reference, so code that sets
 * or checks them directly sees exactly what Options will read.
 */
#include "browser/print/print_options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

// Makes one of the two grid spin boxes. The range is set before the value, so if 6 fell outside
// kMinGrid..kMaxGrid, QSpinBox would clamp it into the range. Starting at 6 matches the
// TPrintOptions defaults for columns and rows.
QSpinBox* GridSpin(const char* name, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(kMinGrid, kMaxGrid);
  spin->setValue(6);
  return spin;
}

}  // namespace

TFormPrint::TFormPrint(const QString& header, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormPrint"));
  setWindowTitle(QStringLiteral("Print Slides"));
  // A fixed dialog with the system menu and a minimise box, no resizing.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // The ampersands in the group and label texts mark mnemonics, and setBuddy sends Alt+C and Alt+R
  // to the matching spin box.
  auto* matrix = new QGroupBox(QStringLiteral("&Matrix:"), this);
  matrix->setObjectName(QStringLiteral("GroupBox2"));
  columns_ = GridSpin("SpinEditMaxColumns", matrix);
  rows_ = GridSpin("SpinEditMaxRows", matrix);
  auto* columnsLabel = new QLabel(QStringLiteral("&Columns:"), matrix);
  columnsLabel->setBuddy(columns_);
  auto* rowsLabel = new QLabel(QStringLiteral("&Rows:"), matrix);
  rowsLabel->setBuddy(rows_);
  auto* note = new QLabel(
      QStringLiteral("(Given a column width, image height is adjusted to maintain correct "
                     "aspect ratio)"),
      matrix);
  note->setObjectName(QStringLiteral("LabelColumns2"));
  note->setWordWrap(true);
  auto* matrixLayout = new QGridLayout(matrix);
  matrixLayout->addWidget(columnsLabel, 0, 0);
  matrixLayout->addWidget(columns_, 0, 1);
  matrixLayout->addWidget(rowsLabel, 1, 0);
  matrixLayout->addWidget(rows_, 1, 1);
  // The note spans both rows of the third column. The stretch on that column gives it the spare
  // width, so the word-wrapped text takes the room rather than the spin boxes.
  matrixLayout->addWidget(note, 0, 2, 2, 1);
  matrixLayout->setColumnStretch(2, 1);

  auto* orientation = new QGroupBox(QStringLiteral("&Orientation:"), this);
  orientation->setObjectName(QStringLiteral("RadioGroup1"));
  portrait_ = new QRadioButton(QStringLiteral("&Portrait"), orientation);
  landscape_ = new QRadioButton(QStringLiteral("&Landscape"), orientation);
  // Both radio buttons share the group box as parent, so Qt's auto-exclusive behaviour keeps
  // exactly one checked. Options reads only landscape_.
  portrait_->setChecked(true);
  auto* orientationLayout = new QHBoxLayout(orientation);
  orientationLayout->addWidget(portrait_);
  orientationLayout->addWidget(landscape_);

  annotations_ = new QCheckBox(QStringLiteral("&Include Header, Footer and Image Filenames"), this);
  annotations_->setObjectName(QStringLiteral("CheckBoxAnnotations"));
  // The box starts checked and the text fields start enabled, which matches. The toggled
  // connection is made after this setChecked, so it does not fire here, and the fields follow the
  // box only from the first change on.
  annotations_->setChecked(true);
  // The header field starts with the constructor's argument and the footer field starts empty.
  header_ = new QLineEdit(header, this);
  header_->setObjectName(QStringLiteral("EditHeaderLabel"));
  footer_ = new QLineEdit(this);
  footer_->setObjectName(QStringLiteral("EditFooterLabel"));
  auto* headerLabel = new QLabel(QStringLiteral("&Header"), this);
  headerLabel->setBuddy(header_);
  auto* footerLabel = new QLabel(QStringLiteral("&Footer"), this);
  footerLabel->setBuddy(footer_);
  // Toggled, not clicked: a change made through the accessibility interface counts too.
  connect(annotations_, &QCheckBox::toggled, this, &TFormPrint::CheckBoxAnnotationsClick);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("BitBtnOK"));
  // OK is the default button, so Enter accepts the dialog. Cancel, like the window's close button,
  // rejects it.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("BitBtnCancel"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* texts = new QGridLayout;
  texts->addWidget(annotations_, 0, 0, 1, 2);
  texts->addWidget(headerLabel, 1, 0);
  texts->addWidget(header_, 1, 1);
  texts->addWidget(footerLabel, 2, 0);
  texts->addWidget(footer_, 2, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);

  auto* top = new QHBoxLayout;
  // The 3:2 stretch factors give the matrix group more of the top row's width than the orientation
  // group.
  top->addWidget(matrix, 3);
  top->addWidget(orientation, 2);
  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(texts);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);

  resize(459, 226);
  // The fixed size is the larger of the layout's size hint and 459×226 in each dimension, so the
  // content always fits and the dialog cannot be resized.
  setFixedSize(sizeHint().expandedTo(QSize(459, 226)));
}

// The header and footer fields are editable only while annotations are checked. Their text is kept
// while they are disabled.
void TFormPrint::CheckBoxAnnotationsClick(bool checked) {
  header_->setEnabled(checked);
  footer_->setEnabled(checked);
}

// Reads the widgets as they stand, and the spin box values already lie within kMinGrid..kMaxGrid.
// Header and footer text are returned even when annotations are off, so the print job checks
// annotations itself.
TPrintOptions TFormPrint::Options() const {
  TPrintOptions o;
  o.columns = columns_->value();
  o.rows = rows_->value();
  o.landscape = landscape_->isChecked();
  o.annotations = annotations_->isChecked();
  o.header = header_->text();
  o.footer = footer_->text();
  return o;
}

}  // namespace qv
