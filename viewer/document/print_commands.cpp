/*
 * Print shows the print dialog for the session-wide printer, then draws the picture on the
 * document's worker through PrintGraphic. A process-wide flag stops a second print from starting
 * until the first job ends. PrintTarget sizes the picture on the page. PrintGraphic wraps the
 * picture's buffer, stands it upright with the painter's transform, and checks the printer state
 * before and after ending the page. Print Setup edits the same QPrinter, so its choices carry over
 * to later prints.
 */
#include "viewer/document/print_commands.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "image/core/pixel_graphic.h"
#include "image/view/qt_canvas.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("PrintCommands", text);
}

// One print job at a time: the session's printer is shared by every document.
std::atomic<bool> printing{false};

}  // namespace

QRectF PrintTarget(QSize image, const QRectF& printable, double dpi) {
  // An empty image or page gives a zero-size target at the page's corner instead of dividing by
  // zero.
  if (image.isEmpty() || printable.isEmpty()) return QRectF(printable.topLeft(), QSizeF(0, 0));
  // Three printer pixels per image pixel at 300 dpi: the picture's size on a screen.
  double scale = 3.0 * dpi / 300.0;
  // Capped by both printable sides, which keeps the aspect: a 1000x500 image at 600 dpi asks for
  // scale 6, but a 4800x6000 printable area allows only 4.8 across, so it prints at 4800x2400.
  scale = std::min({scale, printable.width() / image.width(), printable.height() / image.height()});
  return QRectF(printable.topLeft(), QSizeF(image.width() * scale, image.height() * scale));
}

bool PrintGraphic(QPrinter& printer, TPixelGraphic& image, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (image.Empty()) return fail(Tr("There is no image to print."));
  QImage pixels;
  try {
    // The picture's own buffer, bottom row first; the transform below stands it upright.
    pixels = WrapBottomUp(image);
  } catch (const std::exception& e) {
    return fail(QString::fromStdString(e.what()));
  }
  if (pixels.isNull()) return fail(Tr("The image could not be prepared for printing."));
  QPainter painter;
  if (!painter.begin(&printer)) return fail(Tr("The printer could not be started."));
  QRectF target =
      PrintTarget(pixels.size(), printer.pageRect(QPrinter::DevicePixel), printer.resolution());
  // Smoothing is used only when the picture is shrunk; enlarged pixels stay sharp blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < pixels.width());
  // Origin at the target's bottom and a negative y scale put the buffer's first row, the bottom
  // one, at the bottom of the target.
  painter.translate(target.left(), target.bottom());
  painter.scale(target.width() / pixels.width(), -target.height() / pixels.height());
  painter.drawImage(QPointF(0, 0), pixels);
  if (printer.printerState() == QPrinter::Error) {
    // The job is aborted before the painter ends, so a page whose drawing failed is not sent as
    // finished.
    printer.abort();
    painter.end();
    return fail(Tr("The printer reported an error while the image was drawn."));
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    return fail(Tr("The printer reported an error while the job was finished."));
  return true;
}

QPrinter& SessionPrinter() {
  // A static local, built on first use and kept for the rest of the process.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

namespace {

void Print(TEditForm& d) {
  // printing is set on the GUI thread and cleared on the worker by TRelease, which is why it is
  // atomic.
  if (printing.load()) {
    QMessageBox::information(d.window(), QStringLiteral("QvViewer"),
                             Tr("Another image is being printed. Print this one when it is done."));
    return;
  }
  if (d.Jobs().Busy()) {
    QMessageBox::information(d.window(), QStringLiteral("QvViewer"),
                             Tr("The image is still being worked on. Print it once that is done."));
    return;
  }
  QPrinter& printer = SessionPrinter();
  printer.setDocName(QStringLiteral("QvViewer - ") + d.Caption());
  printer.setCreator(QStringLiteral("QvViewer"));
  QPrintDialog dialog(&printer, d.window());
  if (dialog.exec() != QDialog::Accepted) return;
  // Set only after the dialog is accepted, so a cancelled dialog leaves the flag clear.
  printing = true;
  TImageJob job = [](TPixelGraphic& g, const TJobProgress& progress) {
    // Released however the job ends, also when its document closes meanwhile.
    struct TRelease {
      // Clears the flag when the job returns and when it throws.
      ~TRelease() { printing = false; }
    } release;
    bool abort = false;
    // A progress call before drawing lets a Cancel pressed in the meantime stop the job before the
    // page starts.
    progress(0, 1, abort);
    if (abort) {
      SessionPrinter().abort();
      throw std::runtime_error("Printing was cancelled.");
    }
    QString error;
    if (!PrintGraphic(SessionPrinter(), g, &error))
      throw std::runtime_error(Tr("The image was not printed: %1").arg(error).toStdString());
    progress(1, 1, abort);
    return std::unique_ptr<TPixelGraphic>();
  };
  // keep replaces the commit: printing makes no edit, and the snapshot is discarded.
  auto keep = [](TEditForm&, std::unique_ptr<TPixelGraphic>) {};
  // If the runner refuses the job, the lambda never runs and TRelease never clears the flag, so it
  // is cleared here.
  if (!d.Jobs().Start(Tr("Printing..."), std::move(job), keep)) printing = false;
}

}  // namespace

void RegisterPrintCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  c.BindDocument("Print", Print, [](TEditForm& d) { return d.HasImage(); });
  c.Bind("PrintSetup", [&frame] {
    // The page setup dialog writes into the session printer, so later Print dialogs start from its
    // choices.
    QPageSetupDialog dialog(&SessionPrinter(), &frame);
    dialog.exec();
  });
}

}  // namespace qv
