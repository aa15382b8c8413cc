// Screen capture as the preferences ask for it: at once, after a delay (again and again
// with multiple captures) or on the global hot key; the frame minimised meanwhile when
// asked. Each capture becomes a new document.
#pragma once

#include <QObject>
#include <QTimer>

namespace qv {

class TFrameForm;
class TGlobalHotKey;

class TCaptureController : public QObject {
  Q_OBJECT

 public:
  TCaptureController(TFrameForm& frame, QObject* parent = nullptr);

  // The "Capture Screen" command.
  void Start();
  // Takes the capture now into a new document.
  void CaptureNow();
  bool Armed() const;

  // Activation of a document in a normal frame stops the delay timer; activation of the
  // frame disarms the hot key.
  void DocumentActivated();
  void FrameActivated();

 private:
  void Finish();

  TFrameForm& frame_;
  QTimer delay_;
  TGlobalHotKey* hotKey_;
  bool multiple_ = false;
  bool minimise_ = false;
  bool capturing_ = false;
};

}  // namespace qv
