#include "platform/ini_out_values.h"

#include <QGuiApplication>
#include <QPalette>

namespace qv {

namespace {

struct NamedColor {
  const char* name;
  uint32_t bgr;  // 0x00BBGGRR
};

// First match wins when a colour is written back, so the usual names come first.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000},    {"clMaroon", 0x000080},    {"clGreen", 0x008000},
    {"clOlive", 0x008080},    {"clNavy", 0x800000},      {"clPurple", 0x800080},
    {"clTeal", 0x808000},     {"clGray", 0x808080},      {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},      {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},    {"clMedGray", 0xA4A0A0},   {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
};

struct SystemColor {
  const char* name;
  QPalette::ColorRole role;
};

// The system colours by their index (the low byte of 0x800000nn).
constexpr SystemColor kSystemColors[] = {
    {"clScrollBar", QPalette::Button},          {"clBackground", QPalette::Window},
    {"clActiveCaption", QPalette::Highlight},   {"clInactiveCaption", QPalette::Mid},
    {"clMenu", QPalette::Window},               {"clWindow", QPalette::Base},
    {"clWindowFrame", QPalette::Shadow},        {"clMenuText", QPalette::WindowText},
    {"clWindowText", QPalette::Text},           {"clCaptionText", QPalette::HighlightedText},
    {"clActiveBorder", QPalette::Window},       {"clInactiveBorder", QPalette::Window},
    {"clAppWorkSpace", QPalette::Dark},         {"clHighlight", QPalette::Highlight},
    {"clHighlightText", QPalette::HighlightedText}, {"clBtnFace", QPalette::Button},
    {"clBtnShadow", QPalette::Dark},            {"clGrayText", QPalette::PlaceholderText},
    {"clBtnText", QPalette::ButtonText},        {"clInactiveCaptionText", QPalette::WindowText},
    {"clBtnHighlight", QPalette::Light},        {"cl3DDkShadow", QPalette::Shadow},
    {"cl3DLight", QPalette::Midlight},          {"clInfoText", QPalette::ToolTipText},
    {"clInfoBk", QPalette::ToolTipBase},
};

constexpr int64_t kSystemColorBase = 0x80000000LL;
constexpr int64_t kColorNone = 0x1FFFFFFF;

QColor FromBGR(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor SystemColorAt(int index) {
  return QGuiApplication::palette().color(kSystemColors[index].role);
}

// Integer text as stored settings hold it: decimal with an optional sign, or "$" and hexadecimal.
std::optional<int64_t> NumberFromText(const QString& text) {
  bool ok = false;
  QString t = text.trimmed();
  int64_t value = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || (t.startsWith('$') && t.mid(1).startsWith('-'))) return std::nullopt;
  return value;
}

struct NamedCursor {
  const char* name;
  int number;
  Qt::CursorShape shape;
};

// First match wins when a cursor is written back.
constexpr NamedCursor kCursors[] = {
    {"crDefault", 0, Qt::ArrowCursor},        {"crNone", -1, Qt::BlankCursor},
    {"crArrow", -2, Qt::ArrowCursor},         {"crCross", -3, Qt::CrossCursor},
    {"crIBeam", -4, Qt::IBeamCursor},         {"crSizeNESW", -6, Qt::SizeBDiagCursor},
    {"crSizeNS", -7, Qt::SizeVerCursor},      {"crSizeNWSE", -8, Qt::SizeFDiagCursor},
    {"crSizeWE", -9, Qt::SizeHorCursor},      {"crUpArrow", -10, Qt::UpArrowCursor},
    {"crHourGlass", -11, Qt::WaitCursor},     {"crDrag", -12, Qt::DragCopyCursor},
    {"crNoDrop", -13, Qt::ForbiddenCursor},   {"crHSplit", -14, Qt::SplitHCursor},
    {"crVSplit", -15, Qt::SplitVCursor},      {"crMultiDrag", -16, Qt::DragCopyCursor},
    {"crSQLWait", -17, Qt::BusyCursor},       {"crNo", -18, Qt::ForbiddenCursor},
    {"crAppStart", -19, Qt::BusyCursor},      {"crHelp", -20, Qt::WhatsThisCursor},
    {"crHandPoint", -21, Qt::PointingHandCursor}, {"crSizeAll", -22, Qt::SizeAllCursor},
    {"crSize", -22, Qt::SizeAllCursor},
};

// Windows virtual keys of the keys a stored shortcut number may name.
std::optional<int> QtKeyOfVirtualKey(int vk) {
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x13: return Qt::Key_Pause;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2C: return Qt::Key_Print;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
  }
  return std::nullopt;
}

}  // namespace

bool BoolFromText(const QString& text) {
  if (text.isEmpty()) return false;
  QChar c = text.at(0);
  return c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y';
}

QString BoolToText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

std::optional<QColor> ColorFromText(const QString& text) {
  QString t = text.trimmed();
  if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0) return QColor();
  for (const NamedColor& c : kColors)
    if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return FromBGR(c.bgr);
  for (size_t i = 0; i < std::size(kSystemColors); ++i)
    if (t.compare(QLatin1String(kSystemColors[i].name), Qt::CaseInsensitive) == 0)
      return SystemColorAt(static_cast<int>(i));
  std::optional<int64_t> n = NumberFromText(t);
  if (!n) return std::nullopt;
  // Negative decimal text is how a system colour's 0x800000nn reads as a signed number.
  int64_t value = *n < 0 ? *n + 0x100000000LL : *n;
  if (value == kColorNone) return QColor();
  if (value >= kSystemColorBase && value < kSystemColorBase + int64_t(std::size(kSystemColors)))
    return SystemColorAt(static_cast<int>(value - kSystemColorBase));
  if (value < 0 || value > 0xFFFFFF) return std::nullopt;
  return FromBGR(static_cast<uint32_t>(value));
}

QString ColorToText(const QColor& color) {
  if (!color.isValid()) return QStringLiteral("clNone");
  uint32_t bgr = uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
  for (const NamedColor& c : kColors)
    if (c.bgr == bgr) return QLatin1String(c.name);
  return '$' + QStringLiteral("%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<Qt::CursorShape> CursorFromText(const QString& text) {
  QString t = text.trimmed();
  for (const NamedCursor& c : kCursors)
    if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.shape;
  std::optional<int64_t> n = NumberFromText(t);
  if (!n) return std::nullopt;
  for (const NamedCursor& c : kCursors)
    if (c.number == *n) return c.shape;
  return std::nullopt;
}

std::optional<QString> CursorToText(Qt::CursorShape shape) {
  for (const NamedCursor& c : kCursors)
    if (c.shape == shape) return QString::fromLatin1(c.name);
  return std::nullopt;
}

std::optional<QKeySequence> ShortCutFromText(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return QKeySequence();
  if (std::optional<int64_t> n = NumberFromText(t)) {
    if (*n < 0 || *n > 0xFFFF) return std::nullopt;
    std::optional<int> key = QtKeyOfVirtualKey(int(*n & 0xFF));
    if (!key) return std::nullopt;
    int mods = (*n & 0x2000 ? int(Qt::ShiftModifier) : 0) | (*n & 0x4000 ? int(Qt::ControlModifier) : 0) |
               (*n & 0x8000 ? int(Qt::AltModifier) : 0);
    return QKeySequence(*key | mods);
  }
  QKeySequence keys = QKeySequence::fromString(t, QKeySequence::PortableText);
  if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown) return std::nullopt;
  return keys;
}

QString ShortCutToText(const QKeySequence& keys) { return keys.toString(QKeySequence::PortableText); }

}  // namespace qv
