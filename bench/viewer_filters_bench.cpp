// The Image menu's filters and effects on a 6000 x 4000 (24-megapixel) picture: how soon the
// dialogs' previews follow a slider (from the change to the new preview on screen, the rest
// timer included), what the first preview costs (the reduced copy or the 1:1 crop), and the
// full-size work OK runs on the document's worker (with the copy of the picture the worker
// starts from).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/dialogs/effect_catalog.h"
#include "effects/dialogs/effect_preview.h"
#include "image/core/pixel_graphic.h"
#include "image/filters/conv_filter.h"
#include "image/filters/dialogs/filter_preview.h"
#include "image/filters/dialogs/xxx_filter_dialogs.h"
#include "image/filters/filter_tables.h"
#include "image/filters/xxx_filter.h"
#include "image/view/pg_image.h"
#include "viewer/commands/filter_jobs.h"

namespace {

qv::TPixelGraphic& Photo();

void App() {
  Photo();  // made once, outside every timing
  static int argc = 1;
  static char name[] = "viewer_filters_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

qv::TPixelGraphic& Photo() {
  static qv::TPixelGraphic* g = [] {
    auto* made = new qv::TPixelGraphic;  // lives for the whole run
    made->SetSize(6000, 4000, 3);
    for (int y = 0; y < 4000; ++y) {
      uint8_t* row = made->ScanLine(y);
      for (int x = 0; x < 6000; ++x) {
        double u = x / 600.0, v = y / 500.0;
        row[3 * x + 2] = static_cast<uint8_t>(128 + 100 * std::sin(u + 0.7 * v));
        row[3 * x + 1] = static_cast<uint8_t>(128 + 90 * std::sin(1.3 * v - 0.4 * u + 1));
        row[3 * x] = static_cast<uint8_t>(((x * 7) ^ (y * 3)) & 255);
      }
    }
    return made;
  }();
  return *g;
}

// Runs the event loop until `done` holds; the time it took in milliseconds.
double Until(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return clock.nsecsElapsed() / 1e6;
}

// The colour filter dialog's preview: a slider moves, the preview shows the new picture.
void BM_FilterPreviewFollowsSlider(benchmark::State& state) {
  App();
  qv::TRGBFilterDialog dialog;
  qv::TPGImage view;
  view.resize(142, 142);
  qv::TFilterPreview preview(dialog, view);
  QElapsedTimer clock;
  clock.start();
  preview.Start(Photo(), QRect(), QSize(140, 140));
  Until([&] { return view.CurrentPixelGraphic() != nullptr; });
  state.counters["first_preview_ms"] = clock.nsecsElapsed() / 1e6;
  int v = 0;
  for (auto _ : state) {
    const qv::TPixelGraphic* before = view.CurrentPixelGraphic();
    v = (v + 7) % 200 - 100;
    dialog.SetRed(v);
    preview.Changed();
    state.SetIterationTime(Until([&] { return view.CurrentPixelGraphic() != before; }) / 1000);
  }
}
BENCHMARK(BM_FilterPreviewFollowsSlider)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// An effect dialog's preview; the picture is too large for an exact preview, so a 1:1 crop
// (Stretch off) or a reduced copy (Stretch on) stands in. Arg 0: Darkness, 1: Twist.
void BM_EffectPreviewFollowsSlider(benchmark::State& state) {
  App();
  const qv::TEffectSpec& spec =
      *qv::FindEffectSpec(state.range(0) == 0 ? "EffectDarkness" : "EffectTwist");
  qv::TPGImage view;
  view.resize(256, 192);
  qv::TEffectPreview preview(spec, view);
  bool shown = false;
  preview.OnShown = [&shown] { shown = true; };
  preview.SetStretch(state.range(1) != 0);
  preview.SetSource(&Photo(), QRect(0, 0, 6000, 4000), QSize(254, 190));
  qv::TEffectSettings s;
  s.F1 = 40;
  preview.Request(s);
  state.counters["first_preview_ms"] = Until([&] { return shown; });
  for (auto _ : state) {
    shown = false;
    s.F1 = s.F1 % 90 + 11;
    preview.Request(s);
    state.SetIterationTime(Until([&] { return shown; }) / 1000);
  }
  state.SetLabel(preview.Plan().Kind == qv::TEffectPreviewPlan::Crop ? "1:1 crop" : "reduced copy");
}
BENCHMARK(BM_EffectPreviewFollowsSlider)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// What OK starts on the worker: the copy of the picture, then the full-size work.
void BM_ApplyRGBFilterFullSize(benchmark::State& state) {
  Photo();
  qv::TRGBFilter rgb;
  rgb.Table1 = qv::PercentOffsetTable(30);
  rgb.Table3 = qv::PercentOffsetTable(-20);
  for (auto _ : state) {
    qv::TPixelGraphic copy;
    copy.Assign(&Photo());
    qv::ApplyColorFilterTo(copy, rgb, QRect());
    benchmark::DoNotOptimize(copy.Bits());
  }
}
BENCHMARK(BM_ApplyRGBFilterFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplySharpenFullSize(benchmark::State& state) {
  qv::TConvFilter sharpen;
  sharpen.SetSharpen(qv::dsGaussian, false, 0.75, 50);
  for (auto _ : state) {
    qv::TPixelGraphic copy;
    copy.Assign(&Photo());
    auto result = qv::ApplyConvFilterTo(copy, sharpen, QRect());
    benchmark::DoNotOptimize(result->Bits());
  }
}
BENCHMARK(BM_ApplySharpenFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyEffectFullSize(benchmark::State& state) {
  const qv::TEffectSpec& spec =
      *qv::FindEffectSpec(state.range(0) == 0 ? "EffectDarkness" : "EffectTwist");
  qv::TEffectSettings s;
  s.F1 = 40;
  for (auto _ : state) {
    qv::TPixelGraphic copy;
    copy.Assign(&Photo());
    qv::ApplyEffectTo(copy, spec, s, QRect());
    benchmark::DoNotOptimize(copy.Bits());
  }
  state.SetLabel(spec.Caption);
}
BENCHMARK(BM_ApplyEffectFullSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The copy alone, for reference: every OK pays it once (the undo keeps the old picture).
void BM_CopyOfThePicture(benchmark::State& state) {
  for (auto _ : state) {
    qv::TPixelGraphic copy;
    copy.Assign(&Photo());
    benchmark::DoNotOptimize(copy.Bits());
  }
}
BENCHMARK(BM_CopyOfThePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
