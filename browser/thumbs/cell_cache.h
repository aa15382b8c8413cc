// TCellCache: the thumbnail cell pictures in memory, most recently used kept, within a byte
// budget, so scrolling through thousands of files holds a bounded amount of memory.
#pragma once

#include <cstdint>
#include <list>
#include <optional>

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

namespace qv {

struct TCellKey {
  QString path;
  int64_t modifiedNs = 0;  // a changed file is another picture
  QSize area;
  bool operator==(const TCellKey& o) const {
    return path == o.path && modifiedNs == o.modifiedNs && area == o.area;
  }
};
size_t qHash(const TCellKey& key, size_t seed = 0);

struct TCellPicture {
  QImage picture;  // null for a file that cannot be read
  QSize original;
  bool failed = false;
};

class TCellCache {
 public:
  explicit TCellCache(qint64 budgetBytes = qint64(64) << 20);

  std::optional<TCellPicture> Find(const TCellKey& key);  // marks it as used
  bool Contains(const TCellKey& key) const { return index_.contains(key); }
  void Insert(const TCellKey& key, TCellPicture picture);
  void Clear();

  qint64 Bytes() const { return bytes_; }
  qint64 Budget() const { return budget_; }
  int Count() const { return int(index_.size()); }

 private:
  static qint64 CostOf(const TCellPicture& p);
  struct Item {
    TCellKey key;
    TCellPicture picture;
    qint64 cost;
  };
  std::list<Item> items_;  // front: most recent
  QHash<TCellKey, std::list<Item>::iterator> index_;
  qint64 budget_;
  qint64 bytes_ = 0;
};

}  // namespace qv
