"""The browser's "Slide Show" window as a person uses it: a folder of pictures of known colours
played in order at the stored delay, the buttons that can be used at each moment, the format
choices, Space and Escape, and the settings written when the window closes."""
import os
import time
import unittest

from harness import QVBROWSE, Session, app_of, label, make_image, pixels, wait_until

KEY = "Software\\Brannock Quill\\Lanternis"
# Named so that only a natural sort plays them in this order.
SLIDES = [("slide 1.png", (255, 0, 0)), ("slide 2.png", (0, 255, 0)), ("slide 3.png", (0, 0, 255)),
          ("slide 10.png", (255, 255, 0)), ("slide 20.png", (255, 0, 255))]
W, H = 200, 150


def colour_count(shot, rgb):
    """How many pixels of the screenshot have exactly this colour."""
    w, h, data = pixels(shot)
    pattern, count = bytes(rgb), 0
    for i in range(0, len(data), 3):
        if data[i:i + 3] == pattern:
            count += 1
    return count


class SlideShowTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)

    def slides(self, count=5):
        for name, rgb in SLIDES[:count]:
            make_image(os.path.join(self.pics, name), W, H, "#%02x%02x%02x" % rgb)

    def seed(self, **values):
        for name, value in values.items():
            self.s.settings_set("user", KEY, name, value)

    def stored(self, name):
        return self.s.settings_get("user", KEY, name)

    def open(self):
        """The browser on the folder, and its slide show."""
        s = self.s
        self.proc = s.start([QVBROWSE, self.pics])
        self.app = app_of(s, self.proc, "QvBrowse")
        self.frame = s.window(self.app, r"QvBrowser -\[.*\]", timeout=40)
        s.menu(self.app, "View", "Slide Show...")
        self.d = s.window(self.app, "Slide Show", timeout=20)
        self.panes = {}
        return self.d

    def shot(self, name):
        return self.s.shot(self.s.path(name + ".png"))

    def pane(self, description):
        # Found once: the folder tree makes a walk of the window slow, reading a name is not.
        if description not in self.panes:
            self.panes[description] = self.s.described(self.d, "label", description)
        return label(self.panes[description].name)

    def wait_status(self, text, timeout=20):
        return wait_until("the status %r" % text, lambda: self.pane("Current image") == text, timeout, 0.05)

    def control(self, role, name):
        return self.s.find(self.d, role, name)

    def showing(self, node):
        return node.getState().contains(self.s.atspi.STATE_SHOWING)

    def press_keys(self, *keys):
        self.s.keys_to(self.d, "^Slide Show$", *keys)

    def close_browser(self):
        self.s.menu(self.app, "File", "Exit")
        self.proc.wait(15)

    # ---- playing
    def test_plays_in_order_with_the_stored_delay_and_stops_on_the_last(self):
        s = self.s
        self.slides()
        delay = 0.7
        self.seed(Path=self.pics, Delay="700", FitToWindow="0")
        self.open()
        self.wait_status("Image 1:  slide 1.png   (200-by-150 pixels)")
        self.assertEqual(self.pane("Number of files"), "5 Files")
        wait_until("the red picture on the screen", lambda: colour_count(self.shot("first"), SLIDES[0][1]) == W * H, 20)
        first = self.control("push button", "First")
        last = self.control("push button", "Last")
        forward = self.control("push button", "Play Forward")
        reverse = self.control("push button", "Play Reverse")
        pause = self.control("push button", "Pause")
        print_button = self.control("push button", "Print Thumbnails")
        self.assertEqual([s.enabled(b) for b in (first, reverse, forward, last, pause, print_button)],
                         [False, False, True, True, False, True])

        s.act(forward)
        started = time.time()
        seen = []  # (time, status) at every change

        def done():
            text = self.pane("Current image")
            if not seen or seen[-1][1] != text:
                seen.append((time.time(), text))
            return text.startswith("Image 5:") and not s.enabled(pause)
        wait_until("the show to reach the last picture and stop", done, 60, 0.03)
        self.assertEqual([t for _, t in seen], ["Image %d:  %s   (200-by-150 pixels)" % (i + 1, name)
                                                for i, (name, _) in enumerate(SLIDES)])
        # Every picture stays at least the delay (timed from when it is shown); a change is
        # seen up to one poll, and one busy moment of the desktop, late.
        steps = [b - a for (a, _), (b, _) in zip(seen, seen[1:])]
        for step in steps:
            self.assertGreater(step, delay - 0.25, "steps %r" % steps)
        self.assertGreater(seen[-1][0] - started, 4 * delay - 0.25, "steps %r" % steps)
        wait_until("the magenta picture on the screen", lambda: colour_count(self.shot("last"), SLIDES[4][1]) == W * H, 20)
        self.assertEqual([s.enabled(b) for b in (first, reverse, forward, last, pause, print_button)],
                         [True, True, False, False, False, True])
        self.close_browser()

    def test_one_picture_offers_no_direction_and_no_track_bar(self):
        s = self.s
        self.slides(1)
        self.open()
        self.wait_status("Image 1:  slide 1.png   (200-by-150 pixels)")
        self.assertEqual(self.pane("Number of files"), "1 Files")
        for name in ("First", "Play Reverse", "Play Forward", "Last"):
            self.assertFalse(s.enabled(self.control("push button", name)), name)
        self.assertFalse(self.showing(self.control("slider", "Progress")))
        self.shot("one-picture")
        self.close_browser()

    # ---- formats and settings
    def test_settings_are_read_at_the_start_and_written_on_close(self):
        s = self.s
        self.slides()
        # No stored folder: the slide show starts in the browser's.
        self.seed(Delay="450")
        self.open()
        self.wait_status("Image 1:  slide 1.png   (200-by-150 pixels)")
        spin = self.control("spin button", "ms/image")
        self.assertEqual(spin.queryValue().currentValue, 450)
        spin.queryValue().currentValue = 2250
        pcx = self.control("check box", "PCX")
        s.click(pcx)
        wait_until("PCX unchecked", lambda: not s.checked(pcx))
        fit = self.control("check box", "Fit to Window")
        s.click(fit)
        wait_until("Fit to Window checked", lambda: s.checked(fit))
        self.shot("settings")
        s.button(self.d, "Close")
        s.gone(self.app, "dialog", "Slide Show")
        self.assertEqual(self.stored("Formats"), "01010101010100010100")
        self.assertEqual(self.stored("Delay"), "2250")
        self.assertEqual(self.stored("FitToWindow"), "1")
        self.assertEqual(self.stored("Path"), self.pics)
        self.close_browser()

    def test_a_stored_formats_value_of_the_wrong_length_is_ignored(self):
        s = self.s
        self.slides()
        # Written as a plain Windows 3 bitmap.
        make_image("BMP3:" + os.path.join(self.pics, "other.bmp"), 20, 20, "#808080")
        # Three bytes where ten belong: not read, every format stays checked.
        self.seed(Formats=bytes([0, 0, 0]))
        self.open()
        wait_until("6 files", lambda: self.pane("Number of files") == "6 Files")
        png = self.control("check box", "PNG")
        self.assertTrue(s.checked(png))
        s.click(png)
        wait_until("only the BMP file", lambda: self.pane("Number of files") == "1 Files")
        self.wait_status("Image 1:  other.bmp   (20-by-20 pixels)")
        s.button(self.d, "Close")
        s.gone(self.app, "dialog", "Slide Show")
        self.assertEqual(self.stored("Formats"), "01010100010101010100")
        self.close_browser()

    def test_no_format_chosen_shows_no_files(self):
        s = self.s
        self.slides()
        self.seed(Formats=bytes(10))
        self.open()
        wait_until("no files", lambda: self.pane("Number of files") == "0 Files")
        self.assertFalse(self.showing(self.control("push button", "Print Thumbnails")))
        self.assertFalse(self.showing(self.control("push button", "Play Forward")))
        self.assertFalse(self.showing(self.control("slider", "Progress")))
        self.assertEqual(self.pane("Current image"), "")
        self.shot("no-formats")
        s.click(self.control("check box", "PNG"))
        wait_until("the five pictures", lambda: self.pane("Number of files") == "5 Files")
        self.wait_status("Image 1:  slide 1.png   (200-by-150 pixels)")
        self.press_keys("Escape")
        s.gone(self.app, "dialog", "Slide Show")
        self.assertEqual(self.stored("Formats"), "00000001000000000000")
        self.close_browser()

    def test_space_plays_and_pauses_escape_closes(self):
        s = self.s
        self.slides()
        self.seed(Path=self.pics, Delay="60000")
        self.open()
        self.wait_status("Image 1:  slide 1.png   (200-by-150 pixels)")
        pause = self.control("push button", "Pause")
        self.press_keys("space")
        wait_until("playing", lambda: s.enabled(pause))
        self.assertFalse(s.enabled(self.control("push button", "Print Thumbnails")))
        self.press_keys("space")
        wait_until("paused", lambda: not s.enabled(pause))
        self.assertEqual(self.pane("Current image"), "Image 1:  slide 1.png   (200-by-150 pixels)")
        self.press_keys("Escape")
        s.gone(self.app, "dialog", "Slide Show")
        self.assertEqual(self.stored("Delay"), "60000")
        self.close_browser()


if __name__ == "__main__":
    unittest.main()
