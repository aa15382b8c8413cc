/*
 * Shows the modal About box: the standard information icon beside the program's name in large bold
 * type, the version string, two description lines and an OK button that closes it.
 */
#include "viewer/dialogs/about.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

const char* const kViewerVersion = "Version 5.1";

void ShowAbout(QWidget* parent) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QObject::tr("About QvViewer"));
  // Every widget is a child of the box, which lives on the stack, so all of them are freed when
  // the function returns.
  auto* icon = new QLabel(&box);
  icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  auto* name = new QLabel(QStringLiteral("QvViewer"), &box);
  QFont big = name->font();
  big.setBold(true);
  // The name is set at 1.6 times the default size, so 9 points becomes 14.4.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  name->setFont(big);
  auto* version = new QLabel(QString::fromLatin1(kViewerVersion), &box);
  auto* description = new QLabel(QObject::tr("A fast, efficient image viewer."), &box);
  auto* companion = new QLabel(QObject::tr("With QvBrowser, its thumbnail browser."), &box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

  auto* text = new QVBoxLayout;
  for (QLabel* l : {name, version, description, companion}) text->addWidget(l);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  row->addLayout(text, 1);
  auto* column = new QVBoxLayout(&box);
  column->addLayout(row);
  column->addSpacing(8);
  column->addWidget(buttons);
  box.setMinimumWidth(320);
  // Blocks until OK is pressed or the box is closed; nothing is read back.
  box.exec();
}

}  // namespace qv
