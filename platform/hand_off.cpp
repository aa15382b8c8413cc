/*
 * Passes command lines between processes through numbered values under one settings key. The
 * writer stores each value and then "Count"; the reader takes the values from 1 up to the count
 * and deletes them; a timer-driven poller turns each read into signals. Only value names in plain
 * decimal and within the counted range are ever read or deleted.
 */
#include "platform/hand_off.h"

#include <algorithm>

namespace qv {

const char* const kNewFilesKey = "SOFTWARE\\QvViewer\\NewFiles\\";

namespace {

const QString kCount = QStringLiteral("Count");

// The numbered values first..last that exist, in order. Walking the names that are there
// instead of counting up to "Count" keeps a hostile Count of two billion cheap.
QList<int> NumberedValues(const SettingsKey& key, int first, int last) {
  QList<int> numbers;
  for (const QString& name : key.ValueNames()) {
    bool ok = false;
    int n = name.toInt(&ok);
    // Names must round-trip exactly, so "07", "+1" or " 3" are ignored; the range includes both
    // ends.
    if (ok && QString::number(n) == name && n >= first && n <= last) numbers << n;
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Removes leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text) {
  // Everything at or below U+0020 counts as a blank, tabs, newlines and NUL included.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin) <= QChar(' ')) ++begin;
  while (end > begin && text.at(end - 1) <= QChar(' ')) --end;
  return text.mid(begin, end - begin);
}

}  // namespace

bool WriteHandOff(const SettingsStore& user, const QStringList& arguments) {
  std::optional<SettingsKey> key = user.OpenKey(kNewFilesKey, true);
  if (!key) return false;
  // With no arguments an empty "0" is still written, so Count = 0 exists and the running window is
  // raised.
  QStringList values = arguments.isEmpty() ? QStringList{QString()} : arguments;
  for (int i = 0; i < values.size(); ++i) {
    if (!key->WriteString(QString::number(i), values[i])) return false;
    // Example: {"qv", "a.jpg"} writes "0", Count = 0, "1", Count = 1. A store failure stops at
    // once, leaving what was already written.
    if (!key->WriteInteger(kCount, i)) return false;
  }
  return true;
}

THandOff ReadHandOff(const SettingsStore& user) {
  THandOff result;
  std::optional<SettingsKey> key = user.OpenKey(kNewFilesKey, true);
  if (!key) return result;
  std::optional<int32_t> count = key->ReadInteger(kCount);
  if (!count) return result;
  // A Count of 0 alone raises the window with no files.
  result.raise = true;
  for (int k : NumberedValues(*key, 1, *count)) {
    QString name = QString::number(k);
    std::optional<QString> text = key->ReadString(name);
    // Each value is deleted as it is read, so a later poll never opens it twice.
    key->DeleteValue(name);
    if (text && !text->isEmpty()) result.files << TrimBlanks(*text);
  }
  key->DeleteValue(kCount);
  return result;
}

void DiscardStaleHandOff(const SettingsStore& user) {
  // Opened without creating, so a store with no hand-off stays unchanged.
  std::optional<SettingsKey> key = user.OpenKey(kNewFilesKey, false);
  if (!key) return;
  std::optional<int32_t> count = key->ReadInteger(kCount);
  if (!count) return;
  for (int k : NumberedValues(*key, 0, *count)) key->DeleteValue(QString::number(k));
  key->DeleteValue(kCount);
}

THandOffPoller::THandOffPoller(const SettingsStore& user, QObject* parent)
    : QObject(parent), user_(user) {
  timer_.setInterval(kHandOffPollMs);
  connect(&timer_, &QTimer::timeout, this, &THandOffPoller::Poll);
}

void THandOffPoller::Start() { timer_.start(); }

void THandOffPoller::Stop() { timer_.stop(); }

void THandOffPoller::Poll() {
  // Files are announced before the raise.
  THandOff handOff = ReadHandOff(user_);
  if (!handOff.files.isEmpty()) emit FilesHandedOff(handOff.files);
  if (handOff.raise) emit RaiseRequested();
}

}  // namespace qv
