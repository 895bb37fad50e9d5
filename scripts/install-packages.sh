#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# it asks apt only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  libjpeg62-turbo-dev libpng-dev libtiff-dev libopenjp2-7-dev zlib1g-dev
  libwebp-dev libheif-dev libde265-dev libdav1d-dev
  libaom-dev libjxl-dev liblcms2-dev libraw-dev
  libgtest-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  dpkg-dev nasm meson xz-utils bzip2 autoconf automake libtool python3
  wine wine64 fonts-wine xvfb x11-apps imagemagick nsis
  webp libheif-examples libavif-bin libvips-tools libjxl-tools liblcms2-utils libopenjp2-tools libimage-exiftool-perl icc-profiles-free libraw-bin
  libjpeg-turbo-progs
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || { echo "setup failed: apt-get update"; exit 1; }
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
  || { echo "setup failed: apt-get install ${missing[*]}"; exit 1; }
