// One viewer per user: a lock on a file in the user's runtime folder stands in for the
// named semaphore "QvViewer Main Thread Semaphore". The lock is an flock, which the
// kernel drops when its holder dies, so a lock left by a crashed instance is simply free.
#pragma once

#include <QString>

namespace qv {

enum class TInstanceTest {
  itFirst,          // this process now holds the lock
  itLaterInstance,  // another live process holds it: hand off and exit
  itFailed,         // the lock could not be tried (the folder is unusable)
};

class TInstanceLock {
 public:
  // $XDG_RUNTIME_DIR, else a private folder "QvViewer-<uid>" in the temp location.
  static QString DefaultFolder();

  explicit TInstanceLock(const QString& folder = DefaultFolder());
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  TInstanceTest TryAcquire(QString* error = nullptr);
  bool Held() const { return fd_ >= 0; }
  void Release();
  const QString& FileName() const { return fileName_; }

 private:
  QString folder_;
  QString fileName_;
  int fd_ = -1;
};

}  // namespace qv
