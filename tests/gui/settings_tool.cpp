// qvsettings: seeds and reads the programs' settings store for the acceptance tests, so a
// test sets a program's state without clicking through it and checks what the program kept.
//   qvsettings set user|machine|classes KEY NAME string|int|binary VALUE  (binary in hex)
//   qvsettings get user|machine|classes KEY NAME     (exit 1 when missing)
//   qvsettings list user|machine|classes KEY         (one "name" a line)
#include <QByteArray>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/settings_store.h"

namespace {

bool HiveOf(const QString& name, qv::THive& hive) {
  if (name == "user") hive = qv::hkCurrentUser;
  else if (name == "machine") hive = qv::hkLocalMachine;
  else if (name == "classes") hive = qv::hkClassesRoot;
  else return false;
  return true;
}

int Usage() {
  std::fputs("usage: qvsettings set|get|list HIVE KEY [NAME [KIND VALUE]]\n", stderr);
  return 2;
}

int Set(const qv::SettingsStore& store, const QStringList& a) {
  auto key = store.OpenKey(a[2], true);
  if (!key) return 1;
  const QString& name = a[3];
  const QString& kind = a[4];
  bool ok = false;
  if (kind == "string") ok = key->WriteString(name, a[5]);
  else if (kind == "int") ok = key->WriteInteger(name, a[5].toInt());
  else if (kind == "binary") ok = key->WriteBinary(name, QByteArray::fromHex(a[5].toLatin1()));
  return ok ? 0 : 1;
}

int Get(const qv::SettingsStore& store, const QStringList& a) {
  auto key = store.OpenKey(a[2], false);
  if (!key) return 1;
  QTextStream out(stdout);
  auto kind = key->ValueKind(a[3]);
  if (!kind) return 1;
  if (*kind == qv::TValueKind::vkString) out << key->ReadString(a[3]).value_or(QString()) << "\n";
  else if (*kind == qv::TValueKind::vkInteger) out << key->ReadInteger(a[3]).value_or(0) << "\n";
  else out << key->ReadBinary(a[3]).value_or(QByteArray()).toHex() << "\n";
  return 0;
}

int List(const qv::SettingsStore& store, const QStringList& a) {
  auto key = store.OpenKey(a[2], false);
  if (!key) return 1;
  QTextStream out(stdout);
  for (const QString& n : key->ValueNames()) out << n << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList a = app.arguments().mid(1);
  qv::THive hive;
  if (a.size() < 3 || !HiveOf(a[1], hive)) return Usage();
  qv::SettingsStore store(hive);
  if (a[0] == "set" && a.size() == 6) return Set(store, a);
  if (a[0] == "get" && a.size() == 4) return Get(store, a);
  if (a[0] == "list" && a.size() == 3) return List(store, a);
  return Usage();
}
