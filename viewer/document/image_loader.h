// Decodes image files on the worker pool, several at once on the cores, and hands each
// result back on the GUI thread. The GUI thread never decodes a whole file.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class TPixelGraphic;

struct TLoadResult {
  std::unique_ptr<TPixelGraphic> Image;  // null on failure
  std::string Error;                     // the library's message on failure
  bool Canceled = false;
};

class TImageLoad {
 public:
  using Progress = std::function<void(int percent)>;
  using Done = std::function<void(TLoadResult&)>;

  // Starts decoding `fileName`; `progress` and `done` run on `context`'s thread, and only
  // while `context` lives.
  TImageLoad(QObject* context, const std::string& fileName, Progress progress, Done done);
  // Cancels the decode; `done` still arrives (with Canceled) unless the context is gone.
  void Cancel() { cancel_->store(true); }
  bool Canceled() const { return cancel_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace qv
