/*
 * Both readers try the stored number first and fall back to text, giving nullopt when neither
 * yields a value.
 */
#include "effects/dialogs/stored_values.h"

#include "platform/ini_out_values.h"

namespace qv {

std::optional<int> StoredInteger(const SettingsKey& key, const QString& name) {
  if (std::optional<int32_t> v = key.ReadInteger(name)) return *v;
  if (std::optional<QString> text = key.ReadString(name)) {
    bool ok = false;
    // Surrounding spaces are dropped, so " 42 " reads as 42, while text such as "4x" fails and
    // counts as missing.
    int v = text->trimmed().toInt(&ok);
    if (ok) return v;
  }
  return std::nullopt;
}

std::optional<bool> StoredBoolean(const SettingsKey& key, const QString& name) {
  if (std::optional<int32_t> v = key.ReadInteger(name)) return *v != 0;
  if (std::optional<QString> text = key.ReadString(name)) {
    if (text->trimmed().isEmpty()) return std::nullopt;
    return BoolFromText(text->trimmed());
  }
  return std::nullopt;
}

}  // namespace qv
