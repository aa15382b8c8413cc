// TPreviewWorker: computes preview pictures off the GUI thread, one at a time. A new request
// takes the claim of the running one at once (its result is dropped, and a computation that
// watches the cancel flag stops early); it waits for that one to end and replaces any request
// still waiting, so only the latest settings are ever computed. Results come back on the
// thread that owns the worker.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace qv {

class TPixelGraphic;

class TPreviewWorker : public QObject {
  Q_OBJECT

 public:
  // Runs on the worker thread; gives the picture, or null. `cancel` turns true once the
  // result is no longer wanted.
  using Job = std::function<std::unique_ptr<TPixelGraphic>(const std::atomic<bool>& cancel)>;
  // Runs on the owner's thread with the result of a job whose claim was not taken.
  using Done = std::function<void(std::unique_ptr<TPixelGraphic> result)>;

  explicit TPreviewWorker(QObject* parent = nullptr);
  // Takes the running job's claim and waits for it: the job may read data its owner frees next.
  ~TPreviewWorker() override;

  void Post(Job job, Done done);
  // Takes the running job's claim without waiting and drops a waiting request.
  void CancelAll();
  bool Idle() const { return !running_ && !pending_; }
  // Jobs started so far (the tests count computations).
  int Started() const { return started_; }
  // Runs the owner's events until nothing is running or waiting (tests, closing).
  void WaitIdle();

 private:
  struct Request {
    Job job;
    Done done;
  };
  void Launch(Request request);
  void Landed(std::shared_ptr<std::unique_ptr<TPixelGraphic>> result);

  std::thread thread_;
  bool running_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_;
  Done runningDone_;
  std::unique_ptr<Request> pending_;
  int started_ = 0;
};

}  // namespace qv
