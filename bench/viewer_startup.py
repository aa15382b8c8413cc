#!/usr/bin/python3
"""Start-up and hand-off of the viewer, timed from outside as a person sees them.

  start-up: from starting qvview on a 24-megapixel JPEG (fitted on open) to the frame showing
            the document with its size in the status line;
  hand-off: from starting a second qvview on another file to the first taking it from the
            mailbox (the same handler creates the document window); the window's appearance
            in the accessibility tree is checked too, but a walk of that tree takes ~0.3 s
            here, so it is no measure of the latency.
Each is run RUNS times on the acceptance desktop (Xvfb, AT-SPI); medians are printed. The
accessibility tree is polled every 10 ms, so figures carry that much granularity.
Run after a Release build: /usr/bin/python3 bench/viewer_startup.py
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "gui"))
from harness import QVVIEW, Session, wait_until  # noqa: E402

RUNS = int(os.environ.get("RUNS", "5"))


def poll(cond, timeout=60, interval=0.001):
    end = time.time() + timeout
    while time.time() < end:
        try:
            if cond():
                return time.time()
        except Exception:
            pass
        time.sleep(interval)
    raise TimeoutError


def one_run():
    s = Session()
    try:
        big = s.path("big.jpg")
        subprocess.run(["convert", "-size", "6000x4000", "plasma:fractal", "-seed", "3", "-quality", "90", big],
                       check=True)
        small = s.path("small.png")
        subprocess.run(["convert", "-size", "64x64", "xc:blue", small], check=True)
        s.quiet_viewer()
        s.settings_set("user", "SOFTWARE\\QvViewer", "AutoSizeLI", "1")
        t0 = time.time()
        s.start([QVVIEW, big])
        app = s.app("qvview", timeout=60)
        frame = s.window(app, "QvViewer", timeout=60)
        pane = s.described(frame, "label", "Image size", timeout=60)
        shown = poll(lambda: s.text_of(pane).startswith("6000x4000"), interval=0.01)
        ini = os.path.join(s.env["XDG_CONFIG_HOME"], "QvViewer", "user.ini")
        t1 = time.time()
        later = subprocess.Popen([QVVIEW, small], env=s.env)
        wrote = poll(lambda: "Count" in open(ini).read(), timeout=10)
        taken = poll(lambda: "Count" not in open(ini).read(), timeout=10)
        later.wait(10)
        wait_until("the handed-off document", lambda: small in s.mdi_children(frame))
        return shown - t0, taken - t1
    finally:
        s.close()


def main():
    starts, hands = [], []
    for _ in range(RUNS):
        a, b = one_run()
        starts.append(a)
        hands.append(b)
    print("start-up to a fitted 24 MP JPEG: median %.3f s (runs: %s)" %
          (statistics.median(starts), ", ".join("%.3f" % v for v in starts)))
    print("hand-off, second start to taken: median %.3f s (runs: %s)" %
          (statistics.median(hands), ", ".join("%.3f" % v for v in hands)))


if __name__ == "__main__":
    main()
