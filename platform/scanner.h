// Scanner acquisition through SANE, in place of the TWAIN component: list the sources,
// select one, and acquire one RGB image at the viewer's resolution (25 dpi) into a
// TPixelGraphic, with progress and cancel through the graphic's progress events.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class TPixelGraphic;

enum class TScanStatus {
  ssAcquired,
  ssCanceled,         // "Capture canceled by the user"
  ssFailed,           // "Error reading from TWAIN device"
  ssNoSourceManager,  // SANE found no scanner at all
};

struct TScanSource {
  QString name;  // the device name SANE opens it by
  QString vendor, model, type;
};

// The requested scan area in the device's unit (millimetres for most SANE devices).
struct TScanFrame {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The viewer's layout request: the right edge keeps its whole part only, and the bottom
// edge becomes its whole part divided by three (integer division).
void ApplyViewerLayout(TScanFrame& frame);

class TScanner {
 public:
  TScanner();   // starts SANE with the first scanner object of the process
  ~TScanner();  // and stops it with the last
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  static QString MessageOf(TScanStatus status);

  // SANE started and found at least one source (the File menu enables its scanner items).
  bool SourceManagerAvailable();
  QList<TScanSource> Sources();
  // False for a name SANE does not list.
  bool SelectSource(const QString& name);
  // The selected source, else the first one SANE lists.
  QString CurrentSource();

  int Resolution = 25;  // dots per inch, in both directions
  // Called with the device's scan area before scanning; may change it.
  std::function<void(TScanFrame&)> OnLayout;

  // Scans one image. On success `target` becomes a 24-bit image; otherwise it is left as
  // it was. Progress goes through the target's OnProgressStart / OnProgress / OnProgressEnd,
  // and an abort there cancels the scan.
  TScanStatus Acquire(TPixelGraphic& target);

 private:
  bool started_ = false;
  bool listed_ = false;
  QList<TScanSource> sources_;
  QString selected_;
};

}  // namespace qv
