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

  // SANE knows at least one source (asked once, then kept).
  bool Available();
  void SelectSource();
  void Acquire();
  bool Busy() const { return busy_; }

 private:
  TFrameForm& frame_;
  std::unique_ptr<TScanner> scanner_;
  int available_ = -1;
  bool busy_ = false;
  QPointer<QThread> worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace qv
