"""Acceptance harness: the real programs in a private desktop, driven through AT-SPI.

Each test process starts one Xvfb on a display number of its own, a private D-Bus session
bus and the accessibility bus on it; each Session gets fresh HOME/XDG folders. Programs
are found, their menus triggered by caption, dialogs filled and buttons pressed through the
accessibility tree; keys go through xdotool, pictures through ImageMagick, the clipboard
through xclip. Every wait polls a condition against a deadline and says what it saw.

Run with /usr/bin/python3 (pyatspi is a Debian package of that interpreter).
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("QV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
BUILD = os.path.abspath(BUILD)
QVVIEW = os.path.join(BUILD, "qvview")
QVBROWSE = os.path.join(BUILD, "QvBrowse")
QVTOOL = os.path.join(BUILD, "qvtool")
QVSETTINGS = os.path.join(BUILD, "tests", "qvsettings")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class Timeout(AssertionError):
    pass


def wait_until(what, cond, timeout=10.0, interval=0.1):
    """Polls cond() until it gives something true; raises with the last value seen."""
    end = time.time() + timeout
    last = None
    while True:
        try:
            last = cond()
        except Exception as e:  # a node that vanished mid-read is just "not yet"
            last = e
        if last and not isinstance(last, Exception):
            return last
        if time.time() >= end:
            raise Timeout("waited %.1fs for %s; last saw %r" % (timeout, what, last))
        time.sleep(interval)


def label(text):
    """A caption as a person reads it: no access-key ampersand, no shortcut column."""
    return re.sub(r"&(?!&)", "", (text or "").split("\t")[0]).strip()


class Desktop:
    """Xvfb, a D-Bus session bus and the accessibility bus: one per test process, because the
    accessibility library binds to the first bus it meets."""
    _shared = None

    @classmethod
    def shared(cls):
        if cls._shared is None:
            cls._shared = cls()
            import atexit
            atexit.register(cls._shared.close)
        return cls._shared

    def __init__(self, size="1280x900x24"):
        self.root = tempfile.mkdtemp(prefix="qvdesk-")
        env = dict(os.environ)
        for k in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                  "WAYLAND_DISPLAY", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"):
            env.pop(k, None)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update(XDG_RUNTIME_DIR=runtime, HOME=self.root)
        self.env = env
        self.procs = []
        self._start_x(size)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        self.procs.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.procs.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        wait_until("the accessibility bus", self._a11y_bus_up, timeout=10)
        import pyatspi  # connects on import, so only once the bus exists
        from gi.repository import Atspi
        Atspi.set_timeout(1000, 0)  # a command that opens a modal dialog answers only when it closes
        self.atspi = pyatspi

    def _start_x(self, size):
        # A display number of this process's own, never the first free one: when test processes
        # run side by side, a server that just ended can still remove the socket of a new one
        # that took the same number, and programs then cannot connect.
        base = 100 + (os.getpid() % 400) * 2
        for n in range(base, base + 60):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", size, "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.time() + 10
            while time.time() < end and p.poll() is None and not os.path.exists("/tmp/.X11-unix/X%d" % n):
                time.sleep(0.05)
            if p.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
                self.procs.append(p)
                self.display = ":%d" % n
                self.env["DISPLAY"] = self.display
                return
            p.kill()
            p.wait()
        raise RuntimeError("no X display could be started")

    def _a11y_bus_up(self):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env,
                           capture_output=True, text=True, timeout=5)
        return r.returncode == 0

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.root, ignore_errors=True)


class Session:
    """One test's world on the shared desktop: fresh HOME and XDG folders, its own programs."""

    def __init__(self):
        desk = Desktop.shared()
        self.desktop = desk
        self.atspi = desk.atspi
        self.display = desk.display
        self.root = tempfile.mkdtemp(prefix="qvgui-")
        self.home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        for p in (self.home, runtime, os.path.join(self.root, "tmp")):
            os.makedirs(p, mode=0o700, exist_ok=True)
        env = dict(desk.env)
        env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=runtime,
                   TMPDIR=os.path.join(self.root, "tmp"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8", LANG="C.UTF-8", QT_XCB_NO_MITSHM="1")
        self.env = env
        self.procs = []

    # ---- lifetime
    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        # The accessibility registry forgets a program a moment after it ends.
        wait_until("programs gone from the desktop", lambda: not any(self._ours(a) for a in self.apps()), 10)
        if not os.environ.get("QV_GUI_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *a):
        self.close()

    # ---- programs
    def start(self, argv, cwd=None, name=None):
        """Starts a program in the private root; its output goes to a log beside it."""
        log = os.path.join(self.root, (name or os.path.basename(argv[0])) + ".log")
        for attempt in range(3):
            out = open(log, "a")
            p = subprocess.Popen(argv, env=self.env, cwd=cwd or self.root, stdout=out, stderr=subprocess.STDOUT)
            out.close()  # the program holds its own copy
            p.log = log
            self.procs.append(p)
            # On a loaded machine the X server now and then refuses a new client at once; that
            # is the desktop's hiccup, not the program's, so it is started again.
            try:
                p.wait(0.3)
            except subprocess.TimeoutExpired:
                return p
            if "could not connect to display" not in open(log, errors="replace").read():
                return p
            time.sleep(0.5)
        return p

    def run(self, argv, timeout=60, **kw):
        return subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout, **kw)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    # ---- settings of the programs (seed before start, read after exit)
    def settings_set(self, hive, key, name, value):
        """value: str, int, or bytes (binary)."""
        kind = "binary" if isinstance(value, (bytes, bytearray)) else "int" if isinstance(value, int) else "string"
        text = bytes(value).hex() if kind == "binary" else str(value)
        r = self.run([QVSETTINGS, "set", hive, key, name, kind, text])
        assert r.returncode == 0, r.stderr

    def quiet_viewer(self):
        """No association question and no tip of the day at the viewer's start."""
        self.settings_set("user", "SOFTWARE\\Brannock\\ZoZur", "ShowAssocDialog", "1")
        self.settings_set("user", "SOFTWARE\\QvViewer", "ShowTips", 0)
        self.settings_set("user", "SOFTWARE\\QvViewer", "LastTip", 1)

    def settings_get(self, hive, key, name):
        """The stored value as text (binary as hex), or None."""
        r = self.run([QVSETTINGS, "get", hive, key, name])
        return r.stdout.decode().rstrip("\n") if r.returncode == 0 else None

    def settings_values(self, hive, key):
        r = self.run([QVSETTINGS, "list", hive, key])
        return r.stdout.decode().split("\n")[:-1] if r.returncode == 0 else []

    # ---- accessibility tree
    def _ours(self, app):
        try:
            return app.get_process_id() in {p.pid for p in self.procs}
        except Exception:
            return False

    def apps(self):
        d = self.atspi.Registry.getDesktop(0)
        out = []
        for i in range(d.childCount):
            try:
                out.append(d.getChildAtIndex(i))
            except Exception:
                pass
        return out

    def app(self, name, timeout=20):
        def find():
            for a in self.apps():
                try:
                    if a.name == name and self._ours(a):
                        return a
                except Exception:
                    pass
        return wait_until("application %r on the accessibility bus" % name, find, timeout)

    def nodes(self, root, role=None, name=None, depth=40):
        """Every node under root (breadth first) with the role and a caption matching name (regex)."""
        out, todo = [], [(root, 0)]
        rx = re.compile(name, re.I) if isinstance(name, str) else name
        roles = (role,) if isinstance(role, str) else role
        while todo:
            n, d = todo.pop(0)
            try:
                r, nm, cc = n.getRoleName(), n.name, n.childCount
            except Exception:
                continue
            if (roles is None or r in roles) and (rx is None or rx.fullmatch(label(nm))):
                out.append(n)
            if d < depth:
                for i in range(min(cc, 500)):
                    try:
                        todo.append((n.getChildAtIndex(i), d + 1))
                    except Exception:
                        pass
        return out

    def find(self, root, role=None, name=None, timeout=10, depth=40):
        return wait_until("%s %r" % (role or "node", name), lambda: (self.nodes(root, role, name, depth) or [None])[0],
                          timeout)

    def gone(self, root, role=None, name=None, timeout=10):
        return wait_until("%s %r to go" % (role or "node", name), lambda: not self.nodes(root, role, name), timeout)

    def described(self, root, role, description, timeout=10):
        """A node by its accessible description (labels are named by what they show)."""
        def look():
            for n in self.nodes(root, role):
                try:
                    if n.description == description:
                        return n
                except Exception:
                    pass
        return wait_until("%s described %r" % (role, description), look, timeout)

    def windows(self, app):
        return [n for n in self.nodes(app, depth=1)
                if n.getRoleName() in ("frame", "dialog", "window", "file chooser", "alert")]

    def window(self, app, title, timeout=10):
        rx = re.compile(title, re.I)
        return wait_until("window %r" % title,
                          lambda: next((w for w in self.windows(app) if rx.fullmatch(label(w.name))), None), timeout)

    def mdi_children(self, frame):
        """The document windows inside a main window, by caption."""
        return [label(n.name) for n in self.nodes(frame, ("frame", "internal frame"), depth=8) if n != frame]

    def act(self, node, names=("press", "click", "toggle", "activate", "showmenu")):
        """The node's main action. A command that opens a modal dialog answers late: not an error."""
        try:
            a = node.queryAction()
            for i in range(a.nActions):
                if a.getName(i).lower() in names:
                    return a.doAction(i)
            return a.doAction(0) if a.nActions else False
        except Exception as e:
            if "Did not receive a reply" in str(e) or "Timeout" in str(e):
                return True
            raise

    def menu_item(self, app, *path, timeout=10):
        def walk():
            bars = self.nodes(app, "menu bar", depth=6)
            for bar in bars:
                node = bar
                for cap in path:
                    rx = re.escape(cap).replace(r"\.\.\.", r"(\.\.\.|…)?")
                    items = self.nodes(node, ("menu", "menu item", "check menu item", "radio menu item"), rx, depth=3)
                    items = [n for n in items if n != node]
                    node = items[0] if items else None
                    if node is None:
                        break
                if node is not None:
                    return node
        return wait_until("menu command %s" % " > ".join(path), walk, timeout)

    def menu(self, app, *path, timeout=10):
        """Triggers a menu command by its captions without opening menus on screen."""
        self.act(self.menu_item(app, *path, timeout=timeout))

    def enabled(self, node):
        return node.getState().contains(self.atspi.STATE_ENABLED)

    def checked(self, node):
        return node.getState().contains(self.atspi.STATE_CHECKED)

    def text_of(self, node):
        try:
            return node.queryText().getText(0, -1)
        except Exception:
            return label(node.name)

    def set_text(self, node, text):
        node.queryEditableText().setTextContents(text)

    def button(self, root, caption, timeout=10):
        b = self.find(root, "push button", re.escape(caption), timeout=timeout)
        self.act(b)
        return b

    def click(self, node, button=1):
        """A real pointer click at the node's centre (check boxes ignore the Toggle action)."""
        e = node.queryComponent().getExtents(0)
        self.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2), "click", str(button)])

    # ---- keys, pictures, clipboard
    def keys(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "20", text])

    def focus_window(self, title_regex):
        # Visible windows only: Qt keeps a hidden 1x1 leader window with the same title.
        r = self.run(["xdotool", "search", "--onlyvisible", "--name", title_regex])
        ids = r.stdout.decode().split()
        if ids:
            self.run(["xdotool", "windowactivate", "--sync", ids[-1]])
            self.run(["xdotool", "windowfocus", "--sync", ids[-1]])
        return bool(ids)

    def keys_to(self, window, title_regex, *keys):
        """Keys to a window, given the input focus first: the session has no window manager, so
        nothing else moves the focus there."""
        assert self.focus_window(title_regex), "%s is mapped" % title_regex
        wait_until("%s to be active" % title_regex,
                   lambda: window.getState().contains(self.atspi.STATE_ACTIVE), 10)
        self.keys(*keys)

    # ---- the programs
    def start_viewer(self, *files):
        """qvview with these files, once a document window shows each: (process, app, frame)."""
        proc = self.start([QVVIEW] + list(files))
        app = app_of(self, proc, "qvview")
        frame = self.window(app, "QvViewer.*")
        for f in files:
            wait_until("a window for %s" % f, lambda: f in self.mdi_children(frame), 20)
        return proc, app, frame

    def shot(self, path=None):
        path = path or self.path("shot-%d.png" % int(time.time() * 1000))
        self.run(["import", "-display", self.display, "-window", "root", path])
        return path

    def clipboard(self, target="image/png"):
        r = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout if r.returncode == 0 else None

    def set_clipboard(self, data, target="image/png"):
        """Offers data on the clipboard until something else takes it (xclip stays behind)."""
        p = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", target, "-i"], env=self.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.stdin.write(data)
        p.stdin.close()
        self.procs.append(p)


def qvtool(*args):
    r = subprocess.run([QVTOOL] + [str(a) for a in args], capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise AssertionError("qvtool %s: %s" % (" ".join(map(str, args)), r.stderr))
    return r.stdout


def info(path):
    return dict(line.split(": ", 1) for line in qvtool("info", path).splitlines() if ": " in line)


def pixels(path):
    """The image as 8-bit RGB bytes with its size, through ImageMagick (independent of our reader)."""
    r = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], capture_output=True, text=True).stdout
    w, h = map(int, size.split())
    return w, h, r.stdout


def make_image(path, width, height, colour="red"):
    """A plain picture of a known colour and size, written by ImageMagick."""
    r = subprocess.run(["convert", "-size", "%dx%d" % (width, height), "xc:" + colour, "-type", "TrueColor", path],
                       capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return path


def pixel_at(png, x, y):
    r = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                       capture_output=True, timeout=30)
    return tuple(r.stdout[:3])


def app_of(session, proc, name, timeout=60):
    """The accessibility node of one started program, when several of its kind run at once."""
    def find():
        if proc.poll() is not None:
            raise AssertionError("%s ended with %s before it showed; log:\n%s"
                                 % (name, proc.returncode, open(proc.log).read()[-3000:]))
        for a in session.apps():
            try:
                if a.name == name and a.get_process_id() == proc.pid:
                    return a
            except Exception:
                pass
    return wait_until("application %r with pid %d" % (name, proc.pid), find, timeout)


def png_text(path):
    """The text chunks (tEXt, zTXt, iTXt) of a PNG file as a dict of str."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    out, i = {}, 8
    while i + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + n]
        if kind == b"tEXt":
            k, v = body.split(b"\0", 1)
            out[k.decode("latin-1")] = v.decode("latin-1")
        elif kind == b"zTXt":
            k, v = body.split(b"\0", 1)
            out[k.decode("latin-1")] = zlib.decompress(v[1:]).decode("latin-1")
        elif kind == b"iTXt":
            k, rest = body.split(b"\0", 1)
            compressed, rest = rest[0], rest[2:]
            rest = rest.split(b"\0", 2)[2]
            out[k.decode("latin-1")] = (zlib.decompress(rest) if compressed else rest).decode("utf-8")
        i += 12 + n
    return out


class ViewerTest(unittest.TestCase):
    """A test of qvview in a session of its own, with the start-up questions off."""

    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.s.quiet_viewer()

    def start(self, *files):
        self.proc, self.app, self.frame = self.s.start_viewer(*files)
        self.s.focus_window("^QvViewer")
        return self.app

    def key(self, *keys):
        self.s.keys_to(self.frame, "^QvViewer", *keys)
