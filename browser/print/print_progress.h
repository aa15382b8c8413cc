// The progress of a running thumbnail print: which picture of how many, a bar, and Cancel.
// Embedded in the slide show; the browser shows it in a small modal window of its own.
#pragma once

#include <QPointer>
#include <QWidget>

#include "browser/print/print_command.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class TThumbnailPrintJob;

class TPrintProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TPrintProgress(QWidget* parent = nullptr);
  // Follows the job until it finishes; Cancel cancels it.
  void Follow(TThumbnailPrintJob* job);
  QPushButton& CancelButton() { return *cancel_; }

 private:
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QPointer<TThumbnailPrintJob> job_;
};

// From the browser window: prepares the job, prints with the progress in a modal window, and
// tells about a job that failed.
void PrintThumbnailsWithProgress(QWidget* parent, const QStringList& files, const QString& header,
                                 const TPrintPreparer* preparer = nullptr);

}  // namespace qv
