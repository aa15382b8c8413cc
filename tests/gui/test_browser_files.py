"""The browser's file commands as a person uses them: copy and paste between two browsers, Delete
beside a file of the same name in another case, Cut from the grid, the viewer started on the
current picture, favourites kept across runs, and the wallpaper."""
import filecmp
import os
import re
import shutil
import subprocess
import time
import unittest

from harness import (QVBROWSE, Session, app_of, label, make_image, wait_until)

KEY = "SOFTWARE\\QvViewer\\QvBrowser"


class BrowserFilesTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)

    def start(self, folder, program=QVBROWSE):
        proc = self.s.start([program, folder])
        app = app_of(self.s, proc, "QvBrowse")
        frame = self.s.window(app, r"QvBrowser -\[%s\]" % re.escape(label(os.path.basename(folder))), timeout=40)
        return proc, app, frame

    def cell(self, frame, name, role="table cell"):
        # Captions are read as people read them: an "&" marks an access key and is dropped.
        return self.s.find(frame, role, re.escape(label(name)))

    def raise_window(self, frame):
        """Both browsers open at the same place; the one to click must be on top."""
        r = self.s.run(["xdotool", "search", "--name", "^" + re.escape(frame.name) + "$"])
        for wid in r.stdout.decode().split():
            self.s.run(["xdotool", "windowraise", wid])

    def select(self, frame, name, role="table cell"):
        self.raise_window(frame)
        self.s.click(self.cell(frame, name, role))
        wait_until("%s selected" % name,
                   lambda: any(label(n.name) == label(name) for n in self.s.nodes(frame, "label")), 30)

    def press_delete(self, frame):
        button = self.s.find(frame, "push button", "Delete")
        wait_until("Delete enabled", lambda: self.s.enabled(button), 20)
        self.s.act(button)

    def clipboard(self, target):
        r = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], env=self.s.env,
                           capture_output=True, timeout=10)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else ""

    def trash(self):
        return os.path.join(self.s.env["XDG_DATA_HOME"], "Trash", "files")

    def test_copy_in_one_browser_paste_in_another(self):
        source = os.path.join(self.pics, "from")
        target = os.path.join(self.pics, "to")
        os.makedirs(source)
        os.makedirs(target)
        original = make_image(os.path.join(source, "shot.png"), 50, 40, "#123456")
        _, app1, frame1 = self.start(source)
        _, app2, frame2 = self.start(target)
        self.select(frame1, "shot.png")
        self.s.menu(app1, "Edit", "Copy")
        wait_until("the file on the clipboard", lambda: "shot.png" in self.clipboard("text/uri-list"))
        self.s.menu(app2, "Edit", "Paste")
        pasted = os.path.join(target, "shot.png")
        wait_until("the pasted file", lambda: os.path.exists(pasted))
        self.assertTrue(filecmp.cmp(original, pasted, shallow=False))
        # A second paste never replaces it: it gets a new name.
        self.s.menu(app2, "Edit", "Paste")
        wait_until("a second copy", lambda: len(os.listdir(target)) == 2)
        second = [n for n in os.listdir(target) if n != "shot.png"][0]
        self.assertNotEqual(second, "shot.png")
        self.assertTrue(filecmp.cmp(original, os.path.join(target, second), shallow=False))
        self.assertTrue(os.path.exists(original))  # copied, not moved
        self.cell(frame2, second)  # the list shows it

    def test_delete_trashes_only_the_file_of_that_exact_name(self):
        lower = make_image(os.path.join(self.pics, "a.png"), 30, 30, "#ff0000")
        upper = make_image(os.path.join(self.pics, "A.PNG"), 30, 30, "#0000ff")
        other = make_image(os.path.join(self.pics, "b.png"), 30, 30, "#00ff00")
        proc, app, frame = self.start(self.pics)
        self.select(frame, "A.PNG")
        self.press_delete(frame)
        wait_until("A.PNG in the trash", lambda: os.path.exists(os.path.join(self.trash(), "A.PNG")), 30)
        self.assertTrue(os.path.exists(lower))
        self.assertFalse(os.path.exists(upper))
        # The same from the grid: the cell of a.png means a.png, nothing else.
        self.s.menu(app, "File", "Toggle View Mode")
        self.select(frame, "b.png", role="list item")
        self.press_delete(frame)
        wait_until("b.png in the trash", lambda: os.path.exists(os.path.join(self.trash(), "b.png")), 30)
        self.assertTrue(os.path.exists(lower))
        self.assertFalse(os.path.exists(other))
        self.assertEqual(sorted(os.listdir(self.trash())), ["A.PNG", "b.png"])
        self.s.gone(frame, "list item", r"b\.png")

    def test_previous_and_next_move_the_current_file(self):
        for name in ("a1.png", "a2.png", "a10.png"):
            make_image(os.path.join(self.pics, name), 20, 20, "#ff0000")
        proc, app, frame = self.start(self.pics)
        self.select(frame, "a1.png")
        self.s.act(self.s.find(frame, "push button", "Next"))
        wait_until("a2.png current", lambda: any(label(n.name) == "a2.png" for n in self.s.nodes(frame, "label")))
        self.s.act(self.s.find(frame, "push button", "Next"))
        wait_until("a10.png current", lambda: any(label(n.name) == "a10.png" for n in self.s.nodes(frame, "label")))
        self.s.act(self.s.find(frame, "push button", "Previous"))
        wait_until("a2.png again", lambda: any(label(n.name) == "a2.png" for n in self.s.nodes(frame, "label")))
        # The icon views have no up and down: the buttons go away with them.
        self.s.menu(app, "View", "Large Icons")
        wait_until("Next hidden", lambda: not any(n.getState().contains(self.s.atspi.STATE_SHOWING)
                                                  for n in self.s.nodes(frame, "push button", "Next")))

    def test_cut_acts_on_the_focused_view(self):
        make_image(os.path.join(self.pics, "one.png"), 30, 30, "#ff0000")
        proc, app, frame = self.start(self.pics)
        self.s.menu(app, "File", "Toggle View Mode")
        self.select(frame, "one.png", role="list item")
        self.s.keys("ctrl+x")
        wait_until("a cut of one.png",
                   lambda: self.clipboard("x-special/gnome-copied-files").startswith("cut\n")
                   and "one.png" in self.clipboard("x-special/gnome-copied-files"))
        # The filter box keeps Ctrl+C for its own text.
        self.s.menu(app, "File", "Toggle View Mode")
        combo = self.s.find(frame, "combo box", r"\*\.bmp;.*")
        self.s.click(self.s.find(combo, "text", None))
        self.s.keys("ctrl+a", "ctrl+c")
        wait_until("the filter's text on the clipboard", lambda: "*.bmp" in self.clipboard("UTF8_STRING"))

    def test_viewer_gets_the_full_path_as_its_one_argument(self):
        program_dir = self.s.path("bin")
        os.makedirs(program_dir)
        browser = os.path.join(program_dir, "QvBrowse")
        shutil.copy(QVBROWSE, browser)
        name = "my $(touch pwned) 'odd' & name;.png"
        picture = make_image(os.path.join(self.pics, name), 20, 20, "#ff0000")
        proc, app, frame = self.start(self.pics, program=browser)
        self.select(frame, name)
        # Without a viewer beside the browser, F9 says so.
        self.s.menu(app, "File", "QvViewer")
        alert = self.s.find(app, ("alert", "dialog"), "QvBrowser")
        self.assertTrue(any("Cannot start QvViewer" in self.s.text_of(n) or "Cannot start QvViewer" in label(n.name)
                            for n in self.s.nodes(alert, ("label", "text", "static"))))
        self.s.button(alert, "OK")
        log = os.path.join(self.pics, "viewer.log")
        stub = os.path.join(program_dir, "qvview")
        with open(stub, "w") as f:
            f.write('#!/bin/sh\nfor a in "$@"; do printf "[%%s]\\n" "$a"; done > "%s.tmp"\nmv "%s.tmp" "%s"\n' % (log, log, log))
        os.chmod(stub, 0o755)
        self.select(frame, name)  # the click gives the window the keyboard back
        self.s.keys("F9")
        wait_until("the viewer started", lambda: os.path.exists(log), 15)
        with open(log) as f:
            self.assertEqual(f.read(), "[%s]\n" % picture)
        self.assertFalse(os.path.exists(os.path.join(self.pics, "pwned")))
        self.assertFalse(os.path.exists(os.path.join(self.s.root, "pwned")))

    def test_favourites_are_kept_across_runs_with_their_exact_paths(self):
        folder = os.path.join(self.pics, "Tom & Jerry")
        os.makedirs(folder)
        proc, app, frame = self.start(folder)
        # The drop-down holds only "Add to Current Folder to Favorites" yet.
        self.s.click(self.s.find(frame, "push button", "Favorite Folders"))
        self.s.keys("Down", "Return")
        config = os.path.join(self.s.env["XDG_CONFIG_HOME"], "QvViewer", "favfolders.dat")
        wait_until("the favourites file", lambda: os.path.exists(config))
        with open(config) as f:
            self.assertEqual(f.read(), folder + "\n")
        self.s.menu(app, "File", "Exit")
        proc.wait(15)
        # Next run: the favourite takes the tree to that very folder.
        proc, app, frame = self.start(self.pics)
        # Its first item now is the favourite.
        self.s.click(self.s.find(frame, "push button", "Favorite Folders"))
        self.s.keys("Down", "Return")
        wait_until("the favourite folder", lambda: frame.name == "QvBrowser -[Tom & Jerry]")

    def test_wallpaper_copy_goes_to_the_data_folder_and_a_failure_is_told(self):
        picture = make_image(os.path.join(self.pics, "p.png"), 20, 20, "#ff0000")
        mine = os.path.join(self.pics, "QvViewer.bmp")
        with open(mine, "wb") as f:
            f.write(b"not to be replaced")
        proc, app, frame = self.start(self.pics)
        self.select(frame, "p.png")
        self.s.menu(app, "Tools", "Set as Wallpaper", "Tiled")
        copy = os.path.join(self.s.env["XDG_DATA_HOME"], "QvViewer", "QvViewer.bmp")
        wait_until("the wallpaper copy", lambda: os.path.exists(copy))
        with open(mine, "rb") as f:
            self.assertEqual(f.read(), b"not to be replaced")
        self.assertEqual(self.s.settings_get("user", "Control Panel\\Desktop", "TileWallpaper"), "1")
        # This desktop has no wallpaper tool: the person is told.
        alert = self.s.find(app, ("alert", "dialog"), "QvBrowser")
        self.s.button(alert, "OK")


if __name__ == "__main__":
    unittest.main()
