/*
 * Drives scanner acquisition through SANE. All TScanner objects of a process share one SANE
 * session, counted in saneUsers. Sources lists the devices once per object and keeps the list, and
 * CurrentSource takes the selected name or else the first device listed. Acquire opens that
 * device, asks for colour at `Resolution`, and lets OnLayout adjust the scan area. It then reads
 * into a TScanImage and copies into the target only after a successful read.
 */
#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>

#include "image/core/pixel_graphic.h"
#include "platform/sane_device.h"
#include "platform/scan_reader.h"

namespace qv {

void ApplyViewerLayout(TScanFrame& frame) {
  // Example: a right edge of 215.9 becomes 215, and a bottom edge of 297.3 becomes 297 / 3 = 99.
  frame.right = std::trunc(frame.right);
  frame.bottom = double(static_cast<int64_t>(std::trunc(frame.bottom)) / 3);
}

namespace {

// SANE is one session per process: the first scanner object starts it, the last one
// stops it, so a second object (a menu's availability check) never ends a running scan.
int saneUsers = 0;
bool saneStarted = false;

}  // namespace

TScanner::TScanner() {
  // Only the first object calls sane_init; objects made while it lives share its outcome, even a
  // failure, until the count falls back to zero.
  if (saneUsers++ == 0) {
    SANE_Int version = 0;
    saneStarted = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  // Sources lists nothing when SANE did not start.
  started_ = saneStarted;
}

TScanner::~TScanner() {
  // sane_exit runs only for a session that sane_init actually began.
  if (--saneUsers == 0 && saneStarted) {
    sane_exit();
    saneStarted = false;
  }
}

QString TScanner::MessageOf(TScanStatus status) {
  switch (status) {
    case TScanStatus::ssAcquired: return {};
    case TScanStatus::ssCanceled: return QStringLiteral("Capture canceled by the user");
    case TScanStatus::ssFailed: return QStringLiteral("Error reading from TWAIN device");
    case TScanStatus::ssNoSourceManager: break;
  }
  return QStringLiteral("No scanner source manager is available");
}

QList<TScanSource> TScanner::Sources() {
  // The list is made once per object, so a failed or empty list is kept too, and a device attached
  // later appears only to a new object.
  if (!started_ || listed_) return sources_;
  listed_ = true;
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network devices as well as local ones.
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return sources_;
  // A null field from the driver becomes an empty string.
  auto text = [](SANE_String_Const s) { return s ? QString::fromUtf8(s) : QString(); };
  for (const SANE_Device** d = list; *d; ++d)
    sources_ << TScanSource{text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)};
  return sources_;
}

bool TScanner::SourceManagerAvailable() { return !Sources().isEmpty(); }

bool TScanner::SelectSource(const QString& name) {
  for (const TScanSource& s : Sources())
    if (s.name == name) {
      selected_ = name;
      return true;
    }
  return false;
}

QString TScanner::CurrentSource() {
  QList<TScanSource> sources = Sources();
  // SelectSource stores only listed names, so a non-empty selection always came from this list.
  if (!selected_.isEmpty() || sources.isEmpty()) return selected_;
  return sources.first().name;
}

TScanStatus TScanner::Acquire(TPixelGraphic& target) {
  QString source = CurrentSource();
  if (source.isEmpty()) return TScanStatus::ssNoSourceManager;
  SANE_Status status;
  std::unique_ptr<TSaneDevice> device = TSaneDevice::Open(source, &status);
  // The SANE status from the open is not passed on; any open failure reads as ssFailed.
  if (!device) return TScanStatus::ssFailed;

  // Colour at the viewer's resolution; a device without these keeps its own settings.
  device->SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_COLOR);
  // Each result is ignored, so a device with only some of these options still gets those it has.
  for (const char* option : {SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_X_RESOLUTION, SANE_NAME_SCAN_Y_RESOLUTION})
    device->SetNumber(option, Resolution);
  if (OnLayout) {
    const char* edges[] = {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y};
    std::optional<double> v[4];
    for (int i = 0; i < 4; ++i) v[i] = device->Number(edges[i]);
    // The area is offered only when all four edges can be read, and only edges that OnLayout
    // changed are written back.
    if (v[0] && v[1] && v[2] && v[3]) {
      TScanFrame frame{*v[0], *v[1], *v[2], *v[3]};
      OnLayout(frame);
      double wanted[] = {frame.left, frame.top, frame.right, frame.bottom};
      for (int i = 0; i < 4; ++i)
        if (wanted[i] != *v[i]) device->SetNumber(edges[i], wanted[i]);
    }
  }

  TScanImage image;
  // The target receives only the progress events while rows are read.
  TScanStatus result = ReadScan(TSaneCalls::Of(device->Handle()), target, image);
  if (result != TScanStatus::ssAcquired) return result;
  // CopyTo checks the size before touching the target, so on a throw the target keeps its old
  // picture.
  try {
    image.CopyTo(target);
  } catch (const std::exception&) {
    return TScanStatus::ssFailed;
  }
  return TScanStatus::ssAcquired;
}

}  // namespace qv
