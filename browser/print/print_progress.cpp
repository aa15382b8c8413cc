/*
 * Shows a running thumbnail print job and drives the browser's whole print flow. TPrintProgress
 * follows one job at a time through its Progress signal and forwards its Cancel button to that
 * job. PrintThumbnailsWithProgress prepares a job, starts it, and runs a modal window holding a
 * TPrintProgress until Finished arrives. It then reports a failed job in a message box.
 */
#include "browser/print/print_progress.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/print/thumbnail_print_job.h"

namespace qv {

TPrintProgress::TPrintProgress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PrintProgress"));
  text_ = new QLabel(QStringLiteral("Printing..."), this);
  text_->setObjectName(QStringLiteral("PrintProgressText"));
  text_->setAccessibleDescription(QStringLiteral("Printing"));
  text_->setWordWrap(true);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("PrintProgressBar"));
  bar_->setAccessibleName(QStringLiteral("Printing"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("PrintCancel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // job_ is a QPointer, so a click after the job is gone finds it null and does nothing.
    if (job_) job_->Cancel();
  });
}

void TPrintProgress::Follow(TThumbnailPrintJob* job) {
  // The old job's signals to this widget are cut, so a late Progress from it cannot move the bar
  // of the new job.
  if (job_) disconnect(job_, nullptr, this, nullptr);
  job_ = job;
  // The bar counts cells printed out of the job's file count. With no job the range is 0..0.
  bar_->setRange(0, job ? job->Count() : 0);
  bar_->setValue(0);
  text_->setText(QStringLiteral("Printing..."));
  if (!job) return;
  connect(job, &TThumbnailPrintJob::Progress, this,
          [this](int printed, int count, const QString& file) {
            bar_->setValue(printed);
            text_->setText(QStringLiteral("Printed %1 of %2: %3")
                               .arg(printed)
                               .arg(count)
                               .arg(QFileInfo(file).fileName()));
          });
}

void PrintThumbnailsWithProgress(QWidget* parent, const QStringList& files, const QString& header,
                                 const TPrintPreparer* preparer) {
  const QString title = QStringLiteral("QvBrowser");
  if (files.isEmpty()) {
    QMessageBox::information(parent, title, QStringLiteral("There are no pictures to print."));
    return;
  }
  std::unique_ptr<TThumbnailPrintJob> job =
      preparer ? (*preparer)(parent, files, header) : PrepareThumbnailPrint(parent, files, header);
  if (!job) return;
  QDialog window(parent);
  window.setObjectName(QStringLiteral("PrintingThumbnails"));
  window.setWindowTitle(QStringLiteral("Printing Thumbnails"));
  auto* progress = new TPrintProgress(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(progress);
  window.resize(360, window.sizeHint().height());
  progress->Follow(job.get());
  TPrintOutcome outcome = TPrintOutcome::poCancelled;
  QString error;
  // The lambda writes the outcome and message into the locals captured by reference, then accepts
  // the window to end exec. The window is the connection's context, so the connection goes with
  // it.
  QObject::connect(job.get(), &TThumbnailPrintJob::Finished, &window,
                   [&](TPrintOutcome how, const QString& why) {
                     outcome = how;
                     error = why;
                     window.accept();
                   });
  // Closing the window stops the job, as Cancel does.
  QObject::connect(&window, &QDialog::rejected, job.get(), &TThumbnailPrintJob::Cancel);
  // A Start failure is reported at once, and the window is never shown.
  if (!job->Start(&error)) {
    QMessageBox::warning(parent, title,
                         QStringLiteral("The thumbnails were not printed.\n\n%1").arg(error));
    return;
  }
  // exec is entered only for a running job. A job that is not running would never emit the
  // Finished that accepts the window.
  if (job->Running()) window.exec();
  // Only a failure gets a message, while completion and cancellation end quietly. The job is
  // destroyed on return, after the window.
  if (outcome == TPrintOutcome::poFailed)
    QMessageBox::warning(parent, title,
                         QStringLiteral("Printing the thumbnails failed.\n\n%1").arg(error));
}

}  // namespace qv
