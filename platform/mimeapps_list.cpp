#include "platform/mimeapps_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

namespace {

constexpr qint64 kMaxListBytes = 1 << 20;

bool IsHeader(const QString& line) { return line.trimmed().startsWith('['); }

QString KeyOf(const QString& line) {
  qsizetype eq = line.indexOf('=');
  return eq < 0 ? QString() : line.left(eq).trimmed();
}

}  // namespace

bool TMimeAppsList::Load(const QString& fileName) {
  lines_.clear();
  QFile file(fileName);
  if (!file.exists()) return true;
  if (file.size() > kMaxListBytes || !file.open(QIODevice::ReadOnly)) return false;
  lines_ = QString::fromUtf8(file.readAll()).split('\n');
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
  return true;
}

bool TMimeAppsList::Save(const QString& fileName) const {
  if (!QDir().mkpath(QFileInfo(fileName).path())) return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const QString& line : lines_) file.write(line.toUtf8() + '\n');
  return file.commit();
}

std::pair<int, int> TMimeAppsList::GroupRange(const QString& group) const {
  const QString header = '[' + group + ']';
  for (int i = 0; i < lines_.size(); ++i) {
    if (lines_[i].trimmed() != header) continue;
    int end = i + 1;
    while (end < lines_.size() && !IsHeader(lines_[end])) ++end;
    return {i + 1, end};
  }
  return {-1, -1};
}

int TMimeAppsList::FindKey(int begin, int end, const QString& mimeType) const {
  for (int i = begin; i < end; ++i)
    if (KeyOf(lines_[i]).compare(mimeType, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QStringList TMimeAppsList::Entries(const QString& group, const QString& mimeType) const {
  auto [begin, end] = GroupRange(group);
  int at = begin < 0 ? -1 : FindKey(begin, end, mimeType);
  if (at < 0) return {};
  QString value = lines_[at].mid(lines_[at].indexOf('=') + 1).trimmed();
  QStringList ids;
  for (const QString& id : value.split(';', Qt::SkipEmptyParts)) ids << id.trimmed();
  return ids;
}

void TMimeAppsList::SetEntries(const QString& group, const QString& mimeType, const QStringList& ids) {
  auto [begin, end] = GroupRange(group);
  const QString line = mimeType + '=' + ids.join(';') + ';';
  if (begin < 0) {
    if (ids.isEmpty()) return;
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
    lines_ << '[' + group + ']' << line;
    return;
  }
  int at = FindKey(begin, end, mimeType);
  if (at >= 0) {
    if (ids.isEmpty()) lines_.removeAt(at);
    else lines_[at] = KeyOf(lines_[at]) + '=' + ids.join(';') + ';';  // the key keeps its spelling
    return;
  }
  if (ids.isEmpty()) return;
  // After the group's last non-blank line, so a blank line before the next group stays.
  int insert = end;
  while (insert > begin && lines_[insert - 1].trimmed().isEmpty()) --insert;
  lines_.insert(insert, line);
}

}  // namespace qv
