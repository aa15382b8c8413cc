"""The viewer's frame as a person meets it: start-up, the single instance and its hand-off,
recent files, Close All, the settings kept at exit, screen capture and scanning."""
import os
import re
import subprocess
import time
import unittest

from harness import (QVVIEW, Session, label, make_image, wait_until)


class FrameTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)
        self.s.quiet_viewer()

    def picture(self, name, colour="red", w=64, h=48):
        return make_image(os.path.join(self.pics, name), w, h, colour)

    def start_viewer(self, *args, cwd=None):
        self.viewer = self.s.start([QVVIEW] + list(args), cwd=cwd)
        self.app = self.s.app("qvview")
        self.frame = self.s.window(self.app, "QvViewer")
        return self.frame

    def documents(self):
        return self.s.mdi_children(self.frame)

    def wait_documents(self, want, timeout=10):
        return wait_until("documents %r" % (want,), lambda: sorted(self.documents()) == sorted(want) and True,
                          timeout)

    def quit_viewer(self):
        self.s.menu(self.app, "File", "Exit")
        self.viewer.wait(15)

    def test_start_with_a_file_and_hand_off_from_later_instances(self):
        a, b, c = self.picture("a.png"), self.picture("b.png", "blue"), self.picture("c.png", "lime")
        self.start_viewer(a)
        self.assertEqual(label(self.frame.name), "QvViewer")
        self.wait_documents([a])
        # A later instance hands its files over and ends without a window of its own.
        later = self.s.run([QVVIEW, b, c], timeout=10)
        self.assertEqual(later.returncode, 0)
        self.wait_documents([a, b, c])
        self.assertEqual(len(self.s.windows(self.app)), 1)
        # A relative name is resolved where it was typed, not in the running viewer's folder.
        sub = os.path.join(self.pics, "sub")
        os.makedirs(sub)
        d = make_image(os.path.join(sub, "d.png"), 10, 10, "white")
        self.assertEqual(self.s.run([QVVIEW, "d.png"], cwd=sub, timeout=10).returncode, 0)
        self.wait_documents([a, b, c, d])
        # The mailbox is left holding only the program's own entry.
        values = self.s.settings_values("user", "SOFTWARE\\QvViewer\\NewFiles")
        self.assertEqual(values, ["0"])

    def test_hostile_mailbox_costs_nothing(self):
        a = self.picture("a.png")
        self.start_viewer()
        key = "SOFTWARE\\QvViewer\\NewFiles"
        self.s.settings_set("user", key, "1", self.pics)        # a folder, not a file
        self.s.settings_set("user", key, "2", "relative.png")   # not absolute
        self.s.settings_set("user", key, "3", a)
        self.s.settings_set("user", key, "Count", 1000000)       # past the entries
        self.wait_documents([a])
        wait_until("the mailbox emptied", lambda: "Count" not in self.s.settings_values("user", key))
        self.assertEqual(self.documents(), [a])

    def test_recent_files_keep_the_six_newest(self):
        files = [self.picture("f%d.png" % i) for i in range(7)]
        self.start_viewer()
        for f in files:
            self.s.run([QVVIEW, f], timeout=10)
            self.wait_documents([f])
            self.s.menu(self.app, "File", "Close")
            self.wait_documents([])
        key = "SOFTWARE\\QvViewer\\MRUList"
        stored = [self.s.settings_get("user", key, str(i)) for i in range(1, 7)]
        self.assertEqual(stored, list(reversed(files))[:6])
        self.assertIsNone(self.s.settings_get("user", key, "7"))
        # A recent file that is gone says so and opens nothing.
        os.remove(files[-1])
        self.s.menu(self.app, "File", "1 " + files[-1])
        alert = self.s.window(self.app, "Error")
        self.assertTrue(any("Unable to open file: " + files[-1] in label(n.name) or
                            "Unable to open file: " + files[-1] in self.s.text_of(n)
                            for n in self.s.nodes(alert, ("label", "text"))))
        self.s.button(alert, "OK")
        self.assertEqual(self.documents(), [])

    def test_close_all_and_settings_written_at_exit(self):
        files = [self.picture("g%d.png" % i) for i in range(3)]
        self.start_viewer(*files)
        self.wait_documents(files)
        self.s.act(self.s.find(self.frame, "check box", "Select Area"))
        self.s.menu(self.app, "Window", "Close All")
        self.wait_documents([])
        self.quit_viewer()
        self.assertEqual(self.s.settings_get("user", "SOFTWARE\\QvViewer", "DrawTool"), "01")
        self.assertIsNotNone(self.s.settings_get("user", "SOFTWARE\\QvViewer", "FrameForm"))
        general = "SOFTWARE\\QvViewer\\General"
        for name in ("ForeColor", "BackColor", "ShowToolbar"):
            self.assertIsNotNone(self.s.settings_get("user", general, name), name)
        self.assertIsNotNone(self.s.settings_get("user", "SOFTWARE\\QvViewer\\Toolbars", "State"))
        self.assertEqual(self.s.settings_get("user", "SOFTWARE\\QvViewer\\MRUList", "1"), files[-1])

    def test_damaged_settings_are_clamped(self):
        self.s.settings_set("user", "SOFTWARE\\QvViewer", "DrawTool", b"\x09")
        self.s.settings_set("user", "SOFTWARE\\QvViewer", "FrameForm", b"\x01\x02garbage")
        self.start_viewer()
        none = self.s.find(self.frame, "check box", "Unselect area")
        self.assertTrue(self.s.checked(none))

    def image_size_of(self, caption):
        """The second status pane shows the active document's size and colours."""
        self.s.find(self.frame, ("frame", "internal frame"), re.escape(caption), depth=8)
        pane = self.s.described(self.frame, "label", "Image size")

        def read():
            return re.fullmatch(r"(\d+)x(\d+)x.*", self.s.text_of(pane))
        m = wait_until("the size pane", read)
        return int(m.group(1)), int(m.group(2))

    def test_capture_full_screen_makes_a_document_of_the_screen(self):
        root = "SOFTWARE\\QvViewer"
        for name, value in (("UseNone", "1"), ("UseHotKey", "0"), ("UseDelay", "0"),
                            ("MinAppOnCapture", "0"), ("CaptureType", "0")):
            self.s.settings_set("user", root, name, value)
        self.start_viewer()
        self.s.menu(self.app, "Image", "Capture Screen...")
        self.wait_documents(["Untitled1"])
        self.assertEqual(self.image_size_of("Untitled1"), (1280, 900))

    def test_acquire_from_the_sane_test_backend_keeps_the_whole_frame(self):
        conf = self.s.path("sane")
        os.makedirs(conf)
        with open(os.path.join(conf, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(os.path.join(conf, "test.conf"), "w") as f:
            f.write("number_of_devices 1\nmode Color\ndepth 8\n")
        self.s.env["SANE_CONFIG_DIR"] = conf
        # What the device gives for its whole frame at the viewer's 25 dpi.
        ref = subprocess.run(["scanimage", "-d", "test:0", "--mode", "Color", "--resolution", "25",
                              "--format=pnm"], env=self.s.env, capture_output=True, timeout=60)
        self.assertEqual(ref.returncode, 0, ref.stderr)
        # P6, then width and height, with comment lines between.
        tokens = [t for line in ref.stdout.split(b"\n")[:6] if not line.startswith(b"#") for t in line.split()]
        want = (int(tokens[1]), int(tokens[2]))
        self.start_viewer()
        item = self.s.menu_item(self.app, "File", "Acquire Image...")
        wait_until("Acquire enabled", lambda: self.s.enabled(item))
        self.s.act(item)
        self.wait_documents(["Untitled1"], timeout=60)
        self.assertEqual(self.image_size_of("Untitled1"), want)


if __name__ == "__main__":
    unittest.main()
