#!/usr/bin/env bash
# Builds the suite (Release, into build/) and starts the viewer on FILE.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-deps.sh
qv_ensure_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build >/dev/null
if [ -x build/qvview ]; then
  exec build/qvview "$@"
fi
# Until the viewer window exists, describe the file instead.
if [ $# -eq 0 ]; then
  echo "usage: ./run.sh FILE" >&2
  exit 2
fi
exec build/qvtool info "$1"
