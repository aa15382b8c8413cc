// Long image work of a document (filters, effects, resizing, rotation, colour reduction,
// saving) runs here: on a worker, from a snapshot of the image, with the frame's progress
// bar and its Cancel button, while the window keeps answering. The result comes back on
// the GUI thread; a cancelled or failed job leaves the document as it was.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QThread;

namespace qv {

class TEditForm;
class TPixelGraphic;

// Progress of a job: Step from 0 to Max; set Abort to stop (the job then raises or returns).
using TJobProgress = std::function<void(int32_t step, int32_t max, bool& abort)>;
// Works on the snapshot (which it may change or consume) and gives the new image, or null
// when its result is the snapshot itself, changed in place.
using TImageJob = std::function<std::unique_ptr<TPixelGraphic>(TPixelGraphic& snapshot, const TJobProgress& progress)>;
// Receives the finished image on the GUI thread.
using TImageJobDone = std::function<void(TEditForm& document, std::unique_ptr<TPixelGraphic> result)>;

class TImageJobRunner : public QObject {
  Q_OBJECT

 public:
  explicit TImageJobRunner(TEditForm& document);
  ~TImageJobRunner() override;  // cancels and waits: the worker never outlives its document

  bool Busy() const { return worker_ != nullptr; }
  // Starts a job on a copy of `source` (the document's image when null). `done` defaults to
  // committing the result as an edit of the document. False when a job already runs.
  bool Start(const QString& what, TImageJob job, TImageJobDone done = {},
             std::unique_ptr<TPixelGraphic> source = nullptr);
  void Cancel();
  // Blocks until the running job ends (tests, closing).
  void Wait();

 signals:
  void Finished(bool ok, const QString& error);

 private:
  void Deliver();

  TEditForm& document_;
  QThread* worker_ = nullptr;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<std::atomic<int>> step_, max_;
  std::unique_ptr<TPixelGraphic> snapshot_, result_;
  std::string error_;
  TImageJobDone done_;
  QString what_;
};

}  // namespace qv
