/*
 * Runs posted tasks one at a time on a thread that the first Post starts after construction or
 * after Stop, and counts the queued or running tasks that read the picture. Post, Loop and the
 * waits share one mutex, and done_ is signalled after every task and by Stop.
 */
#include "viewer/edit/undo_worker.h"

namespace qv {

TUndoWorker::~TUndoWorker() {
  Stop();
}

void TUndoWorker::Post(std::function<void()> task, bool readsPicture) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({std::move(task), readsPicture});
  if (readsPicture) ++readers_;
  if (!thread_.joinable()) {
    quit_ = false;
    thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
}

void TUndoWorker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    TTask task = std::move(queue_.front());
    queue_.pop_front();
    // running_ lets WaitIdle tell a queue that is empty because its last task is still running
    // from one that is truly finished.
    running_ = true;
    lock.unlock();
    task.Run();
    task.Run = nullptr;  // what the task holds goes before the waiters are told
    lock.lock();
    running_ = false;
    if (task.Reads) --readers_;
    done_.notify_all();
  }
}

void TUndoWorker::WaitForPictureReaders() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return readers_ == 0; });
}

void TUndoWorker::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void TUndoWorker::Stop() {
  std::deque<TTask> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropped readers are uncounted here, so a WaitForPictureReaders waiting on them is released
    // by Stop's final notify.
    for (const TTask& t : queue_)
      if (t.Reads) --readers_;
    dropped.swap(queue_);
    quit_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  dropped.clear();  // outside the lock: a task's captures may take time to free
  std::lock_guard<std::mutex> lock(mutex_);
  // quit_ is cleared so that the next Post can start a fresh thread.
  quit_ = false;
  done_.notify_all();
}

}  // namespace qv
