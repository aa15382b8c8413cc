/*
 * Runs a thumbnail print on the owner's thread. Start prepares the printer, opens the painter, and
 * creates a TSheetWalker for the grid and a TPrintPictures pool, then returns. After that, each
 * queued Ready calls PicturesReady. It draws every picture that is both ready and next in list
 * order, and starts a page with its header and footer when the walker says so. End is the one exit
 * for completion, failure and cancellation: it stops the pool, ends or aborts the document, and
 * emits Finished. running_ guards every path, so End does its work once per started job.
 */
#include "browser/print/thumbnail_print_job.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QThread>

#include "browser/print/print_pictures.h"

namespace qv {

namespace {

// Wide enough for page numbers of up to six digits.
const QString kPageNumberRoom = QStringLiteral("Page XXXXXX");

}  // namespace

TThumbnailPrintJob::TThumbnailPrintJob(QPrinter& printer, QStringList files, TPrintOptions options,
                                       QObject* parent)
    : QObject(parent), printer_(printer), files_(std::move(files)), options_(std::move(options)) {}

TThumbnailPrintJob::~TThumbnailPrintJob() {
  // Cancelling here emits Finished from inside the destructor.
  if (running_) End(TPrintOutcome::poCancelled, QString());
}

int TThumbnailPrintJob::Pages() const {
  return walker_ ? walker_->Pages() : 0;
}

bool TThumbnailPrintJob::Start(QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (running_) return fail(QStringLiteral("The job is already printing."));
  if (files_.isEmpty()) return fail(QStringLiteral("There are no pictures to print."));
  printer_.setDocName(QString::fromLatin1(kPrintJobTitle));
  printer_.setCreator(QStringLiteral("QvBrowse"));
  printer_.setPageOrientation(options_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_.setResolution(kPrintResolution);
  // The page rect is taken in device pixels at kPrintResolution. For example, a printable width of
  // 8 inches gives pw_ = 2400.
  const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
  pw_ = int(page.width());
  ph_ = int(page.height());
  // These checks come before begin, so a failure leaves the painter closed and running_ false.
  if (pw_ <= 0 || ph_ <= 0) return fail(QStringLiteral("The printer reports a page without room."));
  if (!painter_.begin(&printer_)) return fail(QStringLiteral("The printer could not be started."));
  running_ = true;
  next_ = 0;
  walker_ = std::make_unique<TSheetWalker>(pw_, ph_, options_.columns, options_.rows);
  // With no count set, the ideal thread count is used, clamped to 1..4. The `ahead` bound is
  // 2*threads+2, so 4 threads keep at most 10 pictures finished or under way.
  int threads = threads_ > 0 ? threads_ : std::clamp(QThread::idealThreadCount(), 1, 4);
  pictures_ =
      std::make_unique<TPrintPictures>(files_, walker_->CellSize(), threads, 2 * threads + 2);
  // The connection is queued, so PicturesReady always runs in this object's event loop rather than
  // on a worker, and never before Start has returned.
  connect(pictures_.get(), &TPrintPictures::Ready, this, &TThumbnailPrintJob::PicturesReady,
          Qt::QueuedConnection);
  pictures_->Start();
  return true;
}

void TThumbnailPrintJob::Cancel() {
  if (running_) End(TPrintOutcome::poCancelled, QString());
}

void TThumbnailPrintJob::PicturesReady() {
  if (!running_) return;
  // Every picture that is ready and next in the list goes on the page now.
  while (running_ && next_ < Count()) {
    // Only next_ is taken, so pictures are drawn in list order even when later ones finish first.
    // If that picture is missing, the loop waits for its Ready.
    std::optional<TPrintPicture> picture = pictures_->Take(next_);
    if (!picture) return;
    mostWaiting_ = std::max(mostWaiting_, pictures_->MostWaiting());
    const TSheetCell cell = walker_->Next();
    if (cell.startsPage) StartPage(cell.page);
    DrawCell(cell, *picture);
    ++next_;
    // The printer state is checked after every cell. A printer error ends the job as failed before
    // any Progress is emitted for that cell.
    if (printer_.printerState() == QPrinter::Error) {
      End(TPrintOutcome::poFailed, QStringLiteral("The printer reported an error."));
      return;
    }
    emit Progress(next_, Count(), files_[next_ - 1]);
  }
  // Completion is noticed only here, after the last cell. An empty list never gets this far,
  // because Start refuses it.
  if (running_ && next_ >= Count()) End(TPrintOutcome::poCompleted, QString());
}

void TThumbnailPrintJob::SetFontHeight(int pixels) {
  QFont font(QStringLiteral("Arial"));
  // The pixel size keeps text in proportion to the page at kPrintResolution. The minimum of 1
  // prevents an invalid size.
  font.setPixelSize(std::max(1, pixels));
  painter_.setFont(font);
  painter_.setPen(Qt::black);
}

void TThumbnailPrintJob::StartPage(int page) {
  // A new sheet before every page but the first, so none is ever left empty at the end.
  if (page > 1) printer_.newPage();
  // The header font is MulDiv(ph_, 2, 100). The header is elided in the middle to the page width,
  // centred, and placed MulDiv(ph_, 4, 100) down.
  SetFontHeight(MulDiv(ph_, 2, 100));
  if (options_.annotations) {
    const QFontMetrics fm = painter_.fontMetrics();
    const QString header = fm.elidedText(options_.header, Qt::ElideMiddle, pw_);
    const int x = (pw_ - fm.horizontalAdvance(header)) / 2;
    painter_.drawText(QPoint(x, MulDiv(ph_, 4, 100) + fm.ascent()), header);
  }
  // The small font is set even without annotations. It stays in the painter, and DrawCell uses it
  // for the file names on this page.
  SetFontHeight(MulDiv(ph_, 1, 100));
  const QFontMetrics fm = painter_.fontMetrics();
  // The footer line sits two line heights above the bottom of the page rect.
  const int y = ph_ - 2 * fm.height();
  if (options_.annotations) {
    const int left = MulDiv(pw_, 2, 100);
    // The page number starts where "Page XXXXXX" would have to start to end at the right edge, so
    // up to six digits fit.
    const int numberLeft = pw_ - fm.horizontalAdvance(kPageNumberRoom);
    const QString footer = FooterDateText(QDateTime::currentDateTime(), QLocale()) +
                           QStringLiteral("    ") + options_.footer;
    // A long footer stops short of the page number.
    const QString shown = fm.elidedText(footer, Qt::ElideRight,
                                        std::max(0, numberLeft - left - fm.averageCharWidth()));
    painter_.drawText(QPoint(left, y + fm.ascent()), shown);
    painter_.drawText(QPoint(numberLeft, y + fm.ascent()), QStringLiteral("Page %1").arg(page));
  }
}

void TThumbnailPrintJob::DrawCell(const TSheetCell& cell, const TPrintPicture& picture) {
  const QRect& r = cell.cell;
  if (!picture.picture.isNull()) {
    // PictureRect gives the position of the aspect-kept picture within the cell. Only its top left
    // is used, and the size is the image's own, which was decoded at that fitted size.
    const QRect at = PictureRect(picture.original.width(), picture.original.height(), r);
    painter_.drawImage(QRect(at.topLeft(), picture.picture.size()), picture.picture);
  } else {
    // Nothing to show: the cell is outlined and crossed, so the gap is plainly a failure.
    painter_.save();
    painter_.setPen(QPen(Qt::gray, std::max(1, pw_ / 800)));
    painter_.setBrush(Qt::NoBrush);
    // Shrinking the box by one pixel keeps the outline's right and bottom edges inside the cell.
    const QRect box = r.adjusted(0, 0, -1, -1);
    painter_.drawRect(box);
    painter_.drawLine(box.topLeft(), box.bottomRight());
    painter_.drawLine(box.topRight(), box.bottomLeft());
    painter_.restore();
  }
  if (options_.annotations) {
    const QFontMetrics fm = painter_.fontMetrics();
    const QString name =
        fm.elidedText(QFileInfo(files_[cell.index]).fileName(), Qt::ElideMiddle, r.width());
    const QPoint at = NamePosition(r, fm.horizontalAdvance(name), fm.height());
    painter_.drawText(QPoint(at.x(), at.y() + fm.ascent()), name);
  }
}

void TThumbnailPrintJob::End(TPrintOutcome outcome, const QString& error) {
  const bool cancelled = outcome == TPrintOutcome::poCancelled;
  // An End after End returns here, so the destructor, Cancel and the failure paths can all call it
  // safely.
  if (!running_) return;
  running_ = false;
  if (pictures_) {
    // Cancel runs before the reset, so workers stop taking files and running decodes are told to
    // abort before the join.
    pictures_->Cancel();
    pictures_.reset();  // joins the workers; a running decode stops at its next row
  }
  // Only a cancelled job aborts. A completed or failed job is ended normally by painter_.end().
  if (cancelled) printer_.abort();
  painter_.end();
  // A cancelled job to a file leaves no half-made document behind.
  const QString file = printer_.outputFileName();
  if (cancelled && !file.isEmpty()) QFile::remove(file);
  emit Finished(outcome, error);
}

}  // namespace qv
