// TIniOut: binds properties of a window's components to values of the settings store
// through a table of lines "component;property;default;key;value;reserved;no-save".
// Components are found by object name below the owner (or the owner itself) and their
// properties through Qt's property system; each table names the hive it lives in.
#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace qv {

struct TIniOutLine {
  QString component;
  QString property;
  QString defaultValue;
  QString key;
  QString value;
  QString reserved;
  bool noSave = false;  // "1": loaded, never written
};

class TIniOut {
 public:
  TIniOut(QObject* owner, THive hive, const QStringList& table,
          const QString& settingsFolder = SettingsStore::DefaultFolder());

  // Splits one table line. Fewer than five fields gives nothing; more than seven means
  // the default itself held semicolons.
  static std::optional<TIniOutLine> ParseLine(const QString& line);

  // Reads every line into its property: the stored string, else the line's default.
  // Keys are opened without creating them. Returns the number of lines applied; a line
  // whose component, property, key or value is missing or fails is skipped.
  int Load() const;
  // Writes every line without the no-save flag as a string value, creating keys as
  // needed. Returns the number of lines written.
  int Save() const;

  const std::vector<TIniOutLine>& Lines() const { return lines_; }
  THive Hive() const { return store_.Hive(); }

 private:
  QObject* FindComponent(const QString& name) const;
  bool LoadLine(const TIniOutLine& line) const;
  bool SaveLine(const TIniOutLine& line) const;

  QPointer<QObject> owner_;
  SettingsStore store_;
  std::vector<TIniOutLine> lines_;
};

}  // namespace qv
