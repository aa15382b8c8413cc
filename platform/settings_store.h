// The settings store: keys addressed by paths such as "SOFTWARE\QvViewer\General" holding
// typed values (string, 32-bit integer, binary), in three hives. Each hive is one INI file
// under $XDG_CONFIG_HOME/QvViewer/, private to the user. Key and value names compare
// without regard to case and keep the spelling they were created with; the empty value
// name is a key's default value. Every operation reads the file afresh and every change is
// stored at once, so two processes may share a key (the viewer's hand-off does).
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

enum THive { hkCurrentUser, hkLocalMachine, hkClassesRoot };

enum class TValueKind { vkString, vkInteger, vkBinary };

// Stored values are untrusted: a longer one reads as missing.
constexpr qsizetype kMaxSettingsValueBytes = qsizetype(1) << 20;

class SettingsKey;

class SettingsStore {
 public:
  explicit SettingsStore(THive hive);
  SettingsStore(THive hive, const QString& folder);

  // $XDG_CONFIG_HOME/QvViewer, read from the environment now.
  static QString DefaultFolder();
  // "user.ini", "machine.ini", "classes.ini".
  static QString HiveFileName(THive hive);

  THive Hive() const { return hive_; }
  const QString& FileName() const { return fileName_; }

  bool KeyExists(const QString& path) const;
  // Without `create`, a missing key gives nothing; with it, the key and every missing
  // parent are made. Empty path segments are ignored ("SOFTWARE\QvViewer\" is fine).
  std::optional<SettingsKey> OpenKey(const QString& path, bool create) const;
  // Deletes the key with its values and sub-keys; false when it did not exist.
  bool DeleteKey(const QString& path) const;

 private:
  THive hive_;
  QString fileName_;
};

// An opened key. It names the key, it does not pin it: a key deleted by another process
// reads as empty and is made again by the next write.
class SettingsKey {
 public:
  QString Path() const;

  bool ValueExists(const QString& name) const;
  std::optional<TValueKind> ValueKind(const QString& name) const;
  // Each read gives nothing for a missing value, a value of another kind or one that is
  // damaged or too long.
  std::optional<QString> ReadString(const QString& name) const;
  std::optional<int32_t> ReadInteger(const QString& name) const;
  std::optional<QByteArray> ReadBinary(const QString& name) const;
  // Writes replace a value of any kind. False when the file could not be stored.
  bool WriteString(const QString& name, const QString& value) const;
  bool WriteInteger(const QString& name, int32_t value) const;
  bool WriteBinary(const QString& name, const QByteArray& value) const;
  // False when there was no such value.
  bool DeleteValue(const QString& name) const;
  // Names in the spelling they were created with, sorted without regard to case.
  QStringList ValueNames() const;
  QStringList KeyNames() const;

 private:
  friend class SettingsStore;
  SettingsKey(QString fileName, QStringList segments);

  bool WriteRaw(const QString& name, const QString& encoded) const;
  std::optional<QString> ReadRaw(const QString& name) const;

  QString fileName_;
  QStringList segments_;
};

}  // namespace qv
