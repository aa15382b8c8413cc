/*
 * Plans and runs the live effect preview off the GUI thread. PlanEffectPreview picks one of three
 * plans from the region and preview sizes, and PreviewSettings turns the settings into that plan's
 * pixels. TEffectPreview keeps the current plan and a cached start picture. Each Request, and each
 * Stretch change that alters the plan after a request, bumps a generation and posts one job to the
 * worker. The job builds or reuses the start picture, runs the effect on a copy and, for an exact
 * plan, keeps a second copy; only the latest generation's result is shown.
 */
#include "effects/dialogs/effect_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/core/pixel_graphic.h"
#include "image/filters/dialogs/filter_preview.h"
#include "image/view/pg_image.h"

namespace qv {

namespace {

// Scale is left out because it follows from kind, used part and size.
bool SamePlan(const TEffectPreviewPlan& a, const TEffectPreviewPlan& b) {
  return a.Kind == b.Kind && a.Source == b.Source && a.Size == b.Size;
}

// Scales a pixel length by k, rounding the magnitude and keeping the sign, so a non-zero length
// never becomes 0. Example: 10 at 0.25 gives 2.5, rounded to 3; -1 at 0.1 rounds to 0, is raised
// to 1 and gives -1.
int ScaleLength(int v, double k) {
  if (v == 0) return 0;
  int r = std::max(1, static_cast<int>(std::lround(std::abs(static_cast<double>(v)) * k)));
  return v < 0 ? -r : r;
}

// The picture the preview starts from: `region` of `picture`, as the plan says, in 24 bits.
std::shared_ptr<TPixelGraphic> MakeSource(TPixelGraphic& picture, const QRect& region,
                                          const TEffectPreviewPlan& plan) {
  auto source = std::make_shared<TPixelGraphic>();
  source->SetSize(plan.Size.width(), plan.Size.height(), 3);
  if (plan.Size.isEmpty()) return source;
  // The plan's Source is relative to the region, so it is moved by the region's corner into the
  // picture's pixels.
  QRect from = plan.Source.translated(region.topLeft());
  if (plan.Kind == TEffectPreviewPlan::Reduced) {
    source->StretchMode = smMedium;
    source->StretchRect(0, 0, plan.Size.width(), plan.Size.height(), picture, from.left(),
                        from.top(), from.width(), from.height());
  } else {
    source->CopyRect(0, 0, plan.Size.width(), plan.Size.height(), picture, from.left(), from.top());
  }
  return source;
}

}  // namespace

TEffectPreviewPlan PlanEffectPreview(QSize region, QSize area, bool stretch, TEffectReach reach,
                                     int64_t exactLimit) {
  TEffectPreviewPlan plan;
  int w = std::max(0, region.width()), h = std::max(0, region.height());
  // With the default limit of 1 << 20 = 1048576, a 1000 by 1000 region (1000000 pixels) is exact
  // and a 1100 by 1000 one is not; the 64-bit product cannot overflow.
  if (static_cast<int64_t>(w) * h <= exactLimit) {
    plan.Kind = TEffectPreviewPlan::Exact;
    plan.Source = QRect(0, 0, w, h);
    plan.Size = QSize(w, h);
    return plan;
  }
  if (!stretch && reach == TEffectReach::Local) {
    // The part a 1:1 preview shows: its middle.
    int cw = std::min(area.width(), w), ch = std::min(area.height(), h);
    plan.Kind = TEffectPreviewPlan::Crop;
    // Example: a 2000 by 1500 region in a 256 by 192 area gives Source (872, 654, 256, 192).
    plan.Source = QRect((w - cw) / 2, (h - ch) / 2, cw, ch);
    plan.Size = QSize(cw, ch);
    return plan;
  }
  plan.Kind = TEffectPreviewPlan::Reduced;
  plan.Source = QRect(0, 0, w, h);
  plan.Size = TFilterPreview::SourceSize(w, h, area.width(), area.height());
  plan.Scale = w > 0 ? static_cast<double>(plan.Size.width()) / w : 1;
  return plan;
}

TEffectSettings PreviewSettings(const TEffectSpec& spec, const TEffectSettings& settings,
                                const TEffectPreviewPlan& plan) {
  TEffectSettings s = settings;
  if (plan.Kind == TEffectPreviewPlan::Reduced) {
    if (spec.P1.Pixels) s.F1 = ScaleLength(s.F1, plan.Scale);
    if (spec.P2.Pixels) s.F2 = ScaleLength(s.F2, plan.Scale);
    auto k = [&plan](int v) { return static_cast<int>(std::lround(v * plan.Scale)); };
    s.Spot = TRect{k(s.Spot.Left), k(s.Spot.Top), k(s.Spot.Right), k(s.Spot.Bottom)};
  } else {
    // Exact and crop plans are 1:1, so lengths stay and only the spot moves by the used part's
    // corner, which is 0, 0 for an exact plan.
    int dx = plan.Source.left(), dy = plan.Source.top();
    s.Spot = TRect{s.Spot.Left - dx, s.Spot.Top - dy, s.Spot.Right - dx, s.Spot.Bottom - dy};
  }
  return s;
}

TEffectPreview::TEffectPreview(const TEffectSpec& spec, TPGImage& view, QObject* parent)
    : QObject(parent), spec_(spec), view_(view) {}

TEffectPreview::~TEffectPreview() {
  worker_.CancelAll();
}

void TEffectPreview::SetSource(TPixelGraphic* picture, const QRect& region, QSize area) {
  picture_ = picture;
  region_ = region;
  area_ = area;
  // Pending canvas drawing lands on the picture's own thread before the worker reads it.
  if (picture_) picture_->Flush();
  source_.reset();
  Replan();
}

void TEffectPreview::SetStretch(bool stretch) {
  stretch_ = stretch;
  TEffectPreviewPlan before = plan_;
  Replan();
  // Recomputes only after a first Request and only when the plan differs; the same preview picture
  // only needs fitting anew.
  if (wanted_ && !SamePlan(before, plan_)) Compute();
}

void TEffectPreview::Replan() {
  plan_ = PlanEffectPreview(region_.size(), area_, stretch_, spec_.Reach);
  if (source_ && !SamePlan(sourcePlan_, plan_)) source_.reset();
}

void TEffectPreview::Request(const TEffectSettings& settings) {
  settings_ = settings;
  wanted_ = true;
  Compute();
}

void TEffectPreview::Compute() {
  if (!picture_) return;
  // Older jobs' completions are ignored, and clearing exact_ keeps TakeExactResult from handing
  // out a result for older settings.
  ++generation_;
  exact_.reset();
  // The job gets copies, so it reads no member of this while running; spec and picture are
  // pointers that must outlive it.
  const TEffectSpec* spec = &spec_;
  TPixelGraphic* picture = picture_;
  QRect region = region_;
  TEffectPreviewPlan plan = plan_;
  TEffectSettings settings = PreviewSettings(spec_, settings_, plan);
  // What the job made besides its result: the start picture (kept for later settings) and,
  // for an exact plan, a copy of the result that OK may take.
  struct Made {
    std::shared_ptr<TPixelGraphic> source;
    std::unique_ptr<TPixelGraphic> exact;
  };
  auto made = std::make_shared<Made>();
  std::shared_ptr<TPixelGraphic> source = source_;
  uint64_t generation = generation_;
  worker_.Post(
      [spec, picture, region, plan, settings, source,
       made](const std::atomic<bool>& cancel) -> std::unique_ptr<TPixelGraphic> {
        made->source = source ? source : MakeSource(*picture, region, plan);
        // A cancelled job stops before the effect, yet the completion still caches the start
        // picture it made.
        if (cancel.load()) return nullptr;
        auto result = std::make_unique<TPixelGraphic>();
        // The effect runs on a copy, so the start picture stays untouched for later settings.
        result->Assign(made->source.get());
        RunEffect(*spec, *result, settings);
        if (plan.Kind == TEffectPreviewPlan::Exact && !cancel.load()) {
          made->exact = std::make_unique<TPixelGraphic>();
          made->exact->Assign(result.get());
        }
        return result;
      },
      [this, made, plan, generation](std::unique_ptr<TPixelGraphic> result) {
        // An outdated job's start picture is still cached while its plan is current.
        if (made->source && SamePlan(plan, plan_)) {
          source_ = made->source;
          sourcePlan_ = plan;
        }
        if (generation != generation_ || !result) return;
        exact_ = std::move(made->exact);
        exactGeneration_ = generation;
        view_.AdoptPixelGraphic(std::move(result));
        if (OnShown) OnShown();
      });
}

std::unique_ptr<TPixelGraphic> TEffectPreview::TakeExactResult() {
  // Null unless the exact copy belongs to the latest settings; it is moved out, so a second call
  // gives null.
  if (exactGeneration_ != generation_) return nullptr;
  return std::move(exact_);
}

}  // namespace qv
