// TPGOpenDialog: the file-open dialog with the preview panel on its right and the file types
// of the library's readers. TPGSaveDialog (save_dialog.h) builds on it.
#pragma once

#include <QFileDialog>

namespace qv {

class TPreviewPanel;

class TPGOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit TPGOpenDialog(QWidget* parent = nullptr, const QString& caption = QString());
  ~TPGOpenDialog() override;

  TPreviewPanel& Preview() { return *preview_; }
  // Whether the file types come from the library's formats (rebuilt at every Execute).
  bool UseDefaultFilter = true;

  // Runs the dialog; true when the person confirmed.
  virtual bool Execute();

  // The extension of the file type at `index` of the list (empty for the general entries).
  virtual QString FilterExtension(int index) const;
  int FilterIndex() const;
  void SetFilterIndex(int index);

 protected:
  virtual QStringList BuildFilter() const;
  void done(int result) override;
  void showEvent(QShowEvent* e) override;

 private:
  TPreviewPanel* preview_;
};

}  // namespace qv
