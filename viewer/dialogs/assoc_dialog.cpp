/*
 * Asks at start-up whether to make the viewer the desktop's default for eight picture types, and
 * keeps in the user's settings the person's wish not to be asked again. Free functions read that
 * wish, check whether every type is already associated, and apply the associations one type at a
 * time. TAssocDialog ties these to its Yes button and its checkbox. The checkbox starts from the
 * stored value and is written back when the dialog is destroyed, whichever button closed it.
 */
#include "viewer/dialogs/assoc_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "viewer/app/preferences.h"

namespace qv {

const char* const kAssocQuestionKey = "SOFTWARE\\Brannock\\ZoZur";

namespace {

const QString kNeverValue = QStringLiteral("ShowAssocDialog");

}  // namespace

QStringList StartupAssociationExtensions() {
  return {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("gif"),
          QStringLiteral("png"), QStringLiteral("pcx"), QStringLiteral("dcx"),
          QStringLiteral("tga"), QStringLiteral("tif")};
}

bool StartupTypesAssociated(const TAssociations& associations) {
  for (const QString& ext : StartupAssociationExtensions())
    if (!associations.IsAssociated(ext)) return false;
  return true;
}

// A missing key means the question is still shown. The value is read as a string first and,
// failing that, as an integer where only 1 counts, so either stored form works.
bool AssociationQuestionSuppressed(const SettingsStore& user) {
  auto key = user.OpenKey(QString::fromLatin1(kAssocQuestionKey), false);
  if (!key) return false;
  if (auto s = key->ReadString(kNeverValue)) return StoredBool(*s);
  if (auto i = key->ReadInteger(kNeverValue)) return *i == 1;
  return false;
}

bool AssociateStartupTypes(const TAssociations& associations,
                           const std::function<void(const QString&)>& report) {
  bool all = true;
  // One type at a time, so one that cannot be written does not stop the others.
  for (const QString& ext : StartupAssociationExtensions()) {
    QString error;
    // A success moves on to the next type. A failure marks the result false and passes Apply's
    // error text on.
    if (associations.Apply({{ext, true}}, QStringLiteral("QvViewer File"), &error)) continue;
    all = false;
    if (report) report(error);
  }
  return all;
}

TAssocDialog::TAssocDialog(const SettingsStore& user, const QString& programPath, QWidget* parent)
    : QDialog(parent), user_(user), associations_(programPath) {
  setObjectName(QStringLiteral("AssocDialog"));
  setWindowTitle(QStringLiteral("QvViewer"));
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QLabel(
      tr("For full access to QvViewer's shell interface, QvViewer must be properly associated with "
         "the files. However, QvViewer is not currently associated with BMP, JPG, GIF, PCX, DCX, "
         "TGA, "
         "PNG and TIFF files.\n\nAssociate QvViewer with these files now?"),
      this);
  text->setWordWrap(true);
  never_ = new QCheckBox(tr("Never display this message again"), this);
  // Starts from the stored choice, so a box ticked earlier shows ticked again.
  never_->setChecked(AssociationQuestionSuppressed(user_));
  auto* yes = new QPushButton(tr("&Yes"), this);
  auto* no = new QPushButton(tr("&No"), this);
  yes->setDefault(true);
  connect(yes, &QPushButton::clicked, this, &TAssocDialog::Associate);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(text, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(never_);
  bottom->addStretch(1);
  bottom->addWidget(yes);
  bottom->addWidget(no);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top, 1);
  column->addLayout(bottom);
  // At least 377 x 132, and larger when the content needs more room.
  resize(QSize(377, 132).expandedTo(sizeHint()));
}

// Written on every destruction, after Yes or No, so unticking the box also clears an earlier
// "never". It is stored as "1" or "0", the string form that AssociationQuestionSuppressed tries
// first.
TAssocDialog::~TAssocDialog() {
  if (auto key = user_.OpenKey(QString::fromLatin1(kAssocQuestionKey), true))
    key->WriteString(kNeverValue, never_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TAssocDialog::Associate() {
  // Each failure gets its own warning box. The dialog then closes as accepted, even when some
  // types failed.
  AssociateStartupTypes(associations_, [this](const QString& error) {
    QMessageBox::warning(this, tr("Error"), error);
  });
  accept();
}

void TAssocDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on the available area of the parent's screen, or of the primary screen when there is
  // no parent, rather than over the parent window.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace qv
