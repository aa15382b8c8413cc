#!/usr/bin/python3
"""The browser's thumbnails against vipsthumbnail, on the same files in one run.

  first screen, empty cache: a folder of 60 24-megapixel JPEGs (the grid's first screen of
      small cells, 10 x 6 in a 1000 x 600 grid) from starting the grid to the last visible
      picture, against `vipsthumbnail --size 128` on the same 60 files. Goal: within 1.2x.
  first screen, warm cache: the same again with the thumbnails in the shared cache. Goal: < 0.3 s.
  key latency: keys posted every 20 ms to the grid while the first screen loads. Goal: < 100 ms.
  memory: paging through 5,000 files (hard links to one small JPEG, so each has its own name
      and thumbnail) with the resident size before, after ten pages and at the end.
Times are medians of RUNS runs (default 3). Run after a Release build with benchmarks:
  /usr/bin/python3 bench/browser_thumbnails.py
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BENCH = os.environ.get("BROWSER_GRID_BENCH", os.path.join(ROOT, "build", "bench", "browser_grid_bench"))
RUNS = int(os.environ.get("RUNS", "3"))


def run(argv, env=None):
    r = subprocess.run(argv, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed: %s%s" % (argv[0], r.stdout, r.stderr))
    return r.stdout


def grid(mode, folder, cache):
    env = dict(os.environ, XDG_CACHE_HOME=cache, QT_QPA_PLATFORM="offscreen")
    out = run([BENCH, mode, folder], env)
    return dict(line.split(" ", 1) for line in out.splitlines() if " " in line)


def main():
    for tool in ("convert", "vipsthumbnail"):
        if not shutil.which(tool):
            sys.exit("needs %s (imagemagick, libvips-tools)" % tool)
    if not os.access(BENCH, os.X_OK):
        sys.exit("build browser_grid_bench first (a Release build with benchmarks)")
    work = tempfile.mkdtemp(prefix="qvbrowse-bench-")
    try:
        photo = os.path.join(work, "photo.jpg")
        # Photograph-like: smooth areas with grain, quality 90, 6000 x 4000 pixels.
        run(["convert", "-size", "1500x1000", "plasma:fractal", "-seed", "7", "-resize", "6000x4000!",
             "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "90", photo])
        big = os.path.join(work, "big")
        os.makedirs(big)
        files = []
        for i in range(60):
            f = os.path.join(big, "photo%02d.jpg" % i)
            shutil.copy(photo, f)
            files.append(f)
        print("input: 60 JPEGs of 6000 x 4000, %.1f MB each" % (os.path.getsize(photo) / 1e6))

        cold, warm, peer = [], [], []
        for r in range(RUNS):
            out = os.path.join(work, "vips%d" % r)
            os.makedirs(out)
            t = time.perf_counter()
            run(["vipsthumbnail", "--size", "128", "-o", os.path.join(out, "%s.jpg")] + files)
            peer.append(time.perf_counter() - t)
            cache = os.path.join(work, "cache%d" % r)
            first = grid("first-screen", big, cache)
            cold.append(float(first["seconds"]))
            warm.append(float(grid("first-screen", big, cache)["seconds"]))
        c, w, p = statistics.median(cold), statistics.median(warm), statistics.median(peer)
        print("threads: %s" % first["threads"])
        print("%-44s %8.3f s" % ("vipsthumbnail --size 128, 60 files", p))
        print("%-44s %8.3f s  ratio %.2f (goal <= 1.2)" % ("first screen, empty cache", c, c / p))
        print("%-44s %8.3f s  (goal < 0.3)" % ("first screen, warm cache", w))

        keys = grid("key-latency", big, os.path.join(work, "cache-keys"))
        print("%-44s %8.1f ms p95, %.1f ms worst over %s keys (goal < 100)"
              % ("key while the first screen loads", float(keys["key_p95_ms"]), float(keys["key_max_ms"]),
                 keys["keys"]))

        many = os.path.join(work, "many")
        os.makedirs(many)
        small = os.path.join(work, "small.jpg")
        run(["convert", "-size", "640x480", "plasma:fractal", "-seed", "3", "-quality", "85", small])
        for i in range(5000):
            os.link(small, os.path.join(many, "img%04d.jpg" % i))
        mem = grid("scroll", many, os.path.join(work, "cache-many"))
        print("%-44s start %.0f MB, after 10 pages %.0f MB, end %.0f MB, peak %.0f MB"
              % ("memory paging through 5,000 files", int(mem["rss_start_kib"]) / 1024,
                 int(mem["rss_after_10_pages_kib"]) / 1024, int(mem["rss_end_kib"]) / 1024,
                 int(mem["rss_peak_kib"]) / 1024))
        print("%-44s %s pages, %s cells cached in %.1f MB, %.1f s"
              % ("", mem["pages"], mem["cell_cache_entries"], int(mem["cell_cache_bytes"]) / 1e6,
                 float(mem["seconds"])))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
