/*
 * Decodes slide-show pictures on one background thread at the size the view will show them.
 * DecodeSlide reads one file, shrinks it on load and stretches it to the fitted size.
 * TSlideDecoder keeps a wish list set by Want (the current slide and the slides ahead), a queue
 * built from that list, and the pictures already decoded for slides ahead. Run takes one request
 * at a time from the queue. It emits the current picture as Decoded, keeps a picture for a slide
 * ahead until Want asks for it, and drops or cancels one that is no longer wanted. All shared
 * state is guarded by mutex_, and each call to Want rebuilds the queue.
 */
#include "browser/slideshow/slide_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include <QFile>

#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"
#include "image/formats/shrink_on_load.h"
#include "image/view/stretch_layout.h"

namespace qv {

namespace {

// Asks the view's own layout (ComputeLayout with sAlwaysKAR, centred) for the size the picture
// takes in the box.
QSize FittedSize(QSize picture, QSize box) {
  TLayoutInput in;
  in.PW = picture.width();
  in.PH = picture.height();
  in.AW = box.width();
  in.AH = box.height();
  in.Stretch = sAlwaysKAR;
  in.Center = true;
  TLayout l = ComputeLayout(in);
  return QSize(l.DW, l.DH);
}

}  // namespace

QSize SlideDecodeSize(const TSlideRequest& request, QSize full) {
  // Requests without fit, or with an empty box or an empty picture, are decoded at full size.
  if (!request.fit || request.box.isEmpty() || full.isEmpty()) return full;
  // The view truncates its fitted sides, so the fit of a fitted size can come out a pixel
  // smaller; a size the view lays out unchanged needs no display copy.
  QSize size = FittedSize(full, request.box);
  // Fitting is repeated, at most three more times, until the size fits to itself. For example, if
  // one pass turned 933×700 into 933×699, the next pass would check 933×699.
  for (int pass = 0; pass < 3; ++pass) {
    QSize again = FittedSize(size, request.box);
    if (again == size) break;
    size = again;
  }
  return size;
}

TSlidePicture DecodeSlide(const TSlideRequest& request, const std::atomic<bool>* cancel) {
  TSlidePicture out;
  out.request = request;
  const QByteArray local = QFile::encodeName(request.path);
  struct stat st {};
  // Only regular files: a FIFO named like a picture would wait for a writer for ever.
  if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = QStringLiteral("Not a readable file.");
    return out;
  }
  const std::string name = local.toStdString();
  try {
    TFileInfo info;
    if (!GetFileInfo(name, 0, info)) {
      out.error = QStringLiteral("Not a picture of a known format.");
      return out;
    }
    // The height can come back negative, and only its magnitude is used.
    out.full = QSize(info.Info.Width, std::abs(info.Info.Height));
    const QSize wanted = SlideDecodeSize(request, out.full);
    if (wanted.isEmpty()) {
      out.error = QStringLiteral("The picture has no pixels.");
      return out;
    }
    auto graphic = std::make_unique<TPixelGraphic>();
    graphic->ReadWarningAction = pgwaIgnore;
    graphic->OnProgress = [cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
      if (cancel && cancel->load(std::memory_order_relaxed)) abort = true;
    };
    LoadFromFileAtLeast(*graphic, name, wanted.width(), wanted.height());
    graphic->OnProgress = nullptr;
    // A cancelled or empty load returns with neither a picture nor an error. Run decides what a
    // cancel means.
    if ((cancel && cancel->load()) || graphic->Empty()) return out;
    // When the load does not come out at exactly the wanted size, it is stretched precisely into a
    // new graphic of that size. The stretch can also be cancelled.
    if (QSize(graphic->Width(), graphic->Height()) != wanted) {
      auto fitted = std::make_unique<TPixelGraphic>();
      fitted->StretchMode = smPrecise;
      fitted->SetSize(wanted.width(), wanted.height(), 3);
      fitted->OnProgress = [cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
        if (cancel && cancel->load(std::memory_order_relaxed)) abort = true;
      };
      fitted->StretchFrom(*graphic);
      fitted->OnProgress = nullptr;
      if (cancel && cancel->load()) return out;
      graphic = std::move(fitted);
    }
    // The graphic is wrapped in a shared_ptr, so the TSlidePicture can be copied through a queued
    // signal while all copies share one graphic.
    out.picture = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(graphic));
  } catch (const std::exception& e) {
    out.picture.reset();
    out.error = QString::fromStdString(e.what());
  }
  return out;
}

TSlideDecoder::TSlideDecoder(QObject* parent) : QObject(parent) {
  // Registering the type lets TSlidePicture travel through queued connections.
  qRegisterMetaType<qv::TSlidePicture>();
  // The worker is started last, after every member is ready.
  thread_ = std::thread([this] { Run(); });
}

TSlideDecoder::~TSlideDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Must be called with mutex_ held.
bool TSlideDecoder::WantedLocked(const TSlideRequest& r) const {
  if (current_ && *current_ == r) return true;
  return std::find(ahead_.begin(), ahead_.end(), r) != ahead_.end();
}

std::optional<TSlidePicture> TSlideDecoder::Want(const TSlideRequest& current,
                                                 const std::vector<TSlideRequest>& ahead) {
  std::optional<TSlidePicture> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = current;
    ahead_ = ahead;
    // A kept picture for the current slide is returned directly, and current_ is cleared so the
    // worker cannot deliver it a second time.
    auto held = std::find_if(kept_.begin(), kept_.end(),
                             [&](const TSlidePicture& p) { return p.request == current; });
    if (held != kept_.end()) {
      ready = std::move(*held);
      kept_.erase(held);
      // Handed over: a later wish for it is a new decode.
      current_.reset();
    }
    // Kept pictures for slides that are neither current nor ahead are freed.
    std::erase_if(kept_, [this](const TSlidePicture& p) { return !WantedLocked(p.request); });
    queue_.clear();
    auto needed = [this](const TSlideRequest& r) {
      if (running_ && *running_ == r) return false;
      if (std::find(queue_.begin(), queue_.end(), r) != queue_.end()) return false;
      return std::none_of(kept_.begin(), kept_.end(),
                          [&](const TSlidePicture& p) { return p.request == r; });
    };
    // The queue is rebuilt with current first, then the slides ahead in order. It skips the
    // request being decoded, duplicates, kept pictures and entries with an empty path.
    if (current_ && needed(*current_)) queue_.push_back(*current_);
    for (const TSlideRequest& r : ahead_)
      if (!r.path.isEmpty() && needed(r)) queue_.push_back(r);
    // A decode running for a request that is no longer wanted is stopped through cancel_.
    if (running_ && !WantedLocked(*running_)) cancel_ = true;
  }
  wake_.notify_all();
  return ready;
}

void TSlideDecoder::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_.reset();
  ahead_.clear();
  queue_.clear();
  kept_.clear();
  // No notify is needed, since the queue is empty. A running decode is cancelled and then dropped,
  // because nothing wants it any more.
  if (running_) cancel_ = true;
}

bool TSlideDecoder::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // True while a decode runs or requests wait in the queue.
  return running_.has_value() || !queue_.empty();
}

bool TSlideDecoder::Holds(const TSlideRequest& request) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(kept_.begin(), kept_.end(),
                     [&](const TSlidePicture& p) { return p.request == request; });
}

QStringList TSlideDecoder::Started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

int TSlideDecoder::StartedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return startedCount_;
}

void TSlideDecoder::Run() {
  for (;;) {
    TSlideRequest request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      request = queue_.front();
      queue_.pop_front();
      running_ = request;
      // cancel_ is reset for each request, so a cancel meant for the previous decode cannot stop
      // this one. started_ keeps only the last 64 paths.
      cancel_ = false;
      started_ << request.path;
      if (started_.size() > 64) started_.removeFirst();
      ++startedCount_;
    }
    TSlidePicture picture = DecodeSlide(request, &cancel_);
    bool deliver = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.reset();
      if (stopping_) return;
      // The current request is read again after the decode, because Want may have changed it
      // meanwhile.
      const bool isCurrent = current_ && *current_ == request;
      if (cancel_.load()) {
        // Stopped, and wanted again meanwhile: decode it anew.
        if (isCurrent)
          queue_.push_front(request);
        else if (WantedLocked(request))
          queue_.push_back(request);
      } else if (isCurrent) {
        current_.reset();  // handed over
        deliver = true;
      } else if (WantedLocked(request)) {
        kept_.push_back(std::move(picture));
      }
    }
    // Decoded is emitted outside the lock. The picture is not kept, so the receiver holds the only
    // reference.
    if (deliver) emit Decoded(picture);
  }
}

}  // namespace qv
