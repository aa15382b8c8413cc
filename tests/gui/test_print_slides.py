"""Thumbnail sheets printed from the slide show, and from the browser's File menu, to a PDF file
chosen in the print dialog (the session has no printer): pages for each grid, names and page
numbers, one embedded picture per cell, a broken file's blank cell, the options of "Print Slides",
and Cancel."""
import os
import re
import subprocess
import unittest

from harness import QVBROWSE, Session, app_of, label, make_image, wait_until

KEY = "Software\\Brannock Quill\\Lanternis"


def run(*argv):
    r = subprocess.run(list(argv), capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, "%s: %s" % (argv[0], r.stderr)
    return r.stdout


def pdf_ready(pdf):
    return os.path.exists(pdf) and subprocess.run(["pdfinfo", pdf], capture_output=True).returncode == 0


def pdf_info(pdf):
    return dict(re.findall(r"^([^:\n]+):\s*(.*)$", run("pdfinfo", pdf), re.M))


def pdf_images(pdf):
    """Page number of every embedded picture, with its size and encoding."""
    rows = [r.split() for r in run("pdfimages", "-list", pdf).splitlines()[2:] if r.strip()]
    return [(int(r[0]), int(r[3]), int(r[4]), r[8]) for r in rows]


def pdf_text(pdf, page=None):
    pages = ["-f", str(page), "-l", str(page)] if page else []
    return run("pdftotext", *pages, pdf, "-")


class PrintSlidesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One set of small pictures, linked into a folder per list length.
        cls.s = Session()
        cls.library = cls.s.path("library")
        os.makedirs(cls.library)
        colours = ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"]
        cls.names = ["pic %02d.png" % i for i in range(1, 38)]
        for i, name in enumerate(cls.names):
            make_image(os.path.join(cls.library, name), 48, 36, colours[i % len(colours)])

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def folder(self, count, extra=()):
        path = self.s.path("f%d-%d" % (count, len(os.listdir(self.s.root))))
        os.makedirs(path)
        for name in self.names[:count]:
            os.link(os.path.join(self.library, name), os.path.join(path, name))
        return path

    def start(self, folder):
        s = self.s
        self.proc = s.start([QVBROWSE, folder])
        self.addCleanup(self.stop)
        self.app = app_of(s, self.proc, "QvBrowse")
        self.frame = s.window(self.app, r"QvBrowser -\[.*\]", timeout=40)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(15)

    def open_slide_show(self, folder):
        """The slide show on this folder (seeded as its stored folder while the browser runs)."""
        s = self.s
        s.settings_set("user", KEY, "Path", folder)
        s.menu(self.app, "View", "Slide Show...")
        self.d = s.window(self.app, "Slide Show", timeout=20)
        self.print_button = s.find(self.d, "push button", "Print Thumbnails")
        return self.d

    def close_slide_show(self):
        self.s.button(self.d, "Close")
        self.s.gone(self.app, "dialog", "Slide Show")

    def options(self, columns=None, rows=None):
        s = self.s
        o = s.window(self.app, "Print Slides", timeout=20)
        if columns is not None:
            s.find(o, "spin button", "Columns:").queryValue().currentValue = columns
        if rows is not None:
            s.find(o, "spin button", "Rows:").queryValue().currentValue = rows
        return o

    def to_pdf(self, name):
        """The print dialog (no printer is configured): print to a PDF file."""
        s = self.s
        pd = s.window(self.app, "Print", timeout=20)
        s.find(pd, "combo box", r"Print to File \(PDF\)")
        pdf = s.path(name)
        s.set_text(s.find(pd, "text", "Output file:"), pdf)
        s.button(pd, "Print")
        return pdf

    def print_sheet(self, name, columns, rows):
        s = self.s
        s.act(self.print_button)
        o = self.options(columns, rows)
        s.button(o, "OK")
        pdf = self.to_pdf(name)
        wait_until("the job to end", lambda: pdf_ready(pdf) and s.enabled(self.print_button), 60)
        return pdf

    # ---- the page counts and what is on the pages
    def test_page_counts_names_page_numbers_and_one_picture_per_cell(self):
        self.start(self.folder(1))
        # columns, rows, pictures, pages; from 11 rows on, more rows fit a page than were chosen.
        table = [(6, 6, 36, 1), (6, 6, 37, 2), (2, 2, 9, 3), (1, 11, 12, 1), (1, 11, 13, 2),
                 (1, 20, 23, 1), (1, 20, 24, 2)]
        rows_per_page = {6: 6, 2: 2, 11: 12, 20: 23}
        for columns, rows, count, pages in table:
            with self.subTest(columns=columns, rows=rows, count=count):
                folder = self.folder(count)
                self.open_slide_show(folder)
                wait_until("%d files" % count, lambda: label(self.s.described(
                    self.d, "label", "Number of files").name) == "%d Files" % count, 20)
                pdf = self.print_sheet("sheet-%dx%d-%d.pdf" % (columns, rows, count), columns, rows)
                info = pdf_info(pdf)
                self.assertEqual(info["Pages"], str(pages))
                self.assertEqual(info["Title"], "QvViewer - Printing Thumbnails")
                images = pdf_images(pdf)
                per_page = columns * rows_per_page[rows]
                for page in range(1, pages + 1):
                    on_page = [i for i in images if i[0] == page]
                    self.assertEqual(len(on_page), min(per_page, count - (page - 1) * per_page),
                                     "pictures on page %d" % page)
                    text = pdf_text(pdf, page)
                    self.assertIn("Page %d" % page, text)
                    self.assertIn(folder, text, "the header names the folder")
                    first = (page - 1) * per_page
                    for name in self.names[first:first + len(on_page)]:
                        self.assertIn(name, text)
                # Each picture is embedded compressed, at the size of its cell, all alike.
                self.assertEqual({(w, h, enc) for _, w, h, enc in images}, {images[0][1:]})
                self.assertEqual(images[0][3], "jpeg")
                if count == 37:
                    self.s.shot(self.s.path("slideshow-after-print.png"))
                self.close_slide_show()

    def test_a_broken_file_gives_a_complete_job_with_a_blank_cell(self):
        s = self.s
        folder = self.folder(4)
        with open(os.path.join(folder, "broken.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n not really")
        long_name = "a picture whose name is far too long to fit under its little cell at all.png"
        make_image(os.path.join(folder, long_name), 30, 30, "#808080")
        self.start(folder)
        self.open_slide_show(folder)
        pdf = self.print_sheet("broken.pdf", 6, 6)
        self.assertEqual(pdf_info(pdf)["Pages"], "1")
        self.assertEqual(len(pdf_images(pdf)), 5, "no picture in the broken file's cell")
        text = pdf_text(pdf)
        self.assertIn("broken.png", text)
        self.assertIn("Page 1", text)
        self.assertNotIn(long_name, text)
        self.assertRegex(text, r"a pic.*\u2026.*\.png", "the long name is shortened to its cell")
        # The page as printed: the blank cell is marked, the pictures are there.
        run("pdftoppm", "-r", "40", "-png", "-singlefile", pdf, s.path("broken-page"))
        self.close_slide_show()

    def test_landscape_without_annotations(self):
        s = self.s
        folder = self.folder(3)
        self.start(folder)
        self.open_slide_show(folder)
        s.act(self.print_button)
        o = self.options()
        s.click(s.find(o, "radio button", "Landscape"))
        annotations = s.find(o, "check box", "Include Header, Footer and Image Filenames")
        self.assertTrue(s.checked(annotations))
        header = s.find(o, "text", "Header")
        self.assertEqual(s.text_of(header), folder)
        s.click(annotations)
        wait_until("the texts disabled", lambda: not s.enabled(header) and not s.enabled(s.find(o, "text", "Footer")))
        s.shot(s.path("print-slides.png"))
        s.button(o, "OK")
        pdf = self.to_pdf("landscape.pdf")
        wait_until("the job to end", lambda: pdf_ready(pdf) and s.enabled(self.print_button), 60)
        self.assertIn("842 x 595", pdf_info(pdf)["Page size"])
        self.assertEqual(len(pdf_images(pdf)), 3)
        self.assertEqual(pdf_text(pdf).strip(), "", "no header, footer, number or names")
        self.close_slide_show()

    def test_cancel_in_print_slides_prints_nothing(self):
        s = self.s
        folder = self.folder(3)
        self.start(folder)
        self.open_slide_show(folder)
        pdfs = lambda: {f for f in os.listdir(s.root) if f.endswith(".pdf")}
        before = pdfs()
        s.act(self.print_button)
        o = self.options(2, 2)
        s.button(o, "Cancel")
        s.gone(self.app, "dialog", "Print Slides")
        # The job ended there: no print dialog, nothing written, the window as before.
        self.assertFalse([w for w in s.windows(self.app) if label(w.name) == "Print"])
        self.assertTrue(s.enabled(self.print_button))
        self.assertEqual(pdfs(), before)
        self.assertEqual(label(s.described(self.d, "label", "Number of files").name), "3 Files")
        self.close_slide_show()

    def test_print_thumbnails_from_the_browser(self):
        s = self.s
        folder = self.folder(5)
        self.start(folder)
        s.menu(self.app, "File", "Print Thumbnails...")
        o = self.options()
        self.assertEqual(s.text_of(s.find(o, "text", "Header")), folder)
        s.button(o, "OK")
        pdf = self.to_pdf("browser.pdf")
        wait_until("the PDF", lambda: pdf_ready(pdf) and not [w for w in s.windows(self.app)
                                                               if label(w.name) == "Printing Thumbnails"], 60)
        self.assertEqual(pdf_info(pdf)["Pages"], "1")
        self.assertEqual(len(pdf_images(pdf)), 5)
        for name in self.names[:5]:
            self.assertIn(name, pdf_text(pdf))


if __name__ == "__main__":
    unittest.main()
