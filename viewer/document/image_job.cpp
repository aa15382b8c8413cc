/*
 * Runs one job at a time for its document. Start copies the image into snapshot_ and runs the job
 * on a QThread that shares only atomics with the GUI thread. A 50 ms timer copies those atomics
 * into the frame's progress bar. When the thread finishes, Deliver runs on the runner's thread,
 * clears the busy state, and then either drops the work on cancel or error, or hands the result,
 * or the snapshot changed in place, to done_ or to CommitImage. Finished is emitted on each of
 * these paths.
 */
#include "viewer/document/image_job.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"

namespace qv {

TImageJobRunner::TImageJobRunner(TEditForm& document) : QObject(&document), document_(document) {}

TImageJobRunner::~TImageJobRunner() {
  Cancel();
  Wait();
}

bool TImageJobRunner::Start(const QString& what, TImageJob job, TImageJobDone done,
                            std::unique_ptr<TPixelGraphic> source) {
  if (worker_) return false;
  document_.StartingEdit();
  snapshot_ = source ? std::move(source) : document_.View().PixelGraphicCopy();
  if (!snapshot_) return false;
  done_ = std::move(done);
  what_ = what;
  error_.clear();
  result_.reset();
  // New shared atomics for each run are copied into the worker lambda; result_ and error_ are
  // written by the worker and read only in Deliver, after the thread has finished.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  step_ = std::make_shared<std::atomic<int>>(0);
  max_ = std::make_shared<std::atomic<int>>(0);
  TPixelGraphic* snapshot = snapshot_.get();
  auto cancel = cancel_;
  auto step = step_, max = max_;
  worker_ = QThread::create([this, snapshot, job = std::move(job), cancel, step, max] {
    // Stores the job's step and max and turns a Cancel press into abort at the next progress call;
    // a job that never calls progress runs to its end.
    TJobProgress progress = [cancel, step, max](int32_t s, int32_t m, bool& abort) {
      step->store(s);
      max->store(m);
      if (cancel->load()) abort = true;
    };
    try {
      result_ = job(*snapshot, progress);
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  });
  TFrameServices& frame = document_.Frame();
  // The bar shows 0 of 100 until the job reports its first max.
  frame.ShowProgress(true, 100);
  frame.SetProgress(0);
  frame.SetStatusText(0, what);
  frame.SetCancelHandler([this] { Cancel(); });
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [this, poll] {
    // The timer deletes itself on its first tick after Deliver has cleared worker_.
    if (!worker_) return poll->deleteLater();
    if (max_->load() > 0) {
      document_.Frame().ShowProgress(true, max_->load());
      document_.Frame().SetProgress(step_->load());
    }
  });
  poll->start(50);
  connect(worker_, &QThread::finished, this, &TImageJobRunner::Deliver);
  worker_->start();
  return true;
}

void TImageJobRunner::Cancel() {
  if (cancel_) cancel_->store(true);
}

void TImageJobRunner::Wait() {
  if (worker_) worker_->wait();
}

void TImageJobRunner::Deliver() {
  worker_->deleteLater();
  worker_ = nullptr;
  TFrameServices& frame = document_.Frame();
  frame.ShowProgress(false, 100);
  frame.SetCancelHandler({});
  frame.SetStatusText(0, QString());
  bool canceled = cancel_ && cancel_->load();
  // A null job result means the job changed the snapshot in place, so the snapshot is the image to
  // deliver.
  std::unique_ptr<TPixelGraphic> image = result_ ? std::move(result_) : std::move(snapshot_);
  snapshot_.reset();
  // A cancelled job shows no message and gives an empty error; a failed one warns with the
  // exception's text. Either way the image is dropped and the document keeps its picture.
  if (canceled || !error_.empty()) {
    QString error = canceled ? QString() : QString::fromStdString(error_);
    if (!canceled) QMessageBox::warning(&document_, tr("Error"), error);
    emit Finished(false, error);
    return;
  }
  if (done_) done_(document_, std::move(image));
  else document_.CommitImage(std::move(image));
  emit Finished(true, QString());
}

}  // namespace qv
