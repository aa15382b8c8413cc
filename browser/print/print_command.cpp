/*
 * Builds a thumbnail print job from the options dialog and a shared printer. The options come
 * first, and their orientation is set on the printer. The print dialog appears only when the
 * system has no default printer, and its choice then overrides that orientation.
 */
#include "browser/print/print_command.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "browser/print/print_options_dialog.h"
#include "browser/print/thumbnail_print_job.h"

namespace qv {

QPrinter& ThumbnailPrinter() {
  // The printer is created on first use and kept for the program's life, so its settings carry
  // over between prints.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

bool PrinterConfigured() {
  return !QPrinterInfo::defaultPrinter().isNull();
}

std::unique_ptr<TThumbnailPrintJob> PrepareThumbnailPrint(QWidget* parent, const QStringList& files,
                                                          const QString& header) {
  TPrintOptions options;
  {
    TFormPrint form(header, parent);
    // Cancelling the options returns null before the printer is touched.
    if (form.exec() != QDialog::Accepted) return nullptr;
    options = form.Options();
  }
  QPrinter& printer = ThumbnailPrinter();
  printer.setPageOrientation(options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (PrinterConfigured()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
  } else {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // The print dialog has the last word on the orientation.
    options.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  }
  return std::make_unique<TThumbnailPrintJob>(printer, files, options);
}

}  // namespace qv
