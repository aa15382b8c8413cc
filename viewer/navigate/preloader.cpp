/*
 * Caches decoded neighbours of the picture on screen. Follow records up to two wanted paths, drops
 * entries no longer wanted and restarts a single-shot timer. When the timer fires, StartDecodes
 * creates an entry for each new path, stamped with the file's time and size, with an optional
 * display copy and a decode whose callback keeps the picture while the byte budget allows. Take
 * hands a picture out and drops its entry. held_ is always the sum of Bytes over the entries.
 */
#include "viewer/navigate/preloader.h"

#include <QFileInfo>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/image_loader.h"
#include "viewer/navigate/folder_steps.h"

namespace qv {

TPreloader::TPreloader(QObject* parent, uint64_t budget) : QObject(parent), budget_(budget) {
  // Other code finds the preloader by this object name with findChild.
  setObjectName(QStringLiteral("qvPreloader"));
  start_.setSingleShot(true);
  start_.setInterval(kStartDelayMs);
  connect(&start_, &QTimer::timeout, this, &TPreloader::StartDecodes);
}

TPreloader::~TPreloader() {
  for (auto& e : entries_)
    if (e->Load) e->Load->Cancel();
}

void TPreloader::Drop(const QString& fileName) {
  auto it = entries_.find(fileName);
  if (it == entries_.end()) return;
  if ((*it)->Load) (*it)->Load->Cancel();
  // Bytes stays 0 until a decode is stored, so dropping a pending decode leaves held_ unchanged.
  held_ -= (*it)->Bytes;
  entries_.erase(it);
}

void TPreloader::Follow(const QString& fileName, TPGImage* view) {
  wanted_.clear();
  for (TFolderStep step : {TFolderStep::Next, TFolderStep::Previous}) {
    QString p = PictureAtStep(fileName, step);
    if (!p.isEmpty()) wanted_.append(p);
  }
  // keys() is a copy, so Drop can erase entries while this loop runs.
  for (const QString& key : entries_.keys())
    if (!wanted_.contains(key)) Drop(key);
  view_ = view;
  // Each Follow restarts the delay, so pictures passed over faster than 120 ms never start a
  // decode.
  start_.start();
}

void TPreloader::StartDecodes() {
  const TPGImage* view = view_.data();
  for (const QString& path : wanted_) {
    // Entries already decoding or held are kept, not decoded again.
    if (entries_.contains(path)) continue;
    auto entry = std::make_shared<TEntry>();
    QFileInfo info(path);
    entry->Modified = info.lastModified();
    entry->Size = info.size();
    if (view) entry->Fitted = view->FittedCopyOf(path.toStdString());
    entries_.insert(path, entry);
    std::weak_ptr<TEntry> weak = entry;
    entry->Load = std::make_unique<TImageLoad>(
        this, path.toStdString(), nullptr, [this, weak, path](TLoadResult& r) {
          auto e = weak.lock();
          // The map must still hold this very entry: a path dropped and wanted again gets a new
          // entry, and the old decode's result is ignored.
          if (!e || entries_.value(path) != e) return;  // dropped meanwhile
          e->Load.reset();
          if (r.Canceled || !r.Image) {
            entries_.remove(path);
            return;
          }
          // Cost is rows times row bytes: 4000 rows of 18,000 bytes count 72,000,000 bytes.
          const uint64_t bytes = uint64_t(r.Image->Height()) *
                                 RowBytes(r.Image->Width(), BitCountOf(r.Image->BitCountNum()));
          // A picture that would pass the budget is discarded, and its entry removed so a later
          // Follow can try again.
          if (held_ + bytes > budget_) {
            entries_.remove(path);
            return;
          }
          e->Bytes = bytes;
          held_ += bytes;
          e->Picture = std::move(r.Image);
        });
  }
}

bool TPreloader::Idle() const {
  // A pending start counts as busy, even before any decode exists.
  if (start_.isActive()) return false;
  for (const auto& e : entries_)
    if (e->Load) return false;
  return true;
}

bool TPreloader::Ready(const QString& fileName) const {
  auto e = entries_.value(fileName);
  return e && e->Picture;
}

std::unique_ptr<TPixelGraphic> TPreloader::Take(const QString& fileName,
                                                std::shared_future<TReducedPicture>* fitted) {
  auto e = entries_.value(fileName);
  if (!e || !e->Picture) return nullptr;
  QFileInfo info(fileName);
  std::unique_ptr<TPixelGraphic> picture = std::move(e->Picture);
  // A file with another time or size since the decode is taken as changed, and its decoded picture
  // is thrown away.
  const bool same = info.lastModified() == e->Modified && info.size() == e->Size;
  if (same && fitted) *fitted = e->Fitted;
  // The entry is dropped either way, so a second Take of the same file returns null.
  Drop(fileName);
  return same ? std::move(picture) : nullptr;
}

}  // namespace qv
