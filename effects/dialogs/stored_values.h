// Reading the effect dialogs' stored values, which are untrusted: integers stored as
// numbers or as text, Booleans as numbers or as "1"/"True" text; anything else is missing.
#pragma once

#include <optional>

#include "platform/settings_store.h"

namespace qv {

std::optional<int> StoredInteger(const SettingsKey& key, const QString& name);
std::optional<bool> StoredBoolean(const SettingsKey& key, const QString& name);

}  // namespace qv
