// One thread per document that runs the undo tasks in the order they were given, so the
// store sees the changes, undos and redos exactly as the window made them. Some tasks read
// the shown picture; the window waits for those before it replaces or changes the picture.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

class TUndoWorker {
 public:
  TUndoWorker() = default;
  ~TUndoWorker();  // Stop()
  TUndoWorker(const TUndoWorker&) = delete;
  TUndoWorker& operator=(const TUndoWorker&) = delete;

  // Queues a task; `readsPicture` marks one that reads the shown picture.
  void Post(std::function<void()> task, bool readsPicture = false);
  // Blocks until no queued or running task reads the shown picture.
  void WaitForPictureReaders();
  // Blocks until every task given so far has run.
  void WaitIdle();
  // Drops the tasks not started yet and waits for the running one; the worker stays usable.
  void Stop();

 private:
  struct TTask {
    std::function<void()> Run;
    bool Reads = false;
  };
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<TTask> queue_;
  int readers_ = 0;  // queued or running tasks that read the picture
  bool running_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace qv
