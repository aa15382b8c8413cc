// The document window's long work on a 6000 x 4000 (24-megapixel) photograph-like picture:
// saving it as JPEG through the document's worker while the GUI thread keeps a 10 ms timer
// (the longest gap between ticks says how well the window answers), the open dialog's preview
// decode at the panel's size against a full decode, and printing to a PDF through the
// painter's transform (the resident memory it adds says no enlarged copy is made).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "image/core/pixel_graphic.h"
#include "image/formats/shrink_on_load.h"
#include "image/view/preview_loader.h"
#include "platform/settings_store.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/print_commands.h"
#include "viewer/document/save_commands.h"
#include "viewer/frame/frame_form.h"
#include "viewer_bench_support.h"

namespace {

using qvbench::App;
using qvbench::Photo;
using qvbench::Scratch;

// The photo as a JPEG file, for the decode rows.
const std::string& PhotoJpeg() {
  static std::string path = [] {
    std::string p = Scratch().path().toStdString() + "/photo.jpg";
    Photo()->SaveToFile(p);
    return p;
  }();
  return path;
}

long ResidentKB() {
  std::ifstream status("/proc/self/statm");
  long pages = 0, resident = 0;
  status >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Save As's write of a 24-megapixel JPEG on the document's worker; the GUI thread runs a
// 10 ms timer meanwhile. "gui_gap_ms" is the longest time the window went without answering;
// "start_ms" the part of it spent starting the save on the GUI thread (the snapshot copy).
void BM_SaveJpeg24MPOnWorker(benchmark::State& state) {
  App();
  qv::TFrameForm frame{qv::SettingsStore(qv::hkCurrentUser)};
  qv::RegisterDocumentCommands(frame);
  qv::TEditForm* d = frame.NewChild();
  d->AdoptImage(Photo());
  const QString target = Scratch().path() + "/saved.jpg";
  double worstGap = 0, worstStart = 0;
  for (auto _ : state) {
    bool done = false;
    QElapsedTimer sinceTick;
    double gap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    tick.start(10);
    sinceTick.start();
    QElapsedTimer starting;
    starting.start();
    qv::StartSave(*d, target, [&](bool) { done = true; });
    worstStart = std::max(worstStart, double(starting.nsecsElapsed()) / 1e6);
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    worstGap = std::max(worstGap, gap);
  }
  state.counters["gui_gap_ms"] = worstGap;
  state.counters["start_ms"] = worstStart;
  d->SetModified(false);
}
BENCHMARK(BM_SaveJpeg24MPOnWorker)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The preview's decode: JPEG shrinks while decoding to no less than the panel (180 x 166),
// then the reduced picture is fitted.
void BM_PreviewDecodeAtPanelSize(benchmark::State& state) {
  const std::string& file = PhotoJpeg();
  for (auto _ : state) {
    qv::TPixelGraphic g;
    g.FastRead = true;
    QSize want = qv::FitPreviewSize(QSize(6000, 4000), QSize(180, 166));
    qv::LoadFromFileAtLeast(g, file, want.width(), want.height());
    qv::TPixelGraphic fitted;
    QSize fit = qv::FitPreviewSize(QSize(g.Width(), g.Height()), QSize(180, 166));
    fitted.SetSize(fit.width(), fit.height(), 3);
    fitted.StretchFrom(g);
    benchmark::DoNotOptimize(fitted.Bits());
  }
}
BENCHMARK(BM_PreviewDecodeAtPanelSize)->Unit(benchmark::kMillisecond);

// For comparison: the whole picture decoded, as a preview without shrink-on-load would.
void BM_FullDecode24MP(benchmark::State& state) {
  const std::string& file = PhotoJpeg();
  for (auto _ : state) {
    qv::TPixelGraphic g;
    g.LoadFromFile(file);
    benchmark::DoNotOptimize(g.Bits());
  }
}
BENCHMARK(BM_FullDecode24MP)->Unit(benchmark::kMillisecond);

// Print of the 24-megapixel picture to a PDF at 300 and at 1200 dpi, fitted to A4. "added_MB"
// is the resident memory the print added beyond the picture; it does not grow with the
// printer's resolution, as a copy enlarged to the page's pixels would (about 180 MB at
// 1200 dpi).
void BM_PrintPdf24MP(benchmark::State& state) {
  App();
  auto photo = Photo();
  long before = ResidentKB();
  // Resident memory sampled while the page is drawn and written.
  std::atomic<long> peak{before};
  std::atomic<bool> sampling{true};
  std::thread sampler([&] {
    while (sampling) {
      long now = ResidentKB();
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(int(state.range(0)));
    printer.setOutputFileName(Scratch().path() + "/print.pdf");
    QString error;
    if (!qv::PrintGraphic(printer, *photo, &error)) state.SkipWithError("printing failed");
  }
  sampling = false;
  sampler.join();
  state.counters["added_MB"] = double(peak - before) / 1024;
}
BENCHMARK(BM_PrintPdf24MP)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
