#include "viewer/navigate/full_screen_steps.h"

#include <QApplication>
#include <QPointer>

#include "image/core/pixel_graphic.h"
#include "image/view/full_screen_view.h"
#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_loader.h"
#include "viewer/frame/frame_form.h"
#include "viewer/navigate/folder_steps.h"
#include "viewer/navigate/navigation.h"
#include "viewer/navigate/preloader.h"

namespace qv {

namespace {

// Returns false for any other key, so the window handles that key itself.
bool StepOfKey(int key, TFolderStep& step) {
  switch (key) {
    case Qt::Key_PageDown: step = TFolderStep::Next; return true;
    case Qt::Key_PageUp:
    case Qt::Key_Backspace: step = TFolderStep::Previous; return true;
    case Qt::Key_Home: step = TFolderStep::First; return true;
    case Qt::Key_End: step = TFolderStep::Last; return true;
    default: return false;
  }
}

// The pictures the full-screen window walks through, and the decode of the one asked for.
class TFullScreenWalk {
 public:
  // shown_ is the picture on screen and wanted_ the one last asked for. They differ while a decode
  // is under way.
  TFullScreenWalk(TAllScrFrm& window, TPreloader* preloader, const QString& file)
      : window_(window), preloader_(preloader), shown_(file), wanted_(file) {}
  ~TFullScreenWalk() {
    // A decode still pending is cancelled when the walk ends, since its callback captures `this`.
    if (load_) load_->Cancel();
  }

  bool Key(int key) {
    TFolderStep step;
    if (!StepOfKey(key, step)) return false;
    // A quick second press steps on from the picture still loading.
    const QString target = PictureAtStep(wanted_, step);
    if (!target.isEmpty()) Go(target);
    return true;
  }
  const QString& Shown() const { return shown_; }

 private:
  void Go(const QString& target) {
    wanted_ = target;
    // Only one decode runs at a time: the earlier target is cancelled before a new one starts.
    if (load_) load_->Cancel();
    load_.reset();
    if (preloader_) {
      // A picture already decoded by the preloader is shown at once, with no worker.
      if (std::unique_ptr<TPixelGraphic> picture = preloader_->Take(target))
        return Show(target, std::move(picture));
    }
    load_ = std::make_unique<TImageLoad>(&window_, target.toStdString(), nullptr,
                                         [this, target](TLoadResult& r) {
                                           load_.reset();
                                           // A result is shown only if it decoded and is still the
                                           // target. A failed decode leaves the current picture on
                                           // screen.
                                           if (r.Image && target == wanted_)
                                             Show(target, std::move(r.Image));
                                         });
  }
  void Show(const QString& file, std::unique_ptr<TPixelGraphic> picture) {
    window_.Image1().AdoptLoadedPixelGraphic(std::move(picture), file.toStdString());
    shown_ = file;
    // The preloader then decodes the neighbours of the new picture.
    if (preloader_) preloader_->Follow(file);
  }

  TAllScrFrm& window_;
  TPreloader* preloader_;
  QString shown_, wanted_;
  std::unique_ptr<TImageLoad> load_;
};

}  // namespace

void ShowFullScreenOfFolder(TFrameForm& frame, TEditForm& document) {
  // If the document closes while the modal window runs, d becomes null and the final step is
  // skipped.
  QPointer<TEditForm> d(&document);
  std::unique_ptr<TPixelGraphic> copy = document.View().PixelGraphicCopy();
  if (!copy) return;
  std::unique_ptr<TAllScrFrm> window;
  {
    // Restore puts the cursor back when the block ends, even if building the window throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    window = std::make_unique<TAllScrFrm>(document.window());
    window->Image1().AdoptPixelGraphic(std::move(copy));
  }
  auto* preloader = frame.findChild<TPreloader*>(QStringLiteral("qvPreloader"));
  const QString start = document.FileName();
  std::unique_ptr<TFullScreenWalk> walk;
  // A document without a file gets no walk, and its keys are not hooked.
  if (!start.isEmpty()) {
    walk = std::make_unique<TFullScreenWalk>(*window, preloader, start);
    // The raw pointer stays valid because walk lives until the end of this function, past
    // ShowModal.
    window->OnKey = [w = walk.get()](int key) { return w->Key(key); };
  }
  window->ShowModal();
  // Nothing follows if no step was taken, if the walk came back to the start picture, or if the
  // document is gone. Otherwise the picture on screen is copied for the document.
  if (!walk || walk->Shown() == start || !d) return;
  // The document follows to the picture the person stopped on, without decoding it again.
  ShowPictureInDocument(frame, *d, walk->Shown(), window->Image1().PixelGraphicCopy());
}

}  // namespace qv
