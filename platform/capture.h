// Screen capture into a TPixelGraphic: the whole desktop, or the active window with its
// frame (found through the X11 active-window property).
#pragma once

#include <memory>

#include <QString>

namespace qv {

class TPixelGraphic;

// The preference "CaptureType": 0 full screen, 1 window.
enum TCaptureType { ctFullScreen = 0, ctWindow = 1 };

// A new 24-bit graphic, or nothing with a message where the session forbids capture or
// has no active window to offer.
std::unique_ptr<TPixelGraphic> CaptureScreenImage(TCaptureType type, QString* error = nullptr);

}  // namespace qv
