// The X11 session behind Qt's xcb platform plugin, for what Qt itself does not offer: the
// active-window property and global key grabs. Everything reports "no session" elsewhere.
#pragma once

#include <optional>

#include <QRect>

struct xcb_connection_t;
typedef struct _XDisplay Display;

namespace qv {

// Non-null only when the application runs on X11.
xcb_connection_t* X11Connection();
Display* X11Display();
uint32_t X11RootWindow();

// The frame rectangle (in root coordinates) of the window the window manager marks as
// active in _NET_ACTIVE_WINDOW; nothing when there is none or it cannot be asked.
std::optional<QRect> X11ActiveWindowFrame();

}  // namespace qv
