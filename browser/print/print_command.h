// Starting a thumbnail print: the "Print Slides" options, then the printer. The system's
// default printer is used without asking; when the system has none configured, the print
// dialog asks (it offers printing to a PDF file), so a job never goes nowhere in silence.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

class QPrinter;
class QWidget;

namespace qv {

class TThumbnailPrintJob;

// The browser's printer for thumbnail sheets; it keeps what the print dialog chose.
QPrinter& ThumbnailPrinter();
bool PrinterConfigured();

// Shows the options and, when needed, the print dialog. The job is ready to Start; null when
// the user cancelled either dialog.
std::unique_ptr<TThumbnailPrintJob> PrepareThumbnailPrint(QWidget* parent, const QStringList& files,
                                                          const QString& header);

// What makes the job, replaceable by tests that print without dialogs.
using TPrintPreparer = std::function<std::unique_ptr<TThumbnailPrintJob>(
    QWidget* parent, const QStringList& files, const QString& header)>;

}  // namespace qv
