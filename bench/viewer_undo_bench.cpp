// Undo states on a 6000 x 4000 (24-megapixel) photograph-like picture, the way the document
// window makes them: a Flip run as an image job and committed, with the state recorded on
// the document's undo worker. Reported per edit:
//  - gui_ms: GUI-thread time of the whole flip (starting the job, which copies the picture
//    for the worker, plus committing the result with its undo state); the benchmark's time;
//  - commit_ms: of that, committing the result and recording the undo state;
//  - commit_cpu_ms: the GUI thread's own CPU time in the commit: on a busy machine the wall
//    time also holds waits for a core;
//  - show_only_ms: handing a picture to the view alone, the part of commit_ms that is no undo;
//  - worker_ms: the undo worker's time for the state, off the GUI thread;
//  - bytes_per_state: bytes the undo worker wrote for the state.
// A local change (a 500 x 400 rectangle) and Undo of a flip are measured the same way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <ctime>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "viewer/app/preferences.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/edit/undo_history.h"
#include "viewer/edit/undo_settings.h"
#include "viewer/frame/frame_form.h"
#include "viewer_bench_support.h"

namespace {

using qvbench::App;
using qvbench::Scratch;

// Not the shared photo: these figures were taken on this pattern, and undo sizes depend on it.
std::unique_ptr<qv::TPixelGraphic> Photo() {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(6000, 4000, 3);
  uint32_t s = 7;
  for (int y = 0; y < g->Height(); ++y) {
    uint8_t* row = g->ScanLine(y);
    for (int x = 0; x < g->Width(); ++x) {
      s = s * 1664525u + 1013904223u;
      row[3 * x] = uint8_t(x / 24 + (s >> 29));
      row[3 * x + 1] = uint8_t(y / 16 + (s >> 30));
      row[3 * x + 2] = uint8_t((x ^ y) & 0xFF);
    }
  }
  return g;
}

double Ms(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A frame with one document showing the photograph, one undo level kept.
struct TDesk {
  TDesk() {
    App();
    auto key =
        qv::SettingsStore(qv::hkCurrentUser).OpenKey(QString::fromLatin1(qv::kViewerRootKey), true);
    key->WriteString("UndoLevels", "1");
    key->WriteString("UndoBudgetMB", "4096");
    frame = std::make_unique<qv::TFrameForm>(qv::SettingsStore(qv::hkCurrentUser));
    document = frame->NewChild();
    document->AdoptImage(Photo());
    Settle();
  }
  ~TDesk() {
    document->SetModified(false);
    frame.reset();
  }
  // The undo worker's time until it is idle.
  double Settle() {
    QElapsedTimer t;
    t.start();
    while (document->Jobs().Busy() || document->History().Busy()) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QElapsedTimer w;
    w.start();
    document->History().WaitIdle();
    double worker = Ms(w);
    QApplication::processEvents();
    return worker;
  }
  // Runs one edit as a job; gives the GUI time of starting it and of committing its result.
  void Edit(qv::TImageJob job, double& startMs, double& commitMs, double* commitCpuMs = nullptr) {
    QElapsedTimer t;
    t.start();
    document->Jobs().Start(
        QStringLiteral("Editing..."), std::move(job),
        [&commitMs, commitCpuMs](qv::TEditForm& d, std::unique_ptr<qv::TPixelGraphic> image) {
          QElapsedTimer c;
          c.start();
          const double cpu = ThreadCpuMs();
          d.CommitImage(std::move(image));
          commitMs = Ms(c);
          if (commitCpuMs) *commitCpuMs = ThreadCpuMs() - cpu;
        });
    startMs = Ms(t);
    while (document->Jobs().Busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  std::unique_ptr<qv::TFrameForm> frame;
  qv::TEditForm* document = nullptr;
};

TDesk& Desk() {
  static TDesk* desk = new TDesk;
  return *desk;
}

void Report(benchmark::State& state, double gui, double commit, double worker, uint64_t bytes,
            double commitCpu = 0) {
  const double n = double(state.iterations());
  state.counters["gui_ms"] = gui / n;
  state.counters["commit_ms"] = commit / n;
  state.counters["commit_cpu_ms"] = commitCpu / n;
  state.counters["worker_ms"] = worker / n;
  state.counters["bytes_per_state"] = double(bytes) / n;
}

// Runs the edit `jobFor(round)` once per iteration and reports it.
void RunEdits(benchmark::State& state, const std::function<qv::TImageJob(int round)>& jobFor) {
  TDesk& desk = Desk();
  double gui = 0, commit = 0, worker = 0, commitCpu = 0;
  const uint64_t written = desk.document->History().BytesWritten();
  int round = 0;
  for (auto _ : state) {
    double startMs = 0, commitMs = 0, cpuMs = 0;
    desk.Edit(jobFor(++round), startMs, commitMs, &cpuMs);
    state.SetIterationTime((startMs + commitMs) / 1000);
    gui += startMs + commitMs;
    commit += commitMs;
    commitCpu += cpuMs;
    worker += desk.Settle();
  }
  Report(state, gui, commit, worker, desk.document->History().BytesWritten() - written, commitCpu);
}

void BM_FlipWithUndoState(benchmark::State& state) {
  RunEdits(state, [](int) -> qv::TImageJob {
    return [](qv::TPixelGraphic& g, const qv::TJobProgress&) {
      g.FlipHorizontal();
      return std::unique_ptr<qv::TPixelGraphic>();
    };
  });
}
BENCHMARK(BM_FlipWithUndoState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LocalChangeWithUndoState(benchmark::State& state) {
  RunEdits(state, [](int round) -> qv::TImageJob {
    const int shift = 37 * round;
    return [shift](qv::TPixelGraphic& g, const qv::TJobProgress&) {
      for (int y = 1000; y < 1400; ++y) {
        uint8_t* row = g.ScanLine(y);
        for (int x = 2000; x < 2500; ++x) row[3 * x] = uint8_t(row[3 * x] + shift);
      }
      return std::unique_ptr<qv::TPixelGraphic>();
    };
  });
}
BENCHMARK(BM_LocalChangeWithUndoState)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// Undo of a flip: the GUI thread only asks and then shows the picture the worker made.
void BM_UndoOfAFlip(benchmark::State& state) {
  TDesk& desk = Desk();
  double gui = 0, worker = 0;
  const uint64_t written = desk.document->History().BytesWritten();
  for (auto _ : state) {
    state.PauseTiming();
    double startMs = 0, commitMs = 0;
    desk.Edit(
        [](qv::TPixelGraphic& g, const qv::TJobProgress&) {
          g.FlipVertical();
          return std::unique_ptr<qv::TPixelGraphic>();
        },
        startMs, commitMs);
    desk.Settle();
    state.ResumeTiming();
    QElapsedTimer ask;
    ask.start();
    desk.document->History().Undo();
    double askMs = Ms(ask);
    QElapsedTimer w;
    w.start();
    desk.document->History().WaitIdle();
    worker += Ms(w);
    QElapsedTimer show;
    show.start();
    while (desk.document->History().Busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    double showMs = Ms(show);
    state.SetIterationTime((askMs + showMs) / 1000);
    gui += askMs + showMs;
    desk.Settle();
  }
  Report(state, gui, 0, worker, desk.document->History().BytesWritten() - written);
}
BENCHMARK(BM_UndoOfAFlip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// What showing a new picture costs the GUI thread without any undo state: the part of
// commit_ms that is the view's own.
void BM_ShowOnly(benchmark::State& state) {
  TDesk& desk = Desk();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<qv::TPixelGraphic> copy = desk.document->View().PixelGraphicCopy();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    desk.document->View().AdoptPixelGraphic(std::move(copy));
    double ms = Ms(t);
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  state.counters["show_only_ms"] = total / double(state.iterations());
  // The view now holds a picture the history never saw: start it afresh for later runs.
  desk.document->AdoptImage(desk.document->View().PixelGraphicCopy());
  desk.Settle();
}
BENCHMARK(BM_ShowOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The two settings every recorded state reads.
void BM_ReadUndoSettings(benchmark::State& state) {
  Desk();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::UndoLevelsSetting());
    benchmark::DoNotOptimize(qv::UndoBudgetBytes());
  }
}
BENCHMARK(BM_ReadUndoSettings)->Unit(benchmark::kMicrosecond);

}  // namespace
