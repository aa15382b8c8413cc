// Text forms of the values a settings binding table stores: Booleans, colours with their
// cl... identifiers, cursors with their cr... identifiers and key combinations.
#pragma once

#include <optional>

#include <QColor>
#include <QCursor>
#include <QKeySequence>
#include <QString>

namespace qv {

// True when the text begins with "1", "T", "Y", "t" or "y".
bool BoolFromText(const QString& text);
QString BoolToText(bool value);

// Identifiers clBlack ... clWhite, clMoneyGreen ..., the system colours (clWindow,
// clBtnFace, ... resolved through the application palette), clNone; or a number in
// decimal or "$" hexadecimal meaning 0x00BBGGRR. Nothing for anything else.
std::optional<QColor> ColorFromText(const QString& text);
// The identifier of a named colour, else "$00BBGGRR"; "clNone" for an invalid colour.
QString ColorToText(const QColor& color);

// Identifiers crDefault, crArrow, crCross, crIBeam, crHourGlass, ... or their numbers.
std::optional<Qt::CursorShape> CursorFromText(const QString& text);
// Nothing for a shape without an identifier (a bitmap cursor).
std::optional<QString> CursorToText(Qt::CursorShape shape);

// "Shift+F10" style text, or a stored shortcut number (virtual key in the low byte,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt).
std::optional<QKeySequence> ShortCutFromText(const QString& text);
QString ShortCutToText(const QKeySequence& keys);

}  // namespace qv
