// Playback of a 500 x 500 GIF of 100 frames at 50 frames a second in a document window of the
// real frame (offscreen): the share of one core the whole process uses over five seconds, all
// its threads counted, and the frames it showed per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>

#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "tests/formats/gif_builder.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/animation_player.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"
#include "viewer_bench_support.h"

namespace {

// Every frame differs everywhere: diagonal bands that move by three pixels a frame.
QString PlaybackGif() {
  const int size = 500, frames = 100;
  gifbuild::GifBuilder gif(size, size, 8);
  gif.Loop(0);
  std::vector<uint8_t> pixels(size * size);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) pixels[y * size + x] = uint8_t((x + y + 3 * f) / 4);
    gif.Gce(1, false, 0, 2);  // 2 hundredths: 50 frames a second
    gif.Image(0, 0, size, size, pixels);
  }
  const QString path = qvbench::Scratch().path() + "/playback.gif";
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  const std::vector<uint8_t> bytes = gif.Bytes();
  out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  return path;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PlayGif500x500At50Fps(benchmark::State& state) {
  qvbench::App();
  const QString file = PlaybackGif();
  qv::TFrameForm frame{qv::SettingsStore(qv::hkCurrentUser)};
  qv::RegisterNavigationCommands(frame);
  frame.resize(900, 700);
  frame.show();
  qv::TEditForm* doc = frame.NewChild();
  doc->Open(file);
  QElapsedTimer wait;
  wait.start();
  while (!(qv::TAnimationPlayer::Of(*doc) && qv::TAnimationPlayer::Of(*doc)->Playing()) &&
         wait.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  int shown = 0;
  QObject::connect(doc, &qv::TEditForm::ImageChanged, [&] { ++shown; });
  for (auto _ : state) {
    shown = 0;
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = wall.nsecsElapsed() / 1e9;
    state.counters["core_percent"] = 100 * (CpuSeconds() - cpu0) / seconds;
    state.counters["fps"] = shown / seconds;
  }
  doc->SetModified(false);
}
BENCHMARK(BM_PlayGif500x500At50Fps)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
