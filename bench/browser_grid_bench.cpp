// browser_grid_bench: the browser's real thumbnail grid and workers, offscreen, timed from the
// inside. Driven by bench/browser_thumbnails.py, which makes the folders and runs the peer.
//   browser_grid_bench first-screen FOLDER   seconds until every visible cell has its picture
//   browser_grid_bench key-latency FOLDER    worst and 95th-percentile delay of a key while loading
//   browser_grid_bench scroll FOLDER         resident memory while paging through the whole folder
// The thumbnail cache is $XDG_CACHE_HOME/thumbnails, as for the program. Output: "key value" lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include "browser/grid/thumbnail_grid.h"
#include "browser/model/folder_model.h"
#include "browser/thumbs/thumbnail_workers.h"

namespace {

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Sleeps in the event loop and looks every 5 ms, so the GUI thread stays as idle as the
// program's own would be and the workers keep both cores.
bool WaitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (cond() || t.elapsed() >= ms) loop.quit();
  });
  if (!cond()) {
    tick.start();
    loop.exec();
  }
  return cond();
}

// Records how long each posted key waited for the GUI thread.
class KeyClock : public QObject {
 public:
  std::vector<double> delays;
  QElapsedTimer clock;
  qint64 postedAt = -1;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && postedAt >= 0) {
      delays.push_back((clock.nsecsElapsed() - postedAt) / 1e6);
      postedAt = -1;
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: browser_grid_bench first-screen|key-latency|scroll FOLDER\n");
    return 2;
  }
  const std::string mode = argv[1];
  const QString folder = QString::fromLocal8Bit(argv[2]);

  QElapsedTimer total;
  total.start();
  qv::TFolderModel model;
  model.SetMasks(QString());
  QItemSelectionModel selection(&model);
  qv::TThumbnailWorkers workers(qv::TThumbnailCache(),
                                std::clamp(QThread::idealThreadCount(), 1, 8));
  qv::TThumbnailGrid grid(workers);
  grid.setFrameShape(QFrame::NoFrame);
  grid.resize(1000, 600);  // ten columns and six rows of the small cells
  grid.show();
  grid.SetFolderModel(&model, &selection);
  model.SetFolder(folder);
  std::printf("files %d\nthreads %d\n", model.EntryCount(), workers.ThreadCount());

  if (mode == "first-screen") {
    bool done = WaitFor([&] { return grid.MissingVisible() == 0; }, 600000);
    std::printf("visible_done %d\nseconds %.3f\n", done ? 1 : 0, total.nsecsElapsed() / 1e9);
    return done ? 0 : 1;
  }
  if (mode == "key-latency") {
    KeyClock keys;
    keys.clock.start();
    grid.installEventFilter(&keys);
    QTimer post;
    post.setInterval(20);
    QObject::connect(&post, &QTimer::timeout, [&] {
      if (keys.postedAt >= 0) return;  // the last one is still waiting
      keys.postedAt = keys.clock.nsecsElapsed();
      QCoreApplication::postEvent(&grid,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    });
    post.start();
    WaitFor([&] { return grid.MissingVisible() == 0 && workers.Pending() == 0; }, 600000);
    post.stop();
    std::vector<double> d = keys.delays;
    std::sort(d.begin(), d.end());
    if (d.empty()) return 1;
    std::printf("keys %zu\nkey_p95_ms %.2f\nkey_max_ms %.2f\nseconds %.3f\n", d.size(),
                d[d.size() * 95 / 100], d.back(), total.nsecsElapsed() / 1e9);
    return 0;
  }
  if (mode == "scroll") {
    WaitFor([&] { return grid.MissingVisible() == 0; }, 600000);
    std::printf("rss_start_kib %ld\n", RssKiB());
    QScrollBar* bar = grid.verticalScrollBar();
    const int page = std::max(1, bar->pageStep());
    long peak = 0;
    int pages = 0;
    for (int v = 0; v <= bar->maximum(); v += page, ++pages) {
      bar->setValue(v);
      WaitFor([&] { return grid.MissingVisible() == 0; }, 600000);
      peak = std::max(peak, RssKiB());
      if (pages == 10) std::printf("rss_after_10_pages_kib %ld\n", RssKiB());
    }
    std::printf(
        "pages %d\nrss_end_kib %ld\nrss_peak_kib %ld\ncell_cache_bytes %lld\ncell_cache_entries "
        "%d\nseconds %.3f\n",
        pages, RssKiB(), peak, static_cast<long long>(grid.Cache().Bytes()), grid.Cache().Count(),
        total.nsecsElapsed() / 1e9);
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
