// browser_slideshow_bench: the real slide show window, offscreen, fitted to 1024 x 768 over a
// folder of large photos (bench/browser_print.sh makes 24-megapixel ones), timed from the inside.
//   browser_slideshow_bench FOLDER [STEPS]
// Reports, in milliseconds, a step to a picture decoded ahead (until it is painted), a step to
// one that is not (the decode at screen size included), and how many decodes a track bar drag
// across the whole list starts. Output: "key value" lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include "browser/slideshow/slide_show_form.h"
#include "image/view/pg_image.h"

namespace {

bool WaitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  return cond();
}

bool Idle(qv::TFormSlideShow& f) {
  return WaitFor([&] { return f.ShownPosition() == f.Position() && !f.Decoder().Busy(); }, 60000);
}

// From the move of the track bar until the picture is painted.
double TimedStep(qv::TFormSlideShow& f, int to) {
  QElapsedTimer clock;
  clock.start();
  f.TrackBarProgress().setValue(to);
  WaitFor([&] { return f.ShownPosition() == to; }, 60000);
  f.ImageDisplay().viewport()->repaint();
  return clock.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: browser_slideshow_bench FOLDER [STEPS]\n");
    return 2;
  }
  QTemporaryDir settings;
  qv::SettingsStore user(qv::hkCurrentUser, settings.path());
  user.OpenKey(qv::kSlideShowKey, true)->WriteString("FitToWindow", "1");
  qv::TFormSlideShow form(user, args[1]);
  form.GoToFolder(args[1]);
  form.resize(1024 + 230, 768 + 60);
  form.show();
  form.layout()->activate();
  const int steps = std::min(args.value(2, "10").toInt(), form.Count() - 1);
  if (steps < 2) {
    std::fprintf(stderr, "browser_slideshow_bench: too few pictures in %s\n", qPrintable(args[1]));
    return 1;
  }
  Idle(form);
  std::vector<double> ahead, cold;
  for (int p = 1; p <= steps; ++p) {
    Idle(form);  // the next picture is decoded ahead by now
    ahead.push_back(TimedStep(form, p));
  }
  for (int p = steps - 1; p >= 0; --p) {
    Idle(form);
    form.Decoder().Clear();  // nothing kept: the step waits for its decode
    cold.push_back(TimedStep(form, p));
  }
  Idle(form);
  const int before = form.Decoder().StartedCount();
  QSlider& bar = form.TrackBarProgress();
  bar.setSliderDown(true);
  for (int p = 0; p < form.Count(); ++p) {
    bar.setValue(p);
    WaitFor([] { return false; }, 16);  // one screen frame per position
  }
  bar.setSliderDown(false);
  Idle(form);
  std::printf("display %dx%d\n", form.ImageDisplay().width(), form.ImageDisplay().height());
  std::printf("step_decoded_ahead_ms_median %.2f\nstep_decoded_ahead_ms_worst %.2f\n",
              Median(ahead), *std::max_element(ahead.begin(), ahead.end()));
  std::printf("step_not_ahead_ms_median %.1f\n", Median(cold));
  std::printf("drag_positions %d\ndrag_decodes_started %d\n", form.Count(),
              form.Decoder().StartedCount() - before);
  form.hide();
  return 0;
}
