/*
 * Reaches the X11 connection that Qt's xcb plugin already holds, through Qt's native interface,
 * and reads window-manager properties over XCB. X11() gives null unless the platform is "xcb", so
 * on any other platform every public function gives null, zero or nothing. X11ActiveWindowFrame
 * goes from the root window to _NET_ACTIVE_WINDOW, then asks for that window's geometry and its
 * origin in root coordinates, and widens the result by _NET_FRAME_EXTENTS.
 */
#include "platform/x11_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib last: its macros (None, Status, KeyPress) clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qv {

namespace {

// Property values come from other programs: sizes beyond this are nonsense.
constexpr int64_t kMaxFrameExtent = 1000;

// XCB replies are malloc'd and the caller must free them; Reply frees them on every return path.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

QNativeInterface::QX11Application* X11() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first `count` 32-bit items of a property of the given type, when it has them.
std::optional<std::vector<uint32_t>> Property32(xcb_connection_t* c, xcb_window_t window,
                                                const char* name, xcb_atom_t type, uint32_t count) {
  xcb_atom_t atom = Atom(c, name);
  if (atom == XCB_ATOM_NONE) return std::nullopt;
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, count), nullptr));
  if (!r || r->format != 32 || r->type != type || xcb_get_property_value_length(r.get()) < int(count * 4))
    return std::nullopt;
  auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  return std::vector<uint32_t>(v, v + count);
}

}  // namespace

xcb_connection_t* X11Connection() {
  auto* x11 = X11();
  return x11 ? x11->connection() : nullptr;
}

Display* X11Display() {
  auto* x11 = X11();
  return x11 ? x11->display() : nullptr;
}

uint32_t X11RootWindow() {
  Display* d = X11Display();
  return d ? uint32_t(DefaultRootWindow(d)) : 0;
}

std::optional<QRect> X11ActiveWindowFrame() {
  xcb_connection_t* c = X11Connection();
  if (!c) return std::nullopt;
  xcb_window_t root = X11RootWindow();
  auto active = Property32(c, root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
  if (!active || (*active)[0] == 0) return std::nullopt;
  xcb_window_t window = (*active)[0];
  // Geometry gives the client size, and translating (0,0) to the root gives its origin, even when
  // the window is reparented into a frame.
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
  if (!geometry || !origin) return std::nullopt;
  QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  // The whole window with the decoration the window manager drew around it.
  if (auto e = Property32(c, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4)) {
    auto clamp = [](uint32_t v) { return int(std::min<int64_t>(v, kMaxFrameExtent)); };
    // The extents are left, right, top, bottom, while adjust takes left, top, right, bottom, hence
    // indexes 0,2,1,3. With extents 4,4,30,4 on (100,100 800x600) the result is (96,70 808x634).
    rect.adjust(-clamp((*e)[0]), -clamp((*e)[2]), clamp((*e)[1]), clamp((*e)[3]));
  }
  return rect;
}

}  // namespace qv
