"""The document window as a person uses it: flip and save under a new name, save again, the
close question, the crop tool, Encrypt/Decrypt, printing to a PDF file, deleting to the trash,
the open dialog's preview and the wallpaper copy. Saved files are compared pixel for pixel
with qvtool's and ImageMagick's reading of them."""
import os
import re
import subprocess
import unittest

import harness
from harness import pixels, qvtool, wait_until


def pattern(path, w, h):
    """A 24-bit picture whose neighbouring pixels all differ, as a binary PPM."""
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes(((x * 7 + y) & 255, (x + y * 5) & 255, (x ^ y) & 255))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(data))
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


class DocumentTest(harness.ViewerTest):
    # ---- helpers
    def wait_window(self, caption, count=1):
        return wait_until("%d window(s) %s" % (count, caption),
                          lambda: self.s.mdi_children(self.frame).count(caption) >= count, 20)

    def shot(self, name):
        return self.s.shot(self.s.path(name + ".png"))

    def dialog(self, title):
        return self.s.window(self.app, title, timeout=15)

    def alert(self, text_regex):
        """The message box whose text matches; its title and the box."""
        s = self.s

        def find():
            for w in s.windows(self.app):
                if w.getRoleName() not in ("alert", "dialog"):
                    continue
                for n in s.nodes(w, "label"):
                    if re.search(text_regex, s.text_of(n)):
                        return w
        return wait_until("message %r" % text_regex, find, 15)

    def info(self):
        """View > Image Information..., read and closed."""
        s = self.s
        s.menu(self.app, "View", "Image Information...")
        d = self.dialog("Image Information")
        fields = {}
        for name in ("File Name", "Valid Info", "Type", "Width", "Height", "Modified"):
            fields[name] = s.text_of(self.s.described(d, "label", name))
        s.button(d, "OK")
        s.gone(self.app, "dialog", "Image Information")
        return fields

    def wait_modified(self):
        """Edits run on a worker: the information dialog says when one has landed."""
        wait_until("the document to read as modified", lambda: self.info()["Modified"] == "Yes", 20, 0.3)

    def save_as(self, path, via_key=True):
        s = self.s
        if via_key:
            self.key("F12")
        else:
            s.menu(self.app, "File", "Save As...")
        d = self.dialog("Save As")
        s.set_text(s.find(d, "text", "File name:"), path)
        s.button(d, "Save")

    def same_pixels(self, a, b):
        wa, ha, pa = pixels(a)
        wb, hb, pb = pixels(b)
        return (wa, ha) == (wb, hb) and pa == pb

    # ---- Done means
    def test_flip_save_as_then_save_writes_only_the_new_file(self):
        s = self.s
        original = pattern(s.path("orig.ppm"), 64, 48)
        before = read(original)
        self.start(original)
        self.key("ctrl+f")
        self.wait_modified()
        new = s.path("flipped.png")
        self.save_as(new)
        # The document takes the new name, and the saved file opens in a window of its own.
        self.wait_window(new, 2)
        self.shot("after-save-as")
        expected = s.path("expected.png")
        qvtool("flip", original, expected, "horizontal")
        self.assertTrue(self.same_pixels(new, expected), "Save As wrote the flipped picture")
        self.assertEqual(read(original), before, "the original file is untouched")
        self.assertEqual(s.settings_get("user", "SOFTWARE\\QvViewer", "LastDir"), s.root)
        fields = self.info()
        self.assertEqual(fields["Modified"], "No")
        self.assertEqual(fields["Type"], "Portable Network Graphics")
        # Back to the first window (now named after the new file): mirror and Save.
        s.menu(self.app, "Window", "1 " + new)
        self.key("ctrl+m")
        self.wait_modified()
        self.key("ctrl+s")
        wait_until("Save to clear the modified state", lambda: self.info()["Modified"] == "No", 20, 0.3)
        both = s.path("both.png")
        qvtool("flip", expected, both, "vertical")
        self.assertTrue(self.same_pixels(new, both), "Save wrote the new file")
        self.assertEqual(read(original), before, "Save never went back to the old file")

    def test_close_question_cancel_keeps_no_leaves_the_file(self):
        s = self.s
        original = pattern(s.path("pic.ppm"), 40, 30)
        before = read(original)
        self.start(original)
        self.key("ctrl+f")
        self.wait_modified()
        s.menu(self.app, "File", "Close")
        box = self.alert(r"Save Changes to '%s'\?" % re.escape(original))
        self.assertEqual(harness.label(box.name), "QvViewer")
        self.shot("close-question")
        s.button(box, "Cancel")
        s.gone(self.app, "alert", "QvViewer")
        self.assertEqual(s.mdi_children(self.frame), [original], "Cancel keeps the document")
        self.assertEqual(self.info()["Modified"], "Yes")
        s.menu(self.app, "File", "Close")
        s.button(self.alert("Save Changes to"), "No")
        wait_until("the document to close", lambda: s.mdi_children(self.frame) == [], 15)
        self.assertEqual(read(original), before, "No leaves the file as it was on disk")

    def test_crop_tool_gives_the_dragged_rectangle(self):
        s = self.s
        original = pattern(s.path("pic.ppm"), 160, 120)
        self.start(original)
        s.act(s.find(self.frame, ("push button", "toggle button", "check box"), "Crop area", depth=8))
        view = s.find(self.frame, "filler", "Image", depth=12)
        status = self.s.described(self.frame, "label", "Status")
        e = view.queryComponent().getExtents(0)
        cx, cy = e.x + e.width // 2, e.y + e.height // 2
        s.run(["xdotool", "mousemove", str(cx), str(cy)])
        where = wait_until("the pointer position in the status line",
                           lambda: re.fullmatch(r"\((\d+), (\d+)\)", s.text_of(status)), 10)
        ox, oy = cx - int(where.group(1)), cy - int(where.group(2))
        left, top, right, bottom = 10, 20, 49, 59  # 40 x 40, both corners inside
        s.run(["xdotool", "mousemove", str(ox + left), str(oy + top), "mousedown", "1"])
        s.run(["xdotool", "mousemove", str(ox + (left + right) // 2), str(oy + (top + bottom) // 2)])
        s.run(["xdotool", "mousemove", str(ox + right), str(oy + bottom), "mouseup", "1"])
        wait_until("the crop", lambda: self.info()["Modified"] == "Yes", 20, 0.3)
        self.shot("after-crop")
        out = s.path("crop.png")
        self.save_as(out)
        self.wait_window(out, 2)
        expected = s.path("expected.png")
        subprocess.run(["convert", original, "-crop", "40x40+10+20", "+repage", expected], check=True)
        self.assertTrue(self.same_pixels(out, expected), "the saved picture is the dragged rectangle")
        tool = s.find(self.frame, ("push button", "toggle button", "check box"), "Unselect area", depth=8)
        self.assertTrue(s.checked(tool), "the tool went back to none")

    def encrypt(self, password):
        s = self.s
        s.menu(self.app, "Tools", "Encrypt/Decrypt...")
        d = self.dialog("Encrypt")
        field = s.find(d, None, "Password")
        self.assertEqual(field.getRoleName(), "password text", "the password is typed into a masked field")
        s.set_text(field, password)
        s.button(d, "OK")
        s.gone(self.app, "dialog", "Encrypt")

    def test_encrypt_twice_restores_another_password_does_not(self):
        s = self.s
        original = pattern(s.path("pic.ppm"), 50, 40)
        self.start(original)
        self.encrypt("Open Sesame")
        self.wait_modified()
        scrambled = s.path("scrambled.bmp")
        self.save_as(scrambled)
        self.wait_window(scrambled, 2)
        self.assertFalse(self.same_pixels(scrambled, original))
        self.shot("encrypted")
        # The reopened window shows the scrambled file: decrypt it there.
        self.encrypt("open sesame")  # another password (case matters)
        wrong = s.path("wrong.bmp")
        self.wait_modified()
        self.save_as(wrong)
        self.wait_window(wrong, 2)
        self.assertFalse(self.same_pixels(wrong, original), "a wrong password does not restore")
        self.encrypt("open sesame")  # undoes the wrong one
        self.encrypt("Open Sesame")
        restored = s.path("restored.png")
        wait_until("the second pass", lambda: self.info()["Modified"] == "Yes", 20, 0.3)
        self.save_as(restored)
        self.wait_window(restored, 2)
        self.assertTrue(self.same_pixels(restored, original), "the same password twice restores exactly")
        # Neither the program's output nor its settings ever hold the password.
        kept = [self.proc.log]
        for folder, _, names in os.walk(s.env["XDG_CONFIG_HOME"]):
            kept += [os.path.join(folder, n) for n in names]
        self.assertGreater(len(kept), 1, "the settings were written")
        for path in kept:
            self.assertNotIn(b"Sesame", read(path), path)

    def test_print_to_pdf_gives_one_titled_page_with_the_whole_image(self):
        s = self.s
        original = pattern(s.path("pic.ppm"), 300, 200)
        self.start(original)
        s.menu(self.app, "File", "Print")
        d = self.dialog("Print")
        printer = s.find(d, "combo box", r"Print to File \(PDF\)")
        self.assertTrue(printer)
        pdf = s.path("out.pdf")
        s.set_text(s.find(d, "text", "Output file:"), pdf)
        self.shot("print-dialog")
        s.button(d, "Print")
        wait_until("the PDF", lambda: os.path.exists(pdf) and
                   subprocess.run(["pdfinfo", pdf], capture_output=True).returncode == 0, 30)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        fields = dict(re.findall(r"^([^:\n]+):\s*(.*)$", info, re.M))
        self.assertEqual(fields["Pages"], "1")
        self.assertEqual(fields["Title"], "QvViewer - " + original)
        images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
        rows = [r.split() for r in images.splitlines()[2:] if r.strip()]
        self.assertEqual(len(rows), 1, images)
        self.assertEqual((rows[0][3], rows[0][4]), ("300", "200"), "the whole image, at its own pixels")

    def test_delete_moves_the_file_to_the_trash(self):
        s = self.s
        original = pattern(s.path("gone.ppm"), 20, 20)
        self.start(original)
        s.menu(self.app, "File", "Delete...")
        box = self.alert(r"Delete file %s from drive\?" % re.escape(original))
        self.shot("delete-question")
        s.button(box, "Yes")
        wait_until("the window to close", lambda: s.mdi_children(self.frame) == [], 15)
        self.assertFalse(os.path.exists(original))
        trash = os.path.join(s.env["XDG_DATA_HOME"], "Trash", "files", "gone.ppm")
        self.assertTrue(os.path.exists(trash), "the file is in the trash")

    # ---- the dialogs and the rest of the window
    def test_open_dialog_previews_the_chosen_file(self):
        s = self.s
        pattern(s.path("one.ppm"), 400, 100)
        os.makedirs(s.path("home"), exist_ok=True)
        s.settings_set("user", "", "LastDir", s.root)  # Open's own folder, at the top of the store
        self.start()
        s.menu(self.app, "File", "Open...")
        d = self.dialog("Open")
        types = s.find(d, "combo box", "Image files.*")
        self.assertIn("*.ppm", harness.label(types.name))
        cell = s.find(d, "table cell", "one.ppm")
        s.click(cell)
        size = self.s.described(d, "label", "Size")
        wait_until("the preview's size line", lambda: s.text_of(size) == "400x100x16.7M 24 bit", 10)
        self.assertEqual(s.text_of(self.s.described(d, "label", "Format")), "Portable Pixelmap")
        self.shot("open-preview")
        s.button(d, "Open")
        self.wait_window(s.path("one.ppm"))
        self.assertEqual(s.settings_get("user", "", "LastDir"), s.root)

    def test_wallpaper_copy_goes_to_the_data_folder(self):
        s = self.s
        bin_dir = s.path("bin")
        os.makedirs(bin_dir)
        log = s.path("feh.log")
        with open(os.path.join(bin_dir, "feh"), "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % log)
        os.chmod(os.path.join(bin_dir, "feh"), 0o755)
        s.env["PATH"] = bin_dir + ":" + s.env["PATH"]
        s.env.pop("XDG_CURRENT_DESKTOP", None)
        original = pattern(s.path("pic.ppm"), 30, 20)
        self.start(original)
        s.menu(self.app, "Tools", "Set as the Desktop Wallpaper...", "Center")
        copy = os.path.join(s.env["XDG_DATA_HOME"], "QvViewer", "QvViewer.bmp")
        wait_until("the desktop tool to run", lambda: os.path.exists(log), 20)
        self.assertEqual(read(log).decode().split(), ["--bg-center", copy])
        self.assertTrue(self.same_pixels(copy, original))
        self.assertEqual(sorted(os.listdir(s.root)).count("QvViewer.bmp"), 0, "nothing beside the picture")
        self.assertEqual(s.settings_get("user", "Control Panel\\Desktop", "TileWallpaper"), "0")


if __name__ == "__main__":
    unittest.main()
