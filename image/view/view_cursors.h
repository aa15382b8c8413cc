// The view's own mouse cursors, drawn once: open and closed hand, a dashed cross-hair and a
// four-headed arrow.
#pragma once

#include <QCursor>

namespace qv {

enum class TViewCursor { OpenHand, ClosedHand, DashedCross, MoveArrow };

const QCursor& ViewCursor(TViewCursor which);

}  // namespace qv
