// TThumbnailWorkers: a small pool of threads that make thumbnail cell pictures. The owner hands
// over a whole list of jobs at once, most wanted first (the visible cells, then a screen
// ahead); a new list with a new generation replaces the old one, so jobs for a folder or a
// scroll position that is gone are dropped before they start and a running one is stopped.
// Results come back as a queued signal on the owner's thread; the destructor joins the threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QObject>

#include "browser/thumbs/thumbnail_cache.h"
#include "browser/thumbs/thumbnail_maker.h"

namespace qv {

class TThumbnailWorkers : public QObject {
  Q_OBJECT

 public:
  TThumbnailWorkers(const TThumbnailCache& cache, int threads, QObject* parent = nullptr);
  ~TThumbnailWorkers() override;

  // Replaces every queued job with these, in this order. A running job that is asked for again
  // goes on (its result comes under its old generation); other running jobs are cancelled.
  void Request(uint64_t generation, std::vector<TThumbnailJob> jobs);
  // Drops every queued job and cancels the running ones.
  void CancelAll();
  int ThreadCount() const { return int(threads_.size()); }
  // Jobs waiting, for tests and benchmarks.
  int Pending() const;
  const TThumbnailCache& Cache() const { return cache_; }

 signals:
  void Ready(uint64_t generation, const qv::TThumbnailResult& result);

 private:
  void Run(int slot);

  const TThumbnailCache cache_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TThumbnailJob> queue_;
  std::atomic<uint64_t> generation_{0};
  bool stopping_ = false;
  // One cancel flag per thread, set when its job's generation is replaced.
  std::vector<std::unique_ptr<std::atomic<bool>>> cancel_;
  std::vector<uint64_t> running_;  // generation of each thread's job, 0 when idle
  std::vector<TThumbnailJob> runningJobs_;
  std::vector<std::thread> threads_;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::TThumbnailResult)
