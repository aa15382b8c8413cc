// The undo states of one document as its worker keeps them. The store holds a shadow: its own
// copy of the picture as the history last left it. From the shadow and the new picture it
// works out what each change needs to be gone back over: nothing for a mirror (it is its own
// inverse), the changed rectangle for a local change, the whole picture for a change of size
// or colours. Those pieces go into files of the private folder; the way forward again is
// written only when a change is undone. Every method runs on the undo worker.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/private_temp_dir.h"
#include "viewer/edit/undo_raster.h"

namespace qv {

class TPixelGraphic;

enum class TChangeKind { ckSame, ckMirrorLeftRight, ckMirrorTopBottom, ckArea, ckWhole };

// The shown picture for a worker: read-only memory that the window keeps unchanged and alive
// until the task that reads it has ended.
struct TUndoSource {
  TRaster Raster;
  TLook Look;
};

struct TStoreResult {
  bool Ok = true;
  std::string Error;        // for the person: why a state could not be written or read
  bool RedoLost = false;    // an undo could not keep the way forward
  bool ShadowLost = false;  // the store no longer knows the picture: start afresh
  TChangeKind Kind = TChangeKind::ckSame;
  uint64_t Bytes = 0;                    // held on disk for this change now
  uint64_t Written = 0;                  // written by this call
  std::unique_ptr<TPixelGraphic> Image;  // Undo and Redo: the picture to show
};

class TUndoStore {
 public:
  TUndoStore(const QString& folder, uint64_t documentId);
  ~TUndoStore();  // deletes the files it made
  TUndoStore(const TUndoStore&) = delete;
  TUndoStore& operator=(const TUndoStore&) = delete;

  // A new picture: the shadow becomes a copy of it; no change is held.
  bool Reset(const TUndoSource& source);
  // Records change `state`, from the shadow to `source`.
  TStoreResult Record(int64_t state, const TUndoSource& source);
  // From `state` back to the one before, and forward again.
  TStoreResult Undo(int64_t state);
  TStoreResult Redo(int64_t state);
  // Forgets change `state` and deletes its files; DropAll forgets every change.
  void Drop(int64_t state);
  void DropAll();

  bool HasShadow() const { return shadow_ != nullptr; }
  const TPixelGraphic* Shadow() const { return shadow_.get(); }
  // Full paths of the files held now, oldest change first.
  QStringList Files() const;

 private:
  struct TDelta {
    TChangeKind Kind = TChangeKind::ckSame;
    TPixelRect Area;
    QString Before, After;
    uint64_t Bytes = 0;
  };

  TChangeKind Compare(const TUndoSource& source, TPixelRect& area) const;
  // Writes a picture into a new file of ours; the file's size, or raises.
  uint64_t Write(TPixelGraphic& graphic, QString& fileName);
  // Reads a piece or a whole picture back; raises when the file is gone or damaged.
  std::unique_ptr<TPixelGraphic> Read(const QString& fileName) const;
  void PutPiece(const TDelta& d, const QString& fileName);
  // Undo (`back`) or Redo of one state.
  TStoreResult Step(int64_t state, bool back);
  void KeepWayForward(TDelta& d, TStoreResult& r);
  std::unique_ptr<TPixelGraphic> ShownCopy() const;
  void Remove(const TDelta& d) const;

  TPrivateTempDir dir_;
  uint64_t document_;
  int nextFile_ = 0;
  std::unique_ptr<TPixelGraphic> shadow_;
  TLook look_;
  std::map<int64_t, TDelta> deltas_;
};

}  // namespace qv
