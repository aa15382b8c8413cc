/*
 * Builds the password dialog and hands out the typed text once: AskPassword empties the field,
 * runs the dialog modally, copies the text only on OK, and empties the field again, so the text
 * does not stay in the widget after the call.
 */
#include "viewer/document/encrypt_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

TEncryptDialog::TEncryptDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Encrypt"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(tr("Please enter the password (case-sensitive)"), this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setAccessibleName(tr("Password"));
  // These hints ask input methods not to show, predict or remember what is typed.
  password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                 Qt::ImhSensitiveData);
  prompt->setBuddy(password_);
  auto* help = new QLabel(
      tr("This scrambles the pixels of the image with a key made from the password. Applying "
         "it again with the same password gives the image back exactly.\n\nIt is not file "
         "encryption: the image's size and format stay visible, and anyone with the password "
         "can unscramble it. Save the scrambled image in a lossless format (BMP, PNG, TIFF) or "
         "it cannot be restored."),
      this);
  help->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(prompt);
  layout->addWidget(password_);
  layout->addWidget(help);
  layout->addWidget(buttons);
  setMinimumWidth(380);
}

std::optional<std::string> TEncryptDialog::AskPassword() {
  // Cleared first so that a second call on the same dialog starts empty.
  password_->clear();
  password_->setFocus();
  int result = exec();
  std::optional<std::string> out;
  // QString::toStdString gives UTF-8, the bytes DerivePixelKey hashes; an empty field accepted
  // with OK still returns a value, not nothing.
  if (result == QDialog::Accepted) out = password_->text().toStdString();
  password_->clear();
  return out;
}

}  // namespace qv
