// The password question of Encrypt/Decrypt: a masked field, a help text that says what the
// command does and does not do, OK and Cancel. The typed password is handed out once and the
// field emptied; it is never shown, logged or stored.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace qv {

class TEncryptDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TEncryptDialog(QWidget* parent = nullptr);

  // Runs the dialog; the password's UTF-8 bytes, or nothing when cancelled.
  std::optional<std::string> AskPassword();

  QLineEdit& PasswordField() { return *password_; }

 private:
  QLineEdit* password_;
};

}  // namespace qv
