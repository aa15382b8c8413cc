/*
 * Keeps a registry-like tree of keys and typed values in one INI file per hive. A key path splits
 * on backslashes into segments, and each segment becomes a QSettings group with '%' and '/'
 * escaped. Each value becomes an INI key whose text carries a kind prefix. Names match without
 * regard to case: Resolve walks the segments against the stored names, and writes reuse the stored
 * spelling of an existing name. Every read opens a fresh view through ReadSettingsFile and every
 * change runs under ChangeSettingsFile, so a SettingsKey holds only the file name and its
 * segments.
 */
#include "platform/settings_store.h"

#include <algorithm>

#include <QDir>

#include "platform/settings_file.h"
#include "platform/xdg_paths.h"

namespace qv {

namespace {

// ---- names: QSettings splits on '/', so key and value names escape it ----

QString EncodeSegment(const QString& name) {
  QString out = name;
  // '%' is escaped first so the escapes added for '/' are not escaped again: "a/b%" becomes
  // "a%2Fb%25".
  out.replace('%', QStringLiteral("%25"));
  out.replace('/', QStringLiteral("%2F"));
  return out;
}

QString DecodeSegment(const QString& stored) {
  QString out = stored;
  // Decoding runs in reverse order: "%252F", stored for a literal "%2F", holds no "%2F" until its
  // "%25" is turned back.
  out.replace(QStringLiteral("%2F"), QStringLiteral("/"));
  out.replace(QStringLiteral("%25"), QStringLiteral("%"));
  return out;
}

// Stored value names: "." is the default value, ".key" marks a key that exists (INI files
// have no empty sections), and a real name starting with "." gets one more in front.
const QString kDefaultValue = QStringLiteral(".");
const QString kKeyMarker = QStringLiteral(".key");

QString EncodeValueName(const QString& name) {
  if (name.isEmpty()) return kDefaultValue;
  QString encoded = EncodeSegment(name);
  // A real value named ".key" is stored as "..key", so it never collides with the marker or the
  // default name.
  return encoded.startsWith('.') ? '.' + encoded : encoded;
}

// Gives nothing for the marker and for names no writer of ours makes.
std::optional<QString> DecodeValueName(const QString& stored) {
  if (stored == kDefaultValue) return QString();
  // Strips only the one added dot.
  if (stored.startsWith(QStringLiteral(".."))) return DecodeSegment(stored.mid(1));
  // Covers the ".key" marker and any other single-dot name.
  if (stored.startsWith('.')) return std::nullopt;
  return DecodeSegment(stored);
}

QStringList SplitPath(const QString& path) {
  // Empty segments are dropped, so "A\\\\B\\" gives A and B, and a path of only backslashes gives
  // no segments, which is the root.
  return path.split('\\', Qt::SkipEmptyParts);
}

QString Join(const QString& group, const QString& name) {
  // The root is the empty group, so its children are named bare.
  return group.isEmpty() ? name : group + '/' + name;
}

// ---- values: a kind prefix, as in exported registry files ----

const QString kStringPrefix = QStringLiteral("sz:");
const QString kIntegerPrefix = QStringLiteral("dword:");
const QString kBinaryPrefix = QStringLiteral("hex:");

std::optional<TValueKind> KindOf(const QString& raw) {
  if (raw.startsWith(kStringPrefix)) return TValueKind::vkString;
  if (raw.startsWith(kIntegerPrefix)) return TValueKind::vkInteger;
  if (raw.startsWith(kBinaryPrefix)) return TValueKind::vkBinary;
  return std::nullopt;
}

bool IsHex(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    // An empty text passes; each caller checks length on its own.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// ---- lookups without regard to case, in a QSettings view ----

std::optional<QString> FindChild(QSettings& s, const QString& group, const QString& name,
                                 bool isGroup) {
  // beginGroup and endGroup are paired, so the view's current group is left as it was.
  s.beginGroup(group);
  const QStringList children = isGroup ? s.childGroups() : s.childKeys();
  s.endGroup();
  for (const QString& stored : children) {
    std::optional<QString> decoded =
        isGroup ? std::optional<QString>(DecodeSegment(stored)) : DecodeValueName(stored);
    // The first match in QSettings' listing order wins when the file holds two spellings of one
    // name.
    if (decoded && decoded->compare(name, Qt::CaseInsensitive) == 0) return stored;
  }
  return std::nullopt;
}

struct Resolved {
  QString group;    // stored group path of the part that exists
  int existing = 0; // how many leading segments exist
};

// Stops at the first segment with no match, so `existing` counts only a leading run.
Resolved Resolve(QSettings& s, const QStringList& segments) {
  Resolved r;
  for (const QString& segment : segments) {
    std::optional<QString> stored = FindChild(s, r.group, segment, true);
    if (!stored) break;
    r.group = Join(r.group, *stored);
    ++r.existing;
  }
  return r;
}

std::optional<QString> ExistingGroup(QSettings& s, const QStringList& segments) {
  Resolved r = Resolve(s, segments);
  if (r.existing != segments.size()) return std::nullopt;
  return r.group;
}

// Makes the missing tail of the path, marking each new key so it exists while empty.
QString CreateGroup(QSettings& s, const QStringList& segments) {
  Resolved r = Resolve(s, segments);
  for (int i = r.existing; i < segments.size(); ++i) {
    // New segments take the caller's spelling, escaped.
    r.group = Join(r.group, EncodeSegment(segments[i]));
    // Each new level gets a marker, so intermediate keys exist even while empty.
    s.setValue(Join(r.group, kKeyMarker), QString());
  }
  return r.group;
}

QStringList SortedNames(QStringList names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

}  // namespace

// ---------------------------------------------------------------- SettingsStore

SettingsStore::SettingsStore(THive hive) : SettingsStore(hive, DefaultFolder()) {}

SettingsStore::SettingsStore(THive hive, const QString& folder)
    : hive_(hive), fileName_(QDir::cleanPath(folder) + '/' + HiveFileName(hive)) {}

QString SettingsStore::DefaultFolder() { return XdgConfigHome() + QStringLiteral("/QvViewer"); }

QString SettingsStore::HiveFileName(THive hive) {
  switch (hive) {
    case hkLocalMachine: return QStringLiteral("machine.ini");
    case hkClassesRoot: return QStringLiteral("classes.ini");
    case hkCurrentUser: break;
  }
  // hkCurrentUser and any other value map to user.ini.
  return QStringLiteral("user.ini");
}

bool SettingsStore::KeyExists(const QString& path) const {
  bool exists = false;
  ReadSettingsFile(fileName_, [&](QSettings& s) {
    exists = ExistingGroup(s, SplitPath(path)).has_value();
  });
  return exists;
}

std::optional<SettingsKey> SettingsStore::OpenKey(const QString& path, bool create) const {
  QStringList segments = SplitPath(path);
  if (!create) {
    // Existence is checked here; each later call on the SettingsKey resolves the path again and
    // treats a vanished key as empty.
    if (!KeyExists(path)) return std::nullopt;
    return SettingsKey(fileName_, segments);
  }
  bool stored = ChangeSettingsFile(fileName_, [&](QSettings& s) {
    // Returning false stores nothing, yet the change still counts as stored, so OpenKey gives the
    // existing key.
    if (ExistingGroup(s, segments)) return false;
    CreateGroup(s, segments);
    return true;
  });
  if (!stored) return std::nullopt;
  return SettingsKey(fileName_, segments);
}

bool SettingsStore::DeleteKey(const QString& path) const {
  QStringList segments = SplitPath(path);
  // The root has no segments and cannot be deleted.
  if (segments.isEmpty()) return false;
  bool existed = false;
  bool stored = ChangeSettingsFile(fileName_, [&](QSettings& s) {
    std::optional<QString> group = ExistingGroup(s, segments);
    if (!group) return false;
    existed = true;
    // Removing the group drops every value and subkey below it.
    s.remove(*group);
    // The parent stays a key even when this was its only content.
    QString parent = group->section('/', 0, -2);
    if (!parent.isEmpty()) s.setValue(Join(parent, kKeyMarker), QString());
    return true;
  });
  // False both when the key was absent and when the file could not be written.
  return existed && stored;
}

// ---------------------------------------------------------------- SettingsKey

SettingsKey::SettingsKey(QString fileName, QStringList segments)
    : fileName_(std::move(fileName)), segments_(std::move(segments)) {}

// Joins the segments as the caller gave them, not in their stored spelling.
QString SettingsKey::Path() const { return segments_.join('\\'); }

std::optional<QString> SettingsKey::ReadRaw(const QString& name) const {
  std::optional<QString> raw;
  ReadSettingsFile(fileName_, [&](QSettings& s) {
    std::optional<QString> group = ExistingGroup(s, segments_);
    if (!group) return;
    std::optional<QString> stored = FindChild(s, *group, name, false);
    if (!stored) return;
    QVariant value = s.value(Join(*group, *stored));
    // A hand-edited file can hold lists or other kinds QSettings parses on its own.
    if (value.typeId() != QMetaType::QString) return;
    QString text = value.toString();
    // The longest valid text is a binary value of kMaxSettingsValueBytes bytes in hex plus its
    // prefix; anything longer reads as absent.
    if (text.size() <= 2 * kMaxSettingsValueBytes + kBinaryPrefix.size()) raw = text;
  });
  return raw;
}

bool SettingsKey::ValueExists(const QString& name) const { return ValueKind(name).has_value(); }

std::optional<TValueKind> SettingsKey::ValueKind(const QString& name) const {
  std::optional<QString> raw = ReadRaw(name);
  return raw ? KindOf(*raw) : std::nullopt;
}

std::optional<QString> SettingsKey::ReadString(const QString& name) const {
  std::optional<QString> raw = ReadRaw(name);
  if (!raw || !raw->startsWith(kStringPrefix)) return std::nullopt;
  QString text = raw->mid(kStringPrefix.size());
  // A string longer than kMaxSettingsValueBytes characters reads as absent.
  if (text.size() > kMaxSettingsValueBytes) return std::nullopt;
  return text;
}

std::optional<int32_t> SettingsKey::ReadInteger(const QString& name) const {
  std::optional<QString> raw = ReadRaw(name);
  if (!raw || !raw->startsWith(kIntegerPrefix)) return std::nullopt;
  QString digits = raw->mid(kIntegerPrefix.size());
  // At most eight hex digits fit 32 bits; "ffffffff" comes back as -1 through the cast.
  if (digits.isEmpty() || digits.size() > 8 || !IsHex(digits)) return std::nullopt;
  return static_cast<int32_t>(digits.toUInt(nullptr, 16));
}

std::optional<QByteArray> SettingsKey::ReadBinary(const QString& name) const {
  std::optional<QString> raw = ReadRaw(name);
  if (!raw || !raw->startsWith(kBinaryPrefix)) return std::nullopt;
  QString digits = raw->mid(kBinaryPrefix.size());
  if (digits.size() % 2 != 0 || digits.size() > 2 * kMaxSettingsValueBytes || !IsHex(digits))
    return std::nullopt;
  // The digit count is even and all digits are hex, so every pair becomes one byte.
  return QByteArray::fromHex(digits.toLatin1());
}

bool SettingsKey::WriteRaw(const QString& name, const QString& encoded) const {
  return ChangeSettingsFile(fileName_, [&](QSettings& s) {
    // A missing key path is created on the first write.
    QString group = CreateGroup(s, segments_);
    std::optional<QString> stored = FindChild(s, group, name, false);
    // Writing "Foo" where "foo" is stored overwrites "foo" and keeps its spelling.
    s.setValue(Join(group, stored ? *stored : EncodeValueName(name)), encoded);
    return true;
  });
}

bool SettingsKey::WriteString(const QString& name, const QString& value) const {
  return WriteRaw(name, kStringPrefix + value);
}

bool SettingsKey::WriteInteger(const QString& name, int32_t value) const {
  // The unsigned cast and padding give eight digits: -1 becomes "ffffffff" and 10 becomes
  // "0000000a".
  return WriteRaw(name, kIntegerPrefix + QString::number(static_cast<uint32_t>(value), 16)
                                             .rightJustified(8, '0'));
}

bool SettingsKey::WriteBinary(const QString& name, const QByteArray& value) const {
  return WriteRaw(name, kBinaryPrefix + QString::fromLatin1(value.toHex()));
}

bool SettingsKey::DeleteValue(const QString& name) const {
  bool existed = false;
  bool stored = ChangeSettingsFile(fileName_, [&](QSettings& s) {
    std::optional<QString> group = ExistingGroup(s, segments_);
    if (!group) return false;
    std::optional<QString> value = FindChild(s, *group, name, false);
    if (!value) return false;
    existed = true;
    s.remove(Join(*group, *value));
    // The marker keeps the key present after its last value is removed.
    s.setValue(Join(*group, kKeyMarker), QString());
    return true;
  });
  return existed && stored;
}

QStringList SettingsKey::ValueNames() const {
  QStringList names;
  ReadSettingsFile(fileName_, [&](QSettings& s) {
    std::optional<QString> group = ExistingGroup(s, segments_);
    if (!group) return;
    s.beginGroup(*group);
    for (const QString& stored : s.childKeys())
      if (std::optional<QString> name = DecodeValueName(stored)) names << *name;
    s.endGroup();
  });
  // The names are sorted without regard to case, so the order does not depend on how QSettings
  // lists them.
  return SortedNames(names);
}

QStringList SettingsKey::KeyNames() const {
  QStringList names;
  ReadSettingsFile(fileName_, [&](QSettings& s) {
    std::optional<QString> group = ExistingGroup(s, segments_);
    if (!group) return;
    s.beginGroup(*group);
    for (const QString& stored : s.childGroups()) names << DecodeSegment(stored);
    s.endGroup();
  });
  return SortedNames(names);
}

}  // namespace qv
