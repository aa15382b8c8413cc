// Next Image in a folder of 24-megapixel JPEGs, in a maximised document fitted to a frame of
// 1600 x 1000, timed from the key's command to the fitted picture painted: with the picture
// decoded ahead ("preloaded"), and without ("cold": the file is touched first, so the decode
// ahead no longer counts). Next to them the view's own fitted open of the same file, the
// figure the cold step is measured against.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QStringList>

#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"
#include "viewer/navigate/preloader.h"
#include "viewer_bench_support.h"

namespace {

using qvbench::App;
using qvbench::Scratch;

const QStringList& Photos() {
  static QStringList files = [] {
    QStringList made;
    for (int i = 1; i <= 3; ++i) {
      QString p = Scratch().path() + QStringLiteral("/walk/photo%1.jpg").arg(i);
      QDir().mkpath(Scratch().path() + "/walk");
      qvbench::Photo(7 + i)->SaveToFile(p.toStdString());
      made << p;
    }
    return made;
  }();
  return files;
}

// Sleeps between events: a spinning loop would take a core from the decoders it waits for.
void Settle(const std::function<bool()>& done) {
  while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A frame with one maximised, fitted document showing the first photo.
struct TWalk {
  qv::TFrameForm frame{qv::SettingsStore(qv::hkCurrentUser)};
  qv::TEditForm* doc = nullptr;
  qv::TPreloader* preloader = nullptr;

  TWalk() {
    qv::RegisterNavigationCommands(frame);
    frame.resize(1600, 1000);
    frame.show();
    doc = frame.NewChild();
    doc->showMaximized();
    doc->SetFitToWindow(true, true);
    doc->Open(Photos()[0]);
    Settle([&] { return doc->HasImage() && !doc->Loading(); });
    preloader = frame.findChild<qv::TPreloader*>(QStringLiteral("qvPreloader"));
  }
  // Steps between the first and second photo and times it until the fitted picture is painted.
  double Step(bool cold) {
    const bool forward = doc->FileName() == Photos()[0];
    const QString target = forward ? Photos()[1] : Photos()[0];
    Settle([&] {
      return preloader->Ready(target) && preloader->Idle() && doc->View().PaintPixelGraphic();
    });
    if (cold) {
      // A newer time on the file: the picture decoded ahead is stale and a step decodes it.
      QFile f(target);
      f.open(QIODevice::ReadWrite);
      f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    QImage canvas(doc->View().viewport()->size(), QImage::Format_RGB32);
    const qv::TPixelGraphic* before = doc->View().PaintPixelGraphic();
    frame.Commands().UpdateStates();
    QElapsedTimer t;
    t.start();
    frame.Commands().Action(forward ? "NextInFolder" : "PreviousInFolder")->trigger();
    Settle([&] {
      const qv::TPixelGraphic* now = doc->View().PaintPixelGraphic();
      return doc->FileName() == target && !doc->Loading() && now && now != before;
    });
    doc->View().viewport()->render(&canvas);
    return double(t.nsecsElapsed()) / 1e9;
  }
};

void Run(benchmark::State& state, bool cold) {
  App();
  TWalk walk;
  for (auto _ : state) state.SetIterationTime(walk.Step(cold));
  state.counters["fitted_w"] = walk.doc->View().PaintPixelGraphic()->Width();
}

void BM_NextImagePreloaded(benchmark::State& state) { Run(state, false); }
void BM_NextImageCold(benchmark::State& state) { Run(state, true); }

// The view's fitted open of the same photo at the document's size, until it is painted.
void BM_ViewFittedOpen(benchmark::State& state) {
  App();
  TWalk walk;
  const QSize box = walk.doc->View().size();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    qv::TPGImage view;
    view.resize(box);
    view.SetStretch(qv::sAlwaysKAR);
    view.SetCenter(true);
    view.SetStretchMode(qv::smMedium);
    view.LoadFromFile(Photos()[1].toStdString());
    QImage canvas(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&canvas);  // the first paint starts the display copy
    Settle([&] { return view.PaintPixelGraphic() != nullptr; });
    view.viewport()->render(&canvas);
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
}

BENCHMARK(BM_NextImagePreloaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_NextImageCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_ViewFittedOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace
