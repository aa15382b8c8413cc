// File names in the order people read them: without regard to case, and a run of digits by
// its value, so "img2.png" comes before "IMG10.png".
#pragma once

#include <QString>

namespace qv {

// Negative, zero or positive like strcmp. Names that differ only in case or in leading zeros
// still get a fixed order (zero only for identical names), so a sort is deterministic.
int NaturalCompare(const QString& a, const QString& b);

inline bool NaturalLess(const QString& a, const QString& b) {
  return NaturalCompare(a, b) < 0;
}

}  // namespace qv
