/*
 * Runs preview jobs one at a time on a std::thread and hands each result back on the owner's
 * thread through a queued call to Landed. While a job runs, Post sets that job's cancel flag and
 * keeps only the newest request in pending_. Landed joins the finished thread and launches the
 * pending request. It then calls the finished job's Done, but only if that job's flag was never
 * set.
 */
#include "image/filters/dialogs/preview_worker.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

#include "image/core/pixel_graphic.h"

namespace qv {

TPreviewWorker::TPreviewWorker(QObject* parent) : QObject(parent) {}

TPreviewWorker::~TPreviewWorker() {
  CancelAll();
  if (thread_.joinable()) thread_.join();
}

void TPreviewWorker::Post(Job job, Done done) {
  if (running_) {
    cancel_->store(true);
    pending_ = std::make_unique<Request>(Request{std::move(job), std::move(done)});
    return;
  }
  Launch({std::move(job), std::move(done)});
}

void TPreviewWorker::CancelAll() {
  if (cancel_) cancel_->store(true);
  pending_.reset();
}

void TPreviewWorker::Launch(Request request) {
  if (thread_.joinable()) thread_.join();
  running_ = true;
  ++started_;
  // Each job gets a fresh flag, so the Landed of an earlier job and the next job never share one.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  runningDone_ = std::move(request.done);
  auto cancel = cancel_;
  // The thread is joined before this object goes, so posting to it is safe; an event still
  // queued when it goes is dropped with its picture.
  thread_ = std::thread([this, cancel, job = std::move(request.job)] {
    auto result = std::make_shared<std::unique_ptr<TPixelGraphic>>();
    try {
      *result = job(*cancel);
    } catch (const std::exception&) {
      result->reset();
    }
    QMetaObject::invokeMethod(
        this, [this, result] { Landed(result); }, Qt::QueuedConnection);
  });
}

void TPreviewWorker::Landed(std::shared_ptr<std::unique_ptr<TPixelGraphic>> result) {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  // This must be read before Launch below replaces cancel_ with the next job's flag.
  bool wanted = !cancel_->load();
  Done done = std::move(runningDone_);
  runningDone_ = nullptr;
  if (pending_) {
    std::unique_ptr<Request> next = std::move(pending_);
    Launch(std::move(*next));
  }
  // Done runs after the next job has started, so a Post made from inside Done finds it running and
  // becomes the pending request.
  if (wanted && done) done(std::move(*result));
}

void TPreviewWorker::WaitIdle() {
  while (!Idle()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!Idle()) QThread::msleep(1);
  }
}

}  // namespace qv
