/*
 * Tests screen capture in two settings: the offscreen platform the suite normally runs on, and a
 * virtual X server in a child process. A red frameless widget at a known place gives each capture
 * a target it can check. CaptureShowingRed keeps capturing until a chosen pixel turns red, because
 * the window's first paint reaches the server late. Offscreen tests skip when the process is the
 * X11 child, and the X11 test skips otherwise. OnARealX11Session starts Xvfb and reruns this
 * program, filtered to CaptureOnX11.*.
 */
#include <xcb/xcb.h>

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "image/core/pixel_graphic.h"
#include "platform/capture.h"
#include "platform/x11_session.h"
#include "platform_test_env.h"
#include "x11_test_session.h"

using namespace qv;

namespace {

// A TRGB keeps red in its lowest byte, so 0x0000FF is pure red.
constexpr TRGB kRed = 0x0000FF;

// A red frameless window at a known place of the screen.
struct RedWindow {
  QWidget widget;
  RedWindow() {
    widget.setWindowFlags(Qt::FramelessWindowHint);
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, Qt::red);
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
    // The widget covers x 50..149 and y 60..139, so (149,139) is its last red pixel and (150,140)
    // lies just outside it.
    widget.setGeometry(50, 60, 100, 80);
    widget.show();
  }
};

// Captures until the red window shows (its first paint reaches the server a little later).
std::unique_ptr<TPixelGraphic> CaptureShowingRed(TCaptureType type, int x, int y, QString* error) {
  std::unique_ptr<TPixelGraphic> shot;
  qvtest::ProcessEventsUntil([&] {
    shot = CaptureScreenImage(type, error);
    // Stops when capture fails (null, with the error set) or when the pixel is red. The size check
    // keeps GetPixelColor inside a shot smaller than the point. The last shot is returned either
    // way.
    return !shot || (shot->Width() > x && shot->Height() > y && shot->GetPixelColor(x, y) == kRed);
  });
  return shot;
}

// ---- on the test's own offscreen platform ----

TEST(CaptureTest, TheActiveWindowNeedsAnX11Session) {
  if (qvtest::X11ChildMode()) GTEST_SKIP();
  qvtest::TestApp();
  QString error;
  // The offscreen platform has no X11 connection, so the window mode fails at once with a message.
  EXPECT_EQ(CaptureScreenImage(ctWindow, &error), nullptr);
  EXPECT_EQ(error, "Capturing the active window needs an X11 session.");
}

TEST(CaptureTest, TheFullScreenShowsOurWindow) {
  if (qvtest::X11ChildMode()) GTEST_SKIP();
  qvtest::TestApp();
  RedWindow red;
  QString error;
  // (100,100) lies inside the widget's 50..149 by 60..139 area.
  std::unique_ptr<TPixelGraphic> shot = CaptureShowingRed(ctFullScreen, 100, 100, &error);
  ASSERT_NE(shot, nullptr) << error.toStdString();
  QSize screen = QGuiApplication::primaryScreen()->virtualGeometry().size();
  EXPECT_EQ(shot->Width(), screen.width());
  EXPECT_EQ(shot->Height(), screen.height());
  EXPECT_EQ(shot->BitCount(), 24);
  EXPECT_EQ(shot->GetPixelColor(100, 100), kRed);
  // (10,10) lies above and to the left of the widget.
  EXPECT_NE(shot->GetPixelColor(10, 10), kRed);
}

// ---- on a virtual X server, in a child process ----

TEST(CaptureOnX11, FullScreenAndActiveWindow) {
  if (!qvtest::X11ChildMode()) GTEST_SKIP() << "runs only as the X11 child";
  qvtest::TestApp();
  ASSERT_NE(X11Connection(), nullptr);
  RedWindow red;
  QString error;
  std::unique_ptr<TPixelGraphic> full = CaptureShowingRed(ctFullScreen, 60, 70, &error);
  ASSERT_NE(full, nullptr) << error.toStdString();
  // The virtual server's screen is expected to be 640x480.
  EXPECT_EQ(full->Width(), 640);
  EXPECT_EQ(full->Height(), 480);
  EXPECT_EQ(full->GetPixelColor(149, 139), kRed);
  EXPECT_EQ(full->GetPixelColor(150, 140), 0u);  // the black root window

  // Without a window manager the test says which window is active and how wide the frame
  // around it is, as a window manager would.
  EXPECT_EQ(CaptureScreenImage(ctWindow, &error), nullptr);
  // Nothing has set _NET_ACTIVE_WINDOW on the root window yet, so there is no window to capture.
  EXPECT_EQ(error, "No active window was found to capture.");
  xcb_connection_t* c = X11Connection();
  // Interns an atom by name (a zero only_if_exists flag creates it if needed) and frees the reply
  // after reading it.
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r->atom;
    free(r);
    return a;
  };
  uint32_t window = uint32_t(red.widget.winId());
  uint32_t extents[4] = {3, 4, 5, 6};  // left, right, top, bottom
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, X11RootWindow(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
  xcb_flush(c);
  // (3,5) is where the widget's top-left pixel lands once the 3-pixel left and 5-pixel top frame
  // are added.
  std::unique_ptr<TPixelGraphic> win = CaptureShowingRed(ctWindow, 3, 5, &error);
  ASSERT_NE(win, nullptr) << error.toStdString();
  // The rectangle grows by the extents on each side: 100+3+4 = 107 wide and 80+5+6 = 91 high.
  EXPECT_EQ(win->Width(), 100 + 3 + 4);
  EXPECT_EQ(win->Height(), 80 + 5 + 6);
  EXPECT_EQ(win->GetPixelColor(3, 5), kRed);
  // The widget's last pixel: 3+99 = 102 and 5+79 = 84.
  EXPECT_EQ(win->GetPixelColor(102, 84), kRed);
  // Frame pixels show the black root, since no window manager draws a frame.
  EXPECT_EQ(win->GetPixelColor(2, 4), 0u);
  EXPECT_EQ(win->GetPixelColor(103, 85), 0u);

  // A hostile frame property cannot make the rectangle absurd.
  uint32_t huge[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, huge);
  xcb_flush(c);
  std::unique_ptr<TPixelGraphic> clipped = CaptureScreenImage(ctWindow, &error);
  ASSERT_NE(clipped, nullptr) << error.toStdString();
  // With every extent at the maximum the rectangle is clipped to the whole 640x480 screen.
  EXPECT_EQ(clipped->Width(), 640);
  EXPECT_EQ(clipped->Height(), 480);
}

TEST(CaptureTest, OnARealX11Session) {
  if (qvtest::X11ChildMode()) GTEST_SKIP();
  qvtest::ScopedXvfb xvfb;
  if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is not installed";
  QString output;
  int code = xvfb.RunChild("CaptureOnX11.*", &output);
  EXPECT_EQ(code, 0) << output.toStdString();
  // A skipped child would still exit with 0, so the pass count shows that the test really ran.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
