/*
 * Registers one global key combination on X11 and reports its presses. Arm turns a Qt key into a
 * keysym and then a keycode, grabs it on the root window once for each lock variant, and on
 * success installs itself as a native event filter. nativeEventFilter compares key presses with
 * the stored keycode and modifiers and emits Activated. Disarm, also run by the destructor,
 * removes the filter and the grabs.
 */
#include "platform/hot_key.h"

#include <cstdlib>

#include <QCoreApplication>

#include "platform/x11_session.h"

// Xlib last: its macros (None, Status, KeyPress) clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qv {

namespace {

// Caps Lock and Num Lock must not stop the combination, so each grab is made four times.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Alt maps to Mod1 and Meta to Mod4; Keypad and other modifiers are dropped.
uint16_t X11Modifiers(Qt::KeyboardModifiers mods) {
  uint16_t m = 0;
  if (mods & Qt::ShiftModifier) m |= XCB_MOD_MASK_SHIFT;
  if (mods & Qt::ControlModifier) m |= XCB_MOD_MASK_CONTROL;
  if (mods & Qt::AltModifier) m |= XCB_MOD_MASK_1;
  if (mods & Qt::MetaModifier) m |= XCB_MOD_MASK_4;
  return m;
}

void Ungrab(xcb_connection_t* c, uint8_t keycode, uint16_t modifiers) {
  for (uint16_t lock : kLockMasks) xcb_ungrab_key(c, keycode, X11RootWindow(), modifiers | lock);
  // The flush sends the ungrabs now rather than with the next request.
  xcb_flush(c);
}

}  // namespace

uint32_t KeySymOfQtKey(int key) {
  // The function keys are consecutive: F10 gives 0xFFBE + 9 = 0xFFC7.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return 0xFFBE + uint32_t(key - Qt::Key_F1);
  // Qt letter codes are upper-case ASCII but the keysym used is the lower-case one: Key_C gives
  // 'a' + 2 = 'c'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'a' + uint32_t(key - Qt::Key_A);
  // Digit codes equal their ASCII values, which this mapping uses as keysyms.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint32_t(key);
  switch (key) {
    case Qt::Key_Space: return 0x0020;
    case Qt::Key_Backspace: return 0xFF08;
    case Qt::Key_Tab: return 0xFF09;
    case Qt::Key_Return: return 0xFF0D;
    case Qt::Key_Enter: return 0xFF8D;
    case Qt::Key_Pause: return 0xFF13;
    case Qt::Key_ScrollLock: return 0xFF14;
    case Qt::Key_Escape: return 0xFF1B;
    case Qt::Key_Home: return 0xFF50;
    case Qt::Key_Left: return 0xFF51;
    case Qt::Key_Up: return 0xFF52;
    case Qt::Key_Right: return 0xFF53;
    case Qt::Key_Down: return 0xFF54;
    case Qt::Key_PageUp: return 0xFF55;
    case Qt::Key_PageDown: return 0xFF56;
    case Qt::Key_End: return 0xFF57;
    case Qt::Key_Print: return 0xFF61;
    case Qt::Key_Insert: return 0xFF63;
    case Qt::Key_Delete: return 0xFFFF;
  }
  return 0;
}

TGlobalHotKey::TGlobalHotKey(QObject* parent) : QObject(parent) {}

TGlobalHotKey::~TGlobalHotKey() { Disarm(); }

bool TGlobalHotKey::Available() { return X11Connection() != nullptr; }

bool TGlobalHotKey::Arm(const QKeySequence& keys, QString* error) {
  // Re-arming drops the previous grab first, so at most one combination is held.
  Disarm();
  xcb_connection_t* c = X11Connection();
  auto fail = [&](const QString& text) {
    if (error) *error = text;
    return false;
  };
  if (!c) return fail(QStringLiteral("The global hot key is not available in this desktop session."));
  if (keys.isEmpty()) return fail(QStringLiteral("No hot key is set."));
  uint32_t keysym = KeySymOfQtKey(keys[0].key());
  // A keysym of 0 skips the lookup and then fails like a keysym with no key on this keyboard.
  uint8_t keycode = keysym ? uint8_t(XKeysymToKeycode(X11Display(), keysym)) : 0;
  if (keycode == 0) return fail(QStringLiteral("The hot key %1 has no key on this keyboard.").arg(keys.toString()));
  uint16_t modifiers = X11Modifiers(keys[0].keyboardModifiers());
  bool taken = false;
  // All four variants are tried even after an error, then all are ungrabbed, so a partial grab is
  // never kept.
  for (uint16_t lock : kLockMasks) {
    xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, X11RootWindow(), modifiers | lock, keycode,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
      taken = true;
      // xcb error replies are allocated with malloc and belong to the caller.
      std::free(e);
    }
  }
  if (taken) {
    Ungrab(c, keycode, modifiers);
    return fail(QStringLiteral("The hot key %1 is used by another program.").arg(keys.toString()));
  }
  // A non-zero keycode_ is what makes Armed() true.
  keycode_ = keycode;
  modifiers_ = modifiers;
  QCoreApplication::instance()->installNativeEventFilter(this);
  return true;
}

void TGlobalHotKey::Disarm() {
  if (!Armed()) return;
  // At destruction the application object may already be gone.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  if (xcb_connection_t* c = X11Connection()) Ungrab(c, keycode_, modifiers_);
  keycode_ = 0;
  modifiers_ = 0;
}

bool TGlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!Armed() || eventType != "xcb_generic_event_t" || !message) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The mask clears the high bit that marks events sent by another client, so those match too.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  const uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
  // Only the four modifiers are compared, so Caps Lock and Num Lock do not matter; returning true
  // consumes the press.
  if (key->detail != keycode_ || (key->state & relevant) != modifiers_) return false;
  emit Activated();
  return true;
}

}  // namespace qv
