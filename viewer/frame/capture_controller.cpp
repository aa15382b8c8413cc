/*
 * Starts a screen capture in one of three ways read from the preferences: at once, on a repeating
 * timer, or on the global hot key. Timer and hot key both end in CaptureNow, which puts the shot
 * into a new child document. Without multiple captures, the first shot calls Finish, which stops
 * the timer, disarms the key and brings the frame back.
 */
#include "viewer/frame/capture_controller.h"

#include <QMessageBox>

#include "image/core/pixel_graphic.h"
#include "platform/capture.h"
#include "platform/hot_key.h"
#include "viewer/app/preferences.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {
// Time for the window manager to take a minimised frame off the screen before the shot.
constexpr int kMinimiseSettleMs = 400;
}  // namespace

TCaptureController::TCaptureController(TFrameForm& frame, QObject* parent)
    : QObject(parent), frame_(frame), hotKey_(new TGlobalHotKey(this)) {
  // The timer repeats, so with multiple captures a shot is taken every delay until Finish stops
  // it.
  delay_.setSingleShot(false);
  connect(&delay_, &QTimer::timeout, this, &TCaptureController::CaptureNow);
  connect(hotKey_, &TGlobalHotKey::Activated, this, &TCaptureController::CaptureNow);
}

bool TCaptureController::Armed() const { return delay_.isActive() || hotKey_->Armed(); }

void TCaptureController::Start() {
  TViewerPreferences p = ReadViewerPreferences(frame_.UserSettings());
  multiple_ = p.MultiCap;
  minimise_ = p.MinAppOnCapture;
  if (p.UseDelay) {
    // CapDelay is in seconds, so 3 gives one shot every 3000 ms.
    delay_.start(p.CapDelay * 1000);
  } else if (p.UseHotKey) {
    QString error;
    if (!hotKey_->Arm(p.HotKey, &error)) {
      QMessageBox::warning(&frame_, tr("Error"), error);
      return;
    }
  } else {
    if (minimise_) {
      frame_.showMinimized();
      // The shot waits for the minimise to finish so that the frame is not in it.
      QTimer::singleShot(kMinimiseSettleMs, this, &TCaptureController::CaptureNow);
    } else {
      CaptureNow();
    }
    return;
  }
  if (minimise_) frame_.showMinimized();
}

void TCaptureController::CaptureNow() {
  // A trigger that arrives while a capture is still under way is ignored.
  if (capturing_) return;
  capturing_ = true;
  TViewerPreferences p = ReadViewerPreferences(frame_.UserSettings());
  QString error;
  std::unique_ptr<TPixelGraphic> image =
      CaptureScreenImage(p.CaptureType == 1 ? ctWindow : ctFullScreen, &error);
  // A new document is made even when the capture failed. It then stays empty, and the error, when
  // one is given, goes to the status text.
  TEditForm* form = frame_.NewChild();
  if (image) {
    form->AdoptImage(std::move(image));
    form->SetModified(true);
  } else if (!error.isEmpty()) {
    frame_.SetStatusText(0, error);
  }
  if (!multiple_) Finish();
  capturing_ = false;
}

void TCaptureController::Finish() {
  delay_.stop();
  hotKey_->Disarm();
  if (frame_.isMinimized()) frame_.showNormal();
  frame_.raise();
  frame_.activateWindow();
}

void TCaptureController::DocumentActivated() {
  // While a capture runs, document activation leaves the timer alone, so the document just made
  // does not stop repeated captures.
  if (!frame_.isMinimized() && !capturing_) delay_.stop();
}

void TCaptureController::FrameActivated() {
  if (!capturing_) hotKey_->Disarm();
}

}  // namespace qv
