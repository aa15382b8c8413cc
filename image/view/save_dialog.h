// TPGSaveDialog: the file-save dialog with the preview panel and the library's writers as
// file types. The type follows the name's extension when the dialog opens; choosing another
// type changes the extension in the name box; a name without a writable extension gets the
// type's; and replacing an existing file is asked about on that final name.
#pragma once

#include <functional>

#include "image/view/open_dialog.h"

namespace qv {

class TPGSaveDialog : public TPGOpenDialog {
  Q_OBJECT

 public:
  explicit TPGSaveDialog(QWidget* parent = nullptr, const QString& caption = QString());

  // The name to start from (a full path or a bare name); the file type follows its extension.
  void SetFileName(const QString& fileName);
  bool Execute() override;
  QString FilterExtension(int index) const override;
  // The confirmed name, with the extension the save will use.
  const QString& FinalName() const { return finalName_; }

  // How a question about replacing a file is answered; a message box unless a test sets it.
  std::function<bool(const QString& fileName)> ConfirmReplace;

  // Confirms the typed name as FinalName, asking first when that file exists.
  void accept() override;

 protected:
  QStringList BuildFilter() const override;

 private:
  void TypeChosen(const QString& filter);
  QString TypedName() const;

  QString finalName_;
};

}  // namespace qv
