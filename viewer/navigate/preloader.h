// TPreloader: once a document shows a picture, the next and previous pictures of its folder
// are decoded on workers, so a step to them shows at once. Held within a byte budget; a move
// elsewhere cancels the decodes and drops the pictures no longer beside the one shown.
// Pictures are decoded whole, as Open decodes them: the document edits what it shows.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

namespace qv {

class TEditForm;
class TImageLoad;
class TPixelGraphic;

constexpr uint64_t kPreloadBudgetBytes = 512ull << 20;

class TPreloader : public QObject {
  Q_OBJECT

 public:
  explicit TPreloader(QObject* parent, uint64_t budget = kPreloadBudgetBytes);
  ~TPreloader() override;

  // The pictures beside `fileName` are wanted now; others are cancelled or dropped.
  void Follow(const QString& fileName);
  // The decoded picture of `fileName` when it is ready and the file unchanged since; taken
  // out of the cache. Null otherwise.
  std::unique_ptr<TPixelGraphic> Take(const QString& fileName);
  bool Ready(const QString& fileName) const;
  uint64_t BytesHeld() const { return held_; }

 private:
  struct TEntry {
    std::unique_ptr<TImageLoad> Load;        // while decoding
    std::unique_ptr<TPixelGraphic> Picture;  // once decoded
    QDateTime Modified;
    qint64 Size = 0;
    uint64_t Bytes = 0;
  };
  void Drop(const QString& fileName);

  uint64_t budget_;
  uint64_t held_ = 0;
  QHash<QString, std::shared_ptr<TEntry>> entries_;
};

}  // namespace qv
