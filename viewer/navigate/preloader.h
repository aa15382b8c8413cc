// TPreloader: once a document shows a picture, the next and previous pictures of its folder
// are decoded on workers, so a step to them shows at once. Held within a byte budget; a move
// elsewhere cancels the decodes and drops the pictures no longer beside the one shown.
// Pictures are decoded whole, as Open decodes them: the document edits what it shows. Beside
// each, the reduced decode the document's fitted view shows is made at its size, so a step
// paints at once instead of shrinking 24 megapixels first.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <future>
#include <memory>

#include "image/view/paint_worker.h"

namespace qv {

class TEditForm;
class TImageLoad;
class TPGImage;
class TPixelGraphic;

constexpr uint64_t kPreloadBudgetBytes = 512ull << 20;

class TPreloader : public QObject {
  Q_OBJECT

 public:
  explicit TPreloader(QObject* parent, uint64_t budget = kPreloadBudgetBytes);
  ~TPreloader() override;

  // The pictures beside `fileName` are wanted now; others are cancelled or dropped at once.
  // Their decodes start a moment later, so the picture just shown gets its display copy
  // first and pictures passed over quickly cost nothing; with a `view`, their display
  // copies are made for it.
  void Follow(const QString& fileName, TPGImage* view = nullptr);
  // The decoded picture of `fileName` when it is ready and the file unchanged since; taken
  // out of the cache, with its display copy in `fitted` when asked. Null otherwise.
  std::unique_ptr<TPixelGraphic> Take(const QString& fileName,
                                      std::shared_future<TReducedPicture>* fitted = nullptr);
  bool Ready(const QString& fileName) const;
  // No decode is under way or about to start.
  bool Idle() const;
  uint64_t BytesHeld() const { return held_; }

 private:
  struct TEntry {
    std::unique_ptr<TImageLoad> Load;        // while decoding
    std::unique_ptr<TPixelGraphic> Picture;  // once decoded
    std::shared_future<TReducedPicture> Fitted;
    QDateTime Modified;
    qint64 Size = 0;
    uint64_t Bytes = 0;
  };
  void Drop(const QString& fileName);
  void StartDecodes();

  // Long enough for the shown picture's display copy, shorter than anyone takes to look.
  static constexpr int kStartDelayMs = 120;

  uint64_t budget_;
  uint64_t held_ = 0;
  QHash<QString, std::shared_ptr<TEntry>> entries_;
  QStringList wanted_;
  QPointer<TPGImage> view_;
  QTimer start_;
};

}  // namespace qv
