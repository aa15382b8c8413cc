/*
 * Keeps thumbnail cell pictures in a least-recently-used list with the newest at the front, plus a
 * hash from each key to its list node. Find moves a hit to the front; Insert puts the new entry at
 * the front and then drops entries from the back until the summed costs fit the budget.
 */
#include "browser/thumbs/cell_cache.h"

namespace qv {

size_t qHash(const TCellKey& key, size_t seed) {
  return ::qHash(key.path, seed) ^ ::qHash(key.modifiedNs, seed) ^
         ::qHash(key.area.width() * 4099 + key.area.height(), seed);
}

TCellCache::TCellCache(qint64 budgetBytes) : budget_(budgetBytes) {}

qint64 TCellCache::CostOf(const TCellPicture& p) {
  // The picture's pixels plus the bookkeeping of an entry.
  return p.picture.sizeInBytes() + 256;
}

std::optional<TCellPicture> TCellCache::Find(const TCellKey& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // splice relinks the node without copying it, so the iterators stored in index_ stay valid.
  items_.splice(items_.begin(), items_, it.value());
  return items_.front().picture;
}

void TCellCache::Insert(const TCellKey& key, TCellPicture picture) {
  auto it = index_.find(key);
  if (it != index_.end()) {
    bytes_ -= it.value()->cost;
    items_.erase(it.value());
    index_.erase(it);
  }
  qint64 cost = CostOf(picture);
  // A picture costing more than the whole budget is not kept, and any older entry under this key
  // is already gone.
  if (cost > budget_) return;
  items_.push_front(Item{key, std::move(picture), cost});
  index_.insert(key, items_.begin());
  bytes_ += cost;
  // The entry just added is at the front, so it is dropped last, and only if it alone exceeds the
  // budget.
  while (bytes_ > budget_ && !items_.empty()) {
    bytes_ -= items_.back().cost;
    index_.remove(items_.back().key);
    items_.pop_back();
  }
}

void TCellCache::Clear() {
  items_.clear();
  index_.clear();
  bytes_ = 0;
}

}  // namespace qv
