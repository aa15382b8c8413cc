// Thumbnail sheets printed to PDF files: pages, one embedded picture per cell at the cell's size,
// names and page numbers in the text, a blank marked cell for a file that cannot be read, a
// cancelled job that leaves no file, and the decoding pipeline that stays a few pictures ahead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include "browser/print/print_layout.h"
#include "browser/print/print_pictures.h"
#include "browser/print/thumbnail_print_job.h"
#include "browser_test_env.h"
#include "image/core/pixel_graphic.h"

namespace {

using qvtest::PatternPicture;

// One of poppler's tools (no shell, so by its full path).
std::string RunTool(std::vector<std::string> argv) {
  // RunProgram starts the tool without a shell, so the tool needs its full path. A non-zero exit
  // fails the test, but the output is returned anyway.
  argv[0] = "/usr/bin/" + argv[0];
  std::string out, err;
  EXPECT_EQ(qvtest::RunProgram(argv, &out, &err), 0) << argv[0] << ": " << err;
  return out;
}

// One row of the image list from pdfimages: the page the image is on, its pixel size and its
// encoding.
struct TPdfImage {
  int page, width, height;
  std::string encoding;
};

std::vector<TPdfImage> PdfImages(const QString& pdf) {
  std::vector<TPdfImage> out;
  const QString list = QString::fromStdString(RunTool({"pdfimages", "-list", pdf.toStdString()}));
  // The first two lines are the column titles and a rule line. Blank or short lines have fewer
  // than 9 fields and are skipped.
  for (const QString& line : list.split('\n').mid(2)) {
    const QStringList f = line.simplified().split(' ');
    if (f.size() < 9) continue;
    // Fields 0, 3, 4 and 8 are taken as the page, the width, the height and the encoding.
    out.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[8].toStdString()});
  }
  return out;
}

int PdfPages(const QString& pdf) {
  const QString info = QString::fromStdString(RunTool({"pdfinfo", pdf.toStdString()}));
  // Reads the number after "Pages:". If the line is missing, the capture is empty and the result
  // is 0.
  return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

QString PdfText(const QString& pdf, int page = 0) {
  std::vector<std::string> argv = {"pdftotext"};
  // A page of 0 extracts the whole document. Otherwise -f and -l limit the text to that one page,
  // and "-" sends it to standard output.
  if (page > 0) argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  argv.insert(argv.end(), {pdf.toStdString(), "-"});
  return QString::fromStdString(RunTool(argv));
}

class PrintJobTest : public ::testing::Test {
 protected:
  // The printer is created only after TestApp, and it writes every job to sheet.pdf on an A4 page,
  // overwriting the file each time.
  void SetUp() override {
    qvtest::TestApp();
    folder = xdg.root + "/pictures";
    QDir().mkpath(folder);
    pdf = xdg.root + "/sheet.pdf";
    printerHolder = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer().setOutputFormat(QPrinter::PdfFormat);
    printer().setOutputFileName(pdf);
    printer().setPageSize(QPageSize(QPageSize::A4));
  }

  QStringList Pictures(int count, QSize size = QSize(40, 30)) {
    QStringList files;
    // Files are numbered from 1 with two digits (pic01.png), and each gets its own pattern seed so
    // the pictures differ.
    for (int i = 1; i <= count; ++i)
      files << PatternPicture(folder + QStringLiteral("/pic%1.png").arg(i, 2, 10, QLatin1Char('0')),
                       size.width(), size.height(), uint32_t(i));
    return files;
  }

  // Prints and waits for the end; the outcome.
  qv::TPrintOutcome Print(const QStringList& files, const qv::TPrintOptions& options,
                          int threads = 2) {
    // Runs the job to its end or for up to 60 seconds. If Finished never arrives, the result is
    // poFailed. Pages and MostPicturesWaiting are saved for the test to check.
    qv::TThumbnailPrintJob job(printer(), files, options);
    job.SetThreads(threads);
    std::optional<qv::TPrintOutcome> outcome;
    // Finished is delivered through the event loop that WaitFor spins, so outcome is only set
    // while waiting.
    QObject::connect(&job, &qv::TThumbnailPrintJob::Finished,
                     [&](qv::TPrintOutcome o, const QString&) { outcome = o; });
    QString error;
    EXPECT_TRUE(job.Start(&error)) << error.toStdString();
    EXPECT_TRUE(qvtest::WaitFor([&] { return outcome.has_value(); }, 60000));
    pages = job.Pages();
    mostWaiting = job.MostPicturesWaiting();
    return outcome.value_or(qv::TPrintOutcome::poFailed);
  }

  // Builds a walker from the same device-pixel page rectangle and grid. Its cell size gives the
  // picture size each cell is expected to hold.
  qv::TSheetWalker Walker(const qv::TPrintOptions& o) {
    const QRectF page = printer().pageRect(QPrinter::DevicePixel);
    return qv::TSheetWalker(int(page.width()), int(page.height()), o.columns, o.rows);
  }

  qvtest::ScopedXdgHome xdg;
  QString folder, pdf;
  // Made once the application exists.
  std::unique_ptr<QPrinter> printerHolder;
  // Valid only after SetUp has created the printer.
  QPrinter& printer() { return *printerHolder; }
  int pages = 0, mostWaiting = 0;
};

// A 1 x 11 grid fits 12 rows on a page and a 1 x 20 grid fits 23, so 12 and 23 files still print
// on one page. A 2 x 2 grid needs 3 pages for 9 files.
TEST_F(PrintJobTest, PageCountsFollowTheGridAndTheNewPageRule) {
  struct Case {
    int columns, rows, count, pages;
  } cases[] = {{6, 6, 36, 1},  {6, 6, 37, 2},  {2, 2, 9, 3},  {1, 11, 12, 1},
               {1, 11, 13, 2}, {1, 20, 23, 1}, {1, 20, 24, 2}};
  // The 37 files are made once, and each case prints a leading part of them.
  const QStringList all = Pictures(37);
  for (const Case& c : cases) {
    qv::TPrintOptions o;
    o.columns = c.columns;
    o.rows = c.rows;
    o.header = folder;
    ASSERT_EQ(Print(all.mid(0, c.count), o), qv::TPrintOutcome::poCompleted);
    EXPECT_EQ(PdfPages(pdf), c.pages) << c.columns << "x" << c.rows << " with " << c.count;
    EXPECT_EQ(pages, c.pages);
    // One picture per cell, each at the size of the picture in its cell, stored compressed.
    const std::vector<TPdfImage> images = PdfImages(pdf);
    ASSERT_EQ(int(images.size()), c.count);
    // The 40 x 30 pictures are enlarged to their cell, so every embedded image must have the
    // cell's picture size and not the size of the file.
    const QSize drawn = qv::PictureSize(40, 30, Walker(o).CellSize());
    for (const TPdfImage& image : images) {
      EXPECT_EQ(QSize(image.width, image.height), drawn);
      EXPECT_EQ(image.encoding, "jpeg");
    }
    // Every page carries its number; the last cell's name is on the last page.
    for (int page = 1; page <= c.pages; ++page)
      EXPECT_TRUE(PdfText(pdf, page).contains(QStringLiteral("Page %1").arg(page)));
    // The zero-padded name of the last file must appear on the last page.
    EXPECT_TRUE(PdfText(pdf, c.pages)
                    .contains(QStringLiteral("pic%1.png").arg(c.count, 2, 10, QLatin1Char('0'))));
  }
}

TEST_F(PrintJobTest, HeaderFooterDateAndNamesOrNoneOfThem) {
  const QStringList files = Pictures(3);
  qv::TPrintOptions o;
  o.header = QStringLiteral("My Holiday Pictures");
  o.footer = QStringLiteral("Printed for Anna");
  ASSERT_EQ(Print(files, o), qv::TPrintOutcome::poCompleted);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(o.header));
  EXPECT_TRUE(text.contains(o.footer));
  // Matches a date and time of one or two digits with any separators, so the check holds in any
  // locale that gives these shapes.
  EXPECT_TRUE(text.contains(
      QRegularExpression(QStringLiteral("\\d{1,2}\\D\\d{1,2}\\D\\d\\d \\d{1,2}\\D\\d\\d"))))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(text.contains(QStringLiteral("pic0%1.png").arg(i)));

  // With annotations off, the header, footer, date, page number and names all disappear, but the
  // pictures are still printed.
  o.annotations = false;
  ASSERT_EQ(Print(files, o), qv::TPrintOutcome::poCompleted);
  EXPECT_TRUE(PdfText(pdf).trimmed().isEmpty()) << PdfText(pdf).toStdString();
  EXPECT_EQ(PdfImages(pdf).size(), 3u);
}

TEST_F(PrintJobTest, LandscapeTurnsThePage) {
  qv::TPrintOptions o;
  o.landscape = true;
  ASSERT_EQ(Print(Pictures(2), o), qv::TPrintOutcome::poCompleted);
  const QString info = QString::fromStdString(RunTool({"pdfinfo", pdf.toStdString()}));
  // 842 x 595 points is A4 turned on its side.
  EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();
}

TEST_F(PrintJobTest, AnUnreadableFileGetsABlankCellUnderItsOwnName) {
  QStringList files = Pictures(4);
  const QString broken = folder + "/broken.png";
  qvtest::WriteFileBytes(QFile::encodeName(broken).toStdString(), {0x89, 'P', 'N', 'G', 1, 2, 3});
  const QString missing = folder + "/gone.jpg";
  // The list becomes pic01, broken, pic02, gone, pic03, pic04. That is six cells, of which only
  // four have a picture.
  files.insert(1, broken);
  files.insert(3, missing);
  ASSERT_EQ(Print(files, qv::TPrintOptions()), qv::TPrintOutcome::poCompleted);
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(PdfImages(pdf).size(), 4u) << "no picture for the two cells that cannot be read";
  const QString text = PdfText(pdf);
  for (const char* name : {"pic01.png", "broken.png", "pic02.png", "gone.jpg", "pic04.png"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
  // In list order: the broken file's name stands in its own place, not its neighbour's.
  EXPECT_LT(text.indexOf("pic01.png"), text.indexOf("broken.png"));
  EXPECT_LT(text.indexOf("broken.png"), text.indexOf("pic02.png"));
}

TEST_F(PrintJobTest, LongNamesAreShortenedToTheirCell) {
  const QString longName = QStringLiteral(
      "a picture with a very long name that goes on and on "
      "and never seems to end at all really.png");
  const QStringList files = {PatternPicture(folder + "/" + longName, 30, 30)};
  qv::TPrintOptions o;
  // Eight columns make the cells narrow. The name must be shortened in the middle with an
  // ellipsis, keeping its start and its ".png".
  o.columns = 8;
  ASSERT_EQ(Print(files, o), qv::TPrintOutcome::poCompleted);
  const QString text = PdfText(pdf);
  EXPECT_FALSE(text.contains(longName));
  // Shortened in the middle: the start and the extension stay.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("a pict\\S*\u2026\\S*\\.png"))))
      << text.toStdString();
}

TEST_F(PrintJobTest, LargePhotosAreDecodedAtTheirCellSize) {
  const QString photo = PatternPicture(folder + "/photo.jpg", 4000, 3000);
  const QSize cell(395, 380);
  // The photo is decoded straight to the picture size for this cell, and the file's own size is
  // kept in original.
  qv::TPrintPicture p = qv::MakePrintPicture(photo, cell);
  EXPECT_EQ(p.original, QSize(4000, 3000));
  EXPECT_EQ(p.picture.size(), qv::PictureSize(4000, 3000, cell));
  EXPECT_EQ(p.picture.format(), QImage::Format_RGB888);
  // A tiny picture is enlarged to fill the cell's shorter side.
  qv::TPrintPicture dot = qv::MakePrintPicture(PatternPicture(folder + "/dot.bmp", 1, 1), cell);
  // A 1 x 1 picture grows to 380, the shorter side of the 395 x 380 cell, in both directions.
  EXPECT_EQ(dot.picture.size(), QSize(380, 380));
  // Unreadable things give a reason and no picture.
  for (const QString& bad : {folder + "/none.png", folder})
    EXPECT_TRUE(qv::MakePrintPicture(bad, cell).picture.isNull()) << bad.toStdString();

  // Even after printing through the job, every embedded image still has the size the default
  // grid's cell gives the photo, never 4000 x 3000.
  ASSERT_EQ(Print({photo, photo}, qv::TPrintOptions()), qv::TPrintOutcome::poCompleted);
  const QSize drawn = qv::PictureSize(4000, 3000, Walker(qv::TPrintOptions()).CellSize());
  for (const TPdfImage& image : PdfImages(pdf)) EXPECT_EQ(QSize(image.width, image.height), drawn);
}

TEST_F(PrintJobTest, PicturesWaitForTheirPageOnlyAFewAhead) {
  const QStringList files = Pictures(30);
  // The assertions below show that at most 3 decoded pictures wait to be taken.
  qv::TPrintPictures pictures(files, QSize(100, 100), 2, 3);
  pictures.Start();
  ASSERT_TRUE(qvtest::WaitFor([&] { return pictures.Waiting() == 3; }));
  // A condition that is never true makes WaitFor a 200 ms pause that still processes events.
  // During it no more pictures may be made.
  qvtest::WaitFor([] { return false; }, 200);  // nothing more is made while none is taken
  EXPECT_EQ(pictures.Waiting(), 3);
  for (int i = 0; i < 30; ++i) {
    std::optional<qv::TPrintPicture> p;
    // Take returns nothing until picture i is ready, so the call is repeated until it succeeds.
    // After that, p is no longer replaced.
    qvtest::WaitFor([&] {
      if (!p) p = pictures.Take(i);
      return p.has_value();
    });
    ASSERT_TRUE(p.has_value()) << i;
    EXPECT_EQ(p->index, i);
    // A 40 x 30 picture in a 100 x 100 cell is scaled to 100 x 75.
    EXPECT_EQ(p->picture.size(), QSize(100, 75));
  }
  EXPECT_LE(pictures.MostWaiting(), 3);
  // The whole job keeps within its own bound.
  ASSERT_EQ(Print(files, qv::TPrintOptions(), 2), qv::TPrintOutcome::poCompleted);
  // With two threads, the job never had more than 2 * 2 + 2 pictures waiting at any one time.
  EXPECT_LE(mostWaiting, 2 * 2 + 2);
}

TEST_F(PrintJobTest, CancelStopsTheJobAndLeavesNoFile) {
  // Twenty-four 600 x 400 pictures decoded on one thread keep the job running long enough for the
  // cancel to arrive in the middle.
  const QStringList files = Pictures(24, QSize(600, 400));
  qv::TThumbnailPrintJob job(printer(), files, qv::TPrintOptions());
  job.SetThreads(1);
  std::optional<qv::TPrintOutcome> outcome;
  QObject::connect(&job, &qv::TThumbnailPrintJob::Finished,
                   [&](qv::TPrintOutcome o, const QString&) { outcome = o; });
  QObject::connect(&job, &qv::TThumbnailPrintJob::Progress, [&](int printed, int, const QString&) {
    // Cancels from inside the progress signal once two pictures are printed. The job stops at that
    // count, reports poCancelled and writes no PDF.
    if (printed == 2) job.Cancel();
  });
  ASSERT_TRUE(job.Start());
  ASSERT_TRUE(qvtest::WaitFor([&] { return outcome.has_value(); }, 60000));
  EXPECT_EQ(*outcome, qv::TPrintOutcome::poCancelled);
  EXPECT_EQ(job.Printed(), 2);
  EXPECT_FALSE(job.Running());
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintJobTest, AJobPrintsItsOwnCopyOfTheList) {
  QStringList files = Pictures(3);
  qv::TThumbnailPrintJob job(printer(), files, qv::TPrintOptions());
  // The job keeps its own copy of the list, so clearing the caller's list leaves its count at 3.
  files.clear();
  EXPECT_EQ(job.Count(), 3);
  std::optional<qv::TPrintOutcome> outcome;
  QObject::connect(&job, &qv::TThumbnailPrintJob::Finished,
                   [&](qv::TPrintOutcome o, const QString&) { outcome = o; });
  ASSERT_TRUE(job.Start());
  QString error;
  // A second Start while the job is running is refused and fills in the error text.
  EXPECT_FALSE(job.Start(&error)) << "a second start while printing";
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(qvtest::WaitFor([&] { return outcome.has_value(); }, 60000));
  EXPECT_EQ(PdfImages(pdf).size(), 3u);
  // An empty list is refused before anything is begun.
  qv::TThumbnailPrintJob empty(printer(), {}, qv::TPrintOptions());
  // A job with an empty list fails to start.
  EXPECT_FALSE(empty.Start(&error));
}

TEST_F(PrintJobTest, TheDocumentCarriesTheJobTitle) {
  ASSERT_EQ(Print(Pictures(1), qv::TPrintOptions()), qv::TPrintOutcome::poCompleted);
  const QString info = QString::fromStdString(RunTool({"pdfinfo", pdf.toStdString()}));
  // The PDF's Title field must be the job title.
  EXPECT_TRUE(info.contains(
      QRegularExpression(QStringLiteral("Title:\\s+QvViewer - Printing Thumbnails\n"))))
      << info.toStdString();
}

}  // namespace
