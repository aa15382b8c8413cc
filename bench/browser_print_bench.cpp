// browser_print_bench: a sheet of thumbnails printed to a PDF file by the browser's real print
// job, offscreen, timed from the inside. Driven by bench/browser_print.sh.
//   browser_print_bench make FOLDER [COUNT]          COUNT (36) photos of 6000 x 4000 as JPEG
//   browser_print_bench job FOLDER OUT.pdf [THREADS] the print job: decoded at cell size on workers
//   browser_print_bench whole FOLDER OUT.pdf         for comparison: each photo decoded whole and
//                                                    handed to the printer to scale, in turn
// Output: "key value" lines (seconds, peak resident memory, PDF size, pages, pictures).
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include "browser/print/print_layout.h"
#include "browser/print/thumbnail_print_job.h"
#include "image/core/pixel_graphic.h"
#include "image/view/qt_canvas.h"

namespace {

double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

double FileMiB(const QString& path) {
  return QFile(path).size() / (1024.0 * 1024.0);
}

QStringList Photos(const QString& folder) {
  QStringList out;
  for (const QString& name : QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name))
    out << folder + '/' + name;
  return out;
}

// Smooth colour fields with some texture, so the files compress like photographs.
int Make(const QString& folder, int count) {
  QDir().mkpath(folder);
  for (int i = 0; i < count; ++i) {
    const QString path =
        folder + QStringLiteral("/photo %1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
    if (QFile::exists(path)) continue;
    qv::TPixelGraphic g;
    g.SetSize(6000, 4000, 3);
    for (int y = 0; y < 4000; ++y) {
      uint8_t* row = g.ScanLine(y);
      for (int x = 0; x < 6000; ++x) {
        const int t = ((x * 7 + y * 13) >> 4) & 15;
        row[3 * x + 0] = uint8_t((x / 24 + i * 29) + t);
        row[3 * x + 1] = uint8_t((y / 16 + i * 53) + t);
        row[3 * x + 2] = uint8_t(((x + y) / 40 + i * 17) ^ t);
      }
    }
    g.SaveToFile(QFile::encodeName(path).toStdString());
    std::printf("made %s\n", qPrintable(path));
  }
  return 0;
}

QPrinter* PdfPrinter(const QString& pdf) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(pdf);
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

void Report(double seconds, const QString& pdf, int pages, int pictures) {
  std::printf("seconds %.2f\npeak_rss_mib %.1f\npdf_mib %.2f\npages %d\npictures %d\n", seconds,
              PeakMiB(), FileMiB(pdf), pages, pictures);
}

int Job(const QString& folder, const QString& pdf, int threads) {
  const QStringList files = Photos(folder);
  std::unique_ptr<QPrinter> printer(PdfPrinter(pdf));
  std::printf("start_rss_mib %.1f\n", PeakMiB());
  qv::TPrintOptions options;
  options.header = folder;
  qv::TThumbnailPrintJob job(*printer, files, options);
  if (threads > 0) job.SetThreads(threads);
  QEventLoop loop;
  QObject::connect(&job, &qv::TThumbnailPrintJob::Finished, &loop, [&] { loop.quit(); });
  QElapsedTimer clock;
  clock.start();
  QString error;
  if (!job.Start(&error)) {
    std::fprintf(stderr, "browser_print_bench: %s\n", qPrintable(error));
    return 1;
  }
  loop.exec();
  Report(clock.elapsed() / 1000.0, pdf, job.Pages(), job.Printed());
  std::printf("most_pictures_waiting %d\n", job.MostPicturesWaiting());
  return 0;
}

// The printing of old: every picture decoded whole, one after another on one thread, and
// drawn scaled into its cell by the printer.
int Whole(const QString& folder, const QString& pdf) {
  const QStringList files = Photos(folder);
  std::unique_ptr<QPrinter> printer(PdfPrinter(pdf));
  printer->setResolution(qv::kPrintResolution);
  std::printf("start_rss_mib %.1f\n", PeakMiB());
  QElapsedTimer clock;
  clock.start();
  const QRectF page = printer->pageRect(QPrinter::DevicePixel);
  qv::TSheetWalker walker(int(page.width()), int(page.height()), 6, 6);
  QPainter painter(printer.get());
  for (const QString& file : files) {
    qv::TPixelGraphic g;
    g.LoadFromFile(QFile::encodeName(file).toStdString());
    QImage picture = qv::WrapBottomUp(g).mirrored(false, true);
    const qv::TSheetCell cell = walker.Next();
    if (cell.startsPage && cell.page > 1) printer->newPage();
    painter.drawImage(qv::PictureRect(g.Width(), g.Height(), cell.cell), picture);
  }
  painter.end();
  Report(clock.elapsed() / 1000.0, pdf, walker.Pages(), int(files.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if (mode == "make" && args.size() >= 3) return Make(args[2], args.value(3, "36").toInt());
  if (mode == "job" && args.size() >= 4) return Job(args[2], args[3], args.value(4, "0").toInt());
  if (mode == "whole" && args.size() >= 4) return Whole(args[2], args[3]);
  std::fprintf(stderr,
               "usage: browser_print_bench make FOLDER [COUNT] | job FOLDER OUT.pdf [THREADS] | "
               "whole FOLDER OUT.pdf\n");
  return 2;
}
