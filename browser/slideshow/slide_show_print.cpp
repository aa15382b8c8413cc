// TFormSlideShow: printing the list as sheets of thumbnails.
#include <QCheckBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>

#include "browser/print/print_progress.h"
#include "browser/slideshow/slide_show_form.h"
#include "browser/window/folder_tree.h"

namespace qv {

void TFormSlideShow::PrintThumbnails() {
  // One job at a time, and never while the show plays.
  if (printJob_ || playing_ || slideFiles_.isEmpty()) return;
  // The job prints this copy of the list, whatever happens to the window meanwhile.
  const QStringList snapshot = slideFiles_;
  std::unique_ptr<TThumbnailPrintJob> job = preparer_
                                                ? preparer_(this, snapshot, Folder())
                                                : PrepareThumbnailPrint(this, snapshot, Folder());
  if (!job || closing_) return;
  printJob_ = job.release();
  printJob_->setParent(this);
  connect(printJob_, &TThumbnailPrintJob::Progress, this, [this](int printed, int, const QString&) {
    // The track bar follows the printed cells; nothing is decoded for the screen meanwhile.
    QSignalBlocker quiet(trackBar_);
    trackBar_->setValue(printed - 1);
  });
  connect(printJob_, &TThumbnailPrintJob::Finished, this, &TFormSlideShow::PrintDone);
  SetPrintingLook(true);
  QString error;
  if (!printJob_->Start(&error)) {
    delete printJob_;
    printJob_ = nullptr;
    SetPrintingLook(false);
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("The thumbnails were not printed.\n\n%1").arg(error));
  }
}

void TFormSlideShow::SetPrintingLook(bool printing) {
  // Everything that would change the list or the show waits for the job.
  trackBar_->setEnabled(!printing);
  tree_->setEnabled(!printing);
  formatsGroup_->setEnabled(!printing);
  stretch_->setEnabled(!printing);
  delay_->setEnabled(!printing);
  playButtons_->setVisible(!printing);
  space_->setEnabled(!printing);
  print_->setEnabled(!printing && !playing_);
  progress_->Follow(printing ? printJob_ : nullptr);
  progress_->setVisible(printing);
}

void TFormSlideShow::PrintDone(TPrintOutcome outcome, const QString& error) {
  TThumbnailPrintJob* job = printJob_;
  printJob_ = nullptr;
  if (job) job->deleteLater();
  SetPrintingLook(false);
  if (!closing_) {
    // The show stays on the last printed picture.
    ShowCurrent();
    if (outcome == TPrintOutcome::poFailed)
      QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("Printing the thumbnails failed.\n\n%1").arg(error));
  }
  emit PrintFinished(outcome);
}

}  // namespace qv
