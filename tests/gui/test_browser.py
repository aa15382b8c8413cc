"""The browser as a person meets it: the caption of the folder it opens, the thumbnail pages at
each size, the shared thumbnail cache, folders of broken files, and the full-screen preview."""
import hashlib
import os
import shutil
import stat
import time
import unittest
import urllib.parse

from harness import (QVBROWSE, SOURCE, Session, app_of, label, make_image, pixels, png_text, wait_until)

KEY = "SOFTWARE\\QvViewer\\QvBrowser"


def colour_box(shot, rgb):
    """Bounding box (x, y, width, height) of the pixels of exactly this colour, and their count."""
    w, h, data = pixels(shot)
    pattern = bytes(rgb)
    x0, y0, x1, y1, count = w, h, -1, -1, 0
    for y in range(h):
        row = data[y * w * 3:(y + 1) * w * 3]
        if pattern not in row:
            continue
        for x in range(w):
            if row[3 * x:3 * x + 3] == pattern:
                count += 1
                x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
    if count == 0:
        return None, 0
    return (x0, y0, x1 - x0 + 1, y1 - y0 + 1), count


def thumbnail_path(cache, flavour, path):
    uri = "file://" + urllib.parse.quote(path, safe="/")
    return os.path.join(cache, "thumbnails", flavour, hashlib.md5(uri.encode()).hexdigest() + ".png")


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)

    def seed(self, **values):
        for name, value in values.items():
            self.s.settings_set("machine", KEY, name, str(value))

    def start(self, *args):
        self.proc = self.s.start([QVBROWSE] + list(args))
        self.app = app_of(self.s, self.proc, "QvBrowse")
        self.frame = self.s.window(self.app, r"QvBrowser -\[.*\]", timeout=40)
        return self.frame

    def test_caption_names_the_folder_of_the_command_line(self):
        folder = os.path.join(self.pics, "my holiday")
        os.makedirs(folder)
        # Unquoted: the arguments are joined by blanks again.
        self.start(*folder.split(" "))
        wait_until("the caption", lambda: label(self.frame.name) == "QvBrowser -[my holiday]")

    def test_caption_for_a_relative_folder_with_blanks(self):
        os.makedirs(os.path.join(self.pics, "a b"))
        self.proc = self.s.start([QVBROWSE, "a", "b"], cwd=self.pics)
        self.app = app_of(self.s, self.proc, "QvBrowse")
        self.frame = self.s.window(self.app, r"QvBrowser -\[a b\]", timeout=40)
        # What the window opened is what it keeps as the last folder.
        self.s.menu(self.app, "File", "Exit")
        self.proc.wait(15)
        self.assertEqual(self.s.settings_get("machine", KEY, "LastDir"), os.path.join(self.pics, "a b"))
        self.assertEqual(self.s.settings_get("machine", KEY, "ThumbnailSize"), "0")

    def test_thumbnail_pages_at_each_size(self):
        make_image(os.path.join(self.pics, "small.png"), 40, 30, "#ff0000")
        make_image(os.path.join(self.pics, "wide.png"), 1000, 500, "#0000ff")
        for size, cell in ((0, 100), (1, 150), (2, 200)):
            with self.subTest(size=size):
                self.seed(ActivePage="TabSheet2", ThumbnailSize=size, ThumbnailStyle=0)
                self.start(self.pics)
                grid = self.s.find(self.frame, "list", "Thumbnails")
                self.s.find(grid, "list item", "wide.png")

                def boxes():
                    shot = self.s.shot()
                    red, reds = colour_box(shot, (255, 0, 0))
                    blue, blues = colour_box(shot, (0, 0, 255))
                    return (red, reds, blue, blues) if red and blue else None
                red, reds, blue, blues = wait_until("both thumbnails on the screen", boxes, 20)
                # The small picture is drawn pixel for pixel, never enlarged.
                self.assertEqual(red[2:], (40, 30))
                self.assertEqual(reds, 40 * 30)
                # The wide one fills the width of its cell's picture area, keeping its shape.
                area = cell - 12
                self.assertEqual(blue[2:], (area, area // 2))
                self.assertEqual(blues, area * (area // 2))
                # Neighbouring cells, one cell apart, on one row.
                self.assertLessEqual(abs((blue[0] + blue[2] / 2) - (red[0] + red[2] / 2) - cell), 1)
                self.s.menu(self.app, "File", "Exit")
                self.proc.wait(15)
                self.assertEqual(self.s.settings_get("machine", KEY, "ActivePage"), "TabSheet2")

    def test_a_resize_keeps_the_page_and_the_grid_has_no_spare_row(self):
        for i in range(5):
            make_image(os.path.join(self.pics, "p%d.png" % i), 20, 20, "#00ff00")
        self.seed(ActivePage="TabSheet2", ThumbnailSize=0)
        self.start(self.pics)
        grid = self.s.find(self.frame, "list", "Thumbnails")
        showing = lambda: grid.getState().contains(self.s.atspi.STATE_SHOWING)  # noqa: E731
        wait_until("the Thumbnails page", showing)
        r = self.s.run(["xdotool", "search", "--name", r"^QvBrowser -\[pics\]$"])
        for wid in r.stdout.decode().split():
            self.s.run(["xdotool", "windowsize", wid, "760", "640"])
        wait_until("the smaller window", lambda: self.frame.queryComponent().getExtents(0).width == 760)
        self.assertTrue(showing())
        # Five cells in rows of at least two: the last cell's row is the last row of the grid.
        cells = self.s.nodes(grid, "list item", r"p\d\.png")
        self.assertEqual(len(cells), 5)
        ys = sorted({c.queryComponent().getExtents(0).y for c in cells})
        per_row = len([c for c in cells if c.queryComponent().getExtents(0).y == ys[0]])
        self.assertEqual(len(ys), -(-5 // per_row))

    def test_thumbnails_go_to_the_shared_cache_and_a_touched_file_is_made_again(self):
        path = make_image(os.path.join(self.pics, "photo one.png"), 300, 200, "#00ff00")
        past = int(time.time()) - 1000
        os.utime(path, (past, past))
        self.seed(ActivePage="TabSheet2", ThumbnailSize=0)
        self.start(self.pics)
        cache = self.s.env["XDG_CACHE_HOME"]
        entry = thumbnail_path(cache, "normal", path)
        wait_until("the thumbnail %s" % entry, lambda: os.path.exists(entry), 20)
        keys = png_text(entry)
        self.assertEqual(keys["Thumb::URI"], "file://" + urllib.parse.quote(path, safe="/"))
        self.assertEqual(keys["Thumb::MTime"], str(past))
        self.assertEqual(stat.S_IMODE(os.stat(entry).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(entry)).st_mode), 0o700)
        w, h, _ = pixels(entry)
        self.assertEqual((w, h), (128, 85))
        # The picture changes (written anew and renamed over it, as editors save).
        fresh = make_image(os.path.join(self.pics, ".new.png"), 300, 200, "#ff00ff")
        os.rename(fresh, path)
        now = int(os.stat(path).st_mtime)
        wait_until("the thumbnail made again", lambda: png_text(entry).get("Thumb::MTime") == str(now), 20)
        _, _, data = pixels(entry)
        self.assertEqual(tuple(data[:3]), (255, 0, 255))

    def test_a_folder_of_broken_files_keeps_the_window_alive(self):
        crashers = os.path.join(SOURCE, "..", "shared", "corpus", "libpng-crashers")
        for name in sorted(os.listdir(crashers)):
            if name.endswith(".png"):
                shutil.copy(os.path.join(crashers, name), self.pics)
        found = os.path.join(SOURCE, "..", "shared", "corpus", "found")
        for name in os.listdir(found):
            if name.endswith(".bmp"):
                shutil.copy(os.path.join(found, name), self.pics)
        open(os.path.join(self.pics, "empty.png"), "wb").close()
        os.mkfifo(os.path.join(self.pics, "x.jpg"))
        good = make_image(os.path.join(self.pics, "zz good.png"), 20, 20, "#ff0000")
        self.seed(ActivePage="TabSheet2", ThumbnailSize=0)
        self.start(self.pics)
        cache = self.s.env["XDG_CACHE_HOME"]
        wait_until("the good picture's thumbnail", lambda: os.path.exists(thumbnail_path(cache, "normal", good)), 30)
        fails = os.path.join(cache, "thumbnails", "fail")
        wait_until("failures recorded", lambda: os.path.isdir(fails) and sum(len(f) for _, _, f in os.walk(fails)) > 5, 30)
        grid = self.s.find(self.frame, "list", "Thumbnails")
        names = [label(n.name) for n in self.s.nodes(grid, "list item")]
        self.assertIn("empty.png", names)
        self.assertNotIn("x.jpg", names)  # a FIFO is never listed, so never opened
        # Each broken file selected in turn: the preview stays empty and the window answers.
        self.s.menu(self.app, "File", "Toggle View Mode")
        for name in ("empty.png", "badcrc.png", "huge_IDAT.png"):
            self.s.click(self.s.find(self.frame, "table cell", name.replace(".", r"\.")))
            time.sleep(0.3)
        self.s.menu(self.app, "View", "Actual View (1:1)")
        self.assertIsNone(self.proc.poll())
        self.s.menu(self.app, "File", "Exit")
        self.assertEqual(self.proc.wait(15), 0)

    def test_full_screen_preview_closes_with_escape_and_restores_the_caption(self):
        picture = make_image(os.path.join(self.pics, "p.png"), 64, 48, "#ff0000")
        self.start(self.pics)
        self.s.click(self.s.find(self.frame, "table cell", r"p\.png"))
        self.s.find(self.frame, "label", r"64x48x.*")
        self.s.menu(self.app, "View", "Full Screen Preview...")
        wait_until("the caption naming the picture", lambda: label(self.frame.name) == picture)
        self.s.window(self.app, "AllScrFrm")

        def at_corner():
            shot = self.s.shot()
            box, count = colour_box(shot, (255, 0, 0))
            return (shot, box, count) if box and box[:2] == (0, 0) else None
        shot, box, count = wait_until("the picture at the top-left corner of the screen", at_corner, 20)
        self.assertEqual(box[2:], (64, 48))  # one to one
        self.assertEqual(count, 64 * 48)
        w, h, data = pixels(shot)
        self.assertEqual(tuple(data[3 * (w * (h - 1) + w - 1):][:3]), (0, 0, 0))
        self.s.keys("Escape")
        wait_until("the caption back", lambda: label(self.frame.name) == "QvBrowser -[pics]")
        self.assertIsNone(self.proc.poll())

    def test_an_animated_gif_plays_in_the_preview_until_another_file_is_chosen(self):
        gif = os.path.join(self.pics, "anim.gif")
        # Half a second red, half a second blue, for ever.
        r = self.s.run(["convert", "-delay", "50", "-size", "120x90", "xc:red", "xc:blue", "-loop", "0", gif])
        self.assertEqual(r.returncode, 0, r.stderr)
        make_image(os.path.join(self.pics, "still.png"), 120, 90, "#00ff00")
        self.start(self.pics)
        self.s.click(self.s.find(self.frame, "table cell", r"anim\.gif"))
        self.s.find(self.frame, "label", r"120x90x.*")
        preview = self.s.find(self.frame, None, "Image1")

        def centre():
            e = preview.queryComponent().getExtents(0)
            w, h, data = pixels(self.s.shot())
            x, y = e.x + e.width // 2, e.y + e.height // 2
            return tuple(data[3 * (y * w + x):3 * (y * w + x) + 3])
        seen = []
        for colour in ((255, 0, 0), (0, 0, 255), (255, 0, 0), (0, 0, 255)):
            wait_until("%s in the preview" % (colour,), lambda: centre() == colour or None, 15, interval=0.1)
            seen.append(colour)
        # Another file: its picture stays, no frame of the GIF comes back over it.
        self.s.click(self.s.find(self.frame, "table cell", r"still\.png"))
        wait_until("the still picture", lambda: centre() == (0, 255, 0) or None, 15, interval=0.1)
        for _ in range(8):
            time.sleep(0.2)
            self.assertEqual(centre(), (0, 255, 0))
        self.assertIsNone(self.proc.poll())


if __name__ == "__main__":
    unittest.main()
