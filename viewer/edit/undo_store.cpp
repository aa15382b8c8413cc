/*
 * Keeps a shadow copy of the document's picture and, for each recorded state, the files needed to
 * go back over that change and, once it is undone, forward again. Record compares the shadow with
 * the new picture through Compare, writes the shadow's old pixels (a rectangle or the whole
 * picture) to a file, then brings the shadow up to the new picture. Undo and Redo go through Step,
 * which either puts a file's pixels back into the shadow or mirrors the area again, and then hands
 * out a copy of the shadow. Reset must run before Record so that a shadow exists; once the shadow
 * is lost, the next Record starts afresh instead of recording. Files are removed by Drop, DropAll
 * or the destructor.
 */
#include "viewer/edit/undo_store.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <new>
#include <stdexcept>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

bool IsMirror(TChangeKind k) {
  return k == TChangeKind::ckMirrorLeftRight || k == TChangeKind::ckMirrorTopBottom;
}

// A bad_alloc's own text is replaced by a message meant for the person; any other exception's text
// is passed through as it is.
std::string Reason(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Not enough memory";
  return e.what();
}

}  // namespace

TUndoStore::TUndoStore(const QString& folder, uint64_t documentId)
    : dir_(folder), document_(documentId) {}

TUndoStore::~TUndoStore() {
  DropAll();
}

// Held changes and their files go first, so a failed copy leaves neither a shadow nor a history.
// The old shadow is released before the new one is made, so the two copies never exist at once.
bool TUndoStore::Reset(const TUndoSource& source) {
  DropAll();
  shadow_.reset();
  try {
    shadow_ = MakeGraphic(source.Raster, source.Look);
    look_ = source.Look;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A different size or any different look setting makes the change whole. Otherwise the differing
// rectangle decides between no change, a mirror and a local change.
TChangeKind TUndoStore::Compare(const TUndoSource& source, TPixelRect& area) const {
  const TRaster before = RasterOf(*shadow_);
  if (before.Width != source.Raster.Width || before.Height != source.Raster.Height ||
      !(look_ == source.Look))
    return TChangeKind::ckWhole;
  area = DifferingArea(before, source.Raster);
  if (area.Empty()) return TChangeKind::ckSame;
  // Top-bottom first: it compares whole rows, so a change that is no mirror fails fast.
  if (IsMirrorOf(before, source.Raster, area, false)) return TChangeKind::ckMirrorTopBottom;
  if (IsMirrorOf(before, source.Raster, area, true)) return TChangeKind::ckMirrorLeftRight;
  return TChangeKind::ckArea;
}

// Example: a 10 x 10 stroke at (40, 30) gives ckArea with that rectangle. The shadow's old 10 x 10
// pixels go to a file as Before, and the new pixels are then copied into the shadow.
TStoreResult TUndoStore::Record(int64_t state, const TUndoSource& source) {
  TStoreResult r;
  if (!shadow_) {
    // Nothing to compare with after an earlier failure: the picture becomes the start again.
    r.Ok = false;
    Reset(source);
    r.ShadowLost = !shadow_;
    return r;
  }
  TDelta d;
  try {
    d.Kind = Compare(source, d.Area);
    if (d.Kind == TChangeKind::ckArea) {
      std::unique_ptr<TPixelGraphic> piece =
          ExtractArea(RasterOf(*shadow_), shadow_->BitCountNum(), d.Area);
      d.Bytes = Write(*piece, d.Before);
    } else if (d.Kind == TChangeKind::ckWhole) {
      d.Bytes = Write(*shadow_, d.Before);
    }
    r.Written = d.Bytes;
  } catch (const std::exception& e) {
    r.Ok = false;
    r.Error = Reason(e);
  }
  r.Kind = d.Kind;
  r.Bytes = d.Bytes;
  // Only a change whose file was written is kept. A failed one has no entry, so a later Undo of
  // that state reports it as no longer held.
  if (r.Ok) deltas_[state] = d;
  // The shadow follows the picture whether or not the way back could be kept.
  try {
    switch (d.Kind) {
      case TChangeKind::ckSame:
        break;
      case TChangeKind::ckMirrorLeftRight:
      case TChangeKind::ckMirrorTopBottom:
        MirrorArea(*shadow_, d.Area, d.Kind == TChangeKind::ckMirrorLeftRight);
        break;
      case TChangeKind::ckArea:
        CopyPixels(*shadow_, d.Area.Left, d.Area.Top, source.Raster, d.Area.Left, d.Area.Top,
                   d.Area.Width, d.Area.Height);
        break;
      case TChangeKind::ckWhole:
        shadow_.reset();
        shadow_ = MakeGraphic(source.Raster, source.Look);
        look_ = source.Look;
        break;
    }
  } catch (const std::exception& e) {
    // With the shadow gone, the next Record only resets, and the entry just stored for this state
    // is dropped with its file.
    shadow_.reset();
    r.ShadowLost = true;
    r.Ok = false;
    if (r.Error.empty()) r.Error = Reason(e);
    Drop(state);
  }
  return r;
}

TStoreResult TUndoStore::Undo(int64_t state) {
  return Step(state, true);
}

TStoreResult TUndoStore::Redo(int64_t state) {
  return Step(state, false);
}

// The way forward is what the shadow shows before an Undo; written once, the first time.
void TUndoStore::KeepWayForward(TDelta& d, TStoreResult& r) {
  // Mirrors and unchanged states need no file. An After file that already exists is reused by
  // every later Undo of the same state.
  if (!d.After.isEmpty() || (d.Kind != TChangeKind::ckArea && d.Kind != TChangeKind::ckWhole))
    return;
  try {
    uint64_t bytes;
    if (d.Kind == TChangeKind::ckArea) {
      auto piece = ExtractArea(RasterOf(*shadow_), shadow_->BitCountNum(), d.Area);
      bytes = Write(*piece, d.After);
    } else {
      bytes = Write(*shadow_, d.After);
    }
    // Bytes grows to cover both files of the state.
    d.Bytes += bytes;
    r.Written = bytes;
  } catch (const std::exception& e) {
    // A failed write leaves no After name, so the Undo still goes ahead but a later Redo of this
    // state raises.
    d.After.clear();
    r.RedoLost = true;
    r.Error = Reason(e);
  }
}

// Undo first saves the shadow as the way forward and then puts back the Before file; Redo puts
// back the After file. A mirror is undone and redone by mirroring the same area again, with no
// file involved.
TStoreResult TUndoStore::Step(int64_t state, bool back) {
  TStoreResult r;
  auto it = deltas_.find(state);
  if (it == deltas_.end() || !shadow_) {
    r.Ok = false;
    r.Error = back ? "The undo state is no longer held" : "The redo state is no longer held";
    return r;
  }
  TDelta& d = it->second;
  r.Kind = d.Kind;
  try {
    if (back) KeepWayForward(d, r);
    if (IsMirror(d.Kind)) {
      MirrorArea(*shadow_, d.Area, d.Kind == TChangeKind::ckMirrorLeftRight);
    } else if (d.Kind != TChangeKind::ckSame) {
      if (!back && d.After.isEmpty()) throw std::runtime_error("The redo state was never written");
      PutPiece(d, back ? d.Before : d.After);
    }
    // The caller gets its own copy, so the shadow is never handed out.
    r.Image = ShownCopy();
  } catch (const std::exception& e) {
    r.Ok = false;
    r.Error = Reason(e);
    r.Image.reset();
  }
  r.Bytes = d.Bytes;
  return r;
}

// Reads first, so a missing or damaged file leaves the shadow as it was.
void TUndoStore::PutPiece(const TDelta& d, const QString& fileName) {
  std::unique_ptr<TPixelGraphic> piece = Read(fileName);
  // A whole picture replaces the shadow and brings its own look, so look_ is taken from it for the
  // next Compare.
  if (d.Kind == TChangeKind::ckWhole) {
    shadow_ = std::move(piece);
    look_ = LookOf(*shadow_);
    return;
  }
  // A rectangle is checked against its recorded area and against the shadow's size and depth
  // before any pixel is copied.
  if (piece->Width() != d.Area.Width || piece->Height() != d.Area.Height ||
      piece->BitCountNum() != shadow_->BitCountNum() ||
      d.Area.Left + d.Area.Width > shadow_->Width() ||
      d.Area.Top + d.Area.Height > shadow_->Height())
    throw std::runtime_error("The undo state file does not fit the picture");
  CopyPixels(*shadow_, d.Area.Left, d.Area.Top, RasterOf(*piece), 0, 0, d.Area.Width,
             d.Area.Height);
}

// Assign is given the shadow's pointer; Step calls this only while a shadow exists.
std::unique_ptr<TPixelGraphic> TUndoStore::ShownCopy() const {
  auto copy = std::make_unique<TPixelGraphic>();
  copy->Assign(shadow_.get());
  return copy;
}

uint64_t TUndoStore::Write(TPixelGraphic& graphic, QString& fileName) {
  QString name;
  // A name still taken (a file left by a viewer that ended badly) is passed over.
  do {
    name = dir_.StateFileName(document_, nextFile_++);
  } while (QFileInfo(name).exists() || QFileInfo(name).isSymLink());
  // The folder is checked before each file is saved; if it cannot be used, nothing is written and
  // the call raises.
  if (!dir_.Prepare()) throw std::runtime_error("The private temporary folder cannot be used");
  dir_.SaveState(graphic, name);
  fileName = name;
  // The size is read back from the written file, and it is what Bytes and Written report.
  return uint64_t(QFileInfo(name).size());
}

std::unique_ptr<TPixelGraphic> TUndoStore::Read(const QString& fileName) const {
  auto g = std::make_unique<TPixelGraphic>();
  dir_.LoadState(*g, fileName);
  return g;
}

void TUndoStore::Remove(const TDelta& d) const {
  if (!d.Before.isEmpty()) QFile::remove(d.Before);
  if (!d.After.isEmpty()) QFile::remove(d.After);
}

void TUndoStore::Drop(int64_t state) {
  auto it = deltas_.find(state);
  if (it == deltas_.end()) return;
  Remove(it->second);
  deltas_.erase(it);
}

void TUndoStore::DropAll() {
  for (const auto& [state, d] : deltas_) Remove(d);
  deltas_.clear();
}

// std::map orders entries by state number, so files come out in increasing state order, each
// Before ahead of its After.
QStringList TUndoStore::Files() const {
  QStringList out;
  for (const auto& [state, d] : deltas_) {
    if (!d.Before.isEmpty()) out << d.Before;
    if (!d.After.isEmpty()) out << d.After;
  }
  return out;
}

}  // namespace qv
