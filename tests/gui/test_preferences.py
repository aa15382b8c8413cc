"""The viewer's smaller windows as a person meets them: Preferences (kept by OK, dropped by
Escape), the file associations on the desktop, the association question at start-up, the tip
of the day, Close Windows, About and the help pages opened in the desktop's browser."""
import os
import re
import shutil
import unittest

from harness import QVVIEW, Session, label, make_image, wait_until

ROOT = "SOFTWARE\\QvViewer"
ZOZUR = "SOFTWARE\\Brannock\\ZoZur"
TEXT_EDITOR = "SOFTWARE\\Brannock\\Text Editor"


class PreferencesTest(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.pics = self.s.path("pics")
        os.makedirs(self.pics)
        self.apps_dir = os.path.join(self.s.env["XDG_DATA_HOME"], "applications")
        os.makedirs(self.apps_dir)
        self.mimeapps = os.path.join(self.s.env["XDG_CONFIG_HOME"], "mimeapps.list")

    # ---- helpers
    def picture(self, name, colour="red"):
        return make_image(os.path.join(self.pics, name), 40, 30, colour)

    def start_viewer(self, *args):
        self.viewer = self.s.start([QVVIEW] + list(args))
        self.app = self.s.app("qvview")
        self.frame = self.s.window(self.app, "QvViewer")
        return self.frame

    def quit_viewer(self):
        self.s.menu(self.app, "File", "Exit")
        self.viewer.wait(15)

    def documents(self):
        return self.s.mdi_children(self.frame)

    def wait_documents(self, want, timeout=15):
        return wait_until("documents %r" % (want,), lambda: sorted(self.documents()) == sorted(want) and True,
                          timeout)

    def dialog(self, title, role="dialog"):
        return self.s.find(self.app, role, re.escape(title), depth=2)

    def shot(self, name):
        """Screens of every window, kept where QV_GUI_SHOTS points (for a person to look at)."""
        folder = os.environ.get("QV_GUI_SHOTS")
        path = self.s.shot()
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copy(path, os.path.join(folder, name + ".png"))

    def setting(self, key, name):
        return self.s.settings_get("user", key, name)

    def xdg_default(self, mime):
        r = self.s.run(["xdg-mime", "query", "default", mime])
        return r.stdout.decode().strip()

    def install_entry(self, name, exec_line, types):
        with open(os.path.join(self.apps_dir, name), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nMimeType=%s;\n"
                    % (name, exec_line, ";".join(types)))

    def write_mimeapps(self, defaults):
        with open(self.mimeapps, "w") as f:
            f.write("[Default Applications]\n")
            for mime, entry in defaults.items():
                f.write("%s=%s;\n" % (mime, entry))

    def toggle(self, root, caption):
        box = self.s.find(root, "check box", re.escape(caption))
        before = self.s.checked(box)
        self.s.act(box)
        wait_until("%r toggled" % caption, lambda: self.s.checked(box) != before)
        return box

    def press_escape(self, title):
        self.s.focus_window(title)
        self.s.keys("Escape")

    def tip_counter(self, tip):
        return label(self.s.find(tip, "label", r"Tip \d+ of 27").name)

    # ---- Preferences
    def test_ok_writes_the_changes_and_escape_leaves_them(self):
        self.s.quiet_viewer()
        self.start_viewer()
        self.assertEqual(self.documents(), [])
        self.s.menu(self.app, "File", "Preferences...")
        prefs = self.dialog("Preferences")
        undo = self.s.find(prefs, "spin button", "Limit Undo/Redo to")
        self.assertEqual(undo.queryValue().currentValue, 1.0)
        undo.queryValue().currentValue = 7.0
        self.toggle(prefs, "Auto fit to window large images.")
        self.shot("preferences-imaging")
        self.s.act(self.s.find(prefs, "page tab", "Screen Capture"))
        # The activation choice switches its own field on and the other one off.
        delay = self.s.find(prefs, "spin button", "Delay in seconds")
        self.assertFalse(self.s.enabled(delay))
        self.s.act(self.s.find(prefs, "radio button", "Delay"))
        wait_until("the delay field enabled", lambda: self.s.enabled(delay))
        delay.queryValue().currentValue = 12.0
        self.shot("preferences-capture")
        self.s.button(prefs, "OK")
        self.s.gone(self.app, "dialog", "Preferences")
        self.assertEqual(self.setting(ROOT, "UndoLevels"), "7")
        self.assertEqual(self.setting(ROOT, "AutoSizeLI"), "1")
        self.assertEqual(self.setting(ROOT, "UseDelay"), "1")
        self.assertEqual(self.setting(ROOT, "UseHotKey"), "0")
        self.assertEqual(self.setting(ROOT, "CapDelay"), "12")

        # Shown again it reads what was kept; Escape drops what was changed since.
        self.s.menu(self.app, "File", "Preferences...")
        prefs = self.dialog("Preferences")
        undo = self.s.find(prefs, "spin button", "Limit Undo/Redo to")
        self.assertEqual(undo.queryValue().currentValue, 7.0)
        auto = self.s.find(prefs, "check box", re.escape("Auto fit to window large images."))
        self.assertTrue(self.s.checked(auto))
        undo.queryValue().currentValue = 99.0
        self.toggle(prefs, "Auto fit to window large images.")
        self.press_escape("Preferences")
        self.s.gone(self.app, "dialog", "Preferences")
        self.assertEqual(self.setting(ROOT, "UndoLevels"), "7")
        self.assertEqual(self.setting(ROOT, "AutoSizeLI"), "1")

    def test_ticking_png_makes_the_viewer_its_default_and_leaves_jpeg_to_another(self):
        self.s.quiet_viewer()
        self.install_entry("other.desktop", "/bin/true %F", ["image/jpeg", "image/png"])
        self.write_mimeapps({"image/jpeg": "other.desktop"})
        self.assertEqual(self.xdg_default("image/jpeg"), "other.desktop")
        png_before = self.xdg_default("image/png")
        self.assertNotEqual(png_before, "qvview.desktop")
        self.start_viewer()
        self.s.menu(self.app, "File", "Preferences...")
        prefs = self.dialog("Preferences")
        self.s.act(self.s.find(prefs, "page tab", "Associations"))
        jpeg = self.s.find(prefs, "check box", re.escape("JPEG - JFIF Compliant (*.jpg, *.jif, *.jpeg)"))
        self.assertFalse(self.s.checked(jpeg))
        self.toggle(prefs, "Portable Network Graphic (*.png)")
        self.shot("preferences-associations")
        self.s.button(prefs, "OK")
        self.s.gone(self.app, "dialog", "Preferences")
        self.assertEqual(self.xdg_default("image/png"), "qvview.desktop")
        self.assertEqual(self.xdg_default("image/jpeg"), "other.desktop")
        # The entry starts this very program by its absolute path, with the files as arguments.
        with open(os.path.join(self.apps_dir, "qvview.desktop")) as f:
            entry = f.read()
        self.assertIn("\nExec=%s %%F\n" % os.path.abspath(QVVIEW), entry)
        # The desktop opening a PNG now reaches the running viewer.
        pic = self.picture("opened by the desktop.png", "blue")
        self.assertEqual(self.s.run(["xdg-open", pic], timeout=30).returncode, 0)
        self.wait_documents([pic])

        # Unticking gives PNG back; JPEG, never touched, still belongs to the other program.
        self.s.menu(self.app, "File", "Preferences...")
        prefs = self.dialog("Preferences")
        self.s.act(self.s.find(prefs, "page tab", "Associations"))
        png = self.s.find(prefs, "check box", re.escape("Portable Network Graphic (*.png)"))
        self.assertTrue(self.s.checked(png))
        self.toggle(prefs, "Portable Network Graphic (*.png)")
        self.s.button(prefs, "OK")
        self.s.gone(self.app, "dialog", "Preferences")
        self.assertEqual(self.xdg_default("image/png"), png_before)
        self.assertEqual(self.xdg_default("image/jpeg"), "other.desktop")

    # ---- the association question at start-up
    def test_association_question_no_and_never_again(self):
        self.s.settings_set("user", ROOT, "ShowTips", 0)
        self.s.settings_set("user", ROOT, "LastTip", 1)
        pic = self.picture("a.png")
        self.start_viewer(pic)
        question = self.dialog("QvViewer")
        self.s.find(question, "label", r"(?s)For full access.*Associate QvViewer with these files now\?")
        # Asked before the command-line file opens.
        self.assertEqual(self.documents(), [])
        self.shot("association-question")
        self.toggle(question, "Never display this message again")
        self.s.button(question, "No")
        self.wait_documents([pic])
        self.assertEqual(self.setting(ZOZUR, "ShowAssocDialog"), "1")
        self.assertNotEqual(self.xdg_default("image/png"), "qvview.desktop")
        self.quit_viewer()
        # Not asked again: the file opens and no question stands in front of it.
        self.start_viewer(pic)
        self.wait_documents([pic])
        self.assertEqual([label(w.name) for w in self.s.windows(self.app) if w.getRoleName() == "dialog"], [])

    def test_association_question_yes_associates_the_main_types(self):
        self.s.settings_set("user", ROOT, "ShowTips", 0)
        self.s.settings_set("user", ROOT, "LastTip", 1)
        self.install_entry("other.desktop", "/bin/true %F", ["image/x-portable-pixmap"])
        self.write_mimeapps({"image/x-portable-pixmap": "other.desktop"})
        self.start_viewer()
        question = self.dialog("QvViewer")
        self.s.button(question, "Yes")
        self.s.gone(self.app, "dialog", "QvViewer")
        for mime in ("image/bmp", "image/jpeg", "image/gif", "image/png", "image/vnd.zbrush.pcx", "image/x-tga",
                     "image/tiff"):
            self.assertEqual(self.xdg_default(mime), "qvview.desktop", mime)
        self.assertEqual(self.xdg_default("image/x-portable-pixmap"), "other.desktop")
        self.assertEqual(self.setting(ZOZUR, "ShowAssocDialog"), "0")
        self.quit_viewer()
        # Every main type is ours now: no question.
        pic = self.picture("b.png")
        self.start_viewer(pic)
        self.wait_documents([pic])
        self.assertEqual([label(w.name) for w in self.s.windows(self.app) if w.getRoleName() == "dialog"], [])

    # ---- tip of the day
    def test_tip_of_the_day_steps_wraps_and_survives_a_wild_number(self):
        self.s.settings_set("user", ZOZUR, "ShowAssocDialog", "1")
        self.s.settings_set("user", ROOT, "ShowTips", 1)
        self.s.settings_set("user", ROOT, "LastTip", 25)
        self.start_viewer()
        tip = self.dialog("Tip of the Day")
        self.assertEqual(self.tip_counter(tip), "Tip 26 of 27")
        self.shot("tip-of-the-day")
        self.s.button(tip, "Next Tip")
        wait_until("tip 27", lambda: self.tip_counter(tip) == "Tip 27 of 27")
        self.s.button(tip, "Next Tip")
        wait_until("tip 1 after 27", lambda: self.tip_counter(tip) == "Tip 1 of 27")
        self.s.find(tip, "label", r"Welcome to QvViewer!.*")
        self.s.button(tip, "OK")
        self.s.gone(self.app, "dialog", "Tip of the Day")
        self.assertEqual(self.setting(ROOT, "LastTip"), "1")
        self.assertEqual(self.setting(ROOT, "ShowTips"), "1")
        # From the Help menu: the next one, and the box turned off this time.
        self.s.menu(self.app, "Help", "Tip of the Day")
        tip = self.dialog("Tip of the Day")
        self.assertEqual(self.tip_counter(tip), "Tip 2 of 27")
        self.toggle(tip, "Show Tips on Startup")
        self.s.button(tip, "OK")
        self.s.gone(self.app, "dialog", "Tip of the Day")
        self.assertEqual(self.setting(ROOT, "ShowTips"), "0")
        self.quit_viewer()

        # A stored 999 is held to the last tip, so the first comes next.
        self.s.settings_set("user", ROOT, "ShowTips", 1)
        self.s.settings_set("user", ROOT, "LastTip", 999)
        self.start_viewer()
        tip = self.dialog("Tip of the Day")
        self.assertEqual(self.tip_counter(tip), "Tip 1 of 27")
        self.s.button(tip, "OK")
        self.s.gone(self.app, "dialog", "Tip of the Day")
        self.assertEqual(self.setting(ROOT, "LastTip"), "1")
        self.quit_viewer()

        # Tips switched off: the start-up file opens with no tip in front of it.
        self.s.settings_set("user", ROOT, "ShowTips", 0)
        pic = self.picture("a.png")
        self.start_viewer(pic)
        self.wait_documents([pic])
        self.assertEqual([label(w.name) for w in self.s.windows(self.app) if w.getRoleName() == "dialog"], [])
        self.assertEqual(self.setting(ROOT, "LastTip"), "1")

    # ---- Close Windows
    def test_close_windows_closes_exactly_the_ticked_documents(self):
        self.s.quiet_viewer()
        pics = [self.picture(n, c) for n, c in (("a.png", "red"), ("b.png", "blue"), ("c.png", "lime"),
                                                 ("d.png", "white"))]
        self.start_viewer(*pics)
        self.wait_documents(pics)
        self.s.menu(self.app, "Window", "Close Windows...")
        dlg = self.dialog("Close Windows")
        boxes = self.s.nodes(dlg, "check box")
        self.assertEqual([label(b.name) for b in boxes], pics)
        self.assertFalse(any(self.s.checked(b) for b in boxes))
        # Select All and Cancel: nothing closes, and the placement is kept.
        self.s.button(dlg, "Select All")
        wait_until("every box ticked", lambda: all(self.s.checked(b) for b in boxes))
        self.shot("close-windows")
        self.s.button(dlg, "Cancel")
        self.s.gone(self.app, "dialog", "Close Windows")
        self.assertEqual(sorted(self.documents()), sorted(pics))
        self.assertIsNotNone(self.setting(TEXT_EDITOR, "MCWidth"))
        self.assertIsNotNone(self.setting(TEXT_EDITOR, "MCTop"))

        self.s.menu(self.app, "Window", "Close Windows...")
        dlg = self.dialog("Close Windows")
        self.toggle(dlg, pics[1])
        self.toggle(dlg, pics[3])
        self.s.button(dlg, "OK")
        self.wait_documents([pics[0], pics[2]])

        # Invert Selection ticks what was not ticked.
        self.s.menu(self.app, "Window", "Close Windows...")
        dlg = self.dialog("Close Windows")
        self.toggle(dlg, pics[0])
        self.s.button(dlg, "Invert Selection")
        box_c = self.s.find(dlg, "check box", re.escape(pics[2]))
        wait_until("inverted", lambda: self.s.checked(box_c))
        self.s.button(dlg, "OK")
        self.wait_documents([pics[0]])

    # ---- About and help
    def test_about_and_help(self):
        self.s.quiet_viewer()
        log = self.s.path("browser.log")
        browser = self.s.path("browser.sh")
        with open(browser, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\" >> '%s'; done\n" % log)
        os.chmod(browser, 0o755)
        self.install_entry("browser.desktop", browser + " %u",
                           ["text/html", "x-scheme-handler/http", "x-scheme-handler/https"])
        self.write_mimeapps({"text/html": "browser.desktop", "x-scheme-handler/http": "browser.desktop",
                             "x-scheme-handler/https": "browser.desktop"})
        self.start_viewer()

        self.s.menu(self.app, "Help", "About...")
        about = self.dialog("About QvViewer")
        texts = [label(n.name) for n in self.s.nodes(about, "label")]
        self.assertIn("QvViewer", texts)
        self.assertIn("Version 5.1", texts)
        self.assertFalse([t for t in texts if "Windows" in t])
        self.shot("about")
        self.s.button(about, "OK")
        self.s.gone(self.app, "dialog", "About QvViewer")

        def logged():
            try:
                with open(log) as f:
                    return f.read().split("\n")[:-1]
            except FileNotFoundError:
                return []

        self.s.menu(self.app, "Help", "Using QvViewer...")
        opened = wait_until("the help page in the browser", lambda: logged(), timeout=30)
        page = opened[0]
        if page.startswith("file://"):
            page = page[len("file://"):]
        self.assertEqual(page, os.path.join(self.s.env["XDG_DATA_HOME"], "QvViewer", "help", "index.html"))
        with open(page) as f:
            self.assertIn("Using QvViewer", f.read())
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(page), "preferences.html")))

        self.s.menu(self.app, "Help", "QvViewer Home Page...")
        opened = wait_until("the home page in the browser", lambda: logged()[1:], timeout=30)
        self.assertTrue(opened[0].startswith("https://"), opened)


if __name__ == "__main__":
    unittest.main()
