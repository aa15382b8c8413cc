// TUndoHistory: the undo and redo of one document window. The window tells it of every new
// picture (state 0 of a fresh history) and every edit (the next state, which ends the redo
// states); the history keeps at most "UndoLevels" + 1 states within a byte budget and moves
// between them. The pixels are the worker's business (undo_store.h): on the GUI thread an
// edit costs only the bookkeeping, and Undo and Redo hand back the picture to show.
//
// States are numbered; Modified follows the number shown against the one last saved, so a
// Redo back to the saved picture is clean again and an Undo away from it is not.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

namespace qv {

class TEditForm;
class TUndoStore;
class TUndoWorker;
struct TStoreResult;
struct TUndoGate;

class TUndoHistory : public QObject {
  Q_OBJECT

 public:
  explicit TUndoHistory(TEditForm& document);
  ~TUndoHistory() override;  // stops the worker and deletes the document's files

  // ---- told by the window
  // The shown picture is a new one (loaded, pasted, captured): the history starts again.
  void Reset(bool clean);
  // The shown picture is the result of an edit.
  void Record();
  // Before the shown picture is replaced or changed in place: the worker may be reading it.
  void WaitForReaders();
  // The window closes: no more work, every file of the document goes.
  void Shutdown();

  // ---- commands
  bool CanUndo() const { return !busy_ && cur_ > first_; }
  bool CanRedo() const { return !busy_ && cur_ < last_; }
  // An Undo or Redo is under way.
  bool Busy() const { return busy_; }
  bool Undo();
  bool Redo();
  // Edit > Empty > Undo Buffers: only the current state stays.
  bool Clear();

  // ---- saved state
  bool Clean() const { return saved_ >= 0 && saved_ == cur_; }
  void MarkSaved() { saved_ = cur_; }
  void ForgetSaved() {
    if (saved_ == cur_) saved_ = -1;
  }

  // ---- what is held
  // States kept, the current one included (0 without a picture).
  int HeldStates() const { return active_ ? int(last_ - first_ + 1) : 0; }
  int Position() const { return int(cur_ - first_); }
  uint64_t BytesOnDisk() const;
  uint64_t BytesWritten() const { return written_; }
  // Blocks until the worker has done everything asked so far (tests, benchmarks); the
  // answers it posted are still to be delivered by the event loop.
  void WaitIdle();
  // The files of the document's states (after WaitIdle).
  QStringList Files() const;
  uint64_t DocumentId() const { return documentId_; }

 signals:
  // Undo or Redo became possible or impossible, or a step finished.
  void Changed();

 private:
  void PostRecord(int64_t state);
  void PostReset();
  void RecordDone(int64_t state, TStoreResult& result);
  bool Restore(bool undo);
  void RestoreDone(uint64_t generation, int64_t state, bool undo, TStoreResult& result);
  void DropOldest();
  void DropNewest();
  void DropRange(int64_t from, int64_t to);
  // A step failed in a way that leaves nothing to trust: keep only the shown picture.
  void StartAgain();
  void EnforceBudget();
  void Report(const QString& text, bool always);
  std::shared_ptr<TUndoGate> HoldJobs(const QString& what);

  TEditForm& document_;
  uint64_t documentId_;
  std::unique_ptr<TUndoStore> store_;
  std::unique_ptr<TUndoWorker> worker_;
  bool active_ = false;
  // Oldest kept, newest kept, current and shown state numbers, and the saved one (-1: none).
  int64_t first_ = 0, last_ = 0, cur_ = 0, shown_ = 0, saved_ = -1;
  bool busy_ = false;
  std::shared_ptr<TUndoGate> gate_;
  uint64_t generation_ = 0;  // counts pictures shown by edits, so a late Undo result is dropped
  std::map<int64_t, uint64_t> bytes_;  // bytes on disk per change
  uint64_t written_ = 0;
  bool failing_ = false;  // the last write failed: later failures go to the status line only
};

}  // namespace qv
