"""Undo and redo, the clipboard, selection files and the full-screen preview as a person uses
them: menus and keys in the real viewer, results checked by saving the picture and comparing
it with what qvtool and ImageMagick make of the original, and the clipboard read with xclip."""
import os
import subprocess
import unittest

from harness import (QVVIEW, Session, label, pixels, qvtool, wait_until)


def picture(path, w=64, h=48):
    """A true-colour picture that no mirror leaves unchanged."""
    r = subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:red",
                        "-fill", "blue", "-draw", "rectangle 0,0 20,10",
                        "-fill", "lime", "-draw", "rectangle 40,30 %d,%d" % (w - 1, h - 1),
                        "-fill", "yellow", "-draw", "point 5,40",
                        "-type", "TrueColor", "PNG24:" + path], capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return path


def crop(src, out, x, y, w, h):
    r = subprocess.run(["convert", src, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                        "-type", "TrueColor", "PNG24:" + out], capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return out


def sel_record(left, top, width, height):
    """One record of a selection file, as the viewer writes it."""
    import struct
    return (bytes([18]) + b"QvViewer Selection" + struct.pack("<iiii", top, left, width, height)
            + bytes([0]) + bytes(25))


class EditTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)
        # No start-up questions in the way.
        self.s.settings_set("user", "SOFTWARE\\Brannock\\ZoZur", "ShowAssocDialog", "1")
        self.s.settings_set("user", "SOFTWARE\\QvViewer", "ShowTips", 0)
        self.s.settings_set("user", "SOFTWARE\\QvViewer", "LastTip", 1)
        self.original = picture(os.path.join(self.pics, "a.png"))

    # ---- the viewer
    def start(self, *files, levels=None):
        if levels is not None:
            self.s.settings_set("user", "SOFTWARE\\QvViewer", "UndoLevels", str(levels))
        self.viewer = self.s.start([QVVIEW] + list(files))
        self.app = self.s.app("qvview")
        self.frame = self.s.window(self.app, "QvViewer")
        for f in files:
            wait_until("document %s" % f, lambda: f in self.s.mdi_children(self.frame), 20)
        self.focus("^QvViewer$")

    def focus(self, title):
        """Keyboard focus to the visible window of that title (Qt keeps hidden helper windows
        under the program's name too)."""
        ids = self.s.run(["xdotool", "search", "--onlyvisible", "--name", title]).stdout.decode().split()
        if ids:
            self.s.run(["xdotool", "windowfocus", "--sync", ids[0]])
        return bool(ids)

    def menu(self, *path):
        self.s.menu(self.app, *path)

    def enabled(self, *path):
        return self.s.enabled(self.s.menu_item(self.app, *path))

    def keys(self, *keys):
        self.focus("^QvViewer$")
        self.s.keys(*keys)

    def press_until(self, key, what, condition, tries=5):
        """A key that acts only once the window is free again (an image job may still run):
        pressed until its effect shows."""
        for _ in range(tries):
            self.keys(key)
            try:
                return wait_until(what, condition, 3)
            except AssertionError:
                pass
        return wait_until(what, condition, 1)

    def alert(self, text_part, timeout=10):
        def find():
            for w in self.s.windows(self.app):
                if w.getRoleName() in ("alert", "dialog"):
                    texts = [self.s.text_of(n) for n in self.s.nodes(w, "label")] + [label(w.name)]
                    if any(text_part in t for t in texts):
                        return w
        return wait_until("a message saying %r" % text_part, find, timeout)

    def save_as(self, name):
        """File > Save As into the pictures folder; waits for the file."""
        path = os.path.join(self.pics, name)
        self.menu("File", "Save As...")
        dialog = self.s.window(self.app, "Save As")
        self.s.set_text(self.s.find(dialog, "text", "File name:"), path)
        self.s.button(dialog, "Save")
        wait_until("%s written" % name, lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20)
        # The saved file opens in a window of its own once written.
        wait_until("%s shown" % name, lambda: path in self.s.mdi_children(self.frame), 20)
        return path

    def file_dialog(self, title, path, button):
        dialog = self.s.window(self.app, title)
        self.s.set_text(self.s.find(dialog, "text", "File name:"), path)
        self.s.button(dialog, button)
        self.s.gone(self.app, "dialog", title)

    def load_selection(self, sel_path):
        self.menu("Selection", "Load From Disk...")
        self.file_dialog("Load Selection", sel_path, "Open")

    def copied(self, name):
        """Edit > Copy, then the clipboard's PNG as another program reads it."""
        path = os.path.join(self.pics, name)
        self.s.set_clipboard(b"stale", "text/plain")  # so a PNG read later is the copy's
        self.menu("Edit", "Copy")
        data = wait_until("a PNG on the clipboard", lambda: self.s.clipboard("image/png"), 10)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def same(self, a, b):
        return pixels(a) == pixels(b)

    def flipped(self, name, direction):
        out = os.path.join(self.pics, name)
        qvtool("flip", self.original, out, direction)
        return out

    # ---- undo and redo
    def test_one_level_undo_and_redo_of_two_flips(self):
        self.start(self.original, levels=1)
        self.menu("Image", "Flip")
        wait_until("Undo offered", lambda: self.enabled("Edit", "Undo"))
        self.menu("Image", "Flip")
        self.press_until("ctrl+z", "Redo offered", lambda: self.enabled("Edit", "Redo"))
        wait_until("no second Undo with one level", lambda: not self.enabled("Edit", "Undo"))
        self.keys("ctrl+z")  # nothing more to undo
        one = self.copied("one.png")
        self.assertIn(pixels(one), [pixels(self.flipped("h.png", "horizontal")),
                                    pixels(self.flipped("v.png", "vertical"))])
        self.assertFalse(self.same(one, self.original))
        self.press_until("ctrl+shift+z", "Redo used", lambda: not self.enabled("Edit", "Redo"))
        two = self.save_as("two.png")
        self.assertTrue(self.same(two, self.original))

    def test_a_change_after_undo_leaves_nothing_to_redo(self):
        self.start(self.original, levels=5)
        self.menu("Image", "Flip")
        wait_until("Undo offered", lambda: self.enabled("Edit", "Undo"))
        self.menu("Edit", "Undo")
        wait_until("Redo offered", lambda: self.enabled("Edit", "Redo"))
        self.menu("Image", "Mirror")
        wait_until("Redo gone", lambda: not self.enabled("Edit", "Redo"))
        self.assertTrue(self.enabled("Edit", "Undo"))
        self.menu("Edit", "Undo")
        wait_until("back at the start", lambda: not self.enabled("Edit", "Undo"))
        out = self.save_as("back.png")
        self.assertTrue(self.same(out, self.original))

    def test_undo_after_save_makes_closing_ask(self):
        self.start(self.original, levels=1)
        self.menu("Image", "Flip")
        wait_until("Undo offered", lambda: self.enabled("Edit", "Undo"))
        kept = picture(os.path.join(self.pics, "kept.png"))
        self.menu("File", "Save")
        wait_until("saved in place", lambda: not self.same(self.original, kept), 20)
        self.press_until("ctrl+z", "Redo offered", lambda: self.enabled("Edit", "Redo"))
        self.menu("File", "Close")
        box = self.alert("Save Changes to")
        self.s.button(box, "Cancel")
        self.s.gone(self.app, "alert")
        # Redo back to the saved picture: clean again, so Close asks nothing.
        self.press_until("ctrl+shift+z", "Redo used", lambda: not self.enabled("Edit", "Redo"))
        self.menu("File", "Close")
        wait_until("closed without a question", lambda: self.s.mdi_children(self.frame) == [])

    # ---- clipboard
    def test_copy_of_a_selection_loaded_from_a_file(self):
        sel = os.path.join(self.pics, "area.sel")
        with open(sel, "wb") as f:
            f.write(sel_record(10, 5, 30, 20))
        self.start(self.original)
        self.load_selection(sel)
        got = self.copied("copied.png")
        self.assertTrue(self.same(got, crop(self.original, os.path.join(self.pics, "want.png"), 10, 5, 30, 20)))
        # Other programs may take a BMP as well.
        self.assertTrue((self.s.clipboard("image/bmp") or b"").startswith(b"BM"))

    def test_paste_of_an_image_put_on_the_clipboard_by_another_program(self):
        other = picture(os.path.join(self.pics, "other.png"), 50, 40)
        self.start(self.original)
        with open(other, "rb") as f:
            self.s.set_clipboard(f.read(), "image/png")
        wait_until("paste offered", lambda: self.enabled("Edit", "Paste", "As New Image"), 10)
        self.menu("Edit", "Paste", "As New Image")
        wait_until("an Untitled window", lambda: "Untitled1" in self.s.mdi_children(self.frame))
        out = self.save_as("pasted.png")
        self.assertTrue(self.same(out, other))

    def test_paste_with_no_image_says_so_and_makes_nothing(self):
        self.start()
        self.s.set_clipboard(b"just words", "UTF8_STRING")
        self.menu("Edit", "Paste")
        box = self.alert("no image")
        self.s.button(box, "OK")
        self.s.gone(self.app, "alert")
        self.assertEqual(self.s.mdi_children(self.frame), [])

    def test_paste_into_selection_composes_at_the_corner(self):
        piece = picture(os.path.join(self.pics, "piece.png"), 20, 12)
        sel = os.path.join(self.pics, "corner.sel")
        with open(sel, "wb") as f:
            f.write(sel_record(20, 30, 5, 5))
        self.start(self.original)
        self.load_selection(sel)
        with open(piece, "rb") as f:
            self.s.set_clipboard(f.read(), "image/png")
        wait_until("paste offered", lambda: self.enabled("Edit", "Paste", "Into Selection"), 10)
        self.menu("Edit", "Paste", "Into Selection")
        wait_until("Undo offered", lambda: self.enabled("Edit", "Undo"))
        out = self.save_as("composed.png")
        want = os.path.join(self.pics, "want.png")
        r = subprocess.run(["convert", self.original, piece, "-geometry", "+20+30", "-composite",
                            "-type", "TrueColor", "PNG24:" + want], capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(self.same(out, want))

    # ---- selection files
    def test_hostile_selection_files_are_refused_or_clipped(self):
        self.start(self.original)
        short = os.path.join(self.pics, "short.sel")
        with open(short, "wb") as f:
            f.write(sel_record(1, 1, 5, 5)[:40])
        negative = os.path.join(self.pics, "negative.sel")
        with open(negative, "wb") as f:
            f.write(sel_record(1, 1, -5, 5))
        for bad in (short, negative):
            self.load_selection(bad)
            box = self.alert("Invalid Selection File")
            self.assertEqual(label(box.name), "Error")
            self.s.button(box, "OK")
            self.s.gone(self.app, "alert")
        huge = os.path.join(self.pics, "huge.sel")
        with open(huge, "wb") as f:
            f.write(sel_record(40, 30, 2 ** 31 - 1, 2 ** 31 - 1))
        self.load_selection(huge)
        # Clipped to the picture: the copy is the corner that lies on it.
        got = self.copied("clipped.png")
        self.assertTrue(self.same(got, crop(self.original, os.path.join(self.pics, "c.png"), 40, 30, 24, 18)))
        self.assertIsNone(self.viewer.poll())

    def test_selection_saved_and_expanded(self):
        sel = os.path.join(self.pics, "start.sel")
        with open(sel, "wb") as f:
            f.write(sel_record(10, 10, 10, 10))
        self.start(self.original)
        self.load_selection(sel)
        self.menu("Selection", "Expand...")
        dialog = self.s.window(self.app, "Expand Selection")
        self.s.set_text(self.s.find(dialog, "spin button", "X"), "4")
        self.s.set_text(self.s.find(dialog, "spin button", "Y"), "100")
        self.s.button(dialog, "OK")
        self.s.gone(self.app, "dialog", "Expand Selection")
        saved = os.path.join(self.pics, "grown.sel")
        self.menu("Selection", "Save To Disk...")
        self.file_dialog("Save Selection", saved, "Save")
        wait_until("selection written", lambda: os.path.exists(saved) and os.path.getsize(saved) == 61)
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), sel_record(6, 0, 18, 48))

    # ---- full screen
    def test_full_screen_opens_and_escape_closes_it(self):
        self.start(self.original)
        self.menu("View", "Full Screen Preview...")
        wait_until("the preview", lambda: any(label(w.name) == "AllScrFrm" for w in self.s.windows(self.app)))
        shot = self.s.shot()
        # Black around the picture, the picture itself in the middle, pixel for pixel.
        from harness import pixel_at
        self.assertEqual(pixel_at(shot, 5, 5), (0, 0, 0))
        self.assertEqual(pixel_at(shot, 640 - 32 + 30, 450 - 24 + 20), (255, 0, 0))
        self.focus("^AllScrFrm$")
        self.s.keys("Escape")
        wait_until("the preview closed", lambda: not any(label(w.name) == "AllScrFrm" for w in self.s.windows(self.app)))
        self.assertFalse(self.enabled("Edit", "Undo"))
        out = self.save_as("after.png")
        self.assertTrue(self.same(out, self.original))


if __name__ == "__main__":
    unittest.main()
