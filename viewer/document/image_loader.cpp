#include "viewer/document/image_loader.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>
#include <chrono>
#include <exception>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Posts to the context's thread; dropped when the context is gone by then.
template <class F>
void Post(const QPointer<QObject>& context, F&& f) {
  if (QObject* c = context.data()) QMetaObject::invokeMethod(c, std::forward<F>(f), Qt::QueuedConnection);
}

}  // namespace

TImageLoad::TImageLoad(QObject* context, const std::string& fileName, Progress progress, Done done)
    : cancel_(std::make_shared<std::atomic<bool>>(false)) {
  QPointer<QObject> ctx(context);
  auto cancel = cancel_;
  QThreadPool::globalInstance()->start(QRunnable::create([ctx, cancel, fileName, progress, done] {
    auto result = std::make_shared<TLoadResult>();
    auto image = std::make_unique<TPixelGraphic>();
    // No message box can open on a worker: reader warnings are not questions here.
    image->ReadWarningAction = pgwaIgnore;
    int lastPercent = -1;
    // A bar a person can follow moves 25 times a second at most; a post for each percent
    // would keep the GUI thread painting it while the decode needs the cores.
    auto lastPost = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    image->OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      if (cancel->load()) abort = true;
      int percent = max > 0 ? static_cast<int>(int64_t(step) * 100 / max) : 0;
      if (percent == lastPercent || !progress) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastPost < std::chrono::milliseconds(40)) return;
      lastPost = now;
      lastPercent = percent;
      Post(ctx, [ctx, progress, percent] {
        if (ctx) progress(percent);
      });
    };
    try {
      image->LoadFromFile(fileName);
      image->OnProgress = nullptr;
      if (cancel->load()) result->Canceled = true;
      else result->Image = std::move(image);
    } catch (const std::exception& e) {
      result->Canceled = cancel->load();
      result->Error = e.what();
    }
    Post(ctx, [ctx, result, done] {
      if (ctx) done(*result);
    });
  }));
}

}  // namespace qv
