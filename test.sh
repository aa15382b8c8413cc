#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite, then the library and codec tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz targets).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-deps.sh
# Peer tools for the cross-check tests.
qv_ensure_packages imagemagick netpbm libtiff-tools gifsicle libjpeg-turbo-progs webp libheif-examples \
  libvips-tools
# The acceptance tests: a private desktop driven through the accessibility interface, the
# clipboard, printed PDFs, and SANE's test scanner.
qv_ensure_packages dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 xdotool xclip poppler-utils \
  libsane1 sane-utils

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON >/dev/null
ninja -C build
# Unit tests first, then the programs as people use them.
ctest --test-dir build --output-on-failure -j2 -LE gui
ctest --test-dir build --output-on-failure -j2 -L gui

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_SANITIZE=ON -DQV_BUILD_QT=OFF -DQV_BUILD_TESTS=ON -DQV_BUILD_FUZZ=ON >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2
echo "All tests passed."
