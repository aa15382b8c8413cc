// The live preview of an effect dialog. What the preview shows is computed on a worker from
// a small picture: the whole selection or image when it is small (then the preview is the
// exact result, which OK can take as it is), else a 1:1 crop of the part the preview shows
// for effects that act on a neighbourhood, or a copy reduced to the preview's size (lengths
// in pixels scaled with it) for effects that act on the whole picture's geometry or when the
// preview fits the picture. Only the latest settings are computed; the GUI thread never runs
// an effect.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

#include "effects/dialogs/effect_catalog.h"
#include "image/filters/dialogs/preview_worker.h"

namespace qv {

class TPGImage;

// Largest picture (in pixels) whose preview is the exact, full-size result.
constexpr int64_t kExactPreviewPixels = 1 << 20;

struct TEffectPreviewPlan {
  enum Kind { Exact, Crop, Reduced } Kind = Exact;
  QRect Source;      // the part of the picture used, in its pixels
  QSize Size;        // the preview picture's size
  double Scale = 1;  // preview pixels per picture pixel
};

// Chooses how to preview an effect on a `region` of pixels in a preview of `area` pixels.
TEffectPreviewPlan PlanEffectPreview(QSize region, QSize area, bool stretch, TEffectReach reach,
                                     int64_t exactLimit = kExactPreviewPixels);
// The settings as the preview picture needs them: pixel lengths scaled, the spot light
// rectangle moved into the preview's pixels.
TEffectSettings PreviewSettings(const TEffectSpec& spec, const TEffectSettings& settings,
                                const TEffectPreviewPlan& plan);

class TEffectPreview : public QObject {
  Q_OBJECT

 public:
  TEffectPreview(const TEffectSpec& spec, TPGImage& view, QObject* parent = nullptr);
  // Waits for the worker: it may be reading the caller's picture.
  ~TEffectPreview() override;

  // The picture and the part of it the effect will change; read on the worker while the
  // dialog is open.
  void SetSource(TPixelGraphic* picture, const QRect& region, QSize area);
  void SetStretch(bool stretch);
  // Recomputes the preview with these settings (in the picture's pixels).
  void Request(const TEffectSettings& settings);

  const TEffectPreviewPlan& Plan() const { return plan_; }
  // The exact full-size result of the latest settings, when the preview computed one; the
  // caller takes it.
  std::unique_ptr<TPixelGraphic> TakeExactResult();
  int Computations() const { return worker_.Started(); }
  // Called after each new preview picture is shown.
  std::function<void()> OnShown;
  void WaitIdle() { worker_.WaitIdle(); }

 private:
  void Replan();
  void Compute();

  const TEffectSpec& spec_;
  TPGImage& view_;
  TPixelGraphic* picture_ = nullptr;
  QRect region_;
  QSize area_;
  bool stretch_ = false;
  TEffectPreviewPlan plan_;
  // The picture the preview starts from, for the plan it was made for.
  std::shared_ptr<TPixelGraphic> source_;
  TEffectPreviewPlan sourcePlan_;
  bool sourceWanted_ = false;
  TEffectSettings settings_;
  bool wanted_ = false;
  uint64_t generation_ = 0;
  std::unique_ptr<TPixelGraphic> exact_;
  uint64_t exactGeneration_ = 0;
  TPreviewWorker worker_;
};

}  // namespace qv
