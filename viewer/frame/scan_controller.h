// Scanner acquisition through SANE: the source list, one scan on a worker with progress
// and Cancel, and the scanned picture as a new document. The whole frame the source offers
// is scanned.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

namespace qv {

class TFrameForm;
}
class QThread;
namespace qv {
class TScanner;

class TScanController : public QObject {
  Q_OBJECT

 public:
  TScanController(TFrameForm& frame, QObject* parent = nullptr);
  ~TScanController() override;

  // SANE knows at least one source. SANE is asked once, on a worker at start (its backends
  // may probe the network for seconds); until it answers, scanning is not offered.
  bool Available() const { return available_ == 1 && !busy_; }
  void Probe();
  void SelectSource();
  void Acquire();
  bool Busy() const { return busy_; }

 private:
  TFrameForm& frame_;
  std::unique_ptr<TScanner> scanner_;
  int available_ = -1;
  bool busy_ = false;
  QPointer<QThread> worker_;
  QPointer<QThread> probe_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace qv
