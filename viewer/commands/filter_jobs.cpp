/*
 * Provides the pixel helpers used by filter and effect jobs. They cut a region into a 24-bit copy,
 * write such a copy back, clip a selection to the image, and apply a colour filter, a convolution
 * or an effect to either the whole image or the region. TProgressLink forwards a graphic's
 * progress events to the job's callback only while the link's scope lasts.
 */
#include "viewer/commands/filter_jobs.h"

#include "effects/bitmap_view.h"
#include "image/core/pixel_graphic.h"
#include "image/filters/apply_filter.h"
#include "image/filters/pg_filter.h"

namespace qv {

namespace {

// Routes a graphic's progress events to the job's progress while `target` works.
class TProgressLink {
 public:
  // With no callback, OnProgress is left as it was, but the destructor still clears it.
  TProgressLink(TPixelGraphic& target, const TFilterProgress& progress) : target_(target) {
    if (progress)
      target.OnProgress = [progress](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
        progress(step, max, abort);
      };
  }
  // Cleared so the stored lambda, which holds a copy of the callback, cannot be called after the
  // work ends.
  ~TProgressLink() { target_.OnProgress = nullptr; }

 private:
  TPixelGraphic& target_;
};

}  // namespace

std::unique_ptr<TPixelGraphic> SelectionImage(TPixelGraphic& image, const QRect& rect) {
  auto part = std::make_unique<TPixelGraphic>();
  // The 3 is the 24-bit depth that every copy made here uses.
  part->SetSize(rect.width(), rect.height(), 3);
  part->CopyRect(0, 0, rect.width(), rect.height(), image, rect.left(), rect.top());
  return part;
}

void PutSelectionImage(TPixelGraphic& image, const QRect& rect, TPixelGraphic& part) {
  // Clamped to the smaller size: a 30x20 part written into a 40x40 rectangle copies 30x20 pixels.
  image.CopyRect(rect.left(), rect.top(), std::min(rect.width(), part.Width()),
                 std::min(rect.height(), part.Height()), part, 0, 0);
}

QRect EffectiveRegion(const TPixelGraphic& image, const QRect& selection) {
  // On a 50x50 image, a selection at (40,40) of size 30x30 gives (40,40) of size 10x10. A
  // selection wholly outside the image gives an empty rectangle, which means the whole image.
  return selection.intersected(QRect(0, 0, image.Width(), image.Height()));
}

void ApplyColorFilterTo(TPixelGraphic& image, TPGFilter& filter, const QRect& selection,
                        const TFilterProgress& progress) {
  QRect region = EffectiveRegion(image, selection);
  // The whole image is filtered in place, with the same graphic as both target and source.
  if (region.isEmpty()) {
    TProgressLink link(image, progress);
    ApplyFilter(image, filter, image);
    return;
  }
  std::unique_ptr<TPixelGraphic> part = SelectionImage(image, region);
  {
    // The link is scoped so progress is unhooked before the write-back.
    TProgressLink link(*part, progress);
    ApplyFilter(*part, filter, *part);
  }
  PutSelectionImage(image, region, *part);
}

std::unique_ptr<TPixelGraphic> ApplyConvFilterTo(TPixelGraphic& image, TPGFilter& filter,
                                                 const QRect& selection,
                                                 const TFilterProgress& progress) {
  QRect region = EffectiveRegion(image, selection);
  // Without a region, part stays null and the whole image is the source.
  std::unique_ptr<TPixelGraphic> part = region.isEmpty() ? nullptr : SelectionImage(image, region);
  TPixelGraphic& source = part ? *part : image;
  auto target = std::make_unique<TPixelGraphic>();
  // The target is sized to the source at 24 bits, so a region's result matches the region exactly.
  target->SetSize(source.Width(), source.Height(), 3);
  {
    TProgressLink link(*target, progress);
    ApplyFilter(*target, filter, source);
  }
  // Whole image: the new picture is returned for the caller to use as the replacement.
  if (!part) return target;
  PutSelectionImage(image, region, *target);
  return nullptr;
}

void ApplyEffectTo(TPixelGraphic& image, const TEffectSpec& spec, const TEffectSettings& settings,
                   const QRect& selection, std::unique_ptr<TPixelGraphic> result) {
  QRect region = EffectiveRegion(image, selection);
  if (region.isEmpty()) {
    // A preview result of exactly the image's size is copied in as it is. Any other result is
    // ignored and the effect runs on the image.
    if (result && result->Width() == image.Width() && result->Height() == image.Height()) {
      Copy24(image, *result);
      return;
    }
    RunEffect(spec, image, settings);
    return;
  }
  // A missing result, or one whose size differs from the region, is replaced by a fresh copy of
  // the region with the effect run on it. A 100x50 preview for a 100x50 region is used unchanged.
  if (!result || result->Width() != region.width() || result->Height() != region.height()) {
    result = SelectionImage(image, region);
    RunEffect(spec, *result, settings);
  }
  PutSelectionImage(image, region, *result);
}

}  // namespace qv
