/*
 * Tests the global hot key: mapping Qt keys to X keysyms, the failure outside an X11 session, and,
 * in an Xvfb child process, grabbing a combination for the whole desktop. OtherClient is a second
 * Xlib connection playing another program on the desktop: it probes whether a combination is still
 * free to grab, holds one itself, and types Shift plus a key through XTEST. OnARealX11Session
 * starts Xvfb and reruns this program filtered to HotKeyOnX11.*.
 */
#include <dlfcn.h>

#include <cstdlib>

#include <QKeySequence>
#include <gtest/gtest.h>

#include "platform/hot_key.h"
#include "platform/x11_session.h"
#include "platform_test_env.h"
#include "x11_test_session.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

using namespace qv;

namespace {

// Set by the error handler; 0 means no error arrived.
int lastXError = 0;
// Returning instead of exiting keeps the program alive; Xlib's default handler ends the process on
// an error.
int RecordXError(Display*, XErrorEvent* e) {
  lastXError = e->error_code;
  return 0;
}

// A second X client, as another program on the desktop would be.
class OtherClient {
 public:
  // XOpenDisplay with null uses the DISPLAY variable and gives null when no server is reachable.
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }
  Display* display() { return display_; }

  // Grabs the key on the root window; false when the server refuses (someone holds it).
  bool Grab(unsigned keycode, unsigned modifiers) {
    // Cleared first so an error from an earlier call is not counted.
    lastXError = 0;
    auto previous = XSetErrorHandler(RecordXError);
    XGrabKey(display_, int(keycode), modifiers, DefaultRootWindow(display_), True, GrabModeAsync, GrabModeAsync);
    // XSync waits for the server's reply, so any refusal reaches the handler before the previous
    // one is put back.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return lastXError == 0;
  }
  void Ungrab(unsigned keycode, unsigned modifiers) {
    XUngrabKey(display_, int(keycode), modifiers, DefaultRootWindow(display_));
    XSync(display_, False);
  }
  // Grabs and releases at once, so the probe leaves no grab behind.
  bool CanGrab(unsigned keycode, unsigned modifiers) {
    if (!Grab(keycode, modifiers)) return false;
    Ungrab(keycode, modifiers);
    return true;
  }
  // Types the key with Shift held through the XTEST extension (its library is loaded here,
  // so the suite needs only the run-time package).
  bool TypeShifted(unsigned keycode) {
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    // The third argument to the fake key call is 1 for press and 0 for release; the last is a zero
    // delay. Shift is pressed first and released last, so the key arrives shifted.
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fake) return false;
    unsigned shift = XKeysymToKeycode(display_, 0xFFE1);  // Shift_L
    fake(display_, shift, 1, 0);
    fake(display_, keycode, 1, 0);
    fake(display_, keycode, 0, 0);
    fake(display_, shift, 0, 0);
    XFlush(display_);
    return true;
  }

 private:
  Display* display_;
};

TEST(HotKeyTest, QtKeysMapToX11KeySyms) {
  // F10 and F1 map to their function keysyms, letters to their lowercase keysym, digits to
  // themselves.
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_F10), 0xFFC7u);
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_F1), 0xFFBEu);
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_A), uint32_t('a'));
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_7), uint32_t('7'));
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_Print), 0xFF61u);
  // A key with no X keysym maps to 0.
  EXPECT_EQ(KeySymOfQtKey(Qt::Key_Launch0), 0u);
}

TEST(HotKeyTest, UnavailableWithoutAnX11Session) {
  if (qvtest::X11ChildMode()) GTEST_SKIP();
  qvtest::TestApp();
  EXPECT_FALSE(TGlobalHotKey::Available());
  TGlobalHotKey hotKey;
  QString error;
  EXPECT_FALSE(hotKey.Arm(QKeySequence(Qt::SHIFT | Qt::Key_F10), &error));
  EXPECT_EQ(error, "The global hot key is not available in this desktop session.");
  EXPECT_FALSE(hotKey.Armed());
}

TEST(HotKeyOnX11, GrabsTheCombinationForTheWholeDesktop) {
  if (!qvtest::X11ChildMode()) GTEST_SKIP() << "runs only as the X11 child";
  qvtest::TestApp();
  ASSERT_TRUE(TGlobalHotKey::Available());
  OtherClient other;
  ASSERT_TRUE(other.Open());
  // The keycode the server uses for F10.
  unsigned f10 = XKeysymToKeycode(other.display(), 0xFFC7);

  TGlobalHotKey hotKey;
  int activations = 0;
  QObject::connect(&hotKey, &TGlobalHotKey::Activated, [&] { ++activations; });
  QString error;
  ASSERT_TRUE(hotKey.Arm(QKeySequence(Qt::SHIFT | Qt::Key_F10), &error)) << error.toStdString();
  EXPECT_FALSE(other.CanGrab(f10, ShiftMask));
  // Another client cannot grab Shift+F10 even with Num Lock's modifier added, so the hot key grabs
  // that variant as well; Control+F10 stays free.
  EXPECT_FALSE(other.CanGrab(f10, ShiftMask | Mod2Mask));  // with Num Lock on
  EXPECT_TRUE(other.CanGrab(f10, ControlMask));
  ASSERT_TRUE(other.TypeShifted(f10)) << "libXtst.so.6 (package libxtst6) is missing";
  // The fake key press must reach the hot key through the event loop and fire exactly once.
  EXPECT_TRUE(qvtest::ProcessEventsUntil([&] { return activations == 1; }));

  hotKey.Disarm();
  EXPECT_FALSE(hotKey.Armed());
  // Disarming releases the grab for other clients.
  EXPECT_TRUE(other.CanGrab(f10, ShiftMask));

  // Another program holding the combination makes arming fail with a message.
  ASSERT_TRUE(other.Grab(f10, ShiftMask));
  EXPECT_FALSE(hotKey.Arm(QKeySequence(Qt::SHIFT | Qt::Key_F10), &error));
  // The message names the combination another client holds.
  EXPECT_EQ(error, "The hot key Shift+F10 is used by another program.");
  EXPECT_FALSE(hotKey.Armed());
  other.Ungrab(f10, ShiftMask);
  // Once the other client lets go, arming works again.
  EXPECT_TRUE(hotKey.Arm(QKeySequence(Qt::SHIFT | Qt::Key_F10), &error)) << error.toStdString();

  EXPECT_FALSE(hotKey.Arm(QKeySequence(Qt::Key_Launch0), &error));
  // A key without a keysym cannot be armed.
  EXPECT_TRUE(error.contains("has no key")) << error.toStdString();
}

TEST(HotKeyTest, OnARealX11Session) {
  if (qvtest::X11ChildMode()) GTEST_SKIP();
  qvtest::ScopedXvfb xvfb;
  if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is not installed";
  QString output;
  int code = xvfb.RunChild("HotKeyOnX11.*", &output);
  EXPECT_EQ(code, 0) << output.toStdString();
  // A skipped child would still exit with 0, so the pass count shows the test really ran.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
