"""The Image menu's filters and effects as a person uses them: each dialog opens with the
settings kept in the settings file, OK changes the picture exactly as `qvtool filter` or
`qvtool effect` does with the same parameters, a loaded selection limits the change to its
rectangle, Escape leaves the picture and the settings alone, effects take 8-bit pictures,
and Add Noise refuses pictures under 50 x 50."""
import os
import re
import shutil
import struct
import unittest

from harness import QVTOOL, QVVIEW, Session, label, pixels, qvtool, wait_until

FILTERS = "SOFTWARE\\QvViewer\\Filters\\"


def write_pattern(path, w, h):
    """A binary PPM whose neighbouring pixels all differ, so every filter shows."""
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes(((x * 7 + y * 3) & 255, (x * 2 + y * 11 + 40) & 255, (x ^ (y * 5)) & 255))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(data))
    return path


def write_selection(path, left, top, width, height):
    """A selection file: the header text, the rectangle, an empty tail."""
    record = bytes([18]) + b"QvViewer Selection" + struct.pack("<iiii", top, left, width, height) + bytes(26)
    with open(path, "wb") as f:
        f.write(record)
    return path


def power_of_five(position):
    return repr(5 ** (position / 100))


class FiltersTest(unittest.TestCase):
    W, H = 96, 72

    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.s.quiet_viewer()
        self.dir = self.s.path("pics")
        os.makedirs(self.dir)
        self.src = write_pattern(os.path.join(self.dir, "pattern.ppm"), self.W, self.H)
        self.viewer = None

    # ---- helpers
    def seed(self, key, name, value):
        self.s.settings_set("user", FILTERS + key, name, value)

    def setting(self, key, name):
        return self.s.settings_get("user", FILTERS + key, name)

    def start_viewer(self):
        self.viewer = self.s.start([QVVIEW])
        self.app = self.s.app("qvview")
        self.frame = self.s.window(self.app, "QvViewer")

    def open(self, path):
        """Opens a picture in a new document (the running viewer takes it over) and waits for it."""
        before = self.s.mdi_children(self.frame).count(path)
        self.assertEqual(self.s.run([QVVIEW, path], timeout=15).returncode, 0)
        wait_until("document %s" % path, lambda: self.s.mdi_children(self.frame).count(path) > before, 15)

    def dialog(self, title):
        return self.s.window(self.app, re.escape(title), timeout=15)

    def run_dialog(self, menu, title, ok=True, check=None):
        self.s.menu(self.app, *menu)
        d = self.dialog(title)
        if check:
            check(d)
        self.shot(re.sub(r"\W+", "_", title))
        if ok:
            self.s.button(d, "OK")
        else:
            self.s.focus_window(re.escape(title))
            self.s.keys("Escape")
        self.s.gone(self.app, "dialog", re.escape(title), timeout=15)

    def save_as(self, path):
        """File > Save As to `path`; a picture still being worked on is saved once it is done."""
        def attempt():
            self.s.menu(self.app, "File", "Save As...")
            box = wait_until("Save As or a wait notice", lambda: next(
                (w for w in self.s.windows(self.app) if label(w.name) in ("Save As", "QvViewer")
                 and w.getRoleName() in ("dialog", "alert")), None), 15)
            if label(box.name) == "QvViewer":
                self.s.button(box, "OK")
                return False
            self.s.set_text(self.s.find(box, "text", "File name:"), path)
            self.s.button(box, "Save")
            return True
        wait_until("the Save As dialog", attempt, 30, interval=0.3)
        # The saved file comes back in a window of its own.
        wait_until("%s saved and shown" % path, lambda: path in self.s.mdi_children(self.frame), 20)

    def shot(self, name):
        folder = os.environ.get("QV_GUI_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copy(self.s.shot(), os.path.join(folder, name + ".png"))

    def expect_same(self, saved, expected):
        w1, h1, a = pixels(saved)
        w2, h2, b = pixels(expected)
        self.assertEqual((w1, h1), (w2, h2), saved)
        if a != b:
            first = next(i for i in range(len(a)) if a[i] != b[i]) // 3
            self.fail("%s differs from %s first at (%d, %d)" % (saved, expected, first % w1, first // w1))

    def out(self, name):
        return os.path.join(self.dir, name)

    # ---- the tests
    def test_filters_equal_qvtool(self):
        self.seed("RGB", "R", "30")
        self.seed("RGB", "G", "-20")
        self.seed("RGB", "B", "10")
        self.seed("BCG", "Brightness", "20")
        self.seed("BCG", "Contrast", "2")     # slider 43: 5^0.43
        self.seed("BCG", "Gamma", "0.5")      # slider -43
        self.seed("Sharpen", "StdDev", "1.1")
        self.seed("Sharpen", "Pecent", "80")
        self.seed("Blur", "Radius", "1.5")
        self.seed("Blur", "Percent", "60")
        self.start_viewer()
        cases = [
            (("Image", "Negative Image..."), "Negative Filter", ["negative"], None),
            (("Image", "Adjust", "Red/Green/Blue..."), "RGB Filter", ["rgb", "red=30", "green=-20", "blue=10"],
             lambda d: self.assertEqual(label(self.s.described(d, "label", "R value").name), "+30%")),
            (("Image", "Adjust", "Adjust Brightness/Contrast..."), "Brightness, Contrast, Gamma Filter",
             ["bcg", "brightness=20", "contrast=" + power_of_five(43), "gamma=" + power_of_five(-43)],
             lambda d: self.assertEqual(label(self.s.described(d, "label", "Contrast value").name), "2.00")),
            (("Image", "Blur", "Sharpen..."), "Sharpen",
             ["sharpen", "stddeviation=1.1", "percent=80", "usedistance=0"], None),
            (("Image", "Blur", "Gaussian Blur..."), "Blur", ["blur", "radius=1.5", "percent=60"], None),
        ]
        for i, (menu, title, args, check) in enumerate(cases):
            with self.subTest(title):
                self.open(self.src)
                self.run_dialog(menu, title, check=check)
                saved = self.out("viewer-%d.png" % i)
                self.save_as(saved)
                expected = self.out("qvtool-%d.png" % i)
                qvtool("filter", self.src, expected, *args)
                self.expect_same(saved, expected)

    def test_effects_equal_qvtool(self):
        self.seed("Darkness", "Factor1", 100)
        self.seed("Mosaic", "Factor1", 7)
        self.seed("Solarize", "Factor1", 40)   # posterize keeps its levels under the solarize key
        self.seed("Buttonize", "Factor1", 6)
        self.seed("Buttonize", "Factor2", 150)
        self.start_viewer()
        cases = [
            (("Image", "Effects", "Darkness..."), "Darkness", ["darkness", "amount=100"]),
            (("Image", "Effects", "Mosaic..."), "Mosaic", ["mosaic", "size=7"]),
            (("Image", "Effects", "Posterize..."), "Posterize", ["posterize", "levels=40"]),
            (("Image", "Effects", "Emboss..."), "Emboss", ["emboss"]),
            (("Image", "Effects", "Buttonize..."), "Buttonize Filter", ["buttonize", "depth=6", "weight=150"]),
        ]
        for i, (menu, title, args) in enumerate(cases):
            with self.subTest(title):
                self.open(self.src)
                self.run_dialog(menu, title)
                saved = self.out("effect-%d.png" % i)
                self.save_as(saved)
                expected = self.out("qvtool-effect-%d.png" % i)
                qvtool("effect", self.src, expected, *args)
                self.expect_same(saved, expected)
        # OK kept the values the dialogs showed.
        self.assertEqual(self.setting("Darkness", "Factor1"), "100")
        self.assertEqual(self.setting("Buttonize", "Factor2"), "150")

    def test_a_loaded_selection_limits_the_change(self):
        self.seed("RGB", "R", "40")
        self.seed("Mosaic", "Factor1", 5)
        sel = write_selection(self.out("part.sel"), 20, 10, 30, 25)
        self.start_viewer()
        for i, (menu, title, tool) in enumerate([
                (("Image", "Adjust", "Red/Green/Blue..."), "RGB Filter", ["filter", "rgb", "red=40"]),
                (("Image", "Effects", "Mosaic..."), "Mosaic", ["effect", "mosaic", "size=5"])]):
            with self.subTest(title):
                self.open(self.src)
                self.s.menu(self.app, "Selection", "Load From Disk...")
                box = self.s.window(self.app, "Load Selection", timeout=15)
                self.s.set_text(self.s.find(box, "text", "File name:"), sel)
                self.s.button(box, "Open")
                self.s.gone(self.app, "dialog", "Load Selection")
                self.run_dialog(menu, title)
                saved = self.out("sel-%d.png" % i)
                self.save_as(saved)
                # The rectangle changed as the tool changes that part alone; the rest is the source.
                crop = self.out("crop-%d.ppm" % i)
                self.s.run(["convert", self.src, "-crop", "30x25+20+10", "+repage", crop])
                changed = self.out("crop-%d-done.png" % i)
                qvtool(tool[0], crop, changed, *tool[1:])
                expected = self.out("sel-expected-%d.png" % i)
                r = self.s.run(["convert", self.src, changed, "-geometry", "+20+10", "-composite", expected])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.expect_same(saved, expected)

    def test_escape_leaves_picture_and_settings(self):
        self.seed("RGB", "R", "30")
        self.seed("Darkness", "Factor1", 100)
        self.start_viewer()
        self.open(self.src)

        def move(d):
            slider = self.s.find(d, "slider", "R")
            slider.queryValue().currentValue = 75
            wait_until("the value text", lambda: label(self.s.described(d, "label", "R value").name) == "+75%")
        self.run_dialog(("Image", "Adjust", "Red/Green/Blue..."), "RGB Filter", ok=False, check=move)

        def move_amount(d):
            self.s.find(d, "slider", "Amount").queryValue().currentValue = 200
        self.run_dialog(("Image", "Effects", "Darkness..."), "Darkness", ok=False, check=move_amount)
        saved = self.out("after-escape.png")
        self.save_as(saved)
        self.expect_same(saved, self.src)
        self.assertEqual(self.setting("RGB", "R"), "30")
        self.assertEqual(self.setting("Darkness", "Factor1"), "100")
        self.s.menu(self.app, "File", "Exit")
        self.viewer.wait(20)
        self.assertEqual(self.setting("RGB", "R"), "30")
        self.assertEqual(self.setting("Darkness", "Factor1"), "100")

    def test_effect_on_an_eight_bit_picture(self):
        eight = self.out("eight.bmp")
        qvtool("convert", self.src, eight, "--bits", "8")
        self.assertEqual(qvtool("info", eight).count("BitCount: 8"), 1)
        self.start_viewer()
        self.open(eight)
        self.run_dialog(("Image", "Effects", "Emboss..."), "Emboss")
        saved = self.out("eight-emboss.png")
        self.save_as(saved)
        expected = self.out("eight-emboss-qvtool.png")
        qvtool("effect", eight, expected, "emboss")
        self.expect_same(saved, expected)
        self.assertIsNone(self.viewer.poll())

    def test_add_noise_needs_fifty_pixels(self):
        small = write_pattern(self.out("small.ppm"), 40, 100)
        self.start_viewer()
        self.open(small)
        self.s.menu(self.app, "Image", "Effects", "Add Noise...")
        box = self.s.window(self.app, "Error", timeout=15)
        self.assertEqual(box.getRoleName(), "alert")
        texts = [self.s.text_of(n) for n in self.s.nodes(box, "label")]
        self.assertIn("To apply noise image must be greater than 50x50", texts)
        self.shot("add_noise_error")
        self.s.button(box, "OK")
        self.s.gone(self.app, "alert", "Error")
        self.assertFalse(any(label(w.name) == "Add Noise" for w in self.s.windows(self.app)))


if __name__ == "__main__":
    unittest.main()
