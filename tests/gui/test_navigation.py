"""Stepping through a folder and playing animations in the viewer, as a person sees it: Page
Down shows the pictures of the folder in name order and stops at the last, a changed picture
is never replaced, and an animated GIF shows its frames in turn and stops after its loops.
Colours are read from screenshots of the picture's area."""
import os
import time
import unittest

import harness
from harness import pixel_at, wait_until


def near(a, b, tol=12):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


class NavigationTest(harness.ViewerTest):
    def centre_colour(self, fx=0.5):
        """The colour in the middle row of the active document's picture area (fx of its
        width across), from a screenshot."""
        s = self.s
        views = [n for n in s.nodes(self.frame, None, "Image", depth=12) if n.getRoleName() != "menu item"]
        shown = [v for v in views if v.getState().contains(s.atspi.STATE_SHOWING)]
        e = (shown or views)[-1].queryComponent().getExtents(0)
        return pixel_at(s.shot(), e.x + int(e.width * fx), e.y + e.height // 2)

    def wait_colour(self, colour, what, fx=0.5):
        return wait_until(what, lambda: near(self.centre_colour(fx), colour) or None, 15, interval=0.2)

    def status_texts(self):
        return [self.s.text_of(n) for n in self.s.nodes(self.frame, "label", depth=8)]

    def test_page_down_walks_the_folder_in_name_order_without_wrap(self):
        s = self.s
        folder = s.path("pics")
        os.makedirs(folder)
        # Natural order puts pic2 before pic10; a text file in between is skipped.
        files = [("pic1.png", "red", (255, 0, 0)), ("pic2.png", "lime", (0, 255, 0)),
                 ("pic10.png", "blue", (0, 0, 255))]
        for name, colour, _ in files:
            harness.make_image(os.path.join(folder, name), 120, 90, colour)
        with open(os.path.join(folder, "pic3.txt"), "w") as f:
            f.write("not a picture")
        first = os.path.join(folder, "pic1.png")
        self.start(first)
        self.wait_colour((255, 0, 0), "the first picture in red")
        for name, _, rgb in files[1:]:
            self.key("Next")
            path = os.path.join(folder, name)
            wait_until("caption %s" % path, lambda: path in s.mdi_children(self.frame), 15)
            self.wait_colour(rgb, "%s on screen" % name)
        # At the end: the last picture stays, one window, and the status line says why.
        self.key("Next")
        wait_until("the end of the folder said",
                   lambda: any("last image in the folder" in t for t in self.status_texts()), 10)
        self.assertEqual(s.mdi_children(self.frame), [os.path.join(folder, "pic10.png")])
        self.wait_colour((0, 0, 255), "the last picture still shown")
        # Home goes back to the first picture.
        self.key("Home")
        wait_until("back at the first", lambda: first in s.mdi_children(self.frame), 15)
        self.wait_colour((255, 0, 0), "the first picture again")

    def test_full_screen_steps_through_the_folder_and_the_document_follows(self):
        s = self.s
        folder = s.path("pics")
        os.makedirs(folder)
        files = [("a.png", "red"), ("b.png", "lime"), ("c.png", "blue")]
        for name, colour in files:
            harness.make_image(os.path.join(folder, name), 120, 90, colour)
        first = os.path.join(folder, "a.png")
        self.start(first)
        self.wait_colour((255, 0, 0), "the first picture in red")
        s.menu(self.app, "View", "Full Screen Preview...")
        s.window(self.app, "AllScrFrm")

        def screen_centre():
            w, h, data = harness.pixels(s.shot())
            i = 3 * ((h // 2) * w + w // 2)
            return tuple(data[i:i + 3])
        wait_until("red in full screen", lambda: near(screen_centre(), (255, 0, 0)) or None, 15, interval=0.2)
        # Page Down and Backspace step there; the window stays full screen.
        for key, rgb in (("Next", (0, 255, 0)), ("End", (0, 0, 255)), ("BackSpace", (0, 255, 0))):
            s.keys(key)
            wait_until("%s after %s" % (rgb, key), lambda: near(screen_centre(), rgb) or None, 15, interval=0.2)
        s.keys("Escape")
        second = os.path.join(folder, "b.png")
        wait_until("the document on b.png", lambda: s.mdi_children(self.frame) == [second], 15)
        self.wait_colour((0, 255, 0), "b.png in the document")

    def test_a_changed_picture_is_not_replaced(self):
        s = self.s
        folder = s.path("pics")
        os.makedirs(folder)
        # Red left of blue, so a Flip shows on screen.
        a = os.path.join(folder, "a.png")
        r = s.run(["convert", "-size", "50x80", "xc:red", "xc:blue", "+append", "PNG24:" + a])
        self.assertEqual(r.returncode, 0, r.stderr)
        b = harness.make_image(os.path.join(folder, "b.png"), 100, 80, "lime")
        self.start(a)
        self.wait_colour((255, 0, 0), "red at the left", 0.4)
        s.menu(self.app, "Image", "Flip")
        self.wait_colour((0, 0, 255), "blue at the left after Flip", 0.4)
        self.key("Next")
        wait_until("a second window for b.png", lambda: b in s.mdi_children(self.frame), 15)
        self.assertEqual(sorted(s.mdi_children(self.frame)), [a, b])
        self.wait_colour((0, 255, 0), "b.png shown in its own window")

    def test_two_frame_gif_plays_both_colours_and_stops_after_its_loops(self):
        s = self.s
        gif = s.path("anim.gif")
        # One second red, one second blue; ImageMagick stores "-loop 2" as one repeat: two plays.
        r = s.run(["convert", "-delay", "100", "-size", "120x90", "xc:red", "xc:blue", "-loop", "2", gif])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.start(gif)
        red, blue = (255, 0, 0), (0, 0, 255)
        for n, colour in enumerate((red, blue, red, blue)):
            self.wait_colour(colour, "colour %d of the two plays" % (n + 1))
        # Stopped on the last frame: blue stays and the status line names the frame.
        wait_until("Frame 2 of 2", lambda: "Frame 2 of 2" in self.status_texts(), 10)
        for _ in range(6):
            self.assertTrue(near(self.centre_colour(), blue), "the last frame stays")
            time.sleep(0.4)
        # Play starts again from the first frame.
        s.menu(self.app, "View", "Play/Pause")
        self.wait_colour(red, "red again after Play")


if __name__ == "__main__":
    unittest.main()
