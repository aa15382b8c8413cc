// TThumbnailPrintJob: prints a list of pictures as sheets of thumbnails, a grid of cells to a
// page with the file name under each, a header, a footer with the date and time, and the page
// number. The list is the job's own copy, taken when it is made. Pictures are decoded on
// worker threads at the size of their cells (TPrintPictures) and drawn on the owner's thread as
// they arrive, in list order, so the window stays responsive and Cancel is heard at once. A
// picture that cannot be read gets a blank cell with a cross, under its own name.
#pragma once

#include <memory>

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QStringList>

#include "browser/print/print_layout.h"

class QPrinter;

namespace qv {

class TPrintPictures;
struct TPrintPicture;

inline constexpr char kPrintJobTitle[] = "QvViewer - Printing Thumbnails";
// Device units per inch of the sheets: fine enough for thumbnails, small enough that a page of
// photos stays a few megabytes.
inline constexpr int kPrintResolution = 300;

enum class TPrintOutcome { poCompleted, poCancelled, poFailed };

struct TPrintOptions {
  int columns = 6;
  int rows = 6;
  bool landscape = false;
  bool annotations = true;  // header, footer, page number and file names
  QString header;
  QString footer;
};

class TThumbnailPrintJob : public QObject {
  Q_OBJECT

 public:
  TThumbnailPrintJob(QPrinter& printer, QStringList files, TPrintOptions options,
                     QObject* parent = nullptr);
  // A job still running is cancelled.
  ~TThumbnailPrintJob() override;

  // Sets the job title, orientation and resolution, begins the document and starts decoding.
  // False (with the reason) when there is nothing to print or the printer cannot start.
  bool Start(QString* error = nullptr);
  // Stops the job: no more cells are drawn and, for output to a file, the partial file is
  // removed. Finished(poCancelled) follows at once.
  void Cancel();
  bool Running() const { return running_; }
  int Count() const { return int(files_.size()); }
  int Printed() const { return next_; }
  int Pages() const;
  const QStringList& Files() const { return files_; }
  // Decoding threads; before Start.
  void SetThreads(int threads) { threads_ = threads; }
  // Most decoded pictures that ever waited for their page.
  int MostPicturesWaiting() const { return mostWaiting_; }

 signals:
  // After each cell; `file` is the one just printed.
  void Progress(int printed, int count, const QString& file);
  // Once per started job; `error` says why a failed one failed. Receivers must not delete the
  // job inside the signal (deleteLater).
  void Finished(qv::TPrintOutcome outcome, const QString& error);

 private:
  void PicturesReady();
  void DrawCell(const TSheetCell& cell, const TPrintPicture& picture);
  void StartPage(int page);
  void End(TPrintOutcome outcome, const QString& error);
  void SetFontHeight(int pixels);

  QPrinter& printer_;
  const QStringList files_;
  const TPrintOptions options_;
  QPainter painter_;
  std::unique_ptr<TSheetWalker> walker_;
  std::unique_ptr<TPrintPictures> pictures_;
  int pw_ = 0, ph_ = 0;
  int next_ = 0;
  int threads_ = 0;
  int mostWaiting_ = 0;
  bool running_ = false;
};

}  // namespace qv
