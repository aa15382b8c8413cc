/*
 * Drives the scanner for the frame window. Probe builds the scanner and asks about its source
 * manager on a worker thread, then hands the scanner over and refreshes the command states once
 * the thread ends. Until then, and while a scan runs, Available is false. Acquire runs one scan on
 * a second worker. It shares a cancel flag and progress counters with the image's progress
 * callback through shared atomics, and a timer copies those counters into a progress dialog. When
 * the worker ends, the picture opens as a new modified document, or the scan status is shown as a
 * warning. The destructor waits for both threads.
 */
#include "viewer/frame/scan_controller.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "image/core/pixel_graphic.h"
#include "platform/scanner.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {

TScanController::TScanController(TFrameForm& frame, QObject* parent)
    : QObject(parent), frame_(frame) {}

void TScanController::Probe() {
  // Runs at most once: -1 means not yet known, and a probe already running also blocks a second
  // one.
  if (probe_ || available_ >= 0) return;
  // These results live in shared pointers so the worker lambda and the finished handler both hold
  // them, whichever ends last.
  auto scanner = std::make_shared<std::unique_ptr<TScanner>>();
  auto found = std::make_shared<bool>(false);
  probe_ = QThread::create([scanner, found] {
    *scanner = std::make_unique<TScanner>();
    *found = (*scanner)->SourceManagerAvailable();
  });
  // The handler has `this` as its context, so it runs on this object's thread, and scanner_ and
  // available_ are only written there.
  connect(probe_, &QThread::finished, this, [this, scanner, found] {
    probe_->deleteLater();
    scanner_ = std::move(*scanner);
    // Both 1 and 0 count as known, so Probe never asks again.
    available_ = *found ? 1 : 0;
    frame_.Commands().UpdateStates();
  });
  probe_->start();
}

TScanController::~TScanController() {
  // The probe thread writes into the shared results, so it must end before the controller does.
  if (probe_) probe_->wait();
  // The worker uses the scanner: it ends before the scanner goes.
  if (worker_) {
    if (cancel_) cancel_->store(true);
    worker_->wait();
  }
}

void TScanController::SelectSource() {
  if (!Available()) return;
  QStringList names;
  for (const TScanSource& s : scanner_->Sources())
    names << QStringLiteral("%1 (%2 %3)").arg(s.name, s.vendor, s.model);
  if (names.isEmpty()) return;
  QString current = scanner_->CurrentSource();
  int index = 0;
  for (int i = 0; i < names.size(); ++i)
    if (names[i].startsWith(current + ' ')) index = i;
  bool ok = false;
  QString chosen = QInputDialog::getItem(&frame_, tr("Select Source"), tr("Sources:"), names, index, false, &ok);
  // Only the text before the first space of the chosen entry is passed to the scanner.
  if (ok) scanner_->SelectSource(chosen.section(' ', 0, 0));
}

void TScanController::Acquire() {
  if (!Available()) return;
  // Setting busy_ makes Available false, so the scan commands cannot start a second scan until the
  // finished handler clears it.
  busy_ = true;
  auto image = std::make_shared<TPixelGraphic>();
  // The flag is also kept in cancel_ so the destructor can stop a scan still running.
  auto cancel = cancel_ = std::make_shared<std::atomic<bool>>(false);
  auto step = std::make_shared<std::atomic<int>>(0);
  auto max = std::make_shared<std::atomic<int>>(0);
  image->OnProgress = [cancel, step, max](TPixelGraphic*, int32_t s, int32_t m, bool& abort) {
    step->store(s);
    max->store(m);
    if (cancel->load()) abort = true;
  };
  auto status = std::make_shared<TScanStatus>(TScanStatus::ssFailed);
  // A raw pointer is enough here, because the destructor waits for the worker before scanner_ is
  // destroyed.
  TScanner* scanner = scanner_.get();
  // The scan blocks on the device; the window keeps answering and shows its progress.
  QThread* worker = QThread::create([scanner, image, status] { *status = scanner->Acquire(*image); });
  auto* dialog = new QProgressDialog(tr("Scanning..."), tr("Cancel"), 0, 100, &frame_);
  dialog->setWindowTitle(tr("Acquire Image"));
  dialog->setMinimumDuration(500);
  auto* poll = new QTimer(dialog);
  connect(poll, &QTimer::timeout, dialog, [dialog, step, max] {
    if (max->load() > 0) {
      dialog->setMaximum(max->load());
      // The value stays below the maximum, because QProgressDialog resets when the value reaches
      // it. A report of 100 of 100 shows as 99, and the dialog stays until the finished handler
      // deletes it.
      dialog->setValue(std::min(step->load(), max->load() - 1));
    }
  });
  poll->start(100);
  connect(dialog, &QProgressDialog::canceled, this, [cancel] { cancel->store(true); });
  connect(worker, &QThread::finished, this, [this, worker, dialog, image, status] {
    worker->deleteLater();
    dialog->deleteLater();
    busy_ = false;
    // Dropping the callback releases its captured counters and flag along with it.
    image->OnProgress = nullptr;
    if (*status == TScanStatus::ssAcquired) {
      TEditForm* form = frame_.NewChild();
      auto owned = std::make_unique<TPixelGraphic>();
      owned->Assign(image.get());
      form->AdoptImage(std::move(owned));
      form->SetModified(true);
    } else {
      QMessageBox::warning(&frame_, tr("Error"), TScanner::MessageOf(*status));
    }
  });
  // worker_ is a QPointer, so it reads null once deleteLater has run and the destructor skips the
  // wait.
  worker_ = worker;
  worker->start();
}

}  // namespace qv
