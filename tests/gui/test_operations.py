"""The image operations as a person meets them: Resize, Rotate, Change Canvas Size and Change
Color Depth driven through their fields and OK, the results saved with File > Save As and
compared with what qvtool makes of the same input; the canvas placed as chosen on the
foreground colour; an over-large size refused with a message; Cancel changing nothing."""
import os
import re
import shutil
import subprocess
import unittest

from harness import QVVIEW, Session, label, pixel_at, pixels, qvtool, wait_until

ROOT = "SOFTWARE\\QvViewer"


class OperationsTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.s.quiet_viewer()
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)

    # ---- pictures and the viewer
    def photo(self, name, w=96, h=64, seed=7):
        """A 24-bit picture with detail everywhere, so every kernel and palette shows."""
        path = os.path.join(self.pics, name)
        # No gamma chunk: the file's values are the picture's values.
        r = subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-seed", str(seed), "plasma:fractal",
                            "-strip", "PNG24:" + path], capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return path

    def start_viewer(self, *files):
        self.viewer = self.s.start([QVVIEW] + list(files))
        self.app = self.s.app("qvview")
        self.frame = self.s.window(self.app, "QvViewer")
        for f in files:
            self.wait_document(f)
        return self.frame

    def documents(self):
        return self.s.mdi_children(self.frame)

    def wait_document(self, caption, timeout=20):
        return wait_until("document %r" % caption, lambda: caption in self.documents(), timeout)

    def active(self):
        """The document the window list on the tool bar names as the active one."""
        return [label(c.name) for c in self.s.nodes(self.frame, "combo box", depth=12)]

    def activate(self, caption):
        """Steps through the documents with "Next Image" until `caption` is the active one.
        A saved document takes its new name, so two windows may share a caption."""
        for _ in range(2 * len(self.documents()) + 1):
            before = self.active()
            if caption in before:
                return
            self.s.button(self.frame, "Next Image")
            try:
                wait_until("another active document", lambda: self.active() != before, 2)
            except AssertionError:
                pass
        self.fail("%r never became active" % caption)

    def dialog(self, title):
        return self.s.find(self.app, "dialog", re.escape(title), depth=2)

    def operation(self, menu, title):
        self.s.menu(self.app, *menu)
        return self.dialog(title)

    def shot(self, name):
        """Screens of the desktop, kept where QV_GUI_SHOTS points (for a person to look at)."""
        folder = os.environ.get("QV_GUI_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copy(self.s.shot(), os.path.join(folder, name + ".png"))

    # ---- fields
    def set_value(self, root, name, value):
        node = self.s.find(root, "spin button", re.escape(name))
        node.queryValue().currentValue = float(value)
        wait_until("%s = %s" % (name, value), lambda: int(node.queryValue().currentValue) == value)

    def value(self, root, name):
        return int(self.s.find(root, "spin button", re.escape(name)).queryValue().currentValue)

    def choose(self, root, caption, role="radio button", rx=None):
        node = self.s.find(root, role, rx or re.escape(caption))
        self.s.act(node)
        wait_until("%r chosen" % caption, lambda: self.s.checked(node))

    def toggle(self, root, caption):
        box = self.s.find(root, "check box", re.escape(caption))
        before = self.s.checked(box)
        self.s.act(box)
        wait_until("%r toggled" % caption, lambda: self.s.checked(box) != before)

    def ok(self, dialog, title):
        self.s.button(dialog, "OK")
        self.s.gone(self.app, "dialog", re.escape(title))

    def message(self, text_regex):
        """The message box saying text_regex: its text, after pressing its OK."""
        text = self.s.find(self.app, "label", text_regex, depth=6)
        said = self.s.text_of(text)
        box = next(w for w in self.s.windows(self.app) if w.getRoleName() in ("alert", "dialog")
                   and any(n == text for n in self.s.nodes(w, "label")))
        self.s.button(box, "OK")
        return said

    # ---- saving and comparing
    def save_as(self, path):
        """File > Save As on the active document; the saved file opens as a new document."""
        self.s.menu(self.app, "File", "Save As...")
        d = self.dialog("Save As")
        self.s.set_text(self.s.find(d, "text", "File name:"), path)
        self.s.button(d, "Save")
        wait_until("%s written" % path, lambda: os.path.exists(path), 30)
        self.wait_document(path, 30)
        return path

    def assertSamePicture(self, mine, reference):
        wm, hm, pm = pixels(mine)
        wr, hr, pr = pixels(reference)
        self.assertEqual((wm, hm), (wr, hr))
        self.assertTrue(pm == pr, "%s and %s differ in their pixels" % (mine, reference))

    # ---- the tests
    def test_resize_in_percent_opens_a_new_window_equal_to_qvtools_lanczos(self):
        source = self.photo("in.png")
        self.start_viewer(source)
        d = self.operation(("Image", "Resize..."), "Resize")
        self.assertEqual(label(self.s.described(d, "label", "Current Width").name), "96")
        self.assertEqual(label(self.s.find(d, "combo box", ".*").name), "Lanczos")
        self.choose(d, "Percent of Original")
        self.set_value(d, "Width percent", 50)
        self.assertEqual(self.value(d, "Height percent"), 50)  # the aspect ratio is kept
        self.shot("resize")
        self.ok(d, "Resize")
        wait_until("the resized window", lambda: any(c.startswith("Untitled") for c in self.documents()), 30)
        out = self.save_as(self.s.path("half.png"))
        ref = self.s.path("ref.png")
        qvtool("resize", source, ref, 48, 32, "--filter", "lanczos")
        self.assertSamePicture(out, ref)
        # The first window keeps its picture.
        self.activate(source)
        self.assertSamePicture(self.save_as(self.s.path("first.png")), source)
        self.assertEqual(self.s.settings_get("user", ROOT + "\\Resize", "ResizeType"), "5")
        self.assertEqual(self.s.settings_get("user", "software/QvViewer/Resize/", "xRel"), "50")
        self.assertEqual(self.s.settings_get("user", "software/QvViewer/Resize/", "PercentResize"), "1")

    def test_rotate_right_left_and_free_equal_qvtools_turns(self):
        files = [self.photo(n) for n in ("a.png", "b.png", "c.png")]
        self.start_viewer(*files)
        cases = [(files[0], "Right", "90", None, 90), (files[1], "Left", "90", None, 270),
                 (files[2], "Left", "Free:", "30", 330)]
        for source, direction, degrees, free, angle in cases:
            self.activate(source)
            d = self.operation(("Image", "Rotate..."), "Rotate")
            self.choose(d, direction)
            if free is not None:
                self.s.set_text(self.s.find(d, "text", "Free angle"), free)
            self.choose(d, degrees)
            if angle == 330:
                self.shot("rotate")
            self.ok(d, "Rotate")
            out = self.save_as(self.s.path("turned%d.png" % angle))
            ref = self.s.path("ref%d.png" % angle)
            qvtool("rotate", source, ref, angle)
            self.assertSamePicture(out, ref)
        # The choice is kept in the machine-wide settings.
        get = lambda name: self.s.settings_get("machine", ROOT + "\\", name)
        self.assertEqual((get("RotateDir"), get("FreeDeg"), get("FreeDegVal"), get("ShowRotatePreview")),
                         ("1", "1", "30", "1"))

    def test_canvas_grows_around_the_picture_on_the_foreground_colour(self):
        # The background swatch starts at the colour wanted; a click on the panel swaps it to
        # the foreground.
        self.s.settings_set("user", ROOT + "\\General", "BackColor", str(0xC08040))
        source = self.photo("in.png", 40, 30)
        self.start_viewer(source)
        fore = self.s.find(self.frame, None, "Foreground color", depth=12)
        e = fore.queryComponent().getExtents(0)
        self.s.run(["xdotool", "mousemove", str(e.x + 47), str(e.y + 31), "click", "1"])
        wait_until("the foreground swatch", lambda: fore.description.lower() == "#4080c0")
        d = self.operation(("Image", "Canvas Size..."), "Change Canvas Size")
        self.set_value(d, "New Width", 60)
        self.set_value(d, "New Height", 60)
        self.s.button(d, "Presets")
        preset = self.s.find(d, "push button", "Align: Bottom Right")
        wait_until("the presets shown", lambda: preset.getState().contains(self.s.atspi.STATE_SHOWING))
        self.shot("canvas-presets")
        self.s.act(preset)
        wait_until("the picture placed bottom right",
                   lambda: [self.value(d, n) for n in ("Top", "Bottom", "Left", "Right")] == [30, 0, 20, 0])
        self.ok(d, "Change Canvas Size")
        out = self.save_as(self.s.path("canvas.png"))
        w, h, _ = pixels(out)
        self.assertEqual((w, h), (60, 60))
        self.assertEqual(pixel_at(out, 20, 30), pixel_at(source, 0, 0))
        self.assertEqual(pixel_at(out, 59, 59), pixel_at(source, 39, 29))
        for x, y in ((0, 0), (19, 45), (59, 29), (30, 10)):
            self.assertEqual(pixel_at(out, x, y), (0x40, 0x80, 0xC0), (x, y))
        self.assertEqual(self.s.settings_get("user", "software\\QvViewer\\CanvasResize\\", "LastRigth"), "0")

    def test_color_depth_equals_qvtools_conversion(self):
        files = [self.photo(n) for n in ("a.png", "b.png")]
        self.start_viewer(*files)
        # 256 colours, 200 of them optimised for the picture, no system colours.
        self.activate(files[0])
        d = self.operation(("Image", "Colors", "Change Color Depth..."), "Change Color Depth")
        self.assertTrue(self.s.find(d, "label", "Current Color Depth: True Color"))
        self.choose(d, "256 Colors (8 bpp)")
        self.toggle(d, "Include 16 System Colors")
        colours = [n for n in self.s.nodes(d, "spin button", "Colors") if self.s.enabled(n)][0]
        colours.queryValue().currentValue = 200.0
        wait_until("200 colours", lambda: int(colours.queryValue().currentValue) == 200)
        self.shot("color-depth")
        self.ok(d, "Change Color Depth")
        out = self.save_as(self.s.path("c200.png"))
        ref = self.s.path("ref200.png")
        qvtool("convert", files[0], ref, "--bits", "8", "--colors", "200")
        self.assertSamePicture(out, ref)
        # Black and white, dithered.
        self.activate(files[1])
        d = self.operation(("Image", "Colors", "Change Color Depth..."), "Change Color Depth")
        self.choose(d, "2 Colors (1 bpp)")
        self.choose(d, "Black & White", rx=r"Black\s*&*\s*White")
        self.ok(d, "Change Color Depth")
        out = self.save_as(self.s.path("bw.png"))
        ref = self.s.path("refbw.png")
        qvtool("convert", files[1], ref, "--bits", "1")
        self.assertSamePicture(out, ref)

    def test_an_over_large_size_is_refused_with_a_message(self):
        source = self.photo("in.png")
        self.start_viewer(source)
        d = self.operation(("Image", "Resize..."), "Resize")
        self.toggle(d, "Maintain aspect ratio of")
        self.set_value(d, "Width", 999999999)
        self.set_value(d, "Height", 999999999)
        self.s.button(d, "OK")
        said = self.message(r".*is too large.*")
        self.assertIn("999999999 x 999999999 pixels is too large", said)
        self.shot("resize-refused")
        # The dialog stays for another try; Cancel leaves everything as it was.
        self.s.button(d, "Cancel")
        self.s.gone(self.app, "dialog", "Resize")
        d = self.operation(("Image", "Canvas Size..."), "Change Canvas Size")
        self.set_value(d, "New Width", 999999999)
        self.set_value(d, "New Height", 500000)
        self.s.button(d, "OK")
        self.assertIn("999999999 x 500000 pixels is too large", self.message(r".*is too large.*"))
        self.s.button(d, "Cancel")
        self.s.gone(self.app, "dialog", "Change Canvas Size")
        self.assertIsNone(self.viewer.poll())
        self.assertEqual(self.documents(), [source])
        self.assertSamePicture(self.save_as(self.s.path("same.png")), source)

    def test_cancel_changes_nothing(self):
        # A 24-megapixel picture, so the work below runs long enough to be stopped.
        source = os.path.join(self.pics, "big.bmp")
        r = subprocess.run(["convert", "-size", "6000x4000", "xc:gray", "-seed", "5", "+noise", "Random",
                            "-type", "TrueColor", "BMP3:" + source], capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.start_viewer(source)
        # Cancel in each dialog.
        for menu, title in ((("Image", "Resize..."), "Resize"), (("Image", "Rotate..."), "Rotate"),
                            (("Image", "Canvas Size..."), "Change Canvas Size"),
                            (("Image", "Colors", "Change Color Depth..."), "Change Color Depth")):
            d = self.operation(menu, title)
            self.s.button(d, "Cancel")
            self.s.gone(self.app, "dialog", re.escape(title))
        # Cancel of the work itself: a free turn, stopped from the status line at once.
        cancel = self.s.find(self.frame, "push button", "Cancel", depth=12)
        showing = lambda: cancel.getState().contains(self.s.atspi.STATE_SHOWING)
        self.assertFalse(showing())
        d = self.operation(("Image", "Rotate..."), "Rotate")
        self.s.set_text(self.s.find(d, "text", "Free angle"), "30")
        self.choose(d, "Free:")
        self.s.button(d, "OK")
        wait_until("the work to start", showing, 30)
        self.s.act(cancel)
        wait_until("the work to end", lambda: not showing(), 60)
        self.assertEqual(self.documents(), [source])
        self.assertSamePicture(self.save_as(self.s.path("same.bmp")), source)

if __name__ == "__main__":
    unittest.main()
