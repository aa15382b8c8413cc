#!/usr/bin/env bash
# Installs the Debian packages the suite needs when any is missing. Sourced by run.sh and
# test.sh; as a normal user it prints the apt-get line to run and stops.
QV_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libwebp-dev libheif-dev libsane-dev libx11-dev libxcb1-dev libxtst6 libsodium-dev xvfb
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  # libheif's decoders, named so that a split into plugin packages cannot drop them silently:
  # libde265 for HEIC, dav1d and libaom for AVIF.
  libde265-0 libdav1d6 libaom3
  # xdg-open and xdg-mime: documents and web pages open in the desktop's programs.
  xdg-utils
)

qv_ensure_packages() {
  local missing=()
  for p in "${QV_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
