/*
 * Moves settings between stored strings and Qt properties of named objects, driven by the parsed
 * table lines. Each load or save finds the component by object name and the property through the
 * meta-object. It then converts by type: enum keys, '|'-joined lists, colours, cursors, shortcuts,
 * numbers, or Qt's generic conversion. Lines are independent, and Load and Save count only those
 * that succeed.
 */
#include "platform/ini_out.h"

#include <QColor>
#include <QCursor>
#include <QKeySequence>
#include <QMetaEnum>
#include <QMetaProperty>

#include "platform/ini_out_values.h"

namespace qv {

namespace {

// The property as declared (found without regard to case, like the names in the tables),
// or a dynamic property that already holds a value.
struct PropertyRef {
  // The property's own spelling, as property() and setProperty() need it.
  QByteArray name;
  QMetaType type;
  // Set for enum and flag properties, which then convert through their key names.
  std::optional<QMetaEnum> enumerator;
  bool dynamic = false;  // set on the object at run time, not declared by its class
};

std::optional<PropertyRef> FindProperty(const QObject* object, const QString& name) {
  const QMetaObject* meta = object->metaObject();
  // propertyCount includes inherited properties; the first case-insensitive match wins.
  for (int i = 0; i < meta->propertyCount(); ++i) {
    QMetaProperty p = meta->property(i);
    if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) != 0) continue;
    // An unreadable declared property ends the search without trying dynamic ones.
    if (!p.isReadable()) return std::nullopt;
    PropertyRef ref{p.name(), p.metaType(), std::nullopt, false};
    if (p.isEnumType()) ref.enumerator = p.enumerator();
    return ref;
  }
  // Dynamic properties are tried only when no declared one matches; the type comes from the
  // current value.
  for (const QByteArray& dynamic : object->dynamicPropertyNames())
    if (name.compare(QString::fromUtf8(dynamic), Qt::CaseInsensitive) == 0)
      return PropertyRef{dynamic, object->property(dynamic).metaType(), std::nullopt, true};
  return std::nullopt;
}

std::optional<QVariant> EnumFromText(const QMetaEnum& e, const QString& text) {
  bool ok = false;
  QByteArray key = text.trimmed().toUtf8();
  // Flags accept "A|B" key lists; failing the keys, a plain integer such as "2" is taken.
  int value = e.isFlag() ? e.keysToValue(key.constData(), &ok) : e.keyToValue(key.constData(), &ok);
  if (!ok) value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return QVariant(value);
}

std::optional<QVariant> NumberFromText(QMetaType type, const QString& text) {
  bool ok = false;
  QVariant v;
  switch (type.id()) {
    case QMetaType::Int: v = text.trimmed().toInt(&ok); break;
    case QMetaType::UInt: v = text.trimmed().toUInt(&ok); break;
    case QMetaType::LongLong: v = text.trimmed().toLongLong(&ok); break;
    case QMetaType::ULongLong: v = text.trimmed().toULongLong(&ok); break;
    case QMetaType::Double: v = text.trimmed().toDouble(&ok); break;
    case QMetaType::Float: v = text.trimmed().toFloat(&ok); break;
    default: return std::nullopt;
  }
  return ok ? std::optional<QVariant>(v) : std::nullopt;
}

std::optional<QVariant> ValueFromText(const PropertyRef& p, const QString& text) {
  if (p.enumerator) return EnumFromText(*p.enumerator, text);
  switch (p.type.id()) {
    case QMetaType::Bool: return QVariant(BoolFromText(text));
    case QMetaType::QString: return QVariant(text);
    case QMetaType::QStringList:
      // An empty string gives an empty list rather than a list holding one empty string.
      return QVariant(text.isEmpty() ? QStringList() : text.split('|'));
    case QMetaType::QColor:
      if (auto c = ColorFromText(text)) return QVariant(*c);
      return std::nullopt;
    case QMetaType::QCursor:
      if (auto shape = CursorFromText(text)) return QVariant(QCursor(*shape));
      return std::nullopt;
    case QMetaType::QKeySequence:
      if (auto keys = ShortCutFromText(text)) return QVariant(*keys);
      return std::nullopt;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
      return NumberFromText(p.type, text);
  }
  // Any other type gets Qt's conversion from the string; a failed conversion skips the line.
  QVariant v(text);
  if (!v.convert(p.type)) return std::nullopt;
  return v;
}

std::optional<QString> ValueToText(const PropertyRef& p, const QVariant& value) {
  if (p.enumerator) {
    QByteArray key = p.enumerator->isFlag() ? p.enumerator->valueToKeys(value.toInt())
                                            : QByteArray(p.enumerator->valueToKey(value.toInt()));
    // A value with no key, such as 5 in an enum without one, is written as "5", which EnumFromText
    // reads back as an integer.
    return key.isEmpty() ? QString::number(value.toInt()) : QString::fromUtf8(key);
  }
  switch (p.type.id()) {
    case QMetaType::Bool: return BoolToText(value.toBool());
    // '|' joins lists, matching the split in ValueFromText.
    case QMetaType::QStringList: return value.toStringList().join('|');
    case QMetaType::QColor: return ColorToText(value.value<QColor>());
    case QMetaType::QCursor: return CursorToText(value.value<QCursor>().shape());
    case QMetaType::QKeySequence: return ShortCutToText(value.value<QKeySequence>());
  }
  if (!value.canConvert<QString>()) return std::nullopt;
  return value.toString();
}

}  // namespace

TIniOut::TIniOut(QObject* owner, THive hive, const QStringList& table, const QString& settingsFolder)
    : owner_(owner), store_(hive, settingsFolder) {
  // Lines with fewer than five fields are dropped here and never loaded or saved.
  for (const QString& text : table)
    if (std::optional<TIniOutLine> line = ParseLine(text)) lines_.push_back(*line);
}

std::optional<TIniOutLine> TIniOut::ParseLine(const QString& text) {
  QStringList f = text.split(';');
  if (f.size() < 5) return std::nullopt;
  while (f.size() < 7) f << QString();
  while (f.size() > 7) f[2] += ';' + f.takeAt(3);
  // Example: "a;b;x;y;k;v;r;1" has eight fields, so "y" joins the default, giving "x;y", with
  // no-save set. The default and reserved fields keep their blanks, and only exactly "1" sets
  // no-save.
  TIniOutLine line{f[0].trimmed(), f[1].trimmed(), f[2], f[3].trimmed(), f[4].trimmed(), f[5],
                   f[6].trimmed() == QLatin1String("1")};
  return line;
}

QObject* TIniOut::FindComponent(const QString& name) const {
  if (!owner_ || name.isEmpty()) return nullptr;
  // The owner is tried first, then descendants at any depth; the first name match is used.
  if (owner_->objectName().compare(name, Qt::CaseInsensitive) == 0) return owner_;
  for (QObject* child : owner_->findChildren<QObject*>())
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

bool TIniOut::LoadLine(const TIniOutLine& line) const {
  if (line.key.isEmpty() || line.value.isEmpty()) return false;
  QObject* component = FindComponent(line.component);
  if (!component) return false;
  std::optional<PropertyRef> property = FindProperty(component, line.property);
  if (!property) return false;
  QString text = line.defaultValue;
  // A missing key or value falls back to the line's default text.
  if (std::optional<SettingsKey> key = store_.OpenKey(line.key, false))
    text = key->ReadString(line.value).value_or(line.defaultValue);
  std::optional<QVariant> value = ValueFromText(*property, text);
  if (!value) return false;
  // setProperty reports false for a dynamic property even though it stores the value.
  bool declared = component->setProperty(property->name.constData(), *value);
  return declared || property->dynamic;
}

bool TIniOut::SaveLine(const TIniOutLine& line) const {
  // No-save lines never count as written.
  if (line.noSave || line.key.isEmpty() || line.value.isEmpty()) return false;
  QObject* component = FindComponent(line.component);
  if (!component) return false;
  std::optional<PropertyRef> property = FindProperty(component, line.property);
  if (!property) return false;
  std::optional<QString> text = ValueToText(*property, component->property(property->name.constData()));
  if (!text) return false;
  std::optional<SettingsKey> key = store_.OpenKey(line.key, true);
  return key && key->WriteString(line.value, *text);
}

int TIniOut::Load() const {
  int applied = 0;
  for (const TIniOutLine& line : lines_) applied += LoadLine(line) ? 1 : 0;
  return applied;
}

int TIniOut::Save() const {
  int written = 0;
  for (const TIniOutLine& line : lines_) written += SaveLine(line) ? 1 : 0;
  return written;
}

}  // namespace qv
