#include "viewer/edit/undo_history.h"

#include <unistd.h>

#include <QMessageBox>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/edit/undo_settings.h"
#include "viewer/edit/undo_store.h"
#include "viewer/edit/undo_worker.h"

namespace qv {

// Holds the document's job runner while an Undo or Redo runs, so no other image job starts
// from the picture that is about to be replaced.
struct TUndoGate {
  std::mutex Mutex;
  std::condition_variable Cv;
  bool IsOpen = false;
  void Open() {
    std::lock_guard<std::mutex> lock(Mutex);
    IsOpen = true;
    Cv.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds ms) {
    std::unique_lock<std::mutex> lock(Mutex);
    return Cv.wait_for(lock, ms, [this] { return IsOpen; });
  }
};

namespace {

// Process id above, a random part and a count below: two viewers, or two documents of one,
// never make the same file name, and a name left by a viewer that ended badly is unlikely.
uint64_t NewDocumentId() {
  static std::atomic<uint32_t> count{0};
  static const uint32_t random = QRandomGenerator::system()->generate() & 0xFFFF0000u;
  return uint64_t(uint32_t(::getpid())) << 32 | random | (count++ & 0xFFFFu);
}

TUndoSource SourceOf(const TPixelGraphic& g) {
  return {RasterOf(g), LookOf(g)};
}

}  // namespace

TUndoHistory::TUndoHistory(TEditForm& document)
    : QObject(&document),
      document_(document),
      documentId_(NewDocumentId()),
      store_(std::make_unique<TUndoStore>(document.Frame().TempDir(), documentId_)),
      worker_(std::make_unique<TUndoWorker>()) {
  // The job runner refuses work while held; when it is free again the commands may be too.
  connect(&document.Jobs(), &TImageJobRunner::Finished, this, [this] { emit Changed(); });
}

TUndoHistory::~TUndoHistory() {
  Shutdown();
}

void TUndoHistory::Shutdown() {
  worker_->Stop();
  if (gate_) gate_->Open();
  gate_.reset();
  busy_ = false;
  store_->DropAll();
  active_ = false;
  first_ = last_ = cur_ = shown_;
  bytes_.clear();
}

void TUndoHistory::WaitForReaders() {
  worker_->WaitForPictureReaders();
}

void TUndoHistory::WaitIdle() {
  worker_->WaitIdle();
}

QStringList TUndoHistory::Files() const {
  return store_->Files();
}

uint64_t TUndoHistory::BytesOnDisk() const {
  uint64_t sum = 0;
  for (const auto& [state, bytes] : bytes_) sum += bytes;
  return sum;
}

// ---- told by the window

void TUndoHistory::Reset(bool clean) {
  ++generation_;
  worker_->Post([store = store_.get()] { store->DropAll(); });
  const int64_t start = std::max(last_, cur_) + 1;
  first_ = last_ = cur_ = shown_ = start;
  saved_ = clean ? start : -1;
  bytes_.clear();
  failing_ = false;
  active_ = document_.View().CurrentPixelGraphic() != nullptr;
  if (active_) PostReset();
  emit Changed();
}

void TUndoHistory::PostReset() {
  const TPixelGraphic* shown = document_.View().CurrentPixelGraphic();
  if (!shown) return;
  worker_->Post([store = store_.get(), source = SourceOf(*shown)] { store->Reset(source); }, true);
}

void TUndoHistory::Record() {
  if (!active_) {
    Reset(false);
    return;
  }
  ++generation_;
  if (last_ > cur_) {
    // A change after Undo: the states ahead are no longer reachable.
    DropRange(cur_ + 1, last_);
    last_ = cur_;
    if (saved_ > cur_) saved_ = -1;
  }
  const int64_t state = ++cur_;
  last_ = shown_ = state;
  const int levels = UndoLevelsSetting();
  while (last_ - first_ > levels) DropOldest();
  PostRecord(state);
  emit Changed();
}

void TUndoHistory::PostRecord(int64_t state) {
  const TPixelGraphic* shown = document_.View().CurrentPixelGraphic();
  if (!shown) return;
  QPointer<TUndoHistory> self(this);
  worker_->Post(
      [self, store = store_.get(), state, source = SourceOf(*shown)] {
        auto result = std::make_shared<TStoreResult>(store->Record(state, source));
        QMetaObject::invokeMethod(
            self.data(),
            [self, state, result] {
              if (self) self->RecordDone(state, *result);
            },
            Qt::QueuedConnection);
      },
      true);
}

void TUndoHistory::RecordDone(int64_t state, TStoreResult& r) {
  written_ += r.Written;
  if (r.ShadowLost) {
    Report(tr("The undo history could not keep up with this change (%1); it starts again "
              "from the picture as it is now.")
               .arg(QString::fromStdString(r.Error)),
           true);
    StartAgain();
    return;
  }
  if (r.Ok) {
    failing_ = false;
    if (state > first_ && state <= last_) bytes_[state] = r.Bytes;
  } else {
    // No way back from this state: nothing older can be reached, and Undo must not jump over
    // the gap to an older state.
    const int64_t keep = std::min(std::max(first_, state), cur_);
    while (first_ < keep) DropOldest();
    if (!r.Error.empty())
      Report(tr("The undo state of the last change could not be saved (%1). That change "
                "cannot be undone.")
                 .arg(QString::fromStdString(r.Error)),
             false);
  }
  EnforceBudget();
  emit Changed();
}

// ---- Undo and Redo

bool TUndoHistory::Undo() {
  return Restore(true);
}

bool TUndoHistory::Redo() {
  return Restore(false);
}

bool TUndoHistory::Restore(bool undo) {
  if (!(undo ? CanUndo() : CanRedo()) || document_.Jobs().Busy()) return false;
  const int64_t state = undo ? cur_ : cur_ + 1;
  busy_ = true;
  cur_ = undo ? cur_ - 1 : cur_ + 1;
  gate_ = HoldJobs(undo ? tr("Undoing...") : tr("Redoing..."));
  QPointer<TUndoHistory> self(this);
  const uint64_t generation = generation_;
  worker_->Post([self, store = store_.get(), gate = gate_, state, undo, generation] {
    auto result = std::make_shared<TStoreResult>(undo ? store->Undo(state) : store->Redo(state));
    if (gate) gate->Open();
    QMetaObject::invokeMethod(
        self.data(),
        [self, generation, state, undo, result] {
          if (self) self->RestoreDone(generation, state, undo, *result);
        },
        Qt::QueuedConnection);
  });
  emit Changed();
  return true;
}

void TUndoHistory::RestoreDone(uint64_t generation, int64_t state, bool undo, TStoreResult& r) {
  busy_ = false;
  gate_.reset();
  written_ += r.Written;
  if (!r.Ok) {
    Report(tr("The undo state could not be read back (%1). The undo history starts again "
              "from the picture as it is now.")
               .arg(QString::fromStdString(r.Error)),
           true);
    StartAgain();
    return;
  }
  if (state > first_ && state <= last_) bytes_[state] = r.Bytes;
  // An edit that came in meanwhile is newer than this step; its picture stays.
  if (generation == generation_ && r.Image) {
    WaitForReaders();
    document_.ShowRestored(std::move(r.Image));
    shown_ = cur_;
  }
  if (undo && r.RedoLost) {
    DropRange(cur_ + 1, last_);
    last_ = cur_;
    Report(tr("The state to redo could not be saved (%1); Redo is not possible.")
               .arg(QString::fromStdString(r.Error)),
           true);
  }
  document_.FollowHistory();
  EnforceBudget();
  emit Changed();
}

std::shared_ptr<TUndoGate> TUndoHistory::HoldJobs(const QString& what) {
  auto gate = std::make_shared<TUndoGate>();
  TImageJob wait = [gate](TPixelGraphic&, const TJobProgress& progress) {
    while (!gate->WaitFor(std::chrono::milliseconds(50))) {
      bool abort = false;
      progress(0, 0, abort);
      if (abort) break;
    }
    return std::unique_ptr<TPixelGraphic>();
  };
  // The picture comes back through RestoreDone; the runner only waits.
  auto nothing = [](TEditForm&, std::unique_ptr<TPixelGraphic>) {};
  document_.Jobs().Start(what, std::move(wait), nothing, std::make_unique<TPixelGraphic>());
  return gate;
}

bool TUndoHistory::Clear() {
  if (busy_ || !active_) return false;
  DropRange(first_ + 1, last_);
  first_ = last_ = cur_;
  if (saved_ != cur_) saved_ = -1;
  emit Changed();
  return true;
}

// ---- keeping within the limits

void TUndoHistory::DropOldest() {
  const int64_t state = ++first_;
  bytes_.erase(state);
  worker_->Post([store = store_.get(), state] { store->Drop(state); });
}

void TUndoHistory::DropNewest() {
  const int64_t state = last_--;
  bytes_.erase(state);
  if (saved_ == state) saved_ = -1;
  worker_->Post([store = store_.get(), state] { store->Drop(state); });
}

void TUndoHistory::DropRange(int64_t from, int64_t to) {
  for (int64_t s = from; s <= to; ++s) bytes_.erase(s);
  if (from > to) return;
  worker_->Post([store = store_.get(), from, to] {
    for (int64_t s = from; s <= to; ++s) store->Drop(s);
  });
}

void TUndoHistory::EnforceBudget() {
  if (busy_ || !active_) return;
  const TPixelGraphic* shown = document_.View().CurrentPixelGraphic();
  const uint64_t budget = UndoBudgetBytes();
  // The shadow copy is held as long as there is a picture; the states share the rest.
  auto total = [&] { return (shown ? uint64_t(shown->ImageSize()) : 0) + BytesOnDisk(); };
  while (total() > budget && first_ < cur_) DropOldest();
  while (total() > budget && last_ > cur_) DropNewest();
}

void TUndoHistory::StartAgain() {
  ++generation_;
  worker_->Post([store = store_.get()] { store->DropAll(); });
  first_ = last_ = cur_ = shown_;
  if (saved_ != shown_) saved_ = -1;
  bytes_.clear();
  if (active_) PostReset();
  document_.FollowHistory();
  emit Changed();
}

void TUndoHistory::Report(const QString& text, bool always) {
  document_.Frame().SetStatusText(0, text);
  if (failing_ && !always) return;
  failing_ = true;
  // Not modal: the report must not hold up the window's own work behind it.
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("QvViewer"), text,
                              QMessageBox::Ok, &document_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace qv
