// The hand-off between viewer processes through the per-user key
// "SOFTWARE\QvViewer\NewFiles\": a later instance writes its arguments there and exits;
// the running instance polls the key every 750 ms, opens what it finds and comes forward.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "platform/settings_store.h"

namespace qv {

extern const char* const kNewFilesKey;  // "SOFTWARE\QvViewer\NewFiles\"
constexpr int kHandOffPollMs = 750;

// Later instance: writes value "0" = arguments[0] (the program), then "1" ... "n" with the
// other arguments, each followed by "Count" = its number, so "Count" never names a value
// not yet written. A later instance always hands off; with no file it writes "0" and
// "Count" = 0, which still brings the running window forward. False when the store failed.
bool WriteHandOff(const SettingsStore& user, const QStringList& arguments);

struct THandOff {
  QStringList files;   // names to open, blanks around them removed, in order
  bool raise = false;  // a later instance asked the running window to come forward
};

// Running instance: when "Count" is there, reads and deletes "1" ... "Count" (missing
// or empty values are skipped), then deletes "Count"; "0" stays.
THandOff ReadHandOff(const SettingsStore& user);

// Start-up: discards a hand-off that no running instance consumed ("0" ... "Count" and
// "Count" itself), opening nothing.
void DiscardStaleHandOff(const SettingsStore& user);

// Polls the hand-off on a timer of the GUI thread and reports what it finds.
class THandOffPoller : public QObject {
  Q_OBJECT

 public:
  explicit THandOffPoller(const SettingsStore& user, QObject* parent = nullptr);
  void Start();
  void Stop();
  int Interval() const { return timer_.interval(); }

 public slots:
  // One poll; emits FilesHandedOff for a non-empty list and RaiseRequested when asked.
  void Poll();

 signals:
  void FilesHandedOff(const QStringList& files);
  void RaiseRequested();

 private:
  SettingsStore user_;
  QTimer timer_;
};

}  // namespace qv
