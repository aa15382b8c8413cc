/*
 * Reads and writes the viewer's preferences under one key of the per-user store. Reading starts
 * from the struct's defaults and replaces only values that are present and usable. A value may be
 * stored as a string or as an integer; an integer is turned into text and follows the same rules.
 * Writing always stores text, with integers clamped to the ranges the reader accepts.
 */
#include "viewer/app/preferences.h"

#include <algorithm>

#include "platform/settings_store.h"

namespace qv {

const char* const kViewerRootKey = "SOFTWARE\\QvViewer";

bool StoredBool(const QString& text) {
  // Only the first character counts: "Yes", "true" and "1" are true, while "0", "No" or any other
  // leading character is false.
  return !text.isEmpty() && QStringLiteral("1TYty").contains(text.at(0));
}

int ClampedInt(const QString& text, int low, int high, int fallback) {
  bool ok = false;
  // Parsed as 64-bit so that an oversized value such as 99999999999 clamps to high instead of
  // failing; text that does not parse keeps the fallback.
  long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return fallback;
  return static_cast<int>(std::clamp<long long>(v, low, high));
}

namespace {

QString Read(const SettingsKey& key, const char* name) {
  QString n = QString::fromLatin1(name);
  // A string value wins over an integer of the same name.
  if (auto s = key.ReadString(n)) return *s;
  if (auto i = key.ReadInteger(n)) return QString::number(*i);
  return QString();
}

void ReadBool(const SettingsKey& key, const char* name, bool& field) {
  QString t = Read(key, name);
  if (!t.isEmpty()) field = StoredBool(t);
}

QString BoolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

TViewerPreferences ReadViewerPreferences(const SettingsStore& user) {
  TViewerPreferences p;
  auto key = user.OpenKey(QString::fromLatin1(kViewerRootKey), false);
  if (!key) return p;
  ReadBool(*key, "AutoSizeLI", p.AutoSizeLI);
  ReadBool(*key, "Update", p.Update);
  ReadBool(*key, "AddToMRUDocsSM", p.AddToMRUDocsSM);
  ReadBool(*key, "FitToWinKAR", p.FitToWinKAR);
  ReadBool(*key, "ShowSplashScreen", p.ShowSplashScreen);
  p.UndoLevels = ClampedInt(Read(*key, "UndoLevels"), 1, 256, p.UndoLevels);
  p.CaptureType = ClampedInt(Read(*key, "CaptureType"), 0, 1, p.CaptureType);
  ReadBool(*key, "UseNone", p.UseNone);
  ReadBool(*key, "UseHotKey", p.UseHotKey);
  QString hot = Read(*key, "HotKey");
  if (!hot.isEmpty()) {
    QKeySequence seq(hot, QKeySequence::PortableText);
    // Only a one-chord sequence is taken; an unparsable or multi-chord text keeps the default.
    if (seq.count() == 1) p.HotKey = seq;
  }
  ReadBool(*key, "UseDelay", p.UseDelay);
  p.CapDelay = ClampedInt(Read(*key, "CapDelay"), 1, 100, p.CapDelay);
  ReadBool(*key, "MinAppOnCapture", p.MinAppOnCapture);
  ReadBool(*key, "MultiCap", p.MultiCap);
  // The three activation choices exclude each other; a damaged store may set several.
  if (p.UseNone + p.UseHotKey + p.UseDelay != 1) {
    // Leaves exactly one choice set: the hot key wins over delay and delay wins over none, and all
    // three clear falls back to the hot key. Example: UseNone and UseDelay both set end as
    // UseDelay alone.
    bool none = p.UseNone && !p.UseHotKey && !p.UseDelay;
    p.UseDelay = !none && p.UseDelay && !p.UseHotKey;
    p.UseHotKey = !none && !p.UseDelay;
    p.UseNone = none;
  }
  return p;
}

void WriteViewerPreferences(const SettingsStore& user, const TViewerPreferences& p) {
  auto key = user.OpenKey(QString::fromLatin1(kViewerRootKey), true);
  if (!key) return;
  key->WriteString("AutoSizeLI", BoolText(p.AutoSizeLI));
  key->WriteString("Update", BoolText(p.Update));
  key->WriteString("AddToMRUDocsSM", BoolText(p.AddToMRUDocsSM));
  key->WriteString("FitToWinKAR", BoolText(p.FitToWinKAR));
  key->WriteString("ShowSplashScreen", BoolText(p.ShowSplashScreen));
  key->WriteString("UndoLevels", QString::number(std::clamp(p.UndoLevels, 1, 256)));
  key->WriteString("CaptureType", QString::number(std::clamp(p.CaptureType, 0, 1)));
  key->WriteString("UseNone", BoolText(p.UseNone));
  key->WriteString("UseHotKey", BoolText(p.UseHotKey));
  key->WriteString("HotKey", p.HotKey.toString(QKeySequence::PortableText));
  key->WriteString("UseDelay", BoolText(p.UseDelay));
  key->WriteString("CapDelay", QString::number(std::clamp(p.CapDelay, 1, 100)));
  key->WriteString("MinAppOnCapture", BoolText(p.MinAppOnCapture));
  key->WriteString("MultiCap", BoolText(p.MultiCap));
}

}  // namespace qv
