/*
 * Runs a fixed set of threads that take jobs from one shared queue under a mutex. Each thread owns
 * one slot: the generation of its running job (0 when idle), a copy of that job and a cancel flag.
 * Request and CancelAll replace the queue and set the cancel flags of running jobs that are no
 * longer wanted. A finished job's result is emitted only when its flag was not set and the pool is
 * not stopping.
 */
#include "browser/thumbs/thumbnail_workers.h"

#include <algorithm>

namespace qv {

TThumbnailWorkers::TThumbnailWorkers(const TThumbnailCache& cache, int threads, QObject* parent)
    : QObject(parent), cache_(cache) {
  // The registration lets the result travel through a queued connection from a worker thread to
  // the receiver's thread.
  qRegisterMetaType<qv::TThumbnailResult>();
  threads = std::max(1, threads);
  running_.assign(size_t(threads), 0);
  runningJobs_.resize(size_t(threads));
  for (int i = 0; i < threads; ++i) cancel_.push_back(std::make_unique<std::atomic<bool>>(false));
  // Every per-slot vector is filled before any thread starts, so Run never indexes an empty slot.
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Run(i); });
}

TThumbnailWorkers::~TThumbnailWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
    // Setting every cancel flag makes running decodes stop early, so the join below does not wait
    // for whole files.
    for (auto& c : cancel_) c->store(true);
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TThumbnailWorkers::Request(uint64_t generation, std::vector<TThumbnailJob> jobs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_ = generation;
    queue_.clear();
    auto sameJob = [](const TThumbnailJob& a, const TThumbnailJob& b) {
      return a.path == b.path && a.pictureArea == b.pictureArea;
    };
    for (TThumbnailJob& j : jobs) {
      // Already being made: not queued twice.
      bool running = false;
      // A job is skipped when any busy slot is already making the same path at the same area,
      // whatever that slot's generation.
      for (size_t i = 0; i < running_.size() && !running; ++i)
        running = running_[i] != 0 && sameJob(runningJobs_[i], j);
      if (running) continue;
      j.generation = generation;
      queue_.push_back(std::move(j));
    }
    // A running job that is no longer wanted stops at its next progress step.
    for (size_t i = 0; i < running_.size(); ++i) {
      // Idle slots and jobs of the current generation are left alone; only a job from an older
      // generation that is no longer listed is cancelled.
      if (running_[i] == 0 || running_[i] == generation) continue;
      bool wanted = std::any_of(jobs.begin(), jobs.end(), [&](const TThumbnailJob& j) {
        return sameJob(runningJobs_[i], j);
      });
      if (!wanted) cancel_[i]->store(true);
    }
  }
  wake_.notify_all();
}

void TThumbnailWorkers::CancelAll() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    queue_.clear();
    for (size_t i = 0; i < running_.size(); ++i)
      if (running_[i] != 0) cancel_[i]->store(true);
  }
}

int TThumbnailWorkers::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int busy =
      int(std::count_if(running_.begin(), running_.end(), [](uint64_t g) { return g != 0; }));
  return int(queue_.size()) + busy;
}

void TThumbnailWorkers::Run(int slot) {
  for (;;) {
    TThumbnailJob job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate guards against spurious wakeups; a stop request wins over queued work.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // A job queued under an older generation is dropped here, before it starts.
      if (job.generation != generation_) continue;
      running_[size_t(slot)] = job.generation;
      runningJobs_[size_t(slot)] = job;
      // The flag is cleared under the lock, so a Request that follows and sees this slot busy can
      // still cancel it.
      cancel_[size_t(slot)]->store(false);
    }
    TThumbnailResult result = MakeThumbnail(cache_, job, cancel_[size_t(slot)].get());
    // The flag is read after the job returns, so a cancel that arrives after the decode still
    // suppresses the result.
    bool cancelled = cancel_[size_t(slot)]->load();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_[size_t(slot)] = 0;
      // During destruction the result is discarded, and the thread exits without emitting from an
      // object being torn down.
      if (stopping_) return;
    }
    if (!cancelled) emit Ready(job.generation, result);
  }
}

}  // namespace qv
