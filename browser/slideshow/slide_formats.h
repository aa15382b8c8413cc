// The slide show's "Formats" choices: nine file types, the masks they select, and the binary
// settings value that keeps them (one byte per type, 1 for checked, and a tenth byte that is
// always 0).
#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

namespace qv {

inline constexpr int kSlideFormatCount = 9;
inline constexpr int kSlideFormatsValueBytes = 10;

using TSlideFormats = std::array<bool, kSlideFormatCount>;

// Captions of the check boxes, in item order ("&BMP", "&JPG", ...).
QString SlideFormatCaption(int item);
// Every type checked: the window's start.
TSlideFormats AllSlideFormats();
// "*.BMP;*.JPG;" ... for the checked types in item order; empty when none is checked.
QString SlideMask(const TSlideFormats& formats);

// The stored value, trusted only when it has exactly the length that is written; anything
// else (shorter, longer, missing) gives nothing and the choices stay as they are.
std::optional<TSlideFormats> SlideFormatsFromValue(const QByteArray& value);
QByteArray SlideFormatsValue(const TSlideFormats& formats);

}  // namespace qv
